// The thumbnail control QD_TMB_1 of qdtmb132.dll as its users meet it: a child window
// given images by message, its pixels read back, clicks reported to the parent, a
// superclass built on it.
#include <gtest/gtest.h>

#include "display_fixtures.h"
#include "qdtest.h"
#include "qdtmb.h"

#include <cstdlib>

using namespace display_test;

namespace {

constexpr uint32_t kLightGrey = 0xC0C0C0;
constexpr int kThumbId = 1087;

class ThumbnailTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(InitThumbnailLibrary()); }
    void TearDown() override { EXPECT_TRUE(TermThumbnailLibrary()); }

    // A QD_TMB_1 child with a client area of cw x ch at (10, 10) of `parent`.
    static HWND Create(HWND parent, int cw, int ch, const char* cls = QD_TMB_CLASS)
    {
        return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE, 10, 10, cw, ch, parent,
                               reinterpret_cast<HMENU>(INT_PTR(kThumbId)), GetModuleHandleA(nullptr), nullptr);
    }
};

// Saves what the control shows when QD_DISPLAY_SHOTS names a folder (for looking at it).
void Shot(const qdtest::Pixels& px, const char* name)
{
    if (const char* dir = getenv("QD_DISPLAY_SHOTS"))
        qdtest::SaveBmp(px, std::string(dir) + "\\" + name);
}

}  // namespace

TEST_F(ThumbnailTest, ShowsAWideImageFittedToTheWidthAndCentred)
{
    qdtest::TestWindow parent(nullptr, 300, 200);
    // 104 x 64 client, 100 x 50 image: the width between the 2-pixel margins is 100, so
    // the image shows at 1:1, centred vertically from row (64 - 50) / 2 = 7.
    HWND thumb = Create(parent.hwnd(), 104, 64);
    ASSERT_NE(thumb, nullptr);
    Image img = MakeTrue(100, 50, Distinct);
    EXPECT_EQ(SendMessageA(thumb, QDTMB_SETIMAGE, reinterpret_cast<WPARAM>(img.get()), 0), 1);
    qdtest::Pixels px = qdtest::CaptureClient(thumb);
    Shot(px, "thumb_wide.bmp");
    ASSERT_EQ(px.width, 104);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 104; ++x) {
            bool inside = x >= 2 && x < 102 && y >= 7 && y < 57;
            ASSERT_EQ(px.at(x, y), inside ? Distinct(x - 2, y - 7) : kLightGrey) << x << "," << y;
        }
    DestroyWindow(thumb);
}

TEST_F(ThumbnailTest, ShowsATallImageFittedToTheHeightWithItsAspect)
{
    qdtest::TestWindow parent(nullptr, 300, 200);
    // 104 x 64 client, 20 x 40 image: fills the height 2..62 (1.5 window pixels per image
    // pixel), 30 pixels wide, centred from (104 - 30) / 2 = 37.
    HWND thumb = Create(parent.hwnd(), 104, 64);
    Image img = MakeTrue(20, 40, Distinct);
    SendMessageA(thumb, QDTMB_SETIMAGE, reinterpret_cast<WPARAM>(img.get()), 0);
    qdtest::Pixels px = qdtest::CaptureClient(thumb);
    Shot(px, "thumb_tall.bmp");
    EXPECT_EQ(px.at(37, 2), Distinct(0, 0)) << "top-left image pixel";
    EXPECT_EQ(px.at(66, 61), Distinct(19, 39)) << "bottom-right image pixel";
    EXPECT_EQ(px.at(52, 31), Distinct(10, 19));
    for (int y = 0; y < 64; ++y) {
        EXPECT_EQ(px.at(36, y), kLightGrey) << "left of the picture, row " << y;
        EXPECT_EQ(px.at(67, y), kLightGrey) << "right of the picture, row " << y;
    }
    EXPECT_EQ(px.at(50, 0), kLightGrey);
    EXPECT_EQ(px.at(50, 63), kLightGrey);
    DestroyWindow(thumb);
}

TEST_F(ThumbnailTest, KeepsAReferenceOnTheShownImageOnly)
{
    qdtest::TestWindow parent(nullptr, 300, 200);
    HWND thumb = Create(parent.hwnd(), 60, 60);
    Image first = MakeTrue(10, 10, Distinct);
    Image second = MakeTrue(10, 10, [](int, int) { return 0x00FF00u; });
    SendMessageA(thumb, QDTMB_SETIMAGE, reinterpret_cast<WPARAM>(first.get()), 0);
    EXPECT_EQ(first->m_nRefCount, 3) << "the control and its draw context hold one each";
    SendMessageA(thumb, QDTMB_SETIMAGE, reinterpret_cast<WPARAM>(second.get()), 0);
    EXPECT_EQ(first->m_nRefCount, 1);
    EXPECT_GT(second->m_nRefCount, 1);
    // Showing nothing releases it and leaves the light grey background.
    EXPECT_EQ(SendMessageA(thumb, QDTMB_SETIMAGE, 0, 0), 0);
    EXPECT_EQ(second->m_nRefCount, 1);
    qdtest::Pixels px = qdtest::CaptureClient(thumb);
    EXPECT_EQ(px.at(30, 30), kLightGrey);
    // Destroying the window releases what it shows.
    SendMessageA(thumb, QDTMB_SETIMAGE, reinterpret_cast<WPARAM>(second.get()), 0);
    DestroyWindow(thumb);
    EXPECT_EQ(second->m_nRefCount, 1);
}

