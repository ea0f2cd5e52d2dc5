// Shared set-up of the benchmark cases that paint into a window: a patterned truecolor
// image and a plain popup window to paint it into.
#pragma once

#include <windows.h>

#include "qdwa.h"

namespace qdbench {

// A truecolor image whose pixels vary in every channel (no two neighbouring rows alike).
inline WA* NewPatternImage(int width, int height)
{
    WA* image = new WA(WA_KIND_TRUE, width, height, static_cast<const BYTE*>(nullptr));
    for (int r = 0; r < height; ++r) {
        BYTE* row = image->RowBits(r);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = BYTE(x ^ r);
            row[3 * x + 1] = BYTE(x + 2 * r);
            row[3 * x + 2] = BYTE(3 * x - r);
        }
    }
    return image;
}

// A visible popup window of the given client size at the screen's corner; null without
// a display.
inline HWND NewBenchWindow(const char* className, const char* title, int width, int height)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = className;
    RegisterClassA(&wc);
    return CreateWindowA(className, title, WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                         wc.hInstance, nullptr);
}

}  // namespace qdbench
