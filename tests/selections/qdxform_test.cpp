// The window/image transforms: view mappings at every zoom of the View menu, round trips
// of pixels and rectangles, the scroll shift and refused input.
#include <gtest/gtest.h>

#include "qdxform.h"

#include <algorithm>
#include <string>

namespace {

constexpr int W = 640, H = 480;

struct Zoom {
    int num, den;   // window pixels per image pixel = num / den
};
const Zoom kZooms[] = {{1, 32}, {1, 16}, {1, 8}, {1, 4}, {1, 2}, {1, 1},
                       {2, 1},  {4, 1},  {8, 1}, {16, 1}, {32, 1}, {3, 2}, {2, 3}};

// The view's mapping as the view builds it: window (0, 0, zoomed size) onto the image
// rectangle (0, H, W, 0).
QDXFORM ViewXform(const Zoom& z, int w = W, int h = H)
{
    RECT window = {0, 0, z.num * w / z.den, z.num * h / z.den};
    RECT image = {0, h, w, 0};
    return QDXFORM(window, image);
}

class ViewZoom : public ::testing::TestWithParam<Zoom> {};

TEST_P(ViewZoom, FractionReadsImagePixelsPerWindowPixel)
{
    Zoom z = GetParam();
    QDXFORM xf = ViewXform(z);
    double zoom = double(xf.x.Numerator()) / xf.x.Denominator();
    EXPECT_DOUBLE_EQ(zoom, double(W) / (z.num * W / z.den));
    EXPECT_GT(xf.x.Denominator(), 0);
}

TEST_P(ViewZoom, CornersOfTheWindowAreTheImageCorners)
{
    Zoom z = GetParam();
    QDXFORM xf = ViewXform(z);
    int zw = z.num * W / z.den, zh = z.num * H / z.den;
    POINT topLeft = {0, 0}, bottomRight = {zw - 1, zh - 1};
    ASSERT_TRUE(xf.XForm(&topLeft, QDXF_POINT));
    ASSERT_TRUE(xf.XForm(&bottomRight, QDXF_POINT));
    // Zoomed out, one window pixel shows a block of image pixels: the first and the last
    // block. Rows count from the bottom.
    int step = (z.den + z.num - 1) / z.num;
    EXPECT_GE(topLeft.x, 0);
    EXPECT_LT(topLeft.x, step);
    EXPECT_GE(topLeft.y, H - step);
    EXPECT_LE(topLeft.y, H - 1);
    EXPECT_GE(bottomRight.x, W - step);
    EXPECT_LE(bottomRight.x, W - 1);
    EXPECT_GE(bottomRight.y, 0);
    EXPECT_LT(bottomRight.y, step);
}

TEST_P(ViewZoom, PixelsRoundTripThroughTheFinerSide)
{
    Zoom z = GetParam();
    QDXFORM xf = ViewXform(z);
    int zw = z.num * W / z.den, zh = z.num * H / z.den;
    // Every pixel of the coarser side (the window when zoomed out, else the image) lands
    // inside the finer side and comes back as itself.
    bool zoomedOut = z.num < z.den;
    int fromW = zoomedOut ? zw : W, fromH = zoomedOut ? zh : H;
    int toW = zoomedOut ? W : zw, toH = zoomedOut ? H : zh;
    auto there = [&](POINT* p) { return zoomedOut ? xf.XForm(p, QDXF_POINT) : xf.RevXForm(p, QDXF_POINT); };
    auto back = [&](POINT* p) { return zoomedOut ? xf.RevXForm(p, QDXF_POINT) : xf.XForm(p, QDXF_POINT); };
    int bad = 0;
    for (int y = 0; y < fromH; ++y)
        for (int x = 0; x < fromW; ++x) {
            POINT p = {x, y};
            there(&p);
            bad += p.x < 0 || p.x >= toW || p.y < 0 || p.y >= toH;
            back(&p);
            bad += p.x != x || p.y != y;
        }
    EXPECT_EQ(bad, 0);
}

TEST_P(ViewZoom, ImageRectangleToWindowIsNormalisedAndCoversItsPixels)
{
    Zoom z = GetParam();
    QDXFORM xf = ViewXform(z);
    RECT whole = {0, 0, W, H};
    ASSERT_TRUE(xf.RevXForm(&whole, QDXF_RECT));
    EXPECT_EQ(whole.left, 0);
    EXPECT_EQ(whole.top, 0);
    EXPECT_EQ(whole.right, z.num * W / z.den);
    EXPECT_EQ(whole.bottom, z.num * H / z.den);

    const RECT parts[] = {{3, 5, 4, 6}, {17, 100, 250, 101}, {101, 33, 7, 2}, {0, 0, 1, H}};
    for (const RECT& part : parts) {
        RECT r = part;
        ASSERT_TRUE(xf.RevXForm(&r, QDXF_RECT));
        EXPECT_LE(r.left, r.right);
        EXPECT_LE(r.top, r.bottom);
        int x0 = std::min(part.left, part.right), x1 = std::max(part.left, part.right);
        int y0 = std::min(part.top, part.bottom), y1 = std::max(part.top, part.bottom);
        for (int y : {y0, y1 - 1})
            for (int x : {x0, x1 - 1}) {
                POINT p = {x, y};
                xf.RevXForm(&p, QDXF_POINT);
                EXPECT_TRUE(p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
                    << "pixel " << x << "," << y << " outside its redraw rectangle";
            }
        if (z.num >= z.den) {
            // Window to image gives the image rectangle back, normalised.
            xf.XForm(&r, QDXF_RECT);
            EXPECT_EQ(r.left, x0);
            EXPECT_EQ(r.right, x1);
            EXPECT_EQ(r.top, y0);
            EXPECT_EQ(r.bottom, y1);
        }
    }
}

TEST_P(ViewZoom, ShiftedMappingFollowsTheScrollPosition)
{
    Zoom z = GetParam();
    QDXFORM base = ViewXform(z);
    const POINT scrolls[] = {{0, 0}, {13, 7}, {250, 199}};
    for (POINT s : scrolls) {
        QDXFORM xf = base;
        ASSERT_TRUE(xf.x.shift(-s.x));
        ASSERT_TRUE(xf.y.shift(-s.y));
        EXPECT_EQ(xf.x.Numerator(), base.x.Numerator());
        EXPECT_EQ(xf.x.Denominator(), base.x.Denominator());
        for (POINT w : {POINT{0, 0}, POINT{5, 9}, POINT{40, 3}}) {
            POINT shifted = w, unshifted = {w.x + s.x, w.y + s.y};
            xf.XForm(&shifted, QDXF_POINT);
            base.XForm(&unshifted, QDXF_POINT);
            EXPECT_EQ(shifted.x, unshifted.x);
            EXPECT_EQ(shifted.y, unshifted.y);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Zooms, ViewZoom, ::testing::ValuesIn(kZooms),
                         [](const ::testing::TestParamInfo<Zoom>& i) {
                             return std::to_string(i.param.num) + "to" + std::to_string(i.param.den);
                         });

TEST(Xform, IdentityByDefault)
{
    QDXFORM xf;
    EXPECT_EQ(xf.x.dstFrom, 0);
    EXPECT_EQ(xf.x.dstTo, 1);
    EXPECT_EQ(xf.x.srcFrom, 0);
    EXPECT_EQ(xf.x.srcTo, 1);
    POINT p = {12, -7};
    ASSERT_TRUE(xf.XForm(&p, QDXF_POINT));
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, -7);
    RECT r = {5, 9, 1, 2};
    ASSERT_TRUE(xf.RevXForm(&r, QDXF_RECT));
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 5);
    EXPECT_EQ(r.bottom, 9);
}

TEST(Xform, DisplayRectangleOffset)
{
    // A picture shown at (left, top) of a window: x (0, w) to (0, w), y (0, h) to (h, 0),
    // shifted by the display rectangle's left and top.
    QDXFORM xf(XFFACT(0, 100, 0, 100), XFFACT(0, 50, 50, 0));
    ASSERT_TRUE(xf.x.shift(20));
    ASSERT_TRUE(xf.y.shift(10));
    POINT p = {20, 10};   // window pixel at the picture's top-left
    xf.XForm(&p, QDXF_POINT);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 49);
    POINT q = {0, 0};   // image pixel at the bottom-left
    xf.RevXForm(&q, QDXF_POINT);
    EXPECT_EQ(q.x, 20);
    EXPECT_EQ(q.y, 59);
}

TEST(Xform, PositionFlagMapsExactly)
{
    // Positions map edge to edge, rounded to the nearest whole coordinate; the top edge of
    // the view is the image height.
    struct Case { Zoom z; POINT window; POINT image; };
    const Case cases[] = {{{1, 1}, {0, 0}, {0, H}},     {{1, 1}, {7, 377}, {7, 103}},
                          {{4, 1}, {8, 4}, {2, H - 1}}, {{4, 1}, {9, 5}, {2, H - 1}},  {{4, 1}, {8, 6}, {2, H - 1}},
                          {{4, 1}, {10, 7}, {3, H - 2}}, {{1, 2}, {5, 1}, {10, H - 2}}};
    for (const Case& c : cases) {
        QDXFORM xf = ViewXform(c.z);
        POINT p = c.window;
        ASSERT_TRUE(xf.XForm(&p, QDXF_POSITION));
        EXPECT_EQ(p.x, c.image.x) << c.z.num << ":" << c.z.den << " " << c.window.x;
        EXPECT_EQ(p.y, c.image.y) << c.z.num << ":" << c.z.den << " " << c.window.y;
    }
    // Zoomed in, every image position has its exact window position and comes back.
    QDXFORM xf = ViewXform({8, 1});
    for (POINT img : {POINT{0, 0}, POINT{W, H}, POINT{13, 200}}) {
        POINT p = img;
        xf.RevXForm(&p, QDXF_POSITION);
        EXPECT_EQ(p.x, img.x * 8);
        EXPECT_EQ(p.y, (H - img.y) * 8);
        xf.XForm(&p, QDXF_POSITION);
        EXPECT_EQ(p.x, img.x);
        EXPECT_EQ(p.y, img.y);
    }
}

TEST(Xform, RefusedInputLeavesTheArgumentAlone)
{
    QDXFORM xf = ViewXform({2, 1});
    POINT p = {3, 4};
    RECT r = {1, 2, 3, 4};
    EXPECT_FALSE(xf.XForm(&p, QDXF_RECT));
    EXPECT_FALSE(xf.RevXForm(&p, 0));
    EXPECT_FALSE(xf.XForm(&r, QDXF_POINT));
    EXPECT_FALSE(xf.RevXForm(&r, QDXF_POSITION));
    EXPECT_FALSE(xf.XForm(static_cast<POINT*>(nullptr), QDXF_POINT));
    EXPECT_FALSE(xf.RevXForm(static_cast<RECT*>(nullptr), QDXF_RECT));
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 4);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.bottom, 4);

    // An empty span (a view of zero size) maps nothing.
    QDXFORM empty(RECT{0, 0, 0, 0}, RECT{0, H, W, 0});
    EXPECT_FALSE(empty.x.IsValid());
    EXPECT_FALSE(empty.XForm(&p, QDXF_POINT));
    EXPECT_FALSE(empty.RevXForm(&r, QDXF_RECT));
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(r.left, 1);

    // A shift past the 32-bit range is refused, the mapping kept.
    XFFACT f(0x7ffffff0, 0x7ffffffe, 0, 1);
    EXPECT_FALSE(f.shift(100));
    EXPECT_EQ(f.dstFrom, 0x7ffffff0);
    EXPECT_TRUE(f.shift(-100));
    EXPECT_EQ(f.dstFrom, 0x7ffffff0 - 100);

    // A far point that would leave the 32-bit range is refused.
    QDXFORM big(XFFACT(0, 1, 0, 1000000), XFFACT(0, 1, 0, 1000000));
    POINT distant = {100000, 0};
    EXPECT_FALSE(big.XForm(&distant, QDXF_POINT));
    EXPECT_EQ(distant.x, 100000);
}

TEST(Xform, AssignmentCopiesBothAxes)
{
    QDXFORM a = ViewXform({4, 1}), b;
    b = a;
    EXPECT_EQ(b.y.srcFrom, H);
    EXPECT_EQ(b.y.dstTo, 4 * H);
    XFFACT f;
    f = a.x;
    EXPECT_EQ(f.dstTo, 4 * W);
}

}  // namespace
