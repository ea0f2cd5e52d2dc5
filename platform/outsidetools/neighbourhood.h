// The named neighbourhood filters (sharpen, smooth, edges, minimum, maximum, background
// cleaning, median) on grey or blue-green-red planes, one output row at a time.
#pragma once

#include "plane.h"

namespace qdnamed {

enum class FilterOp { Sharpen, SharpenMore, Smooth, Outline, Minimum, Maximum, CleanBackground, Median };

constexpr int kMaxFilterSize = 31;

// Filters columns x0 .. x0 + count - 1 of row y of `src` over a window of w x h pixels
// (edges repeat the outermost pixels) into `out`, channels bytes per pixel.
void FilterRow(FilterOp op, const Plane& src, int w, int h, int y, int x0, int count, uint8_t* out);

}  // namespace qdnamed
