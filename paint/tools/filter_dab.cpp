// The filtering brushes' square and its write-back through the selection.
#include "filter_dab.h"

#include <cstring>

namespace brush {

namespace {

// One axis: the corner is raised to 0, and where the square would reach past the end it
// is moved back so that it ends there.
void PlaceAxis(int dabStart, int size, int extent, int* start, int* length)
{
    *length = size < extent ? size : extent;
    // A negative extent or size gives length 0, which callers take as nothing to do.
    if (*length < 0)
        *length = 0;
    *start = dabStart < 0 ? 0 : dabStart;
    // With size 20 and extent 100, a dab at 90 starts at 80 and ends at the edge. With extent 12
    // the length is 12 and the start is 0.
    if (dabStart >= extent - *length)
        *start = extent - *length;
}

}  // namespace

FilterSquare FilterDabSquare(int dabLeft, int dabTop, int size, int imageWidth, int imageHeight)
{
    FilterSquare sq;
    PlaceAxis(dabLeft, size, imageWidth, &sq.x, &sq.width);
    PlaceAxis(dabTop, size, imageHeight, &sq.y, &sq.height);
    return sq;
}

void PutFilterDab(const ImageRows& dab, const ImageRows& image, const StrokeMask& mask, const FilterSquare& sq)
{
    if (dab.empty() || image.empty() || dab.kind != image.kind)
        return;
    if (image.kind != pixel::kTrue && image.kind != pixel::kGrey)
        return;
    // The square must lie wholly in the image and fit in the dab, because the loops below do no
    // clipping of their own.
    if (sq.x < 0 || sq.y < 0 || sq.width <= 0 || sq.height <= 0 || sq.x + sq.width > image.width ||
        sq.y + sq.height > image.height || sq.width > dab.width || sq.height > dab.height)
        return;
    const int ch = image.kind == pixel::kTrue ? 3 : 1;
    // The weights are fetched in pieces of up to 512 pixels, so a fixed buffer serves any width.
    constexpr int kChunk = 512;
    u8 m[kChunk];
    for (int r = 0; r < sq.height; ++r) {
        const u8* src = dab.Row(r);
        u8* dst = image.Row(sq.y + r) + std::ptrdiff_t(sq.x) * ch;
        // Without mask bits there is no selection to respect and the whole row is copied.
        if (!mask.bits) {
            std::memcpy(dst, src, size_t(sq.width) * size_t(ch));
            continue;
        }
        for (int c0 = 0; c0 < sq.width; c0 += kChunk) {
            const int n = sq.width - c0 < kChunk ? sq.width - c0 : kChunk;
            mask.WeightRow(sq.y + r, sq.x + c0, sq.x + c0 + n, m);
            for (int i = 0; i < n; ++i) {
                const int w = m[i];
                if (w == 0)
                    continue;
                const u8* s = src + std::ptrdiff_t(c0 + i) * ch;
                u8* d = dst + std::ptrdiff_t(c0 + i) * ch;
                if (w == 255) {
                    std::memcpy(d, s, size_t(ch));
                    continue;
                }
                // The division drops the fraction: live 100, filtered 200 and weight 128 give
                // 38300 / 255 = 150.
                for (int c = 0; c < ch; ++c)
                    d[c] = u8((d[c] * (255 - w) + w * s[c]) / 255);
            }
        }
    }
}

}  // namespace brush
