// The brush engine: shapes and masks, the gradient's mask index, the dab grid, one request
// for the whole rectangle against one per dab, Oil paint's relief pass, abort, reads that
// stay inside the host's tiles, and a preview that does not build on the one before.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "brush.h"
#include "rowfilters.h"
#include "zenbortest.h"

using zenbor::Filter;
using zenbortest::FakeHost;
using zenbortest::Fill;
using zenbortest::RunFilter;

namespace {

int At(const uint8_t* shape, int x, int y) { return shape[y * 32 + x]; }

TEST(BrushShapes, GeneratedValues)
{
    uint8_t s[zenbor::kShapeBytes];
    zenbor::GenerateShape(zenbor::kBrushEllipse, 0, 100, s);
    EXPECT_EQ(At(s, 16, 16), 0);
    EXPECT_EQ(At(s, 0, 0), 255);
    EXPECT_EQ(At(s, 16, 0), 0) << "r = 0 is inside";
    zenbor::GenerateShape(zenbor::kBrushEllipse, 4, 100, s);
    // c = (32 * 4 / 10)^2 = 144; at (16, 28) r = 256 - 144 = 112: 255 - 112 * 255 / 144.
    EXPECT_EQ(At(s, 16, 28), 255 - 112 * 255 / 144);
    EXPECT_EQ(At(s, 16, 26), 0) << "r = 156 lies beyond the edge band";
    // Aspect 50 halves the vertical extent: y' = (y - 16) * 2.
    zenbor::GenerateShape(zenbor::kBrushEllipse, 0, 50, s);
    EXPECT_EQ(At(s, 16, 24), 0);
    EXPECT_EQ(At(s, 16, 25), 255);
    // The cross: the smaller of the ellipse and its mirror.
    uint8_t e[zenbor::kShapeBytes];
    zenbor::GenerateShape(zenbor::kBrushCross, 3, 40, s);
    zenbor::GenerateShape(zenbor::kBrushEllipse, 3, 40, e);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(At(s, x, y), std::min(At(e, x, y), At(e, y, x)));
}

TEST(BrushShapes, HardRectangleHeightDoesNotDependOnAspect)
{
    for (int aspect : {5, 40, 100}) {
        uint8_t s[zenbor::kShapeBytes];
        zenbor::GenerateShape(zenbor::kBrushRectangle, 0, aspect, s);
        for (int y = 0; y < 32; ++y) {
            const bool row = y >= 7 && y <= 25;
            EXPECT_EQ(At(s, 16, y) == 0, row) << "aspect " << aspect << " row " << y;
            for (int x = 0; x < 32; ++x)
                ASSERT_TRUE(At(s, x, y) == 0 || At(s, x, y) == 255) << "hard edge";
        }
    }
}

TEST(BrushShapes, BitmapShapeIsInverted)
{
    std::vector<uint8_t> dib = zenbortest::DibHeader(32, 32, 8, 256, 1024);
    for (int i = 0; i < 1024; ++i)
        dib[40 + 1024 + size_t(i)] = uint8_t(i * 7);
    uint8_t s[zenbor::kShapeBytes];
    ASSERT_TRUE(zenbor::ShapeFromDib(dib.data(), dib.size(), s));
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(s[i], uint8_t(255 - uint8_t(i * 7)));
    dib[14] = 24;
    EXPECT_FALSE(zenbor::ShapeFromDib(dib.data(), dib.size(), s));
    dib[14] = 8;
    EXPECT_FALSE(zenbor::ShapeFromDib(dib.data(), 1000, s)) << "truncated";
}

TEST(BrushMasks, AtZeroDegreesTheShapeIsMirroredAcross)
{
    // C = 64, S = 0: X = 1024 - (j - 16) 64, so column j reads shape column 32 - j.
    uint8_t shape[zenbor::kShapeBytes], mask[32 * 32];
    for (int i = 0; i < zenbor::kShapeBytes; ++i)
        shape[i] = uint8_t(i * 13);
    zenbor::ScaleMask(shape, 32, 0, mask);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(mask[i * 32], 255) << "column 0 falls outside";
        for (int j = 1; j < 32; ++j)
            ASSERT_EQ(mask[i * 32 + j], At(shape, 32 - j, i)) << i << "," << j;
    }
    // Half size: every second row and column.
    uint8_t half[16 * 16];
    zenbor::ScaleMask(shape, 16, 0, half);
    EXPECT_EQ(half[5 * 16 + 3], At(shape, 32 - 6, 10));
}

