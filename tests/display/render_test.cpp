// The draw context's row conversion without a window: axis mapping, row gathering for
// the five image kinds, overlay blending and the screen imitations.
#include <gtest/gtest.h>

#include "render.h"

#include <set>
#include <vector>

using namespace qdblt;

namespace {

// One mapping to try. The axis lists the window range first and the image range second, so {0,
// 200, 0, 100} spreads image pixels 0..99 over window pixels 0..199. In a bottom-up row the image
// range runs from high to low. limit is the image's size along the axis.
struct AxisCase {
    const char* name;
    Axis axis;
    int limit;
};

// Views at the zooms the program offers, scrolled, and the bottom-up y axis.
const AxisCase kAxes[] = {
    {"1:1", {0, 100, 0, 100}, 100},
    {"2:1", {0, 200, 0, 100}, 100},
    {"32:1 scrolled", {-3205, 3195, 0, 200}, 200},
    {"1:2", {0, 50, 0, 100}, 100},
    {"1:32", {7, 132, 0, 4000}, 4000},
    {"y bottom-up 1:1", {0, 300, 300, 0}, 300},
    {"y bottom-up 3:1", {10, 910, 300, 0}, 300},
    {"y bottom-up 1:4 scrolled", {-20, 730, 3000, 0}, 3000},
    {"uneven 7:3", {0, 70, 0, 30}, 30},
};

}  // namespace

TEST(RenderAxis, ColumnTableMatchesPixelMappingAtEveryZoom)
{
    for (const AxisCase& c : kAxes) {
        SCOPED_TRACE(c.name);
        int64_t lo = 0, hi = 0;
        // Asserted rather than expected, since the table below is sized from lo and hi.
        ASSERT_TRUE(WindowSpan(c.axis, c.limit, &lo, &hi));
        // The span is not clipped to a window: the scrolled 32:1 case gives 6400 entries for
        // window pixels -3205..3194. That is why the table is indexed by w - lo and not by w.
        std::vector<int32_t> cols(size_t(hi - lo));
        BuildColumns(c.axis, int(lo), int(hi - lo), cols.data());
        for (int64_t w = lo; w < hi; ++w)
            ASSERT_EQ(cols[size_t(w - lo)], MapPixel(c.axis, w)) << "window pixel " << w;
    }
}

TEST(RenderAxis, SpanHoldsExactlyThePixelsThatShowTheImage)
{
    for (const AxisCase& c : kAxes) {
        SCOPED_TRACE(c.name);
        int64_t lo = 0, hi = 0;
        ASSERT_TRUE(WindowSpan(c.axis, c.limit, &lo, &hi));
        for (int64_t w = lo; w < hi; ++w) {
            int64_t s = MapPixel(c.axis, w);
            ASSERT_TRUE(s >= 0 && s < c.limit) << "window pixel " << w << " shows " << s;
        }
        // The span is half open, so its nearest neighbours outside are lo - 1 and hi. The lower
        // one catches rounding toward zero: at 2:1, window pixel -1 is image position -0.5, which
        // must not come out as pixel 0.
        for (int64_t w : {lo - 1, hi}) {
            int64_t s = MapPixel(c.axis, w);
            EXPECT_TRUE(s < 0 || s >= c.limit) << "window pixel " << w << " outside the span shows " << s;
        }
        // Every image pixel is shown when the window is not coarser than the image.
        int64_t dspan = c.axis.dstTo - c.axis.dstFrom, sspan = c.axis.srcTo - c.axis.srcFrom;
        // Both lengths are taken without sign, because a bottom-up axis has a negative one. The
        // 1:32 case has 125 window pixels for 4000 image pixels, must skip some, and so is left
        // out here.
        if ((dspan < 0 ? -dspan : dspan) >= (sspan < 0 ? -sspan : sspan)) {
            std::set<int64_t> seen;
            for (int64_t w = lo; w < hi; ++w)
                seen.insert(MapPixel(c.axis, w));
            EXPECT_EQ(int(seen.size()), c.limit);
        }
    }
}

