// The converter's colour rules (see palettes.h).
#include "palettes.h"

namespace quillet {

namespace {

void Clear(pixel::Rgb palette[256])
{
    for (int i = 0; i < 256; ++i)
        palette[i] = pixel::Rgb{0, 0, 0};
}

// 6 x 6 x 6 levels of 51; `webOrder` numbers red fastest-changing last (r*36 + g*6 + b),
// otherwise red first (b*36 + g*6 + r).
void FillCube(pixel::Rgb palette[256], bool webOrder)
{
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b)
            for (int c = 0; c < 6; ++c) {
                const uint8_t hi = uint8_t(a * 51), mid = uint8_t(b * 51), lo = uint8_t(c * 51);
                palette[a * 36 + b * 6 + c] = webOrder ? pixel::Rgb{hi, mid, lo} : pixel::Rgb{lo, mid, hi};
            }
}

}  // namespace

PaletteNeed PlanRunPalette(int colourCount, int paletteType, pixel::Rgb palette[256])
{
    Clear(palette);
    if (colourCount == kTwoColours) {
        palette[1] = pixel::Rgb{255, 255, 255};
        return PaletteNeed::Fixed;
    }
    if (paletteType == kStandardPalette) {
        if (colourCount == kManyColours) {
            FillCube(palette, false);
        } else {
            for (int i = 0; i < 8; ++i)
                palette[i] = pixel::Rgb{uint8_t(i & 1 ? 255 : 0), uint8_t(i & 2 ? 255 : 0), uint8_t(i & 4 ? 255 : 0)};
        }
        return PaletteNeed::Fixed;
    }
    if (paletteType == kWebPalette) {
        FillCube(palette, true);
        return PaletteNeed::LookupTable;
    }
    return PaletteNeed::AllFiles;
}

int OptimizedColours(int colourCount) { return colourCount == kManyColours ? 256 : 16; }

Reduction PlanReduction(int colourCount, int paletteType, bool dither)
{
    Reduction r;
    switch (colourCount) {
    case kTwoColours:
        r.colours = 2;
        r.kind = pixel::kBW;
        break;
    case kSixteenColours:
        r.colours = 16;
        r.kind = pixel::kPal4;
        break;
    case kManyColours:
        r.colours = paletteType == kOptimizedPalette ? 256 : 216;
        r.kind = pixel::kPal8;
        break;
    default:
        return r;
    }
    r.reduce = true;
    r.flags = dither ? kFlagDiffuse : 0;
    // Two colours take the light and dark entries by themselves; the others map to the run
    // palette, sharing look-ups through the histogram table when the run has one.
    if (r.colours != 2)
        r.flags |= kFlagUsePalette | (paletteType != kStandardPalette ? kFlagUseTable | kFlagMapColours : kFlagMapColours);
    return r;
}

int OptionsPaletteSize(int colourCount, bool png)
{
    switch (colourCount) {
    case kTwoColours: return 2;
    case kSixteenColours: return 16;
    case kManyColours: return 256;
    default: return png ? -1 : 0;
    }
}

}  // namespace quillet
