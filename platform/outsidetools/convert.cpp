// Colour-depth conversion: expansion is a table look-up, reduction goes through an
// optimised palette and error diffusion of the colour-reduction library.
#include "convert.h"

#include <qddth32.h>
#include <qdwa.h>

#include <memory>
#include <new>

namespace qdnamed {
namespace {

struct HistogramFree {
    void operator()(QDHISTOGRAM* h) const
    {
        FreeHistogramTable(h);
        DeleteColorHistogram(h);
    }
};
struct DithererFree {
    void operator()(QDDITHERER* d) const { DeleteDitherer(d); }
};

// Optimised palette of at most `colours` and error-diffused indices of a BGR plane.
Plane Reduce(const Plane& bgr, int colours)
{
    std::unique_ptr<QDHISTOGRAM, HistogramFree> h(CreateColorHistogram());
    QDHISTTABLE* t = h ? GetHistogramTable(h.get()) : nullptr;
    if (!t)
        throw std::bad_alloc();
    for (int y = 0; y < bgr.height; ++y)
        AddRowToHistogram(bgr.row(y), bgr.width, t);
    std::unique_ptr<QDHISTWORK> work(new QDHISTWORK());
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = WORD(colours);
    int n = BuildHistogramPalette(t, lp, work.get(), ReduceHistogram(t, work.get(), colours));
    if (n < 1)
        throw std::bad_alloc();
    // The target's colour count; the palette record holds the n entries actually chosen,
    // which for a picture of one or two colours is fewer than a ditherer is made for.
    std::unique_ptr<QDDITHERER, DithererFree> d(CreateDitherer(QDDTH_INPUT_BGR, colours, QDDTH_DIFFUSE | 7,
                                                               t->dwTableId, lp, 0, 0, 0, bgr.width - 1, 0));
    if (!d)
        throw std::bad_alloc();
    Plane out = MakePlane(bgr.width, bgr.height, 1);
    for (int y = bgr.height - 1; y >= 0; --y)
        DitherRow(bgr.row(y), out.row(y), d.get());
    for (int i = 0; i < n; ++i)
        out.palette.push_back(Colour{lp->palPalEntry[i].peRed, lp->palPalEntry[i].peGreen, lp->palPalEntry[i].peBlue});
    return out;
}

// Two colours, black and white, by error diffusion of the grey levels.
Plane Bilevel(const Plane& grey)
{
    std::unique_ptr<QDDITHERER, DithererFree> d(
        CreateDitherer(QDDTH_INPUT_GREY, 2, QDDTH_DIFFUSE, 0, nullptr, 0, 0, 0, grey.width - 1, 0));
    if (!d)
        throw std::bad_alloc();
    Plane out = MakePlane(grey.width, grey.height, 1);
    for (int y = grey.height - 1; y >= 0; --y)
        DitherRow(grey.row(y), out.row(y), d.get());
    out.palette = {Colour{0, 0, 0}, Colour{255, 255, 255}};
    return out;
}

}  // namespace

Plane ConvertPlane(const Plane& src, int sourceKind, int targetKind)
{
    switch (targetKind) {
    case WA_KIND_TRUE:
        return ToBgr(src);
    case WA_KIND_GRAY:
        return ToGrey(src);
    case WA_KIND_BW:
        return Bilevel(ToGrey(src));
    case WA_KIND_PAL8:
        if (sourceKind == WA_KIND_GRAY) {
            Plane p = src;
            for (int i = 0; i < 256; ++i)
                p.palette.push_back(Colour{uint8_t(i), uint8_t(i), uint8_t(i)});
            return p;
        }
        // Fewer indices already fit: the same indices and palette.
        if (sourceKind == WA_KIND_BW || sourceKind == WA_KIND_PAL4)
            return src;
        return Reduce(ToBgr(src), 256);
    case WA_KIND_PAL4:
        if (sourceKind == WA_KIND_BW)
            return src;
        return Reduce(ToBgr(src), 16);
    default:
        throw std::bad_alloc();
    }
}

}  // namespace qdnamed
