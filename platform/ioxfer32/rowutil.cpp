// Row and palette helpers shared by the format codecs.
#include "codec.h"

namespace iox {

// `step` counts target pixels, not bytes: DecodePng passes an Adam7 pass's column spacing, so with
// 8 each pixel lands 24 bytes on.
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
        // Spreads the levels evenly from 0 to 255: 16 entries go up by 17, 256 by 1. The test
        // avoids dividing by zero for a single entry.
        uint8_t v = uint8_t(entries > 1 ? i * 255 / (entries - 1) : 0);
        palette[i] = Rgb{v, v, v};
    }
}

// `scratch` needs room for 256 entries and must outlive the returned pointer, which refers to it
// for grey images.
const Rgb* StoredPalette(const ImageDesc& desc, Rgb* scratch)
{
    if (desc.kind != kGrey)
        return desc.palette;
    GreyPalette(scratch, 256);
    return scratch;
}

}  // namespace iox
