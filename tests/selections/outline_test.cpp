// The animated selection outline in a real window: it draws on the selection's border
// only, marches from step to step, and taking it away leaves the window as it was, also
// after the window repainted under it and after a scroll.
#include <gtest/gtest.h>

#include "qdfrg.h"
#include "qdtest.h"
#include "win/fragment.h"

#include <memory>

namespace {

constexpr int kW = 240, kH = 180;        // client size
constexpr int kImgW = 100, kImgH = 80;   // image shown at 2:1

// Paints every client pixel its own colour (never pure black or white), offset by a
// scroll position, like a view showing an image.
POINT g_scroll = {0, 0};

LRESULT PaintPattern(HWND wnd, UINT msg, WPARAM, LPARAM, bool& handled)
{
    if (msg == WM_ERASEBKGND) {
        handled = true;
        return 1;
    }
    if (msg != WM_PAINT)
        return 0;
    handled = true;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(wnd, &ps);
    std::vector<uint32_t> px(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            int sx = x + g_scroll.x, sy = y + g_scroll.y;
            px[size_t(y) * kW + x] = 0x200000u | uint32_t((sx * 3) & 0xff) << 8 | uint32_t((sy * 5 + 7) & 0xff);
        }
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = kW;
    bi.bmiHeader.biHeight = -kH;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    SetDIBitsToDevice(dc, 0, 0, kW, kH, 0, 0, 0, kH, px.data(), &bi, DIB_RGB_COLORS);
    EndPaint(wnd, &ps);
    return 0;
}

qdtest::Pixels Screen(HWND wnd)
{
    HDC dc = GetDC(wnd);
    qdtest::Pixels px = qdtest::CaptureDC(dc, 0, 0, kW, kH);
    ReleaseDC(wnd, dc);
    return px;
}

using Frg = win::Fragment;

class Outline : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_scroll = {0, 0};
        win_.reset(new qdtest::TestWindow(PaintPattern, kW, kH, WS_POPUP | WS_VISIBLE));
        SetWindowPos(win_->hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        RedrawWindow(win_->hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        qdtest::PumpUntilIdle();
        before_ = Screen(hwnd());
    }
    void TearDown() override { FreeFrgBoundPrivateData(&o_); }
    HWND hwnd() const { return win_->hwnd(); }

    // The view's record for a fragment at 2:1, scrolled by (sx, sy).
    void Show(LPFRG f, int sx = 0, int sy = 0)
    {
        RECT window{0, 0, 2 * kImgW, 2 * kImgH}, image{0, kImgH, kImgW, 0};
        o_.xform = QDXFORM(window, image);
        o_.xform.x.shift(-sx);
        o_.xform.y.shift(-sy);
        o_.rcImage = RECT{0, 0, kImgW, kImgH};
        o_.pFragment = f;
        o_.nStyle = 4;
        o_.nReserved = 0;
        ASSERT_TRUE(ChangeFrgBound(&o_, 0, 0, 0, hwnd()));
    }
    bool Step()
    {
        HDC dc = GetDC(hwnd());
        BOOL ok = PaintFrgBound(&o_, dc, nullptr, hwnd());
        ReleaseDC(hwnd(), dc);
        return ok != FALSE;
    }
    bool Erase()
    {
        HDC dc = GetDC(hwnd());
        BOOL ok = DeleteFrgBound(&o_, dc, 0, hwnd());
        ReleaseDC(hwnd(), dc);
        return ok != FALSE;
    }
    // Window pixels on the selection's border as the unscrolled record shows it.
    std::vector<bool> Border() const
    {
        auto selected = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= 2 * kImgW || y >= 2 * kImgH)
                return false;
            POINT p{x, y};
            o_.xform.XForm(&p, QDXF_POINT);
            return p.x >= 0 && p.y >= 0 && p.x < kImgW && p.y < kImgH && PointInFragment(o_.pFragment, p) != FALSE;
        };
        std::vector<bool> b(size_t(kW) * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                b[size_t(y) * kW + x] = selected(x, y) && (!selected(x - 1, y) || !selected(x + 1, y) ||
                                                           !selected(x, y - 1) || !selected(x, y + 1));
            }
        return b;
    }

    std::unique_ptr<qdtest::TestWindow> win_;
    qdtest::Pixels before_;
    SelectionOutline o_{};
};

int Differences(const qdtest::Pixels& a, const qdtest::Pixels& b)
{
    int n = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i)
        n += a.rgb[i] != b.rgb[i];
    return n;
}

