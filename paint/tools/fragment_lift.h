// Lifting the selected part of an image as a picture with a coverage mask, cutting the
// lifted area out with the paper colour, and an image of a lifted picture alone on paper:
// the Move Fragment tool's work on images, apart from its windows.
#pragma once

#include <windows.h>

#include "fragment_rows.h"
#include "qdfrg.h"
#include "qdwa.h"
#include "win/global_block.h"

struct LiftedFragment {
    win::GlobalBlock picture;   // packed bitmap at the image's own depth
    win::GlobalBlock mask;      // packed 8-bit bitmap, coverage 0..255, grey table
    LPFRG fragment = nullptr;   // what was lifted, placed where it was lifted (owned)
    RECT rect = {0, 0, 0, 0};   // the lifted rectangle in image coordinates
    int width = 0, height = 0;

    LiftedFragment() = default;
    ~LiftedFragment() { Clear(); }
    LiftedFragment(const LiftedFragment&) = delete;
    LiftedFragment& operator=(const LiftedFragment&) = delete;
    void Clear();
};

// Lifts the part of `image` that `selection` selects, cut to the image: an inverted
// selection lifts the whole image minus its shape. With an edge hiding degree other than
// 0 the mask's edge is softened over that many pixels inside the shape. FALSE, with
// `out` cleared, without a selection or when memory is short.
BOOL LiftFragment(WA* image, LPFRG selection, int edgeDegree, LiftedFragment* out);

// The paper colour for an image's kind: the given palette index when it is one of the
// image's entries, else the entry nearest to the colour (grey: its brightness).
frag::Paper PaperFor(const WA* image, COLORREF colour, int index);

// Fills the lifted area of `image` (changed in place) with the paper through the lifted
// coverage. FALSE when the image cannot be written.
BOOL CutOutFragment(WA* image, const LiftedFragment& lifted, const frag::Paper& paper);

// A new image of the picture alone: the paper colour outside the mask, the picture
// merged in through it. Null when the picture cannot be read.
WA* PictureOnPaper(HGLOBAL picture, HGLOBAL mask, COLORREF paper, int paperIndex);
