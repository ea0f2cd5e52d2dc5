// The brush engine's pixel work: colour conversions, dab shapes, rotation, selection
// weights and the per-kind dab renderer (a row loop per kind, chosen once per dab).
#include "brush_core.h"

#include "pixel/blend.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace brush {

// Turns brush settings into pixels. BuildDabShape draws a byte map of coverage, RotateDab can turn
// it with sines and cosines scaled by 4096, and RenderDab or RenderCloneDab clips it to the image
// and combines it with paper, opacity and selection weights before writing pixels. The colour
// conversions serve the logic modes and VaryColour: hue runs from 0 to 1535 in six sectors of 256,
// saturation from 0 to 256 and value from 0 to 255. The functions keep no state between calls; the
// caller supplies the dab, scratch and image buffers.
void RGBToHSV(unsigned r, unsigned g, unsigned b, int* hue, int* saturation, int* value)
{
    unsigned v = r > g ? r : g;
    v = v > b ? v : b;
    unsigned m = r < g ? r : g;
    m = m < b ? m : b;
    // Black has v = 0 and takes saturation 0 here, which avoids dividing by zero. A colour with
    // one channel at 0 reaches 256, not 255.
    unsigned s = v ? (v - m) * 256u / v : 0u;
    int h = 0;
    // Saturation is 0 only when all three channels are equal, so d is at least 1 inside and the
    // divisions are valid. Greys keep hue 0.
    if (s != 0) {
        unsigned d = v - m;
        // Each term is the channel's distance below the maximum, scaled to 0..256. Yellow (255,
        // 255, 0) has gg = 0 and bb = 256, so its hue is 256, one sector on from red.
        int rr = int(256u * (v - r) / d), gg = int(256u * (v - g) / d), bb = int(256u * (v - b) / d);
        if (r == v)
            h = bb - gg;
        else if (g == v)
            h = rr - bb + 512;
        else
            h = gg - rr + 1024;
        // Only the red case can go negative, on the magenta side: (255, 0, 255) gives 0 - 256 =
        // -256, which wraps to 1280.
        if (h < 0)
            h += 1536;
    }
    *hue = h;
    *saturation = int(s);
    *value = int(v);
}

// For a hue below 0 or above 1536 the outputs are not written unless the saturation is 0, so
// callers must bring the hue into range or preset r, g and b.
void HSVToRGB(int hue, int saturation, int value, int* r, int* g, int* b)
{
    if (saturation == 0) {
        *r = *g = *b = value;
        return;
    }
    // One full turn is the same hue as 0; without this it would fall into sector 6, which has no
    // case.
    if (hue == 1536)
        hue = 0;
    if (hue < 0)
        return;
    int f = hue % 256, sector = hue / 256;
    // p is the lowest channel, q falls and t rises across the sector. Hue 128 at saturation 256
    // and value 255 gives f = 128, p = 0 and t = 129 * 255 >> 8 = 128, so the colour is (255, 128,
    // 0).
    int p = (256 - saturation) * value >> 8;
    int q = (256 - (f * saturation >> 8)) * value >> 8;
    int t = (256 - ((255 - f) * saturation >> 8)) * value >> 8;
    switch (sector) {
    case 0: *r = value, *g = t, *b = p; break;
    case 1: *r = q, *g = value, *b = p; break;
    case 2: *r = p, *g = value, *b = t; break;
    case 3: *r = p, *g = q, *b = value; break;
    case 4: *r = t, *g = p, *b = value; break;
    case 5: *r = value, *g = p, *b = q; break;
    default: break;
    }
}

// The entries are cut toward zero, not rounded. As the factor is slightly below pi / 180, sine[90]
// comes out as 4095 while cosine[0] is 4096.
void FillTrigTables(TrigTables* t)
{
    // The degree factor is the one the stored angles were always converted with.
    const double k = 0.01745327777777778;
    // The sine table has an entry for 360 as well; the cosine table ends at 359.
    for (int i = 0; i <= 360; ++i)
        t->sine[i] = int(4096.0 * std::sin(i * k));
    for (int i = 0; i < 360; ++i)
        t->cosine[i] = int(4096.0 * std::cos(i * k));
}

