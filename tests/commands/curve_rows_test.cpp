// The Curves dialog's curve edits against hand-computed entries, the curve settings files
// byte for byte, and the pixel pass with its histogram on small fixtures.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "curve_rows.h"

namespace {

struct Entry {
    int index;
    int value;
};

std::vector<uint8_t> Identity()
{
    std::vector<uint8_t> c(256);
    IdentityCurve(c.data());
    return c;
}

TEST(CurveEdits, PointsOnTheIdentity)
{
    const struct {
        const char* name;
        void (*edit)(uint8_t*, int);
        int p;
        std::vector<Entry> expected;
    } cases[] = {
        // t = 254: entries 0..40 black, then (40 j - 1600) / 214 + j - 40.
        {"black 40", SetBlackPoint, 40, {{0, 0}, {39, 0}, {40, 0}, {41, 1}, {128, 104}, {253, 252}, {254, 254}, {255, 255}}},
        // s = 1: entries 200.. white, j + 55 - (200 - j) 55 / 199 below.
        {"white 200", SetWhitePoint, 200, {{0, 0}, {1, 1}, {2, 3}, {100, 128}, {199, 254}, {200, 255}, {255, 255}}},
        // lo = 1, hi = 254; the float value at 64 lies just below 128.
        {"grey 64", SetGreyPoint, 64, {{0, 0}, {1, 1}, {64, 127}, {250, 255}, {253, 255}, {254, 254}, {255, 255}}},
        // 255 is taken as 254; t = p + 1 = 255.
        {"black 255", SetBlackPoint, 255, {{0, 0}, {253, 0}, {254, 0}, {255, 255}}},
        {"white 0", SetWhitePoint, 0, {{0, 0}, {1, 255}, {255, 255}}},
        // Outside lo..hi the grey point changes nothing.
        {"grey 1", SetGreyPoint, 1, {{0, 0}, {1, 1}, {64, 64}, {254, 254}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> curve = Identity();
        c.edit(curve.data(), c.p);
        for (const Entry& e : c.expected)
            EXPECT_EQ(e.value, curve[e.index]) << "entry " << e.index;
    }
}

TEST(CurveEdits, GreyPointKeepsTheCurveRising)
{
    for (int p : {20, 64, 128, 200, 240}) {
        std::vector<uint8_t> curve = Identity();
        SetGreyPoint(curve.data(), p);
        EXPECT_NEAR(128, curve[p], 1) << p;
        // Over the entries the parabola replaces (lo = 1 and hi = 254 keep their values).
        for (int i = 2; i < 253; ++i)
            ASSERT_LE(curve[i], curve[i + 1]) << p << " at " << i;
    }
}

TEST(CurveEdits, AutoRangeCutsOnePercentAtEachEnd)
{
    // 151 values 50..200, 100 pixels each: 1 % of 15100 is 151, reached within value 50 at
    // the bottom and value 200 at the top.
    int counts[256] = {};
    for (int v = 50; v <= 200; ++v)
        counts[v] = 100;
    uint8_t curve[256];
    AutoRange(curve, counts);
    // Low cut 52 (after 50 and 51), high cut 198 (200 and 199 are white).
    for (int i = 0; i <= 52; ++i)
        ASSERT_EQ(0, curve[i]) << i;
    EXPECT_EQ((60 * 255 - 52 * 255) / (198 - 52), curve[60]);
    EXPECT_EQ(255, curve[198]);
    for (int i = 198; i < 256; ++i)
        ASSERT_EQ(255, curve[i]) << i;
    for (int i = 1; i < 256; ++i)
        ASSERT_LE(curve[i - 1], curve[i]) << i;

    // Fewer than 100 pixels: nothing is cut; the range is stretched from 0 to 254.
    int few[256] = {};
    few[10] = 5;
    AutoRange(curve, few);
    EXPECT_EQ(0, curve[0]);
    EXPECT_EQ((127 * 255) / 254, curve[127]);
    EXPECT_EQ(255, curve[254]);
    EXPECT_EQ(255, curve[255]);

    // One value only: a step there, and the curve still rises.
    int one[256] = {};
    one[100] = 1000;
    AutoRange(curve, one);
    for (int i = 1; i < 256; ++i)
        ASSERT_LE(curve[i - 1], curve[i]) << i;
}

TEST(CurveEdits, EqualizeFollowsTheRunningSum)
{
    int flat[256];
    for (int& c : flat)
        c = 10;
    uint8_t curve[256];
    Equalize(curve, flat);
    // 10 i x 256 / 2560 = i.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(i, curve[i]) << i;

    // Two values: half the pixels at 20, half at 200.
    int two[256] = {};
    two[20] = two[200] = 50;
    Equalize(curve, two);
    EXPECT_EQ(0, curve[20]);
    EXPECT_EQ(128, curve[21]);
    EXPECT_EQ(128, curve[200]);
    EXPECT_EQ(255, curve[201]);

    // An empty histogram gives a black curve, not a division by zero.
    int none[256] = {};
    Equalize(curve, none);
    EXPECT_EQ(0, curve[255]);
}

TEST(CurveEdits, SmoothKeepsLinesAndEndsAndSoftensASpike)
{
    std::vector<uint8_t> curve = Identity();
    SmoothCurve(curve.data());
    EXPECT_EQ(Identity(), curve);

    std::vector<uint8_t> spike(256, 100);
    spike[0] = 10;
    spike[255] = 200;
    spike[128] = 255;
    SmoothCurve(spike.data());
    EXPECT_EQ(10, spike[0]);
    EXPECT_EQ(200, spike[255]);
    // 100 + (155 - ...) / 17 near the spike instead of 255.
    EXPECT_LT(spike[128], 120);
    EXPECT_GT(spike[128], 100);
}

TEST(CurveFiles, RoundTripAndGreyFlag)
{
    CurveSet curves;
    for (int c = 0; c < kCurveChannels; ++c)
        for (int i = 0; i < 256; ++i)
            curves[c][i] = uint8_t(i * (c + 1) + 7 * c);
    const std::vector<uint8_t> colour = WriteCurveFile(curves, false);
    ASSERT_EQ(1030u, colour.size());
    EXPECT_EQ(0, memcmp(colour.data(), "AMAG\x04\x00", 6));
    EXPECT_EQ(curves[2][5], colour[6 + 512 + 5]);
    CurveSet back = {};
    ASSERT_EQ(SettingsFileResult::Loaded, ReadCurveFile(colour.data(), colour.size(), back));
    EXPECT_EQ(0, memcmp(curves, back, sizeof curves));

    // Grey: count 1, flag 1, the master curve only; reading one gives identity colours.
    const std::vector<uint8_t> grey = WriteCurveFile(curves, true);
    ASSERT_EQ(262u, grey.size());
    EXPECT_EQ(0, memcmp(grey.data(), "AMAG\x01\x01", 6));
    CurveSet fromGrey;
    memset(fromGrey, 9, sizeof fromGrey);
    ASSERT_EQ(SettingsFileResult::Loaded, ReadCurveFile(grey.data(), grey.size(), fromGrey));
    EXPECT_EQ(0, memcmp(curves[0], fromGrey[0], 256));
    for (int c = 1; c < kCurveChannels; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(i, fromGrey[c][i]) << c;

    // The count byte is not read; the flag decides.
    std::vector<uint8_t> oddCount = colour;
    oddCount[4] = 9;
    EXPECT_EQ(SettingsFileResult::Loaded, ReadCurveFile(oddCount.data(), oddCount.size(), back));
}

TEST(CurveFiles, BrokenFilesChangeNothing)
{
    CurveSet curves;
    for (int c = 0; c < kCurveChannels; ++c)
        IdentityCurve(curves[c]);
    const std::vector<uint8_t> good = WriteCurveFile(curves, false);
    std::vector<uint8_t> wrongCode = good;
    wrongCode[3] = 'X';
    std::vector<uint8_t> greyFlagShort(good.begin(), good.begin() + 100);
    greyFlagShort[5] = 1;
    std::vector<uint8_t> oneByteLong = good, greyLong = WriteCurveFile(curves, true);
    oneByteLong.push_back(0);
    greyLong.push_back(0);
    const auto D = SettingsFileResult::Damaged, F = SettingsFileResult::Foreign;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        SettingsFileResult expected;
    } cases[] = {
        {"empty", {}, F},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 6), D},
        {"colour file cut after the master curve", std::vector<uint8_t>(good.begin(), good.begin() + 262), D},
        {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1), D},
        {"one byte long", oneByteLong, D},
        {"grey file one byte long", greyLong, D},
        {"grey file cut short", greyFlagShort, D},
        {"another code", wrongCode, F},
    };
    for (const auto& c : cases) {
        CurveSet out;
        memset(out, 0x5A, sizeof out);
        EXPECT_EQ(c.expected, ReadCurveFile(c.bytes.data(), c.bytes.size(), out)) << c.name;
        EXPECT_EQ(0x5A, out[0][0]) << c.name;
        EXPECT_EQ(0x5A, out[3][255]) << c.name;
    }
}

