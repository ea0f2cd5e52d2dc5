// Moving pixels between images and the tiles a filter module reads and writes: image
// tiles (grey: one byte per pixel; RGB: the asked channels side by side in plane order)
// and mask tiles (one byte per pixel, 0 outside to 255 inside). Rows of the images count
// bottom-up; tile coordinates count from the top. Plain code, no platform headers.
#pragma once

#include <cstdint>
#include <functional>

namespace pi {

struct TileRect {
    int top = 0, left = 0, bottom = 0, right = 0;
    bool empty() const { return left >= right || top >= bottom; }
    bool operator==(const TileRect& o) const
    {
        return top == o.top && left == o.left && bottom == o.bottom && right == o.right;
    }
    bool operator!=(const TileRect& o) const { return !(*this == o); }
};

// An image as the movers see it: its size and 1 (grey) or 3 (blue, green, red) bytes
// per pixel.
struct ImageShape {
    int width = 0;
    int height = 0;
    int bytesPerPixel = 1;
};

// Row bytes of a tile of `r` with channels lo..hi (grey images: one byte per pixel);
// 0 when the request is unusable (no channel, negative width).
int64_t TileRowBytes(const ImageShape& img, const TileRect& r, int lo, int hi);

// Address of a bottom-up image row, or null when the image has none to give.
using RowSource = std::function<const uint8_t*(int row)>;
// Hands a row part on: (row, first pixel, pixel count, bytes, first channel, last channel).
using RowSink = std::function<void(int row, int first, int count, const uint8_t* bytes, int lo, int hi)>;

// Fills `tile` (already zeroed, rowBytes per row) with the pixels of `r` sampled every
// `step` pixels: `r` is in sampled coordinates and is cut to the sampled image
// (ceil(width / step) x ceil(height / step)); tile row y reads image row
// height - (y + 1) * step (not below 0), tile column x image pixel x * step. Parts of `r`
// outside the image stay zero, at their own place in the tile.
void FetchTile(const ImageShape& img, const TileRect& r, int lo, int hi, int step, uint8_t* tile,
               int64_t rowBytes, const RowSource& rows);

// Writes the part of the tile inside the image back through `sink`, one call per row,
// the pixels laid out as image rows (RGB: channel c at byte 2 - c); `work` holds one
// image row.
void StoreTile(const ImageShape& img, const TileRect& r, int lo, int hi, const uint8_t* tile, int64_t rowBytes,
               uint8_t* work, const RowSink& sink);

// Where the mask lies on the image: its size and the image position of its bottom-left
// pixel (origin y counted from the bottom of the image).
struct MaskPlace {
    int imageHeight = 0;
    int width = 0;
    int height = 0;
    int originX = 0;
    int originY = 0;
    bool oneBit = false;  // 1 bit per pixel, most significant bit first; else 1 byte
};

// Fills the zeroed mask tile of `r` (sampled every `step` pixels, same sampling as
// FetchTile) from the mask rows; places outside the mask stay 0. False when a mask row
// that is needed is missing.
bool FetchMaskTile(const MaskPlace& m, const TileRect& r, int step, uint8_t* tile, const RowSource& rows);

}  // namespace pi
