// The per-row pixel work of the ring filters: each computes one output row of `width`
// pixels (ring.planes bytes each) from the rows the engine keeps. R_j(c) below is ring row
// j at buffer column c (input column c - margin); row count - 1 is the current input row.
#pragma once

#include <cstdint>

#include "artengine.h"
#include "rnd.h"

namespace zenbor {

// Directional derivative over three rows (margin 3): foreground + (C * (R1(x+2) - R1(x)) +
// S * (R2(x+1) - R0(x+1))) / 4096, C and S the sun direction times 4096. `foreRow` holds
// the foreground's planes repeated for every pixel of the row (one pass over plain bytes).
void EmbossRow(const Ring& ring, uint8_t* out, int c, int s, const uint8_t* foreRow);
// Black-and-white engraving (margin 1, one row), columns right to left. `columns` keeps a
// value per column between rows; `first` marks the run's first row.
void EngraveRow(const Ring& ring, uint8_t* out, uint8_t* columns, bool first, int threshold);
// 3 by 3 contrast stretch (margin 3, three rows).
void LocalContrastRow(const Ring& ring, uint8_t* out);

// Relief: the least-squares slope over a window of n = 2 * ((smoothness + 1) / 2) + 1 rows
// and columns (the ring's middle row is the output row), shaded by brightness.
struct ReliefShade {
    ReliefShade(int brightness, int smoothness);
    int n, c, d, g;
    // The shade 0..255 of a squared slope length e (gx^2 + gy^2 + 256).
    int Shade(int64_t e) const;
};
void ReliefRow(const Ring& ring, uint8_t* out, const ReliefShade& shade);

// Graphic pen: the ring holds noise rows; the pen average along the stroke direction
// (C, S times 4096) thresholds the input row `in`.
void GraphicPenRow(const Ring& noise, const uint8_t* in, uint8_t* out, int c, int s);
// Noise bytes (rnd & 255) over a whole ring row.
void FillNoise(uint8_t* row, int bytes, Rnd& rnd);

// Facetted glass (margin and rows d): output row y (image row) from ring row
// (y + d / 2) % d; along the row every facet, aligned to multiples of d in image columns
// from `left`, shows every second column of the 2d columns around it.
void FacettedGlassRow(const Ring& ring, uint8_t* out, int y, int left, int d);
// Scatter (margin and rows a): every pixel from a random one of the last a rows, input
// columns x - a .. x - 1.
void ScatterRow(const Ring& ring, uint8_t* out, int a, Rnd& rnd);

// Note paper (margin 2, ring row 0 the previous input row, 1 the current one).
struct NotePaperLevels {
    NotePaperLevels(int contrast, int relief, int grain);
    int levels, q, r, g;
    // The level of v, with overflow value z.
    int Level(int v, int z) const;
};
void NotePaperRow(const Ring& ring, uint8_t* out, const NotePaperLevels& k, Rnd& rnd);

// Strokes (margin 2): ring row 1 is the input row, ring row 0 the previous output row,
// which this call replaces with the new one. `rowZero` for the image's (or preview's)
// first row.
void StrokesRow(Ring& ring, uint8_t* out, bool rowZero, int strength);

// Buttonize: the input row `in` (row y) lit by its distance to the area's edges.
void ButtonizeRow(const uint8_t* in, uint8_t* out, int width, int planes, int y, const Area& area, int border,
                  bool pressed);

// The plane mean of a pixel.
inline int PlaneMean(const uint8_t* px, int planes)
{
    int s = 0;
    for (int k = 0; k < planes; ++k)
        s += px[k];
    return s / planes;
}
inline uint8_t Clamp255(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace zenbor
