// Processed-row pixels into image row bytes, one loop per image kind.
#include "rowinsert.h"

#include <stddef.h>

#include "pixel/view.h"

namespace qdapi {

NearestIndex::NearestIndex(const PaletteColour* palette, int count)
    : palette_(palette), count_(count < 0 ? 0 : count > 256 ? 256 : count)
{
    for (uint32_t v = 0; v < 256; ++v)
        for (uint32_t c = 0; c < 3; ++c)
            part_[c][v] = (v >> 3) << (16 + 5 * c) | (v & 7) << (3 * c);
}

// Colours of one picture differ in few bits: mixed well, they spread over the table. Two
// places per colour (slot and slot + 1), so two colours of one slot do not keep pushing
// each other out.
uint32_t NearestIndex::Slot(uint32_t colour)
{
    uint32_t h = colour;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h & ((1u << kCacheBits) - 2);
}

// The first nearest entry.
int NearestIndex::Search(uint32_t colour) const
{
    int r = int(colour & 0xFF), g = int((colour >> 8) & 0xFF), b = int((colour >> 16) & 0xFF);
    int best = 0;
    int bestDistance = 0x7FFFFFFF;
    for (int i = 0; i < count_; ++i) {
        int dr = palette_[i].red - r, dg = palette_[i].green - g, db = palette_[i].blue - b;
        int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            if (d == 0)
                break;
        }
    }
    return best;
}

// A colour of a cell without a block: searched once, then kept.
int NearestIndex::SearchCached(uint32_t colour)
{
    const uint32_t key = colour | kIndexFlag;
    const uint32_t slot = Slot(colour);
    if (keys_[slot] == key)
        return values_[slot];
    if (keys_[slot + 1] == key)
        return values_[slot + 1];
    const int index = Search(colour);
    const uint32_t place = keys_[slot] == 0 ? slot : slot + 1;
    keys_[place] = key;
    values_[place] = uint8_t(index);
    return index;
}

uint16_t NearestIndex::SharedBlock(int entry)
{
    if (shared_[size_t(entry)] == kUnknownCell) {
        const size_t block = blocks_.size() >> 9;
        blocks_.resize(blocks_.size() + 512, uint8_t(entry));
        shared_[size_t(entry)] = uint16_t(block);
    }
    return shared_[size_t(entry)];
}

// An entry can be nearest somewhere in the cell only if its least distance to the cell is
// no more than the greatest distance of the entry that is farthest from no colour of it
// (that entry is at least as near everywhere). The cell's colours are decided among those.
uint16_t NearestIndex::MakeCell(uint32_t cell)
{
    const int lo[3] = {int(cell & 31) << 3, int((cell >> 5) & 31) << 3, int((cell >> 10) & 31) << 3};
    int least[256], bound = 0x7FFFFFFF;
    for (int i = 0; i < count_; ++i) {
        const int v[3] = {palette_[i].red, palette_[i].green, palette_[i].blue};
        int near = 0, far = 0;
        for (int c = 0; c < 3; ++c) {
            const int below = lo[c] - v[c], above = v[c] - (lo[c] + 7);
            const int d = below > 0 ? below : above > 0 ? above : 0;
            const int e = v[c] - lo[c] > lo[c] + 7 - v[c] ? v[c] - lo[c] : lo[c] + 7 - v[c];
            near += d * d;
            far += e * e;
        }
        least[i] = near;
        if (far < bound)
            bound = far;
    }
    int candidates[256], n = 0;
    for (int i = 0; i < count_; ++i)
        if (least[i] <= bound)
            candidates[n++] = i;
    if (n == 1)
        return SharedBlock(candidates[0]);
    if ((blocks_.size() >> 9) >= kMaxBlocks)
        return kSearchCell;
    const size_t block = blocks_.size() >> 9;
    blocks_.resize(blocks_.size() + 512);
    uint8_t* const out = &blocks_[block << 9];
    for (int local = 0; local < 512; ++local) {
        const int r = lo[0] + (local & 7), g = lo[1] + ((local >> 3) & 7), b = lo[2] + (local >> 6);
        int best = candidates[0], bestDistance = 0x7FFFFFFF;
        for (int k = 0; k < n; ++k) {
            const PaletteColour& p = palette_[candidates[k]];
            const int dr = p.red - r, dg = p.green - g, db = p.blue - b;
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = candidates[k];
            }
        }
        out[local] = uint8_t(best);
    }
    return uint16_t(block);
}

int NearestIndex::Find(uint32_t colour)
{
    uint8_t index;
    FindRun(&colour, 1, &index);
    return index;
}

