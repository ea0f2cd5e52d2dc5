// The ring filters and 3D Mosaic on small fixtures: flat areas, the patterns' edge cases,
// facets aligned to the image, the pen's noise, and the shaded edges of Buttonize.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "rowfilters.h"
#include "zenbortest.h"

using zenbor::Filter;
using zenbortest::FakeHost;
using zenbortest::Fill;
using zenbortest::RunFilter;

namespace {

// Every pixel of the filter rectangle's rows from `fromRow` on equals `want`.
void ExpectAll(FakeHost& h, int fromRow, const std::vector<int>& want, const char* what)
{
    for (int y = fromRow; y < h.height; ++y)
        for (int x = 0; x < h.width; ++x)
            for (int k = 0; k < h.planes; ++k)
                ASSERT_EQ(h.Res(x, y)[k], want[size_t(k)]) << what << " at " << x << "," << y << " plane " << k;
}

TEST(FlatAreas, KnownResults)
{
    struct Case {
        const char* what;
        Filter filter;
        std::vector<int32_t> params;
        std::vector<int> flat;   // the area's colour
        int fromRow;             // rows checked
        std::vector<int> want;
    };
    const Case cases[] = {
        {"emboss gives the foreground", Filter::Emboss, {77}, {90, 140, 200}, 0, {10, 20, 30}},
        {"emboss at 0 degrees", Filter::Emboss, {0}, {0, 0, 0}, 0, {10, 20, 30}},
        {"engrave is white from the second row", Filter::Engrave, {0}, {100, 100, 100}, 1, {255, 255, 255}},
        {"local contrast of black is white", Filter::LocalContrast, {}, {0, 0, 0}, 0, {255, 255, 255}},
        {"local contrast of a flat colour", Filter::LocalContrast, {}, {100, 60, 7}, 0, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        FakeHost h(12, 9, 3);
        Fill(h, [&](int, int, int k) { return c.flat[size_t(k)]; });
        zenbor::Rnd rnd;
        ASSERT_EQ(RunFilter(h, c.filter, c.params, rnd), 0) << c.what;
        ExpectAll(h, c.fromRow, c.want, c.what);
    }
}

TEST(FlatAreas, ReliefOfAFlatAreaDarkensOnlyTowardsTheLeftEdge)
{
    // Brightness 50, smoothness 10: window N = 11, c = 5, D = 110, g = 15; the plane sum of
    // (100, 50, 0) is 150 and every vertical slope is 0. The horizontal sum leaves out the
    // columns left of the image: at column x it runs over i = 5 - x .. 10, so
    //   x = 0: Sx = 150 * 15 = 2250, gx = 36000 / 110 = 327, E = 107185, V = 99
    //   x = 1: Sx = 2100, gx = 305, V = 101;  x = 2: 1800, 261, V = 105
    //   x = 3: Sx = 1350, gx = 196, V = 116;  x = 4: 750, 109, V = 151
    // with V = trunc((log10(25600 / E + 1) + 11 / 16) * 128). From column 5 on, and up to
    // the right edge (its columns come from the margin), Sx = 0 and V = 255.
    // out = (v * V + M / 2 + V / 2) / M with M = 101.
    const int want[][3] = {{99, 49, 0}, {100, 50, 0}, {104, 52, 1}, {115, 58, 1}, {150, 75, 1}};
    FakeHost h(14, 9, 3);
    const int flat[] = {100, 50, 0};
    Fill(h, [&](int, int, int k) { return flat[k]; });
    zenbor::Rnd rnd;
    ASSERT_EQ(RunFilter(h, Filter::Relief, {50, 10}, rnd), 0);
    for (int y = 0; y < h.height; ++y)
        for (int x = 0; x < h.width; ++x)
            for (int k = 0; k < 3; ++k) {
                const int expected = x < 5 ? want[x][k] : (k == 0 ? 254 : k == 1 ? 127 : 1);
                ASSERT_EQ(h.Res(x, y)[k], expected) << "at " << x << "," << y << " plane " << k;
            }
}

TEST(FlatAreas, EngraveFirstRowFollowsTheLevel)
{
    for (int level : {129, 128, 20}) {
        FakeHost h(6, 3, 3);
        Fill(h, [&](int, int, int) { return level; });
        zenbor::Rnd rnd;
        RunFilter(h, Filter::Engrave, {50}, rnd);
        const int first = level > 128 ? 255 : 0;
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(h.Res(x, 0)[1], first) << "level " << level;
        EXPECT_EQ(h.Res(3, 2)[0], 255);
    }
}

TEST(FlatAreas, ReliefShadeOfAFlatArea)
{
    // (log10(25600 / 256 + 1) + (15 - 4) / 16) * 128 = 344.5, limited to 255.
    EXPECT_EQ(zenbor::ReliefShade(50, 10).g, 15);
    EXPECT_EQ(zenbor::ReliefShade(50, 10).Shade(256), 255);
    // Brightness 1: g = 0, (2.0043 - 0.25) * 128 = 224.5.
    EXPECT_EQ(zenbor::ReliefShade(1, 10).Shade(256), 224);
    // A steep slope: 25600 / 25856 + 1 = 1.990, log 0.2989; (0.2989 - 0.25) * 128 = 6.2.
    EXPECT_EQ(zenbor::ReliefShade(1, 10).Shade(25856), 6);
    // Window lengths: odd, at least 3.
    EXPECT_EQ(zenbor::ReliefShade(50, 1).n, 3);
    EXPECT_EQ(zenbor::ReliefShade(50, 2).n, 3);
    EXPECT_EQ(zenbor::ReliefShade(50, 3).n, 5);
    EXPECT_EQ(zenbor::ReliefShade(50, 100).n, 101);
}

// Output pixel x of a row is input pixel max(x - 1, 0) of the same row.
void ExpectShiftedByOne(FakeHost& h, const char* what)
{
    for (int y = 0; y < h.height; ++y)
        for (int x = 0; x < h.width; ++x)
            ASSERT_EQ(0, memcmp(h.Res(x, y), h.Src(x > 0 ? x - 1 : 0, y), size_t(h.planes)))
                << what << " at " << x << "," << y;
}

TEST(PatternEdges, FacettedGlassOfSizeOneShiftsByOneColumn)
{
    FakeHost h(11, 6, 3);
    zenbor::Rnd rnd;
    RunFilter(h, Filter::FacettedGlass, {1}, rnd);
    ExpectShiftedByOne(h, "facetted glass 1");
}

TEST(PatternEdges, ScatterOfStrengthOneTakesTheLeftNeighbour)
{
    FakeHost h(11, 6, 3);
    zenbor::Rnd rnd;
    RunFilter(h, Filter::Scatter, {1}, rnd);
    ExpectShiftedByOne(h, "scatter 1");
}

TEST(PatternEdges, NotePaperOfContrastOneHasTwoLevels)
{
    zenbor::NotePaperLevels k(1, 10, 10);
    EXPECT_EQ(k.levels, 2);
    EXPECT_EQ(k.q, 127);
    for (int v = 0; v <= 255; ++v) {
        const int l = k.Level(v, 7);
        EXPECT_TRUE(l == 190 || l == 254 || l == 7) << v << " -> " << l;
    }
    EXPECT_EQ(k.Level(0, 7), 190);
    EXPECT_EQ(k.Level(200, 7), 254);
    EXPECT_EQ(k.Level(255, 7), 7);
    // Contrast 100: 32 levels, q = 7.
    EXPECT_EQ(zenbor::NotePaperLevels(100, 1, 1).levels, 32);
}

TEST(PatternEdges, NotePaperFlatAreaIsOneLightTone)
{
    // No steps: no outlines; contrast 1 puts 60 on level 190; grain 1 adds nothing.
    FakeHost h(10, 5, 3);
    Fill(h, [](int, int, int) { return 60; });
    zenbor::Rnd rnd;
    RunFilter(h, Filter::NotePaper, {1, 10, 1}, rnd);
    ExpectAll(h, 0, {190, 190, 190}, "note paper");
}

TEST(PatternEdges, StrokesOfStrengthOneCopyThePreviousOutputOnlyWhereMeansAreEqual)
{
    FakeHost h(9, 7, 3);
    // Levels that repeat now and then, so both cases occur, and pixels of one plane mean
    // that differ in their planes, so a copy shows.
    Fill(h, [](int x, int y, int k) { return ((x * 3 + y * 5) % 4) * 40 + 20 + (1 - k) * ((x + y) % 3); });
    zenbor::Rnd rnd;
    RunFilter(h, Filter::Strokes, {1}, rnd);
    // The same rule in image terms: ring row 1 at buffer column x + 1 is input x - 1;
    // ring row 0 at buffer column x is the previous output x - 1.
    auto in = [&](int x, int y) { return h.Src(x < 0 ? 0 : x, y); };
    std::vector<std::vector<uint8_t>> want(7, std::vector<uint8_t>(9 * 3));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
            const uint8_t* cur = in(x - 1, y);
            const uint8_t* pick = cur;
            if (y > 0 && x > 0) {
                const uint8_t* prev = &want[size_t(y - 1)][size_t(x - 1) * 3];
                if (zenbor::PlaneMean(cur, 3) == zenbor::PlaneMean(prev, 3))
                    pick = prev;
            }
            memcpy(&want[size_t(y)][size_t(x) * 3], pick, 3);
        }
    int copied = 0;
    for (int y = 0; y < 7; ++y) {
        EXPECT_EQ(0, memcmp(h.Res(0, y), want[size_t(y)].data(), 27)) << "row " << y;
        for (int x = 1; x < 9 && y > 0; ++x)
            copied += memcmp(&want[size_t(y)][size_t(x) * 3], in(x - 1, y), 3) != 0;
    }
    EXPECT_GT(copied, 0);
}

TEST(PatternEdges, MosaicAndButtonize)
{
    struct Case {
        const char* what;
        Filter filter;
        std::vector<int32_t> params;
        int flat;
        bool changesAll;   // every pixel differs from the flat value
        bool keepsAll;     // every pixel keeps it
    };
    const Case cases[] = {
        {"mosaic border 0 is flat", Filter::Mosaic3D, {4, 3, 0, 100, 0}, 150, false, true},
        {"mosaic at brightness 64 has no shading", Filter::Mosaic3D, {5, 5, 2, 100, 100}, 64, false, true},
        {"buttonize wider than half shades every pixel", Filter::Buttonize, {6, 0}, 128, true, false},
        {"pressed buttonize too", Filter::Buttonize, {6, 1}, 128, true, false},
    };
    for (const Case& c : cases) {
        FakeHost h(10, 9, 3);
        Fill(h, [&](int, int, int) { return c.flat; });
        zenbor::Rnd rnd;
        ASSERT_EQ(RunFilter(h, c.filter, c.params, rnd), 0) << c.what;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 10; ++x) {
                if (c.keepsAll) {
                    ASSERT_EQ(h.Res(x, y)[0], c.flat) << c.what << " " << x << "," << y;
                }
                if (c.changesAll) {
                    ASSERT_NE(h.Res(x, y)[0], c.flat) << c.what << " " << x << "," << y;
                }
            }
    }
}

