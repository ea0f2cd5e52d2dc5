// Row ditherers: screens, error diffusion, mean level and channel order.
#include <gtest/gtest.h>

#include "colour_fixtures.h"
#include "ditherer.h"
#include "palettes.h"
#include "patterns.h"

#include <cmath>
#include <memory>
#include <set>
#include <string>

using namespace qddth;
using colourtest::Image;
using colourtest::MakeImage;

namespace {
// Checks ditherers by the palette indices they give for synthetic pictures. GreyRows, BgrRows and
// MakeImage build the input, this helper feeds it row by row, top to bottom, through one ditherer
// and joins the indices, and LightShare or a sum over the palette turns them into an average. The
// tests then compare that average with the input's, or the indices themselves where the result has
// to be exact. Row order matters because error diffusion passes its error on to later rows, so
// each run uses a fresh ditherer.
std::vector<uint8_t> DitherRows(Ditherer& d, const std::vector<std::vector<uint8_t>>& rows)
{
    std::vector<uint8_t> out;
    std::vector<uint8_t> line(d.width());
    for (const auto& r : rows) {
        d.Row(r.data(), line.data());
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

std::vector<std::vector<uint8_t>> GreyRows(int w, int h, const std::function<int(int, int)>& f)
{
    std::vector<std::vector<uint8_t>> rows(h, std::vector<uint8_t>(w));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rows[y][x] = uint8_t(f(x, y));
    return rows;
}

std::vector<std::vector<uint8_t>> BgrRows(const Image& im)
{
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < im.height; ++y)
        rows.emplace_back(im.row(y), im.row(y) + im.width * 3);
    return rows;
}

// Counts index 1 as light, so it fits only ditherers made with dark 0 and light 1, and the output
// must not be empty.
double LightShare(const std::vector<uint8_t>& out)
{
    size_t light = 0;
    for (uint8_t v : out)
        light += v == 1;
    return double(light) / double(out.size());
}
}  // namespace

TEST(TwoColour, EveryPatternIsDistinctAndDeterministic)
{
    // A horizontal ramp with a vertical wave: enough structure for every screen to show.
    auto rows = GreyRows(96, 48, [](int x, int y) { return (x * 255 / 95 + y * 3) % 256; });
    std::set<std::vector<uint8_t>> seen;
    for (int pattern = 0; pattern < kPatternCount; ++pattern) {
        SCOPED_TRACE(pattern);
        // Two separate objects with the same settings get the same rows, so a difference can only
        // come from something other than the input.
        TwoColourDitherer a(InputMode::Grey, 96, pattern, 0, 1), b(InputMode::Grey, 96, pattern, 0, 1);
        std::vector<uint8_t> first = DitherRows(a, rows);
        EXPECT_EQ(first, DitherRows(b, rows)) << "not deterministic";
        // The set refuses a result it already holds, which compares each pattern with all earlier
        // ones.
        EXPECT_TRUE(seen.insert(first).second) << "same result as an earlier pattern";
    }
}

TEST(TwoColour, FlatGreyKeepsItsLevelOnEveryScreen)
{
    // A flat grey over whole tiles (48 x 48 holds every tile size) lights g/255 of it.
    for (int pattern = 0; pattern < kPatternCount; ++pattern)
        for (int grey : {0, 32, 64, 128, 200, 255}) {
            SCOPED_TRACE("pattern " + std::to_string(pattern) + " grey " + std::to_string(grey));
            TwoColourDitherer d(InputMode::Grey, 48, pattern, 0, 1);
            double share = LightShare(DitherRows(d, GreyRows(48, 48, [&](int, int) { return grey; })));
            // Without a pattern each pixel is simply compared with the middle, so a flat 128 is
            // all light and 64 all dark. A screen may miss the level by 1/32, with a tiny
            // allowance for rounding when it lands exactly there; diffusion has to come closer.
            if (pattern == kPatternNone)
                EXPECT_EQ(share, grey > 127 ? 1.0 : 0.0);
            else
                EXPECT_NEAR(share, grey / 255.0, pattern == kPatternDiffusion ? 0.01 : 1.0 / 32 + 1e-9);
        }
}

TEST(TwoColour, ColourInputUsesTheGreyOfEachPixelAndThePalettesLightEntry)
{
    // Pure blue has the grey (0 + 0 + 255 + 1) / 3 = 85: a third of the pixels lit.
    Image blue = MakeImage(60, 60, [](int, int, int& r, int& g, int& b) { r = 0, g = 0, b = 255; });
    TwoColourDitherer d(InputMode::Bgr, 60, kPatternDiffusion, 0, 1);
    EXPECT_NEAR(LightShare(DitherRows(d, BgrRows(blue))), 85 / 255.0, 0.01);

    uint8_t dark, light;
    // White comes first here, so light must be index 0 and dark index 1. An empty palette falls
    // back to dark 0 and light 1.
    LightAndDark({{255, 255, 255}, {0, 0, 0}}, dark, light);
    EXPECT_EQ(dark, 1);
    EXPECT_EQ(light, 0);
    LightAndDark({}, dark, light);
    EXPECT_EQ(dark, 0);
    EXPECT_EQ(light, 1);
}

TEST(PaletteDither, FlatColourBetweenTwoEntriesHasTheRightProportion)
{
    // Entries: black, white and two far-away colours that must never be chosen.
    std::vector<Rgb> pal{{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 0, 255}};
    auto nc = std::make_shared<NearestColour>(pal);
    for (int grey : {51, 64, 128, 191}) {
        SCOPED_TRACE(grey);
        PaletteDitherer d(InputMode::Grey, 64, nc, true);
        std::vector<uint8_t> out = DitherRows(d, GreyRows(64, 64, [&](int, int) { return grey; }));
        size_t count[4] = {};
        // The array has one counter for each palette entry, so this relies on the indices staying
        // below 4.
        for (uint8_t v : out)
            ++count[v];
        EXPECT_EQ(count[2] + count[3], 0u);
        // The share of white equals the grey level: for 51 it is 51 / 255, a fifth of the pixels.
        EXPECT_NEAR(double(count[1]) / out.size(), grey / 255.0, 0.01);
    }
}

TEST(PaletteDither, GradientKeepsChannelOrderAndMeanColour)
{
    // Red rises left to right, blue falls, green follows the rows.
    Image im = MakeImage(128, 64, [](int x, int y, int& r, int& g, int& b) {
        // Over 128 columns and 64 rows red runs from 0 to 254, blue from 255 down to 1 and green
        // from 0 to 252, so swapped channels would show.
        r = x * 2;
        g = y * 4;
        b = 255 - x * 2;
    });
    struct Target {
        const char* name;
        std::vector<Rgb> palette;
    };
    const Target targets[] = {{"16", Basic16Palette()}, {"216", CubePaletteRgbOrder()}, {"256", CubeWithGreyPalette()}};
    for (const Target& t : targets) {
        SCOPED_TRACE(t.name);
        PaletteDitherer d(InputMode::Bgr, 128, std::make_shared<NearestColour>(t.palette), true);
        std::vector<uint8_t> out = DitherRows(d, BgrRows(im));
        double in[3] = {}, got[3] = {};
        for (size_t i = 0; i < out.size(); ++i) {
            const Rgb& c = t.palette[out[i]];
            got[0] += c.r, got[1] += c.g, got[2] += c.b;
            // The image stores blue first while the sums are kept red first, hence the crossed
            // indices.
            in[2] += im.bgr[i * 3], in[1] += im.bgr[i * 3 + 1], in[0] += im.bgr[i * 3 + 2];
        }
        // The average of the chosen palette colours may differ from the picture's by at most 2
        // levels out of 255 in each channel.
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(got[ch] / out.size(), in[ch] / out.size(), 2.0) << "channel " << ch;
        // Channel order: the leftmost columns are blue, the rightmost red.
        double leftRed = 0, leftBlue = 0;
        // In the first 8 columns red is at most 14 and blue at least 241, so exchanged channels
        // would turn the comparison round.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 8; ++x) {
                leftRed += t.palette[out[y * 128 + x]].r;
                leftBlue += t.palette[out[y * 128 + x]].b;
            }
        EXPECT_GT(leftBlue, 4 * leftRed);
    }
}

