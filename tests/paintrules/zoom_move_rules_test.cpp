// The free zoom tool's arithmetic (click, dragged rectangle, right click, typed ratio and
// the limits) and where a moved selection may lie.
#include <gtest/gtest.h>

#include "zoom_move_rules.h"

namespace {

// A 200 x 100 image shown at 100 % in a 300 x 300 client, not scrolled.
ZoomGesture At100(int sx, int sy, int rx, int ry, bool moved)
{
    ZoomGesture g;
    g.startX = sx, g.startY = sy;
    g.releaseX = rx, g.releaseY = ry;
    g.currentX = rx, g.currentY = ry;
    g.moved = moved;
    g.imageW = 200, g.imageH = 100;
    g.zoomedW = 200, g.zoomedH = 100;
    g.clientRight = 299, g.clientBottom = 299;
    return g;
}

double Factor(const ZoomChange& c) { return double(c.num) / c.den; }

TEST(FreeZoom, ClickDoublesAroundThePoint)
{
    const ZoomChange c = ZoomForLeftRelease(At100(60, 40, 60, 40, false));
    ASSERT_TRUE(c.apply);
    EXPECT_DOUBLE_EQ(Factor(c), 2.0);
    // The anchor becomes the upper-left corner at 200 %: 2 * anchor = the new scroll, and
    // the clicked image point (60, 40) then lies at 2 * (60, 40) - 2 * anchor = (60, 40).
    EXPECT_EQ(c.anchorX, 30);
    EXPECT_EQ(c.anchorY, 20);
    EXPECT_EQ(ZoomRatioPercent(c.num, c.den), 200);

    // Scrolled by (50, 10) at 200 %: the anchor keeps the zoomed point under the pointer.
    ZoomGesture g = At100(60, 40, 60, 40, false);
    g.scrollX = 50, g.scrollY = 10, g.zoomedW = 400, g.zoomedH = 200;
    const ZoomChange d = ZoomForLeftRelease(g);
    EXPECT_DOUBLE_EQ(Factor(d), 4.0);
    EXPECT_EQ(d.anchorX, (50 + 60 + 50) / 2);
    EXPECT_EQ(d.anchorY, (10 + 40 + 10) / 2);
}

TEST(FreeZoom, ShortOrOneAxisDragsCountAsClicks)
{
    struct Case {
        int dx, dy;
        bool rectangle;
    } cases[] = {{9, 9, false}, {-9, 9, false}, {50, 0, false}, {0, 50, false}, {10, 3, true},
                 {10, 10, true}, {40, 20, true}};
    for (const Case& k : cases) {
        const ZoomChange c = ZoomForLeftRelease(At100(20, 20, 20 + k.dx, 20 + k.dy, true));
        const bool doubled = c.apply && c.num == 400 && c.den == 200;
        EXPECT_EQ(doubled, !k.rectangle) << k.dx << "," << k.dy;
    }
}

TEST(FreeZoom, DraggedRectangleFillsTheView)
{
    // 40 x 20 from (20, 20): relative to the 200 x 100 image the width is the larger side
    // (100 * 40 > 200 * 20 is false: 4000 = 4000 takes the height branch).
    ZoomChange c = ZoomForLeftRelease(At100(20, 20, 60, 40, true));
    ASSERT_TRUE(c.apply);
    // Height branch: N = 100, k = 100 * 20 / 100 = 20, D = 100 * 20 / 300 = 6.
    EXPECT_EQ(c.num, 100);
    EXPECT_EQ(c.den, 6);
    EXPECT_EQ(c.anchorX, 20);
    EXPECT_EQ(c.anchorY, 20);
    // 60 x 12: the width is the larger side: N = 200, k = 60, D = 200 * 60 / 300 = 40.
    c = ZoomForLeftRelease(At100(70, 30, 10, 42, true));
    EXPECT_EQ(c.num, 200);
    EXPECT_EQ(c.den, 40);
    EXPECT_EQ(c.anchorX, 10);   // the rectangle's upper-left corner
    EXPECT_EQ(c.anchorY, 30);
}

TEST(FreeZoom, RightClickHalves)
{
    const ZoomChange c = ZoomForRightClick(100, 60, 0, 0, 200, 400);
    ASSERT_TRUE(c.apply);
    EXPECT_DOUBLE_EQ(Factor(c), 1.0);
    EXPECT_EQ(c.anchorX, 50);
    EXPECT_EQ(c.anchorY, 30);
}

TEST(FreeZoom, NeverDividesByZeroAndStaysWithinTheLimits)
{
    // A one-pixel-wide image still zooms in by two.
    ZoomGesture g = At100(0, 0, 0, 0, false);
    g.imageW = g.zoomedW = 1;
    ZoomChange c = ZoomForLeftRelease(g);
    EXPECT_TRUE(c.apply);
    EXPECT_DOUBLE_EQ(Factor(c), 2.0);
    // Zoomed out to one pixel: halving never reaches a width of 0.
    c = ZoomForRightClick(0, 0, 0, 0, 20, 1);
    EXPECT_GE(c.num, 1);
    EXPECT_GE(c.den, 1);
    // 32:1 is the most, 1:32 the least.
    g = At100(0, 0, 0, 0, false);
    g.zoomedW = 200 * 16;
    EXPECT_TRUE(ZoomForLeftRelease(g).apply);    // 16 -> 32
    g.zoomedW = 200 * 32;
    EXPECT_FALSE(ZoomForLeftRelease(g).apply);   // 32 -> 64
    EXPECT_TRUE(ZoomForRightClick(0, 0, 0, 0, 3200, 200).apply);   // 1:16 -> 1:32
    EXPECT_FALSE(ZoomForRightClick(0, 0, 0, 0, 3200, 100).apply);  // 1:32 -> 1:64
    // A tiny rectangle on a small image would ask for more than 32:1.
    ZoomGesture r = At100(0, 0, 10, 10, true);
    r.imageW = r.zoomedW = 40, r.imageH = r.zoomedH = 40;
    r.clientRight = r.clientBottom = 2000;
    EXPECT_FALSE(ZoomForLeftRelease(r).apply);
    // An 8-pixel image shows at 1:8, not at 1:16.
    EXPECT_TRUE(ZoomShowsImage(1, 8, 8, 8));
    EXPECT_FALSE(ZoomShowsImage(1, 16, 8, 8));
    EXPECT_FALSE(ZoomShowsImage(1, 2, 100, 1));
    // Degenerate sizes ask for nothing.
    g.imageW = 0;
    EXPECT_FALSE(ZoomForLeftRelease(g).apply);
}

TEST(FreeZoom, TypedRatio)
{
    struct Case {
        int percent, shown;
        bool apply;
    } cases[] = {{4, 100, false}, {5001, 100, false}, {100, 100, false}, {5, 100, true},
                 {250, 100, true}, {3200, 100, true}, {5000, 100, false}};
    for (const Case& k : cases)
        EXPECT_EQ(ZoomForTypedRatio(k.percent, k.shown, 0, 0).apply, k.apply) << k.percent;
    const ZoomChange c = ZoomForTypedRatio(250, 100, 7, 9);
    EXPECT_EQ(c.num * 10000LL / c.den, 25000);
    EXPECT_EQ(c.anchorX, 7);
    EXPECT_EQ(c.anchorY, 9);
}

TEST(MovedSelection, StaysInsideAndMayTouchTheFarEdge)
{
    struct Case {
        int origin, size, low, extent, expect;
    } cases[] = {
        {5, 10, 0, 100, 5},     {-3, 10, 0, 100, 0},  {0, 10, 0, 100, 0},
        {90, 10, 0, 100, 90},   // touches the right edge
        {95, 10, 0, 100, 90},   {500, 10, 0, 100, 90},
        {3, 100, 0, 100, 0},    {3, 150, 0, 100, 0},  // as wide as the image or wider
        {-40, 10, -20, 100, -20}, {200, 10, -20, 100, 70},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ClampMovedOrigin(k.origin, k.size, k.low, k.extent), k.expect) << k.origin << " " << k.size;
}

}  // namespace
