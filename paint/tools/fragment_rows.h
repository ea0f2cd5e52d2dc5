// The Move Fragment tool's pixel work without windows: cutting the lifted area out of an
// image row with the paper colour through the lifted coverage, filling a row with the
// paper colour, and turning a smoothed edge's outside-distance row into coverage.
#pragma once

#include <cstddef>
#include <cstdint>

namespace frag {

// The paper colour as every kind stores it: a palette index (paletted and grey kinds) and
// blue, green, red (truecolor).
struct Paper {
    int index = 0;
    uint8_t blue = 255, green = 255, red = 255;
};

// `count` pixels of an image row of `kind` from column x meet coverage mask[0..count-1]
// (0..255): coverage 255 gives the paper, 0 keeps the pixel; truecolor and grey blend
// (paper * m + old * (255 - m)) / 255 in between; the paletted kinds take the paper index
// wherever the coverage is not 0 (1 bit: the bit is set when the paper index is not 0).
void CutOutRow(int kind, uint8_t* row, int x, const uint8_t* mask, int count, const Paper& paper);

// `width` pixels of a row of `kind` set to the paper colour (1 bit: all bits 1 when the
// paper index is not 0; 4 bits: both nibbles of every byte the index's low four bits).
void FillPaperRow(int kind, uint8_t* row, int width, const Paper& paper);

// A smoothed edge's row (0 deep inside, 255 outside) as coverage (255 inside, 0 outside).
void CoverageFromEdge(uint8_t* row, size_t count);

}  // namespace frag

namespace frag {
// `count` pixels of a picture row merged into a row of the same kind from column 0
// through coverage 0..255 (the drag image's row functions; `weights` is scratch of
// `count` bytes).
void MergeRow(int kind, uint8_t* dst, const uint8_t* pic, const uint8_t* coverage, int count, uint8_t* weights);
}  // namespace frag
