// The selection and fill tools' pixel and geometry rules without windows: clipping of a
// dragged rectangle, the similar-colour region (tolerance edges, connectivity, hue
// wrap-around, paletted indices), the fill requests' texts, the indexed fill's coverage
// and the smart selection's edge tracing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "select_rows.h"

using selrows::Band;
using selrows::Box;
using selrows::Pt;

namespace {

// An image of one kind over owned rows (bottom-up, padded to four bytes).
struct TestImage {
    std::vector<uint8_t> bits;
    pixel::ImageView view;
    TestImage(int kind, int w, int h)
    {
        bits.assign(pixel::RowBytes(kind, w) * size_t(h), 0);
        view = pixel::PackedView(bits.data(), kind, w, h);
    }
    void SetRgb(int x, int y, int r, int g, int b)
    {
        uint8_t* p = view.Row(y) + x * 3;
        p[0] = uint8_t(b), p[1] = uint8_t(g), p[2] = uint8_t(r);
    }
    void Set(int x, int y, int v) { pixel::SetSample(view.Row(y), pixel::BitsOfKind(view.kind), x, v); }
    int Get(int x, int y) const { return pixel::GetSample(view.Row(y), pixel::BitsOfKind(view.kind), x); }
};

struct Mask {
    std::vector<uint8_t> bits;
    pixel::ImageView view;
    Mask(int w, int h)
    {
        bits.assign(pixel::RowBytes(pixel::kGrey, w) * size_t(h), 0);
        view = pixel::PackedView(bits.data(), pixel::kGrey, w, h);
    }
    int At(int x, int y) const { return view.Row(y)[x]; }
};

// The region the wand selects: marking, then the connected part.
Mask Region(const TestImage& img, selrows::SimilarParams p, int sx, int sy)
{
    Mask m(img.view.width, img.view.height);
    EXPECT_TRUE(selrows::SimilarRegion(img.view, p, sx, sy, m.view));
    return m;
}

}  // namespace

TEST(SelectGeometry, DraggedRectangleIsIntersectedWithTheImage)
{
    // Image 50 x 40. The old clipping took max/min of corner and size separately.
    struct Case {
        Box in;
        Box out;
    } cases[] = {
        {{10, 5, 20, 10}, {10, 5, 20, 10}},    // inside: unchanged
        {{-30, 5, 40, 10}, {0, 5, 10, 10}},    // starts beside the image: ends at the release, x + w = 10
        {{-5, -8, 100, 100}, {0, 0, 50, 40}},  // covers everything
        {{40, 30, 30, 30}, {40, 30, 10, 10}},  // runs past the far edges
        {{60, 5, 10, 10}, {60, 5, 0, 10}},     // right of the image: no width
        {{5, -20, 10, 10}, {5, 0, 10, 0}},     // below the image: no height
    };
    for (const Case& c : cases) {
        const Box r = selrows::ClipToImage(c.in, 50, 40);
        EXPECT_EQ(r.width, c.out.width) << c.in.x << "," << c.in.y;
        EXPECT_EQ(r.height, c.out.height) << c.in.x << "," << c.in.y;
        if (c.out.width > 0 && c.out.height > 0) {
            EXPECT_EQ(r.x, c.out.x);
            EXPECT_EQ(r.y, c.out.y);
            EXPECT_LE(r.x + r.width, 50);
            EXPECT_LE(r.y + r.height, 40);
        }
    }
}

