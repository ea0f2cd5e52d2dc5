// The Hue/Saturation dialog's colour work against hand-computed values: the integer colour
// conversions, the hue table's weights and shifts, single colours through the settings,
// and the ".hs" settings file byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "hue_sat_rows.h"

namespace {

struct Settings {
    HueSatSetting s[kHueRanges] = {};
    HueSatTables tables;
    void Build() { BuildHueSatTables(s, false, tables); }
    void Adjust(int* r, int* g, int* b) { AdjustHueSatPixel(s, tables, r, g, b); }
};

TEST(HueSatColours, ConversionsAtTheSectorColours)
{
    const struct {
        int r, g, b, h, l, s;
    } cases[] = {
        {255, 0, 0, 0, 128, 256},      {255, 255, 0, 256, 128, 256}, {0, 255, 0, 512, 128, 256},
        {0, 255, 255, 768, 128, 256},  {0, 0, 255, 1024, 128, 256},  {255, 0, 255, 1280, 128, 256},
        {128, 128, 128, 0, 128, 0},    {0, 0, 0, 0, 0, 0},           {255, 255, 255, 0, 255, 0},
        // max 200, min 100: L 150, D = 512 - 300, S = 100 x 256 / 212.
        {200, 100, 100, 0, 150, 120},
    };
    for (const auto& c : cases) {
        int h, l, s;
        RGBToHLS(c.r, c.g, c.b, &h, &l, &s);
        EXPECT_EQ(c.h, h) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(c.l, l) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(c.s, s) << c.r << "," << c.g << "," << c.b;
    }
}

TEST(HueSatColours, RoundTripWithinOneUnit)
{
    int worst = 0;
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 3)
            for (int b = 0; b < 256; b += 7) {
                int h, l, s, r2, g2, b2;
                RGBToHLS(r, g, b, &h, &l, &s);
                HLSToRGB(h, l, s, &r2, &g2, &b2);
                const int d = std::max({std::abs(r - r2), std::abs(g - g2), std::abs(b - b2)});
                worst = std::max(worst, d);
                ASSERT_LE(d, 1) << r << "," << g << "," << b << " -> " << r2 << "," << g2 << "," << b2;
            }
    // All settings 0: the pixel transform is that round trip.
    Settings zero;
    zero.Build();
    int r = 37, g = 150, b = 220;
    zero.Adjust(&r, &g, &b);
    EXPECT_NEAR(37, r, 1);
    EXPECT_NEAR(150, g, 1);
    EXPECT_NEAR(220, b, 1);
}

TEST(HueSatTables, WeightsAndHueShifts)
{
    int w[6];
    HueWeights(100, w);
    EXPECT_EQ((std::vector<int>{156, 100, 0, 0, 0, 0}), std::vector<int>(w, w + 6));
    HueWeights(256, w);
    EXPECT_EQ((std::vector<int>{0, 256, 0, 0, 0, 0}), std::vector<int>(w, w + 6));
    HueWeights(1400, w);
    EXPECT_EQ((std::vector<int>{120, 0, 0, 0, 0, 136}), std::vector<int>(w, w + 6));
    HueWeights(1536, w);
    EXPECT_EQ((std::vector<int>{256, 0, 0, 0, 0, 0}), std::vector<int>(w, w + 6));

    // Master hue 180: every hue moves half the circle; red becomes cyan.
    Settings master;
    master.s[0].hue = 180;
    master.Build();
    for (int k : {0, 1, 700, 1536})
        EXPECT_EQ(k + 768, master.tables.hues[k].newHue) << k;
    int r = 255, g = 0, b = 0;
    master.Adjust(&r, &g, &b);
    EXPECT_EQ(0, r);
    EXPECT_EQ(255, g);
    EXPECT_EQ(255, b);

    // Yellow +60 moves hue 100 by 100 x 60 / 60 (its yellow weight is 100).
    Settings yellow;
    yellow.s[2].hue = 60;
    yellow.Build();
    EXPECT_EQ(200, yellow.tables.hues[100].newHue);
    EXPECT_EQ(512, yellow.tables.hues[256].newHue);

    // Master lightness 50: 0 -> 127, 255 -> 255; -50: 200 -> 100.
    Settings light;
    light.s[0].lightness = 50;
    light.Build();
    EXPECT_EQ(127, light.tables.lightness[0]);
    EXPECT_EQ(255, light.tables.lightness[255]);
    light.s[0].lightness = -50;
    light.Build();
    EXPECT_EQ(100, light.tables.lightness[200]);
    // Reset: the identity and every hue kept, whatever the settings.
    BuildHueSatTables(light.s, true, light.tables);
    EXPECT_EQ(200, light.tables.lightness[200]);
    EXPECT_EQ(700, light.tables.hues[700].newHue);
}

