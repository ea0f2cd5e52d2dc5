// The paletted copy of a truecolor image that a format of at most 256 colours stores.
#include "codec.h"

#include "histogram.h"
#include "nearest.h"
#include "quantiser.h"

namespace iox {

int PalettedCopy(const RasterView& bgr, const RasterView& indices, Rgb* palette)
{
    qddth::ColourHistogram histogram;
    for (int y = 0; y < bgr.height; ++y)
        histogram.AddRowBgr(bgr.Row(y), size_t(bgr.width));
    // The image's own colours when it has no more than 256, an optimised palette else.
    const std::vector<qddth::Rgb> chosen = qddth::BuildOptimisedPalette(histogram, 256);
    if (chosen.empty())
        throw IoError(Failure::NoMemory, "no palette");
    for (size_t i = 0; i < chosen.size(); ++i)
        palette[i] = Rgb{chosen[i].r, chosen[i].g, chosen[i].b};
    qddth::NearestColour nearest(chosen);
    for (int y = 0; y < bgr.height; ++y) {
        const uint8_t* src = bgr.Row(y);
        uint8_t* dst = indices.Row(y);
        for (int x = 0; x < bgr.width; ++x, src += 3)
            dst[x] = uint8_t(nearest.Find(src[2], src[1], src[0]));
    }
    return int(chosen.size());
}

}  // namespace iox
