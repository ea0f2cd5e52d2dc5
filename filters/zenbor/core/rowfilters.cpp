// The per-row pixel work of the ring filters (Emboss, Engrave, Local contrast, Relief,
// Graphic pen, Facetted glass, Scatter, Note paper, Strokes, Buttonize).
#include "rowfilters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace zenbor {

// Computes one output row per call for a family of image filters, from a few neighbouring rows
// held with extra columns beside the image. What one row hands to the next stays with the caller:
// the engraving's column values, the previous output row that the strokes filter writes back into
// the ring, and the random generator's state. Those rows must therefore come in order, top to
// bottom. The relief and note paper settings are turned into constants by their constructors
// before the first row, and the row functions only read them.
void EmbossRow(const Ring& ring, uint8_t* out, int c, int s, const uint8_t* foreRow)
{
    const int p = ring.planes;
    // The pointers are shifted beforehand, so one byte index i reaches the same plane of the
    // neighbours above, below, left and right of buffer column x + 1.
    const uint8_t* r0 = ring.rows[0] + p;
    const uint8_t* r1 = ring.rows[1];
    const uint8_t* r1x2 = ring.rows[1] + 2 * p;
    const uint8_t* r2 = ring.rows[2] + p;
    const int n = ring.width * p;
    for (int i = 0; i < n; ++i)
        out[i] = Clamp255(foreRow[i] + (c * (r1x2[i] - r1[i]) + s * (r2[i] - r0[i])) / 4096);
}

void EngraveRow(const Ring& ring, uint8_t* out, uint8_t* columns, bool first, int threshold)
{
    const int p = ring.planes;
    const uint8_t* row = ring.rows[0];
    const int w = ring.width;
    if (w <= 0)
        return;
    const int v0 = PlaneMean(row, p);
    // Right to left, because columns[x - 1] must still hold the value left by the row above when
    // column x reads it.
    for (int x = w - 1; x >= 0; --x) {
        const int f = PlaneMean(row + x * p, p);
        int value;
        if (first) {
            value = f > 128 ? 255 : 0;
            columns[x] = uint8_t(f);
        } else {
            const int e = x > 0 ? columns[x - 1] : v0;
            if (std::abs(f - e) > threshold) {
                value = 0;
                columns[x] = uint8_t(f);
            } else {
                // The old value moves on instead of f, so slow changes add up: at threshold 10 a
                // stored 100 meets 106 and stays white, then meets 112 and gives black.
                value = 255;
                columns[x] = uint8_t(e);
            }
        }
        memset(out + x * p, value, size_t(p));
    }
}

void LocalContrastRow(const Ring& ring, uint8_t* out)
{
    const int p = ring.planes;
    const uint8_t* r0 = ring.rows[0];
    const uint8_t* r1 = ring.rows[1];
    const uint8_t* r2 = ring.rows[2];
    // Minimum and maximum of each of the last three buffer columns, per plane.
    uint8_t lo[3][4], hi[3][4];
    const int planes = std::min(p, 4);
    auto column = [&](int c) {
        uint8_t* l = lo[c % 3];
        uint8_t* h = hi[c % 3];
        for (int k = 0; k < planes; ++k) {
            const int i = c * p + k;
            l[k] = std::min(r0[i], std::min(r1[i], r2[i]));
            h[k] = std::max(r0[i], std::max(r1[i], r2[i]));
        }
    };
    // Two columns are primed here; each step then adds column x + 2, whose slot c % 3 replaces the
    // oldest one.
    column(0);
    column(1);
    for (int x = 0; x < ring.width; ++x) {
        column(x + 2);
        for (int k = 0; k < planes; ++k) {
            const int l = std::min(lo[0][k], std::min(lo[1][k], lo[2][k]));
            const int h = std::max(hi[0][k], std::max(hi[1][k], hi[2][k]));
            const int half = l / 2;
            const int v = r1[(x + 1) * p + k];
            // Stretches the range from half the minimum to the maximum: l = 100, h = 200 and v =
            // 150 give 100 * 255 / 150 = 170. The divisor is zero only where all nine values are
            // 0, and that gives white.
            out[x * p + k] = (h == 0 || h == half) ? 255 : uint8_t(unsigned(v - half) * 255u / unsigned(h - half));
        }
        for (int k = planes; k < p; ++k)
            out[x * p + k] = r1[(x + 1) * p + k];
    }
}

ReliefShade::ReliefShade(int brightness, int smoothness)
{
    // Always odd, so a middle row exists: smoothness 4 gives n = 5, c = 2 and d = 10. Smoothness
    // must be at least 1, since 0 leaves d at 0 and ReliefRow divides by it.
    n = 2 * ((smoothness + 1) / 2) + 1;
    c = n / 2;
    d = 0;
    for (int i = 0; i < n; ++i)
        d += (i - c) * (i - c);
    g = (brightness * 32 - 32) / 99;
}

