// Image row bytes to processed-row values, shared by the size, flip and clip tools: a
// colour as red | green << 8 | blue << 16, a palette index or grey level with the index
// flag. Rows are read through the pixel core, so the loops are table-tested and
// benchmarked without a window.
#pragma once

#include <cstdint>

#include "pixel/view.h"

namespace toolrows {

constexpr uint32_t kIndexFlag = 0x01000000u;

// The processed-row value of the pixel at column x of a row of the kind.
inline uint32_t PixelAt(int kind, const uint8_t* row, int64_t x)
{
    const uint32_t v = pixel::GetPixel(kind, row, ptrdiff_t(x));
    return kind == pixel::kTrue ? v : kIndexFlag | v;
}

// n pixels from column x of the row into out.
void ConvertRow(int kind, const uint8_t* row, int64_t x, int n, uint32_t* out);

}  // namespace toolrows
