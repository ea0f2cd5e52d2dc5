// The brush engine's pixel work (Automatic brush and Oil paint): the 32 by 32 brush shapes,
// the masks scaled and rotated to the brush size, dab placement and painting, the
// gradient that chooses a mask per dab, and Oil paint's sharpening relief.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "artengine.h"
#include "rnd.h"

namespace zenbor {

constexpr int kShapeSide = 32;
constexpr int kShapeBytes = kShapeSide * kShapeSide;
constexpr int kBrushEllipse = 25000, kBrushCross = 25001, kBrushRectangle = 25002, kBrushFirstBitmap = 25003,
              kBrushLast = 25009;
constexpr int kAutoAngles = 30;  // masks for 0, 6, ... 174 degrees
constexpr int kMaxBrush = 100;   // the largest brush size (larger ones are made this size)

// A generated shape (ellipse, cross, rectangle) into 32 rows of 32 mask bytes (0 paints,
// 255 keeps the image); row r at shape + 32 r.
void GenerateShape(int type, int edge, int aspect, uint8_t* shape);
// The shape of a brush bitmap: a packed device-independent bitmap of 32 by 32 8-bit
// pixels (rows as stored), every byte inverted so that white paints. False when the
// bitmap is not of that form.
bool ShapeFromDib(const uint8_t* dib, size_t size, uint8_t* shape);
// The shape scaled to size x size and turned by `degrees`, bilinear, 255 outside.
void ScaleMask(const uint8_t* shape, int size, int degrees, uint8_t* mask);
// The mask index (0..29) of the gradient over rows 1.. and columns 1.. of the area
// (x, y, w, h) of `in`, its rows top first; 15 (90 degrees) when there is no gradient.
int GradientIndex(const pixel::ImageView& in, int planes, int x, int y, int w, int h);
// Oil paint's relief on a row: pixel x (0 .. width - 4) becomes 2 v(x) - v(x + 3) per
// plane, in place from the left.
void OilReliefRow(uint8_t* row, int width, int planes);

// Pixels reachable for a dab: `in` and `out` hold the pass's pixel (x, y) at
// TopRow(y - oy), column x - ox.
struct Canvas {
    pixel::ImageView in, out;
    int planes = 0;
    int ox = 0, oy = 0;
    const uint8_t* In(int x, int y) const { return in.TopRow(y - oy) + ptrdiff_t(x - ox) * planes; }
    uint8_t* Out(int x, int y) const { return out.TopRow(y - oy) + ptrdiff_t(x - ox) * planes; }
};

// A dab as it will be painted: where, the pixels it may change, and what it paints with
// (both taken from the input, which the dabs never change).
struct DabPlan {
    int x = 0, y = 0;  // top-left of the size x size dab
    Area paint;        // pixels it may change
    uint8_t mask = 0;  // mask index
    uint8_t colour[4] = {};
};

// One brush: its parameters, masks and dab grid.
class Brush {
public:
    // size 4.., aspect, edge, angle in degrees, type 25000..25009, auto angle.
    Brush(int size, int aspect, int edge, int angle, int type, bool autoAngle);
    // Builds the masks from the 32 by 32 shape for pixels of `planes` bytes; false when out
    // of memory.
    bool Prepare(const uint8_t* shape, int planes);
    int size() const { return size_; }
    bool autoAngle() const { return auto_; }
    int type() const { return type_; }
    int edge() const { return edge_; }
    int aspect() const { return aspect_; }

    // The dab grid of an area: rows() x cols() cells (0 when the area is smaller than half
    // the brush), 2 rows() x 2 cols() dabs.
    void SetArea(const Area& area);
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // The next dab's top-left corner (four draws).
    void Place(Rnd& rnd, int* x, int* y) const;
    // The dab's rectangle clipped to the area; false when empty.
    bool Clip(int x, int y, Area* clip) const;
    // Plans the dab at (x, y) clipped to `clip`: the image run paints the clip without its
    // last row and column, the preview the whole dab inside the area without its last row
    // and column. The mask comes from the gradient of the clip's input (automatic angle),
    // the colour from the input at the dab's centre.
    DabPlan Plan(const Canvas& c, int x, int y, const Area& clip, bool preview) const;
    // Paints the rows top .. bottom - 1 of a planned dab (pass coordinates).
    void PaintRows(const Canvas& c, const DabPlan& d, int top, int bottom) const;
    void Paint(const Canvas& c, int x, int y, const Area& clip, bool preview) const
    {
        const DabPlan d = Plan(c, x, y, clip, preview);
        PaintRows(c, d, d.paint.top, d.paint.bottom);
    }

private:
    int size_, aspect_, edge_, angle_, type_;
    bool auto_;
    Area area_;
    int rows_ = 0, cols_ = 0;
    int planes_ = 1;
    // One, or kAutoAngles, masks of size x size, each byte repeated for every plane so that a
    // row blends as one run of bytes.
    std::vector<uint8_t> masks_;
    // Per mask row the columns that paint at all (mask below 255): first, one past last.
    std::vector<int16_t> spans_;
    mutable std::vector<uint16_t> pattern_;  // a dab's colour across a row
};

}  // namespace zenbor
