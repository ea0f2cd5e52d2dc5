// The insert tool's pixel work without a window: the column and row picks, the mask
// scaled to the rectangle and the row composers, against values worked out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "compose.h"

namespace {

using namespace tavrin;

TEST(InsertPicks, ColumnsAndFractionsOfEnlargingShrinkingAndCopying)
{
    struct Case {
        int source, dest;
        bool interpolate;
        std::vector<int> columns, fractions;
    };
    const Case cases[] = {
        // 2 -> 4: t = 2i - 1; t = -1 counts as column 0 with fraction 0.
        {2, 4, true, {0, 0, 0, 1}, {0, 4, 12, 4}},
        // The nearest column when not interpolating: (2i + 1) / 4.
        {2, 4, false, {0, 0, 1, 1}, {0, 0, 0, 0}},
        // Shrinking never interpolates: (4i + 2) / 2.
        {4, 2, true, {1, 3}, {0, 0}},
        // The same size copies column by column.
        {3, 3, true, {0, 1, 2}, {0, 0, 0}},
        // 3 -> 8: t = 3i - 2.
        {3, 8, true, {0, 0, 0, 0, 1, 1, 2, 2}, {0, 2, 8, 14, 4, 10, 0, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + " -> " + std::to_string(c.dest));
        std::vector<int32_t> columns(size_t(c.dest), -1);
        std::vector<uint8_t> fractions(size_t(c.dest), 99);
        BuildColumns(c.source, c.dest, c.interpolate, columns.data(), fractions.data());
        EXPECT_EQ(std::vector<int>(columns.begin(), columns.end()), c.columns);
        EXPECT_EQ(std::vector<int>(fractions.begin(), fractions.end()), c.fractions);
    }
    // The next column of the last one is the last one itself.
    EXPECT_EQ(NextPlace(1, 2), 1);
    EXPECT_EQ(NextPlace(0, 2), 1);
    // Wide images index with 64-bit products: 60000 -> 65535 near the right edge.
    EXPECT_EQ(PickSource(65534, 60000, 65535, false).place, 59999);
    EXPECT_EQ(PickSource(65534, 60000, 65535, true).place, 59999);
}

TEST(InsertPicks, MaskRowScaledWithAndWithoutInterpolation)
{
    const uint8_t m0[2] = {0, 255}, m1[2] = {255, 255};
    int32_t columns[4];
    uint8_t fractions[4];
    BuildColumns(2, 4, true, columns, fractions);
    uint8_t out[4];
    // fy 8 between rows: column 0 is (8*16*0 + 8*16*255) >> 8 = 127.
    ScaleMaskRow(m0, m1, 8, columns, fractions, 2, 4, true, out);
    // col 1: fx 4: (8*12*0 + 8*4*255 + 8*12*255 + 8*4*255) >> 8 = (8160 + 24480 + 8160) >> 8 = 159
    // col 2: fx 12: (8*4*0 + 8*12*255 + 8*4*255 + 8*12*255) >> 8 = 223
    // col 3: column 1 twice: 255.
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{127, 159, 223, 255}));
    ScaleMaskRow(m0, m1, 0, columns, fractions, 2, 4, false, out);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{0, 0, 0, 255}));
}

// A composer run over one row of n places of a fragment row n wide, without scaling.
struct OneRow {
    std::vector<int32_t> columns;
    std::vector<uint8_t> fractions;
    std::vector<uint32_t> out32;
    std::vector<uint8_t> outBytes;
    ComposeRow row{};
    explicit OneRow(int n) : columns(size_t(n)), fractions(size_t(n)), out32(size_t(n), 0xDEADBEEF), outBytes(size_t(n) * 3, 0xEE)
    {
        BuildColumns(n, n, false, columns.data(), fractions.data());
        row.columns = columns.data();
        row.fractions = fractions.data();
        row.count = n;
        row.fragmentWidth = n;
    }
    void Run(int targetKind, int fragmentKind, const ColourTables& t)
    {
        Composer c = ComposerFor(targetKind, fragmentKind);
        ASSERT_NE(c, nullptr);
        c(row, t, out32.data(), outBytes.data());
    }
};

