// The view's arithmetic: zoom percentage and title, fitting, zoom scroll point, scroll bars.
#include <gtest/gtest.h>

#include "view_geometry.h"

namespace {

// Window view calculations are checked as plain arithmetic, with no window needed: zoom
// percentages feed the title, and image, client and scroll sizes decide fitting, scroll positions
// and bars. Several functions take their coordinates by pointer and overwrite them, so the tests
// reload the variables before such calls.
TEST(ViewGeometry, ZoomTitleSuffixIsReplaced)
{
    EXPECT_EQ(ZoomPercent(320, 640), 50);
    // A third is 33.3 percent and is rounded up, not to the nearest.
    EXPECT_EQ(ZoomPercent(100, 300), 34);
    EXPECT_EQ(ZoomPercent(6400, 200), 3200);
    struct Case {
        const char* before;
        int percent;
        const char* after;
    } cases[] = {
        {"photo.bmp", 50, "photo.bmp (50%)"},
        {"photo.bmp (50%)", 200, "photo.bmp (200%)"},
        {"(old).bmp", 100, "(old).bmp (100%)"},
        {"a (1).bmp (25%)", 50, "a (1).bmp (50%)"},
        {"", 100, " (100%)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TitleWithZoom(c.before, c.percent), c.after) << c.before;
    EXPECT_EQ(TitleWithZoom(TitleWithZoom(TitleWithZoom("x", 50), 100), 400), "x (400%)");
}

TEST(ViewGeometry, FitImageToClient)
{
    struct Case {
        int w, h, cw, ch, fw, fh;
    } cases[] = {
        {100, 100, 300, 200, 100, 100},
        {640, 480, 320, 400, 320, 240},
        {480, 640, 400, 320, 240, 320},
        {1000, 10, 100, 100, 100, 1},
    };
    for (const Case& c : cases) {
        // The client size goes in and the fitted size comes out through the same variables. Images
        // that already fit are not enlarged.
        int cw = c.cw, ch = c.ch;
        FitImageToClient(c.w, c.h, &cw, &ch);
        EXPECT_EQ(cw, c.fw) << c.w << "x" << c.h;
        EXPECT_EQ(ch, c.fh) << c.w << "x" << c.h;
    }
}

TEST(ViewGeometry, ZoomKeepsTheScrollPoint)
{
    int x = 400, y = 300;
    // The old scroll is first taken back to image pixels, 400 * 500 / 1000 = 200, and then
    // multiplied by the new ratio.
    ZoomScrollPosition(1, 1, 500, 400, 1000, 800, &x, &y);   // from 2:1 to 1:1
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 150);
    x = 200, y = 150;
    ZoomScrollPosition(4, 1, 500, 400, 500, 400, &x, &y);
    EXPECT_EQ(x, 800);
    EXPECT_EQ(y, 600);
    x = -50, y = -20;   // centred: the image point is its corner
    ZoomScrollPosition(2, 1, 100, 100, 100, 100, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_TRUE(ZoomTooBig(32, 1, 1001, 10));
    // A zoomed side of 32000 pixels is still allowed, while 32032 is refused in either direction.
    EXPECT_FALSE(ZoomTooBig(32, 1, 1000, 1000));
    EXPECT_TRUE(ZoomTooBig(32, 1, 10, 1001));
}

TEST(ViewGeometry, ScrollBars)
{
    // 100 x 100 in 300 x 200: no bars, centred at (-100, -50).
    ScrollBarPlan p = PlanScrollBars(300, 200, 100, 100, 17, 17, 0, 0, true);
    EXPECT_FALSE(p.horizontal);
    EXPECT_FALSE(p.vertical);
    EXPECT_EQ(p.posX, -100);
    EXPECT_EQ(p.posY, -50);
    // As wide as the client but taller: the vertical bar brings in the horizontal one.
    p = PlanScrollBars(300, 200, 300, 500, 17, 17, 0, 0, true);
    EXPECT_TRUE(p.vertical);
    EXPECT_TRUE(p.horizontal);
    // The vertical bar leaves 300 - 17 = 283 of width, 17 short; the horizontal bar leaves 183 of
    // height, so 500 - 183 = 317.
    EXPECT_EQ(p.rangeX, 17);
    EXPECT_EQ(p.rangeY, 317);
    // Position limited to the range; centring off keeps 0.
    p = PlanScrollBars(300, 200, 1000, 150, 17, 17, 5000, 0, false);
    EXPECT_TRUE(p.horizontal);
    EXPECT_FALSE(p.vertical);
    EXPECT_EQ(p.posX, 700);
    EXPECT_EQ(p.posY, 0);
    int x = -3, y = 250;
    // The result tells whether a coordinate had to move; the last valid one is size minus 1.
    EXPECT_TRUE(ClampToImage(100, 100, &x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 99);
    x = 5, y = 6;
    EXPECT_FALSE(ClampToImage(100, 100, &x, &y));
}

}  // namespace
