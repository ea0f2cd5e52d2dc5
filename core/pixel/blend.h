// Blending a colour into truecolor rows by per-pixel weights: the inner loop of dabs,
// fills through a selection and every other "paint this colour this much" work. Exact
// integer results (the quotient of a division by 255 rounded down) without a division,
// several pixels at a time where the processor allows.
#pragma once

#include <cstdint>

#include "view.h"

namespace pixel {

// x / 255 rounded down, for 0 <= x <= 255 * 255.
constexpr int Div255(int x) { return (x + 1 + (x >> 8)) >> 8; }

// n truecolor pixels (blue, green, red bytes) at px take the colour by the weights w:
// each channel becomes (colour * w + channel * (255 - w)) / 255, rounded down. A weight of
// 0 leaves the pixel as it was, 255 sets the colour.
void BlendColourRun(uint8_t* px, const uint8_t* w, int n, Rgb colour);

}  // namespace pixel
