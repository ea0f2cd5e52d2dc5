// Pixel code of the named tools on its own: filter invariants, rotation sizes and
// identities, fill colours.
#include <gtest/gtest.h>

#include "fills.h"
#include "neighbourhood.h"
#include "rotate.h"

#include <vector>

using namespace qdnamed;

namespace {
Plane Flat(int w, int h, int channels, uint8_t v)
{
    Plane p = MakePlane(w, h, channels);
    std::fill(p.px.begin(), p.px.end(), v);
    return p;
}
}  // namespace

TEST(NamedFilters, FlatPictureStaysFlat)
{
    // Every filter leaves a flat picture as it is, except edge detection, which finds none.
    struct Case {
        FilterOp op;
        int want;
    };
    // Outline expects 0 because edge detection measures differences and a flat picture has none.
    const Case cases[] = {{FilterOp::Sharpen, 90},  {FilterOp::SharpenMore, 90}, {FilterOp::Smooth, 90},
                          {FilterOp::Outline, 0},   {FilterOp::Minimum, 90},     {FilterOp::Maximum, 90},
                          {FilterOp::CleanBackground, 90}, {FilterOp::Median, 90}};
    for (int channels : {1, 3})
        for (const Case& c : cases) {
            SCOPED_TRACE(int(c.op));
            // Row 0 over its full width makes the 5 by 3 window hang over the top, left and right
            // borders. If neighbours outside the picture counted as 0, Minimum would give 0 and
            // Smooth would fall below 90.
            Plane p = Flat(9, 7, channels, 90);
            std::vector<uint8_t> out(9 * channels);
            FilterRow(c.op, p, 5, 3, 0, 0, 9, out.data());
            for (uint8_t v : out)
                ASSERT_EQ(v, c.want);
        }
}

TEST(NamedFilters, SpotsAndEdges)
{
    Plane p = Flat(7, 7, 1, 100);
    p.row(3)[3] = 200;
    std::vector<uint8_t> out(7);
    // The window holds eight values of 100 and one of 200, so the middle one is 100.
    FilterRow(FilterOp::Median, p, 3, 3, 3, 0, 7, out.data());
    EXPECT_EQ(out[3], 100) << "the median drops a lone spot";
    // On row 2 the window of column 2 reaches the spot at (3, 3), while that of column 5 covers
    // columns 4 to 6 and misses it.
    FilterRow(FilterOp::Maximum, p, 3, 3, 2, 0, 7, out.data());
    EXPECT_EQ(out[2], 200);
    EXPECT_EQ(out[5], 100);
    FilterRow(FilterOp::Sharpen, p, 3, 3, 3, 0, 7, out.data());
    EXPECT_EQ(out[3], 255) << "sharpening lifts the spot further";
    EXPECT_LT(out[2], 100) << "and darkens its neighbours";
}

TEST(NamedRotate, Sizes)
{
    struct Case {
        int angle, w, h;
    };
    // Angles are in hundredths of a degree. At 4500 both sides come to (40 + 30) * 0.7071 = 49.5,
    // rounded up to 50.
    const Case cases[] = {{0, 40, 30}, {9000, 30, 40}, {-9000, 30, 40}, {18000, 40, 30}, {27000, 30, 40},
                          {36000, 40, 30}, {4500, 50, 50}};
    for (const Case& c : cases) {
        int w = 0, h = 0;
        RotatedSize(40, 30, c.angle, w, h);
        EXPECT_EQ(w, c.w) << c.angle;
        EXPECT_EQ(h, c.h) << c.angle;
    }
}

TEST(NamedRotate, HalfTurnTwiceAndQuarterBackAreIdentities)
{
    Plane p = MakePlane(5, 3, 1);
    // The fifteen values 0, 7, ... 98 all differ and none equals the background 255, so a
    // misplaced or uncovered pixel shows.
    for (size_t i = 0; i < p.px.size(); ++i)
        p.px[i] = uint8_t(i * 7);
    const uint8_t bg = 255;
    for (bool smooth : {false, true}) {
        EXPECT_EQ(Rotate(Rotate(p, 18000, smooth, &bg), 18000, smooth, &bg).px, p.px);
        EXPECT_EQ(Rotate(Rotate(p, 9000, smooth, &bg), -9000, smooth, &bg).px, p.px);
    }
    // The identities above would also hold if Rotate returned its input, so this checks that a
    // half turn really moves the corner.
    Plane half = Rotate(p, 18000, false, &bg);
    EXPECT_EQ(half.row(0)[0], p.row(2)[4]);
}

TEST(NamedFills, GradientEndsAndRainbowSpan)
{
    FillSpec g;
    g.kind = FillKind::Gradient;
    g.mode = 1;  // horizontal
    g.a = {255, 0, 0};
    g.b = {0, 0, 255};
    g.width = 100;
    g.height = 10;
    ASSERT_TRUE(ValidFill(g));
    std::vector<Colour> row(100);
    FillRow(g, 5, 0, 100, row.data());
    // One column changes a channel by about 255 / 99 = 2.6, so the margin of 5 allows roughly two
    // columns.
    EXPECT_GE(row[0].r, 250);
    EXPECT_GE(row[99].b, 250);
    EXPECT_LE(row[99].r, 5);

    FillSpec r;
    r.kind = FillKind::Rainbow;
    r.span = 0;
    r.width = 10;
    r.height = 10;
    // With span 0 the hue stays at red along the row. Only the first ten entries of the buffer are
    // used.
    FillRow(r, 3, 0, 10, row.data());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(row[i].r, 255);
    r.mode = 3;
    EXPECT_FALSE(ValidFill(r));
}
