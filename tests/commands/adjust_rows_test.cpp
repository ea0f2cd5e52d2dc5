// The adjustments' tables against hand-computed values, the table and write-back row
// routines on plain bytes, and which image kinds the adjust commands take.
#include <gtest/gtest.h>

#include <vector>

#include "adjust_rows.h"

namespace {

// One spot check: index goes straight into a 256-entry table, so it must stay within 0..255.
struct TableEntry {
    int index;
    int value;
};

// Builds a full table per case but compares just the listed entries, chosen where the line is cut
// at 0 or 255 and just beside that.
TEST(AdjustTables, BrightnessContrastEdgeValues)
{
    // With brightness 20 and contrast 50 the offset is added after the slope: entry 38 gives (38 -
    // 63) x 506 / 256, about -49.4, plus 51, which is 1.6 and expected as 1. Entry 37 ends just
    // below 0 and is cut to 0.
    const struct {
        const char* name;
        int brightness, contrast;
        std::vector<TableEntry> expected;
    } cases[] = {
        {"identity", 0, 0, {{0, 0}, {1, 1}, {128, 128}, {254, 254}, {255, 255}}},
        {"brightness 50 adds 127", 50, 0, {{0, 127}, {1, 128}, {127, 254}, {128, 255}, {255, 255}}},
        {"brightness 100 adds 255", 100, 0, {{0, 255}, {255, 255}}},
        {"brightness -100 takes 255", -100, 0, {{0, 0}, {255, 0}}},
        {"contrast 50: k 63, slope 506", 0, 50, {{0, 0}, {63, 0}, {64, 1}, {128, 128}, {192, 254}, {193, 255}}},
        {"contrast 100 is a threshold", 0, 100, {{0, 0}, {127, 0}, {128, 255}, {255, 255}}},
        {"contrast -50", 0, -50, {{0, 63}, {255, 191}}},
        {"contrast -100 is flat", 0, -100, {{0, 127}, {128, 127}, {255, 127}}},
        {"both add up before the cut", 20, 50, {{0, 0}, {37, 0}, {38, 1}, {166, 254}, {167, 255}}},
        {"out of range is clamped to 100 and -100", 500, -500, {{0, 255}, {255, 255}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t table[256];
        BuildBrightnessContrastTable(c.brightness, c.contrast, table);
        for (const TableEntry& e : c.expected)
            EXPECT_EQ(e.value, table[e.index]) << "entry " << e.index;
    }
}

// The five control values of a method lie 64 inputs apart, at 0, 64, 128, 192 and 256, with
// straight lines between them. The last one is beyond the table, so entry 255 falls one step short
// of it.
TEST(AdjustTables, ToneTablesThroughTheirControlValues)
{
    // The expected values round fractions up: in method 0 entry 1 is 72 / 64 = 1.125 and expected
    // as 2, entry 63 is 70.875 and expected as 71. In method 6 entry 206 is 241 + 14 x 59 / 64,
    // about 253.9, hence 254.
    const struct {
        int method;
        std::vector<TableEntry> expected;
    } cases[] = {
        // Light Shadow: 0, 72, 140, 196, 255.
        {0, {{0, 0}, {1, 2}, {63, 71}, {64, 72}, {128, 140}, {192, 196}, {255, 255}}},
        // Inside Room starts at 15; its last segment (212 .. 257) saturates at 255.
        {2, {{0, 15}, {192, 212}, {254, 255}, {255, 255}}},
        // Daylight Cloudly: 22 at 0, and 300 at 256 saturates everything from 207.
        {6, {{0, 22}, {64, 103}, {192, 241}, {206, 254}, {207, 255}, {255, 255}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        uint8_t table[256];
        BuildToneTable(table, kToneControls[c.method]);
        for (const TableEntry& e : c.expected)
            EXPECT_EQ(e.value, table[e.index]) << "entry " << e.index;
    }
    // Every method rises (never falls) from input to input.
    for (int m = 0; m < kToneMethods; ++m) {
        uint8_t table[256];
        BuildToneTable(table, kToneControls[m]);
        // Starts at 1 because an entry is compared with the one before it; equal neighbours pass,
        // as they must where a table saturates.
        for (int i = 1; i < 256; ++i)
            ASSERT_GE(table[i], table[i - 1]) << "method " << m << " entry " << i;
    }
}

TEST(AdjustRows, TableAppliesToEverySampleOfAnyLength)
{
    uint8_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t(255 - i);
    // Zero checks that an empty run writes nothing; the odd lengths leave a remainder for a
    // routine that works in groups.
    for (size_t n : {size_t(0), size_t(1), size_t(3), size_t(4), size_t(7), size_t(33)}) {
        // One byte more than the run: in dst it is the guard checked below, and it keeps both
        // buffers non-empty when n is 0.
        std::vector<uint8_t> src(n + 1), dst(n + 1, 0xAB);
        for (size_t i = 0; i < n; ++i)
            src[i] = uint8_t(i * 7);
        ApplyTable(table, src.data(), dst.data(), n);
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(255 - uint8_t(i * 7), dst[i]) << n << ":" << i;
        EXPECT_EQ(0xAB, dst[n]) << "the byte after the run stays";
    }
}

// ApplyTable serves as the reference here, so the pair table has to be built from the very same
// single table.
TEST(AdjustRows, PairTableGivesTheSingleTablesResult)
{
    uint8_t table[256];
    BuildBrightnessContrastTable(37, -21, table);
    std::vector<uint16_t> pairs(kPairTableSize);
    BuildPairTable(table, pairs.data());
    // 97 is odd, so the 64 samples are all different, and neighbours differ too; two samples
    // swapped within a pair can therefore show up.
    std::vector<uint8_t> src(64);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = uint8_t(i * 97 + 13);
    // Every length and start around the eight-sample steps, and the in-place form.
    for (size_t start : {size_t(0), size_t(1), size_t(3)})
        for (size_t n = 0; n <= 20; ++n) {
            // Whole buffers are compared, not just the run, so a write before start or past start
            // + n shows as a lost 0xCD.
            std::vector<uint8_t> single(src.size(), 0xCD), paired(src.size(), 0xCD);
            ApplyTable(table, src.data() + start, single.data() + start, n);
            ApplyPairTable(pairs.data(), src.data() + start, paired.data() + start, n);
            ASSERT_EQ(single, paired) << start << "+" << n;
        }
    // Source and destination are the same buffer here, so the expected bytes are computed first
    // from the untouched src.
    std::vector<uint8_t> inPlace = src, expected(src.size());
    ApplyTable(table, src.data(), expected.data(), src.size());
    ApplyPairTable(pairs.data(), inPlace.data(), inPlace.data(), inPlace.size());
    EXPECT_EQ(expected, inPlace);
}

// The mask has one byte per pixel while live and backup have bpp bytes per pixel, so one mask
// value governs three bytes in truecolor.
TEST(AdjustRows, WriteBackRestoresOrBlendsUnselectedPixels)
{
    // Worked blends: grey 200 over 100 at mask 128 is (200 x 128 + 100 x 127) / 255 = 150.
    // Truecolor 90 over 10 at mask 51 is (90 x 51 + 10 x 204) / 255 = 26.
    const struct {
        const char* name;
        int bpp;
        bool smooth;
        std::vector<uint8_t> live, backup, mask, expected;
    } cases[] = {
        {"hard edge grey: only mask 0 restores", 1, false, {10, 20, 30}, {1, 2, 3}, {0, 1, 255}, {1, 20, 30}},
        {"hard edge truecolor", 3, false, {10, 11, 12, 20, 21, 22}, {1, 2, 3, 4, 5, 6}, {255, 0},
         {10, 11, 12, 4, 5, 6}},
        {"smooth grey blends (p m + b (255 - m)) / 255", 1, true, {200, 200, 200, 255}, {100, 100, 100, 0},
         {0, 128, 255, 1}, {100, 150, 200, 1}},
        {"smooth truecolor blends each byte", 3, true, {255, 0, 90, 9, 9, 9}, {0, 255, 10, 9, 9, 9}, {51, 0},
         {51, 204, 26, 9, 9, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both routines write their result into live, so they work on a copy and the case table
        // stays constant.
        std::vector<uint8_t> live = c.live;
        (c.smooth ? BlendWithBackup : RestoreUnselected)(c.bpp, live.data(), c.backup.data(), c.mask.data(),
                                                         int(c.mask.size()));
        EXPECT_EQ(c.expected, live);
    }
    std::vector<uint8_t> row = {0, 1, 128, 255};
    InvertBytes(row.data(), row.size());
    EXPECT_EQ((std::vector<uint8_t>{255, 254, 127, 0}), row);
}

// The two rules part at kind 8 alone: grey may be adjusted, with or without a selection, but has
// no hue or saturation to change.
TEST(AdjustRules, KindAndSelectionDecideWhichAdjustmentsRun)
{
    const struct {
        int kind;
        bool selection;
        bool adjust, hueSaturation;
    } matrix[] = {
        {1, false, false, false}, {1, true, false, false},   // black and white: never
        {2, false, true, true},   {2, true, false, false},   // 4-bit: by palette, whole image only
        {4, false, true, true},   {4, true, false, false},   // 8-bit paletted: the same
        {8, false, true, false},  {8, true, true, false},    // grey: no hue
        {16, false, true, true},  {16, true, true, true},    // truecolor: always
        {0, false, false, false}, {32, false, false, false}, // no image kind
    };
    // Both rules are asked for the same pair of kind and selection, and the message names that
    // pair because the rows have no names.
    for (const auto& m : matrix) {
        EXPECT_EQ(m.adjust, AdjustAllowed(m.kind, m.selection)) << m.kind << " " << m.selection;
        EXPECT_EQ(m.hueSaturation, HueSaturationAllowed(m.kind, m.selection)) << m.kind << " " << m.selection;
    }
}

}  // namespace