TEST(BrushGradient, MaskIndexOfFlatAreasAndRamps)
{
    const int w = 6, h = 5, p = 3;
    std::vector<uint8_t> px(size_t(w) * h * p);
    auto view = zenbor::TileView(px.data(), w * p, w, h, p);
    auto fill = [&](auto fn) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < p; ++k)
                    px[size_t((y * w + x) * p + k)] = uint8_t(fn(x, y, k));
    };
    fill([](int, int, int k) { return 40 + 90 * k; });  // a flat colour, planes differ
    EXPECT_EQ(zenbor::GradientIndex(view, p, 0, 0, w, h), 15);
    fill([](int x, int, int) { return 10 * x; });  // brighter to the right: -90 degrees
    EXPECT_EQ(zenbor::GradientIndex(view, p, 0, 0, w, h), 16);
    fill([](int, int y, int) { return 10 * y; });  // brighter downwards: 180 degrees
    EXPECT_EQ(zenbor::GradientIndex(view, p, 0, 0, w, h), 29);
    fill([](int, int y, int) { return 100 - 10 * y; });  // brighter upwards: 0 degrees
    EXPECT_EQ(zenbor::GradientIndex(view, p, 0, 0, w, h), 0);
    // Part of the area only.
    fill([](int x, int y, int) { return x >= 3 ? 10 * y : 0; });
    EXPECT_EQ(zenbor::GradientIndex(view, p, 0, 0, 3, h), 15);
    EXPECT_EQ(zenbor::GradientIndex(view, p, 3, 0, 3, h), 29);
}

TEST(BrushDabs, AreaSmallerThanHalfTheBrushPaintsNothing)
{
    for (auto size : {std::pair<int, int>{20, 4}, std::pair<int, int>{4, 20}}) {
        FakeHost h(size.first, size.second, 3);
        zenbor::Rnd rnd{3};
        EXPECT_EQ(RunFilter(h, Filter::AutoBrush, {10}, rnd), 0);
        EXPECT_EQ(h.result, h.source);
        EXPECT_EQ(rnd.state, 3u) << "no dab was placed";
    }
}

TEST(BrushDabs, AutoAngleOnAFlatAreaUsesTheNinetyDegreeMask)
{
    // A flat area with one dab colour everywhere: the result is flat whatever mask a dab
    // takes, so compare with the mask at 90 degrees directly.
    zenbor::Brush auto90(8, 30, 2, 0, zenbor::kBrushEllipse, true), fixed90(8, 30, 2, 90, zenbor::kBrushEllipse, false);
    uint8_t shape[zenbor::kShapeBytes];
    zenbor::GenerateShape(zenbor::kBrushEllipse, 2, 30, shape);
    ASSERT_TRUE(auto90.Prepare(shape, 3));
    ASSERT_TRUE(fixed90.Prepare(shape, 3));
    const int w = 12, h = 12, p = 3;
    std::vector<uint8_t> in(size_t(w) * h * p, 77), a(size_t(w) * h * p), b;
    for (size_t i = 0; i < in.size(); i += 3)
        in[i] = 200;
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = uint8_t(i * 5);  // the output differs from the input
    b = a;
    zenbor::Canvas ca, cb;
    ca.in = cb.in = zenbor::TileView(in.data(), w * p, w, h, p);
    ca.out = zenbor::TileView(a.data(), w * p, w, h, p);
    cb.out = zenbor::TileView(b.data(), w * p, w, h, p);
    ca.planes = cb.planes = p;
    const zenbor::Area area{0, 0, w, h};
    auto90.SetArea(area);
    fixed90.SetArea(area);
    zenbor::Area clip;
    ASSERT_TRUE(auto90.Clip(2, 3, &clip));
    auto90.Paint(ca, 2, 3, clip, false);
    fixed90.Paint(cb, 2, 3, clip, false);
    EXPECT_EQ(a, b);
}

// Automatic brush with every kind of shape, with the whole rectangle requested once and
// dab by dab (over tiles that end at a guard page, so a read past a dab's row faults).
TEST(BrushDabs, WholeRectangleAndDabByDabGiveTheSameImage)
{
    struct Case {
        Filter filter;
        std::vector<int32_t> params;
        int planes;
    };
    const Case cases[] = {
        {Filter::AutoBrush, {8, 50, 4, 30, 25000, 0}, 3},
        {Filter::AutoBrush, {9, 20, 2, 0, 25001, 1}, 3},
        {Filter::AutoBrush, {7, 100, 0, 100, 25002, 1}, 1},
        {Filter::OilPaint, {6, 50, 4, 45, 25000, 1}, 3},
    };
    for (const Case& c : cases) {
        FakeHost whole(37, 29, c.planes), dabs(37, 29, c.planes);
        whole.SetFilterRect(3, 2, 35, 28);
        dabs.SetFilterRect(3, 2, 35, 28);
        dabs.rec.maxSpace = 1000;
        dabs.guarded = true;
        zenbor::Rnd r1{11}, r2{11};
        ASSERT_EQ(RunFilter(whole, c.filter, c.params, r1), 0);
        ASSERT_EQ(RunFilter(dabs, c.filter, c.params, r2), 0);
        EXPECT_EQ(whole.result, dabs.result) << "brush " << c.params[4];
        EXPECT_NE(whole.result, whole.source);
        EXPECT_LE(whole.advances, 2) << "one request (and the closing one)";
        EXPECT_GT(dabs.advances, 100);
        // Outside the rectangle nothing changed.
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(0, memcmp(whole.Res(x, 0), whole.Src(x, 0), size_t(c.planes)));
    }
}

