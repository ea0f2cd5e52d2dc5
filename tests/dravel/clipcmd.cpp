// A small helper of the clipboard script test: finds the paint program's main window and
// sends it a command, or lists what the clipboard offers.
//   clipcmd <command id> [<image windows to wait for>]
//   clipcmd box <command id>
//       posts the command and waits for a box of the program: prints its caption and text
//       on two lines and closes it with OK (exit code 1 when none came)
//   clipcmd progress <command id> <image windows to wait for>
//       posts the command and watches for the progress box while the image windows come:
//       prints "progress: <its text>" when it showed (exit code 2 when it did not)
//   clipcmd windows <image windows to wait for>
//   clipcmd formats
// Exit code 0 when the window was found (and the image windows came), 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

HWND FindMain()
{
    static const char prefix[] = "Corvane Collection: Vazuduv";
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        char title[256] = {};
        GetWindowTextA(w, title, sizeof title);
        if (IsWindowVisible(w) && strncmp(title, prefix, sizeof prefix - 1) == 0)
            return w;
    }
    return nullptr;
}

// A visible dialog (class #32770) of the process that owns `main`, other than `except`.
struct DialogSearch {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK OnWindow(HWND w, LPARAM lp)
{
    auto* s = reinterpret_cast<DialogSearch*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    char cls[32] = {};
    GetClassNameA(w, cls, sizeof cls);
    if (pid == s->pid && IsWindowVisible(w) && strcmp(cls, "#32770") == 0) {
        s->found = w;
        return FALSE;
    }
    return TRUE;
}

HWND DialogOf(HWND main)
{
    DialogSearch s{0, nullptr};
    GetWindowThreadProcessId(main, &s.pid);
    EnumWindows(OnWindow, LPARAM(&s));
    return s.found;
}

// A message box's text (its static 0xFFFF), else the dialog's first static text.
std::string BoxText(HWND box)
{
    char text[2048] = {};
    if (!GetDlgItemTextA(box, 0xFFFF, text, sizeof text)) {
        for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            char cls[32] = {};
            GetClassNameA(c, cls, sizeof cls);
            if (_stricmp(cls, "Static") == 0 && GetWindowTextA(c, text, sizeof text) > 0)
                break;
        }
    }
    return text;
}

int ImageWindows(HWND main)
{
    HWND client = FindWindowExA(main, nullptr, "MDIClient", nullptr);
    int n = 0;
    for (HWND c = client ? GetWindow(client, GW_CHILD) : nullptr; c; c = GetWindow(c, GW_HWNDNEXT))
        n += IsWindowVisible(c) ? 1 : 0;
    return n;
}

// Waits stretch with the host (an emulated processor starts the program slowly).
int Tries()
{
    const char* factor = getenv("QD_TIMEOUT_FACTOR");
    const int f = factor ? atoi(factor) : 1;
    return 300 * (f > 1 ? f : 1);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && strcmp(argv[1], "formats") == 0) {
        if (!OpenClipboard(nullptr))
            return 1;
        for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) {
            char name[128] = "";
            if (!GetClipboardFormatNameA(f, name, sizeof name))
                snprintf(name, sizeof name, "#%u", f);
            printf("%u %s\n", f, name);
        }
        CloseClipboard();
        return 0;
    }
    if (argc < 2)
        return 1;
    HWND main = nullptr;
    for (int i = 0; i < Tries() && !(main = FindMain()); ++i)
        Sleep(100);
    if (!main)
        return 1;
    if (strcmp(argv[1], "box") == 0 && argc >= 3) {
        PostMessageA(main, WM_COMMAND, WPARAM(atoi(argv[2])), 0);
        for (int i = 0; i < Tries(); ++i) {
            if (HWND box = DialogOf(main)) {
                const std::string text = BoxText(box);
                if (text == "Reading file...") {   // the progress of the reading, not a box
                    Sleep(20);
                    continue;
                }
                char caption[256] = {};
                GetWindowTextA(box, caption, sizeof caption);
                printf("%s\n%s\n", caption, text.c_str());
                fflush(stdout);
                PostMessageA(box, WM_COMMAND, IDOK, 0);
                return 0;
            }
            Sleep(100);
        }
        return 1;
    }
    if (strcmp(argv[1], "progress") == 0 && argc >= 4) {
        PostMessageA(main, WM_COMMAND, WPARAM(atoi(argv[2])), 0);
        const int want = atoi(argv[3]);
        std::string seen;
        for (int i = 0; i < Tries() * 10; ++i) {
            if (HWND box = DialogOf(main))
                if (seen.empty())
                    seen = BoxText(box);
            if (ImageWindows(main) == want) {
                if (seen.empty())
                    return 2;
                printf("progress: %s\n", seen.c_str());
                return 0;
            }
            Sleep(10);
        }
        return 1;
    }
    if (strcmp(argv[1], "windows") != 0)
        SendMessageA(main, WM_COMMAND, WPARAM(atoi(argv[1])), 0);
    if (argc < 3)
        return 0;
    const int want = atoi(argv[2]);
    for (int i = 0; i < Tries(); ++i) {
        if (ImageWindows(main) == want)
            return 0;
        Sleep(100);
    }
    return 1;
}
