// The plain dab of the brush engine: a colour blended into the truecolor pixels of a
// rectangle of the image, weighted by the stroke's selection. Plain code over the pixel
// core's view, no windows.h.
#pragma once

#include <algorithm>
#include <cstdint>

#include "pixel/blend.h"
#include "pixel/rows.h"

// The colour into the pixels of `r` by the weights weightRow(y, x0, x1, out) gives for
// columns x0 .. x1 - 1 of row y (255: the colour, 0: the pixel as it was):
// (colour * w + pixel * (255 - w)) / 255. A view of another kind than truecolor is left
// as it is: its pixels are palette indexes or grey levels, not colours to blend.
template <class WeightRow>
void BlendColour(const pixel::ImageView& view, pixel::Rect r, pixel::Rgb colour, WeightRow&& weightRow)
{
    if (view.kind != pixel::kTrue)
        return;
    constexpr int kChunk = 512;
    uint8_t weights[kChunk];
    pixel::ForEachRow(view, r, [&](uint8_t* row, int y, int x, int n) {
        for (int x0 = x; x0 < x + n; x0 += kChunk) {
            const int count = std::min(kChunk, x + n - x0);
            weightRow(y, x0, x0 + count, weights);
            pixel::BlendColourRun(row + size_t(x0) * 3, weights, count, colour);
        }
    });
}
