// Colour histogram counting.
#include "histogram.h"

#include <cstring>

namespace qddth {

ColourHistogram::ColourHistogram() : cells_(kCells) { Clear(); }

void ColourHistogram::Clear()
{
    std::memset(cells_.data(), 0, cells_.size() * sizeof(Cell));
    total_ = 0;
}

void ColourHistogram::AddRowBgr(const uint8_t* row, size_t width)
{
    Cell* cells = cells_.data();
    for (size_t x = 0; x < width; ++x, row += 3) {
        int b = row[0], g = row[1], r = row[2];
        Cell& c = cells[CellIndex(r, g, b)];
        uint32_t key = kSeen | uint32_t(r << 16 | g << 8 | b);
        if (c.first != key) {
            if (c.count == 0)
                c.first = key;
            else
                c.first |= kMixed;
        }
        ++c.count;
        c.sumR += uint32_t(r);
        c.sumG += uint32_t(g);
        c.sumB += uint32_t(b);
    }
    total_ += width;
}

}  // namespace qddth
