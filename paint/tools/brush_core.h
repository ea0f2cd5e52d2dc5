// The brush engine's pixel work, free of windows: colour conversions, brush values and
// their ranges, dab spacing and rectangles, building and rotating dab shapes, the
// selection weights of a stroke and rendering one dab into an image of any kind.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixel/view.h"

namespace brush {

using u8 = std::uint8_t;

// Hue 0..1535 (six sectors of 256), saturation 0..256, value 0..255.
void RGBToHSV(unsigned r, unsigned g, unsigned b, int* hue, int* saturation, int* value);
void HSVToRGB(int hue, int saturation, int value, int* r, int* g, int* b);

// 4096 x sin and cos of whole degrees (sine 0..360, cosine 0..359), truncated.
struct TrigTables {
    int sine[361];
    int cosine[360];
};
void FillTrigTables(TrigTables* t);

// The settings of a brush of the paint brush family, in the order they are stored.
struct BrushValues {
    int size = 10;
    int type = 0;
    int paper = 0;
    int edge = 0;
    int notDefault = 0, edgeType = 0, trans = 0, transType = 0;
    int hvar = 0, vvar = 0, svar = 0, rvar = 0, gvar = 0, bvar = 0;
    int sizeVar = 0, angleVar = 0, adabtVar = 0, angle = 0, logic = 0;
};
constexpr int kBrushTypes = 16;
constexpr int kPapers = 15;
constexpr int kMaxBrushSize = 99;
// Brings values from outside (settings file, custom-brush file) into the ranges the panes
// produce, so that no value can index past a table or overflow a dab buffer.
void ClampBrushValues(BrushValues* v);
int ClampInt(int v, int lo, int hi);

// Squared minimum distance between dabs for a w x h brush and divisor d.
int SpacingThreshold(int w, int h, int d);
// The same, at least 1: brushes that pick up or restore the image under a dab never place
// a second dab on the point of the last one.
int SpacingThresholdAtLeastOne(int w, int h, int d);

// The spacing test of a stroke: the first dab always, then only points whose squared
// distance from the last dab reaches the threshold.
inline bool DabDue(bool firstPending, int lastX, int lastY, int x, int y, int threshold)
{
    const int dx = x - lastX, dy = y - lastY;
    return firstPending || dx * dx + dy * dy >= threshold;
}

// Dab opacity from the pen pressure, which comes from outside: clamped to 0..255.
inline int PressureOpacity(bool usesPressure, int pressure)
{
    if (!usesPressure)
        return 255;
    return pressure < 0 ? 0 : pressure > 255 ? 255 : pressure;
}

struct Rect {
    int left, top, right, bottom;
};
// The w x h rectangle of a dab at (x, y): odd sizes centred, even sizes one more to the left.
Rect DabRectAt(int x, int y, int w, int h);
Rect Intersect(const Rect& a, const Rect& b);

// An 8-bit picture stored row after row (shape and paper bitmaps).
struct ByteView {
    const u8* bits = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return !bits || width <= 0 || height <= 0; }
};

// Builds the unrotated dab (w x h bytes, 255 inside) of `type` with edge softness `edge`
// percent; `shape` is the type's bitmap for types 6..15 (empty: the dab stays empty).
// `scratch` holds (w + 1) x (h + 1) ints for the softening.
void BuildDabShape(u8* dab, int w, int h, int type, int edge, const ByteView& shape, int* scratch);
// Rotates the dab by sine S and cosine C (4096 scale) into `out`.
void RotateDab(const u8* dab, u8* out, int w, int h, int S, int C);
// Angle in whole degrees 0..359 of the stroke direction from `last` to `cur` (image rows
// counted upward).
int StrokeAngle(int lastX, int lastY, int curX, int curY);

// Every distinct pixel of the quarter-ellipse arc from P0 to P2 whose end tangents meet in
// P1, in 16.16 fixed point without trigonometry (exact for coordinate differences that fit
// in 16 bits; wider ones still walk their arc).
using ArcPoint = void (*)(int x, int y, void* data);
int WalkQuarterArc(int x0, int y0, int x1, int y1, int x2, int y2, ArcPoint point, void* data);

// Rows of an image, row 0 the lowest (the image library's numbering): the pixel core's view.
using ImageRows = pixel::ImageView;

// The stroke's selection: a coverage mask over a rectangle of the image.
struct StrokeMask {
    const u8* bits = nullptr;   // null: no mask, every weight 255
    std::ptrdiff_t stride = 0;
    int x = 0, y = 0, width = 0, height = 0;
    bool inverted = false;       // the selection is what lies outside the shape
    bool invertInside = false;   // the mask holds the shape (not already the coverage)
    int WeightAt(int px, int py) const;
    // Weights of row py from x0 to x1 - 1 into out.
    void WeightRow(int py, int x0, int x1, u8* out) const;
};

struct RGB3 {
    u8 r, g, b;
};

// One dab to paint.
struct DabJob {
    const u8* dab = nullptr;     // the rotated dab, dabRect's size
    Rect dabRect = {0, 0, 0, 0}; // unclipped, image coordinates
    int opacity = 255;
    ByteView paper;              // empty: no paper
    int logic = 0;               // 0..6
    u8 r = 0, g = 0, b = 0;      // the dab's colour
    u8 index = 0;                // paint palette index for the paletted kinds
    const RGB3* palette = nullptr;  // the colour bar's 256 colours (logic of paletted kinds)
};

// Paints one dab: reads the image before the stroke from `before`, writes `image`
// (both of the same size and kind). Kinds other than 1, 2, 4, 8, 16 are left alone.
void RenderDab(const ImageRows& before, const ImageRows& image, const StrokeMask& mask, const DabJob& job);

// Where the clone's pixels come from: the source image's rows (the target's kind), the
// offset from a target pixel to its source pixel, and the custom brush's colour variation
// applied to each source pixel (`rnd` as for VaryColour).
struct CloneSource {
    ImageRows rows;
    int dx = 0, dy = 0;
    int hvar = 0, vvar = 0, svar = 0;
    int (*rnd)() = nullptr;
};
// Paints one clone dab: RenderDab's coverage with each pixel's colour from the source.
void RenderCloneDab(const ImageRows& before, const ImageRows& image, const StrokeMask& mask, const DabJob& job,
                    const CloneSource& source);

// One colour variation of a dab (percent variations 0..100); `rnd` is called for value,
// saturation and hue in this order and only when a variation is set.
RGB3 VaryColour(RGB3 c, int hvar, int vvar, int svar, int (*rnd)());

}  // namespace brush
