// Pixel rows of the filter tool, free of window headers: the receiver's store of part rows,
// a module's preview map laid into image rows, the selection mask turned inside out and the
// result rows handed back to the tool interface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixel/view.h"

namespace pi {

// Stores `count` pixels of a 24-bit row from column `first`: `bytes` holds three bytes per
// pixel in stored order (blue, green, red), and of each only channels lo..hi are taken
// (channel c is byte 2 - c). Channels outside 0..2 are ignored.
void PutRgbChannels(uint8_t* row, ptrdiff_t first, const uint8_t* bytes, int count, int lo, int hi);

// A module's preview pixels, one byte per channel spaced as the module keeps them, into an
// image view of the map's size: kind 16 takes planes 0, 1, 2 (red, green, blue), kind 8
// plane 0. The map's row 0 goes to the view's top row.
struct PreviewMap {
    const uint8_t* base = nullptr;  // the first pixel
    ptrdiff_t rowBytes = 0;
    ptrdiff_t columnBytes = 0;
    ptrdiff_t planeBytes = 0;
};
void MapToView(const PreviewMap& map, const pixel::ImageView& to);

// 255 - v over every byte of an 8-bit view: the mask of an inverted selection.
void InvertMask(const pixel::ImageView& mask);

// A place the tool interface leaves as it is.
constexpr uint32_t kLeavePlace = 0xFFFFFFFFu;

// Processed-row values of `n` pixels of a result row (kind 8 or 16) from column x. With a
// mask (one byte per pixel, its byte 0 at column x) the places where it is below 128 lie
// outside the selection and are left as they are.
void HandBackRow(int kind, const uint8_t* row, int x, int n, const uint8_t* mask, uint32_t* out);

}  // namespace pi
