// The water brush's pixel work, free of windows: the "water drop" dab that carries the
// averaged colour of the recent dabs along the stroke, and the "smear" dab that pushes the
// pixels under it forward with a displacement largest in its middle. Grey (one value,
// kept in the red memory) and truecolor (blue, green, red) images; other kinds are left.
#pragma once

#include "brush_core.h"

namespace brush {

// The ranges the water brush's panes produce; settings from outside are brought into them.
constexpr int kWaterMaxSize = 99;
constexpr int kWaterMaxStrength = 10;
constexpr int kWaterMemory = 100;

struct WaterValues {
    int size = 10;
    int strength = 1;
    int type = 0;   // 0 water drop, 1 smear
};
void ClampWaterValues(WaterValues* v);

// The colour memory of one water-drop stroke: entry k is the average colour one dab
// picked up; `length` entries are in use.
struct WaterMemory {
    unsigned red[kWaterMemory] = {};
    unsigned green[kWaterMemory] = {};
    unsigned blue[kWaterMemory] = {};
    int length = 0;
    void Clear() { *this = WaterMemory(); }
};
// How many entries the memory keeps for a strength: 5 per step, at most 99.
int WaterMemoryLimit(int strength);

// One water-drop dab. `weights` holds the dab's size x size weights (dabRect's size);
// `before` is the image at the press (the colour picked up), `image` the live image.
// Paints with the memory's average, picks up the average under the dab into the memory,
// and on the stroke's first dab turns the area toward its own average.
void WaterDropDab(const ImageRows& before, const ImageRows& image, const StrokeMask& mask, const u8* weights,
                  const Rect& dabRect, int pressure, int strength, WaterMemory* memory);

// The smear displacement profile of a dab of side s: `across` gets entries 0..s-1,
// `down` entries 0..s (both need s + 1 ints).
void SmearProfile(int s, int* across, int* down);
// The displacement of one smear dab in sixteenths of a pixel for the stroke direction
// with 4096-scale sine and cosine.
void SmearDisplacement(int strength, int s, int sine, int cosine, int* dX, int* dY);

// One smear dab of side s at (left, top): `dab` (s x s, the image's kind) starts as the
// press-time pixels under the square; each dab pixel is resampled from the live image at
// its displaced position; the part inside the image is written back through the mask
// (whole pixels where the weight is not 0).
void SmearDab(const ImageRows& undo, const ImageRows& image, const StrokeMask& mask, const ImageRows& dab, int left,
              int top, int dX, int dY, const int* across, const int* down);

}  // namespace brush
