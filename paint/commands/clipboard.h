// What the clipboard commands share with the rest of the program.
#pragma once

#include "qdfrg.h"
#include "qdwa.h"

// The 8-bit coverage image of a fragment mask (255 inside, 0 outside) with the edge
// smoothed over `degree` pixels: the mask's own image (a reference of its own) when the
// degree is 0 or a smoothed copy cannot be made. The caller releases it.
WA* MakeSmoothedMaskImage(LPFRG mask, int degree);
