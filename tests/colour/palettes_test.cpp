// The standard palettes: sizes and the entries their callers rely on.
#include <gtest/gtest.h>

#include "palettes.h"

using namespace qddth;

namespace {
// One expected palette entry. `make` is a plain function pointer, so each row builds a fresh
// palette, and `index` must lie below `size`.
struct Entry {
    const char* palette;
    std::vector<Rgb> (*make)();
    size_t size;
    int index;
    Rgb colour;
};

// Cube channels step by 51, so index 2 * 36 + 3 * 6 + 4 = 94 has levels 2, 3 and 4: 102, 153, 204
// in RGB order, with red and blue exchanged in BGR order. For basic16 indices 1 to 7, bit 1 lights
// red, bit 2 green and bit 4 blue, so 5 is magenta.
const Entry kEntries[] = {
    {"mono", MonoPalette, 2, 0, {0, 0, 0}},
    {"mono", MonoPalette, 2, 1, {255, 255, 255}},
    {"basic16", Basic16Palette, 16, 1, {255, 0, 0}},
    {"basic16", Basic16Palette, 16, 2, {0, 255, 0}},
    {"basic16", Basic16Palette, 16, 3, {255, 255, 0}},
    {"basic16", Basic16Palette, 16, 4, {0, 0, 255}},
    {"basic16", Basic16Palette, 16, 5, {255, 0, 255}},
    {"basic16", Basic16Palette, 16, 6, {0, 255, 255}},
    {"basic16", Basic16Palette, 16, 7, {255, 255, 255}},
    {"basic16", Basic16Palette, 16, 8, {0, 0, 0}},
    {"basic16", Basic16Palette, 16, 15, {0, 0, 0}},
    {"cube rgb", CubePaletteRgbOrder, 216, 1, {0, 0, 51}},
    {"cube rgb", CubePaletteRgbOrder, 216, 6, {0, 51, 0}},
    {"cube rgb", CubePaletteRgbOrder, 216, 36, {51, 0, 0}},
    {"cube rgb", CubePaletteRgbOrder, 216, 215, {255, 255, 255}},
    {"cube rgb", CubePaletteRgbOrder, 216, 2 * 36 + 3 * 6 + 4, {102, 153, 204}},
    {"cube bgr", CubePaletteBgrOrder, 216, 1, {51, 0, 0}},
    {"cube bgr", CubePaletteBgrOrder, 216, 36, {0, 0, 51}},
    {"cube bgr", CubePaletteBgrOrder, 216, 2 * 36 + 3 * 6 + 4, {204, 153, 102}},
    {"cube+grey", CubeWithGreyPalette, 256, 215, {255, 255, 255}},
    {"cube+grey", CubeWithGreyPalette, 256, 216, {6, 6, 6}},
    {"cube+grey", CubeWithGreyPalette, 256, 255, {249, 249, 249}},
};
}  // namespace

TEST(StandardPalettes, EntriesInTheirOrder)
{
    for (const Entry& e : kEntries) {
        SCOPED_TRACE(std::string(e.palette) + " entry " + std::to_string(e.index));
        std::vector<Rgb> p = e.make();
        // Fatal on a wrong size, because the look-ups below could then read past the end.
        ASSERT_EQ(p.size(), e.size);
        EXPECT_EQ(int(p[e.index].r), int(e.colour.r));
        EXPECT_EQ(int(p[e.index].g), int(e.colour.g));
        EXPECT_EQ(int(p[e.index].b), int(e.colour.b));
    }
}

TEST(StandardPalettes, GreyTailAddsFortyNewRisingGreys)
{
    std::vector<Rgb> p = CubeWithGreyPalette();
    ASSERT_EQ(p.size(), 256u);
    for (int i = 216; i < 256; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p[i].r, p[i].g);
        EXPECT_EQ(p[i].g, p[i].b);
        // The cube's greys are the multiples of 51, so a nonzero remainder marks a new one: 6 % 51
        // is 6.
        EXPECT_NE(p[i].r % 51, 0) << "repeats a grey of the cube";
        // Entry 216 is left out because its predecessor is the cube's white, and 6 > 255 would
        // fail.
        if (i > 216) {
            EXPECT_GT(p[i].r, p[i - 1].r);
        }
    }
}

TEST(StandardPalettes, BySize)
{
    EXPECT_EQ(StandardPaletteFor(2).size(), 2u);
    EXPECT_EQ(StandardPaletteFor(16).size(), 16u);
    EXPECT_EQ(StandardPaletteFor(216).size(), 216u);
    EXPECT_EQ(StandardPaletteFor(256).size(), 256u);
    EXPECT_TRUE(StandardPaletteFor(255).empty());
    EXPECT_TRUE(StandardPaletteFor(4).empty());
}