int ReliefShade::Shade(int64_t e) const
{
    // With g = 4 a flat area (e = 256) gives 256, capped to 255, and e = 25600 gives 38. Below g =
    // 4 steep slopes make the value negative, and the absolute value brightens them again.
    const double v = (std::log10(25600.0 / double(e) + 1.0) + double(g - 4) / 16.0) * 128.0;
    const long long t = std::llabs((long long)std::trunc(v));
    return t > 255 ? 255 : int(t);
}

void ReliefRow(const Ring& ring, uint8_t* out, const ReliefShade& shade)
{
    const int p = ring.planes;
    const int n = shade.n, c = shade.c, m = ring.margin;
    const uint8_t* mid = ring.rows[c];
    auto sum = [p](const uint8_t* px) {
        int s = 0;
        for (int k = 0; k < p; ++k)
            s += px[k];
        return s;
    };
    for (int x = 0; x < ring.width; ++x) {
        int64_t sx = 0, sy = 0;
        for (int i = 0; i < n; ++i) {
            // The horizontal sum leaves out the columns left of the image (the first c
            // columns of a flat area shade darker); those right of it come from the right
            // margin, which is as wide as the window.
            if (x + i - c >= 0)
                sx += int64_t(i - c) * sum(mid + (x + i - c + m) * p);
            sy += int64_t(i - c) * sum(ring.rows[i] + (x + m) * p);
        }
        // Slopes are kept in sixteenths; the 256 added below is one unit squared and keeps e above
        // zero for the division in Shade.
        const int64_t gx = sx * 16 / shade.d, gy = sy * 16 / shade.d;
        const int v = shade.Shade(gx * gx + gy * gy + 256);
        const uint8_t* in = mid + (x + m) * p;
        int top = 0;
        for (int k = 0; k < p; ++k)
            top = std::max(top, int(in[k]));
        // Scaling by v / (top + 1) roughly keeps the ratios between planes. The 1 avoids a
        // division by zero on black, which comes out as v / 2.
        const int mm = top + 1;
        for (int k = 0; k < p; ++k)
            out[x * p + k] = Clamp255((in[k] * v + mm / 2 + v / 2) / mm);
    }
}

void FillNoise(uint8_t* row, int bytes, Rnd& rnd)
{
    for (int i = 0; i < bytes; ++i)
        row[i] = uint8_t(rnd.Next() & 255);
}

void GraphicPenRow(const Ring& noise, const uint8_t* in, uint8_t* out, int c, int s)
{
    const int p = noise.planes;
    // With negative c the samples step to the left, up to 15 columns at c = -4096, so they start
    // at the margin to stay inside the row. s must not be negative, as it selects the ring row.
    const int o = c < 0 ? noise.margin : 0;
    const uint8_t* at[16];
    for (int t = 0; t < 16; ++t)
        at[t] = noise.rows[t * s / 4096] + (o + t * c / 4096) * p;
    const int n = noise.width * p;
    for (int i = 0; i < n; ++i) {
        int a = 0;
        for (int t = 0; t < 16; ++t)
            a += at[t][i];
        // Brighter input lets more of the noise through as white; input 0 is always black, as no
        // mean lies below it.
        out[i] = uint8_t(a / 16) < in[i] ? 255 : 0;
    }
}

void FacettedGlassRow(const Ring& ring, uint8_t* out, int y, int left, int d)
{
    const int p = ring.planes;
    const uint8_t* row = ring.rows[(y + d / 2) % d];
    int col = left % d;
    int e = d - left % d;
    for (int x = 0; x < ring.width; ++x) {
        memcpy(out + x * p, row + col * p, size_t(p));
        if (e == 1) {
            // For d = 4 and left = 0 the buffer columns run 0, 2, 4, 6 and then 4, 6, 8, 10, so
            // each facet starts d columns after the last.
            col -= d - 2;
            e = d;
        } else {
            col += 2;
            --e;
        }
    }
}

void ScatterRow(const Ring& ring, uint8_t* out, int a, Rnd& rnd)
{
    const int p = ring.planes;
    for (int x = 0; x < ring.width; ++x) {
        const int b = std::min(x + rnd.Next() % a, ring.width - 1);
        const int j = rnd.Next() % a;
        memcpy(out + x * p, ring.At(j, b), size_t(p));
    }
}

NotePaperLevels::NotePaperLevels(int contrast, int relief, int grain)
{
    levels = (contrast * 30 - 30) / 99 + 2;
    q = 255 / levels;
    r = (relief * 16 - 16) / 99;
    g = ((grain * 32 - 32) / 99) * 2;
}

int NotePaperLevels::Level(int v, int z) const
{
    // With q = 127, v = 100 gives s = 127 and level 190, while v = 254 gives s = 381, which wraps
    // to 61 and returns z.
    const int s = ((v + q) / q) * q;
    const int b = (s / 2 + 127) & 255;
    return b >= 127 ? b : z;
}

