// Pictures made pixel by pixel over the pixel core's view.
#include "pictures.h"

#include <algorithm>
#include <cstring>

#include "pixel/rows.h"

void FillImage(const pixel::ImageView& view, pixel::Rgb colour, int sample)
{
    const int bits = pixel::BitsOfKind(view.kind);
    if (!bits || view.empty())
        return;
    pixel::ForEachRow(view, pixel::WholeRect(view), [&](uint8_t* row, int, int x, int n) {
        switch (view.kind) {
        case pixel::kTrue:
            for (uint8_t* p = row + size_t(x) * 3; n > 0; --n, p += 3) {
                p[0] = colour.b;
                p[1] = colour.g;
                p[2] = colour.r;
            }
            break;
        case pixel::kPal8:
        case pixel::kGrey:
            memset(row + x, uint8_t(sample), size_t(n));
            break;
        default: {
            // A sample such as 2 has a 0 in its lowest bit and still has to set a 1-bit pixel,
            // hence the test against 0.
            const int value = bits == 1 ? (sample != 0 ? 1 : 0) : sample;
            pixel::WriteSamples(row, bits, x, n, [&](int) { return value; });
            // The pixels' last byte keeps no stray bits behind the last pixel.
            const int used = (n * bits) & 7;
            // The view is filled from column 0, so n alone locates the last byte. Three 4-bit
            // pixels take 12 bits: used is 4, the byte is number 1 and the mask is 0xF0.
            if (used)
                row[size_t(n) * size_t(bits) / 8] &= uint8_t(0xFF00 >> used);
            break;
        }
        }
    });
}

void SpectrumHSVToRGB(unsigned hue, int saturation, int value, uint16_t* red, uint16_t* green, uint16_t* blue)
{
    // Grey has no hue, so this case comes before the range check and sets the colours even for a
    // hue above 1536.
    if (saturation == 0) {
        *red = *green = *blue = uint16_t(value);
        return;
    }
    // The end of the circle is the same red as its start; without this the sector would be 6 and
    // fall into the default case.
    if (hue == 1536)
        hue = 0;
    if (hue > 1536)
        return;
    // The value is quartered for the products and scaled back by 4, so p, q and t are multiples of
    // 4. Hue 128 at saturation and value 255 has sector 0, f = 128 and w = 63, which gives red
    // 255, green 124 and blue 0.
    const int sector = int(hue / 256), f = int(hue % 256), w = value / 4;
    const uint16_t v = uint16_t(value);
    const uint16_t p = uint16_t(((256 - saturation) * w >> 8) * 4);
    const uint16_t q = uint16_t(((256 - (f * saturation >> 8)) * w >> 8) * 4);
    const uint16_t t = uint16_t(((256 - ((255 - f) * saturation >> 8)) * w >> 8) * 4);
    // In each sector one channel holds the full value v, one the minimum p, and the third rises
    // (t) or falls (q) with f.
    switch (sector) {
    case 0: *red = v, *green = t, *blue = p; break;
    case 1: *red = q, *green = v, *blue = p; break;
    case 2: *red = p, *green = v, *blue = t; break;
    case 3: *red = p, *green = q, *blue = v; break;
    case 4: *red = t, *green = p, *blue = v; break;
    default: *red = v, *green = p, *blue = q; break;
    }
}

void PaintSpectrum(const pixel::ImageView& view)
{
    if (view.kind != pixel::kTrue || view.empty())
        return;
    const int width = view.width, height = view.height, half = width / 2;
    pixel::ForEachRow(view, pixel::WholeRect(view), [&](uint8_t* row, int y, int, int) {
        // As y stays below height, the hue stays below 1536 and the top row does not return to the
        // starting red.
        const unsigned hue = unsigned(1536LL * y / height);
        for (int x = 0; x < width; ++x) {
            int s, v;
            // For a width of 200, x = 50 gives v = 128, x = 100 gives full saturation and value,
            // and x = 199 gives s = 3, close to white.
            if (x < half) {
                s = 255;
                v = int(512LL * x / width);
            } else {
                v = 255;
                s = 255 + int(-511LL * (x - half) / width);
            }
            uint16_t r = 0, g = 0, b = 0;
            SpectrumHSVToRGB(hue, s, v, &r, &g, &b);
            row[3 * x] = uint8_t(b);
            row[3 * x + 1] = uint8_t(g);
            row[3 * x + 2] = uint8_t(r);
        }
    });
}

void PaintPaletteGrid(const pixel::ImageView& view, int entries)
{
    const int bits = pixel::BitsOfKind(view.kind);
    if (!bits || view.kind == pixel::kTrue || view.empty())
        return;
    const int n = std::min(std::max(entries, 1), 256);
    int bands, cells;
    if (n <= 2)
        bands = 2, cells = 1;
    else if (n <= 16)
        bands = 6, cells = 3;
    else
        bands = 22, cells = 12;
    const int width = view.width, height = view.height;
    pixel::ForEachRow(view, pixel::WholeRect(view), [&](uint8_t* row, int y, int x, int count) {
        const int fromTop = height - 1 - y;
        // This is the first index of the band. With 16 entries and a height of 60, fromTop = 25
        // lies in band 2, which starts at index 6; the cell across is added below, and the minimum
        // covers the two cells beyond entry 15.
        const int band = cells * (bands * fromTop / height);
        pixel::WriteSamples(row, bits, x, count, [&](int i) { return std::min(band + cells * i / width, n - 1); });
    });
}

void ReadPackedRow(const uint8_t* src, int bits, int width, const pixel::Rgb* palette, size_t bytes, bool invert,
                   uint8_t* dst)
{
    // A palette takes precedence: `bytes` and `invert` are then ignored, and dst must hold three
    // bytes per pixel.
    if (palette) {
        const int kind = bits == 1 ? pixel::kBW : bits == 4 ? pixel::kPal4 : pixel::kPal8;
        pixel::RowToBgr(kind, src, 0, width, palette, dst);
    } else if (invert) {
        for (size_t i = 0; i < bytes; ++i)
            dst[i] = uint8_t(~src[i]);
    } else {
        memcpy(dst, src, bytes);
    }
}

void InvertCoverage(uint8_t* row, int n)
{
    for (int i = 0; i < n; ++i)
        row[i] = uint8_t(255 - row[i]);
}
