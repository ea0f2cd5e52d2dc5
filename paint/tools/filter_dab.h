// The filtering brushes' pixel work, free of windows: where the square under the brush
// lies in the image, and putting the filtered square back through the stroke's selection.
#pragma once

#include "brush_core.h"

namespace brush {

// The square a filter dab works on: a size x size square at the dab's corner, shifted
// into the image instead of cut, and no larger than the image.
struct FilterSquare {
    int x = 0, y = 0, width = 0, height = 0;
};
FilterSquare FilterDabSquare(int dabLeft, int dabTop, int size, int imageWidth, int imageHeight);

// Writes `dab` (from its lowest row and first column) into `image` at (sq.x, sq.y), sq's
// size: whole pixels where the selection weight is 255, (live (255 - m) + dab m) / 255
// per byte where it is between, nothing where it is 0. Both views of one kind (grey or
// truecolor).
void PutFilterDab(const ImageRows& dab, const ImageRows& image, const StrokeMask& mask, const FilterSquare& sq);

}  // namespace brush
