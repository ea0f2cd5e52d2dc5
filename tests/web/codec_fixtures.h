// Images for the GIF and JPEG writer tests: an image source over rows kept in memory (rows
// bottom-up, as the image library stores them) and small patterned pictures.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gifreel.h"
#include "pixel/view.h"

namespace webtest {

struct Picture {
    int kind = pixel::kPal8;
    int width = 0, height = 0;
    std::vector<uint8_t> bits;  // RowBytes apart, row 0 the lowest
    PALETTEENTRY palette[256] = {};
    pixel::ImageView View() { return pixel::PackedView(bits.data(), kind, width, height); }
    const uint8_t* Row(int y) const { return bits.data() + size_t(y) * pixel::RowBytes(kind, width); }
};

// An index picture whose value at (x, top row y) is (x * 3 + y * 5) modulo the palette size;
// palette entry i is (i, 255 - i, i * 7) cut to bytes.
inline Picture IndexPicture(int kind, int width, int height)
{
    Picture p;
    p.kind = kind;
    p.width = width;
    p.height = height;
    p.bits.assign(pixel::RowBytes(kind, width) * size_t(height), 0);
    int entries = 1 << pixel::BitsOfKind(kind);
    for (int i = 0; i < entries; ++i)
        p.palette[i] = PALETTEENTRY{BYTE(i * 37), BYTE(255 - i), BYTE(i * 7), 0};
    pixel::ImageView v = p.View();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixel::SetSample(v.TopRow(y), pixel::BitsOfKind(kind), x, (x * 3 + y * 5) % entries);
    return p;
}

// The value the picture above holds at column x of top row y.
inline int IndexAt(int kind, int x, int y)
{
    return (x * 3 + y * 5) % (1 << pixel::BitsOfKind(kind));
}

class MemorySource : public CGifImageSource {
public:
    explicit MemorySource(const Picture& p) : pic_(p) {}
    int GetImageCount(int* count) override { *count = 1; return 0; }
    int GetPartCount(int, int* count) override { *count = 1; return 0; }
    int GetSize(int, int, int* w, int* h) override { *w = pic_.width; *h = pic_.height; return 0; }
    int GetKind(int, int, int* kind) override { *kind = pic_.kind; return 0; }
    int GetPalette(int, int, PALETTEENTRY* dest) override
    {
        if (pic_.kind == pixel::kTrue)
            return 0;
        std::memcpy(dest, pic_.palette, sizeof(PALETTEENTRY) << pixel::BitsOfKind(pic_.kind));
        return 0;
    }
    int GetResolution(int, int, int* x, int* y) override { *x = *y = 72; return 0; }
    int CopyRow(int, int, int row, BYTE* dest) override
    {
        if (row < 0 || row >= pic_.height || row == failRow)
            return 1;
        std::memcpy(dest, pic_.Row(row), pixel::RowBytes(pic_.kind, pic_.width));
        return 0;
    }
    int failRow = -1;

private:
    const Picture& pic_;
};

}  // namespace webtest
