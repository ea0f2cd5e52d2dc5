/*
 * Computes the points of a warp mesh and of an adjustable grid in whole pixels. ComputeMesh
 * spreads one pull over the mesh with a weight per axis from MeshFallOff, where 4096 stands for
 * the full pull. GridPoint places evenly spaced points plus stored offsets, and FindGridPoint
 * searches those same positions for a hit. SegmentAxis uses SegmentOffset to run a smooth curve
 * through neighbouring offsets. The functions keep no state between calls.
 */
#include "core/meshgeom.h"

#include "core/state.h"

namespace qdf {

// Tests the pulled point first, so it gets full weight even on an edge, where MeshFallOff gives 0.
int32_t FallOff(int64_t p, int64_t E, int64_t t)
{
    if (p == t)
        return 4096;
    return MeshFallOff(p, E, t);
}

int32_t MeshFallOff(int64_t p, int64_t E, int64_t t)
{
    // The edges stay where they are, also when the pull starts on one of them.
    if (p <= 0 || p >= E)
        return 0;
    // The weight rises from 0 at the edge to 4096 at t, and the other side mirrors it towards E.
    // With t = 50 and p = 25 it is 625 / 1250, or 2048.
    if (p < t) {
        const int64_t num = p * p, den = p * p + (t - p) * (t - p);
        return den ? MulDiv(4096, num, den) : 0;
    }
    const int64_t num = (p - E) * (p - E);
    int64_t den = (t - p) * (t - p) + num;
    if (den == 0)
        den = 1;
    return MulDiv(4096, num, den);
}

void ComputeMesh(int left, int top, int mx, int my, int ax, int ay, int dx, int dy, MeshPoint out[kMeshLines * kMeshLines])
{
    // A pull that starts on an edge pulls a point that stays: nothing moves.
    const bool pinnedX = ax <= 0 || ax >= mx, pinnedY = ay <= 0 || ay >= my;
    int32_t cw[kMeshLines], rw[kMeshLines];
    for (int i = 0; i < kMeshLines; ++i) {
        cw[i] = pinnedX ? 0 : MeshFallOff(int64_t(i) * mx / 10, mx, ax);
        rw[i] = pinnedY ? 0 : MeshFallOff(int64_t(i) * my / 10, my, ay);
    }
    for (int k = 0; k < kMeshLines; ++k)
        for (int l = 0; l < kMeshLines; ++l) {
            MeshPoint& p = out[k * kMeshLines + l];
            // The weights of both axes multiply, so a pinned axis stops movement in x and y alike.
            // A dx of 100 with both weights 2048 moves the point by 50, then halved to 25.
            p.x = left + int(int64_t(l) * mx / 10) + int(int64_t(rw[k]) * (int64_t(dx) * cw[l] / 4096) / 4096);
            p.y = top + int(int64_t(k) * my / 10) + int(int64_t(rw[k]) * (int64_t(dy) * cw[l] / 4096) / 4096);
        }
}

MeshPoint GridPoint(int left, int top, int width, int height, int columns, int rows, int c, int r,
                    const int32_t* offsets)
{
    // Dividing by columns + 1 keeps the points inside the area: width 400 with 3 columns puts
    // column 0 at 100. Column -1 and column 3 give the borders, which take no offset.
    MeshPoint p{left + int(int64_t(c + 1) * width / (columns + 1)), top + int(int64_t(r + 1) * height / (rows + 1))};
    if (offsets && c >= 0 && c < columns && r >= 0 && r < rows) {
        p.x += offsets[2 * (c + r * columns)];
        p.y += offsets[2 * (c + r * columns) + 1];
    }
    return p;
}

int32_t FindGridPoint(int left, int top, int width, int height, int columns, int rows, const int32_t* offsets, int x,
                      int y)
{
    // The first point in row order whose 9 by 9 pixel square holds x, y wins. The column goes in
    // the low 16 bits and the row in the high ones: column 2, row 1 gives 65538.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const MeshPoint p = GridPoint(left, top, width, height, columns, rows, c, r, offsets);
            if (x >= p.x - 4 && x <= p.x + 4 && y >= p.y - 4 && y <= p.y + 4)
                return int32_t(uint32_t(uint16_t(c)) | (uint32_t(uint16_t(r)) << 16));
        }
    return -1;
}

// Cubic from o1 at t = 0 to o2 at t = 100, with end slopes taken from the outer neighbours so that
// adjoining segments meet without a kink. Offsets 0, 0, 10, 0 at t = 50 give 5.625, cut to 5.
int SegmentOffset(int o0, int o1, int o2, int o3, int t)
{
    const double g = (o2 - o0) * 0.005;
    const double h = ((o2 - o1) * 0.03 - (o3 - o1) * 0.005 - 2 * g) * 0.01;
    const double u = ((o2 - o1) - 10000 * h - 100 * g) * 0.000001;
    return int(o1 + t * (g + t * (h + t * u)));
}

void SegmentAxis(int b1, int b2, int o0, int o1, int o2, int o3, int out[10])
{
    for (int s = 1; s <= 9; ++s)
        out[s - 1] = b1 + (b2 - b1) * s / 10 + SegmentOffset(o0, o1, o2, o3, 10 * s);
    // The end point is set directly, so truncating the curve cannot shift it by a pixel. The start
    // point b1 + o1 is not written.
    out[9] = b2 + o2;
}

}  // namespace qdf