TEST(PaletteDither, WithoutDiffusionEachPixelTakesItsNearestEntry)
{
    std::vector<Rgb> pal = Basic16Palette();
    PaletteDitherer d(InputMode::Bgr, 4, std::make_shared<NearestColour>(pal), false);
    // blue-green-red bytes: near red, near yellow, near blue, grey 100 (black is nearer).
    std::vector<uint8_t> row{10, 20, 240, 0, 250, 240, 230, 0, 5, 100, 100, 100};
    std::vector<uint8_t> out(4);
    d.Row(row.data(), out.data());
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 3, 4, 0}));
}

TEST(TwoColour, GradientKeepsItsMeanOnEveryScreen)
{
    // Rises from 0 in the first column to 239 * 255 / 239 = 255 in the last.
    auto rows = GreyRows(240, 48, [](int x, int) { return x * 255 / 239; });
    double mean = 0;
    for (const auto& r : rows)
        for (uint8_t v : r)
            mean += v;
    // Dividing by the pixel count and by 255 turns the sum into a share from 0 to 1, the same
    // scale as LightShare.
    mean /= 240.0 * 48 * 255;
    for (int pattern = 1; pattern < kPatternCount; ++pattern) {
        SCOPED_TRACE(pattern);
        TwoColourDitherer d(InputMode::Grey, 240, pattern, 0, 1);
        EXPECT_NEAR(LightShare(DitherRows(d, rows)), mean, 0.02);
    }
}

