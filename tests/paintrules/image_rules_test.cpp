// The arithmetic of the Image and Effects commands: the value rules, the Resize and Image
// Info numbers, and the Buttonize bevels on small images worked out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "image_rules.h"

namespace {

TEST(ValueRules, BrightnessContrastAndComplementTables)
{
    EXPECT_EQ(BrightnessValue(250, +1), 255);
    EXPECT_EQ(BrightnessValue(10, -1), 0);
    EXPECT_EQ(BrightnessValue(100, +1), 115);
    EXPECT_EQ(BrightnessValue(100, -1), 85);

    uint8_t more[256], less[256], complement[256];
    ContrastTable(+1, more);
    ContrastTable(-1, less);
    ComplementTable(complement);
    // i, step +1, step -1
    const int samples[][3] = {{0, 0, 0},      {1, 0, 2},      {32, 21, 59},   {64, 48, 92},
                              {96, 82, 113},  {127, 126, 126}, {128, 127, 127}, {160, 172, 141},
                              {192, 206, 162}, {224, 233, 195}, {254, 253, 251}, {255, 254, 254}};
    for (const auto& s : samples) {
        EXPECT_EQ(more[s[0]], s[1]) << "more contrast of " << s[0];
        EXPECT_EQ(less[s[0]], s[2]) << "less contrast of " << s[0];
    }
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(complement[complement[i]], i);
    EXPECT_EQ(complement[0], 255);
}

TEST(ValueRules, TablesChangeSamplesAndPalettesButNeverRowPadding)
{
    // Grey 3 x 2 (rows of 4 bytes) and truecolor 1 x 2 (rows of 4 bytes): the padding
    // byte keeps its value.
    uint8_t table[256];
    BrightnessTable(+1, table);
    std::vector<uint8_t> grey = {250, 10, 100, 77, 0, 255, 240, 77};
    ApplyValueTable(pixel::PackedView(grey.data(), pixel::kGrey, 3, 2), table);
    EXPECT_EQ(grey, (std::vector<uint8_t>{255, 25, 115, 77, 15, 255, 255, 77}));
    std::vector<uint8_t> rgb = {1, 2, 3, 9, 250, 251, 252, 9};
    ApplyValueTable(pixel::PackedView(rgb.data(), pixel::kTrue, 1, 2), table);
    EXPECT_EQ(rgb, (std::vector<uint8_t>{16, 17, 18, 9, 255, 255, 255, 9}));

    pixel::Rgb colours[2] = {{250, 0, 100}, {10, 20, 30}};
    ApplyValueTableToColours(colours, 1, table);
    EXPECT_EQ(colours[0].r, 255);
    EXPECT_EQ(colours[0].g, 15);
    EXPECT_EQ(colours[0].b, 115);
    EXPECT_EQ(colours[1].r, 10) << "only the given count changes";
}

TEST(ValueRules, NegativeOfABlackAndWhiteImageFlipsEveryPixelAndNoPaddingBit)
{
    // 11 pixels: one whole byte and three bits of the next; the other 5 bits and the
    // padding bytes stay.
    std::vector<uint8_t> bits = {0xF0, 0xA5, 0x00, 0x00, 0x0F, 0x1F, 0x00, 0x00};
    FlipBits(pixel::PackedView(bits.data(), pixel::kBW, 11, 2));
    EXPECT_EQ(bits, (std::vector<uint8_t>{0x0F, 0x45, 0x00, 0x00, 0xF0, 0xFF, 0x00, 0x00}));
}

TEST(ResizeAndInfo, AspectLimitsAndTheUpperRow)
{
    EXPECT_EQ(AspectValue(320, 480, 640), 240);   // width 320 of 640 x 480
    EXPECT_EQ(AspectValue(100, 640, 480), 133);   // height 100
    EXPECT_EQ(AspectValue(5, 1, 0), 5);
    const int sides[][2] = {{0, 1}, {-5, 1}, {1, 1}, {640, 640}, {99999, 99999}, {120000, 99999}};
    for (const auto& s : sides)
        EXPECT_EQ(ClampImageSide(s[0]), s[1]) << s[0];
    const int dpis[][2] = {{0, 1}, {300, 300}, {65535, 65535}, {70000, 65535}};
    for (const auto& d : dpis)
        EXPECT_EQ(ClampResolution(d[0]), d[1]) << d[0];
    // A selection touching the top row of a 100-row image: y 90 from the bottom, 10 high.
    EXPECT_EQ(UpperLeftFromTop(100, 90, 10), 0);
    EXPECT_EQ(UpperLeftFromTop(100, 0, 10), 90);
}

TEST(Buttonize, LightDirectionFromTheAngle)
{
    int x = 0, y = 0;
    ButtonizeLight(225, false, &x, &y);
    EXPECT_EQ(x, 2896);
    EXPECT_EQ(y, -2896);
    ButtonizeLight(225, true, &x, &y);
    EXPECT_EQ(x, -2896);
    EXPECT_EQ(y, 2896);
}

// A 10 x 10 grey image of 100 bevelled flat with a border of 2, lit from 225 degrees at
// contrast 50: k = 64, L = 4095. The first rows (accessor rows 0 and 1) darken by 45, the
// last ones lighten by 45, the first columns lighten and the last ones darken; the mitres
// get 0, +64 and -64 halved.
TEST(Buttonize, RectangleBevelsFourSidesAndTheirMitres)
{
    std::vector<uint8_t> bits(12 * 10, 100);
    const pixel::ImageView view = pixel::PackedView(bits.data(), pixel::kGrey, 10, 10);
    ButtonizeValues v;
    v.size = 2;
    ButtonizeLight(225, false, &v.lightX, &v.lightY);
    v.contrast = 50;

    std::vector<uint8_t> untouched = bits;
    ButtonizeValues none = v;
    none.contrast = 0;
    BevelRectangle(view, 0, 0, 10, 10, none, pixel::Rgb{0, 0, 0}, 0);
    EXPECT_EQ(bits, untouched) << "contrast 0 changes nothing";

    BevelRectangle(view, 0, 0, 10, 10, v, pixel::Rgb{0, 0, 0}, 0);
    auto at = [&](int x, int row) { return int(view.Row(row)[x]); };
    // row 0: mitre (first rows, first columns) 0, band -45, mitre (first rows, last columns) -32
    EXPECT_EQ(at(0, 0), 100);
    EXPECT_EQ(at(1, 0), 55);
    EXPECT_EQ(at(8, 0), 55);
    EXPECT_EQ(at(9, 0), 68);
    // row 1: first column side +45, mitre, band, mitre, last column side -45
    EXPECT_EQ(at(0, 1), 145);
    EXPECT_EQ(at(1, 1), 100);
    EXPECT_EQ(at(5, 1), 55);
    EXPECT_EQ(at(8, 1), 68);
    EXPECT_EQ(at(9, 1), 55);
    // middle rows: only the column bands
    for (int row = 2; row < 8; ++row) {
        EXPECT_EQ(at(0, row), 145);
        EXPECT_EQ(at(1, row), 145);
        EXPECT_EQ(at(5, row), 100);
        EXPECT_EQ(at(8, row), 55);
        EXPECT_EQ(at(9, row), 55);
    }
    // last row: mitre (last rows, first columns) +64, band +45, mitre (last rows, last columns) 0
    EXPECT_EQ(at(0, 9), 164);
    EXPECT_EQ(at(5, 9), 145);
    EXPECT_EQ(at(9, 9), 100);
    EXPECT_EQ(view.Row(0)[10], 100) << "row padding stays";
}

TEST(Buttonize, ColourBorderPaintsTheBandFromThePaintColour)
{
    std::vector<uint8_t> bits(24 * 8, 7);
    const pixel::ImageView view = pixel::PackedView(bits.data(), pixel::kTrue, 8, 8);
    ButtonizeValues v;
    v.size = 2;
    v.contrast = 0;
    v.colourBorder = true;
    BevelRectangle(view, 0, 0, 8, 8, v, pixel::Rgb{200, 100, 50}, 0);
    const uint8_t* edge = view.Row(4);
    EXPECT_EQ(edge[0], 50);   // blue, green, red of the paint colour
    EXPECT_EQ(edge[1], 100);
    EXPECT_EQ(edge[2], 200);
    EXPECT_EQ(edge[3 * 4], 7) << "the interior keeps its pixels";
}

// An elliptic mask: the relief follows its edge, and far inside and outside the pixels stay.
TEST(Buttonize, ShapeBevelFollowsTheMaskAndLeavesFarPixelsAlone)
{
    const int W = 60, H = 60;
    std::vector<uint8_t> mask(size_t(W) * H, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const double dx = (x - 29.5) / 24.0, dy = (y - 29.5) / 20.0;
            if (dx * dx + dy * dy <= 1.0)
                mask[size_t(y) * W + x] = 255;
        }
    std::vector<uint8_t> bits(size_t(W) * H, 120), work(size_t(W) * H, 0);
    const pixel::ImageView view = pixel::PackedView(bits.data(), pixel::kGrey, W, H);
    ButtonizeValues v;
    v.size = 6;
    ButtonizeLight(225, false, &v.lightX, &v.lightY);
    BevelShape(view, 0, 0, W, H, mask.data(), W, work.data(), W, v);

    EXPECT_EQ(view.Row(30)[30], 120) << "far inside";
    EXPECT_EQ(view.Row(2)[2], 120) << "far outside";
    EXPECT_EQ(view.Row(57)[57], 120) << "far outside";
    int changed = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            changed += view.Row(y)[x] != 120;
    EXPECT_GT(changed, 50) << "the edge of the ellipse is bevelled";
    // Along the row through the middle the two sides of the ellipse go opposite ways.
    int left = 0, right = 0;
    for (int x = 0; x < 30; ++x)
        left += view.Row(30)[x] - 120;
    for (int x = 30; x < W; ++x)
        right += view.Row(30)[x] - 120;
    EXPECT_TRUE((left > 0 && right < 0) || (left < 0 && right > 0)) << left << " " << right;
}

}  // namespace
