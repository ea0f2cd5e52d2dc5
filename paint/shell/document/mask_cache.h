// The selection mask the brush tools paint through: an 8-bit image of the selection with
// its edge smoothed by the edge hiding degree.
#pragma once

#include "qdfrg.h"
#include "qdwa.h"

// Edge value the mask is smoothed with for edge hiding degree `degree` (0, 5, 10, 20):
// 0 means no mask; an inverted selection takes the degree itself, a plain one 2d + 1
// except that 5 stays 5.
int SelectionMaskEdge(int degree, bool inverted);

// Builds the mask of `selection` (null: the whole image of width x height, unsmoothed)
// with edge value `edge`: 255 inside, 0 outside, graded along the edge, over the
// selection's bounding rectangle. Null when something cannot be made.
WA* BuildSelectionMask(LPFRG selection, int width, int height, int edge);
