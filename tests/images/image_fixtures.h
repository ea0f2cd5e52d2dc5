// Small images with known pixels and palettes for the image-file tests.
#pragma once

#include "qdwa.h"
#include "win/image_ref.h"

#include <memory>
#include <string>

namespace fixtures {

using WAPtr = win::ImageRef;

inline const char* KindName(int kind)
{
    switch (kind) {
    case WA_KIND_BW: return "bw";
    case WA_KIND_PAL4: return "pal4";
    case WA_KIND_PAL8: return "pal8";
    case WA_KIND_GRAY: return "grey";
    default: return "true";
    }
}

// An image of the kind with a palette of distinct colours (paletted kinds), a pattern
// that uses every index and both image edges, and a resolution of 300 x 150 dpi.
inline WAPtr MakePattern(int kind, int w = 37, int h = 23)
{
    PALETTEENTRY pal[256];
    for (int i = 0; i < 256; ++i)
        pal[i] = PALETTEENTRY{BYTE(i * 37 + 11), BYTE(255 - i), BYTE(i * 91 + 3), 0};
    WAPtr wa(new WA(kind, w, h, pal));
    wa->SetDPI(WAPackDPI(300, 150));
    WAPIX px(wa.get(), 1);
    int entries = kind == WA_KIND_BW ? 2 : kind == WA_KIND_PAL4 ? 16 : 256;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int n = (x * 7 + y * 13 + x * y) % entries;
            if (kind == WA_KIND_TRUE)
                px.SetPixel(x, y, BYTE(x * 255 / (w - 1)), BYTE(y * 255 / (h - 1)), BYTE((x + y) * 4));
            else
                px.SetPixel(x, y, BYTE(n), 0, 0);
        }
    return wa;
}

// A smooth truecolor picture (what lossy formats are made for).
inline WAPtr MakeSmooth(int kind, int w, int h)
{
    PALETTEENTRY pal[256];
    for (int i = 0; i < 256; ++i)
        pal[i] = PALETTEENTRY{BYTE(i), BYTE(255 - i), BYTE(i / 2 + 64), 0};
    WAPtr wa(new WA(kind, w, h, pal));
    WAPIX px(wa.get(), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (kind == WA_KIND_TRUE)
                px.SetPixel(x, y, BYTE(x * 255 / w), BYTE(y * 255 / h), BYTE(128 + (x - y) / 4));
            else
                px.SetPixel(x, y, BYTE((x + y) * 255 / (w + h)), 0, 0);
        }
    return wa;
}

// Colour of pixel (x, y) of any kind, 0x00RRGGBB.
inline unsigned ColorAt(WA* wa, int x, int y)
{
    WAPIX px(wa, 0);
    BYTE a = 0, b = 0, c = 0;
    px.GetPixel(x, y, &a, &b, &c);
    if (wa->m_nKind == WA_KIND_TRUE)
        return unsigned(a) << 16 | unsigned(b) << 8 | c;
    const PALETTEENTRY& e = wa->Palette()[a];
    return unsigned(e.peRed) << 16 | unsigned(e.peGreen) << 8 | e.peBlue;
}

}  // namespace fixtures
