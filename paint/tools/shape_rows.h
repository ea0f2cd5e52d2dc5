// The pixel and geometry work of the line, curve, shape and pen tools, free of windows:
// the Shift constraints of a drag, the ellipse of a box (inside test and outline walk),
// the rows of dabs that fill a shape, the even-odd mask of a polygon and the solid fills
// and pen dabs per image kind.
#pragma once

#include <cstdint>
#include <vector>

#include "brush_core.h"

namespace shape {

using brush::u8;

struct Point {
    int x, y;
};

// A line drag with Shift: the end moves onto the horizontal or the vertical through the
// start, whichever is nearer (equal distances: the horizontal).
Point ConstrainLine(Point start, Point p);
// A box drag with Shift: the corner moves to make a square whose side is the smaller
// delta's magnitude, both offsets with that delta's sign (equal magnitudes: dy's).
Point ConstrainSquare(Point start, Point p);

// (px, py) lies in the ellipse inscribed in the box spanned by (x0, y0) and (x1, y1);
// boxes narrower or lower than 2 pixels hold no point.
bool InEllipse(int x0, int y0, int x1, int y1, int px, int py);

// The outline of the ellipse inscribed in the box: four quarter arcs, each from the middle
// of one side through a corner to the middle of the next.
void WalkEllipseOutline(int x0, int y0, int x1, int y1, brush::ArcPoint point, void* data);

// Rows of dabs filling the box spanned by S and E with a brush of w x h and the spacing
// divisor: rows `step` apart starting one step in from the lower edge and stopping a step
// before the upper one, each from `inset` in from the left to `inset` in from the right.
struct DabRows {
    int step = 1, inset = 1;
    int first = 0, last = -1;   // rows first, first + step, ... while <= last
    int left = 0, right = -1;   // columns, both inclusive
    int span = 0;               // |E.y - S.y|: the progress total
};
DabRows PlanDabRows(Point s, Point e, int brushW, int brushH, int divisor);
// The rows and columns of `rows` whose dabs can reach an image of width x height: rows
// still on their step, the rest of the plan unchanged (a box reaching far past the image
// lays no dab there).
DabRows ClipDabRows(DabRows rows, int width, int height, int brushW, int brushH);

// The even-odd (alternate) interior of the closed polygon through the points over the
// box left..right x top..bottom (inclusive), one byte per pixel: 255 inside, 0 outside.
// Row r of `out` is image row top + r. Pixels are inside when their centre is, with the
// polygon drawn upside down (y' = bottom - y) and its right and lower edges left out.
std::vector<u8> PolygonMask(const std::vector<Point>& points, int left, int top, int right, int bottom);

// Fill weights of the ellipse and the polygon: 255 where the pixel is selected (any
// weight) and inside the shape, else 0, for columns x0 .. x1 - 1 of row y.
void EllipseWeights(const brush::StrokeMask& selection, int bx0, int by0, int bx1, int by1, int y, int x0, int x1,
                    u8* out);
// `mask` is PolygonMask's over the box whose lower left is (left, top), `width` wide.
void PolygonWeights(const brush::StrokeMask& selection, const u8* mask, int left, int top, int width, int y, int x0,
                    int x1, u8* out);

// How a colour goes into an image of each kind, for the solid fills and the pen.
struct PaintRule {
    int kind = 0;              // pixel::Kind of the image
    u8 r = 0, g = 0, b = 0;    // the colour (truecolor images)
    u8 grey = 0;               // the value written into grey images
    u8 index = 0;              // the palette index of paletted images
    brush::ByteView paper;     // texture; empty: none
    int trueGain = 1;          // truecolor texture weight min(gain * (255 - t), 255)
    int paletteCut = 191;      // paletted pixels with texture are set only where t < cut
};

// Paints columns x0 .. x1 - 1 of image row y with weights w (one per column, the
// selection weight of the rectangle fill, or 255/0 inside/outside for the others):
// truecolor and grey blend (colour * L + old * (255 - L)) / 255 where the weight is not 0,
// L being the weight through the texture; paletted pixels take the index where the weight
// is 255 (and the texel is below the cut). Columns outside the image are skipped.
void PaintRow(const pixel::ImageView& image, int y, int x0, int x1, const u8* w, const PaintRule& rule);

// Fills rows top .. rowsEnd - 1, columns left .. columnsEnd - 1 of the image by `rule`
// with the weights that weightRow(y, x0, x1, out) gives, asking progress(y - top, total)
// before each row; false as soon as progress answers 0 (cancelled: the rows before stay
// painted, the caller puts the image back).
using WeightRowFn = void (*)(int y, int x0, int x1, u8* out, void* data);
using ProgressFn = int (*)(int position, int total, void* data);
struct FillArea {
    int top = 0, rowsEnd = 0, left = 0, columnsEnd = 0, total = 0;
};
bool FillRows(const pixel::ImageView& image, const FillArea& area, const PaintRule& rule, WeightRowFn weightRow,
              void* weightData, ProgressFn progress, void* progressData);

}  // namespace shape
