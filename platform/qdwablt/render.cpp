// Row conversion of the draw context (see render.h).
#include "render.h"

#include <cmath>

#include "pixel/view.h"

namespace qdblt {

namespace {

// Turns image rows into 0x00RRGGBB window rows using integer axis mappings and lookup tables.
// WindowSpan finds the window pixels that land in the image, and BuildColumns turns such a run
// into image columns. FetchRow then reads those columns through the ColorTables, whose channel
// tables BuildGammaTable can fill. BlendRow and Imitation::Apply rewrite a finished row in place,
// the latter using tables computed once in the constructor. Both mapping routines rely on division
// that rounds down, so mirrored axes and positions left of the origin behave like the rest.
int64_t FloorDiv(int64_t num, int64_t den)
{
    int64_t q = num / den;
    if (num % den != 0 && ((num < 0) != (den < 0)))
        --q;
    return q;
}

inline uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

// Ordered 4 x 4 thresholds 0..15.
const uint8_t kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

const uint32_t kStandard16[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

inline uint8_t Clamp255(int v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

}  // namespace

int64_t MapPixel(const Axis& a, int64_t w)
{
    int64_t span = int64_t(a.dstTo) - a.dstFrom;
    // Doubling both sides puts the pixel centre, w + 1/2, in whole numbers. With window 0..4
    // showing image 2..0, w = 0 gives -2 / 8, floored to -1, hence image pixel 1; truncation would
    // give 2, outside the image. The window span must not be zero.
    return a.srcFrom + FloorDiv((2 * (w - a.dstFrom) + 1) * (int64_t(a.srcTo) - a.srcFrom), 2 * span);
}

bool WindowSpan(const Axis& a, int limit, int64_t* lo, int64_t* hi)
{
    int64_t dspan = int64_t(a.dstTo) - a.dstFrom, sspan = int64_t(a.srcTo) - a.srcFrom;
    if (dspan == 0 || sspan == 0 || limit <= 0)
        return false;
    // Window positions of the image edges 0 and limit, then tightened pixel by pixel: the
    // estimate is off by at most two pixels either way.
    int64_t w0 = a.dstFrom + FloorDiv((0 - int64_t(a.srcFrom)) * dspan, sspan);
    int64_t w1 = a.dstFrom + FloorDiv((int64_t(limit) - a.srcFrom) * dspan, sspan);
    int64_t l = (w0 < w1 ? w0 : w1) - 2, h = (w0 < w1 ? w1 : w0) + 3;
    auto inside = [&](int64_t w) {
        int64_t s = MapPixel(a, w);
        return s >= 0 && s < limit;
    };
    // MapPixel never changes direction along an axis, so the inside pixels form one run and
    // trimming both ends is enough.
    while (l < h && !inside(l))
        ++l;
    while (h > l && !inside(h - 1))
        --h;
    // Strong reduction can leave no pixel centre inside: window 0..1 showing image 0..10 with
    // limit 3 maps w = 0 to 5. The outputs are then left untouched.
    if (l >= h)
        return false;
    *lo = l;
    *hi = h;
    return true;
}

void BuildColumns(const Axis& a, int x0, int count, int32_t* out)
{
    // Incremental form of MapPixel: numerator steps by 2 * source span per window pixel.
    int64_t dspan = int64_t(a.dstTo) - a.dstFrom, sspan = int64_t(a.srcTo) - a.srcFrom;
    int64_t num = (2 * (int64_t(x0) - a.dstFrom) + 1) * sspan, den = 2 * dspan;
    // Negating numerator, denominator and source span together keeps the quotient while making the
    // remainder non-negative, which the carry below needs.
    if (den < 0) {
        num = -num;
        den = -den;
        sspan = -sspan;
    }
    int64_t q = FloorDiv(num, den), r = num - q * den;  // 0 <= r < den
    // Both remainders stay below den, so one carry per pixel is enough. Window 0..4 on image 0..2
    // starts at q = 0, r = 2 with den = 8 and stepR = 4, giving columns 0, 0, 1, 1.
    int64_t step = 2 * sspan, stepQ = FloorDiv(step, den), stepR = step - stepQ * den;
    for (int i = 0; i < count; ++i) {
        out[i] = int32_t(a.srcFrom + q);
        q += stepQ;
        r += stepR;
        if (r >= den) {
            r -= den;
            ++q;
        }
    }
}

void FetchRow(int kind, const uint8_t* row, const int32_t* cols, int count, const ColorTables& t,
              uint32_t* out)
{
    switch (kind) {
    case pixel::kTrue:
        if (t.gamma) {
            for (int i = 0; i < count; ++i) {
                // Truecolor pixels are stored blue, green, red, hence the reversed byte order.
                const uint8_t* p = row + 3 * size_t(cols[i]);
                out[i] = Rgb(t.red[p[2]], t.green[p[1]], t.blue[p[0]]);
            }
        } else if (count > 0 && cols[count - 1] - cols[0] == count - 1) {
            // 1:1 columns: a straight walk along the row.
            const uint8_t* p = row + 3 * size_t(cols[0]);
            // BuildColumns steps by one of two adjacent integers, so a total advance of count - 1
            // means every step is exactly one.
            for (int i = 0; i < count; ++i, p += 3)
                out[i] = Rgb(p[2], p[1], p[0]);
        } else {
            for (int i = 0; i < count; ++i) {
                const uint8_t* p = row + 3 * size_t(cols[i]);
                out[i] = Rgb(p[2], p[1], p[0]);
            }
        }
        break;
    case pixel::kPal8:
    case pixel::kGrey:
        for (int i = 0; i < count; ++i)
            out[i] = t.index[row[cols[i]]];
        break;
    case pixel::kPal4:
        for (int i = 0; i < count; ++i)
            out[i] = t.index[pixel::SampleAt<4>(row, cols[i])];
        break;
    case pixel::kBW:
        for (int i = 0; i < count; ++i)
            out[i] = t.index[pixel::SampleAt<1>(row, cols[i])];
        break;
    default:
        break;  // the context accepts only the five kinds
    }
}

void BlendRow(uint32_t* out, const uint32_t* over, const uint8_t* mask, const int32_t* maskCols,
              int count)
{
    if (!mask) {
        for (int i = 0; i < count; ++i)
            out[i] = over[i];
        return;
    }
    // The overlay is indexed by output position, but the mask through maskCols. Weight 0 leaves
    // the pixel alone; weight 128 over 100 with overlay 200 gives 38300 / 255, truncated to 150.
    for (int i = 0; i < count; ++i) {
        uint32_t m = mask[maskCols[i]];
        if (m == 255) {
            out[i] = over[i];
        } else if (m != 0) {
            uint32_t a = over[i], b = out[i], n = 255 - m;
            uint32_t r = (((a >> 16) & 255) * m + ((b >> 16) & 255) * n) / 255;
            uint32_t g = (((a >> 8) & 255) * m + ((b >> 8) & 255) * n) / 255;
            uint32_t bl = ((a & 255) * m + (b & 255) * n) / 255;
            out[i] = Rgb(r, g, bl);
        }
    }
}

void BuildGammaTable(int gammaX100, uint8_t out[256])
{
    // The exponent is 100 / gammaX100, so 200 lifts 64 to 128 while 0 and 255 stay fixed.
    // Non-positive values take the identity branch, which also avoids dividing by zero.
    for (int v = 0; v < 256; ++v) {
        if (gammaX100 <= 0 || gammaX100 == 100)
            out[v] = uint8_t(v);
        else
            out[v] = Clamp255(int(std::lround(255.0 * std::pow(v / 255.0, 100.0 / gammaX100))));
    }
}

// Palette entries from size_ upward are not written, so readers must stay below size().
Imitation::Imitation(Kind kind) : kind_(kind)
{
    switch (kind) {
    case BlackWhite:
        size_ = 2;
        amplitude_ = 255;
        palette_[0] = 0x000000;
        palette_[1] = 0xFFFFFF;
        break;
    case Colors16:
        size_ = 16;
        amplitude_ = 128;
        for (int i = 0; i < 16; ++i)
            palette_[i] = kStandard16[i];
        break;
    case Colors216:
        size_ = 216;
        amplitude_ = 51;
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    palette_[r * 36 + g * 6 + b] = Rgb(r * 51, g * 51, b * 51);
        break;
    }
    // Each 5-bit channel is widened to 0..255 before comparing squared distances. Doing the search
    // here leaves Apply with a single lookup per pixel.
    for (int c = 0; c < 32768; ++c) {
        int r = ((c >> 10) & 31) * 255 / 31, g = ((c >> 5) & 31) * 255 / 31, b = (c & 31) * 255 / 31;
        int best = 0, bestDist = 1 << 30;
        for (int i = 0; i < size_; ++i) {
            int dr = r - int((palette_[i] >> 16) & 255), dg = g - int((palette_[i] >> 8) & 255),
                db = b - int(palette_[i] & 255);
            int d = dr * dr + dg * dg + db * db;
            // The strict comparison lets the lowest palette index win a tie.
            if (d < bestDist) {
                bestDist = d;
                best = i;
            }
        }
        nearest_[c] = uint8_t(best);
    }
}

void Imitation::Apply(uint32_t* row, int count, int x0, int y, bool dither) const
{
    int offsets[4] = {0, 0, 0, 0};
    if (dither)
        for (int k = 0; k < 4; ++k)
            offsets[k] = (2 * kBayer[y & 3][k] + 1) * amplitude_ / 32 - amplitude_ / 2;
    for (int i = 0; i < count; ++i) {
        uint32_t p = row[i];
        // Masking the window column rather than i keeps the pattern aligned when a row is drawn in
        // pieces. For 216 colours the offsets run from -24 to 24, about half a palette step either
        // way.
        int o = offsets[(x0 + i) & 3];
        int r = Clamp255(int((p >> 16) & 255) + o), g = Clamp255(int((p >> 8) & 255) + o),
            b = Clamp255(int(p & 255) + o);
        // The clamped channels keep this index within 0..32767.
        row[i] = palette_[nearest_[((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)]];
    }
}

const Imitation* ImitationFor(int colors)
{
    // Each table is built on first use only: a true-colour view never pays for them.
    if (colors <= 2) {
        static const Imitation bw(Imitation::BlackWhite);
        return &bw;
    }
    if (colors <= 16) {
        static const Imitation c16(Imitation::Colors16);
        return &c16;
    }
    if (colors <= 256) {
        // Counts from 17 to 256 share this 216-colour palette. The object is static, so callers
        // must not delete the returned pointer.
        static const Imitation c216(Imitation::Colors216);
        return &c216;
    }
    return nullptr;
}

}  // namespace qdblt