// Expects lo <= hi; both ends are allowed values.
int ClampInt(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

void ClampBrushValues(BrushValues* v)
{
    v->size = ClampInt(v->size, 1, kMaxBrushSize);
    v->type = ClampInt(v->type, 0, kBrushTypes - 1);
    v->paper = ClampInt(v->paper, 0, kPapers - 1);
    v->edge = ClampInt(v->edge, 0, 99);
    for (int* p : {&v->hvar, &v->vvar, &v->svar, &v->rvar, &v->gvar, &v->bvar, &v->sizeVar})
        *p = ClampInt(*p, 0, 100);
    v->angleVar = ClampInt(v->angleVar, 0, 2);
    v->adabtVar = ClampInt(v->adabtVar, 0, 1);
    // The remainder of a negative number is negative in C++, hence the second step: -90 becomes
    // 270, and 400 becomes 40.
    v->angle = ((v->angle % 360) + 360) % 360;
    // These are the modes LogicColour knows, with 0 for plain painting.
    v->logic = ClampInt(v->logic, 0, 6);
}

// Gives the square of the dab's diagonal divided by d. A 20 by 20 dab with d = 4 gives 800 / 4 / 4
// = 50. A d of zero or less gives 0 instead of a division by zero.
int SpacingThreshold(int w, int h, int d)
{
    if (d <= 0)
        return 0;
    int t = ((w * w + h * h) / d) / d;
    return t < 0 ? 0 : t;
}

// A small dab with a large d would come out as 0: 3 by 3 with d = 5 gives 18 / 5 / 5 = 0, which
// becomes 1 here.
int SpacingThresholdAtLeastOne(int w, int h, int d)
{
    const int t = SpacingThreshold(w, h, d);
    return t < 1 ? 1 : t;
}

// Right and bottom are exclusive. An odd size is centred on the point: width 5 at x = 10 covers 8
// to 12. An even size has its extra pixel on the left and top: width 4 covers 8 to 11.
Rect DabRectAt(int x, int y, int w, int h)
{
    Rect r;
    r.left = x - w / 2;
    r.top = y - h / 2;
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

Rect Intersect(const Rect& a, const Rect& b)
{
    Rect r = {a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
              a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    // Rectangles that do not meet give zero width or height, never a negative one, so callers can
    // test for emptiness by comparing edges.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

namespace {

// Bilinear scaling with positions in sixteenths of a source pixel. The four weights add up to 256,
// which the final shift by 8 takes out.
void ScaleBitmap(u8* dab, int w, int h, const ByteView& bm)
{
    for (int i = 0; i < h; ++i) {
        // A bitmap 8 high drawn 16 high puts row 3 at 3 * 8 * 16 / 16 = 24, so y0 = 1 and fy = 8,
        // halfway between rows 1 and 2.
        int py = i * bm.height * 16 / h;
        // The last row has no successor, so it is blended with itself; columns do the same below.
        int y0 = ClampInt(py >> 4, 0, bm.height - 1), y1 = ClampInt(y0 + 1, 0, bm.height - 1);
        int fy = py - 16 * y0;
        const u8* r0 = bm.bits + std::ptrdiff_t(y0) * bm.stride;
        const u8* r1 = bm.bits + std::ptrdiff_t(y1) * bm.stride;
        for (int j = 0; j < w; ++j) {
            int px = j * bm.width * 16 / w;
            int x0 = ClampInt(px >> 4, 0, bm.width - 1), x1 = ClampInt(x0 + 1, 0, bm.width - 1);
            int fx = px - 16 * x0;
            dab[i * w + j] = u8((r0[x0] * (16 - fx) * (16 - fy) + r0[x1] * fx * (16 - fy) + r1[x0] * (16 - fx) * fy +
                                 r1[x1] * fx * fy) >> 8);
        }
    }
}

// Box average over rows [row - my, row + my) and columns [col - mx, col + mx) inside the
// dab, through a summed-area table (the same integer sums as adding the box up).
void Soften(u8* dab, int w, int h, int mx, int my, int* sums)
{
    // The table has an extra zero row and column in front, so sums must hold (w + 1) * (h + 1)
    // ints. Entry (r, c) is the total of the dab above row r and left of column c.
    const int sw = w + 1;
    for (int c = 0; c <= w; ++c)
        sums[c] = 0;
    for (int r = 0; r < h; ++r) {
        int run = 0;
        sums[(r + 1) * sw] = 0;
        for (int c = 0; c < w; ++c) {
            run += dab[r * w + c];
            sums[(r + 1) * sw + c + 1] = sums[r * sw + c + 1] + run;
        }
    }
    for (int r = 0; r < h; ++r) {
        // The box is cut at the dab's borders, which keeps the table lookups in bounds.
        int r0 = r - my < 0 ? 0 : r - my, r1 = r + my > h ? h : r + my;
        for (int c = 0; c < w; ++c) {
            int c0 = c - mx < 0 ? 0 : c - mx, c1 = c + mx > w ? w : c + mx;
            int s = sums[r1 * sw + c1] - sums[r0 * sw + c1] - sums[r1 * sw + c0] + sums[r0 * sw + c0];
            // A whole box has 4 * mx * my cells, and that divisor is used even where the box was
            // cut, so the border fades as if zeros lay outside. Writing in place is possible
            // because the sums already hold the original dab. Both mx and my must be above 0.
            dab[r * w + c] = u8(((s / my) / mx) >> 2);
        }
    }
}

}  // namespace

// Fills the w by h bytes of dab with 0 for untouched and up to 255 for full coverage. The scratch
// table is used only when the edge is softened.
void BuildDabShape(u8* dab, int w, int h, int type, int edge, const ByteView& shape, int* scratch)
{
    std::memset(dab, 0, size_t(w) * size_t(h));
    // The margins are where the soft edge will go: edge 50 on width 40 gives 10 on each side. With
    // edge at most 99 they stay below half the size, so a core is left to draw.
    const int mx = edge * w / 200, my = edge * h / 200;
    // Below 4 pixels a shape cannot be told apart, so a filled rectangle is used, for bitmap types
    // too.
    if (w < 4 || h < 4)
        type = 0;
    // An unknown type leaves the dab all zero, which paints nothing.
    if (type < 0 || type >= kBrushTypes)
        return;
    // These types come from a bitmap; if it is empty the dab stays zero.
    if (type >= 6) {
        if (!shape.empty())
            ScaleBitmap(dab, w, h, shape);
    } else {
        const int cx = w >> 1, cy = h >> 1, rx = w / 2 - mx, ry = h / 2 - my, n = (w < h ? w : h) / 10;
        // The squared radius is the mean of the two half-sizes squared, so a dab that is not
        // square still gets a circle, cut off by the margins.
        const int r2 = (rx * rx + ry * ry) >> 1;
        for (int row = my; row < h - my; ++row) {
            const int dy = row - cy;
            // Halves the distance from the middle row, so types 2 and 3 come out half as high.
            // With h = 40, row 0 lands on row 10 and row 39 on row 29.
            const int squeezed = (row - h / 2) / 2 + h / 2;
            for (int col = mx; col < w - mx; ++col) {
                const int dx = col - cx;
                switch (type) {
                case 0: dab[row * w + col] = 255; break;
                case 1:
                    if (dx * dx + dy * dy < r2)
                        dab[row * w + col] = 255;
                    break;
                case 2: dab[squeezed * w + col] = 255; break;
                case 3:
                    if (dx * dx + dy * dy < r2)
                        dab[squeezed * w + col] = 255;
                    break;
                case 4:
                    // n is a tenth of the shorter side, so a 40 by 40 dab has a diagonal band of 4
                    // pixels on either side of the line.
                    if (std::abs(row - col) <= n)
                        dab[row * w + col] = 255;
                    break;
                default:
                    // The same band along the other diagonal, from top right to bottom left.
                    if (std::abs(w - col - row - 1) <= n)
                        dab[row * w + col] = 255;
                    break;
                }
            }
        }
    }
    // Averaging reaches mx and my outward from the core, which fills the margins left above. A
    // small edge can round to 0, as 5 * 20 / 200 does, and then the dab stays hard; Soften could
    // not divide by 0.
    if (mx > 0 && my > 0)
        Soften(dab, w, h, mx, my, scratch);
}

// Goes through the output pixels and looks up where each came from, so the turned dab has no
// holes. S and C are scaled by 4096. Pixels from outside the dab become 0, and out must not be the
// same buffer as dab.
void RotateDab(const u8* dab, u8* out, int w, int h, int S, int C)
{
    const int hw = w >> 1, hh = h >> 1;
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j) {
            int sx = hw + ((j - hw) * C - (i - hh) * S) / 4096;
            // The subtraction runs the source rows the other way from the output rows: at S = 0, C
            // = 4096 and h = 5, output row 0 reads row 4.
            int sy = hh - ((i - hh) * C + (j - hw) * S) / 4096;
            out[i * w + j] = (sx >= 0 && sx < w && sy >= 0 && sy < h) ? dab[sy * w + sx] : 0;
        }
    }
}

// Degrees counted anticlockwise from the right, from 0 to 359. Image y grows downward, so the y
// difference is taken the other way round: moving straight up gives 90, straight down -90 and so
// 270. Two equal points give 0.
int StrokeAngle(int lastX, int lastY, int curX, int curY)
{
    int a = int(std::atan2(double(lastY - curY), double(curX - lastX)) * 57.29582790879778);
    if (a < 0)
        a += 360;
    return a % 360;
}

// Walks from point 0 to point 2 along a quarter ellipse that leaves point 0 toward point 1. The
// centre is point 0 + point 2 - point 1: (10, 0), (10, 10), (0, 10) gives a quarter circle about
// (0, 0). Each new pixel goes to the callback with data.
int WalkQuarterArc(int x0, int y0, int x1, int y1, int x2, int y2, ArcPoint point, void* data)
{
    // 16.16 fixed point; held in 64 bits so that points far outside an image (a release
    // outside a zoomed-out view) walk a wide arc instead of overflowing. Within 16-bit
    // differences the values are those of 32-bit arithmetic.
    std::int64_t O = std::int64_t(x1 - x2) * 65536, U = std::int64_t(x1 - x0) * 65536;
    std::int64_t R = std::int64_t(y1 - y2) * 65536, V = std::int64_t(y1 - y0) * 65536;
    // The added 32768 is one half, so the shift by 16 rounds to the nearest pixel.
    const std::int64_t Bx = std::int64_t(x0) * 65536 - O + 32768, By = std::int64_t(y0) * 65536 - R + 32768;
    int px = -1, py = -1;
    // 1609 steps of 1/1024 radian make a quarter turn.
    for (int step = 0; step < 1609; ++step) {
        const int x = int((Bx + O) >> 16), y = int((By + R) >> 16);
        // Many steps fall on the same pixel; it is reported once for such a run.
        if (x != px || y != py) {
            point(x, y, data);
            px = x;
            py = y;
        }
        // U and V change first, and O and R then use the new values. Stepping both from the old
        // values would make the curve spiral outward.
        U -= O >> 10;
        V -= R >> 10;
        R += V >> 10;
        O += U >> 10;
    }
    return 1;
}

// Reads a one-pixel span through WeightRow, so single lookups and whole rows follow the same
// rules.
int StrokeMask::WeightAt(int px, int py) const
{
    u8 w;
    WeightRow(py, px, px + 1, &w);
    return w;
}

void StrokeMask::WeightRow(int py, int x0, int x1, u8* out) const
{
    const int n = x1 - x0;
    if (n <= 0)
        return;
    // Without mask bits everything counts as fully selected, whatever the invert flags say.
    if (!bits) {
        std::memset(out, 255, size_t(n));
        return;
    }
    // Pixels outside the mask's rectangle are selected only when the mask is inverted. The values
    // inside depend on invertInside alone.
    const u8 outside = inverted ? 255 : 0;
    const int dy = py - y;
    if (dy < 0 || dy >= height) {
        std::memset(out, outside, size_t(n));
        return;
    }
    const u8* row = bits + std::ptrdiff_t(dy) * stride;
    for (int i = 0; i < n; ++i) {
        const int dx = x0 + i - x;
        if (dx < 0 || dx >= width)
            out[i] = outside;
        else
            out[i] = invertInside ? u8(255 - row[dx]) : row[dx];
    }
}

namespace {

// The renderers cut each row into spans of at most this length, so their stack buffers are large
// enough. PlainTrueRow's coverage buffer depends on it too.
constexpr int kChunk = 512;

// Coverage of one pixel before the selection weight: the dab value through the paper
// and the opacity.
inline int PaperCoverage(int sh, int pt, int o)
{
    // Paper 0 lets the dab through whole and 255 blocks it. Each division cuts off: sh = 200, pt =
    // 100 and o = 128 give 155 * 200 / 255 = 121, then 121 * 128 / 255 = 60.
    return ((255 - pt) * sh / 255) * o / 255;
}

// The colour a logic mode paints over a pixel of colour (pr, pg, pb); false: leave it.
struct LogicState {
    int mode;
    // The colour being applied, in HSV: the paint colour in RenderDab, the source pixel in
    // RenderCloneDab.
    int H, S, V;
};
// The caller sets r, g and b to the plain colour first, as modes 0 to 2 do not touch them.
inline bool LogicColour(const LogicState& L, int pr, int pg, int pb, int* r, int* g, int* b, bool colourModes)
{
    int h, s, v;
    RGBToHSV(unsigned(pr), unsigned(pg), unsigned(pb), &h, &s, &v);
    switch (L.mode) {
    // Paints only over pixels brighter than the colour, and mode 2 only over darker ones; equal
    // brightness is left in both.
    case 1: return v > L.V;
    case 2: return v < L.V;
    default: break;
    }
    // A paletted pixel can hold no mixed colour, so its callers pass false and modes 3 to 6 paint
    // the plain index.
    if (!colourModes)
        return true;
    switch (L.mode) {
    // Mode 3 takes hue and saturation from the colour and brightness from the pixel; 4 takes only
    // the brightness, 5 only the hue and 6 only the saturation. In mode 5 a grey pixel has
    // saturation 0 and so stays grey.
    case 3: HSVToRGB(L.H, L.S, v, r, g, b); break;
    case 4: HSVToRGB(h, s, L.V, r, g, b); break;
    case 5: HSVToRGB(L.H, s, v, r, g, b); break;
    case 6: HSVToRGB(h, L.S, v, r, g, b); break;
    default: break;
    }
    return true;
}

// The dab and weight pointers start at the span and are indexed by i. The paper, out and before
// pointers start at their rows, so they need x0 + i.
struct RowArgs {
    const u8* dab;       // dab row, at column `left` of the clipped span
    const u8* weight;    // selection weights of the span; null: no selection, all 255
    const u8* paper;     // paper row or null
    int paperWidth;
    int x0, n;           // first image column and count
    u8* out;
    const u8* before;
};

// Coverage of pixel i of the span: the dab through the paper and the opacity (grey
// images take no opacity without paper), then the selection weight.
inline int Coverage(const RowArgs& a, int i, int o, bool opacityWithoutPaper)
{
    const int w = a.weight ? a.weight[i] : 255, sh = a.dab[i];
    // The paper repeats by image column, not dab column, so overlapping dabs see the same grain at
    // the same place.
    const int e = a.paper ? PaperCoverage(sh, a.paper[(a.x0 + i) % a.paperWidth], o)
                          : opacityWithoutPaper ? sh * o / 255 : sh;
    return w == 255 ? e : w * e / 255;
}

// A truecolor row without a logic mode: the coverage of the span, then one blend of the
// colour by it. Without paper and at full opacity the coverage is the dab row itself.
void PlainTrueRow(const RowArgs& a, const DabJob& job)
{
    // Points at the dab row unless the condition below calls for a computed coverage.
    const u8* e = a.dab;
    u8 coverage[kChunk];
    if (a.weight || a.paper || job.opacity != 255) {
        for (int i = 0; i < a.n; ++i)
            coverage[i] = u8(!a.weight || a.weight[i] ? Coverage(a, i, job.opacity, true) : 0);
        e = coverage;
    }
    pixel::BlendColourRun(a.out + size_t(a.x0) * 3, e, a.n, pixel::Rgb{job.r, job.g, job.b});
}

// Reads a.weight without a null test; RenderDab fills the weights whenever a logic mode is on.
void TrueRow(const RowArgs& a, const DabJob& job, const LogicState& L)
{
    for (int i = 0; i < a.n; ++i) {
        if (a.weight[i] == 0)
            continue;
        const int e = Coverage(a, i, job.opacity, true);
        if (e == 0)
            continue;
        u8* p = a.out + size_t(a.x0 + i) * 3;
        int r = job.r, g = job.g, b = job.b;
        if (L.mode) {
            // The mode looks at the pixel in before, so where those rows are supplied, earlier
            // dabs of the stroke do not alter its choice.
            const u8* q = a.before + size_t(a.x0 + i) * 3;
            if (!LogicColour(L, q[2], q[1], q[0], &r, &g, &b, true))
                continue;
        }
        const int ie = 255 - e;
        // Bytes are stored blue, green, red. An old value of 100, a colour of 200 and e = 51 give
        // (100 * 204 + 200 * 51) / 255 = 120.
        p[0] = u8((p[0] * ie + b * e) / 255);
        p[1] = u8((p[1] * ie + g * e) / 255);
        p[2] = u8((p[2] * ie + r * e) / 255);
    }
}

void GreyRow(const RowArgs& a, const DabJob& job, const LogicState& L)
{
    for (int i = 0; i < a.n; ++i) {
        if (a.weight[i] == 0)
            continue;
        const int e = Coverage(a, i, job.opacity, false);
        if (e == 0)
            continue;
        int r = job.r, g = job.g, b = job.b;
        if (L.mode) {
            // The grey level stands for all three channels, so the pixel has saturation 0 and its
            // value is the level itself.
            const int old = a.before[a.x0 + i];
            if (!LogicColour(L, old, old, old, &r, &g, &b, true))
                continue;
        }
        // The blue component is the one written as the grey level.
        u8* p = a.out + a.x0 + i;
        *p = u8(((255 - e) * *p + b * e) / 255);
    }
}

// Paletted kinds: the paint index where the pixel is fully selected and covered beyond
// the threshold. Bits 8, 4 or 1 per pixel.
template <int Bits>
void IndexRow(const RowArgs& a, const DabJob& job, const LogicState& L, int threshold)
{
    for (int i = 0; i < a.n; ++i) {
        // An index cannot be blended, so a partly selected pixel is left alone.
        if (a.weight[i] != 255)
            continue;
        const int sh = a.dab[i];
        // The opacity counts only when there is a paper; without one the dab value is compared
        // directly.
        const int cov = a.paper ? PaperCoverage(sh, a.paper[(a.x0 + i) % a.paperWidth], job.opacity) : sh;
        if (cov <= threshold)
            continue;
        const int x = a.x0 + i;
        // Without a palette the pixel's colour is unknown, so the logic mode is passed over and
        // the index is painted.
        if (L.mode && job.palette) {
            const RGB3& c = job.palette[pixel::SampleAt<Bits>(a.before, x)];
            int r, g, b;
            if (!LogicColour(L, c.r, c.g, c.b, &r, &g, &b, false))
                continue;
        }
        pixel::SetSampleAt<Bits>(a.out, x, job.index);
    }
}

}  // namespace

// Clips the dab to the image, then hands each row in spans to the row function for the image kind.
// An unknown kind, a missing dab or no overlap with the image changes nothing.
void RenderDab(const ImageRows& before, const ImageRows& image, const StrokeMask& mask, const DabJob& job)
{
    const int kind = image.kind;
    if (!pixel::IsKind(kind))
        return;
    const Rect r = Intersect(job.dabRect, Rect{0, 0, image.width, image.height});
    if (r.right <= r.left || r.bottom <= r.top || !job.dab)
        return;
    const int dabW = job.dabRect.right - job.dabRect.left;
    const bool paper = !job.paper.empty();
    // Paper lowers the coverage, so paletted images use a lower limit with it. A coverage equal to
    // the limit is not painted.
    const int threshold = paper ? 64 : 128;
    LogicState L = {job.logic, 0, 0, 0};
    if (L.mode)
        RGBToHSV(job.r, job.g, job.b, &L.H, &L.S, &L.V);
    u8 weights[kChunk];
    for (int y = r.top; y < r.bottom; ++y) {
        RowArgs a;
        a.out = image.Row(y);
        // With no saved rows the logic modes compare with the image as it stands now.
        a.before = before.bits ? before.Row(y) : a.out;
        a.paper = paper ? job.paper.bits + std::ptrdiff_t(y % job.paper.height) * job.paper.stride : nullptr;
        a.paperWidth = job.paper.width;
        // The row starts at the unclipped left edge of the dab. With that edge at -5 and the clip
        // at 0, the span below begins at dab column 5.
        const u8* dabRow = job.dab + std::ptrdiff_t(y - job.dabRect.top) * dabW;
        for (int x0 = r.left; x0 < r.right; x0 += kChunk) {
            const int n = r.right - x0 < kChunk ? r.right - x0 : kChunk;
            a.dab = dabRow + (x0 - job.dabRect.left);
            a.weight = nullptr;
            // Only a plain truecolor row accepts null weights. The other row functions index them
            // directly, so they must be filled even when there is no mask.
            if (mask.bits || kind != pixel::kTrue || L.mode) {
                mask.WeightRow(y, x0, x0 + n, weights);
                a.weight = weights;
            }
            a.x0 = x0;
            a.n = n;
            switch (kind) {
            case pixel::kTrue:
                if (L.mode)
                    TrueRow(a, job, L);
                else
                    PlainTrueRow(a, job);
                break;
            case pixel::kGrey: GreyRow(a, job, L); break;
            case pixel::kPal8: IndexRow<8>(a, job, L, threshold); break;
            case pixel::kPal4: IndexRow<4>(a, job, L, threshold); break;
            default: IndexRow<1>(a, job, L, threshold); break;
            }
        }
    }
}

// The clone's dab: the coverage rules of RenderDab, the colour of each pixel taken from
// the source at the clone offset (pixels whose source lies outside it are left), varied
// per pixel, and the logic modes comparing each source pixel with the press-time pixel.
void RenderCloneDab(const ImageRows& before, const ImageRows& image, const StrokeMask& mask, const DabJob& job,
                    const CloneSource& source)
{
    const int kind = image.kind;
    // Samples are copied without conversion, so the source must be of the same kind as the image.
    if (!pixel::IsKind(kind) || source.rows.empty() || source.rows.kind != kind || !job.dab)
        return;
    const Rect r = Intersect(job.dabRect, Rect{0, 0, image.width, image.height});
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    const int dabW = job.dabRect.right - job.dabRect.left;
    const bool paper = !job.paper.empty();
    const int threshold = paper ? 64 : 128;
    // Only truecolor and grey pixels are varied; paletted ones copy their index.
    const bool vary = source.rnd && (source.hvar || source.vvar || source.svar);
    const int bits = pixel::BitsOfKind(kind);
    u8 weights[kChunk];
    for (int y = r.top; y < r.bottom; ++y) {
        const int sy = y + source.dy;
        if (sy < 0 || sy >= source.rows.height)
            continue;
        RowArgs a;
        a.out = image.Row(y);
        a.before = before.bits ? before.Row(y) : a.out;
        a.paper = paper ? job.paper.bits + std::ptrdiff_t(y % job.paper.height) * job.paper.stride : nullptr;
        a.paperWidth = job.paper.width;
        const u8* src = source.rows.Row(sy);
        // Only columns whose source lies inside the source image.
        const int x0 = r.left + source.dx < 0 ? -source.dx : r.left;
        // With dx = 20, a source 100 wide and a right edge of 90, column 80 would read source
        // column 100, so the span ends at 80. If nothing is left, the loop below does not run.
        const int x1 = r.right + source.dx > source.rows.width ? source.rows.width - source.dx : r.right;
        for (int c0 = x0; c0 < x1; c0 += kChunk) {
            const int n = x1 - c0 < kChunk ? x1 - c0 : kChunk;
            a.dab = job.dab + std::ptrdiff_t(y - job.dabRect.top) * dabW + (c0 - job.dabRect.left);
            // Filled even without a mask, as the loop reads a weight for every pixel.
            mask.WeightRow(y, c0, c0 + n, weights);
            a.weight = weights;
            a.x0 = c0;
            a.n = n;
            for (int i = 0; i < n; ++i) {
                const int x = c0 + i, sx = x + source.dx;
                if (kind == pixel::kTrue || kind == pixel::kGrey) {
                    if (weights[i] == 0)
                        continue;
                    const bool isTrue = kind == pixel::kTrue;
                    const int e = Coverage(a, i, job.opacity, isTrue);
                    if (e == 0)
                        continue;
                    int sr, sg, sb;
                    if (isTrue) {
                        const u8* s = src + std::ptrdiff_t(sx) * 3;
                        sb = s[0], sg = s[1], sr = s[2];
                    } else {
                        sr = sg = sb = src[sx];
                    }
                    if (vary) {
                        // The variation comes before the logic mode, so the mode compares and
                        // mixes with the varied colour.
                        const RGB3 v = VaryColour(RGB3{u8(sr), u8(sg), u8(sb)}, source.hvar, source.vvar,
                                                  source.svar, source.rnd);
                        sr = v.r, sg = v.g, sb = v.b;
                    }
                    int cr = sr, cg = sg, cb = sb;
                    if (job.logic) {
                        // Worked out for each pixel, because here the source pixel takes the place
                        // of the paint colour.
                        LogicState L = {job.logic, 0, 0, 0};
                        RGBToHSV(unsigned(sr), unsigned(sg), unsigned(sb), &L.H, &L.S, &L.V);
                        const u8* q = a.before + std::ptrdiff_t(x) * (isTrue ? 3 : 1);
                        const int qr = isTrue ? q[2] : q[0], qg = isTrue ? q[1] : q[0], qb = q[0];
                        if (!LogicColour(L, qr, qg, qb, &cr, &cg, &cb, true))
                            continue;
                    }
                    const int ie = 255 - e;
                    if (isTrue) {
                        u8* p = a.out + std::ptrdiff_t(x) * 3;
                        p[0] = u8((p[0] * ie + cb * e) / 255);
                        p[1] = u8((p[1] * ie + cg * e) / 255);
                        p[2] = u8((p[2] * ie + cr * e) / 255);
                    } else {
                        u8* p = a.out + x;
                        *p = u8((ie * *p + cb * e) / 255);
                    }
                    continue;
                }
                // Paletted kinds: the source index where fully selected and covered enough.
                if (weights[i] != 255)
                    continue;
                const int sh = a.dab[i];
                const int cov = a.paper ? PaperCoverage(sh, a.paper[x % a.paperWidth], job.opacity) : sh;
                if (cov <= threshold)
                    continue;
                const int index = pixel::GetSample(src, bits, sx);
                if (job.logic && job.palette) {
                    // Both indices are looked up in the same palette, which therefore has to suit
                    // the source as well as the image.
                    const RGB3& sc = job.palette[index];
                    const RGB3& bc = job.palette[pixel::GetSample(a.before, bits, x)];
                    LogicState L = {job.logic, 0, 0, 0};
                    RGBToHSV(sc.r, sc.g, sc.b, &L.H, &L.S, &L.V);
                    int cr, cg, cb;
                    if (!LogicColour(L, bc.r, bc.g, bc.b, &cr, &cg, &cb, false))
                        continue;
                }
                pixel::SetSample(a.out, bits, x, index);
            }
        }
    }
}

// Shifts brightness, saturation and hue at random, each by up to its percentage of the full swing.
// Needs an rnd that returns no negative numbers.
RGB3 VaryColour(RGB3 c, int hvar, int vvar, int svar, int (*rnd)())
{
    // Returning here keeps the exact colour, which a trip through HSV could round, and draws no
    // random numbers.
    if (hvar == 0 && vvar == 0 && svar == 0)
        return c;
    int h, s, v;
    RGBToHSV(c.r, c.g, c.b, &h, &s, &v);
    // The random part runs from -127 to 127. A draw of 100 with vvar = 50 adds 50, so 180 becomes
    // 230. Three numbers are drawn per call, in the order value, saturation, hue, even if some
    // variations are 0.
    v = ClampInt(v + (rnd() % 255 - 127) * vvar / 100, 0, 255);
    s = ClampInt(s + (rnd() % 255 - 127) * svar / 100, 0, 255);
    // At 100 percent the hue can move half a turn either way, as 768 is half of 1536.
    h = h + (rnd() % 1536 - 768) * hvar / 100;
    // Hue wraps where the others are clamped: 1400 + 300 = 1700 becomes 164. Exactly 1536 may
    // remain, as HSVToRGB takes it for 0, and negative values are lifted below because it would
    // write nothing for them.
    if (h > 1536)
        h %= 1536;
    if (h < 0)
        h += 1536;
    int r = c.r, g = c.g, b = c.b;
    HSVToRGB(h, s, v, &r, &g, &b);
    return RGB3{u8(r), u8(g), u8(b)};
}

}  // namespace brush
