// The text overlay's pixel work without windows: the shadow mask made from the text's
// coverage mask and blurred, the text and its shadow composited into an image of any
// kind, the coverage read from the rows the text was drawn into, and the image under the
// overlay put back from its copy before the text.
//
// Rectangles are in image coordinates with rows counted upward from the bottom row: `top`
// is the lower edge, `bottom` the upper edge (exclusive). Masks hold one byte of coverage
// (0..255) per pixel, row 0 lying on the rectangle's lower edge.
#pragma once

#include <cstdint>

#include "pixel/view.h"

namespace overlay {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

Rect Union(const Rect& a, const Rect& b);

// The shadow's rectangle: the text rectangle grown by smooth/2 on the left and lower
// edges and by (smooth+1)/2 on the right and upper ones, then shifted (y upward).
Rect ShadowRect(const Rect& text, int smooth, int shiftX, int shiftY);

// Fills `shadow` (shadowW x shadowH, zeroed by the caller) with the coverage mask
// (maskW x maskH) placed smooth/2 in from the lower left, then blurs it.
void BuildShadowMask(const uint8_t* coverage, int maskW, int maskH, uint8_t* shadow, int shadowW, int shadowH,
                     int smooth);
// The shadow's blur for a smoothing of 2 and more (below: unchanged): the neighbour's
// weight A = 8 * smooth / 99 in eighths (1..8), a forward and a backward pass along each
// row, then down and up each column (row 0 is left as the row pass made it).
void BlurShadow(uint8_t* shadow, int w, int h, int smooth);

struct CompositeJob {
    Rect affected;               // everything written lies inside it
    const uint8_t* coverage = nullptr;
    Rect text;                   // where the coverage mask lies
    int maskW = 0, maskH = 0;
    const uint8_t* shadow = nullptr;   // null: no shadow
    Rect shadowRect;
    int shadowW = 0, shadowH = 0;
    pixel::Rgb paint{0, 0, 0};
    pixel::Rgb shadowColour{92, 92, 92};
    int paintIndex = 0;          // palette index (paletted kinds) or grey level
    int paperIndex = 0;
};

// Shadow and text into `image` over the affected rectangle clipped to the image. The
// shadow blends with `before` (the image before the text): paletted kinds take the paper
// index where the shadow reaches 128, grey blends toward the paper level, truecolor
// toward the shadow colour. The text then blends over that: paletted kinds take the paint
// index where the coverage reaches 128, grey and truecolor mix by coverage.
void Composite(const pixel::ImageView& before, const pixel::ImageView& image, const CompositeJob& job);

// The text's coverage mask (drawn.width x drawn.height bytes, row for row as the drawn
// rows) from the truecolor rows the text was drawn into: drawn `dark` (black on white) a
// pixel's coverage is 255 less its blue byte, else (white on black) its blue byte.
void CoverageFromDrawn(const pixel::ImageView& drawn, bool dark, uint8_t* coverage);

// Copies the bytes holding the pixels of `area` (clipped to the image; for 1- and 4-bit
// rows the partly covered first and last bytes too) from `before` to `image`.
void RestoreArea(const pixel::ImageView& before, const pixel::ImageView& image, const Rect& area);

}  // namespace overlay
