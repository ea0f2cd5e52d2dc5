// 3D Mosaic's pixel work: a band of rows cut into tiles, each turned into a bevelled tile
// of its average colour.
#pragma once

#include "pixel/view.h"
#include "rnd.h"

namespace zenbor {

struct MosaicParams {
    int tileWidth;   // Param1, 2..32
    int tileHeight;  // Param2, 2..32 (the band height)
    int border;      // Param3
    int relief;      // Param4
    int defect;      // Param5
};

// One band: `in` and `out` cover the band's rows (top first, at most tileHeight of them)
// across the whole width; two draws per tile, left to right.
void MosaicBand(const pixel::ImageView& in, const pixel::ImageView& out, int planes, const MosaicParams& p, Rnd& rnd);

}  // namespace zenbor