TEST(CurvePass, ChannelThenMasterWithHistogram)
{
    CurveSet curves;
    for (int c = 0; c < kCurveChannels; ++c)
        IdentityCurve(curves[c]);
    // Red inverted, green raised by 10, master halves.
    for (int i = 0; i < 256; ++i) {
        curves[1][i] = uint8_t(255 - i);
        curves[2][i] = uint8_t(std::min(255, i + 10));
        curves[0][i] = uint8_t(i / 2);
    }
    const CurveTables tables(curves);
    // Two pixels, blue green red.
    const uint8_t src[6] = {30, 100, 200, 0, 250, 5};
    uint8_t dst[6];
    CurveHistogram counts = {};
    ApplyCurvesTrue(curves, tables, src, dst, 2, &counts);
    const uint8_t expected[6] = {15, 55, 27, 0, 127, 125};
    EXPECT_EQ(0, memcmp(expected, dst, 6));
    EXPECT_EQ(1, counts[1][200]);
    EXPECT_EQ(1, counts[1][5]);
    EXPECT_EQ(1, counts[2][100]);
    EXPECT_EQ(1, counts[3][30]);
    // Master counts the channel-mapped luminance: (30 + 2 x 55 + 4 x 110 + 3) / 7 = 83 and
    // (0 + 2 x 250 + 4 x 255 + 3) / 7 = 217.
    EXPECT_EQ(1, counts[0][83]);
    EXPECT_EQ(1, counts[0][217]);

    // Grey: the master curve alone; counts without writing.
    const uint8_t grey[3] = {0, 100, 255};
    uint8_t out[3];
    ApplyCurvesGrey(curves, grey, out, 3, nullptr);
    EXPECT_EQ(50, out[1]);
    EXPECT_EQ(127, out[2]);
    CurveHistogram greyCounts = {};
    ApplyCurvesGrey(curves, grey, nullptr, 3, &greyCounts);
    EXPECT_EQ(1, greyCounts[0][100]);
}

}  // namespace
