// Column and row tables and the resampling row loops of the size tool.
#include "resample.h"

#include "pixelrows.h"

namespace pelkor {

void PalettedColumns(int W, int w, int32_t* columns)
{
    // The half-width offset centres the picks: W = 10 and w = 4 give columns 1, 3, 6 and 8. The
    // offset is less than W, so the last column stays below W.
    for (int i = 0; i < w; ++i)
        columns[i] = int32_t((int64_t(W) / 2 + int64_t(W) * i) / w);
}

void SmoothColumns(int W, int w, int32_t* columns, uint8_t* fractions)
{
    if (W < w) {
        // The negative shift lines up pixel centres instead of left edges. For W = 2 and w = 4 it
        // is -1, so t runs -1, 1, 3, 5, giving columns 0, 0, 0, 1 and fractions 0, 4, 12, 4.
        // Places left of the first centre take column 0 unblended.
        const int64_t shift = (int64_t(W) - w) / 2;
        for (int i = 0; i < w; ++i) {
            int64_t t = int64_t(W) * i + shift;
            if (t > 0) {
                columns[i] = int32_t(t / w);
                fractions[i] = uint8_t((t % w) * 16 / w);
            } else {
                columns[i] = 0;
                fractions[i] = 0;
            }
        }
    } else {
        for (int i = 0; i < w; ++i) {
            columns[i] = int32_t((int64_t(W) * i + W / 2) / w);
            fractions[i] = 0;
        }
    }
}

int PalettedRow(int H, int h, int r)
{
    return int((int64_t(r) * H + H / 2) / h);
}

RowPick SmoothRow(int H, int h, int r)
{
    RowPick pick{0, 0, 0};
    if (H < h) {
        // Same centring as in SmoothColumns, so both directions scale alike.
        int64_t t = int64_t(r) * H + (int64_t(H) - h) / 2;
        if (t > 0) {
            pick.upper = int(t / h);
            pick.fraction = int((t % h) * 16 / h);
        }
    } else {
        pick.upper = int((int64_t(r) * H + H / 2) / h);
    }
    // The last row has no row below it and is paired with itself, which keeps the lower index in
    // range whatever the fraction.
    pick.lower = pick.upper + 1 < H ? pick.upper + 1 : pick.upper;
    return pick;
}

void ResamplePaletted(int kind, const uint8_t* source, const int32_t* columns, int w, uint32_t* out)
{
    // Palette indices cannot be averaged into a meaningful colour, so pixels are picked and never
    // blended here.
    switch (kind) {
    case pixel::kBW:
        for (int i = 0; i < w; ++i)
            out[i] = toolrows::kIndexFlag | uint32_t(pixel::SampleAt<1>(source, columns[i]));
        break;
    case pixel::kPal4:
        for (int i = 0; i < w; ++i)
            out[i] = toolrows::kIndexFlag | uint32_t(pixel::SampleAt<4>(source, columns[i]));
        break;
    default:
        for (int i = 0; i < w; ++i)
            out[i] = toolrows::kIndexFlag | source[columns[i]];
        break;
    }
}

namespace {

// ((16 - fy) * ((16 - fx) * a + fx * b) + fy * ((16 - fx) * c + fx * d)) >> 8
inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t fx, uint32_t fy)
{
    // The four weights add up to 256, so the shift restores the byte range and drops the
    // remainder. With fx = 4, fy = 0, a = 100 and b = 200 the sum is 16 * 2000 = 32000, giving
    // 125.
    return ((16 - fy) * ((16 - fx) * a + fx * b) + fy * ((16 - fx) * c + fx * d)) >> 8;
}

}  // namespace

void ResampleGrey(const uint8_t* upper, const uint8_t* lower, int W, const int32_t* columns,
                  const uint8_t* fractions, int fy, int w, uint32_t* out)
{
    const int last = W - 1;
    // With no weight on the lower row it is not read at all. The shift by 4 gives the same value
    // as Blend would, as the factor 16 cancels out.
    if (fy == 0) {
        for (int i = 0; i < w; ++i) {
            int c = columns[i];
            uint32_t fx = fractions[i];
            int n = c < last ? c + 1 : c;
            out[i] = ((16 - fx) * upper[c] + fx * upper[n]) >> 4;
        }
        return;
    }
    for (int i = 0; i < w; ++i) {
        int c = columns[i];
        int n = c < last ? c + 1 : c;
        out[i] = Blend(upper[c], upper[n], lower[c], lower[n], fractions[i], uint32_t(fy));
    }
}

