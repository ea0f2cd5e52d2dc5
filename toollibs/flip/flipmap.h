// The flip tool's geometry: which source place each output place of the fragment comes
// from. Columns and rows are mirrored inside the fragment rectangle; places outside the
// working bounds get the background; a source place is clamped to the working rectangle
// after the offset of a fragment that starts left of or below the image is applied.
#pragma once

#include <cstdint>

namespace wendle {

struct FlipGeometry {
    int fragLeft, fragTop, fragWidth, fragHeight;  // the fragment rectangle in the source image
    // columnOffset: output columns left of the row hand-back's first one (the output
    // rectangle cut at the image's left edge); rowOffset: output top - fragment top.
    int columnOffset, rowOffset;
    int boundLeft, boundTop, boundRight, boundBottom;  // working bounds, source image places
    int workX, workY, workWidth, workHeight;       // the working rectangle in the rows' image
    int leftOffset, topOffset;                     // min(fragment left, 0), min(fragment top, 0)
    bool horizontal, vertical;
};

// The place of output row `row` or column: the source place in the source image and
// where to read it in the rows' image; inside false when the background goes there.
struct SourcePlace {
    bool inside;
    int imagePlace;  // source image column or row (for the selection's shape)
    int readPlace;   // column or row in the rows' image
};

// row: an image row of the output; column: an index into the row hand-back.
SourcePlace SourceRowOf(const FlipGeometry& g, int row);
SourcePlace SourceColumnOf(const FlipGeometry& g, int column);

// The columns of a row hand-back n wide: readColumns[j] the column to read or -1 for
// the background, imageColumns[j] the source image column (for the shape test).
void BuildColumns(const FlipGeometry& g, int n, int32_t* readColumns, int32_t* imageColumns);

}  // namespace wendle