TEST(InsertComposers, EveryPairOfKindsConvertsAsTheTableSays)
{
    // The fragment's palette: index 1 is (30, 60, 91), grey (30 + 60 + 91 + 1) / 3 = 60.
    // The target's palette: index 2 is (200, 100, 50).
    pixel::Rgb fragmentPalette[256] = {}, targetPalette[256] = {};
    fragmentPalette[1] = {30, 60, 91};
    fragmentPalette[0] = {250, 250, 250};  // a 1-bit pixel ignores the palette
    targetPalette[2] = {200, 100, 50};
    ColourTables t;
    BuildTables(targetPalette, fragmentPalette, &t);

    // The fragment's one pixel per kind (row bytes), and its colour and grey as composed.
    struct Fragment {
        int kind;
        std::vector<uint8_t> row;
        int r, g, b, grey;
    };
    const Fragment fragments[] = {
        {pixel::kTrue, {10, 20, 31}, 31, 20, 10, (10 + 20 + 31 + 1) / 3},  // blue, green, red
        {pixel::kGrey, {77}, 77, 77, 77, 77},
        {pixel::kPal8, {1}, 30, 60, 91, 60},
        {pixel::kPal4, {0x10}, 30, 60, 91, 60},   // the high nibble first
        {pixel::kBW, {0x80}, 255, 255, 255, 255},  // set bit: white, palette or not
    };
    const uint8_t maskOn[1] = {1};
    const uint8_t maskOff[1] = {0};
    for (const Fragment& f : fragments) {
        SCOPED_TRACE("fragment kind " + std::to_string(f.kind));
        // Targets: truecolor (30, 40, 50), grey 90, 4-bit and 8-bit index 2, 1-bit set.
        struct Target {
            int kind;
            std::vector<uint8_t> row;
        };
        const Target targets[] = {{pixel::kTrue, {50, 40, 30}}, {pixel::kGrey, {90}}, {pixel::kPal8, {2}},
                                  {pixel::kPal4, {0x20}}, {pixel::kBW, {0x80}}};
        for (const Target& target : targets) {
            SCOPED_TRACE("target kind " + std::to_string(target.kind));
            for (bool inside : {true, false}) {
                OneRow one(1);
                one.row.target = target.row.data();
                one.row.fragment0 = one.row.fragment1 = f.row.data();
                one.row.mask0 = one.row.mask1 = inside ? maskOn : maskOff;
                one.Run(target.kind, f.kind, t);
                switch (target.kind) {
                case pixel::kTrue:
                    EXPECT_EQ(one.out32[0], inside ? uint32_t(f.r | f.g << 8 | f.b << 16) : 0x0032281Eu);
                    break;
                case pixel::kGrey:
                    EXPECT_EQ(one.out32[0], 0x01000000u + uint32_t(inside ? f.grey : 90));
                    break;
                case pixel::kBW:
                    EXPECT_EQ(one.outBytes[0], inside ? f.grey : 255);
                    break;
                default:  // blue, green, red for the ditherer
                    EXPECT_EQ(std::vector<int>(one.outBytes.begin(), one.outBytes.end()),
                              inside ? (std::vector<int>{f.b, f.g, f.r}) : (std::vector<int>{50, 100, 200}));
                }
            }
        }
    }
}

TEST(InsertComposers, OneBitFragmentIsPureBlackAndWhiteInTruecolor)
{
    pixel::Rgb oddPalette[256] = {};
    oddPalette[0] = {10, 200, 30};
    oddPalette[1] = {90, 90, 90};
    ColourTables t;
    BuildTables(nullptr, oddPalette, &t);
    const uint8_t fragment[1] = {0xA0};  // 1, 0, 1, 0
    const uint8_t mask[4] = {1, 1, 1, 1};
    const uint8_t target[12] = {};
    OneRow one(4);
    one.row.target = target;
    one.row.fragment0 = one.row.fragment1 = fragment;
    one.row.mask0 = one.row.mask1 = mask;
    one.Run(pixel::kTrue, pixel::kBW, t);
    EXPECT_EQ(one.out32, (std::vector<uint32_t>{0xFFFFFF, 0, 0xFFFFFF, 0}));
}

TEST(InsertComposers, GreyIntoGreyCopiesLevelsWhereTheMaskIsSet)
{
    ColourTables t;
    BuildTables(nullptr, nullptr, &t);
    const uint8_t fragment[5] = {0, 1, 127, 254, 255};
    const uint8_t mask[5] = {1, 255, 0, 1, 7};
    const uint8_t target[5] = {9, 9, 9, 9, 9};
    OneRow one(5);
    one.row.target = target;
    one.row.fragment0 = one.row.fragment1 = fragment;
    one.row.mask0 = one.row.mask1 = mask;
    one.Run(pixel::kGrey, pixel::kGrey, t);
    EXPECT_EQ(one.out32, (std::vector<uint32_t>{0x01000000, 0x01000001, 0x01000009, 0x010000FE, 0x010000FF}));
}

