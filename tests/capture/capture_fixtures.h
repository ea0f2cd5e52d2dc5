// What the capture tests share: a window painted in known colours, input sent through the
// system's input queue (so that low-level hooks see it), a reader of BMP files written from
// the published file format, and the raw bytes of hestra's shared records.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "qdtest.h"

namespace capfix {

constexpr COLORREF kLeft = RGB(220, 30, 40);    // left half of the painted window's client area
constexpr COLORREF kRight = RGB(20, 60, 210);   // right half

// A top-most window whose client area is kLeft on the left half and kRight on the right.
// It records the messages the hook library posts to it.
class PaintedWindow {
public:
    PaintedWindow(int x, int y, int clientW, int clientH)
        : window_([this](HWND w, UINT m, WPARAM wp, LPARAM lp, bool& handled) { return Proc(w, m, wp, lp, handled); },
                  clientW, clientH, WS_POPUP | WS_CAPTION | WS_VISIBLE)
    {
        RECT r{0, 0, clientW, clientH};
        AdjustWindowRect(&r, WS_POPUP | WS_CAPTION, FALSE);
        SetWindowPos(hwnd(), HWND_TOPMOST, x, y, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW);
        Refresh();
    }
    HWND hwnd() const { return window_.hwnd(); }
    void Refresh()
    {
        InvalidateRect(hwnd(), nullptr, TRUE);
        UpdateWindow(hwnd());
        qdtest::PumpUntilIdle();
    }
    // Screen point of a client point.
    POINT Screen(int x, int y) const
    {
        POINT p{x, y};
        ClientToScreen(hwnd(), &p);
        return p;
    }
    struct Posted {
        UINT message;
        WPARAM wp;
        LPARAM lp;
    };
    std::vector<Posted> posted;
    size_t Count(UINT message) const
    {
        size_t n = 0;
        for (const Posted& p : posted)
            n += p.message == message;
        return n;
    }

private:
    LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp, bool& handled)
    {
        if (m == WM_USER + 2001 || m == WM_USER + 2002) {
            posted.push_back({m, wp, lp});
            handled = true;
            return 0;
        }
        if (m == WM_ERASEBKGND) {
            handled = true;
            return 1;
        }
        if (m == WM_PAINT) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(w, &ps);
            RECT c;
            GetClientRect(w, &c);
            RECT left = c, right = c;
            left.right = right.left = c.right / 2;
            HBRUSH a = CreateSolidBrush(kLeft), b = CreateSolidBrush(kRight);
            FillRect(dc, &left, a);
            FillRect(dc, &right, b);
            DeleteObject(a);
            DeleteObject(b);
            EndPaint(w, &ps);
            handled = true;
            return 0;
        }
        return 0;
    }
    qdtest::TestWindow window_;
};

inline uint32_t Rgb(COLORREF c) { return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c); }

// ---- input through the system's queue ------------------------------------------------

inline void Keys(std::initializer_list<std::pair<WORD, bool>> strokes)
{
    std::vector<INPUT> in;
    for (const auto& s : strokes) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = s.first;
        i.ki.dwFlags = s.second ? 0 : KEYEVENTF_KEYUP;
        in.push_back(i);
    }
    SendInput(UINT(in.size()), in.data(), sizeof(INPUT));
}

// Ctrl + key, pressed and released.
inline void CtrlKey(WORD vk) { Keys({{VK_CONTROL, true}, {vk, true}, {vk, false}, {VK_CONTROL, false}}); }

inline void Mouse(DWORD flags, int x = 0, int y = 0)
{
    INPUT i{};
    i.type = INPUT_MOUSE;
    i.mi.dwFlags = flags;
    if (flags & MOUSEEVENTF_ABSOLUTE) {
        const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
        i.mi.dx = LONG((int64_t(x) * 65536 + w - 1) / w);
        i.mi.dy = LONG((int64_t(y) * 65536 + h - 1) / h);
    }
    SendInput(1, &i, sizeof i);
}
inline void MoveTo(POINT p) { Mouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, p.x, p.y); }
inline void Press() { Mouse(MOUSEEVENTF_LEFTDOWN); }
inline void Release() { Mouse(MOUSEEVENTF_LEFTUP); }

// ---- BMP files -----------------------------------------------------------------------

// A BMP file as the published format lays it out (file header, info header, rows).
struct Bmp {
    bool ok = false;
    uint16_t type = 0;
    uint32_t fileSize = 0, bitsOffset = 0;
    int32_t width = 0, height = 0;
    uint16_t planes = 0, bits = 0;
    uint32_t compression = 0, imageSize = 0, colorsUsed = 0;
    size_t actualSize = 0;
    std::vector<uint8_t> data;
    // 0x00RRGGBB of a 24-bit picture at (x, y), counted from the top.
    uint32_t At(int x, int y) const
    {
        const size_t stride = (size_t(width) * bits + 31) / 32 * 4;
        const size_t row = size_t(height - 1 - y);
        const uint8_t* p = data.data() + bitsOffset + row * stride + size_t(x) * 3;
        return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
};

inline uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
inline uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

inline Bmp ReadBmp(const std::string& path)
{
    Bmp b;
    b.data = qdtest::ReadFileBytes(path);
    b.actualSize = b.data.size();
    if (b.data.size() < 54)
        return b;
    const uint8_t* d = b.data.data();
    b.type = U16(d);
    b.fileSize = U32(d + 2);
    b.bitsOffset = U32(d + 10);
    b.width = int32_t(U32(d + 18));
    b.height = int32_t(U32(d + 22));
    b.planes = U16(d + 26);
    b.bits = U16(d + 28);
    b.compression = U32(d + 30);
    b.imageSize = U32(d + 34);
    b.colorsUsed = U32(d + 46);
    b.ok = b.type == 0x4D42 && b.width > 0 && b.height > 0 &&
           b.bitsOffset + (size_t(b.width) * b.bits + 31) / 32 * 4 * size_t(b.height) <= b.data.size();
    return b;
}

// ---- hestra's shared records, read by name as raw bytes --------------------------------

inline std::vector<int32_t> RecordWords(const char* name, int words)
{
    std::vector<int32_t> out;
    HANDLE map = OpenFileMappingA(FILE_MAP_READ, FALSE, name);
    if (!map)
        return out;
    if (const void* view = MapViewOfFile(map, FILE_MAP_READ, 0, 0, 0)) {
        out.resize(size_t(words));
        std::memcpy(out.data(), view, size_t(words) * 4);
        UnmapViewOfFile(view);
    }
    CloseHandle(map);
    return out;
}

inline void WriteRecordWord(const char* name, int index, int32_t value)
{
    HANDLE map = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name);
    if (!map)
        return;
    if (void* view = MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, 0)) {
        static_cast<int32_t*>(view)[index] = value;
        UnmapViewOfFile(view);
    }
    CloseHandle(map);
}

}  // namespace capfix
