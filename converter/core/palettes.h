// The converter's colour rules: the run palette of each palette type, how a truecolor
// image is reduced (colour count, image kind, ditherer flags) and the palette sizes the
// export option dialogs offer. No window headers: table-tested.
#pragma once

#include <cstdint>

#include "pixel/view.h"

namespace quillet {

// The stored colour count (PALNUMCOLORS): the output's bits per pixel.
enum ColourCount : int { kTwoColours = 1, kSixteenColours = 4, kManyColours = 8, kTrueColour = 24 };
// The stored palette type (PALTYPE).
enum PaletteType : int { kStandardPalette = 0, kWebPalette = 1, kOptimizedPalette = 2 };

// The colour-reduction library's ditherer flags as the converter combines them.
enum DitherFlag : uint32_t { kFlagUsePalette = 1, kFlagUseTable = 2, kFlagMapColours = 4, kFlagDiffuse = 8 };

// What a run needs besides the palette's fixed entries.
enum class PaletteNeed {
    Fixed,        // nothing
    LookupTable,  // a histogram table through which the ditherers share their colour look-ups
    AllFiles,     // an optimized palette counted over every file of the list
};

// Clears the run palette (256 entries) and fills it for the stored colour count and
// palette type: two colours black and white; the standard cube (index b*36 + g*6 + r) for
// 256 colours, or the eight corner colours (bit 0 red, bit 1 green, bit 2 blue) for any
// other count; the web cube (index r*36 + g*6 + b); nothing yet for the optimized palette.
// Truecolor output prepares the palette of its stored type all the same.
PaletteNeed PlanRunPalette(int colourCount, int paletteType, pixel::Rgb palette[256]);

// Colours of the palette optimized over all files: 256 for the 8-bit count, else 16.
int OptimizedColours(int colourCount);

// How one truecolor image is reduced.
struct Reduction {
    bool reduce = false;  // false: the image stays truecolor
    int colours = 0;
    int kind = 0;         // pixel kind of the result
    uint32_t flags = 0;   // ditherer flags
};
// A colour count that is none of the four stored values leaves the image truecolor.
Reduction PlanReduction(int colourCount, int paletteType, bool dither);

// The palette size the GIF and PNG option dialogs get: 2, 16 or 256 entries; -1 for PNG
// output in truecolor (the transparent colour is then picked as a colour), 0 for GIF.
int OptionsPaletteSize(int colourCount, bool png);

}  // namespace quillet