TEST(PatternEdges, MosaicTileIsItsRoundedAverage)
{
    // Tiles of 3 x 2 over a ramp, border 0: each tile is its average, rounded.
    FakeHost h(7, 4, 1);
    Fill(h, [](int x, int y, int) { return x * 10 + y; });
    zenbor::Rnd rnd;
    RunFilter(h, Filter::Mosaic3D, {3, 2, 0, 50, 0}, rnd);
    // Tile (0..2, 0..1): (0+10+20+1+11+21) / 6 = 10.5 -> 11; last tile (6, 2..3): 62.5 -> 63.
    EXPECT_EQ(h.Res(0, 0)[0], 11);
    EXPECT_EQ(h.Res(2, 1)[0], 11);
    EXPECT_EQ(h.Res(6, 3)[0], 63);
}

TEST(PatternEdges, MosaicFaceLiesBorderInside)
{
    // Defect 0: the face is x, y in [border, size - border]; brighter than 64 the bevels
    // differ from the face.
    FakeHost h(8, 8, 3);
    Fill(h, [](int, int, int) { return 200; });
    zenbor::Rnd rnd;
    RunFilter(h, Filter::Mosaic3D, {8, 8, 2, 50, 0}, rnd);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool face = x >= 2 && x <= 6 && y >= 2 && y <= 6;
            EXPECT_EQ(h.Res(x, y)[0] == 200, face) << x << "," << y;
        }
    // F = (200 - 64) * 50 / 16 = 425, G = 340: left bevel 200 - 425 -> 0, right 965 -> 255.
    EXPECT_EQ(h.Res(0, 4)[0], 0);
    EXPECT_EQ(h.Res(7, 4)[0], 255);
}

