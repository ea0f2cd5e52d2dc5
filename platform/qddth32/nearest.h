// Exact nearest palette entry by squared distance, through a lazily built table of
// candidate entries per 5-bit colour cell: a pixel is compared with the few entries
// that can be nearest anywhere in its cell instead of the whole palette.
#pragma once

#include "colour.h"

#include <vector>

namespace qddth {

class NearestColour {
public:
    explicit NearestColour(const std::vector<Rgb>& palette);

    // The index of the nearest entry; among equally near entries the lowest index.
    int Find(int r, int g, int b)
    {
        uint32_t& slot = cells_[CellOf(r, g, b)];
        if (!slot)
            slot = BuildCell(CellOf(r, g, b));
        uint32_t count = slot & 0x1FF;
        if (count == 1)
            return pool_[slot >> 9];
        return Scan(slot >> 9, count, r, g, b);
    }

    const std::vector<Rgb>& palette() const { return palette_; }

private:
    static constexpr int kBits = 5;
    static int CellOf(int r, int g, int b)
    {
        return ((r >> (8 - kBits)) << (2 * kBits)) | ((g >> (8 - kBits)) << kBits) | (b >> (8 - kBits));
    }
    uint32_t BuildCell(int cell);
    int Scan(uint32_t at, uint32_t count, int r, int g, int b) const;

    std::vector<Rgb> palette_;
    std::vector<int> pr_, pg_, pb_;
    std::vector<uint32_t> cells_;  // (offset into pool << 9) | candidate count (1..256); 0 = not built
    std::vector<uint8_t> pool_;
};

}  // namespace qddth
