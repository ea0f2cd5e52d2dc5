// The two-colour screens: threshold tiles for the ordered and pattern dithers 2-20.
// Index 0 is a plain threshold and 1 error diffusion; neither uses a tile.
#pragma once

#include <cstdint>
#include <vector>

namespace qddth {

constexpr int kPatternCount = 21;
constexpr int kPatternNone = 0;
constexpr int kPatternDiffusion = 1;

struct ThresholdTile {
    int width = 1, height = 1;
    // A grey level g becomes the light colour where g > threshold (row-major, width x height).
    std::vector<uint8_t> threshold;
};

// The tile of pattern `index` (0..20; 0 and 1 give the plain 1 x 1 threshold 127).
const ThresholdTile& PatternTile(int index);

}  // namespace qddth
