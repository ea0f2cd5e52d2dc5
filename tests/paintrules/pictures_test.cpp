// The pictures made pixel by pixel: the paper fill over every kind, the palette grid and
// the nearest palette entry.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pictures.h"

namespace {

struct Entry {
    uint8_t peRed, peGreen, peBlue;
};

// Rows of the kind with every byte preset to `preset`, so that what the fill leaves alone shows.
std::vector<uint8_t> Rows(int kind, int width, int height, uint8_t preset)
{
    return std::vector<uint8_t>(pixel::RowBytes(kind, width) * size_t(height), preset);
}

TEST(PaperFill, EveryPixelOfEveryKindTakesThePaperAndNoStrayBitsStayBehindTheLastPixel)
{
    struct Case {
        int kind, width, sample;
        std::vector<uint8_t> row;   // the expected bytes of a row up to its last pixel's byte
    } cases[] = {
        {pixel::kBW, 11, 1, {0xFF, 0xE0}},        // 3 pixels in the last byte, its 5 low bits 0
        {pixel::kBW, 11, 2, {0xFF, 0xE0}},        // any sample but 0 sets a 1-bit pixel
        {pixel::kBW, 11, 0, {0x00, 0x00}},
        {pixel::kPal4, 5, 0x1A, {0xAA, 0xAA, 0xA0}},  // cut to 4 bits; the odd pixel's low nibble 0
        {pixel::kPal8, 3, 200, {200, 200, 200}},
        {pixel::kGrey, 3, 7, {7, 7, 7}},
        {pixel::kTrue, 2, 0, {30, 20, 10, 30, 20, 10}},   // blue, green, red
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bits = Rows(c.kind, c.width, 3, 0x55);
        const pixel::ImageView view = pixel::PackedView(bits.data(), c.kind, c.width, 3);
        FillImage(view, pixel::Rgb{10, 20, 30}, c.sample);
        for (int y = 0; y < 3; ++y) {
            const uint8_t* row = view.Row(y);
            for (size_t i = 0; i < c.row.size(); ++i)
                EXPECT_EQ(c.row[i], row[i]) << "kind " << c.kind << " sample " << c.sample << " row " << y << " byte " << i;
            // The row's padding bytes are not the fill's.
            for (size_t i = c.row.size(); i < pixel::RowBytes(c.kind, c.width); ++i)
                EXPECT_EQ(0x55, row[i]) << "kind " << c.kind << " padding byte " << i;
        }
    }
}

TEST(PaletteGrid, BandsOfCellsReadFromTheTopWithTheLastEntryRepeated)
{
    // 3 entries: 6 bands of 3 cells; a 6 x 6 grid shows one band per row, top row first.
    std::vector<uint8_t> bits = Rows(pixel::kPal8, 6, 6, 0);
    const pixel::ImageView view = pixel::PackedView(bits.data(), pixel::kPal8, 6, 6);
    PaintPaletteGrid(view, 3);
    const uint8_t top[6] = {0, 0, 1, 1, 2, 2};
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(top[x], view.TopRow(0)[x]) << x;
        EXPECT_EQ(2, view.TopRow(1)[x]) << x;   // cells 3..5 lie past the last entry
    }
    // Two entries in a 1-bit picture: the lower band is entry 1 from its first cell on.
    std::vector<uint8_t> bw = Rows(pixel::kBW, 8, 2, 0);
    const pixel::ImageView small = pixel::PackedView(bw.data(), pixel::kBW, 8, 2);
    PaintPaletteGrid(small, 2);
    EXPECT_EQ(0x00, small.TopRow(0)[0]);
    EXPECT_EQ(0xFF, small.TopRow(1)[0]);
}

TEST(NearestPaletteEntry, LeastDistanceFirstOfEqualOnesAndNoneWithoutEntries)
{
    const Entry palette[] = {{0, 0, 0}, {250, 0, 0}, {250, 0, 0}, {0, 0, 250}};
    EXPECT_EQ(1, NearestEntry(palette, 4, 255, 10, 0, -1));   // the first of two equal entries
    EXPECT_EQ(3, NearestEntry(palette, 4, 0, 0, 200, -1));
    EXPECT_EQ(0, NearestEntry(palette, 4, 20, 20, 20, -1));
    // The farthest colour (255^2 * 3) still lies below the bound of 0x30000.
    const Entry white[] = {{255, 255, 255}};
    EXPECT_EQ(0, NearestEntry(white, 1, 0, 0, 0, -1));
    EXPECT_EQ(-1, NearestEntry(white, 0, 0, 0, 0, -1));
}

}  // namespace
