// The Move Fragment tool's pixel work.
#include "fragment_rows.h"

#include <cstring>

#include "pixel/view.h"

namespace frag {

// Works in place on single image rows: it paints paper through a coverage mask, fills a row with
// paper, inverts edge values into coverage, and merges one picture row into another. The two paper
// functions switch on the pixel kind and leave a row of an unlisted kind as it is. Truecolor and
// grey blend, so old 100, paper 200 and coverage 51 give (200 * 51 + 100 * 204) / 255 = 120.
// Palette indexes cannot be mixed, so those kinds take the paper at coverage 1 just as at 255.
// Callers supply rows and buffers long enough for the count.
void CutOutRow(int kind, uint8_t* row, int x, const uint8_t* mask, int count, const Paper& paper)
{
    switch (kind) {
    case pixel::kTrue: {
        uint8_t* p = row + size_t(x) * 3;
        const unsigned pb = paper.blue, pg = paper.green, pr = paper.red;
        for (int i = 0; i < count; ++i, p += 3) {
            const unsigned m = mask[i];
            if (m == 0)
                continue;
            if (m == 255) {
                p[0] = uint8_t(pb), p[1] = uint8_t(pg), p[2] = uint8_t(pr);
                continue;
            }
            const unsigned keep = 255 - m;
            p[0] = uint8_t((pb * m + p[0] * keep) / 255);
            p[1] = uint8_t((pg * m + p[1] * keep) / 255);
            p[2] = uint8_t((pr * m + p[2] * keep) / 255);
        }
        break;
    }
    case pixel::kGrey: {
        uint8_t* p = row + x;
        const unsigned index = unsigned(paper.index) & 0xFF;
        for (int i = 0; i < count; ++i) {
            const unsigned m = mask[i];
            if (m == 255)
                p[i] = uint8_t(index);
            else if (m)
                p[i] = uint8_t(((255 - m) * p[i] + index * m) / 255);
        }
        break;
    }
    case pixel::kPal8: {
        uint8_t* p = row + x;
        for (int i = 0; i < count; ++i)
            if (mask[i])
                p[i] = uint8_t(paper.index);
        break;
    }
    case pixel::kPal4:
    case pixel::kBW: {
        const int bits = pixel::BitsOfKind(kind);
        const int value = kind == pixel::kBW ? (paper.index != 0 ? 1 : 0) : (paper.index & 15);
        for (int i = 0; i < count; ++i)
            if (mask[i])
                pixel::SetSample(row, bits, x + i, value);
        break;
    }
    default: break;
    }
}

void FillPaperRow(int kind, uint8_t* row, int width, const Paper& paper)
{
    if (width <= 0)
        return;
    switch (kind) {
    case pixel::kTrue:
        for (int i = 0; i < width; ++i) {
            row[3 * i] = paper.blue;
            row[3 * i + 1] = paper.green;
            row[3 * i + 2] = paper.red;
        }
        break;
    case pixel::kGrey:
    case pixel::kPal8: std::memset(row, paper.index & 0xFF, size_t(width)); break;
    case pixel::kPal4: {
        const int n = paper.index & 15;
        // Two pixels share a byte: index 5 gives 0x55, and width 5 rounds up to 3 bytes, so the
        // spare nibble is painted too.
        std::memset(row, (n << 4) | n, (size_t(width) + 1) / 2);
        break;
    }
    case pixel::kBW: std::memset(row, paper.index ? 0xFF : 0, (size_t(width) + 7) / 8); break;
    default: break;
    }
}

void CoverageFromEdge(uint8_t* row, size_t count)
{
    // Subtracting in place turns 40 into 215; a second call on the same row would turn it back.
    for (size_t i = 0; i < count; ++i)
        row[i] = uint8_t(255 - row[i]);
}

}  // namespace frag

#include "drag_rows.h"

namespace frag {

void MergeRow(int kind, uint8_t* dst, const uint8_t* pic, const uint8_t* coverage, int count, uint8_t* weights)
{
    const drag::RowFn fn = drag::RowFunctionOfKind(kind);
    if (!fn || count <= 0)
        return;
    // The row function takes HalfWeight values, not raw coverage, so the whole scratch row is
    // converted before fn runs.
    for (int i = 0; i < count; ++i)
        weights[i] = drag::HalfWeight(coverage[i]);
    fn(dst, pic, weights, 0, 0, count);
}

}  // namespace frag