TEST(PaletteDither, TinyPalettesAndNarrowRowsGiveExactValidIndices)
{
    // Palettes of one or two entries (what a picture of one or two colours reduces to), rows
    // from one pixel wide: every index lies in the palette, and a picture made only of the
    // palette's colours comes back exactly, with or without diffusion.
    const Rgb red{255, 0, 0}, blue{0, 0, 255}, black{0, 0, 0};
    // Red and blue both have the grey (255 + 1) / 3 = 85, so a match by grey alone could not tell
    // them apart. Black and (1, 1, 1) do the same for a match that lumps close colours together.
    struct Case {
        const char* what;
        std::vector<Rgb> palette;
        int width, height;
    };
    const Case cases[] = {
        {"one entry, one pixel", {{90, 80, 70}}, 1, 1},
        {"one black entry", {black}, 3, 5},
        {"two entries of one grey", {red, blue}, 1, 4},
        {"two entries of one grey, wide", {red, blue}, 33, 3},
        {"two entries in one cell", {black, {1, 1, 1}}, 2, 2},
    };
    for (const Case& c : cases)
        for (bool diffuse : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (diffuse ? ", diffused" : ", mapped"));
            Image im = MakeImage(c.width, c.height, [&](int x, int y, int& r, int& g, int& b) {
                // The entries alternate along rows and columns, so x + y modulo the palette size
                // is both the colour drawn here and the index expected below.
                const Rgb& k = c.palette[size_t(x + y) % c.palette.size()];
                r = k.r;
                g = k.g;
                b = k.b;
            });
            PaletteDitherer d(InputMode::Bgr, size_t(c.width), std::make_shared<NearestColour>(c.palette), diffuse);
            std::vector<uint8_t> out = DitherRows(d, BgrRows(im));
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    ASSERT_EQ(out[size_t(y * c.width + x)], size_t(x + y) % c.palette.size()) << x << "," << y;
        }
    // A colour far from a one-entry palette still takes entry 0, diffused or not.
    for (bool diffuse : {false, true}) {
        PaletteDitherer d(InputMode::Grey, 5, std::make_shared<NearestColour>(std::vector<Rgb>{black}), diffuse);
        // The greys 0 to 200 over 5 columns and 3 rows must all give index 0, even where the error
        // is large.
        EXPECT_EQ(DitherRows(d, GreyRows(5, 3, [](int x, int) { return 50 * x; })), std::vector<uint8_t>(15, 0));
    }
}

TEST(TwoColour, OneEntryPaletteNeverGivesIndexOne)
{
    // Both start at 9, so a value the call left unset would fail the checks.
    uint8_t dark = 9, light = 9;
    LightAndDark({{255, 255, 255}}, dark, light);
    EXPECT_EQ(dark, 0);
    EXPECT_EQ(light, 0);
    for (int pattern : {0, 1, 2, 20}) {
        SCOPED_TRACE(pattern);
        TwoColourDitherer d(InputMode::Grey, 1, pattern, dark, light);
        // The six rows run from 0 to 5 * 51 = 255, black to white, so the light branch is
        // exercised too and must still give index 0.
        EXPECT_EQ(DitherRows(d, GreyRows(1, 6, [](int, int y) { return y * 51; })), std::vector<uint8_t>(6, 0));
    }
}
