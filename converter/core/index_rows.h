// Rows of palette indices: packing a row of index bytes into a 1-, 4- or 8-bit image row,
// and the row walk that reduces a truecolor image into an indexed one. No window headers.
#pragma once

#include <cstdint>

#include "pixel/rows.h"

namespace quillet {

// Writes `count` index bytes into a row of the kind: 1 bit (set for any non-zero index,
// leftmost pixel in the high bit), 4 bits (leftmost pixel in the high nibble) or 8 bits.
// The bytes the run covers are written whole: the unused bits of a last partial byte are 0.
void PackIndexRow(uint8_t* row, const uint8_t* indices, int kind, int count);

// Every row of a truecolor view into the indexed view of the same size: dither(in, out)
// writes one index byte per pixel of `in` into `indices` (width bytes), which are then
// packed into the destination row.
template <class Dither>
void ReduceRows(const pixel::ImageView& source, const pixel::ImageView& dest, uint8_t* indices, Dither&& dither)
{
    pixel::ForEachRow(source, dest, pixel::WholeRect(source), [&](uint8_t* in, uint8_t* out, int, int, int n) {
        dither(static_cast<const uint8_t*>(in), indices);
        PackIndexRow(out, indices, dest.kind, n);
    });
}

}  // namespace quillet
