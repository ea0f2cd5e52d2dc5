// The drag image's row functions and geometry.
#include "drag_rows.h"

#include <algorithm>

#include "pixel/view.h"

namespace drag {

// Works in place, so run it just once per mask: a second pass would turn full weight 128 into 64.
void HalveWeights(uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        bytes[i] = HalfWeight(bytes[i]);
}

void Blend24(uint8_t* dst, const uint8_t* pic, const uint8_t* mask, int dstX, int picX, int count)
{
    // The mask shares the picture's column but has one byte per pixel, so picX is scaled by 3 for
    // the colours and not for the mask.
    uint8_t* d = dst + size_t(dstX) * 3;
    const uint8_t* p = pic + size_t(picX) * 3;
    const uint8_t* m = mask + picX;
    for (int i = 0; i < count; ++i, d += 3, p += 3) {
        // Weights above 128 would wrap the unsigned `keep`. Weight 0 leaves d unchanged and 128
        // gives exactly p; with d 200, p 100 and weight 64 the result is 150.
        const unsigned w = m[i], keep = 128 - w;
        d[0] = uint8_t((d[0] * keep + p[0] * w) >> 7);
        d[1] = uint8_t((d[1] * keep + p[1] * w) >> 7);
        d[2] = uint8_t((d[2] * keep + p[2] * w) >> 7);
    }
}

void BlendGrey(uint8_t* dst, const uint8_t* pic, const uint8_t* mask, int dstX, int picX, int count)
{
    uint8_t* d = dst + dstX;
    const uint8_t* p = pic + picX;
    const uint8_t* m = mask + picX;
    for (int i = 0; i < count; ++i) {
        const unsigned w = m[i];
        d[i] = uint8_t(((128 - w) * d[i] + p[i] * w) >> 7);
    }
}

// Palette indexes cannot be averaged into a meaningful colour, so even weight 1 copies the whole
// index.
void CopyIndex(uint8_t* dst, const uint8_t* pic, const uint8_t* mask, int dstX, int picX, int count)
{
    uint8_t* d = dst + dstX;
    const uint8_t* p = pic + picX;
    const uint8_t* m = mask + picX;
    for (int i = 0; i < count; ++i)
        if (m[i])
            d[i] = p[i];
}

void CopyNibbles(uint8_t* dst, const uint8_t* pic, const uint8_t* mask, int dstX, int picX, int count)
{
    const uint8_t* m = mask + picX;
    for (int i = 0; i < count; ++i)
        if (m[i])
            pixel::SetSampleAt<4>(dst, dstX + i, pixel::SampleAt<4>(pic, picX + i));
}

void CopyBits(uint8_t* dst, const uint8_t* pic, const uint8_t* mask, int dstX, int picX, int count)
{
    const uint8_t* m = mask + picX;
    for (int i = 0; i < count; ++i)
        if (m[i])
            pixel::SetSampleAt<1>(dst, dstX + i, pixel::SampleAt<1>(pic, picX + i));
}

// Callers must check for null before calling the result.
RowFn RowFunctionOfKind(int kind)
{
    switch (kind) {
    case pixel::kBW: return CopyBits;
    case pixel::kPal4: return CopyNibbles;
    case pixel::kPal8: return CopyIndex;
    case pixel::kGrey: return BlendGrey;
    case pixel::kTrue: return Blend24;
    default: return nullptr;
    }
}

void PackIndexes(int bits, const uint8_t* indexes, int count, uint8_t* row, int x)
{
    // Testing against zero keeps an even index such as 2 from losing its set bit.
    if (bits == 1)
        pixel::WriteSamples(row, 1, x, count, [&](int i) { return indexes[i] != 0 ? 1 : 0; });
    else
        pixel::WriteSamples(row, bits, x, count, [&](int i) { return int(indexes[i]); });
}

Placement PlaceAtCentre(int cx, int cy, int w, int h, int iw, int ih)
{
    Placement p;
    p.left = cx - w / 2;
    p.top = cy - h / 2;
    // The far edges are taken before left and top are clamped. With cx 2 and w 10, left is -3 and
    // right 7; then left becomes 0 and sx 3, leaving 7 columns.
    p.right = std::min(iw, p.left + w);
    p.bottom = std::min(ih, p.top + h);
    if (p.left < 0) {
        p.sx = -p.left;
        p.left = 0;
    }
    if (p.top < 0) {
        p.sy = -p.top;
        p.top = 0;
    }
    // A picture wholly outside can leave right below left; collapsing makes the extent zero, not
    // negative.
    if (p.empty())
        p.right = p.left, p.bottom = p.top;
    return p;
}

Frame FrameAt(int x, int y, int w, int h, int areaLeft, int areaTop, int areaRight, int areaBottom)
{
    Frame f;
    const int left = x - w / 2;
    // Screen rows run downward and image rows upward, so h/2 rows lie below y, matching
    // PlaceAtCentre. With h 4 and y 10 the rows are 9 to 12.
    const int top = y + h / 2 - h + 1;
    f.right = std::min(areaRight, left + w);
    f.bottom = std::min(areaBottom, top + h);
    f.left = std::max(areaLeft, left);
    f.top = std::max(areaTop, top);
    // An empty frame keeps its uncollapsed edges and a zero source rectangle, so test empty()
    // before using its sizes.
    if (f.empty())
        return f;
    f.srcLeft = f.left > left ? f.left - left : 0;
    f.srcTop = f.top > top ? f.top - top : 0;
    f.srcRight = std::min(w, f.srcLeft + (f.right - f.left));
    f.srcBottom = std::min(h, f.srcTop + (f.bottom - f.top));
    return f;
}

}  // namespace drag
