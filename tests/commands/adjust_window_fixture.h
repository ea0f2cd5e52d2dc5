// What the adjustment dialogs' window tests share: an image window in the paint test host,
// the view point of an image pixel, what the view shows there, and the dialog moved aside.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

#include "painthost.h"
#include "qdtest.h"
#include "tool_my.h"

class AdjustWindowFixture : public ::testing::Test {
protected:
    void SetUp() override { Host().edge = 0; }
    void TearDown() override { CloseAllWindows(); }

    void Open(WA* image, int cw = 300, int ch = 240)
    {
        doc = OpenImageWindow(image, cw, ch);
        ASSERT_NE(doc, nullptr);
        view = ViewOf(doc);
        ASSERT_NE(view, nullptr);
        qdtest::PumpUntilIdle();
    }
    POINT ViewAt(int x, int y)
    {
        POINT v;
        ImagePointToView(POINT{x, y}, &v, view);
        return v;
    }
    // What the view shows at an image pixel (rows counted from the bottom).
    uint32_t Shown(int x, int y)
    {
        const qdtest::Pixels shown = qdtest::CaptureClient(view->m_hWnd);
        const POINT at = ViewAt(x, y);
        return shown.empty() ? 0xFFFFFFFFu : shown.at(at.x, at.y);
    }

    CZenborDoc* doc = nullptr;
    CZenborView* view = nullptr;
};

// The dialog moved to the screen's bottom-right corner, off the image window, so that the
// view can be read back from the screen while the dialog is open.
inline void Aside(HWND box)
{
    RECT r;
    GetWindowRect(box, &r);
    SetWindowPos(box, nullptr, GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left),
                 GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    qdtest::PumpUntilIdle();
}
