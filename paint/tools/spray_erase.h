// The airbrush's and the eraser's pixel work, free of windows: the airbrush's dots per
// dab and its spray of single pixels, the eraser's dab weights and its five ways of
// putting colour back, each over the pixel core's rows of every image kind.
#pragma once

#include <cstdint>

#include "brush_core.h"

namespace brush {

// ---- airbrush ----------------------------------------------------------------------------

// Dots tried per dab: size² / (100 - min(density, 99)), at least 1.
int AirbrushDotCount(int size, int density);
// Squared radius of the round airbrush's disc (diameter: the size).
inline int AirbrushDisc2(int size) { return size * size / 4; }

// The airbrush's generator of uniform 15-bit numbers; the caller keeps the state (one for
// the whole program, so that strokes go on where the last one ended).
inline int NextRandom15(std::uint32_t* state)
{
    *state = *state * 214013u + 2531011u;
    return int((*state >> 16) & 0x7FFF);
}

// One dab of the airbrush around (cx, cy).
struct SprayJob {
    int cx = 0, cy = 0;
    int size = 1;           // side of the dab square
    bool round = false;     // only dots inside the disc of the size's diameter
    int dots = 1;
    int disc2 = 0;          // squared radius of the disc
    ByteView texture;       // paper tiled over the image; empty: none
    u8 r = 0, g = 0, b = 0; // the paint colour
    u8 index = 0;           // the paint palette index (paletted kinds)
};

// Sets `dots` pseudo-random pixels of the dab square in `image`, each weighted by the
// selection and thinned by the paper. Dots outside the image are dropped.
void SprayDab(const ImageRows& image, const StrokeMask& mask, const SprayJob& job, std::uint32_t* random);

// ---- eraser ------------------------------------------------------------------------------

enum EraseMode : int {
    kEraseLastAction = 0,      // the image before the last action
    kEraseToPaper = 1,
    kEraseToPaint = 2,
    kErasePaintToPaper = 3,    // only where the snapshot holds the paint colour
    kErasePaperToPaint = 4,    // only where the snapshot holds the paper colour
};
constexpr int kEraseModes = 5;

// The eraser's dab weights, size x size bytes: square (shape 0) or round (1) with a soft
// edge of `edge` percent of half the size; below 4 pixels always square; any other shape
// leaves every weight 0. `scratch` holds (size + 1)² ints.
void BuildEraserDab(u8* dab, int size, int shape, int edge, int* scratch);

// One eraser dab.
struct EraseJob {
    const u8* dab = nullptr;     // weights of the unclipped dab rectangle
    Rect dabRect = {0, 0, 0, 0};
    int pressure = 255;          // pen pressure 0..255
    int mode = kEraseLastAction;
    RGB3 paint = {0, 0, 0}, paper = {255, 255, 255};
    u8 paintIndex = 0, paperIndex = 0;   // palette indexes (grey levels on grey images)
};

// Erases one dab of `image` from `source` (the snapshot the modes compare with and mode 0
// copies from). A source of another size or kind than the image is never read: the modes
// that need it leave the image alone.
void EraseDab(const ImageRows& source, const ImageRows& image, const StrokeMask& mask, const EraseJob& job);

}  // namespace brush