TEST(BrushDabs, GuardedWholeRectangleWithAutoAngle)
{
    FakeHost h(31, 23, 3);
    h.guarded = true;
    zenbor::Rnd rnd{4};
    EXPECT_EQ(RunFilter(h, Filter::OilPaint, {5, 50, 4, 0, 25000, 1}, rnd), 0);
}

TEST(OilPaint, IsTheBrushFollowedByTheReliefPass)
{
    FakeHost brush(26, 19, 3), oil(26, 19, 3);
    brush.SetFilterRect(1, 2, 25, 18);
    oil.SetFilterRect(1, 2, 25, 18);
    zenbor::Rnd r1{5}, r2{5};
    const std::vector<int32_t> p = {6, 60, 3, 20, 25000, 0};
    RunFilter(brush, Filter::AutoBrush, p, r1);
    RunFilter(oil, Filter::OilPaint, p, r2);
    for (int y = 2; y < 18; ++y)
        zenbor::OilReliefRow(brush.Res(1, y), 24, 3);
    EXPECT_EQ(brush.result, oil.result);
    // Progress: dab rows as three quarters of 8R, then the relief rows.
    ASSERT_FALSE(oil.progress.empty());
    const int R = 16 / 3;
    EXPECT_EQ(oil.progress.front(), (std::vector<int>{0, 8 * R}));
    EXPECT_EQ(oil.progress.back(), (std::vector<int>{(15 + 3 * 16) / 4, 16}));
}

TEST(OilPaint, ReliefRow)
{
    // Pixel x (0 .. width - 4) becomes 2 v(x) - v(x + 3), in place from the left.
    uint8_t row[] = {100, 50, 0, 10, 200, 60};
    zenbor::OilReliefRow(row, 6, 1);
    const uint8_t want[] = {190, 0, 0, 10, 200, 60};
    EXPECT_EQ(0, memcmp(row, want, 6));
    uint8_t rgb[] = {10, 20, 30, 1, 2, 3, 4, 5, 6, 5, 10, 15};
    zenbor::OilReliefRow(rgb, 4, 3);
    const uint8_t wantRgb[] = {15, 30, 45, 1, 2, 3, 4, 5, 6, 5, 10, 15};
    EXPECT_EQ(0, memcmp(rgb, wantRgb, sizeof rgb));
}

TEST(BrushAbort, EndsWithCancel)
{
    // The whole rectangle at once, and dab by dab (which hands each dab back as it goes).
    for (int maxSpace : {1 << 30, 1000}) {
        FakeHost h(40, 30, 3);
        h.rec.maxSpace = maxSpace;
        h.abortAt = 50;
        zenbor::Rnd rnd{2};
        EXPECT_EQ(RunFilter(h, Filter::AutoBrush, {6}, rnd), PI_ERR_USERCANCEL);
        EXPECT_EQ(h.rec.inRect.right, 0);
        EXPECT_EQ(h.rec.outRect.right, 0);
        if (maxSpace == 1000) {
            EXPECT_NE(h.result, h.source) << "the first dabs were painted";
        }
    }
}

TEST(BrushPreview, StartsFromTheUnfilteredCropEachTime)
{
    FakeHost h(30, 30, 3);
    zenbortest::Preview p(20, 16, 3);
    for (size_t i = 0; i < p.source.size(); ++i)
        p.source[i] = uint8_t(i * 31 + 7);
    int32_t params[zenbor::kParamCount] = {};
    zenbor::DefaultParams(Filter::OilPaint, params);
    params[0] = 6;
    zenbor::Rnd r1{9}, r2{9};
    auto a = zenbor::MakeEngine(Filter::OilPaint, params, h.state, r1);
    a->proxy = &p.pixels;
    a->RunPreview();
    const std::vector<uint8_t> first = p.result;
    EXPECT_NE(first, p.source);
    std::fill(p.result.begin(), p.result.end(), 0x55);  // whatever was there before
    auto b = zenbor::MakeEngine(Filter::OilPaint, params, h.state, r2);
    b->proxy = &p.pixels;
    b->RunPreview();
    EXPECT_EQ(p.result, first);
}

}  // namespace
