// Source places of the flip tool's output rows and columns.
#include "flipmap.h"

namespace wendle {

namespace {

// Turns an output row or column into two places: one in the source image, tested against the
// bounds, and one in the rows' image, clamped so that it can be read.
int Clamp(int v, int limit)
{
    if (v < 0)
        return 0;
    return v > limit ? limit : v;
}

}  // namespace

SourcePlace SourceRowOf(const FlipGeometry& g, int row)
{
    int f = row - g.fragTop - g.rowOffset;
    // In a fragment of height 5, f = 0 becomes 4.
    if (g.vertical)
        f = g.fragHeight - f - 1;
    int y = f + g.fragTop;
    if (y < g.boundTop || y >= g.boundBottom || g.workHeight <= 0)
        return {false, y, -1};
    // With fragTop and topOffset both -3, f = 3 gives y = 0 and read place workY.
    return {true, y, g.workY + Clamp(f + g.topOffset, g.workHeight - 1)};
}

SourcePlace SourceColumnOf(const FlipGeometry& g, int column)
{
    int s = g.horizontal ? g.fragWidth - column - g.columnOffset - 1 : column + g.columnOffset;
    int x = s + g.fragLeft;
    if (x < g.boundLeft || x >= g.boundRight || g.workWidth <= 0)
        return {false, x, -1};
    return {true, x, g.workX + Clamp(s + g.leftOffset, g.workWidth - 1)};
}

void BuildColumns(const FlipGeometry& g, int n, int32_t* readColumns, int32_t* imageColumns)
{
    for (int j = 0; j < n; ++j) {
        SourcePlace p = SourceColumnOf(g, j);
        readColumns[j] = p.inside ? p.readPlace : -1;
        imageColumns[j] = p.imagePlace;
    }
}

}  // namespace wendle
