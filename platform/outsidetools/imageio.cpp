// Unpacking and packing image rows by kind.
#include "imageio.h"

#include <cstring>
#include <memory>

namespace qdnamed {

namespace {
int PaletteSize(int kind) { return kind == WA_KIND_BW ? 2 : kind == WA_KIND_PAL4 ? 16 : kind == WA_KIND_PAL8 ? 256 : 0; }

struct ImageRelease {
    void operator()(WA* w) const { w->Release(); }
};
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
        uint8_t* d = p.row(y);
        switch (kind) {
        case WA_KIND_BW:
            for (int x = 0; x < w; ++x)
                d[x] = (s[x >> 3] >> (7 - (x & 7))) & 1;
            break;
        case WA_KIND_PAL4:
            for (int x = 0; x < w; ++x)
                d[x] = x & 1 ? s[x >> 1] & 15 : s[x >> 1] >> 4;
            break;
        case WA_KIND_TRUE:
            std::memcpy(d, s, size_t(w) * 3);
            break;
        default:
            std::memcpy(d, s, size_t(w));
            break;
        }
    }
    return p;
}

WA* ImageFromPlane(const Plane& plane, int kind, DWORD dpi)
{
    PALETTEENTRY pal[256] = {};
    const PALETTEENTRY* given = nullptr;
    if (PaletteSize(kind)) {
        for (size_t i = 0; i < plane.palette.size() && i < 256; ++i)
            pal[i] = PALETTEENTRY{plane.palette[i].r, plane.palette[i].g, plane.palette[i].b, 0};
        given = pal;
    }
    std::unique_ptr<WA, ImageRelease> image(new WA(kind, plane.width, plane.height, given));
    image->SetDPI(dpi);
    for (int y = 0; y < plane.height; ++y) {
        BYTE* d = image->RowBits(y);
        if (!d)
            throw WAError("row out of reach");
        const uint8_t* s = plane.row(y);
        const int w = plane.width;
        switch (kind) {
        case WA_KIND_BW:
            std::memset(d, 0, size_t(image->m_nBytesPerRow));
            for (int x = 0; x < w; ++x)
                if (s[x])
                    d[x >> 3] |= BYTE(0x80 >> (x & 7));
            break;
        case WA_KIND_PAL4:
            std::memset(d, 0, size_t(image->m_nBytesPerRow));
            for (int x = 0; x < w; ++x)
                d[x >> 1] |= BYTE(x & 1 ? s[x] & 15 : (s[x] & 15) << 4);
            break;
        case WA_KIND_TRUE:
            std::memcpy(d, s, size_t(w) * 3);
            break;
        default:
            std::memcpy(d, s, size_t(w));
            break;
        }
    }
    return image.release();
}

}  // namespace qdnamed
