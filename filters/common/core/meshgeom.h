// Geometry of the rubber mesh and the warp grid drawn over the distortion previews: the
// fall-off profile, the 11 x 11 mesh pulled by one drag, the control-point grid with its
// hit test, the curved grid segments through bent points, and the runs of a stepped line.
// Window-free: the preview window class of the paint program, the module's mesh and grid
// editors and the tests share it.
#pragma once

#include <cstdint>

namespace qdf {

struct MeshPoint {
    int x, y;
};

// Weight of position p on an axis of extent E pulled at target t, in 1/4096: 4096 at the
// target, falling to 0 at both ends. The engine's form counts p = t as 4096.
int32_t FallOff(int64_t p, int64_t E, int64_t t);
// The form the drawn mesh uses: p < t as above, otherwise (p - E)^2 / ((t - p)^2 + (p - E)^2)
// with a zero denominator taken as 1; 0 at both ends whatever the target.
int32_t MeshFallOff(int64_t p, int64_t E, int64_t t);

constexpr int kMeshLines = 11;  // 11 x 11 points, 10 x 10 cells
// The mesh over an area of extents (mx, my) at (left, top), anchor (ax, ay), drag (dx, dy):
// point (k, l) at out[k * 11 + l] = (left + l mx / 10 + rw[k] (dx cw[l] / 4096) / 4096,
// top + k my / 10 + rw[k] (dy cw[l] / 4096) / 4096). An anchor on an edge moves nothing.
void ComputeMesh(int left, int top, int mx, int my, int ax, int ay, int dx, int dy, MeshPoint out[kMeshLines * kMeshLines]);

// The control-point grid over a rectangle: point (c, r) for c in -1 .. columns and r in
// -1 .. rows (the edges), offset by offsets[c + r * columns] (pairs x, y) inside the grid.
MeshPoint GridPoint(int left, int top, int width, int height, int columns, int rows, int c, int r,
                    const int32_t* offsets);
// The control point whose 9 x 9 box (point - 4 .. point + 4) holds (x, y), rows first:
// column in the low word, row in the high word; -1 when none.
int32_t FindGridPoint(int left, int top, int width, int height, int columns, int rows, const int32_t* offsets, int x,
                      int y);

// The offset at t (0..100) of a segment from offset o1 to o2 with o0 before and o3 after:
// a cubic whose end slopes are half the differences of the neighbours (truncated).
int SegmentOffset(int o0, int o1, int o2, int o3, int t);
// The ten points of a segment from base position b1 to b2 with offsets o0..o3 (one axis):
// points at t = 10, 20 .. 90, then b2 + o2.
void SegmentAxis(int b1, int b2, int o0, int o1, int o2, int o3, int out[10]);

// The straight runs of a stepped line from (x0, y0) to (x1, y1) (ends included): each run
// is a row or column span (x, y, width, height) handed to run().
template <class Run>
void LineRuns(int x0, int y0, int x1, int y1, Run&& run)
{
    const int dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = y1 > y0 ? y1 - y0 : y0 - y1;
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    if (dx >= dy) {
        // Horizontal runs: one per row the line passes.
        int err = dx / 2, start = x0, x = x0, y = y0;
        for (int i = 0; i <= dx; ++i) {
            const bool last = i == dx;
            int nx = x + sx, ny = y;
            err -= dy;
            if (err < 0) {
                ny += sy;
                err += dx;
            }
            if (last || ny != y) {
                const int a = start < x ? start : x, b = start < x ? x : start;
                run(a, y, b - a + 1, 1);
                start = nx;
            }
            x = nx;
            y = ny;
        }
    } else {
        int err = dy / 2, start = y0, x = x0, y = y0;
        for (int i = 0; i <= dy; ++i) {
            const bool last = i == dy;
            int nx = x, ny = y + sy;
            err -= dx;
            if (err < 0) {
                nx += sx;
                err += dy;
            }
            if (last || nx != x) {
                const int a = start < y ? start : y, b = start < y ? y : start;
                run(x, a, 1, b - a + 1);
                start = ny;
            }
            x = nx;
            y = ny;
        }
    }
}

}  // namespace qdf