TEST(InsertComposers, InterpolationBlendsFourSamplesAndFallsBackToTheBackground)
{
    ColourTables t;
    BuildTables(nullptr, nullptr, &t);
    // Two fragment columns enlarged to four target columns, between two fragment rows.
    const uint8_t f0[2] = {0, 160}, f1[2] = {80, 240};
    const uint8_t target[4] = {16, 16, 16, 16};
    int32_t columns[4];
    uint8_t fractions[4];
    BuildColumns(2, 4, true, columns, fractions);
    ComposeRow row{};
    row.target = target;
    row.fragment0 = f0;
    row.fragment1 = f1;
    row.fy = 4;
    row.columns = columns;
    row.fractions = fractions;
    row.count = 4;
    row.fragmentWidth = 2;
    row.interpolate = true;
    Composer grey = ComposerFor(pixel::kGrey, pixel::kGrey);
    uint32_t out[4];

    // All inside. Weights (16-fy)(16-fx), (16-fy)fx, fy(16-fx), fy fx with fy 4:
    //  col 0, fx 0:  (192*0 + 64*80) >> 8 = 20
    //  col 1, fx 4:  (144*0 + 48*160 + 48*80 + 16*240) >> 8 = (7680 + 3840 + 3840) >> 8 = 60
    //  col 2, fx 12: (48*0 + 144*160 + 16*80 + 48*240) >> 8 = (23040 + 1280 + 11520) >> 8 = 140
    //  col 3, column 1 twice, fx 4: (144*160 + 48*160 + 48*240 + 16*240) >> 8 = 180
    const uint8_t on[2] = {1, 1}, off[2] = {0, 0}, right[2] = {0, 1};
    row.mask0 = row.mask1 = on;
    grey(row, t, out, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(out, out + 4), (std::vector<uint32_t>{0x01000014, 0x0100003C, 0x0100008C, 0x010000B4}));

    // No sample inside: exactly the background.
    row.mask0 = row.mask1 = off;
    grey(row, t, out, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(out, out + 4), (std::vector<uint32_t>(4, 0x01000010)));

    // Only the right column inside: the left samples are the background 16.
    //  col 1: (144*16 + 48*160 + 48*16 + 16*240) >> 8 = (2304 + 7680 + 768 + 3840) >> 8 = 57
    row.mask0 = row.mask1 = right;
    grey(row, t, out, nullptr);
    EXPECT_EQ(out[1], 0x01000039u);

    // The same blend per channel in truecolor.
    const uint8_t c0[6] = {0, 0, 0, 160, 160, 160}, c1[6] = {80, 80, 80, 240, 240, 240};
    const uint8_t back[12] = {};
    row.target = back;
    row.fragment0 = c0;
    row.fragment1 = c1;
    row.mask0 = row.mask1 = on;
    ComposerFor(pixel::kTrue, pixel::kTrue)(row, t, out, nullptr);
    EXPECT_EQ(out[2], 0x008C8C8Cu);
}

TEST(InsertComposers, OutputRowStartsInsideTheRectangle)
{
    // A rectangle from target column 2, of which the output shows columns 3 and 4 (the
    // hand-back cut it at the image's edge): rectangle columns 1 and 2.
    ColourTables t;
    BuildTables(nullptr, nullptr, &t);
    const uint8_t fragment[3] = {10, 20, 30}, mask[3] = {1, 1, 0};
    const uint8_t target[6] = {0, 1, 2, 3, 4, 5};
    int32_t columns[3];
    BuildColumns(3, 3, false, columns, nullptr);
    ComposeRow row{};
    row.target = target;
    row.fragment0 = row.fragment1 = fragment;
    row.mask0 = row.mask1 = mask;
    row.columns = columns;
    row.first = 1;
    row.outX = 3;
    row.count = 2;
    row.fragmentWidth = 3;
    uint32_t out[2];
    ComposerFor(pixel::kGrey, pixel::kGrey)(row, t, out, nullptr);
    EXPECT_EQ(out[0], 0x01000000u + 20);
    EXPECT_EQ(out[1], 0x01000000u + 4) << "outside the mask: the target's own column 4";
}

}  // namespace
