// Colour matching of the image library: the nearest palette entry of a colour, for block
// copies that convert between kinds. Plain spans, no window headers; the row runs
// themselves are the pixel core's.
#pragma once

#include <cstdint>

#include "pixel/view.h"

namespace qdwa {

using Rgb = pixel::Rgb;

// Maps colours to the nearest entry of a palette of `entries` colours (least squared
// distance, first entry on a tie). Remembers recent answers, so one mapper serves a block.
class NearestIndex {
public:
    NearestIndex(const Rgb* palette, int entries);
    uint8_t operator()(Rgb c);
private:
    const Rgb* palette_;
    int entries_;
    uint32_t key_[4096];
    uint8_t value_[4096];
};

}  // namespace qdwa
