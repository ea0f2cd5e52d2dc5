// The text overlay's shadow, compositing and restoring, row by row.
#include "text_rows.h"

#include <algorithm>
#include <cstring>

namespace overlay {

// Empty rectangles get no special treatment: {0, 0, 0, 0} joined with {10, 10, 20, 20} gives {0,
// 0, 20, 20}.
Rect Union(const Rect& a, const Rect& b)
{
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Widens the text's rectangle by `smooth` pixels each way, the odd one going right and down, then
// shifts it. Text from 10 to 110 with smooth 5 and shift 3 gives 11 to 116. The left and top
// margin, smooth / 2, is where BuildShadowMask places the coverage.
Rect ShadowRect(const Rect& text, int smooth, int shiftX, int shiftY)
{
    return Rect{text.left - smooth / 2 + shiftX, text.top - smooth / 2 + shiftY,
                text.right + (smooth + 1) / 2 + shiftX, text.bottom + (smooth + 1) / 2 + shiftY};
}

// Copies the coverage into the shadow buffer behind its margin and blurs it there. The margin
// itself isn't written before the blur reads it, so the caller must hand over a zeroed buffer of
// shadowW * shadowH bytes.
void BuildShadowMask(const uint8_t* coverage, int maskW, int maskH, uint8_t* shadow, int shadowW, int shadowH,
                     int smooth)
{
    if (!coverage || !shadow || maskW <= 0 || maskH <= 0 || shadowW <= 0 || shadowH <= 0)
        return;
    const int s = std::max(smooth, 1);
    const int in = s / 2;
    // Keeps a row's copy inside the shadow's row. It can drop to 0 or below when the shadow is
    // narrower than the margin; the test in the loop stops that from becoming a huge size_t.
    const int columns = std::min(maskW, shadowW - in);
    for (int i = in; i < shadowH - (s + 1) / 2 && i - in < maskH; ++i)
        if (columns > 0)
            std::memcpy(shadow + size_t(i) * size_t(shadowW) + in, coverage + size_t(i - in) * size_t(maskW),
                        size_t(columns));
    BlurShadow(shadow, shadowW, shadowH, s);
}

// Blurs in place with four running passes, right, left and then both ways along the columns. Each
// pixel mixes with the neighbour the same pass has just changed, so a value trails off over many
// pixels, and the return pass spreads it the other way.
void BlurShadow(uint8_t* shadow, int w, int h, int smooth)
{
    if (!shadow || smooth < 2 || w <= 0 || h <= 0)
        return;
    // The neighbour's weight in eighths; smooth 50 gives 400 / 99 = 4, an even mix. For smooth 2
    // to 12 the quotient is 0, and the lower limit still lets some blur through.
    const int a = std::clamp(8 * smooth / 99, 1, 8);
    const int c = 8 - a;
    for (int r = 0; r < h; ++r) {
        uint8_t* v = shadow + size_t(r) * size_t(w);
        // With a = c = 4, a row of 0 0 255 0 0 becomes 0 0 128 64 32 here and 22 44 88 48 32 after
        // the way back.
        for (int k = 1; k < w; ++k)
            v[k] = uint8_t((a * v[k - 1] + c * v[k] + 4) / 8);
        for (int k = w - 2; k >= 0; --k)
            v[k] = uint8_t((a * v[k + 1] + c * v[k] + 4) / 8);
    }
    // The column passes run a whole row at a time: each column is on its own.
    for (int r = 1; r < h; ++r) {
        uint8_t* v = shadow + size_t(r) * size_t(w);
        // Row r - 1, which this pass has already blurred. The column passes round up where the row
        // passes round to nearest; since a + c is 8, the largest result is (2040 + 7) / 8 = 255
        // and fits the byte.
        const uint8_t* below = v - w;
        for (int k = 0; k < w; ++k)
            v[k] = uint8_t((c * v[k] + a * below[k] + 7) / 8);
    }
    for (int r = h - 2; r >= 1; --r) {
        uint8_t* v = shadow + size_t(r) * size_t(w);
        const uint8_t* above = v + w;
        for (int k = 0; k < w; ++k)
            v[k] = uint8_t((c * v[k] + a * above[k] + 7) / 8);
    }
}

namespace {

// Row `y` (image rows) of a mask of w x h lying at `r`, or null when the mask has no
// such row.
const uint8_t* MaskRow(const uint8_t* mask, const Rect& r, int w, int h, int y)
{
    // Two limits apply: h protects the mask's buffer, and the rectangle's height cuts off rows
    // that lie outside it.
    const int row = y - r.top;
    if (!mask || row < 0 || row >= h || row >= r.Height())
        return nullptr;
    return mask + size_t(row) * size_t(w);
}

// The span of x in [x0, x1) whose mask column lies inside [0, w).
void Span(const Rect& r, int w, int x0, int x1, int* from, int* to)
{
    *from = std::max(x0, r.left);
    *to = std::min({x1, r.left + w, r.right});
}

// One row of the shadow: `mask` holds its values from image column `left` on.
void ShadowRow(const uint8_t* before, uint8_t* row, int kind, const uint8_t* mask, int from, int to, int left,
               const CompositeJob& job)
{
    switch (kind) {
    case pixel::kTrue: {
        const pixel::Rgb c = job.shadowColour;
        for (int x = from; x < to; ++x) {
            const int v = mask[x - left];
            uint8_t* d = row + 3 * x;
            // The old pixel comes from the snapshot, not from the row, so compositing again gives
            // the same shadow instead of a deeper one. With v = 128, a black shadow turns 200 into
            // 127 * 200 / 255 = 99.
            const uint8_t* o = before + 3 * x;
            d[0] = uint8_t((v * c.b + (255 - v) * o[0]) / 255);
            d[1] = uint8_t((v * c.g + (255 - v) * o[1]) / 255);
            d[2] = uint8_t((v * c.r + (255 - v) * o[2]) / 255);
        }
        break;
    }
    case pixel::kGrey:
        for (int x = from; x < to; ++x)
            row[x] = uint8_t((mask[x - left] * job.paperIndex + before[x] * (255 - mask[x - left])) / 255);
        break;
    default: {
        // Palette indexes can't be mixed, so a pixel is set from half coverage on. Below 128 it
        // stays as it is and is not fetched back from the snapshot.
        const int bits = pixel::BitsOfKind(kind);
        for (int x = from; x < to; ++x)
            if (mask[x - left] >= 128)
                pixel::SetSample(row, bits, x, job.paperIndex);
        break;
    }
    }
}

// One row of the text over what the row holds now.
void TextRow(uint8_t* row, int kind, const uint8_t* mask, int from, int to, int left, const CompositeJob& job)
{
    // Blends with the row itself so that the shadow just drawn shows through soft edges. Outside
    // the shadow, a second pass without RestoreArea in between would thicken them: black at v =
    // 128 takes 200 to 99, then to 49.
    switch (kind) {
    case pixel::kTrue: {
        const pixel::Rgb c = job.paint;
        for (int x = from; x < to; ++x) {
            const int v = mask[x - left];
            uint8_t* d = row + 3 * x;
            d[0] = uint8_t(((255 - v) * d[0] + v * c.b) / 255);
            d[1] = uint8_t(((255 - v) * d[1] + v * c.g) / 255);
            d[2] = uint8_t(((255 - v) * d[2] + v * c.r) / 255);
        }
        break;
    }
    case pixel::kGrey:
        for (int x = from; x < to; ++x)
            row[x] = uint8_t(((255 - mask[x - left]) * row[x] + mask[x - left] * job.paintIndex) / 255);
        break;
    default: {
        const int bits = pixel::BitsOfKind(kind);
        for (int x = from; x < to; ++x)
            if (mask[x - left] >= 128)
                pixel::SetSample(row, bits, x, job.paintIndex);
        break;
    }
    }
}

}  // namespace

void Composite(const pixel::ImageView& before, const pixel::ImageView& image, const CompositeJob& job)
{
    if (image.empty() || !pixel::IsKind(image.kind))
        return;
    // A snapshot of another kind or size is never read, as its rows would not match the image's.
    const bool haveBefore = !before.empty() && before.kind == image.kind && before.width == image.width &&
                            before.height == image.height;
    const int x0 = std::max(job.affected.left, 0), x1 = std::min(job.affected.right, image.width);
    const int y0 = std::max(job.affected.top, 0), y1 = std::min(job.affected.bottom, image.height);
    if (x0 >= x1)
        return;
    // Paletted kinds set whole indexes and need no old pixels, so they get their shadow even
    // without a snapshot; ShadowRow then receives the row itself as `before` and doesn't read it.
    const bool blends = image.kind == pixel::kTrue || image.kind == pixel::kGrey;
    for (int y = y0; y < y1; ++y) {
        uint8_t* row = image.Row(y);
        int from, to;
        // A blended shadow needs the pixels under it as they were before the text.
        if (const uint8_t* s = MaskRow(job.shadow, job.shadowRect, job.shadowW, job.shadowH, y);
            s && (haveBefore || !blends)) {
            Span(job.shadowRect, job.shadowW, x0, x1, &from, &to);
            ShadowRow(haveBefore ? before.Row(y) : row, row, image.kind, s, from, to, job.shadowRect.left, job);
        }
        if (const uint8_t* t = MaskRow(job.coverage, job.text, job.maskW, job.maskH, y)) {
            Span(job.text, job.maskW, x0, x1, &from, &to);
            TextRow(row, image.kind, t, from, to, job.text.left, job);
        }
    }
}

void CoverageFromDrawn(const pixel::ImageView& drawn, bool dark, uint8_t* coverage)
{
    if (drawn.empty() || drawn.kind != pixel::kTrue || !coverage)
        return;
    for (int y = 0; y < drawn.height; ++y) {
        const uint8_t* p = drawn.Row(y);
        uint8_t* out = coverage + size_t(y) * size_t(drawn.width);
        for (int x = 0; x < drawn.width; ++x)
            out[x] = dark ? uint8_t(255 - p[3 * x]) : p[3 * x];
    }
}

void RestoreArea(const pixel::ImageView& before, const pixel::ImageView& image, const Rect& area)
{
    if (image.empty() || before.empty() || before.kind != image.kind || before.width != image.width ||
        before.height != image.height)
        return;
    const int x0 = std::max(area.left, 0), x1 = std::min(area.right, image.width);
    const int y0 = std::max(area.top, 0), y1 = std::min(area.bottom, image.height);
    // Needed for more than speed: with the edges crossed, last - first could wrap around to a huge
    // copy length.
    if (x0 >= x1)
        return;
    const size_t bits = size_t(pixel::BitsOfKind(image.kind));
    // Whole bytes are copied, rounded outwards. At 1 bit per pixel, columns 10 to 19 take bytes 1
    // and 2, so columns 8 to 23 return to the snapshot, including neighbours outside the area.
    const size_t first = size_t(x0) * bits / 8, last = (size_t(x1) * bits + 7) / 8;
    for (int y = y0; y < y1; ++y)
        std::memcpy(image.Row(y) + first, before.Row(y) + first, last - first);
}

}  // namespace overlay