TEST(RenderAxis, EmptySpansShowNothing)
{
    int64_t lo, hi;
    // Three ways to have nothing to show: a window range of no length, an image range of no
    // length, and an image without pixels. lo and hi are not read after these calls.
    EXPECT_FALSE(WindowSpan(Axis{5, 5, 0, 10}, 10, &lo, &hi));
    EXPECT_FALSE(WindowSpan(Axis{0, 10, 3, 3}, 10, &lo, &hi));
    EXPECT_FALSE(WindowSpan(Axis{0, 10, 0, 10}, 0, &lo, &hi));
    // An image mapped entirely left of the window still has its span, left of 0.
    ASSERT_TRUE(WindowSpan(Axis{-500, -400, 0, 100}, 100, &lo, &hi));
    EXPECT_EQ(lo, -500);
    EXPECT_EQ(hi, -400);
}

namespace {
// Entries past the given colours get 0xDEAD00, a value no test expects, so a wrongly decoded index
// shows up in the result. The three channel tables map each value to itself.
ColorTables IndexTables(const std::vector<uint32_t>& colors)
{
    ColorTables t{};
    for (int i = 0; i < 256; ++i) {
        t.index[i] = i < int(colors.size()) ? colors[i] : 0xDEAD00;
        t.red[i] = t.green[i] = t.blue[i] = uint8_t(i);
    }
    return t;
}
}  // namespace

TEST(RenderFetch, EveryKindGathersItsPixelsAsDisplayColours)
{
    const std::vector<uint32_t> pal = {0x000000, 0xFFFFFF, 0x102030, 0x405060, 0x708090, 0xA0B0C0,
                                       0x0000FF, 0x00FF00, 0xFF0000, 0x111111, 0x222222, 0x333333,
                                       0x444444, 0x555555, 0x666666, 0x777777};
    ColorTables t = IndexTables(pal);
    struct Case {
        const char* name;
        int kind;
        std::vector<uint8_t> row;
        // The source column wanted for each output pixel. Columns may repeat or run backwards: for
        // "pal8", {3, 0, 0, 2} reads indexes 6, 3, 3, 5 from the row and looks those up in the
        // palette.
        std::vector<int32_t> cols;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        // 1 bit, most significant bit first: pixels 0..9 = 1 0 1 1 0 0 0 0 | 0 1
        {"bw", 1, {0xB0, 0x40}, {0, 1, 2, 3, 9, 8}, {0xFFFFFF, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0}},
        // 4 bit, high nibble first
        {"pal4", 2, {0x2F, 0x80}, {0, 1, 2, 3, 1}, {0x102030, 0x777777, 0xFF0000, 0x000000, 0x777777}},
        {"pal8", 4, {3, 4, 5, 6}, {3, 0, 0, 2}, {0x0000FF, 0x405060, 0x405060, 0xA0B0C0}},
        // blue, green, red in the row; 0x00RRGGBB out
        {"true", 16, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {2, 0, 1}, {0x090807, 0x030201, 0x060504}},
        {"true 1:1 walk", 16, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2}, {0x030201, 0x060504, 0x090807}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Prefilled with a colour that no case expects, so a pixel FetchRow leaves unwritten fails
        // the comparison.
        std::vector<uint32_t> out(c.cols.size(), 0xABCDEF);
        FetchRow(c.kind, c.row.data(), c.cols.data(), int(c.cols.size()), t, out.data());
        EXPECT_EQ(out, c.expected);
    }
}

TEST(RenderFetch, GammaTablesApplyToTruecolorPixels)
{
    ColorTables t = IndexTables({});
    // Each channel gets a different curve, so exchanged channels would break the three comparisons
    // below. The argument is gamma times 100.
    BuildGammaTable(200, t.red);
    BuildGammaTable(100, t.green);
    BuildGammaTable(50, t.blue);
    t.gamma = true;
    const uint8_t row[3] = {128, 128, 128};
    const int32_t col = 0;
    uint32_t out = 0;
    FetchRow(16, row, &col, 1, t, &out);
    EXPECT_GT((out >> 16) & 255, 128u);  // gamma 2.0 lightens the middle
    EXPECT_EQ((out >> 8) & 255, 128u);   // 1.0 leaves it
    EXPECT_LT(out & 255, 128u);          // 0.5 darkens it
    // Whatever the curve does in the middle, black and full intensity must stay where they are.
    uint8_t ends[256];
    BuildGammaTable(250, ends);
    EXPECT_EQ(ends[0], 0);
    EXPECT_EQ(ends[255], 255);
}

