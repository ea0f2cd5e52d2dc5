#include "print_rules.h"

#include <cstdint>

namespace printing {

PageRect FitRectInto(const PageRect& rect, const PageRect& target)
{
    const int64_t w = rect.Width(), h = rect.Height();
    const int64_t tw = target.Width(), th = target.Height();
    PageRect out{target.left, target.top, target.left, target.top};
    if (w <= 0 || h <= 0 || tw <= 0 || th <= 0)
        return out;
    if (w * th < h * tw) {
        // The target is wider: full height, centred horizontally.
        const int width = int(w * th / h);
        out.top = target.top;
        out.bottom = target.bottom;
        out.left = (target.left + target.right - width) / 2;
        out.right = out.left + width;
    } else {
        const int height = int(h * tw / w);
        out.left = target.left;
        out.right = target.right;
        out.top = (target.top + target.bottom - height) / 2;
        out.bottom = out.top + height;
    }
    return out;
}

int MarginToDevice(int margin, int minMargin, int dpi)
{
    // Hundredths of a millimetre to thousandths of an inch, then to pixels.
    const int64_t thousandths = (int64_t(margin) - minMargin) * 100 / 254;
    return int(thousandths * dpi / 1000);
}

int DefaultSideMargin(int pageWidthMm, int width, int xdpi)
{
    if (pageWidthMm <= 0 || width <= 0 || xdpi <= 0)
        return 0;
    const int64_t printed = int64_t(width) * 2540 / xdpi;   // hundredths of a millimetre
    const int64_t m = (int64_t(pageWidthMm) * 100 - printed) / 2;
    return m < 0 ? 0 : int(m);
}

std::vector<PrintBand> PlanPrintBands(int imageHeight, int fittedTop, int fittedHeight, int bands)
{
    std::vector<PrintBand> plan;
    if (imageHeight <= 0 || fittedHeight <= 0 || bands <= 0)
        return plan;
    // Band i ends at i+1 tenths of each side; a band that would be empty on one side is
    // joined to the next, and what is left at the end goes to the last band.
    int s0 = 0, d0 = 0;
    for (int i = 0; i < bands; ++i) {
        const int s1 = int(int64_t(imageHeight) * (i + 1) / bands);
        const int d1 = int(int64_t(fittedHeight) * (i + 1) / bands);
        if (s1 > s0 && d1 > d0) {
            plan.push_back({s0, s1 - s0, fittedTop + d0, d1 - d0});
            s0 = s1;
            d0 = d1;
        }
    }
    if (s0 < imageHeight || d0 < fittedHeight) {
        if (plan.empty())
            plan.push_back({0, 0, fittedTop, 0});
        PrintBand& last = plan.back();
        last.srcRows = imageHeight - last.srcTop;
        last.dstRows = fittedTop + fittedHeight - last.dstTop;
    }
    return plan;
}

}  // namespace printing