void NotePaperRow(const Ring& ring, uint8_t* out, const NotePaperLevels& k, Rnd& rnd)
{
    const int p = ring.planes;
    const int w = ring.width;
    if (w <= 0)
        return;
    auto v = [&](int j, int col) { return PlaneMean(ring.At(j, col), p); };
    // First pass: levels, outlines where the level steps up beside a step of the
    // neighbourhood. The values are kept in the output's first plane.
    int prev = k.Level(v(0, 0), 255);
    int o = k.Level(v(1, 0), 255);
    int t = v(1, 1);
    int u = o;  // the column before the row's first: no step
    for (int x = 0; x < w; ++x) {
        int d = k.Level(v(0, x + 1), 250);
        // The jitter is 0..4, below the outline step of 8, so it cannot outline a flat area by
        // itself. Without grain no number is drawn.
        if (k.g != 0)
            d -= rnd.Next() / 8000;
        const int c = k.Level(v(0, x + 2), 255);
        const bool outline = d - prev > 8 && (o - u > 8 || t - o > 8 || c - t > 8);
        // Levels stay far above 0 even after the jitter, so 0 can mark an outline for the second
        // pass.
        out[x * p] = uint8_t(outline ? 0 : prev);
        prev = d;
        u = o;
        o = t;
        t = c;
    }
    // Second pass, right to left: outlines fade into the paper, the rest gets grain.
    bool fade = false;
    int fv = 0, target = 0, counter = 0;
    for (int x = w - 1; x >= 0; --x) {
        const int a = out[x * p];
        // Still a first-pass value, because this pass has rewritten only pixels further right.
        const int left = x > 0 ? out[(x - 1) * p] : a;
        if (a == 0) {
            fade = true;
            counter = 5;
            target = left;
            fv = 0;
        }
        if (a - target > 8 && counter != 0)
            fade = false;
        int value;
        if (fade && fv < 127) {
            // Closes part of the gap per pixel: from 0 towards 190, r = 0 arrives in one step,
            // while r = 16 first moves by 30.
            fv += std::max(0, 24 * target - 24 * fv) / (k.r + 3) / 8;
            --counter;
            value = fv;
        } else {
            value = a + (a - left) * k.g;
            if (value > 255 || value < 0)
                value = 255;
        }
        memset(out + x * p, value & 255, size_t(p));
    }
}

void StrokesRow(Ring& ring, uint8_t* out, bool rowZero, int strength)
{
    const int p = ring.planes;
    const int w = ring.width;
    if (rowZero) {
        memcpy(out, ring.At(1, 1), size_t(w) * p);
    } else {
        for (int x = 0; x < w; ++x) {
            const uint8_t* cur = ring.At(1, x + 1);
            // Buffer column x of row 0 is the previous output row's pixel x - 1, so similar
            // colours are dragged down and to the right.
            const uint8_t* prev = x == 0 ? cur : ring.At(0, x);
            const bool same = std::abs(PlaneMean(cur, p) - PlaneMean(prev, p)) < strength;
            memcpy(out + x * p, same ? prev : cur, size_t(p));
        }
    }
    // Has to come last, since the loop above still reads the old row 0.
    memcpy(ring.At(0, 1), out, size_t(w) * p);
}

void ButtonizeRow(const uint8_t* in, uint8_t* out, int width, int planes, int y, const Area& area, int border,
                  bool pressed)
{
    const int e = y - area.top, d = area.bottom - y - 1;
    for (int x = 0; x < width; ++x) {
        const int col = area.left + x;
        const int f = col - area.left, g = area.right - col - 1;
        int offset = 0;
        // Distances 0 to border count as frame, which makes it border + 1 pixels wide.
        if (!(border < e && border < d && border < f && border < g)) {
            const int h = std::min(std::min(e, d), std::min(f, g));
            // Tells a side from its corner: unpressed, a frame pixel 2 from the left and 9 from
            // the top gets 100, but 3 from the top gets 150.
            auto differs = [h](int a) { return std::abs(a - h) > 1; };
            const int lit = pressed ? -100 : 100, litCorner = pressed ? -66 : 150;
            const int shade = pressed ? 100 : -100, shadeCorner = pressed ? 150 : -66;
            if (h == g)
                offset = differs(d) ? shade : shadeCorner;  // right
            else if (h == f)
                offset = differs(e) ? lit : litCorner;  // left
            else if (h == d)
                offset = differs(g) ? shade : shadeCorner;  // bottom
            else
                offset = differs(f) ? lit : litCorner;  // top
        }
        for (int k = 0; k < planes; ++k)
            out[x * planes + k] = Clamp255(in[x * planes + k] + offset);
    }
}

}  // namespace zenbor