void ResampleTrue(const uint8_t* upper, const uint8_t* lower, int W, const int32_t* columns,
                  const uint8_t* fractions, int fy, int w, uint32_t* out)
{
    const int last = W - 1;
    const uint32_t y = uint32_t(fy);
    for (int i = 0; i < w; ++i) {
        int c = columns[i];
        // The last column has no right neighbour and blends with itself, so no byte past the row
        // is read.
        int n = c < last ? c + 1 : c;
        uint32_t fx = fractions[i];
        const uint8_t* a = upper + 3 * c;
        const uint8_t* b = upper + 3 * n;
        const uint8_t* cc = lower + 3 * c;
        const uint8_t* d = lower + 3 * n;
        uint32_t blue = Blend(a[0], b[0], cc[0], d[0], fx, y);
        uint32_t green = Blend(a[1], b[1], cc[1], d[1], fx, y);
        uint32_t red = Blend(a[2], b[2], cc[2], d[2], fx, y);
        out[i] = red | green << 8 | blue << 16;
    }
}

namespace {

// Header of the cache block, followed in the same memory by the two blended rows. Slots are known
// by source row number alone, -1 meaning empty, so the cache must be initialised again before it
// serves another image, column table or width.
struct TrueCache {
    int row[2];
    uint16_t* across[2];
};

void BlendAcross(const uint8_t* src, int W, const int32_t* columns, const uint8_t* fractions, int w, uint16_t* across)
{
    const int last = W - 1;
    for (int i = 0; i < w; ++i, across += 3) {
        int c = columns[i];
        int n = c < last ? c + 1 : c;
        uint32_t fx = fractions[i];
        const uint8_t* a = src + 3 * c;
        const uint8_t* b = src + 3 * n;
        // The sum is left undivided so that no precision is lost before the second pass; at most
        // 16 * 255 = 4080, it fits 16 bits.
        across[0] = uint16_t((16 - fx) * a[0] + fx * b[0]);
        across[1] = uint16_t((16 - fx) * a[1] + fx * b[1]);
        across[2] = uint16_t((16 - fx) * a[2] + fx * b[2]);
    }
}

// The cached row blended across for a source row, filling the slot not in `keep`.
const uint16_t* AcrossRow(TrueCache* cache, int row, const uint8_t* src, int keep, int W, const int32_t* columns,
                          const uint8_t* fractions, int w)
{
    for (int s = 0; s < 2; ++s)
        if (cache->row[s] == row)
            return cache->across[s];
    // The other row of the pair must survive. After rows 3 and 4 fill slots 0 and 1, the pair 4
    // and 5 finds 4 in slot 1 and puts 5 over row 3 in slot 0.
    int slot = cache->row[0] == keep ? 1 : 0;
    BlendAcross(src, W, columns, fractions, w, cache->across[slot]);
    cache->row[slot] = row;
    return cache->across[slot];
}

}  // namespace

size_t TrueCacheBytes(int w)
{
    return sizeof(TrueCache) + 2 * 3 * sizeof(uint16_t) * size_t(w);
}

void InitTrueCache(void* memory, int w)
{
    TrueCache* cache = static_cast<TrueCache*>(memory);
    // The caller's memory must hold TrueCacheBytes(w) bytes and be aligned for the header. The
    // pointers set here lead into that same block, so it must not be moved by a plain copy.
    uint16_t* data = reinterpret_cast<uint16_t*>(cache + 1);
    cache->row[0] = cache->row[1] = -1;
    cache->across[0] = data;
    cache->across[1] = data + 3 * size_t(w);
}

void ResampleTrueCached(void* memory, const uint8_t* upper, int upperRow, const uint8_t* lower, int lowerRow,
                        int W, const int32_t* columns, const uint8_t* fractions, int fy, int w, uint32_t* out)
{
    TrueCache* cache = static_cast<TrueCache*>(memory);
    const uint16_t* u = AcrossRow(cache, upperRow, upper, lowerRow, W, columns, fractions, w);
    // Passing upperRow as the row to keep stops this call from overwriting the data u points to.
    // Equal row numbers simply share one slot.
    const uint16_t* l = AcrossRow(cache, lowerRow, lower, upperRow, W, columns, fractions, w);
    const uint32_t down = 16 - uint32_t(fy), y = uint32_t(fy);
    for (int i = 0; i < w; ++i, u += 3, l += 3) {
        // The cached values already carry the factor 16 and the row weights add another, hence the
        // shift by 8. Nothing was rounded in between, so the results equal those of ResampleTrue.
        uint32_t blue = (down * u[0] + y * l[0]) >> 8;
        uint32_t green = (down * u[1] + y * l[1]) >> 8;
        uint32_t red = (down * u[2] + y * l[2]) >> 8;
        out[i] = red | green << 8 | blue << 16;
    }
}

}  // namespace pelkor
