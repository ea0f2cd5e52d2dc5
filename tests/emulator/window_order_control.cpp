// A window kept over another: a large main window painted red takes the focus, then a
// small window it owns, painted green, is shown over its middle and raised. Read from the
// screen, the middle must be green. Exit code 0: the owned window showed on top.
#include <windows.h>

#include <cstdio>

namespace {

// Both windows share this class procedure; the colour comes from each window's user data, so it
// must be set before the window is first painted.
LRESULT CALLBACK Paint(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        HBRUSH b = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrW(w, GWLP_USERDATA)));
        RECT r;
        GetClientRect(w, &r);
        FillRect(dc, &r, b);
        DeleteObject(b);
        EndPaint(w, &ps);
        return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

void Pump(DWORD ms)
{
    // The signed difference below stays right when the tick count wraps: with until 0x10 and now
    // 0xFFFFFFF0, it gives 32 ms left. The do loop handles messages at least once, even for 0 ms.
    const DWORD until = GetTickCount() + ms;
    MSG m;
    do {
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        Sleep(10);
    } while (static_cast<LONG>(until - GetTickCount()) > 0);
}

COLORREF ScreenAt(int x, int y)
{
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return c;
}

}  // namespace

int main()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = Paint;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = L"WindowOrderControl";
    RegisterClassW(&wc);
    HWND main = CreateWindowExW(0, wc.lpszClassName, L"window order control", WS_OVERLAPPEDWINDOW, 20, 20, 600, 400,
                                nullptr, nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrW(main, GWLP_USERDATA, RGB(255, 0, 0));
    // For a popup the parent argument names the owner, and an owned window stays above its owner.
    // It spans x 220 to 420 and y 120 to 320, so its centre (320, 220) is also the centre of the
    // main window.
    HWND over = CreateWindowExW(0, wc.lpszClassName, L"window order control: over", WS_POPUP, 220, 120, 200, 200,
                                main, nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrW(over, GWLP_USERDATA, RGB(0, 255, 0));
    // Shown without activation, so that the focus goes to the main window afterwards.
    ShowWindow(over, SW_SHOWNOACTIVATE);
    UpdateWindow(over);
    Pump(300);
    ShowWindow(main, SW_SHOW);
    SetForegroundWindow(main);
    UpdateWindow(main);
    Pump(500);
    COLORREF seen = 0;
    for (int i = 0; i < 10; ++i) {
        // Only the order changes; position, size and activation stay. Up to ten rounds of 300 ms
        // give the screen time to catch up, and the first green reading ends them.
        SetWindowPos(over, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        InvalidateRect(over, nullptr, TRUE);
        Pump(300);
        seen = ScreenAt(320, 220);
        if (seen == RGB(0, 255, 0))
            break;
    }
    std::printf("window order control: the screen shows 0x%06lx where the owned window is (green 0x00ff00)\n",
                static_cast<unsigned long>(seen));
    DestroyWindow(over);
    DestroyWindow(main);
    return seen == RGB(0, 255, 0) ? 0 : 1;
}
