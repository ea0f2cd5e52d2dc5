// Row routines of the masked merge.
#include "merge_rows.h"

#include "pixel/view.h"

namespace {

// Blended bytes: weight w for the processed value, 255 - w for the base.
inline uint8_t Blend(unsigned p, unsigned b, unsigned w) { return uint8_t((w * p + (255 - w) * b) / 255); }

void MergeBytes(uint8_t* base, const uint8_t* processed, const uint8_t* weight, int width, int channels,
                MergeMode mode)
{
    // Mode B is mode A with the weight turned round.
    const unsigned flip = mode == MergeMode::B ? 255u : 0u;
    for (int i = 0; i < width; ++i, base += channels, processed += channels) {
        const unsigned w = weight[i] ^ flip;
        if (w == 0)
            continue;
        if (w == 255) {
            for (int c = 0; c < channels; ++c)
                base[c] = processed[c];
        } else {
            for (int c = 0; c < channels; ++c)
                base[c] = Blend(processed[c], base[c], w);
        }
    }
}

void MergeTrue(uint8_t* base, const uint8_t* processed, const uint8_t* weight, int x, int width, MergeMode mode)
{
    MergeBytes(base + 3 * x, processed + 3 * x, weight, width, 3, mode);
}

void MergeGrey(uint8_t* base, const uint8_t* processed, const uint8_t* weight, int x, int width, MergeMode mode)
{
    MergeBytes(base + x, processed + x, weight, width, 1, mode);
}

// Paletted pixels are indices: taken whole or not at all.
inline bool Takes(uint8_t w, MergeMode mode) { return mode == MergeMode::A ? w != 0 : w == 0; }

// 8-, 4- and 1-bit indices.
template <int Bits>
void MergeIndex(uint8_t* base, const uint8_t* processed, const uint8_t* weight, int x, int width, MergeMode mode)
{
    for (int i = 0; i < width; ++i)
        if (Takes(weight[i], mode))
            pixel::SetSampleAt<Bits>(base, x + i, pixel::SampleAt<Bits>(processed, x + i));
}

}  // namespace

MergeRowFn MergeRowForKind(int kind)
{
    switch (kind) {
    case pixel::kBW: return MergeIndex<1>;
    case pixel::kPal4: return MergeIndex<4>;
    case pixel::kPal8: return MergeIndex<8>;
    case pixel::kGrey: return MergeGrey;
    case pixel::kTrue: return MergeTrue;
    default: return nullptr;
    }
}
