// Palette helpers shared by the format codecs.
#include "codec.h"

namespace iox {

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
