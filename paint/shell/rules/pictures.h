// The pictures the paint program makes pixel by pixel, over the pixel core's view: the
// paper fill of a new or pasted image, the colour bar's spectrum and palette grid, the rows
// of a packed bitmap read into an image and the coverage rows of a selection mask; and the
// palette entry nearest to a colour. Plain code, no windows.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixel/view.h"

// Every pixel of the view: truecolor pixels take `colour`, the other kinds the sample
// `sample` (cut to the 4 bits of a 4-bit pixel; any sample but 0 sets a 1-bit pixel); the
// unused bits at the end of 1- and 4-bit rows become 0.
void FillImage(const pixel::ImageView& view, pixel::Rgb colour, int sample);

// Hue 0..1536 (six sectors of 256), saturation and value 0..255, to red, green and blue; a
// hue above 1536 leaves the three alone.
void SpectrumHSVToRGB(unsigned hue, int saturation, int value, uint16_t* red, uint16_t* green, uint16_t* blue);
// The colour bar's spectrum into a truecolor view: the hue rises from the lowest row to the
// top one; across, the left half rises in value at full saturation, the right half falls in
// saturation at full value.
void PaintSpectrum(const pixel::ImageView& view);
// A grid of the first `entries` (1 to 256) palette indexes into a paletted view, read left
// to right and top to bottom: 2 bands of 1 cell for up to 2 entries, 6 bands of 3 for up to
// 16, 22 bands of 12 above; cells past the last entry repeat it.
void PaintPaletteGrid(const pixel::ImageView& view, int entries);

// One stored row of a packed bitmap of `bits` per pixel into an image row of `width` pixels:
// expanded through `palette` into blue, green, red when it is given (1, 4 and 8 bits),
// else `bytes` bytes copied, each inverted when `invert` (a 1-bit table that lists the
// lighter colour first).
void ReadPackedRow(const uint8_t* src, int bits, int width, const pixel::Rgb* palette, size_t bytes, bool invert,
                   uint8_t* dst);

// n coverage values turned round: 255 minus each.
void InvertCoverage(uint8_t* row, int n);

// The palette entry nearest to a colour: the least squared distance of red, green and blue,
// the first of equal ones, searched from a bound of 0x30000; `none` when no entry is nearer.
// Entry: anything with peRed, peGreen and peBlue.
template <class Entry>
int NearestEntry(const Entry* palette, int count, int red, int green, int blue, int none)
{
    int best = none;
    long bound = 0x30000;
    for (int i = 0; i < count; ++i) {
        const long dr = long(palette[i].peRed) - red, dg = long(palette[i].peGreen) - green,
                   db = long(palette[i].peBlue) - blue;
        const long d = dr * dr + dg * dg + db * db;
        if (d < bound) {
            bound = d;
            best = i;
        }
    }
    return best;
}
