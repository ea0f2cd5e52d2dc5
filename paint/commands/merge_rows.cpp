// Row routines of the masked merge.
#include "merge_rows.h"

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

void MergeIndex8(uint8_t* base, const uint8_t* processed, const uint8_t* weight, int x, int width, MergeMode mode)
{
    base += x;
    processed += x;
    for (int i = 0; i < width; ++i)
        if (Takes(weight[i], mode))
            base[i] = processed[i];
}

void MergeIndex4(uint8_t* base, const uint8_t* processed, const uint8_t* weight, int x, int width, MergeMode mode)
{
    for (int i = 0; i < width; ++i) {
        if (!Takes(weight[i], mode))
            continue;
        const int px = x + i;
        const uint8_t keep = (px & 1) ? 0xF0 : 0x0F;
        base[px >> 1] = uint8_t((base[px >> 1] & keep) | (processed[px >> 1] & ~keep));
    }
}

void MergeBits(uint8_t* base, const uint8_t* processed, const uint8_t* weight, int x, int width, MergeMode mode)
{
    for (int i = 0; i < width; ++i) {
        if (!Takes(weight[i], mode))
            continue;
        const int px = x + i;
        const uint8_t bit = uint8_t(0x80u >> (px & 7));
        base[px >> 3] = uint8_t((base[px >> 3] & ~bit) | (processed[px >> 3] & bit));
    }
}

}  // namespace

MergeRowFn MergeRowForKind(int kind)
{
    switch (kind) {
    case 1: return MergeBits;
    case 2: return MergeIndex4;
    case 4: return MergeIndex8;
    case 8: return MergeGrey;
    case 16: return MergeTrue;
    default: return nullptr;
    }
}
