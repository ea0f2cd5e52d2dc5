// The row hand-back's pixel conversion on plain rows: neighbours outside the written span
// stay untouched, nibbles and bits land at their places, colours find their nearest entry.
#include <gtest/gtest.h>

#include "rowinsert.h"

#include <random>
#include <vector>

namespace {

using qdapi::InsertPixels;
using qdapi::NearestIndex;
using qdapi::PaletteColour;

const PaletteColour kGreyish[4] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {255, 0, 0, 0}, {0, 0, 200, 0}};

// Brute force: the first of the entries nearest to a colour 0x00BBGGRR.
int FirstNearest(const PaletteColour* palette, int count, uint32_t colour)
{
    int best = 0, bestD = 1 << 30;
    for (int i = 0; i < count; ++i) {
        const int dr = palette[i].red - int(colour & 0xFF), dg = palette[i].green - int(colour >> 8 & 0xFF),
                  db = palette[i].blue - int(colour >> 16 & 0xFF);
        if (dr * dr + dg * dg + db * db < bestD) {
            bestD = dr * dr + dg * dg + db * db;
            best = i;
        }
    }
    return best;
}

TEST(RowInsert, SpansKeepTheirNeighbours)
{
    struct Case {
        int kind;
        int x;
        std::vector<uint32_t> pixels;
        std::vector<uint8_t> expected;   // row of 4 bytes that started as 0x5A each
    } cases[] = {
        {16, 0, {0x00332211}, {0x33, 0x22, 0x11, 0x5A}},
        {16, 0, {0x01000080}, {0x80, 0x80, 0x80, 0x5A}},
        {8, 1, {0x01000007, 0x000000F0}, {0x5A, 0x07, 0xF0, 0x5A}},
        {4, 2, {0x01000009, 0x00C80000}, {0x5A, 0x5A, 0x09, 0x03}},
        {2, 1, {0x0100000F, 0x01000001, 0xFFFFFFFF}, {0x5F, 0x1A, 0x5A, 0x5A}},
        {1, 2, {0x01000000, 0x00FFFFFF, 0x00000000, 0x0100000B}, {0x56, 0x5A, 0x5A, 0x5A}},
        {16, 0, {0xFFFFFFFF}, {0x5A, 0x5A, 0x5A, 0x5A}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        std::vector<uint8_t> row(4, 0x5A);
        NearestIndex nearest(kGreyish, 4);
        InsertPixels(row.data(), c.kind, c.x, int(c.pixels.size()), c.pixels.data(), nearest);
        EXPECT_EQ(row, c.expected);
    }
}

TEST(RowInsert, NearestEntryIsRememberedPerColour)
{
    NearestIndex nearest(kGreyish, 4);
    EXPECT_EQ(nearest.Find(0x000000F0), 2);   // red
    EXPECT_EQ(nearest.Find(0x00C00000), 3);   // blue
    EXPECT_EQ(nearest.Find(0x00F0F0F0), 1);
    EXPECT_EQ(nearest.Find(0x000000F0), 2);
    EXPECT_EQ(nearest.Find(0x00101010), 0);
}

// Long 8-bit rows of many colours (more than the table holds, so places are taken over),
// runs of one colour, indexes and places left alone mixed in, each row handed back twice
// (the second time from the table): every byte the brute-force nearest entry of the cube.
TEST(RowInsert, PalettedRowsMatchABruteForceSearch)
{
    PaletteColour cube[216];
    for (int i = 0; i < 216; ++i)
        cube[i] = PaletteColour{uint8_t(i / 36 * 51), uint8_t(i / 6 % 6 * 51), uint8_t(i % 6 * 51), 0};
    auto reference = [&](uint32_t c) { return FirstNearest(cube, 216, c); };
    std::mt19937 rnd(3);
    NearestIndex nearest(cube, 216);
    for (int n : {1, 7, 4001, 100000}) {
        std::vector<uint32_t> px(static_cast<size_t>(n));
        for (size_t i = 0; i < px.size(); ++i) {
            const int pick = int(rnd() % 16);
            px[i] = pick == 0 ? 0xFFFFFFFFu : pick == 1 ? 0x01000000u | (rnd() & 0xFF)
                  : pick < 5 && i > 0 ? px[i - 1] : rnd() & 0x00FFFFFFu;
        }
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<uint8_t> row(size_t(n) + 2, 0x5A);
            InsertPixels(row.data(), 4, 1, n, px.data(), nearest);
            ASSERT_EQ(row[0], 0x5A);
            ASSERT_EQ(row[size_t(n) + 1], 0x5A);
            for (int i = 0; i < n; ++i) {
                const uint32_t p = px[size_t(i)];
                const int expect = p == 0xFFFFFFFFu ? 0x5A : (p >> 24) == 1 ? int(p & 0xFF) : reference(p);
                ASSERT_EQ(row[size_t(i) + 1], expect) << "n " << n << " pass " << pass << " pixel " << i;
            }
        }
    }
}

