// Image row bytes to processed-row values, shared by the size, flip and clip tools: a
// colour as red | green << 8 | blue << 16, a palette index or grey level with the index
// flag. Plain spans only, so the loops are table-tested and benchmarked without a window.
#pragma once

#include <cstdint>

namespace toolrows {

// Image kinds, the values of the image library's kinds.
enum Kind : int { kBW = 1, kPal4 = 2, kPal8 = 4, kGray = 8, kTrue = 16 };

constexpr uint32_t kIndexFlag = 0x01000000u;

// The processed-row value of the pixel at column x of a row of the kind.
inline uint32_t PixelAt(int kind, const uint8_t* row, int64_t x)
{
    switch (kind) {
    case kBW: return kIndexFlag | uint32_t((row[x >> 3] >> (7 - (x & 7))) & 1);
    case kPal4: return kIndexFlag | uint32_t((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
    case kTrue: {
        const uint8_t* p = row + 3 * x;
        return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
    }
    default: return kIndexFlag | row[x];
    }
}

// n pixels from column x of the row into out.
void ConvertRow(int kind, const uint8_t* row, int64_t x, int n, uint32_t* out);

}  // namespace toolrows
