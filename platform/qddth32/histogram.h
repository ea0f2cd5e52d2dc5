// Colour histogram over 5-bit-per-channel cells (pixel count and colour sums per cell),
// plus the exact colours seen while there are no more than 256 of them, so that an
// image of few colours gets exactly its own colours even where two share a cell.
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
        uint64_t sumR, sumG, sumB;
    };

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
    // The distinct colours counted, in the order first seen; empty once there were more
    // than kMaxColours of them (or none).
    std::vector<Rgb> ExactColours() const;
    // The pixel count of each of ExactColours().
    const std::vector<uint64_t>& ExactCounts() const { return counts_; }

private:
    void NoteColour(uint32_t key);

    std::vector<Cell> cells_;
    uint64_t total_ = 0;
    // Open-addressed set of 0x01RRGGBB keys (0 = free), four times as large as it may fill.
    static constexpr int kSetBits = 10;
    std::vector<uint32_t> set_;
    std::vector<uint8_t> setIndex_;  // for each used slot of set_, the colour's place in order_
    std::vector<uint32_t> order_;    // the keys in the order first seen
    std::vector<uint64_t> counts_;   // pixels of each
    bool tooMany_ = false;
    uint32_t lastKey_ = 0;
    size_t lastIndex_ = 0;
};

}  // namespace qddth