TEST(HueSatColours, RangeSaturationAndLightness)
{
    // Red saturation -100: pure red loses all its saturation, pure yellow keeps it.
    Settings red;
    red.s[1].saturation = -100;
    red.Build();
    int r = 255, g = 0, b = 0;
    red.Adjust(&r, &g, &b);
    EXPECT_EQ(128, r);
    EXPECT_EQ(128, g);
    EXPECT_EQ(128, b);
    r = 255, g = 255, b = 0;
    red.Adjust(&r, &g, &b);
    EXPECT_EQ(255, r);
    EXPECT_EQ(255, g);
    EXPECT_EQ(0, b);

    // Yellow lightness +100 on a colour of hue 100: weight 100, so the middle channel gains
    // (255 - mid) x 100 x 100 / 25600 and the smallest (255 - 0) x 100 x 100 / 25600 = 99.
    Settings yl;
    yl.s[2].lightness = 100;
    yl.Build();
    int h, l, s;
    RGBToHLS(255, 99, 0, &h, &l, &s);
    ASSERT_EQ(100, h);
    int hr, hg, hb;
    HLSToRGB(h, l, s, &hr, &hg, &hb);
    r = 255, g = 99, b = 0;
    yl.Adjust(&r, &g, &b);
    EXPECT_EQ(hr, r);
    EXPECT_EQ(hg + ((hr - hg) * 100 * 100) / 25600, g);
    EXPECT_EQ(hb + ((hr - hb) * 100 * 100) / 25600, b);

    // The pixel run gives the single-colour transform, bytes blue, green, red.
    const uint8_t src[6] = {0, 99, 255, 0, 0, 255};
    uint8_t dst[6];
    ApplyHueSat(yl.s, yl.tables, src, dst, 2);
    EXPECT_EQ(r, dst[2]);
    EXPECT_EQ(g, dst[1]);
    EXPECT_EQ(b, dst[0]);
}

TEST(HueSatFile, FiftyFourBytesRoundTrip)
{
    HueSatSetting s[kHueRanges];
    for (int i = 0; i < kHueRanges; ++i)
        s[i] = HueSatSetting{i * 10 - 30, -i * 7, i * 3 - 100};
    const std::vector<uint8_t> file = WriteHueSatFile(s);
    ASSERT_EQ(54u, file.size());
    const uint8_t head[5] = {'S', 'H', 'D', 'Q', 7};
    EXPECT_EQ(0, memcmp(head, file.data(), 5));
    // Record 1: index 1, hue -20 (EC FF), saturation -7 (F9 FF), lightness -97 (9F FF).
    const uint8_t record1[7] = {1, 0xEC, 0xFF, 0xF9, 0xFF, 0x9F, 0xFF};
    EXPECT_EQ(0, memcmp(record1, file.data() + 12, 7));
    HueSatSetting back[kHueRanges] = {};
    ASSERT_EQ(SettingsFileResult::Loaded, ReadHueSatFile(file.data(), file.size(), back));
    for (int i = 0; i < kHueRanges; ++i) {
        EXPECT_EQ(s[i].hue, back[i].hue);
        EXPECT_EQ(s[i].saturation, back[i].saturation);
        EXPECT_EQ(s[i].lightness, back[i].lightness);
    }
}

TEST(HueSatFile, ForeignShortAndOutOfRangeFiles)
{
    HueSatSetting s[kHueRanges] = {};
    std::vector<uint8_t> good = WriteHueSatFile(s);
    std::vector<uint8_t> six = good, code = good, longer = good;
    six[4] = 6;
    code[0] = 'X';
    longer.push_back(7);
    const auto D = SettingsFileResult::Damaged, F = SettingsFileResult::Foreign;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        SettingsFileResult expected;
    } cases[] = {
        {"count 6", six, D},
        {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1), D},
        {"one byte long", longer, D},
        {"another code", code, F},
        {"empty", {}, F},
    };
    for (const auto& c : cases) {
        HueSatSetting out[kHueRanges];
        for (auto& o : out)
            o = HueSatSetting{1, 2, 3};
        EXPECT_EQ(c.expected, ReadHueSatFile(c.bytes.data(), c.bytes.size(), out)) << c.name;
        EXPECT_EQ(1, out[6].hue) << c.name;
    }
    // Values past the dialog's ranges are brought into them.
    std::vector<uint8_t> wild = good;
    const int at = 5 + 7 * 3 + 1;   // record 3
    wild[at] = 0x10, wild[at + 1] = 0x27;       // hue 10000
    wild[at + 2] = 0x00, wild[at + 3] = 0x80;   // saturation -32768
    wild[at + 4] = 0x65, wild[at + 5] = 0x00;   // lightness 101
    // A colour range's hue reaches 60 either side, Master's 180.
    const int master = 5 + 1, yellow = 5 + 7 * 2 + 1;
    wild[master] = 0x2C, wild[master + 1] = 0x01;   // Master hue 300
    wild[yellow] = 0xD4, wild[yellow + 1] = 0xFE;   // yellow hue -300
    HueSatSetting out[kHueRanges];
    ASSERT_EQ(SettingsFileResult::Loaded, ReadHueSatFile(wild.data(), wild.size(), out));
    EXPECT_EQ(60, out[3].hue);
    EXPECT_EQ(-100, out[3].saturation);
    EXPECT_EQ(100, out[3].lightness);
    EXPECT_EQ(180, out[0].hue);
    EXPECT_EQ(-60, out[2].hue);
}

}  // namespace
