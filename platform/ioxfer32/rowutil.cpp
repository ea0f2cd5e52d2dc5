// Row helpers shared by the format codecs.
#include "codec.h"

namespace iox {

int BitsOfKind(int kind)
{
    switch (kind) {
    case kBW: return 1;
    case kPal4: return 4;
    case kPal8:
    case kGrey: return 8;
    case kTrue: return 24;
    default: return 0;
    }
}

size_t StrideOf(int kind, int width)
{
    return (size_t(width) * size_t(BitsOfKind(kind)) + 31) / 32 * 4;
}

void RowToBgr(const uint8_t* row, int width, int kind, const Rgb* palette, uint8_t* bgr)
{
    switch (kind) {
    case kTrue:
        memcpy(bgr, row, size_t(width) * 3);
        return;
    case kBW:
        for (int x = 0; x < width; ++x, bgr += 3) {
            const Rgb& c = palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
            bgr[0] = c.b, bgr[1] = c.g, bgr[2] = c.r;
        }
        return;
    case kPal4:
        for (int x = 0; x < width; ++x, bgr += 3) {
            const Rgb& c = palette[(x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4];
            bgr[0] = c.b, bgr[1] = c.g, bgr[2] = c.r;
        }
        return;
    default:
        for (int x = 0; x < width; ++x, bgr += 3) {
            const Rgb& c = palette[row[x]];
            bgr[0] = c.b, bgr[1] = c.g, bgr[2] = c.r;
        }
        return;
    }
}

void PackIndices(const uint8_t* indices, int count, int bpp, uint8_t* row)
{
    if (bpp == 8) {
        memcpy(row, indices, size_t(count));
    } else if (bpp == 4) {
        for (int x = 0; x + 1 < count; x += 2)
            row[x >> 1] = uint8_t(indices[x] << 4 | (indices[x + 1] & 15));
        if (count & 1)
            row[count >> 1] = uint8_t(indices[count - 1] << 4);
    } else {
        for (int x = 0; x < count; x += 8) {
            uint8_t b = 0;
            for (int i = 0; i < 8 && x + i < count; ++i)
                b = uint8_t(b | ((indices[x + i] & 1) << (7 - i)));
            row[x >> 3] = b;
        }
    }
}

void BgraOverWhite(const uint8_t* bgra, int count, uint8_t* bgr, int step)
{
    const ptrdiff_t next = ptrdiff_t(step) * 3;
    for (int x = 0; x < count; ++x, bgra += 4, bgr += next) {
        const int a = bgra[3];
        bgr[0] = OverWhite(bgra[0], a);
        bgr[1] = OverWhite(bgra[1], a);
        bgr[2] = OverWhite(bgra[2], a);
    }
}

void GreyAlphaOverWhite(const uint8_t* ga, int count, uint8_t* grey, int step)
{
    for (int x = 0; x < count; ++x, ga += 2, grey += step)
        *grey = OverWhite(ga[0], ga[1]);
}

bool IsGreyRamp(const Rgb* palette, int entries)
{
    if (entries != 256)
        return false;
    for (int i = 0; i < 256; ++i)
        if (palette[i].r != i || palette[i].g != i || palette[i].b != i)
            return false;
    return true;
}

void GreyPalette(Rgb* palette, int entries)
{
    for (int i = 0; i < entries; ++i) {
        uint8_t v = uint8_t(entries > 1 ? i * 255 / (entries - 1) : 0);
        palette[i] = Rgb{v, v, v};
    }
}

const Rgb* StoredPalette(const ImageDesc& desc, Rgb* scratch)
{
    if (desc.kind != kGrey)
        return desc.palette;
    GreyPalette(scratch, 256);
    return scratch;
}

}  // namespace iox
