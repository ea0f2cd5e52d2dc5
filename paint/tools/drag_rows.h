// The drag image's pixel work without windows: the coverage halved into blend weights,
// the row functions that write a dragged picture into an image row through its mask, and
// where a dragged picture lands on the screen and in the image.
#pragma once

#include <cstddef>
#include <cstdint>

namespace drag {

// Coverage 0..255 as a blend weight 0..128: (v + 1) >> 1, so 255 gives the full weight
// 128, 1 stays 1 and 0 stays 0.
inline uint8_t HalfWeight(uint8_t v) { return uint8_t((v + 1) >> 1); }
void HalveWeights(uint8_t* bytes, size_t count);

// A row function: `count` pixels of the picture row from column picX go into the
// destination row from column dstX, each with the weight mask[picX + i] (0..128).
//  Blend24:   blue, green, red become (d * (128 - m) + p * m) >> 7 (picture 24-bit).
//  BlendGrey: d = ((128 - m) * d + i * m) >> 7, i the picture's grey index (8-bit).
//  CopyIndex: 8-bit indexes, taken where m is nonzero.
//  CopyNibbles, CopyBits: 4- and 1-bit indexes packed as the image stores them (the high
//  nibble and the most significant bit first), taken where m is nonzero; picture and
//  destination may start in different halves of a byte; other pixels keep their bits.
using RowFn = void (*)(uint8_t* dst, const uint8_t* pic, const uint8_t* mask, int dstX, int picX, int count);
void Blend24(uint8_t* dst, const uint8_t* pic, const uint8_t* mask, int dstX, int picX, int count);
void BlendGrey(uint8_t* dst, const uint8_t* pic, const uint8_t* mask, int dstX, int picX, int count);
void CopyIndex(uint8_t* dst, const uint8_t* pic, const uint8_t* mask, int dstX, int picX, int count);
void CopyNibbles(uint8_t* dst, const uint8_t* pic, const uint8_t* mask, int dstX, int picX, int count);
void CopyBits(uint8_t* dst, const uint8_t* pic, const uint8_t* mask, int dstX, int picX, int count);
// The function for an image kind (1, 2, 4, 8, 16); null for another value.
RowFn RowFunctionOfKind(int kind);

// Palette indexes (one byte each) packed into a 1- or 4-bit row from column x on, so that
// index i lands at column x + i (1 bit: any nonzero index sets the bit).
void PackIndexes(int bits, const uint8_t* indexes, int count, uint8_t* row, int x);

// The part of a w x h picture centred at image point (cx, cy) that lies inside an
// iw x ih image. Image rows count from the bottom: `top` is the lowest row written,
// `bottom` one above the highest. The picture's column sx and bitmap row sy (bitmaps are
// bottom-up too) meet image column `left` and row `top`. Empty when nothing overlaps.
struct Placement {
    int left = 0, top = 0, right = 0, bottom = 0;
    int sx = 0, sy = 0;
    bool empty() const { return right <= left || bottom <= top; }
};
Placement PlaceAtCentre(int cx, int cy, int w, int h, int iw, int ih);

// A screen frame of the preview: the picture (w x h screen pixels) centred at the client
// point (x, y), w/2 columns left of x and h - h/2 - 1 rows above y, cut to the area that
// shows the image; the destination in client coordinates and the matching source
// rectangle inside the screen-size picture.
struct Frame {
    int left = 0, top = 0, right = 0, bottom = 0;
    int srcLeft = 0, srcTop = 0, srcRight = 0, srcBottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
};
Frame FrameAt(int x, int y, int w, int h, int areaLeft, int areaTop, int areaRight, int areaBottom);

// Pixels of the screen copy of `pixels` image pixels at `zoom` image pixels per screen
// pixel, truncated toward zero.
inline int ScreenExtent(int pixels, double zoom) { return zoom > 0 ? int(pixels / zoom) : pixels; }

}  // namespace drag
