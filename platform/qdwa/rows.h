// Row-level pixel routines of the image library: block copies at any bit offset and
// conversion of one row between image kinds. Plain spans, no window headers.
#pragma once

#include <cstdint>

namespace qdwa {

struct Rgb {
    uint8_t r, g, b;
};

// Copies `count` pixels of `bpp` bits (1, 4, 8 or 24) from pixel `srcX` of `src` to pixel
// `dstX` of `dst`; bits of `dst` outside the copied pixels stay as they were.
void CopyPixels(uint8_t* dst, int dstX, const uint8_t* src, int srcX, int count, int bpp);

// Reads `count` pixels of a row starting at pixel `x` as colours: `bpp` 24 rows hold
// blue, green, red; paletted rows are looked up in `palette` (256 entries).
void RowToRgb(const uint8_t* row, int x, int count, int bpp, const Rgb* palette, Rgb* out);

// Maps colours to the nearest entry of a palette of `entries` colours (least squared
// distance, first entry on a tie). Remembers recent answers, so one mapper serves a block.
class NearestIndex {
public:
    NearestIndex(const Rgb* palette, int entries);
    uint8_t operator()(Rgb c);
private:
    const Rgb* palette_;
    int entries_;
    uint32_t key_[4096];
    uint8_t value_[4096];
};

// Writes `count` colours as pixels of a row of `bpp` bits from pixel `x`: 24 as blue,
// green, red; `grey` rows take the luminance; other rows the nearest palette index.
void RgbToRow(const Rgb* in, int count, uint8_t* row, int x, int bpp, bool grey, NearestIndex* nearest);

// Luminance 0..255 of a colour (integer weights 77, 150, 29 of 256).
inline uint8_t Luma(Rgb c) { return uint8_t((c.r * 77 + c.g * 150 + c.b * 29) >> 8); }

}  // namespace qdwa
