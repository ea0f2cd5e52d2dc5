// Processed-row pixels into image row bytes, one loop per image kind.
#include "rowinsert.h"

#include <stddef.h>

#include "pixel/view.h"

namespace qdapi {

NearestIndex::NearestIndex(const PaletteColour* palette, int count) : palette_(palette), count_(count) {}

int NearestIndex::Find(uint32_t colour)
{
    colour &= 0x00FFFFFF;
    if (keys_.empty()) {
        keys_.assign(size_t(1) << kCacheBits, 0);
        values_.assign(size_t(1) << kCacheBits, 0);
    }
    const uint32_t key = colour | kIndexFlag;
    // Colours of one picture differ in few bits: mixed well, they spread over the table.
    uint32_t h = colour;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    uint32_t slot = h & ((1u << kCacheBits) - 2);
    // Two places per colour, so two colours of one slot do not keep pushing each other out.
    if (keys_[slot] == key)
        return values_[slot];
    if (keys_[slot + 1] == key)
        return values_[slot + 1];
    uint32_t place = keys_[slot] == 0 ? slot : slot + 1;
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
    keys_[place] = key;
    values_[place] = uint8_t(best);
    return best;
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

void InsertPal8(uint8_t* row, int x, int n, const uint32_t* px, NearestIndex& nearest)
{
    uint8_t* d = row + x;
    for (int i = 0; i < n; ++i) {
        uint32_t p = px[i];
        if (p == kLeavePixel)
            continue;
        d[i] = IsIndex(p) ? uint8_t(p) : uint8_t(nearest.Find(p));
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
