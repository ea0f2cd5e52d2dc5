// The water brush's dabs: colour memory for "water drop", resampled displacement for
// "smear". Row loops over the pixel core's views; one kind switch per dab.
#include "water_core.h"

#include <cstring>

namespace brush {

// Two kinds of dab are computed here. WaterDropDab tints the area under the dab with the average
// of colours remembered from earlier dabs, then remembers what this dab picked up; the caller
// keeps that memory from dab to dab. SmearDab pulls pixels from displaced positions into a scratch
// dab and copies them back. It needs the tables of SmearProfile, made for the dab's size, and the
// offsets of SmearDisplacement. Both clip to the image and respect the selection mask.
void ClampWaterValues(WaterValues* v)
{
    v->size = ClampInt(v->size, 1, kWaterMaxSize);
    v->strength = ClampInt(v->strength, 1, kWaterMaxStrength);
    v->type = ClampInt(v->type, 0, 1);
}

// The memory grows by five entries per strength step, so strength 3 remembers 15 dabs. The cap
// stays one below kWaterMemory because WaterDropDab writes the entry at index length before it
// shifts the older ones down.
int WaterMemoryLimit(int strength)
{
    if (strength <= 0)
        return 0;
    return strength >= 20 ? kWaterMemory - 1 : 5 * strength;
}

namespace {

constexpr int kChunk = 512;

// Paints the clipped rectangle toward colour (r, g, b) by the dab weights, the pressure
// and the selection; with `pick` the press-time pixels are summed into `sum` (b, g, r).
template <int Channels>
void WaterPass(const ImageRows& before, const ImageRows& image, const StrokeMask& mask, const u8* weights,
               const Rect& dabRect, const Rect& r, int pressure, bool paint, const unsigned colour[3], bool pick,
               unsigned sum[3], unsigned* count)
{
    const int dabW = dabRect.right - dabRect.left;
    u8 m[kChunk];
    for (int y = r.top; y < r.bottom; ++y) {
        u8* out = image.Row(y);
        // Without press-time rows the pick-up reads the image itself, after the same pixel has
        // been painted.
        const u8* in = before.bits ? before.Row(y) : out;
        // The pointer is shifted so that it can be indexed by image column: with a dab starting at
        // column -3, image column 0 reads dab column 3.
        const u8* dabRow = weights + std::ptrdiff_t(y - dabRect.top) * dabW - dabRect.left;
        if (!mask.bits) {
            // Without a selection every weight is 255: one blend per value.
            for (int x = r.left; x < r.right; ++x) {
                u8* o = out + std::ptrdiff_t(x) * Channels;
                if (paint) {
                    // Pressure scales the weight: 200 at pressure 128 gives 100. A value of 50
                    // painted toward 200 then becomes (155 * 50 + 100 * 200) / 255 = 108.
                    const int w = pressure == 255 ? dabRow[x] : dabRow[x] * pressure / 255;
                    const int iw = 255 - w;
                    for (int c = 0; c < Channels; ++c)
                        o[c] = u8((iw * o[c] + w * int(colour[c])) / 255);
                }
                if (pick) {
                    const u8* s = in + std::ptrdiff_t(x) * Channels;
                    for (int c = 0; c < Channels; ++c)
                        sum[c] += s[c];
                }
            }
            if (pick)
                *count += unsigned(r.right - r.left);
            continue;
        }
        for (int x0 = r.left; x0 < r.right; x0 += kChunk) {
            const int n = r.right - x0 < kChunk ? r.right - x0 : kChunk;
            // The weight buffer holds kChunk entries, so wide rows go in pieces; m is indexed from
            // the start of the piece, the dab and image rows by image column.
            mask.WeightRow(y, x0, x0 + n, m);
            for (int i = 0; i < n; ++i) {
                const int mw = m[i];
                if (mw == 0)
                    continue;
                const int x = x0 + i;
                u8* o = out + std::ptrdiff_t(x) * Channels;
                if (paint) {
                    const int w = dabRow[x] * pressure / 255;
                    for (int c = 0; c < Channels; ++c) {
                        const int v = o[c];
                        const int t = ((255 - w) * v + w * int(colour[c])) / 255;
                        // The selection weight mixes the painted value with the old one: for 50
                        // painted to 108, a weight of 128 gives (108 * 128 + 127 * 50) / 255 = 79,
                        // and 255 gives the full 108.
                        o[c] = u8((t * mw + (255 - mw) * v) / 255);
                    }
                }
                // A partly selected pixel counts in full toward the average; neither the selection
                // weight nor the dab weight scales the pick-up.
                if (pick) {
                    const u8* s = in + std::ptrdiff_t(x) * Channels;
                    for (int c = 0; c < Channels; ++c)
                        sum[c] += s[c];
                    ++*count;
                }
            }
        }
    }
}

}  // namespace

void WaterDropDab(const ImageRows& before, const ImageRows& image, const StrokeMask& mask, const u8* weights,
                  const Rect& dabRect, int pressure, int strength, WaterMemory* memory)
{
    if (!weights || !memory || image.empty() || (image.kind != pixel::kTrue && image.kind != pixel::kGrey))
        return;
    const Rect r = Intersect(dabRect, Rect{0, 0, image.width, image.height});
    pressure = ClampInt(pressure, 0, 255);
    WaterMemory& mem = *memory;
    // The old length is kept because it is the index of the new entry and the number of entries to
    // shift, even after mem.length has grown.
    const int L = mem.length;
    // Channel order as stored: truecolor blue, green, red; grey the red memory.
    unsigned avg[3] = {0, 0, 0};
    if (L > 0) {
        unsigned s[3] = {0, 0, 0};
        for (int k = 0; k < L; ++k) {
            s[0] += mem.blue[k];
            s[1] += mem.green[k];
            s[2] += mem.red[k];
        }
        for (unsigned& v : s)
            v /= unsigned(L);
        // WaterPass<1> reads colour[0], so the grey average has to move there from the red sum.
        if (image.kind == pixel::kGrey)
            avg[0] = s[2];
        else
            std::memcpy(avg, s, sizeof avg);
    }
    unsigned sum[3] = {0, 0, 0}, count = 0;
    const bool grey = image.kind == pixel::kGrey;
    // With an empty memory this pass picks up without painting, as there is no colour to paint
    // with yet.
    if (r.right > r.left && r.bottom > r.top) {
        if (grey)
            WaterPass<1>(before, image, mask, weights, dabRect, r, pressure, L > 0, avg, true, sum, &count);
        else
            WaterPass<3>(before, image, mask, weights, dabRect, r, pressure, L > 0, avg, true, sum, &count);
    }
    // The new entry: this dab's average pick-up.
    if (grey) {
        mem.red[L] = count ? sum[0] / count : 0;
        mem.green[L] = mem.blue[L] = 0;
    } else {
        mem.blue[L] = count ? sum[0] / count : 0;
        mem.green[L] = count ? sum[1] / count : 0;
        mem.red[L] = count ? sum[2] / count : 0;
    }
    // At strength 1 the length grows to 5 and stays there: the sixth entry is written at index 5,
    // then entries 1 to 5 move to 0 to 4. At strength 0 or less an empty memory stays empty, so
    // nothing is painted.
    if (L < WaterMemoryLimit(strength)) {
        ++mem.length;
    } else if (L >= 1) {
        // The oldest entry is dropped; the new one becomes the last.
        std::memmove(mem.red, mem.red + 1, sizeof(unsigned) * size_t(L));
        std::memmove(mem.green, mem.green + 1, sizeof(unsigned) * size_t(L));
        std::memmove(mem.blue, mem.blue + 1, sizeof(unsigned) * size_t(L));
    }
    if (mem.length == 1 && r.right > r.left && r.bottom > r.top) {
        // The stroke's first dab turns the area under it toward its own average.
        const unsigned first[3] = {grey ? mem.red[0] : mem.blue[0], mem.green[0], mem.red[0]};
        if (grey)
            WaterPass<1>(before, image, mask, weights, dabRect, r, pressure, true, first, false, sum, &count);
        else
            WaterPass<3>(before, image, mask, weights, dabRect, r, pressure, true, first, false, sum, &count);
    }
}

// The tables are fixed point with 4096 as one, rising from 0 at the edge to 4096 at the middle.
// For s = 10 the middle is 5: entry 1 is 4096 * 1 / (16 + 1) = 240, entry 5 is 4096, entry 8 is
// 4096 * 4 / (9 + 4) = 1260. The caller provides s entries for across and s + 1 for down.
void SmearProfile(int s, int* across, int* down)
{
    const int f = (s + 1) / 2;
    across[0] = down[0] = 0;
    for (int i = 1; i <= s; ++i) {
        const int h = f - i;
        const int l = i <= f ? i * i : (s - i) * (s - i);
        const int v = 4096 * l / (h * h + l);
        if (i < s)
            across[i] = v;
        down[i] = v;
    }
}

// Offsets are in sixteenths of a pixel, and sine and cosine are scaled by 4096. Strength 10 and
// size 20 give k = 15, so a cosine of 4096 gives dX = -240: the middle of the dab takes its pixel
// from 15 columns to the left. The minimum of 1 keeps a weak or small dab from standing still.
void SmearDisplacement(int strength, int s, int sine, int cosine, int* dX, int* dY)
{
    int k = 3 * strength * s / 40;
    if (k < 1)
        k = 1;
    const int K = 16 * k;
    *dX = -(K * cosine / 4096);
    *dY = K * sine / 4096;
}

namespace {

template <int Channels>
void SmearPixels(const ImageRows& image, const ImageRows& dab, int left, int top, int dX, int dY, const int* A,
                 const int* B, int offX, int offY, int bw, int bh)
{
    const int W = image.width, H = image.height;
    // The first factor of each displacement depends on the column (x) or the row (y) only.
    int colTerm[kWaterMaxSize + 1], rowTerm[kWaterMaxSize + 1];
    for (int j = offX; j < offX + bw; ++j)
        colTerm[j] = A[j] * dX / 4096;
    for (int i = offY; i < offY + bh; ++i)
        rowTerm[i] = B[i] * dY / 4096;
    for (int i = offY; i < offY + bh; ++i) {
        u8* out = dab.Row(i);
        const int Bi = B[i], ry = rowTerm[i];
        for (int j = offX; j < offX + bw; ++j) {
            // Both profiles scale the offset, so it fades toward every edge. With dX = -240,
            // column 10 and both profiles at 4096, ox is 160 - 240 = -80, five columns left of the
            // dab.
            const int ox = 16 * j + colTerm[j] * Bi / 4096;
            const int oy = 16 * i + ry * A[j] / 4096;
            // The shift rounds down and the mask below gives the matching remainder, also for
            // negatives: -81 splits into -6 whole pixels and 15 sixteenths.
            const int X = left + (ox >> 4), Y = top + (oy >> 4);
            // The blend reads the next column and row as well, so X and Y must stop one short of
            // the last. A skipped pixel keeps the press-time value SmearDab copied in.
            if (X < 1 || X > W - 2 || Y < 1 || Y > H - 2)
                continue;
            const int fx = ox & 15, fy = oy & 15;
            // Fractions run from 0 to 15, and 15 takes the neighbour entirely. With fx = 4 and fy
            // = 0, pixels 100 and 200 get weights 165 and 60, which gives 28500 / 225 = 126.
            const int w00 = (15 - fx) * (15 - fy), w10 = fx * (15 - fy), w01 = (15 - fx) * fy, w11 = fx * fy;
            const u8* r0 = image.Row(Y) + std::ptrdiff_t(X) * Channels;
            const u8* r1 = image.Row(Y + 1) + std::ptrdiff_t(X) * Channels;
            u8* o = out + std::ptrdiff_t(j) * Channels;
            for (int c = 0; c < Channels; ++c) {
                // The weights add up to 225: the result never exceeds 255.
                o[c] = u8(unsigned(r0[c] * w00 + r0[c + Channels] * w10 + r1[c] * w01 + r1[c + Channels] * w11) / 225u);
            }
        }
    }
}

}  // namespace

void SmearDab(const ImageRows& undo, const ImageRows& image, const StrokeMask& mask, const ImageRows& dab, int left,
              int top, int dX, int dY, const int* across, const int* down)
{
    if (image.empty() || dab.empty() || dab.kind != image.kind || !across || !down)
        return;
    if (image.kind != pixel::kTrue && image.kind != pixel::kGrey)
        return;
    // The dab is treated as a square of its shorter side. The size test also protects the fixed
    // arrays in SmearPixels, which are indexed by dab column and row.
    const int S = dab.width < dab.height ? dab.width : dab.height;
    if (S > kWaterMaxSize)
        return;
    const int W = image.width, H = image.height;
    const int x0 = ClampInt(left, 0, W - 1), y0 = ClampInt(top, 0, H - 1);
    // A dab over the left or top edge loses its first columns or rows: left = -3 with S = 10
    // starts at dab column 3 and image column 0, 7 columns wide.
    const int offX = left < 0 ? -left : 0, offY = top < 0 ? -top : 0;
    const int bw = left < 0 ? S + left : (S < W - x0 ? S : W - x0);
    const int bh = top < 0 ? S + top : (S < H - y0 ? S : H - y0);
    if (bw <= 0 || bh <= 0)
        return;
    const int ch = image.kind == pixel::kTrue ? 3 : 1;
    const size_t bytes = size_t(bw) * size_t(ch);
    // The dab starts from the press-time pixels.
    const ImageRows& from = undo.bits && undo.kind == image.kind ? undo : image;
    for (int r = 0; r < bh; ++r)
        std::memcpy(dab.Row(offY + r) + size_t(offX) * ch, from.Row(y0 + r) + size_t(x0) * ch, bytes);
    // Only the part that goes back into the image is resampled.
    if (ch == 3)
        SmearPixels<3>(image, dab, left, top, dX, dY, across, down, offX, offY, bw, bh);
    else
        SmearPixels<1>(image, dab, left, top, dX, dY, across, down, offX, offY, bw, bh);
    u8 m[kChunk];
    // Copying back waits until the whole dab is resampled, because SmearPixels reads the image and
    // would otherwise pick up pixels already moved by this dab.
    for (int r = 0; r < bh; ++r) {
        const u8* src = dab.Row(offY + r) + size_t(offX) * ch;
        u8* dst = image.Row(y0 + r) + size_t(x0) * ch;
        if (!mask.bits) {
            std::memcpy(dst, src, bytes);
            continue;
        }
        for (int c0 = 0; c0 < bw; c0 += kChunk) {
            const int n = bw - c0 < kChunk ? bw - c0 : kChunk;
            mask.WeightRow(y0 + r, x0 + c0, x0 + c0 + n, m);
            for (int i = 0; i < n; ++i)
                if (m[i])
                    std::memcpy(dst + size_t(c0 + i) * ch, src + size_t(c0 + i) * ch, size_t(ch));
        }
    }
}

}  // namespace brush