void NearestIndex::FindRun(const uint32_t* colours, int n, uint8_t* out)
{
    if (cells_.empty()) {
        cells_.assign(size_t(1) << 15, uint16_t(kUnknownCell));
        shared_.assign(size_t(count_ > 0 ? count_ : 1), uint16_t(kUnknownCell));
        keys_.assign(size_t(1) << kCacheBits, 0);
        values_.assign(size_t(1) << kCacheBits, 0);
    }
    if (count_ <= 0) {
        for (int i = 0; i < n; ++i)
            out[i] = 0;
        return;
    }
    // The tables' storage held in locals: the byte stores below may not make the
    // compiler reload it for every pixel.
    uint16_t* const cells = cells_.data();
    const uint8_t* blocks = blocks_.data();
    const uint32_t* const red = part_[0];
    const uint32_t* const green = part_[1];
    const uint32_t* const blue = part_[2];
    for (int i = 0; i < n; ++i) {
        const uint32_t colour = colours[i];
        const uint32_t place = red[colour & 0xFF] + green[(colour >> 8) & 0xFF] + blue[(colour >> 16) & 0xFF];
        const uint32_t cell = place >> 16;
        uint32_t block = cells[cell];
        if (block >= kSearchCell) {
            if (block == kUnknownCell) {
                block = cells[cell] = MakeCell(cell);
                blocks = blocks_.data();
            }
            if (block == kSearchCell) {
                out[i] = uint8_t(SearchCached(colour & 0x00FFFFFF));
                continue;
            }
        }
        out[i] = blocks[block << 9 | (place & 0x1FF)];
    }
}

namespace {

inline bool IsIndex(uint32_t p) { return (p & 0xFF000000u) == kIndexFlag; }

void InsertTrue(uint8_t* row, int x, int n, const uint32_t* px)
{
    uint8_t* d = row + 3 * x;
    for (int i = 0; i < n; ++i, d += 3) {
        uint32_t p = px[i];
        if (p == kLeavePixel)
            continue;
        if (IsIndex(p)) {
            d[0] = d[1] = d[2] = uint8_t(p);
        } else {
            d[0] = uint8_t(p >> 16);
            d[1] = uint8_t(p >> 8);
            d[2] = uint8_t(p);
        }
    }
}

void InsertGrey(uint8_t* row, int x, int n, const uint32_t* px)
{
    uint8_t* d = row + x;
    for (int i = 0; i < n; ++i)
        if (px[i] != kLeavePixel)
            d[i] = uint8_t(px[i]);
}

// Runs of colours go through the nearest-entry table together; indexes and places left
// alone are taken one by one.
void InsertPal8(uint8_t* row, int x, int n, const uint32_t* px, NearestIndex& nearest)
{
    uint8_t* d = row + x;
    int i = 0;
    while (i < n) {
        const uint32_t p = px[i];
        if (p == kLeavePixel) {
            ++i;
        } else if (IsIndex(p)) {
            d[i++] = uint8_t(p);
        } else {
            int end = i + 1;
            while (end < n && (px[end] & 0xFF000000u) == 0)
                ++end;
            nearest.FindRun(px + i, end - i, d + i);
            i = end;
        }
    }
}

// 4-bit and 1-bit rows: only the pixels handed back change.
template <int Bits>
void InsertPacked(uint8_t* row, int x, int n, const uint32_t* px, NearestIndex& nearest)
{
    for (int i = 0; i < n; ++i) {
        uint32_t p = px[i];
        if (p == kLeavePixel)
            continue;
        pixel::SetSampleAt<Bits>(row, ptrdiff_t(x) + i, IsIndex(p) ? int(p) : nearest.Find(p));
    }
}

}  // namespace

void InsertPixels(uint8_t* row, int kind, int x, int n, const uint32_t* pixels, NearestIndex& nearest)
{
    switch (kind) {
    case pixel::kTrue: InsertTrue(row, x, n, pixels); break;
    case pixel::kGrey: InsertGrey(row, x, n, pixels); break;
    case pixel::kPal8: InsertPal8(row, x, n, pixels, nearest); break;
    case pixel::kPal4: InsertPacked<4>(row, x, n, pixels, nearest); break;
    case pixel::kBW: InsertPacked<1>(row, x, n, pixels, nearest); break;
    default: break;
    }
}

void MarkWritten(uint8_t* mask, int n, const uint32_t* pixels)
{
    for (int i = 0; i < n; ++i)
        if (pixels[i] != kLeavePixel)
            mask[i] = 255;
}

}  // namespace qdapi
