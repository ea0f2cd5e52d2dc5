// Between image rows and unpacked planes, through the pixel core.
#include "imageio.h"

#include "pixel/view.h"
#include "win/image_ref.h"

namespace qdnamed {

namespace {
// Copies pixels row by row between a packed WA image and a Plane, keeping the row numbers and
// converting no colours: the plane must already have the form its kind calls for. PaletteSize
// steers both directions, with 0 meaning that the kind has no palette to carry.
int PaletteSize(int kind) { return kind == WA_KIND_BW ? 2 : kind == WA_KIND_PAL4 ? 16 : kind == WA_KIND_PAL8 ? 256 : 0; }
}  // namespace

Plane PlaneFromImage(WA* image)
{
    const int kind = image->m_nKind, w = image->m_nWidth, h = image->m_nHeight;
    Plane p = MakePlane(w, h, kind == WA_KIND_TRUE ? 3 : 1);
    if (int n = PaletteSize(kind)) {
        const PALETTEENTRY* pal = image->Palette();
        for (int i = 0; i < n; ++i)
            p.palette.push_back(Colour{pal[i].peRed, pal[i].peGreen, pal[i].peBlue});
    }
    for (int y = 0; y < h; ++y) {
        const BYTE* s = image->RowBits(y);
        if (!s)
            throw WAError("row out of reach");
        pixel::UnpackRow(kind, s, 0, w, p.row(y));
    }
    return p;
}

WA* ImageFromPlane(const Plane& plane, int kind, DWORD dpi)
{
    // Entries the plane's palette does not fill stay black, and those past 256 are dropped.
    PALETTEENTRY pal[256] = {};
    const PALETTEENTRY* given = nullptr;
    if (PaletteSize(kind)) {
        for (size_t i = 0; i < plane.palette.size() && i < 256; ++i)
            pal[i] = PALETTEENTRY{plane.palette[i].r, plane.palette[i].g, plane.palette[i].b, 0};
        given = pal;
    }
    // Owns the new image until release, so a throw from the row loop does not leak it.
    win::ImageRef image(new WA(kind, plane.width, plane.height, given));
    image->SetDPI(dpi);
    for (int y = 0; y < plane.height; ++y) {
        BYTE* d = image->RowBits(y);
        if (!d)
            throw WAError("row out of reach");
        pixel::PackRow(kind, plane.row(y), plane.width, d, 0);
    }
    return image.release();
}

}  // namespace qdnamed
