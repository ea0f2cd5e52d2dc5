// A process whose first window is a message box that closes, followed by a second box.
// Each box is answered by a timer of the thread (its procedure runs inside the box's own
// message loop). Exit code 0: the process lived through both boxes.
#include <windows.h>

#include <cstdio>

static const wchar_t* g_title = nullptr;
static int g_answered = 0;

static void CALLBACK Answer(HWND, UINT, UINT_PTR, DWORD)
{
    HWND box = FindWindowW(L"#32770", g_title);
    if (box && GetWindowThreadProcessId(box, nullptr) == GetCurrentThreadId() && IsWindowVisible(box)) {
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        ++g_answered;
    }
}

static bool ShowBox(const wchar_t* title)
{
    g_title = title;
    const int before = g_answered;
    UINT_PTR timer = SetTimer(nullptr, 0, 200, Answer);
    const int r = MessageBoxW(nullptr, L"This box closes by itself.", title, MB_OK);
    KillTimer(nullptr, timer);
    std::printf("%ls: MessageBox returned %d\n", title, r);
    std::fflush(stdout);
    return r == IDOK && g_answered > before;
}

int main()
{
    if (!ShowBox(L"first window control: box 1"))
        return 1;
    // The second window: a box again, then a plain window created, shown and destroyed.
    if (!ShowBox(L"first window control: box 2"))
        return 2;
    HWND w = CreateWindowExW(0, L"STATIC", L"first window control: window", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             40, 40, 200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!w)
        return 3;
    MSG m;
    const DWORD until = GetTickCount() + 300;
    while (GetTickCount() < until) {
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&m);
        Sleep(10);
    }
    DestroyWindow(w);
    std::printf("first window control: survived\n");
    return 0;
}
