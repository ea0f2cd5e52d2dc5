// The selection and fill tools' work without windows: rectangle and lasso geometry, the
// similar-colour region (marking and the connected part), the fill tool's request texts,
// the panes' number rules and the smart selection's edge tracing.
#pragma once

#include <cstdint>
#include <vector>

#include "pixel/view.h"

namespace selrows {

struct Pt {
    int x, y;
    bool operator==(const Pt& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Pt& o) const { return !(*this == o); }
};
// A rectangle as the fragment library takes it: lower-left corner, width, height.
struct Box {
    int x, y, width, height;
};

// ---- rectangle, ellipse and lasso ------------------------------------------------------
// The part of `r` inside the image (0, 0, w, h); width and height 0 when nothing is.
Box ClipToImage(Box r, int imageWidth, int imageHeight);
// The end point moved onto the diagonal through `start` at the smaller of the two
// distances (Shift without a selection: a square or circle).
Pt SquareEnd(Pt start, Pt end);
// x into 0 .. w - 1 and y into 0 .. h - 1.
Pt ClampToImage(Pt p, int imageWidth, int imageHeight);
// The status text's numbers of a dragged rectangle (image points a and b, rows from the
// bottom, image height h): rows counted from the top, as the pointer's position counts them.
struct StatusBox {
    int left, top, width, height;
};
StatusBox StatusBoxOf(Pt a, Pt b, int imageHeight);
// Points a lasso gesture collects at most.
constexpr int kLassoMaxPoints = 1025;

// ---- fragment-logic modes and the selection state ----------------------------------------
enum LogicMode : int { kNew = 0, kAdd = 1, kSubtract = 2 };
// The mode a press sets when the document has a selection (flags: 4 Shift, 8 Ctrl).
int ModeAtPress(int mode, bool hasSelection, bool shift, bool control);

// ---- similar-colour region ---------------------------------------------------------------
struct SimilarParams {
    int connected;
    int tolerance;
    int useHsv;
    int channels;   // 1 red, 2 green, 4 blue; 8 hue, 16 saturation, 32 value
};
// Use-HSV and channels of the wand's match modes 0..4 (the fill tool's "what" 1..5 maps
// to mode what - 1).
SimilarParams MatchParams(int mode, int tolerance);
// The shorter way round the hue circle (0..1535), in 1/256 of the circle.
int HueDistance(int a, int b);
// Writes 255 into `mask` (an 8-bit view of the image's size, cleared by the caller) on
// the pixels similar to the seed and, with `connected`, reachable from it through similar
// pixels that share an edge. FALSE when the seed lies outside the image or memory is
// short. Kinds other than the five mark nothing.
bool SimilarRegion(const pixel::ImageView& image, const SimilarParams& params, int seedX, int seedY,
                   const pixel::ImageView& mask);

// ---- fill tool ---------------------------------------------------------------------------
struct FillRequest {
    char name[16];
    char params[80];
    char format[24];
};
// The outside tool, parameter text and format of fill type 0..9 (paint and paper colours,
// depth, size). FALSE for a type outside the table.
bool MakeFillRequest(int type, pixel::Rgb paint, pixel::Rgb paper, int depth, int size, FillRequest* out);
// The solid fill of paletted kinds: every pixel of `rect` (clipped to the image) whose
// coverage passes gets `index`. Coverage is read from `mask` (8-bit rows starting at the
// rectangle's lower-left pixel; >= 128 covers), flipped when `inverted`; a null mask
// covers every pixel.
void FillIndexWhere(const pixel::ImageView& image, Box rect, const pixel::ImageView* mask, bool inverted, int index);
// Level-2 edit texts read as unsigned: 0 -> 1, 1..max as read, anything else -> max.
int FillEditValue(int read, int max);
// Level-1 tolerance list: the value shown for a stored tolerance, and its list position.
int SnapFillTolerance(int tolerance);
int FillTolerancePosition(int snapped);
int FillToleranceOfPosition(int position);

// ---- panes and settings ------------------------------------------------------------------
inline int ClampInt(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
// The wand's tolerance edit: above 100 -> 100, below 1 -> 1.
inline int WandToleranceEdit(int read) { return ClampInt(read, 1, 100); }
// The wand's tolerance as the mask build uses it.
inline int WandToleranceUsed(int member) { return ClampInt(member, 1, 99); }
// The smart selection's "Deviation": below 5 -> 5; kept small enough for its arithmetic.
constexpr int kSmartMaxWidth = 9999;
inline int SmartWidth(int read) { return ClampInt(read, 5, kSmartMaxWidth); }

// ---- smart selection ---------------------------------------------------------------------
// A rectangle of the image, right and bottom exclusive, top <= bottom (row numbers).
struct Band {
    int left, top, right, bottom;
    bool empty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};
// The strip searched for a piece from the outline's last point to p; empty when the
// outline is empty or p is its last point.
Band SegmentBand(const std::vector<Pt>& outline, Pt p, int width, int imageWidth, int imageHeight);
// One grey byte per pixel of the band (index (x - left) + (y - top) * (right - left));
// paletted kinds look their index up in `palette` (RGBQUAD order: blue, green, red, 0;
// null reads 0). FALSE when the buffer cannot be made.
bool MakeGreyBand(const pixel::ImageView& image, const uint8_t* palette, Band band, std::vector<uint8_t>* out);
// The neighbour of `last` (itself included) nearest to the target; ties go to the first
// in rows ascending, then columns ascending.
Pt StepTowards(Pt last, Pt target);
// Appends p unless it equals the outline's last point.
void AppendOutlinePoint(std::vector<Pt>* outline, Pt p);
// Traces a piece from the outline's last point towards `target`, following the strongest
// grey step above `threshold` across the strip of half-width `width`.
void TraceEdgeSegment(std::vector<Pt>* outline, Pt target, const std::vector<uint8_t>& grey, Band band, int width,
                      int threshold);

}  // namespace selrows
