// Colour histogram counting.
#include "histogram.h"

#include <algorithm>
#include <cstring>

namespace qddth {

namespace {
constexpr uint32_t kSeen = 0x01000000u;  // keeps the key of black nonzero
}

ColourHistogram::ColourHistogram() : cells_(kCells) { Clear(); }

// Also makes the object usable again after an overflow, since assign reallocates the tables that
// NoteColour gave up.
void ColourHistogram::Clear()
{
    std::memset(cells_.data(), 0, cells_.size() * sizeof(Cell));
    total_ = 0;
    set_.assign(size_t(1) << kSetBits, 0u);
    setIndex_.assign(set_.size(), 0);
    order_.clear();
    counts_.clear();
    tooMany_ = false;
    // No key equals 0 because each carries kSeen, so the next pixel must go through NoteColour,
    // which sets lastIndex_.
    lastKey_ = 0;
}

void ColourHistogram::NoteColour(uint32_t key)
{
    lastKey_ = key;
    const uint32_t mask = (1u << kSetBits) - 1;
    // The top kSetBits bits of the product pick the starting slot, 0 to 1023.
    uint32_t i = (key * 2654435761u) >> (32 - kSetBits);
    // Linear probing ends because at most 256 of the 1024 slots are ever used, so a free one is
    // always met.
    for (;; i = (i + 1) & mask) {
        if (set_[i] == key) {
            lastIndex_ = setIndex_[i];
            return;
        }
        if (set_[i] == 0)
            break;
    }
    // Colours already known have returned above, so only the 257th distinct one gets here.
    if (order_.size() == size_t(kMaxColours)) {
        // Past the most a palette holds: the exact colours are of no more use.
        tooMany_ = true;
        for (auto* v : {&set_, &order_})
            std::vector<uint32_t>().swap(*v);
        std::vector<uint8_t>().swap(setIndex_);
        std::vector<uint64_t>().swap(counts_);
        return;
    }
    set_[i] = key;
    // At most 255 colours are stored at this point, so the place fits a byte.
    setIndex_[i] = uint8_t(order_.size());
    lastIndex_ = order_.size();
    order_.push_back(key);
    counts_.push_back(0);
}

void ColourHistogram::AddRowBgr(const uint8_t* row, size_t width)
{
    Cell* cells = cells_.data();
    for (size_t x = 0; x < width; ++x, row += 3) {
        int b = row[0], g = row[1], r = row[2];
        Cell& c = cells[CellIndex(r, g, b)];
        ++c.count;
        c.sumR += uint32_t(r);
        c.sumG += uint32_t(g);
        c.sumB += uint32_t(b);
        if (!tooMany_) {
            uint32_t key = kSeen | uint32_t(r << 16 | g << 8 | b);
            if (key != lastKey_)
                NoteColour(key);
            // Tested again because NoteColour may just have overflowed and emptied counts_.
            if (!tooMany_)
                ++counts_[lastIndex_];
        }
    }
    total_ += width;
}

std::vector<Rgb> ColourHistogram::ExactColours() const
{
    std::vector<Rgb> out;
    if (tooMany_)
        return out;
    out.reserve(order_.size());
    // The narrowing casts drop the kSeen bit along with the higher channels.
    for (uint32_t k : order_)
        out.push_back(Rgb{uint8_t(k >> 16), uint8_t(k >> 8), uint8_t(k)});
    return out;
}

}  // namespace qddth