TEST(PatternEdges, ButtonizeEdgeOffsets)
{
    // A 10 x 8 grey area, border 2.
    struct Case {
        bool pressed;
        int x, y, want;
    };
    const Case cases[] = {
        {false, 0, 0, 128 + 150},   // top-left corner: left side, corner factor
        {false, 5, 0, 228},         // top edge
        {false, 0, 4, 228},         // left edge
        {false, 9, 4, 28},          // right edge
        {false, 5, 7, 28},          // bottom edge
        {false, 9, 7, 128 - 66},    // bottom-right corner: right side
        {false, 5, 4, 128},         // inside the border
        {true, 5, 0, 28},
        {true, 9, 4, 228},
        {true, 0, 0, 128 - 66},
        {true, 9, 7, 128 + 150},
    };
    for (const Case& c : cases) {
        FakeHost h(10, 8, 3);
        Fill(h, [](int, int, int) { return 128; });
        zenbor::Rnd rnd;
        RunFilter(h, Filter::Buttonize, {2, c.pressed ? 1 : 0}, rnd);
        EXPECT_EQ(h.Res(c.x, c.y)[2], zenbor::Clamp255(c.want)) << c.x << "," << c.y << (c.pressed ? " pressed" : "");
    }
}

TEST(FacettedGlass, FacetsAreAlignedToTheImageWhenTheRectangleStartsOffGrid)
{
    const int d = 5, W = 40, H = 30;
    FakeHost whole(W, H, 3), part(W, H, 3);
    part.source = whole.source;
    part.ResetResult();
    const int L = 7, T = 4, R = 33, B = 26;
    part.SetFilterRect(L, T, R, B);
    zenbor::Rnd r1, r2;
    RunFilter(whole, Filter::FacettedGlass, {d}, r1);
    RunFilter(part, Filter::FacettedGlass, {d}, r2);
    int compared = 0;
    for (int y = T; y < B; ++y)
        for (int x = L; x < R; ++x) {
            // Source of image pixel (x, y): column x - x % d - d + 2 (x % d), row
            // y - (d - 1) + (y + d / 2) % d; both runs read it when it lies in the part.
            const int sx = x - x % d - d + 2 * (x % d), sy = y - (d - 1) + (y + d / 2) % d;
            if (sx < L || sx >= R || sy < T)
                continue;
            ++compared;
            ASSERT_EQ(0, memcmp(whole.Res(x, y), part.Res(x, y), 3)) << x << "," << y;
            ASSERT_EQ(0, memcmp(whole.Res(x, y), whole.Src(sx, sy), 3)) << x << "," << y;
        }
    EXPECT_GT(compared, 300);
}

