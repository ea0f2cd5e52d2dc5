// A small helper of the clipboard script test: finds the paint program's main window and
// sends it a command, or lists what the clipboard offers.
//   clipcmd <command id> [<image windows to wait for>]
//   clipcmd formats
// Exit code 0 when the window was found (and the image windows came), 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
