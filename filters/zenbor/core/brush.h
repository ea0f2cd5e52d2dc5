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

// One brush: its parameters, masks and dab grid.
class Brush {
public:
    // size 4.., aspect, edge, angle in degrees, type 25000..25009, auto angle.
    Brush(int size, int aspect, int edge, int angle, int type, bool autoAngle);
    // Builds the masks from the 32 by 32 shape; false when out of memory.
    bool Prepare(const uint8_t* shape);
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
    // Paints the dab at (x, y) clipped to `clip` (the image run: the clip's last row and
    // column stay) or, in the preview, over the whole area but its last row and column.
    void Paint(const Canvas& c, int x, int y, const Area& clip, bool preview) const;

private:
    int size_, aspect_, edge_, angle_, type_;
    bool auto_;
    Area area_;
    int rows_ = 0, cols_ = 0;
    std::vector<uint8_t> masks_;  // one, or kAutoAngles, of size x size
};

}  // namespace zenbor
