// Small fixtures of the display tests: images with known pixels, a held image reference
// and a memory surface to paint into and read back.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "qdtest.h"
#include "qdwa.h"
#include "win/image_ref.h"

namespace display_test {

// Owns one reference on a WA.
using Image = win::ImageRef;

// Truecolor pixel of a test picture at column x, top-down row t: 0x00RRGGBB.
using Picture = std::function<uint32_t(int x, int t)>;

inline Image MakeTrue(int w, int h, const Picture& pic)
{
    WA* wa = new WA(WA_KIND_TRUE, w, h, static_cast<const BYTE*>(nullptr));
    for (int t = 0; t < h; ++t) {
        BYTE* row = wa->RowBits(h - 1 - t);
        for (int x = 0; x < w; ++x) {
            uint32_t c = pic(x, t);
            row[3 * x] = BYTE(c);
            row[3 * x + 1] = BYTE(c >> 8);
            row[3 * x + 2] = BYTE(c >> 16);
        }
    }
    return Image(wa);
}

// An 8-bit image of the given kind (4 paletted, 8 grey) with value(x, t) in each pixel.
inline Image MakeBytes(int kind, int w, int h, const std::function<int(int, int)>& value,
                       const PALETTEENTRY* palette = nullptr)
{
    WA* wa = palette ? new WA(kind, w, h, palette) : new WA(kind, w, h, static_cast<const BYTE*>(nullptr));
    for (int t = 0; t < h; ++t) {
        BYTE* row = wa->RowBits(h - 1 - t);
        for (int x = 0; x < w; ++x)
            row[x] = BYTE(value(x, t));
    }
    return Image(wa);
}

// Distinct colours per pixel, so any wrong pick shows.
inline uint32_t Distinct(int x, int t) { return (uint32_t(x * 37 + 11) & 255) << 16 | (uint32_t(t * 53 + 7) & 255) << 8 | uint32_t((x * 5 + t * 3) & 255); }

// A 32-bit top-down DIB section in a memory DC, pre-filled with a sentinel colour.
class Surface {
public:
    Surface(int w, int h, uint32_t fill) : w_(w), h_(h)
    {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bmp_ = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc_ = CreateCompatibleDC(nullptr);
        old_ = SelectObject(dc_, bmp_);
        bits_ = static_cast<uint32_t*>(bits);
        for (int i = 0; i < w * h; ++i)
            bits_[i] = fill;
    }
    ~Surface()
    {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bmp_);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    HDC dc() const { return dc_; }
    uint32_t at(int x, int y) const
    {
        GdiFlush();
        return bits_[size_t(y) * w_ + x] & 0xFFFFFF;
    }
    int width() const { return w_; }
    int height() const { return h_; }

private:
    int w_, h_;
    HBITMAP bmp_;
    HDC dc_;
    HGDIOBJ old_;
    uint32_t* bits_;
};

// A rectangular region handle for one call.
class RectRegion {
public:
    RectRegion(int l, int t, int r, int b) : rgn_(CreateRectRgn(l, t, r, b)) {}
    ~RectRegion() { DeleteObject(rgn_); }
    RectRegion(const RectRegion&) = delete;
    RectRegion& operator=(const RectRegion&) = delete;
    HRGN get() const { return rgn_; }

private:
    HRGN rgn_;
};

}  // namespace display_test
