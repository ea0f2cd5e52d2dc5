// The standard palettes of the suite, in the entry orders its callers rely on.
#pragma once

#include "colour.h"

#include <vector>

namespace qddth {

// Entry 0 black, entry 1 white.
std::vector<Rgb> MonoPalette();
// Entries 0-7: red for bit 0, green for bit 1, blue for bit 2 of the index; 8-15 black.
std::vector<Rgb> Basic16Palette();
// 6 x 6 x 6 levels of 51: index r*36 + g*6 + b (the web palette order).
std::vector<Rgb> CubePaletteRgbOrder();
// The same cube with index b*36 + g*6 + r.
std::vector<Rgb> CubePaletteBgrOrder();
// The cube in web order (0-215) followed by the 40 grey levels the cube lacks (216-255),
// evenly spread between its grey steps, darkest first.
std::vector<Rgb> CubeWithGreyPalette();

// The standard palette a ditherer uses when it is given none: 2, 16, 216 or 256 colours;
// empty for any other count.
std::vector<Rgb> StandardPaletteFor(int colours);

}  // namespace qddth
