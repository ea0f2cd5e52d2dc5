// The row hand-back's pixel conversion on plain rows: neighbours outside the written span
// stay untouched, nibbles and bits land at their places, colours find their nearest entry.
#include <gtest/gtest.h>

#include "rowinsert.h"

#include <vector>

namespace {

using qdapi::InsertPixels;
using qdapi::NearestIndex;
using qdapi::PaletteColour;

const PaletteColour kGreyish[4] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {255, 0, 0, 0}, {0, 0, 200, 0}};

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

}  // namespace
