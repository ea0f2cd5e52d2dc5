// Drawing the rubber mesh and the warp grid over a preview: while a drag is under way the
// lines are inverted (drawing twice erases them), otherwise stepped in an 8 x 8 pattern
// brush. The paint program's preview window class and the distortion module's editors
// draw with these.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/meshgeom.h"

namespace qdf {

// The two stripe patterns: the mesh of the paint program's preview class, and the one of
// the module's editors and of every grid.
extern const WORD kSparseStripes[8];  // CC 00 66 00 33 00 99 00
extern const WORD kStripes[8];        // CC 66 33 99 CC 66 33 99

// The nine inner columns and rows of an 11 x 11 mesh.
void DrawMesh(HDC dc, const MeshPoint* points, bool dragging, const WORD (&pattern)[8]);

// The control-point grid over `area`: rows, then columns, as curves through their points;
// handles of 9 x 9 in the column pass (not while dragging). `lastAlways`: the last segment
// of each curve is drawn even when it lies outside; `clip` limits the drawing when given.
struct GridLayout {
    RECT area;
    int columns, rows;
    const int32_t* offsets;  // pairs x, y at c + r * columns
};
void DrawGrid(HDC dc, const GridLayout& grid, bool dragging, bool lastAlways, const RECT* clip);

}  // namespace qdf