// Palettes of every shape against a brute-force search that takes the first of equally
// near entries: random ones, one of a few colours repeated (ties everywhere), a tiny one;
// colours from the whole cube, so that most cells lie across borders between entries.
TEST(RowInsert, EveryColourGetsTheFirstNearestEntryOfAnyPalette)
{
    std::mt19937 rnd(11);
    struct Case {
        const char* name;
        int count;
        int levels;   // 0: random channel values; else values on this many levels
    } cases[] = {{"random 256", 256, 0}, {"repeated 4 levels", 256, 4}, {"two entries", 2, 0}, {"random 17", 17, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PaletteColour> palette(size_t(c.count));
        auto value = [&] { return uint8_t(c.levels ? int(rnd() % unsigned(c.levels)) * 255 / (c.levels - 1) : int(rnd() & 0xFF)); };
        for (PaletteColour& p : palette)
            p = PaletteColour{value(), value(), value(), 0};
        auto reference = [&](uint32_t colour) { return FirstNearest(palette.data(), c.count, colour); };
        NearestIndex nearest(palette.data(), c.count);
        std::vector<uint32_t> colours(100000);
        for (uint32_t& colour : colours)
            colour = rnd() & 0x00FFFFFFu;
        std::vector<uint8_t> found(colours.size());
        for (int pass = 0; pass < 2; ++pass) {
            nearest.FindRun(colours.data(), int(colours.size()), found.data());
            for (size_t i = 0; i < colours.size(); ++i)
                ASSERT_EQ(found[i], reference(colours[i])) << "pass " << pass << " colour " << std::hex << colours[i];
        }
    }
}

// A colour in every cell of 4 x 4 x 4 colours of the cube, against many entries: more cells
// lie across borders than get their own block of answers, and the rest are searched per
// colour. Each colour twice (the second time from what the first kept), and a colour of
// each cell again at another place in it.
TEST(RowInsert, ColoursOfEveryCellPastTheBlockLimit)
{
    std::mt19937 rnd(5);
    std::vector<PaletteColour> palette(256);
    for (PaletteColour& p : palette)
        p = PaletteColour{uint8_t(rnd() & 0xFF), uint8_t(rnd() & 0xFF), uint8_t(rnd() & 0xFF), 0};
    NearestIndex nearest(palette.data(), 256);
    std::vector<uint32_t> colours;
    for (int pass = 0; pass < 2; ++pass)
        for (uint32_t cell = 0; cell < (1u << 18); ++cell) {
            const uint32_t r = (cell & 63) << 2, g = (cell >> 6 & 63) << 2, b = (cell >> 12) << 2;
            colours.push_back((r + (rnd() & 3)) | (g + (rnd() & 3)) << 8 | (b + (rnd() & 3)) << 16);
        }
    colours.insert(colours.end(), colours.begin(), colours.begin() + 1000);
    std::vector<uint8_t> found(colours.size());
    nearest.FindRun(colours.data(), int(colours.size()), found.data());
    for (size_t i = 0; i < colours.size(); ++i)
        ASSERT_EQ(found[i], FirstNearest(palette.data(), 256, colours[i])) << "colour " << std::hex << colours[i];
}

}  // namespace