TEST(SelectGeometry, SquareConstraintAndPressModes)
{
    // The end moves onto the diagonal at the smaller distance: lower right or upper left.
    EXPECT_EQ(selrows::SquareEnd({10, 10}, {30, 15}), (Pt{15, 15}));
    EXPECT_EQ(selrows::SquareEnd({10, 10}, {12, 40}), (Pt{12, 12}));
    EXPECT_EQ(selrows::SquareEnd({10, 10}, {30, 5}), (Pt{5, 5}));     // up-right becomes upper left
    EXPECT_EQ(selrows::SquareEnd({10, 10}, {0, 30}), (Pt{0, 0}));

    struct Case {
        int mode;
        bool sel, shift, ctrl;
        int expect;
    } cases[] = {
        {0, true, true, false, 1}, {0, true, false, true, 2}, {0, true, true, true, 1},
        {2, true, false, false, 2}, {1, true, false, true, 2}, {0, false, true, true, 0},
        {2, false, true, false, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(selrows::ModeAtPress(c.mode, c.sel, c.shift, c.ctrl), c.expect)
            << c.mode << c.sel << c.shift << c.ctrl;

    EXPECT_EQ(selrows::ClampToImage({-3, 99}, 20, 10), (Pt{0, 9}));
    const selrows::StatusBox b = selrows::StatusBoxOf({5, 30}, {15, 10}, 40);
    EXPECT_EQ(b.left, 5);
    EXPECT_EQ(b.top, 9);   // row 30 from the bottom of 40 is row 9 from the top, as the pointer shows it
    EXPECT_EQ(b.width, 10);
    EXPECT_EQ(b.height, 20);
}

TEST(SimilarRegion, GreyToleranceIsExclusive)
{
    TestImage img(pixel::kGrey, 4, 1);
    const int levels[4] = {100, 109, 110, 91};
    for (int x = 0; x < 4; ++x)
        img.Set(x, 0, levels[x]);
    const Mask m = Region(img, selrows::MatchParams(0, 10), 0, 0);
    EXPECT_EQ(m.At(0, 0), 255);
    EXPECT_EQ(m.At(1, 0), 255);   // differs by 9
    EXPECT_EQ(m.At(2, 0), 0);     // differs by 10
    EXPECT_EQ(m.At(3, 0), 0);     // 91 is 9 away but cut off by 110
    // Without connection, both pixels 9 away are in.
    selrows::SimilarParams loose = selrows::MatchParams(0, 10);
    loose.connected = 0;
    const Mask all = Region(img, loose, 0, 0);
    EXPECT_EQ(all.At(3, 0), 255);
}

TEST(SimilarRegion, DiagonalSeparatorGivesTwoRegions)
{
    // White everywhere but a one-pixel black diagonal: the halves touch only at corners.
    const int n = 8;
    TestImage img(pixel::kTrue, n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            x == y ? img.SetRgb(x, y, 0, 0, 0) : img.SetRgb(x, y, 255, 255, 255);
    const Mask m = Region(img, selrows::MatchParams(0, 10), 5, 1);   // below the diagonal
    int inside = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int expect = x > y ? 255 : 0;
            EXPECT_EQ(m.At(x, y), expect) << x << "," << y;
            inside += m.At(x, y) == 255;
        }
    EXPECT_EQ(inside, n * (n - 1) / 2);
}

TEST(SimilarRegion, HueWrapsAroundAndHsvThresholds)
{
    // Hue mode, tolerance 10 -> 60 steps of 1536 either way, across hue 0.
    TestImage img(pixel::kTrue, 5, 1);
    img.SetRgb(0, 0, 255, 0, 0);     // hue 0
    img.SetRgb(1, 0, 255, 0, 40);    // just below 1536 (magenta side of red)
    img.SetRgb(2, 0, 255, 40, 0);    // just above 0 (orange side)
    img.SetRgb(3, 0, 255, 0, 100);   // far on the magenta side
    img.SetRgb(4, 0, 255, 40, 0);
    // Hues (of the quarter levels): 0, 1495, 41, 1434, 41.
    selrows::SimilarParams hue = selrows::MatchParams(2, 10);
    hue.connected = 0;
    const Mask m = Region(img, hue, 0, 0);
    EXPECT_EQ(m.At(0, 0), 255);
    EXPECT_EQ(m.At(1, 0), 255);   // 41 steps the short way round: 6 < 10
    EXPECT_EQ(m.At(2, 0), 255);
    EXPECT_EQ(m.At(3, 0), 0);     // 102 steps: 17
    // Both sides of hue 0 match each other: 82 steps apart, 13 < 15.
    hue.tolerance = 15;
    const Mask both = Region(img, hue, 1, 0);
    EXPECT_EQ(both.At(2, 0), 255);
    EXPECT_EQ(both.At(4, 0), 255);
    EXPECT_EQ(both.At(3, 0), 255);   // 61 steps from 1495: 10 < 15
    hue.tolerance = 13;
    EXPECT_EQ(Region(img, hue, 1, 0).At(2, 0), 0);   // 13 is not below 13
    EXPECT_EQ(selrows::HueDistance(10, 1530), 2);     // 16 steps / 6
    EXPECT_EQ(selrows::HueDistance(0, 768), 128);

    // Value compares at twice the tolerance: values (quarter levels) 0..63.
    TestImage grey(pixel::kTrue, 3, 1);
    grey.SetRgb(0, 0, 200, 200, 200);   // value 50
    grey.SetRgb(1, 0, 164, 164, 164);   // value 41: 9 away, inside 2 x 5
    grey.SetRgb(2, 0, 160, 160, 160);   // value 40: 10 away, outside
    selrows::SimilarParams value = selrows::MatchParams(3, 5);
    value.connected = 0;
    const Mask v = Region(grey, value, 0, 0);
    EXPECT_EQ(v.At(1, 0), 255);
    EXPECT_EQ(v.At(2, 0), 0);
}

TEST(SimilarRegion, PalettedKindsMatchTheExactIndex)
{
    // A 4-bit image: index 3 left, 4 middle column, 3 right; tolerance plays no part.
    TestImage img(pixel::kPal4, 5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            img.Set(x, y, x == 2 ? 4 : 3);
    const Mask m = Region(img, selrows::MatchParams(0, 99), 0, 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(m.At(x, y), x < 2 ? 255 : 0) << x << "," << y;
    // Black and white: bit values.
    TestImage bw(pixel::kBW, 10, 1);
    bw.Set(3, 0, 1);
    const Mask b = Region(bw, selrows::MatchParams(0, 1), 3, 0);
    EXPECT_EQ(b.At(3, 0), 255);
    EXPECT_EQ(b.At(2, 0), 0);
    EXPECT_EQ(b.At(4, 0), 0);
    // A seed beside the image fails.
    Mask none(10, 1);
    EXPECT_FALSE(selrows::SimilarRegion(bw.view, selrows::MatchParams(0, 1), 10, 0, none.view));
}

TEST(FillRules, RequestTextsOfEveryType)
{
    const pixel::Rgb paint{10, 20, 30}, paper{200, 210, 220};
    struct Case {
        int type, depth, size;
        const char* name;
        const char* params;
        const char* format;
    } cases[] = {
        {0, 50, 8, "ColorFill", "0,{10,20,30},0,0,0", "%d,%c,%d,%d,%d"},
        {1, 50, 8, "ColorFill", "1,{10,20,30},50,8,8", "%d,%c,%d,%d,%d"},
        {2, 50, 16, "ColorFill", "3,{10,20,30},50,14,14", "%d,%c,%d,%d,%d"},
        {3, 50, 16, "ColorFill", "5,{10,20,30},50,10,10", "%d,%c,%d,%d,%d"},
        {3, 50, 8, "ColorFill", "5,{10,20,30},50,0,0", "%d,%c,%d,%d,%d"},
        {3, 50, 1, "ColorFill", "5,{10,20,30},50,-9,-9", "%d,%c,%d,%d,%d"},
        {4, 100, 1, "RainbowFill", "0,0,0", "%d,%d,%d"},
        {5, 1, 1, "RainbowFill", "1,180,0", "%d,%d,%d"},
        {6, 50, 1, "RainbowFill", "2,90,0", "%d,%d,%d"},
        {7, 1, 1, "GradientFill", "0,{10,20,30},{200,210,220},0", "%d,%c,%c,%d"},
        {9, 1, 1, "GradientFill", "2,{10,20,30},{200,210,220},0", "%d,%c,%c,%d"},
    };
    for (const Case& c : cases) {
        selrows::FillRequest r;
        ASSERT_TRUE(selrows::MakeFillRequest(c.type, paint, paper, c.depth, c.size, &r)) << c.type;
        EXPECT_STREQ(r.name, c.name) << c.type;
        EXPECT_STREQ(r.params, c.params) << c.type;
        EXPECT_STREQ(r.format, c.format) << c.type;
    }
    selrows::FillRequest r;
    EXPECT_FALSE(selrows::MakeFillRequest(10, paint, paper, 1, 1, &r));

    // Level-2 edits, the level-1 tolerance list and the wand's edit.
    EXPECT_EQ(selrows::FillEditValue(0, 99), 1);
    EXPECT_EQ(selrows::FillEditValue(150, 99), 99);
    EXPECT_EQ(selrows::FillEditValue(-1, 99), 99);
    EXPECT_EQ(selrows::FillEditValue(16, 16), 16);
    EXPECT_EQ(selrows::FillEditValue(17, 16), 16);
    const int snaps[][2] = {{0, 1}, {9, 1}, {10, 10}, {29, 10}, {30, 30}, {69, 50}, {89, 70}, {99, 90}};
    for (const auto& s : snaps)
        EXPECT_EQ(selrows::SnapFillTolerance(s[0]), s[1]) << s[0];
    EXPECT_EQ(selrows::FillTolerancePosition(70), 4);
    EXPECT_EQ(selrows::WandToleranceEdit(150), 100);
    EXPECT_EQ(selrows::WandToleranceEdit(0), 1);
    EXPECT_EQ(selrows::WandToleranceUsed(100), 99);
    EXPECT_EQ(selrows::SmartWidth(3), 5);
    EXPECT_EQ(selrows::SmartWidth(-7), 5);
    EXPECT_EQ(selrows::SmartWidth(15), 15);
}

TEST(FillRules, IndexFillKeepsToTheCoverageAndTheImage)
{
    // 4-bit image 9 x 4 of index 1; a coverage mask over (6, 1, 5, 2) reaching past the
    // right edge with a hole at its first column.
    TestImage img(pixel::kPal4, 9, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x)
            img.Set(x, y, 1);
    Mask cover(5, 2);
    std::memset(cover.bits.data(), 255, cover.bits.size());
    cover.view.Row(0)[0] = cover.view.Row(1)[0] = 100;   // below 128: not covered
    selrows::FillIndexWhere(img.view, Box{6, 1, 5, 2}, &cover.view, false, 7);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(img.Get(x, y), (y == 1 || y == 2) && x >= 7 ? 7 : 1) << x << "," << y;
    // Inverted: everything outside the covered pixels.
    TestImage inv(pixel::kPal4, 4, 1);
    Mask c2(4, 1);
    c2.view.Row(0)[1] = 255;
    selrows::FillIndexWhere(inv.view, Box{0, 0, 4, 1}, &c2.view, true, 5);
    EXPECT_EQ(inv.Get(0, 0), 5);
    EXPECT_EQ(inv.Get(1, 0), 0);
    EXPECT_EQ(inv.Get(3, 0), 5);
}

TEST(SmartTrace, StepTowardsAndOutlinePoints)
{
    // The nearest of the nine points around the last one, the last one included. With
    // whole-number targets the distance splits by axis, so the nearest is always unique:
    // each axis moves by at most one towards the target.
    struct Case {
        Pt last, target, expect;
    } cases[] = {
        {{0, 0}, {5, 0}, {1, 0}},   {{0, 0}, {-2, 0}, {-1, 0}}, {{0, 0}, {2, -2}, {1, -1}},
        {{0, 0}, {9, 1}, {1, 1}},   {{0, 0}, {0, -7}, {0, -1}}, {{4, 4}, {4, 4}, {4, 4}},
        {{4, 4}, {5, 3}, {5, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(selrows::StepTowards(c.last, c.target), c.expect) << c.target.x << "," << c.target.y;
    std::vector<Pt> outline{{1, 1}};
    selrows::AppendOutlinePoint(&outline, {1, 1});
    EXPECT_EQ(outline.size(), 1u);
    selrows::AppendOutlinePoint(&outline, {2, 1});
    EXPECT_EQ(outline.size(), 2u);
}

TEST(SmartTrace, FollowsTheStrongestStepInsideTheBand)
{
    // A dark area below row 5 and a light one from row 5 up; the line is clicked along
    // row 7, within the search width of the boundary.
    const int w = 40, h = 20;
    TestImage img(pixel::kGrey, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.Set(x, y, y < 5 ? 20 : 200);
    std::vector<Pt> outline{{5, 7}};
    const Pt target{30, 7};
    const int width = 5;
    const Band band = selrows::SegmentBand(outline, target, width, w, h);
    ASSERT_FALSE(band.empty());
    std::vector<uint8_t> grey;
    ASSERT_TRUE(selrows::MakeGreyBand(img.view, nullptr, band, &grey));
    selrows::TraceEdgeSegment(&outline, target, grey, band, width, 20);
    ASSERT_GT(outline.size(), 10u);
    // The samples run from row 10 down to row 4; the step lies between rows 5 and 4 and
    // the edge point is the sample after it. The outline descends one row per step to it
    // and then runs along it.
    EXPECT_EQ(outline[1], (Pt{5, 6}));
    EXPECT_EQ(outline[2], (Pt{6, 5}));
    for (size_t i = 3; i < outline.size(); ++i)
        EXPECT_EQ(outline[i].y, 4) << i;
    // Every step moves at most one pixel.
    for (size_t i = 1; i < outline.size(); ++i) {
        EXPECT_LE(std::abs(outline[i].x - outline[i - 1].x), 1);
        EXPECT_LE(std::abs(outline[i].y - outline[i - 1].y), 1);
    }

    // A step of exactly 20 is no edge: the piece follows the straight line.
    TestImage flat(pixel::kGrey, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            flat.Set(x, y, y < 5 ? 100 : 120);
    std::vector<Pt> straight{{5, 7}};
    std::vector<uint8_t> g2;
    ASSERT_TRUE(selrows::MakeGreyBand(flat.view, nullptr, band, &g2));
    selrows::TraceEdgeSegment(&straight, target, g2, band, width, 20);
    for (const Pt& p : straight)
        EXPECT_EQ(p.y, 7);
}

TEST(SmartTrace, SamplesBesideTheBandAreSkippedNotWrapped)
{
    // A band of 10 columns; an edge lies just left of the band in the next row up. With a
    // linear index only, a sample one column left of the band reads the previous row's
    // last pixel; with column and row checked it is skipped.
    const int w = 30, h = 30;
    TestImage img(pixel::kGrey, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.Set(x, y, 100);
    Band band{10, 10, 20, 20};
    std::vector<uint8_t> grey;
    ASSERT_TRUE(selrows::MakeGreyBand(img.view, nullptr, band, &grey));
    // The band's last column holds a bright pixel on each row: reached only through a
    // wrapped index from a sample at column 9 (beside the band).
    for (int y = 0; y < 10; ++y)
        grey[size_t(y) * 10 + 9] = 255;
    // A vertical piece along column 10 whose samples run across x = 5..15: samples at
    // x < 10 lie beside the band.
    std::vector<Pt> outline{{12, 11}};
    selrows::TraceEdgeSegment(&outline, {12, 18}, grey, band, 8, 20);
    // The only steps inside the band are at its last column (x = 19), which the samples
    // of x = 6..18 never reach; so the piece stays on the straight line.
    for (const Pt& p : outline)
        EXPECT_EQ(p.x, 12) << p.y;
}