TEST_F(ThumbnailTest, AClickIsReportedToTheParentWithCodeOne)
{
    std::vector<std::pair<WPARAM, LPARAM>> commands;
    qdtest::TestWindow parent([&](HWND, UINT msg, WPARAM wp, LPARAM lp, bool& handled) -> LRESULT {
        if (msg == WM_COMMAND) {
            commands.emplace_back(wp, lp);
            handled = true;
        }
        return 0;
    }, 300, 200);
    HWND thumb = Create(parent.hwnd(), 60, 60);
    qdtest::MouseDown(thumb, 20, 20);
    qdtest::MouseUp(thumb, 20, 20);
    qdtest::PumpUntilIdle();
    ASSERT_EQ(commands.size(), size_t(1));
    EXPECT_EQ(LOWORD(commands[0].first), kThumbId);
    EXPECT_EQ(HIWORD(commands[0].first), QDTMB_CLICKED);
    EXPECT_EQ(commands[0].second, reinterpret_cast<LPARAM>(thumb));
    DestroyWindow(thumb);
}

TEST_F(ThumbnailTest, GammaFromTheInsertPaneLightensTheThumbnail)
{
    qdtest::TestWindow parent(nullptr, 300, 200);
    HWND thumb = Create(parent.hwnd(), 44, 44);
    Image img = MakeTrue(40, 40, [](int, int) { return 0x808080u; });
    SendMessageA(thumb, QDTMB_SETIMAGE, reinterpret_cast<WPARAM>(img.get()), 0);
    EXPECT_EQ(qdtest::CaptureClient(thumb).at(20, 20), 0x808080u);
    SendMessageA(thumb, QDTMB_SETGAMMA, 220, MAKELPARAM(220, 220));
    uint32_t lit = qdtest::CaptureClient(thumb).at(20, 20);
    EXPECT_GT(lit & 255, 0x80u);
    EXPECT_EQ(lit & 255, (lit >> 16) & 255);
    DestroyWindow(thumb);
}

namespace {
WNDPROC g_base = nullptr;
int g_superPaints = 0;
LRESULT CALLBACK SuperProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT)
        ++g_superPaints;
    return CallWindowProcA(g_base, wnd, msg, wp, lp);
}
}  // namespace

TEST_F(ThumbnailTest, ServesAsTheBaseOfASuperclassWithDataOfItsOwn)
{
    // The way the paint program builds its preview class: the base's class information is
    // looked up through the program's instance and its procedure kept.
    WNDCLASSA base = {};
    ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), QD_TMB_CLASS, &base));
    ASSERT_GE(QDTMB_SUPERCLASS_OFFSET, base.cbWndExtra);
    g_base = base.lpfnWndProc;
    WNDCLASSA super = base;
    super.lpfnWndProc = SuperProc;
    super.cbClsExtra = 30;
    super.cbWndExtra = 36;
    super.hInstance = GetModuleHandleA(nullptr);
    super.lpszClassName = "QdTestThumbSuper";
    ASSERT_TRUE(RegisterClassA(&super));

    qdtest::TestWindow parent(nullptr, 300, 200);
    HWND wnd = Create(parent.hwnd(), 104, 64, "QdTestThumbSuper");
    ASSERT_NE(wnd, nullptr);
    // The superclass's own bytes from offset 16 on.
    for (int off = QDTMB_SUPERCLASS_OFFSET; off + 4 <= 36; off += 4)
        SetWindowLongA(wnd, off, 0x5A5A0000 + off);
    Image img = MakeTrue(100, 50, Distinct);
    SendMessageA(wnd, QDTMB_SETIMAGE, reinterpret_cast<WPARAM>(img.get()), 0);
    qdtest::Pixels px = qdtest::CaptureClient(wnd);
    EXPECT_GT(g_superPaints, 0);
    EXPECT_EQ(px.at(2, 7), Distinct(0, 0));
    EXPECT_EQ(px.at(101, 56), Distinct(99, 49));
    for (int off = QDTMB_SUPERCLASS_OFFSET; off + 4 <= 36; off += 4)
        EXPECT_EQ(GetWindowLongA(wnd, off), 0x5A5A0000 + off) << "offset " << off;
    DestroyWindow(wnd);
    EXPECT_EQ(img->m_nRefCount, 1);
    UnregisterClassA("QdTestThumbSuper", GetModuleHandleA(nullptr));
}
