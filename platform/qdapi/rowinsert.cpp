// Processed-row pixels into image row bytes, one loop per image kind.
#include "rowinsert.h"

#include <stddef.h>

#include "pixel/view.h"

namespace qdapi {

NearestIndex::NearestIndex(const PaletteColour* palette, int count) : palette_(palette), count_(count) {}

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

// The first nearest entry; *unique tells whether no other entry lies as near.
int NearestIndex::Search(uint32_t colour, bool* unique) const
{
    int r = int(colour & 0xFF), g = int((colour >> 8) & 0xFF), b = int((colour >> 16) & 0xFF);
    int best = 0;
    int bestDistance = 0x7FFFFFFF;
    bool tie = false;
    for (int i = 0; i < count_; ++i) {
        int dr = palette_[i].red - r, dg = palette_[i].green - g, db = palette_[i].blue - b;
        int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            tie = false;
            if (d == 0 && !unique)
                break;
        } else if (d == bestDistance) {
            tie = true;
        }
    }
    if (unique)
        *unique = !tie;
    return best;
}

// The region of the colours nearer to one entry than to every other is convex: when the
// eight corners of a cell lie inside one such region, so does the whole cell.
uint16_t NearestIndex::CellEntry(uint32_t cell) const
{
    const uint32_t r0 = (cell & 31) << 3, g0 = ((cell >> 5) & 31) << 3, b0 = ((cell >> 10) & 31) << 3;
    int entry = -1;
    for (int corner = 0; corner < 8; ++corner) {
        const uint32_t colour = (r0 + (corner & 1 ? 7 : 0)) | (g0 + (corner & 2 ? 7 : 0)) << 8 |
                                (b0 + (corner & 4 ? 7 : 0)) << 16;
        bool unique;
        const int nearest = Search(colour, &unique);
        if (!unique || (entry >= 0 && nearest != entry))
            return kMixedCell;
        entry = nearest;
    }
    return uint16_t(entry);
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
        keys_.assign(size_t(1) << kCacheBits, 0);
        values_.assign(size_t(1) << kCacheBits, 0);
    }
    // The tables' storage held in locals: the byte stores below may not make the
    // compiler reload it for every pixel.
    uint16_t* const cells = cells_.data();
    uint32_t* const keys = keys_.data();
    uint8_t* const values = values_.data();
    for (int i = 0; i < n; ++i) {
        const uint32_t colour = colours[i] & 0x00FFFFFF;
        const uint32_t cell = ((colour >> 3) & 0x1F) | ((colour >> 6) & 0x3E0) | ((colour >> 9) & 0x7C00);
        uint16_t known = cells[cell];
        if (known == kUnknownCell)
            known = cells[cell] = CellEntry(cell);
        if (known != kMixedCell) {
            out[i] = uint8_t(known);
            continue;
        }
        // A cell across a border between entries: each colour searched once, then kept.
        const uint32_t key = colour | kIndexFlag;
        const uint32_t slot = Slot(colour);
        uint8_t index;
        if (keys[slot] == key) {
            index = values[slot];
        } else if (keys[slot + 1] == key) {
            index = values[slot + 1];
        } else {
            index = uint8_t(Search(colour));
            const uint32_t place = keys[slot] == 0 ? slot : slot + 1;
            keys[place] = key;
            values[place] = index;
        }
        out[i] = index;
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
