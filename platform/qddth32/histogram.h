// Colour histogram over 5-bit-per-channel cells: pixel count and colour sums per cell,
// and whether a cell has seen a single exact colour (so few-colour images stay exact).
#pragma once

#include "colour.h"

#include <cstddef>
#include <vector>

namespace qddth {

class ColourHistogram {
public:
    static constexpr int kBits = 5;
    static constexpr int kSide = 1 << kBits;
    static constexpr int kCells = kSide * kSide * kSide;

    struct Cell {
        uint64_t count;
        uint32_t first;  // kSeen | 0xRRGGBB of the first colour, plus kMixed once another came
        uint64_t sumR, sumG, sumB;
    };
    static constexpr uint32_t kSeen = 0x01000000u;
    static constexpr uint32_t kMixed = 0x02000000u;

    ColourHistogram();

    static int CellIndex(int r, int g, int b)
    {
        return ((r >> (8 - kBits)) << (2 * kBits)) | ((g >> (8 - kBits)) << kBits) | (b >> (8 - kBits));
    }

    // Counts one row of blue-green-red pixels.
    void AddRowBgr(const uint8_t* row, size_t width);
    void Clear();

    const std::vector<Cell>& cells() const { return cells_; }
    uint64_t total() const { return total_; }

private:
    std::vector<Cell> cells_;
    uint64_t total_ = 0;
};

}  // namespace qddth
