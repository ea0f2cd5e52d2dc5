// The arithmetic of printing an image: fitting it into the printable rectangle, page
// margins (hundredths of a millimetre) in printer pixels, the default margins that print
// an image at its natural size, and the bands a large image is printed in.
#pragma once

#include <cstddef>
#include <vector>

namespace printing {

struct PageRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const PageRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// `rect` scaled to fill `target` keeping its aspect, centred along the other axis. An empty
// rectangle or target gives an empty rectangle at the target's top-left.
PageRect FitRectInto(const PageRect& rect, const PageRect& target);

// A margin beyond the printer's minimum margin (both in hundredths of a millimetre) in
// pixels of a printer with `dpi` pixels per inch.
int MarginToDevice(int margin, int minMargin, int dpi);

// The left and right margin, in hundredths of a millimetre, that centres an image `width`
// pixels wide at `xdpi` pixels per inch on a page `pageWidthMm` wide, so that it prints at
// its natural size; 0 when the image is wider than the page or a value is not positive.
int DefaultSideMargin(int pageWidthMm, int width, int xdpi);

// Pixel data beyond this size is printed in bands.
constexpr size_t kMaxSingleStretchBytes = 10000000;
constexpr int kPrintBands = 10;

// One band: source rows [srcTop, srcTop + srcRows) counted from the image's top onto
// destination rows [dstTop, dstTop + dstRows).
struct PrintBand {
    int srcTop = 0, srcRows = 0, dstTop = 0, dstRows = 0;
};

// `bands` bands that share the image's rows and the fitted rectangle's rows in proportion:
// every source row and every destination row belongs to exactly one band, the last band
// taking what the division leaves on both sides. Bands without source or destination rows
// are left out.
std::vector<PrintBand> PlanPrintBands(int imageHeight, int fittedTop, int fittedHeight, int bands = kPrintBands);

}  // namespace printing
