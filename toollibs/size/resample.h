// The size tool's resampling: which source column and row each result place comes from
// (64-bit products, so images wider than 46,000 pixels index right), the bilinear weights
// in sixteenths of a pixel for grey and truecolor enlarging, and the row loops per kind.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pelkor {

// Paletted and 1-bit images: column(i) = (W / 2 + W * i) / w for every result column.
void PalettedColumns(int sourceWidth, int resultWidth, int32_t* columns);
// Grey and truecolor: enlarging picks the column left of the place and the fraction
// towards the next one; reducing the nearest column with fraction 0.
void SmoothColumns(int sourceWidth, int resultWidth, int32_t* columns, uint8_t* fractions);

// Source row of result row r for paletted images.
int PalettedRow(int sourceHeight, int resultHeight, int r);
// Upper and lower source rows of result row r and the fraction between them.
struct RowPick {
    int upper;
    int lower;
    int fraction;
};
RowPick SmoothRow(int sourceHeight, int resultHeight, int r);

// One result row of a paletted (1, 4, 8-bit) image: the source pixels at the columns.
void ResamplePaletted(int kind, const uint8_t* source, const int32_t* columns, int resultWidth, uint32_t* out);
// One result row of a grey image: grey levels without the index flag.
void ResampleGrey(const uint8_t* upper, const uint8_t* lower, int sourceWidth, const int32_t* columns,
                  const uint8_t* fractions, int fy, int resultWidth, uint32_t* out);
// One result row of a truecolor image (blue, green, red bytes): red | green << 8 | blue << 16.
void ResampleTrue(const uint8_t* upper, const uint8_t* lower, int sourceWidth, const int32_t* columns,
                  const uint8_t* fractions, int fy, int resultWidth, uint32_t* out);

// Truecolor enlarging in two passes with the same results: each source row is blended
// across once (16 times the value, the column fraction applied) into a cache of two rows,
// then each result row blends the cached upper and lower rows down.
size_t TrueCacheBytes(int resultWidth);
void InitTrueCache(void* cache, int resultWidth);
void ResampleTrueCached(void* cache, const uint8_t* upper, int upperRow, const uint8_t* lower, int lowerRow,
                        int sourceWidth, const int32_t* columns, const uint8_t* fractions, int fy, int resultWidth,
                        uint32_t* out);

}  // namespace pelkor
