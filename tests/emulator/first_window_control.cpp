// A process whose first window is a message box that closes, followed by a second box and
// a plain window. Each box is answered by a timer of the thread (its procedure runs inside
// the box's own message loop). Whether the fault shows depends on timing: the program runs
// the sequence in eight processes of its own, one after the other. Exit code 0: every
// process lived through its windows.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {

constexpr int kProcesses = 8;
// A process that lives through its windows ends with this code: one the X error ends is
// seen by the others with whatever code Wine gives a process that died.
constexpr int kSurvived = 0x5eed;

const wchar_t* g_title = nullptr;
int g_answered = 0;

void CALLBACK Answer(HWND, UINT, UINT_PTR, DWORD)
{
    HWND box = FindWindowW(L"#32770", g_title);
    if (box && GetWindowThreadProcessId(box, nullptr) == GetCurrentThreadId() && IsWindowVisible(box)) {
        // Where the X11 driver runs, the X window's id (the one an X error names).
        std::printf("  %ls on X window 0x%lx\n", g_title,
                    static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(GetPropW(box, L"__wine_x11_whole_window"))));
        std::fflush(stdout);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        ++g_answered;
    }
}

bool ShowBox(const wchar_t* title)
{
    g_title = title;
    const int before = g_answered;
    UINT_PTR timer = SetTimer(nullptr, 0, 200, Answer);
    const int r = MessageBoxW(nullptr, L"This box closes by itself.", title, MB_OK);
    KillTimer(nullptr, timer);
    std::printf("  %ls closed (MessageBox returned %d)\n", title, r);
    std::fflush(stdout);
    return r == IDOK && g_answered > before;
}

int Windows()
{
    if (!ShowBox(L"first window control: box 1") || !ShowBox(L"first window control: box 2"))
        return 1;
    HWND w = CreateWindowExW(0, L"STATIC", L"first window control: window", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             40, 40, 200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!w)
        return 1;
    MSG m;
    const DWORD until = GetTickCount() + 200;
    while (static_cast<LONG>(until - GetTickCount()) > 0) {
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&m);
        Sleep(10);
    }
    DestroyWindow(w);
    return kSurvived;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--windows") == 0)
        return Windows();
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    for (int i = 1; i <= kProcesses; ++i) {
        std::printf("process %d:\n", i);
        std::fflush(stdout);
        wchar_t command[MAX_PATH + 16];
        std::swprintf(command, MAX_PATH + 16, L"\"%ls\" --windows", self);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(self, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            return 2;
        WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD rc = 1;
        GetExitCodeProcess(pi.hProcess, &rc);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        if (rc != kSurvived) {
            std::printf("first window control: process %d ended with exit code %lu\n", i, rc);
            return 1;
        }
    }
    std::printf("first window control: %d processes lived through their windows\n", kProcesses);
    return 0;
}
