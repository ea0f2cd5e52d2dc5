// Scanline rasterisers of the fragment shapes, row combination and the smoothed-edge
// ramp, working on plain 8-bit coverage rows. Image coordinates: y counts from the bottom
// and a pixel belongs to a shape when its centre does.
#pragma once

#include <cstdint>
#include <vector>

namespace qdfrg {

struct Pt {
    int x, y;
};

// x, y, width, height; empty when a side is not positive.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};
Box Intersect(const Box& a, const Box& b);
Box Union(const Box& a, const Box& b);   // an empty side is ignored
// x, y, width, height with negative sizes read from the other side.
Box Normalised(long long x, long long y, long long w, long long h);

// Writable coverage rows over a box: rows[i] is image row box.y + i, byte j is column
// box.x + j.
struct Raster {
    Box box;
    uint8_t* const* rows = nullptr;
};

// Sets the covered pixels of the raster to 255; pixels outside the shape keep their value.
void DrawRect(const Raster& r, const Box& rect);
void DrawEllipse(const Raster& r, const Box& rect);
void DrawPolygon(const Raster& r, const Pt* pts, int count);   // even-odd, any shape

// The columns lo..hi of an ellipse's row (the ellipse inscribed in rect); false when the
// row holds none.
bool EllipseSpan(const Box& rect, int row, int* lo, int* hi);
bool PointInEllipse(const Box& rect, int x, int y);
bool PointInPolygon(const Pt* pts, int count, int x, int y);
// Bounding box of the pixels a polygon can cover.
Box PolygonBox(const Pt* pts, int count);

// dst = dst (op) src over dst's box, src taken as 0 outside its box (255 when
// srcInverted, which also reads src as 255 - value). Ops: add (max), subtract
// (min(dst, 255 - src)), intersect (min).
enum class Op { Add, Subtract, Intersect };
void Combine(const Raster& dst, const Raster& src, bool srcInverted, Op op);
void InvertRows(const Raster& r);
void Fill(const Raster& r, uint8_t value);

// The smoothed edge of a coverage raster (inside: value >= 128; outside the raster counts
// as outside): out[i * w + j] for row i, column j is 255 outside the shape, 0 inside it
// deeper than edge pixels, and between those falls with the distance from the outside, a
// pixel at distance d (1 for a neighbour of the outside) taking 255 * (edge + 1 - d) /
// (edge + 1). Edge is limited to 0..254.
void SmoothEdgeMap(const uint8_t* const* rows, int w, int h, int edge, std::vector<uint8_t>& out);

}  // namespace qdfrg