TEST(GraphicPen, AtZeroDegreesOneNoiseRowAveragedAlongTheRow)
{
    int32_t p[zenbor::kParamCount] = {0};
    const zenbor::RowWindow w = zenbor::WindowOf(Filter::GraphicPen, p);
    EXPECT_EQ(w.rowCount, 1);
    EXPECT_EQ(w.margin, 17);
    FakeHost h(13, 4, 3);
    zenbor::Rnd rnd{99}, replica{99};
    RunFilter(h, Filter::GraphicPen, {0}, rnd);
    const int bytes = (13 + 2 * 17) * 3;
    std::vector<uint8_t> noise(static_cast<size_t>(bytes));
    for (int y = 0; y < 4; ++y) {
        for (uint8_t& b : noise)
            b = uint8_t(replica.Next() & 255);
        for (int x = 0; x < 13; ++x)
            for (int k = 0; k < 3; ++k) {
                int a = 0;
                for (int t = 0; t < 16; ++t)
                    a += noise[size_t((x + t) * 3 + k)];
                const int want = (a / 16) < h.Src(x, y)[k] ? 255 : 0;
                ASSERT_EQ(h.Res(x, y)[k], want) << x << "," << y << "," << k;
            }
    }
    EXPECT_EQ(rnd.state, replica.state);
}

TEST(GraphicPen, StrokesStayInsideTheRingAtEveryAngle)
{
    // The 16 samples of a stroke: ring row t * S / 4096, buffer column
    // o + x + t * C / 4096, for every output column of a row.
    const int W = 10, P = 3;
    for (int a = 0; a <= 180; ++a) {
        int32_t p[zenbor::kParamCount] = {a};
        const zenbor::RowWindow w = zenbor::WindowOf(Filter::GraphicPen, p);
        int c, s;
        zenbor::PenDirection(a, &c, &s);
        const int o = c < 0 ? w.margin : 0;
        for (int t = 0; t < 16; ++t) {
            ASSERT_GE(t * s / 4096, 0) << a;
            ASSERT_LT(t * s / 4096, w.rowCount) << a;
            ASSERT_GE(o + t * c / 4096, 0) << a;
            ASSERT_LE(((o + W - 1 + t * c / 4096) + 1) * P, (W + 2 * w.margin) * P) << a;
        }
    }
    // And a steep run over tiles that end at a guard page.
    FakeHost h(17, 6, 3);
    h.guarded = true;
    zenbor::Rnd rnd;
    EXPECT_EQ(RunFilter(h, Filter::GraphicPen, {135}, rnd), 0);
}

}  // namespace
