/*
 * Breaks mesh and grid lines into short pieces and paints each through Line, which inverts or
 * fills according to `dragging`. DrawMesh joins the given points directly, while DrawGrid goes
 * through Segment, which finds positions and offsets with Grid and gets the curved pieces from
 * SegmentAxis. Both entry points save the DC, select their own brush and restore the DC before
 * that brush is destroyed; the pen stays the caller's.
 */
#include "frame/meshdraw.h"

#include "win/gdi.h"

namespace qdf {

// Rows of a one-bit bitmap are word-aligned, so each row of 8 pixels takes a whole WORD, with its
// pixels in the low byte.
const WORD kSparseStripes[8] = {0xCC, 0x00, 0x66, 0x00, 0x33, 0x00, 0x99, 0x00};
const WORD kStripes[8] = {0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99};

namespace {

win::GdiObject<HBRUSH> PatternBrush(const WORD (&rows)[8])
{
    // The brush does not depend on the bitmap once created, so `bits` may be freed on return.
    win::GdiObject<HBITMAP> bits(CreateBitmap(8, 8, 1, 1, rows));
    return win::GdiObject<HBRUSH>(CreatePatternBrush(bits));
}

// Straight and inverting while dragging, else stepped in the selected brush.
void Line(HDC dc, const MeshPoint& a, const MeshPoint& b, bool dragging)
{
    if (dragging) {
        MoveToEx(dc, a.x, a.y, nullptr);
        // LineTo leaves out the end point, so joined pieces do not invert their shared pixel twice
        // and leave a gap.
        LineTo(dc, b.x, b.y);
        return;
    }
    // PATCOPY ignores the R2_NOT mode the callers set, so these runs are painted with the brush,
    // not inverted.
    LineRuns(a.x, a.y, b.x, b.y, [dc](int x, int y, int w, int h) { PatBlt(dc, x, y, w, h, PATCOPY); });
}

struct Grid {
    const GridLayout& g;
    MeshPoint At(int c, int r) const
    {
        return GridPoint(g.area.left, g.area.top, g.area.right - g.area.left, g.area.bottom - g.area.top, g.columns,
                         g.rows, c, r, g.offsets);
    }
    bool Inside(int c, int r) const { return c >= 0 && c < g.columns && r >= 0 && r < g.rows; }
    // Points outside the grid count as unmoved, which lets Segment ask for neighbours beyond the
    // edge without reading past `offsets`.
    int Off(int c, int r, int axis) const { return Inside(c, r) ? g.offsets[2 * (c + r * g.columns) + axis] : 0; }
};

bool InRect(const RECT& r, const MeshPoint& p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The segment from point i to i + 1 of a row (alongRow) or column.
void Segment(HDC dc, const Grid& grid, bool alongRow, int line, int i, bool last, bool dragging, bool lastAlways)
{
    auto at = [&](int k) { return alongRow ? grid.At(k, line) : grid.At(line, k); };
    auto off = [&](int k, int axis) { return alongRow ? grid.Off(k, line, axis) : grid.Off(line, k, axis); };
    const MeshPoint a = at(i), b = at(i + 1);
    const RECT& rc = grid.g.area;
    // The last two tests catch a segment that crosses the area with both ends outside: with top 0
    // and bottom 100, y from 150 to -20 passes, y from 150 to 120 does not.
    const bool visible = InRect(rc, a) || InRect(rc, b) || (rc.top < a.y && b.y < rc.bottom) ||
                         (rc.top < b.y && a.y < rc.bottom);
    if (!visible && !(last && lastAlways))
        return;
    int o[2][4];
    bool flat = true;
    for (int axis = 0; axis < 2; ++axis)
        for (int k = 0; k < 4; ++k) {
            // Slots 1 and 2 hold the offsets of the segment's own ends, slots 0 and 3 those of the
            // points before and after.
            o[axis][k] = off(i - 1 + k, axis);
            flat = flat && o[axis][k] == 0;
        }
    if (flat) {
        Line(dc, a, b, dragging);
        return;
    }
    int xs[10], ys[10];
    // The ends go in with their own offsets taken off, since SegmentAxis receives the offsets
    // separately.
    SegmentAxis(a.x - o[0][1], b.x - o[0][2], o[0][0], o[0][1], o[0][2], o[0][3], xs);
    SegmentAxis(a.y - o[1][1], b.y - o[1][2], o[1][0], o[1][1], o[1][2], o[1][3], ys);
    MeshPoint from = a;
    for (int s = 0; s < 10; ++s) {
        const MeshPoint to{xs[s], ys[s]};
        Line(dc, from, to, dragging);
        from = to;
    }
}

}  // namespace

void DrawMesh(HDC dc, const MeshPoint* m, bool dragging, const WORD (&pattern)[8])
{
    const int saved = SaveDC(dc);
    SetROP2(dc, R2_NOT);
    win::GdiObject<HBRUSH> brush = PatternBrush(pattern);
    SelectObject(dc, brush);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    for (int l = 1; l <= 9; ++l)
        for (int k = 0; k < 10; ++k)
            Line(dc, m[k * 11 + l], m[(k + 1) * 11 + l], dragging);
    for (int k = 1; k <= 9; ++k)
        for (int l = 0; l < 10; ++l)
            Line(dc, m[k * 11 + l], m[k * 11 + l + 1], dragging);
    RestoreDC(dc, saved);
}

void DrawGrid(HDC dc, const GridLayout& layout, bool dragging, bool lastAlways, const RECT* clip)
{
    if (layout.columns < 1 || layout.rows < 1 || !layout.offsets)
        return;
    const Grid grid{layout};
    const int saved = SaveDC(dc);
    SetROP2(dc, R2_NOT);
    win::GdiObject<HBRUSH> brush = PatternBrush(kStripes);
    SelectObject(dc, brush);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    if (clip)
        IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
    // Starting at -1 adds a piece before the first point and one after the last: 3 columns give 4
    // segments per row.
    for (int r = 0; r < layout.rows; ++r)
        for (int i = -1; i < layout.columns; ++i)
            Segment(dc, grid, true, r, i, i == layout.columns - 1, dragging, lastAlways);
    for (int c = 0; c < layout.columns; ++c) {
        for (int i = -1; i < layout.rows; ++i)
            Segment(dc, grid, false, c, i, i == layout.rows - 1, dragging, lastAlways);
        if (!dragging)
            for (int r = 0; r < layout.rows; ++r) {
                const MeshPoint p = grid.At(c, r);
                // Centred on the point: x = 50 covers pixels 46 to 54.
                PatBlt(dc, p.x - 4, p.y - 4, 9, 9, PATCOPY);
            }
    }
    RestoreDC(dc, saved);
}

}  // namespace qdf