TEST(RenderBlend, CoverageMixesOverlayIntoPicture)
{
    std::vector<uint32_t> out = {0x000000, 0x000000, 0x000000, 0xFFFFFF};
    const std::vector<uint32_t> over = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x000000};
    const uint8_t mask[3] = {0, 255, 128};
    // Mask bytes are gathered through a column table of their own. Pixel 3 reads mask column 1
    // again, so its black overlay fully covers the white picture.
    const int32_t maskCols[4] = {0, 1, 2, 1};
    BlendRow(out.data(), over.data(), mask, maskCols, 4);
    EXPECT_EQ(out[0], 0x000000u);               // outside the mask: the picture
    EXPECT_EQ(out[1], 0xFFFFFFu);               // inside: the overlay
    EXPECT_EQ(out[2], 0x808080u);               // half: 255 * 128 / 255
    EXPECT_EQ(out[3], 0x000000u);
    std::vector<uint32_t> opaque = {1, 2};
    const std::vector<uint32_t> over2 = {7, 8};
    // With no mask the overlay replaces the picture outright, and no mask columns are needed
    // either.
    BlendRow(opaque.data(), over2.data(), nullptr, nullptr, 2);
    EXPECT_EQ(opaque, over2);
}

TEST(RenderImitation, OutputHoldsOnlyColoursOfTheImitatedPalette)
{
    struct Case {
        int colors;
        int paletteSize;
    };
    const Case cases[] = {{2, 2}, {16, 16}, {216, 216}, {256, 216}};
    // A row of every 15-bit colour, twice, so both dither phases meet every colour.
    std::vector<uint32_t> all;
    // Spreads the three 5-bit fields of c over the high bits of red, green and blue, then sets bit
    // 2 to land mid-step: 0 becomes 0x040404 and 0x7FFF becomes 0xFCFCFC. Exact black and white
    // therefore do not occur in the input.
    for (uint32_t c = 0; c < 32768; ++c)
        all.push_back(((c >> 10) << 19) | (((c >> 5) & 31) << 11) | ((c & 31) << 3) | 0x040404);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colors);
        const Imitation* im = ImitationFor(c.colors);
        ASSERT_NE(im, nullptr);
        ASSERT_EQ(im->size(), c.paletteSize);
        std::set<uint32_t> palette(im->palette(), im->palette() + im->size());
        // A set drops duplicates, so equal sizes prove that the palette entries are all different.
        // The reachability check below counts on that.
        ASSERT_EQ(int(palette.size()), c.paletteSize);
        for (bool dither : {false, true}) {
            for (int y = 0; y < 4; ++y) {
                // Apply rewrites the row in place, so each pass needs a fresh copy of the input.
                std::vector<uint32_t> row = all;
                im->Apply(row.data(), int(row.size()), 3, y, dither);
                std::set<uint32_t> used(row.begin(), row.end());
                for (uint32_t u : used)
                    ASSERT_TRUE(palette.count(u)) << std::hex << u << " is not in the palette";
                if (!dither) {
                    EXPECT_EQ(used.size(), palette.size()) << "every palette colour is reachable";
                }
            }
        }
        // Palette colours stay themselves without dithering.
        std::vector<uint32_t> row(im->palette(), im->palette() + im->size());
        im->Apply(row.data(), int(row.size()), 0, 0, false);
        EXPECT_EQ(row, std::vector<uint32_t>(im->palette(), im->palette() + im->size()));
    }
    // Full colour needs no imitation, and callers must expect a null pointer for it.
    EXPECT_EQ(ImitationFor(16777216), nullptr);
}

TEST(RenderImitation, DitheredGreyMixesBlackAndWhiteInProportion)
{
    const Imitation* bw = ImitationFor(2);
    for (uint32_t level : {0x40u, 0x80u, 0xC0u}) {
        std::vector<uint32_t> block(16 * 16, level * 0x010101);
        // Counts over 256 pixels. Level 0x80 should give about 128.5 white ones, and the tolerance
        // of 0.0725 allows some 18 either way.
        int white = 0;
        for (int y = 0; y < 16; ++y) {
            bw->Apply(&block[size_t(y) * 16], 16, 0, y, true);
            for (int x = 0; x < 16; ++x)
                white += block[size_t(y) * 16 + x] == 0xFFFFFF;
        }
        // The share of white pixels follows the grey level within one pattern step.
        EXPECT_NEAR(white / 256.0, level / 255.0, 1.0 / 16 + 0.01) << "level " << level;
    }
}
