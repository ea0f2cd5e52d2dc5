// The insert tool's pixel work: where each target column and row of the placement
// rectangle reads the fragment image (column map, row pick, fractions in sixteenths), the
// mask scaled to the rectangle, and the row composers that lay the scaled fragment over
// the target's own pixels through the mask, for every pair of target and fragment kinds.
// No window headers: tested in tables and benchmarked without a display.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixel/view.h"

namespace tavrin {

// The source place of one destination column or row: the place and the fraction (0..15)
// towards the next one.
struct SourcePick {
    int place;
    int fraction;
};

// Destination place i of `dest` places reading `source` places. Enlarging with
// interpolation centres the grid and gives fractions; anything else takes the nearest
// place with fraction 0.
SourcePick PickSource(int64_t i, int source, int dest, bool interpolate);

// The column map and fractions of `dest` columns (fractions may be null).
void BuildColumns(int source, int dest, bool interpolate, int32_t* columns, uint8_t* fractions);

// The place after `place`, or the place itself at the last one.
inline int NextPlace(int place, int count) { return place + 1 < count ? place + 1 : place; }

// One row of the scaled mask: `dest` bytes from mask rows m0 (the source row) and m1 (the
// next one). Without interpolation only m0 and the columns are read.
void ScaleMaskRow(const uint8_t* m0, const uint8_t* m1, int fy, const int32_t* columns, const uint8_t* fractions,
                  int sourceWidth, int dest, bool interpolate, uint8_t* out);

// The colour tables of a run.
struct ColourTables {
    pixel::Rgb targetPalette[256];  // target kinds 2 and 4
    pixel::Rgb fragmentColour[256]; // fragment kinds 2 and 4, for targets of kind 2, 4, 16
    uint8_t fragmentGrey[256];      // fragment kinds 2 and 4, for targets of kind 1, 8
};
// Fills the tables from the palettes (256 entries each; null for a kind without one).
void BuildTables(const pixel::Rgb* targetPalette, const pixel::Rgb* fragmentPalette, ColourTables* tables);

// What a composer gets for one output row.
struct ComposeRow {
    const uint8_t* target;      // the target's row
    const uint8_t* fragment0;   // fragment image at the source row
    const uint8_t* fragment1;   // and at the next source row (interpolating only)
    const uint8_t* mask0;       // mask rows at the same two source rows
    const uint8_t* mask1;
    int fy;                     // row fraction 0..15
    const int32_t* columns;     // per target-rectangle column
    const uint8_t* fractions;
    int first;                  // first rectangle column of the row: output x - target x
    int outX;                   // first target column of the row
    int count;                  // output width
    int fragmentWidth;
    bool interpolate;
};

// A composer: direct ones write 32-bit processed-row pixels into out32; dithering ones
// write the ditherer's input (one grey byte per pixel for 1-bit targets, blue, green, red
// for 4- and 8-bit paletted ones) into outBytes.
using Composer = void (*)(const ComposeRow& row, const ColourTables& tables, uint32_t* out32, uint8_t* outBytes);

// The composer for a target kind and a fragment kind; null for a pair without one.
Composer ComposerFor(int targetKind, int fragmentKind);
// Whether the target kind is composed for the ditherer (1-bit and paletted targets).
constexpr bool IsDitheredKind(int kind) { return kind == pixel::kBW || kind == pixel::kPal4 || kind == pixel::kPal8; }

}  // namespace tavrin
