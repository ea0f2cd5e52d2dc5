// Levels without windows against hand-computed values: the channel tables, the gamma
// trackbar's mapping, the input points' constraint, histogram counting, the preview rows,
// the levels settings file, and the slider, gradient and histogram geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "levels_rows.h"

namespace {

LevelsChannel Channel(int ib, int iw, int ob, int ow, double exponent = 1.0)
{
    LevelsChannel c;
    c.inBlack = uint8_t(ib);
    c.inWhite = uint8_t(iw);
    c.outBlack = uint8_t(ob);
    c.outWhite = uint8_t(ow);
    c.exponent = exponent;
    BuildLevelsTable(c);
    return c;
}

TEST(LevelsTable, EntriesComputedByHand)
{
    const struct {
        const char* name;
        LevelsChannel c;
        std::vector<std::pair<int, int>> expected;
    } cases[] = {
        {"defaults are the identity", Channel(0, 255, 0, 255), {{0, 0}, {1, 1}, {128, 128}, {254, 254}, {255, 255}}},
        // 95 x 255 / 190 + 0.5 = 128.
        {"input 10..200", Channel(10, 200, 0, 255), {{0, 0}, {10, 0}, {11, 1}, {105, 128}, {199, 254}, {200, 255}, {255, 255}}},
        {"inverted outputs", Channel(0, 255, 255, 0), {{0, 255}, {1, 254}, {100, 155}, {254, 1}, {255, 0}}},
        // Inverted between the input points: (200 - 105) x 255 / 190 + 0.5 from 0.
        {"inverted between 10 and 200", Channel(10, 200, 255, 0), {{0, 255}, {10, 255}, {105, 128}, {199, 1}, {200, 0}}},
        {"output 50..200", Channel(0, 255, 50, 200), {{0, 50}, {255, 200}, {128, 125}}},
        // Exponent 2 over 0..255: 128^2 / 255 + 0.5 = 64.75 -> 64.
        {"exponent 2", Channel(0, 255, 0, 255, 2.0), {{0, 0}, {128, 64}, {255, 255}}},
        // An exponent below 0.1 counts as 0.1: 1 x 255 / 255^0.1 + 0.5 = 147.02.
        {"exponent floor", Channel(0, 255, 0, 255, 0.01), {{0, 0}, {1, 147}}},
        // Input black 255: the ramp starts at 254 and the whole table is the output black
        // but its last entry.
        {"input black 255", Channel(255, 255, 30, 220), {{0, 30}, {254, 30}, {255, 220}}},
        {"input white 0", Channel(0, 0, 30, 220), {{0, 30}, {1, 220}, {255, 220}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : c.expected)
            EXPECT_EQ(e.second, c.c.table[e.first]) << "entry " << e.first;
    }
}

TEST(LevelsGamma, TrackbarMapsToTheExponentAndTheShownGamma)
{
    EXPECT_EQ(127, LevelsTrackbarPosition(1.0));
    const struct {
        int position;
        double exponent;   // to four places
        double shown;      // what the edit shows
    } cases[] = {
        {127, 1.00568, 0.99},   // ln 2 / ln(255 / 128)
        {128, 0.99436, 1.01},
        {0, 9.9, 0.1},
        {255, 0.1, 9.9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        const double g = LevelsExponentFromTrackbar(c.position, 0, 255);
        EXPECT_NEAR(c.exponent, g, 5e-5);
        EXPECT_NEAR(c.shown, LevelsTwoDecimals(LevelsShownGamma(g)), 1e-9);
    }
    // A range of one level counts as two; the exponent stays finite.
    const double narrow = LevelsExponentFromTrackbar(10, 100, 101);
    EXPECT_TRUE(std::isfinite(narrow));
    EXPECT_GE(narrow, 0.1);
    EXPECT_LE(narrow, 9.9);
    // The shown gamma stays in 0.1..9.9 for any exponent.
    EXPECT_DOUBLE_EQ(9.9, LevelsShownGamma(0.01));
    EXPECT_DOUBLE_EQ(0.1, LevelsShownGamma(50));
    EXPECT_DOUBLE_EQ(9.9, LevelsShownGamma(0));
}

TEST(LevelsInputs, BlackStaysBelowWhite)
{
    const struct {
        const char* name;
        bool black;   // the black point is typed, else the white point
        int ib, iw, value;
        int expectBlack, expectWhite;
    } cases[] = {
        {"black below white is taken", true, 0, 255, 100, 100, 255},
        {"black 250 over white 240 gives 238", true, 0, 240, 250, 238, 240},
        {"black equal to white", true, 0, 240, 240, 238, 240},
        {"white 1 gives way upwards", true, 0, 1, 5, 1, 3},
        {"white 0 gives way upwards", true, 0, 0, 0, 0, 2},
        {"white above black is taken", false, 10, 255, 11, 10, 11},
        {"white under black goes two above", false, 100, 255, 20, 100, 102},
        {"black 254 gives way downwards", false, 254, 255, 3, 252, 254},
        {"black 255 gives way downwards", false, 255, 255, 255, 253, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LevelsChannel ch;
        ch.inBlack = uint8_t(c.ib);
        ch.inWhite = uint8_t(c.iw);
        if (c.black)
            LevelsSetInputBlack(ch, c.value);
        else
            LevelsSetInputWhite(ch, c.value);
        EXPECT_EQ(c.expectBlack, ch.inBlack);
        EXPECT_EQ(c.expectWhite, ch.inWhite);
    }
}

TEST(LevelsHistogram, CountsChannelsAndTheCombinedValue)
{
    // Pixels as blue, green, red.
    const uint8_t row[] = {0, 0, 0, 255, 255, 255, 70, 140, 210, 70, 140, 210};
    LevelsChannel ch[kLevelsChannels];
    LevelsCounts counts{};
    CountLevelsTrueRow(row, 4, ch[kLevelsRed].table, ch[kLevelsGreen].table, ch[kLevelsBlue].table, counts, true);
    EXPECT_EQ(1, counts.counts[kLevelsMaster][0]);
    EXPECT_EQ(1, counts.counts[kLevelsMaster][255]);
    // (70 + 4 x 140 + 2 x 210 + 3) / 7 = 150.
    EXPECT_EQ(2, counts.counts[kLevelsMaster][150]);
    EXPECT_EQ(2, counts.counts[kLevelsRed][210]);
    EXPECT_EQ(2, counts.counts[kLevelsGreen][140]);
    EXPECT_EQ(2, counts.counts[kLevelsBlue][70]);
    EXPECT_EQ(1, counts.counts[kLevelsBlue][255]);

    // The combined value follows the colour channels' tables; the channel counts stay.
    ch[kLevelsRed] = Channel(0, 255, 255, 0);
    LevelsCounts combinedOnly{};
    CountLevelsTrueRow(row, 4, ch[kLevelsRed].table, ch[kLevelsGreen].table, ch[kLevelsBlue].table, combinedOnly,
                       false);
    // Black: red 0 becomes 255, (2 x 255 + 3) / 7 = 73; white: (255 + 1020 + 3) / 7 = 182.
    EXPECT_EQ(1, combinedOnly.counts[kLevelsMaster][73]);
    EXPECT_EQ(1, combinedOnly.counts[kLevelsMaster][182]);
    EXPECT_EQ(0, combinedOnly.counts[kLevelsRed][0]);

    const uint8_t grey[] = {5, 5, 200};
    LevelsCounts g{};
    CountLevelsGreyRow(grey, 3, g);
    EXPECT_EQ(2, g.counts[kLevelsMaster][5]);
    EXPECT_EQ(1, g.counts[kLevelsMaster][200]);
}

TEST(LevelsPreview, EachChannelThenTheMaster)
{
    LevelsChannel ch[kLevelsChannels];
    ch[kLevelsMaster] = Channel(0, 255, 255, 0);   // inverts
    ch[kLevelsRed] = Channel(10, 200, 0, 255);
    LevelsComposed t;
    ComposeLevelsTables(ch, t);
    const uint8_t src[] = {10, 20, 105, 0, 255, 0};
    uint8_t dst[6];
    ApplyLevelsTrueRow(t, src, dst, 2);
    // Blue and green are only inverted; red 105 becomes 128, then 127.
    const uint8_t expected[] = {245, 235, 127, 255, 0, 255};
    EXPECT_EQ(0, memcmp(expected, dst, 6));
}

TEST(LevelsFile, LayoutAndRoundTrip)
{
    LevelsChannel ch[kLevelsChannels];
    ch[kLevelsMaster] = Channel(10, 200, 0, 255, 0.5);
    ch[kLevelsBlue] = Channel(3, 250, 255, 7, 2.0);
    const std::vector<uint8_t> colour = WriteLevelsFile(ch, false);
    ASSERT_EQ(6u + 268u * 4, colour.size());
    EXPECT_EQ(0, memcmp("SLVL", colour.data(), 4));
    EXPECT_EQ(4, colour[4]);
    EXPECT_EQ(0, colour[5]);
    // The blue record: the four levels, the exponent 2.0 as a little-endian double
    // (0x4000000000000000), then the table.
    const uint8_t* blue = colour.data() + 6 + 3 * 268;
    EXPECT_EQ(3, blue[0]);
    EXPECT_EQ(250, blue[1]);
    EXPECT_EQ(255, blue[2]);
    EXPECT_EQ(7, blue[3]);
    const uint8_t two[8] = {0, 0, 0, 0, 0, 0, 0, 0x40};
    EXPECT_EQ(0, memcmp(two, blue + 4, 8));
    EXPECT_EQ(0, memcmp(ch[kLevelsBlue].table, blue + 12, 256));

    LevelsChannel back[kLevelsChannels];
    ASSERT_EQ(LevelsFileResult::Loaded, ReadLevelsFile(colour.data(), colour.size(), back));
    for (int i = 0; i < kLevelsChannels; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ch[i].inBlack, back[i].inBlack);
        EXPECT_EQ(ch[i].outWhite, back[i].outWhite);
        EXPECT_EQ(ch[i].exponent, back[i].exponent);
        EXPECT_EQ(0, memcmp(ch[i].table, back[i].table, 256));
    }

    const std::vector<uint8_t> grey = WriteLevelsFile(ch, true);
    ASSERT_EQ(6u + 268u, grey.size());
    EXPECT_EQ(1, grey[4]);
    EXPECT_EQ(1, grey[5]);
}

TEST(LevelsFile, GreyFileIntoColourChannelsResetsTheColours)
{
    LevelsChannel greyCh[kLevelsChannels];
    greyCh[kLevelsMaster] = Channel(20, 220, 0, 255, 1.5);
    const std::vector<uint8_t> file = WriteLevelsFile(greyCh, true);
    LevelsChannel ch[kLevelsChannels];
    ch[kLevelsRed] = Channel(5, 100, 9, 90, 3.0);
    ch[kLevelsGreen] = Channel(5, 100, 9, 90, 3.0);
    ASSERT_EQ(LevelsFileResult::Loaded, ReadLevelsFile(file.data(), file.size(), ch));
    EXPECT_EQ(20, ch[kLevelsMaster].inBlack);
    EXPECT_EQ(1.5, ch[kLevelsMaster].exponent);
    for (int i = kLevelsRed; i <= kLevelsBlue; ++i) {
        EXPECT_EQ(0, ch[i].inBlack) << i;
        EXPECT_EQ(255, ch[i].inWhite) << i;
        EXPECT_EQ(1.0, ch[i].exponent) << i;
        EXPECT_EQ(90, ch[i].table[90]) << i;   // identity again
    }
}

TEST(LevelsFile, TablesAreRebuiltNotTrusted)
{
    LevelsChannel ch[kLevelsChannels];
    ch[kLevelsMaster] = Channel(10, 200, 0, 255);
    std::vector<uint8_t> file = WriteLevelsFile(ch, false);
    memset(file.data() + 6 + 12, 0x77, 256);   // a stored table that does not match
    LevelsChannel back[kLevelsChannels];
    ASSERT_EQ(LevelsFileResult::Loaded, ReadLevelsFile(file.data(), file.size(), back));
    EXPECT_EQ(128, back[kLevelsMaster].table[105]);
}

TEST(LevelsFile, DamagedFilesChangeNothing)
{
    LevelsChannel good[kLevelsChannels];
    const std::vector<uint8_t> colour = WriteLevelsFile(good, false);
    const std::vector<uint8_t> grey = WriteLevelsFile(good, true);
    auto withExponent = [&](double e) {
        std::vector<uint8_t> f = colour;
        memcpy(f.data() + 6 + 268 + 4, &e, 8);   // the red record's exponent
        return f;
    };
    auto withInputs = [&](uint8_t black, uint8_t white) {
        std::vector<uint8_t> f = colour;
        f[6 + 268 * 2] = black;   // the green record's input points
        f[6 + 268 * 2 + 1] = white;
        return f;
    };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        LevelsFileResult expected;
    } cases[] = {
        {"empty", {}, LevelsFileResult::Foreign},
        {"another magic", std::vector<uint8_t>{'S', 'H', 'D', 'Q', 4, 0}, LevelsFileResult::Foreign},
        {"header cut", std::vector<uint8_t>(colour.begin(), colour.begin() + 5), LevelsFileResult::Damaged},
        {"header only", std::vector<uint8_t>(colour.begin(), colour.begin() + 6), LevelsFileResult::Damaged},
        {"colour file one byte short", std::vector<uint8_t>(colour.begin(), colour.end() - 1), LevelsFileResult::Damaged},
        {"grey file one byte short", std::vector<uint8_t>(grey.begin(), grey.end() - 1), LevelsFileResult::Damaged},
        {"exponent NaN", withExponent(std::numeric_limits<double>::quiet_NaN()), LevelsFileResult::Damaged},
        {"exponent infinite", withExponent(std::numeric_limits<double>::infinity()), LevelsFileResult::Damaged},
        {"exponent 0.05", withExponent(0.05), LevelsFileResult::Damaged},
        {"exponent 10", withExponent(10.0), LevelsFileResult::Damaged},
        {"exponent 9.9 is fine", withExponent(9.9), LevelsFileResult::Loaded},
        {"exponent 1 / 9.9 is fine", withExponent(1 / 9.9), LevelsFileResult::Loaded},
        {"input black at the input white", withInputs(200, 200), LevelsFileResult::Damaged},
        {"input black above the input white", withInputs(255, 0), LevelsFileResult::Damaged},
        {"input black just below the input white", withInputs(199, 200), LevelsFileResult::Loaded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LevelsChannel ch[kLevelsChannels];
        ch[kLevelsMaster] = Channel(33, 44, 55, 66, 2.5);
        EXPECT_EQ(c.expected, ReadLevelsFile(c.bytes.data(), c.bytes.size(), ch));
        if (c.expected != LevelsFileResult::Loaded) {
            EXPECT_EQ(33, ch[kLevelsMaster].inBlack);
            EXPECT_EQ(2.5, ch[kLevelsMaster].exponent);
        }
    }
}

TEST(LevelsControls, SliderThumbsAtTheRangeEnds)
{
    // A client 211 wide: groove from 5 to 205, 200 pixels.
    const SliderLayout l = LayoutSlider(211, 24);
    EXPECT_EQ(11, l.thumbWidth);
    EXPECT_EQ(20, l.thumbHeight);
    ASSERT_EQ(5, l.grooveLeft);
    ASSERT_EQ(205, l.grooveRight);
    EXPECT_EQ(10, l.grooveY);
    EXPECT_EQ(14, l.grooveBottom);
    EXPECT_EQ(5, SliderThumbCentre(l, 0, 0, 255));
    EXPECT_EQ(205, SliderThumbCentre(l, 255, 0, 255));
    EXPECT_EQ(105, SliderThumbCentre(l, 128, 0, 255));   // 200 x 128 / 255 = 100
    // Values outside the range stay at the ends; a drag past the ends reports the limits.
    EXPECT_EQ(205, SliderThumbCentre(l, 300, 0, 255));
    EXPECT_EQ(5, SliderThumbCentre(l, -4, 0, 255));
    EXPECT_EQ(255, SliderValueAt(l, 205, 0, 255));
    EXPECT_EQ(255, SliderValueAt(l, 260, 0, 255));
    EXPECT_EQ(0, SliderValueAt(l, -20, 0, 255));
    EXPECT_EQ(127, SliderValueAt(l, 105, 0, 255));   // 100 x 255 / 200 = 127.5
    // An empty range does not divide by zero.
    EXPECT_EQ(5, SliderThumbCentre(l, 3, 7, 7));
    EXPECT_EQ(7, SliderValueAt(l, 50, 7, 7));

    // A low client shrinks the thumbs: height 14 - 4 = 10, width max(10 x 11 / 20, 8) = 8.
    const SliderLayout low = LayoutSlider(100, 14);
    EXPECT_EQ(10, low.thumbHeight);
    EXPECT_EQ(8, low.thumbWidth);
    EXPECT_EQ(4, low.grooveLeft);
    EXPECT_EQ(96, low.grooveRight);
}

TEST(LevelsControls, GradientColumns)
{
    std::vector<uint8_t> row(256);
    GradientRow(row.data(), 256);
    for (int x = 0; x < 256; ++x)
        ASSERT_EQ(x, row[x]);
    uint8_t two[2];
    GradientRow(two, 2);
    EXPECT_EQ(0, two[0]);
    EXPECT_EQ(255, two[1]);
    uint8_t one[1] = {99};
    GradientRow(one, 1);
    EXPECT_EQ(0, one[0]);
    // The whole bar: every row the same, the padding of each row left alone.
    std::vector<uint8_t> bar(4 * 3, 0x5A);
    GradientRows(bar.data(), 3, 3, 4);
    EXPECT_EQ((std::vector<uint8_t>{0, 127, 255, 0x5A, 0, 127, 255, 0x5A, 0, 127, 255, 0x5A}), bar);
}

TEST(LevelsControls, HistogramBinsForNarrowExactAndWidePlots)
{
    int counts[256] = {};
    for (int i = 0; i < 256; ++i)
        counts[i] = i;   // bin i is i high against the largest, 255
    const struct {
        int columns;
        std::vector<std::pair<int, int>> columnBin;   // column -> bin it shows
    } cases[] = {
        {128, {{0, 0}, {1, 2}, {64, 128}, {127, 255}}},              // skips bins
        {256, {{0, 0}, {1, 1}, {200, 200}, {255, 255}}},             // one each
        {511, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {510, 255}}},         // repeats them
        {1, {{0, 0}}},                                                // one column shows 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns);
        std::vector<int> tops(size_t(c.columns));
        // Plot 255 high: the top of bin b is 255 - b.
        HistogramColumnTops(counts, 0, 255, c.columns, tops.data());
        for (const auto& cb : c.columnBin)
            EXPECT_EQ(255 - cb.second, tops[size_t(cb.first)]) << "column " << cb.first;
    }

    // The largest bin reaches the plot top; half of it half the height, the fraction dropped.
    int some[256] = {};
    some[0] = 1000;
    some[1] = 500;
    some[2] = 333;
    int tops[256];
    HistogramColumnTops(some, 10, 110, 256, tops);
    EXPECT_EQ(10, tops[0]);
    EXPECT_EQ(60, tops[1]);
    EXPECT_EQ(110 - 33, tops[2]);   // 100 x 333 / 1000 = 33.3
    EXPECT_EQ(110, tops[3]);
    // All zero: an empty plot.
    int none[256] = {};
    HistogramColumnTops(none, 10, 110, 256, tops);
    for (int t : tops)
        ASSERT_EQ(110, t);
    // Counts of a large image do not overflow the bar height.
    int big[256] = {};
    big[0] = 40000000;
    big[1] = 20000000;
    HistogramColumnTops(big, 0, 200, 256, tops);
    EXPECT_EQ(0, tops[0]);
    EXPECT_EQ(100, tops[1]);
}

}  // namespace