TEST_F(Outline, DrawsOnTheBorderMarchesAndErasesCleanly)
{
    struct Case { const char* name; bool inverted; };
    for (Case c : {Case{"ellipse", false}, Case{"inverted ellipse", true}}) {
        SCOPED_TRACE(c.name);
        QNRect r{20, 15, 50, 40};
        Frg f(CreateEllipticFrg(&r, c.inverted));
        Show(f.get());
        ASSERT_TRUE(Step());
        qdtest::Pixels first = Screen(hwnd());
        std::vector<bool> border = Border();
        int onBorder = 0, wrongPlace = 0, notDash = 0;
        for (size_t i = 0; i < first.rgb.size(); ++i) {
            if (border[i]) {
                ++onBorder;
                notDash += first.rgb[i] != 0 && first.rgb[i] != 0xFFFFFF;
            } else {
                wrongPlace += first.rgb[i] != before_.rgb[i];
            }
        }
        EXPECT_GT(onBorder, 100);
        EXPECT_EQ(notDash, 0) << "every border pixel shows the dash";
        EXPECT_EQ(wrongPlace, 0) << "nothing drawn off the border";

        o_.nPhase++;
        ASSERT_TRUE(ChangeFrgBound(&o_, 0, 0, 0, hwnd()));
        ASSERT_TRUE(Step());
        qdtest::Pixels second = Screen(hwnd());
        int moved = Differences(first, second);
        EXPECT_GT(moved, onBorder / 8) << "the next step differs";
        EXPECT_LE(moved, onBorder);

        ASSERT_TRUE(Erase());
        EXPECT_EQ(Differences(Screen(hwnd()), before_), 0) << "the window reads back as before";
        FreeFrgBoundPrivateData(&o_);
    }
}

TEST_F(Outline, RepaintUnderTheOutlineLeavesNoStalePixels)
{
    QNRect r{10, 10, 60, 30};
    Frg f(CreateRectFrg(&r, FALSE));
    Show(f.get());
    ASSERT_TRUE(Step());
    // The view repaints a part under the outline; the next steps and the erase keep it.
    RECT part{0, 0, kW / 2, kH};
    RedrawWindow(hwnd(), &part, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    qdtest::PumpUntilIdle();
    for (int i = 0; i < 3; ++i) {
        o_.nPhase++;
        ASSERT_TRUE(ChangeFrgBound(&o_, 0, 0, 0, hwnd()));
        ASSERT_TRUE(Step());
    }
    ASSERT_TRUE(Erase());
    EXPECT_EQ(Differences(Screen(hwnd()), before_), 0);
}

TEST_F(Outline, ScrollMovesTheDrawnOutlineWithTheWindow)
{
    QNRect r{30, 20, 50, 45};
    Frg f(CreateEllipticFrg(&r, FALSE));
    Show(f.get());
    ASSERT_TRUE(Step());
    // Scroll the view by (17, 9) the way a scroll view does: move the pixels, paint the
    // uncovered strips, then follow with the shifted mapping.
    g_scroll = {17, 9};
    ScrollWindowEx(hwnd(), -17, -9, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
    UpdateWindow(hwnd());
    qdtest::PumpUntilIdle();
    Show(f.get(), 17, 9);
    o_.nPhase++;
    ASSERT_TRUE(Step());
    ASSERT_TRUE(Erase());
    RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    qdtest::PumpUntilIdle();
    qdtest::Pixels clean = Screen(hwnd());
    // Erased in place: the window equals a fresh paint at the new scroll position.
    ASSERT_TRUE(Step());
    ASSERT_TRUE(Erase());
    EXPECT_EQ(Differences(Screen(hwnd()), clean), 0);
}

TEST_F(Outline, NoFragmentOrNoRecordDrawsNothing)
{
    Show(nullptr);
    EXPECT_TRUE(Step());
    EXPECT_TRUE(Erase());
    EXPECT_EQ(Differences(Screen(hwnd()), before_), 0);
    EXPECT_FALSE(ChangeFrgBound(nullptr, 0, 0, 0, hwnd()));
    EXPECT_FALSE(PaintFrgBound(nullptr, nullptr, nullptr, hwnd()));
    SelectionOutline never{};
    EXPECT_FALSE(PaintFrgBound(&never, nullptr, nullptr, hwnd()));   // not started
    FreeFrgBoundPrivateData(nullptr);
}

}  // namespace
