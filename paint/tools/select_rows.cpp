// Selection geometry, the similar-colour region, fill requests and edge tracing.
#include "select_rows.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "brush_core.h"

namespace selrows {

namespace {

// Does the arithmetic behind the selection and fill tools on plain numbers and image views.
// SimilarRegion picks a pixel tester for the image kind, prepares its tables once and hands it to
// Region, which either marks the whole image or floods from the seed. The outline functions form a
// chain: SegmentBand gives the strip, MakeGreyBand fills its grey bytes, and TraceEdgeSegment
// needs that same band and buffer to extend the outline through StepTowards and
// AppendOutlinePoint. Nothing is kept between calls.
int Min(int a, int b) { return a < b ? a : b; }
int Max(int a, int b) { return a > b ? a : b; }

// The 64 x 64 x 64 colours of RGBToHSV's quarter-level input.
constexpr int kHsvKeys = 64 * 64 * 64;
// Keeps the top six bits of each channel, so the key stays below kHsvKeys: (255, 128, 3) gives 63,
// 32 and 0, hence 63 * 4096 + 32 * 64 + 0 = 260096.
inline int HsvKey(int r, int g, int b) { return ((r >> 2) << 12) | ((g >> 2) << 6) | (b >> 2); }

// Whether a pixel is similar to the seed, one tester per kind: each answers test(y, x)
// from tables made once per build.
struct PaletteTest {
    const pixel::ImageView* image;
    int bits, seed;
    bool operator()(int y, int x) const { return pixel::GetSample(image->Row(y), bits, x) == seed; }
};
struct GreyTest {
    const pixel::ImageView* image;
    uint8_t pass[256];
    bool operator()(int y, int x) const { return pass[image->Row(y)[x]] != 0; }
};
struct RgbTest {
    const pixel::ImageView* image;
    uint8_t pass[3][256];   // blue, green, red as stored
    bool operator()(int y, int x) const
    {
        const uint8_t* q = image->Row(y) + size_t(x) * 3;
        // The entries are 0 or 0xFF, so a bitwise and works as a logical one without a branch per
        // channel.
        return (pass[0][q[0]] & pass[1][q[1]] & pass[2][q[2]]) != 0;
    }
};
// The HSV test depends only on the quarter levels: each colour met is answered once
// (0 not asked yet, 1 no, 0xFF yes).
struct HsvTest {
    const pixel::ImageView* image;
    int sh, ss, sv, tolerance;
    bool hue, sat, val;
    uint8_t* answer;
    bool operator()(int y, int x) const
    {
        const uint8_t* q = image->Row(y) + size_t(x) * 3;
        const int key = HsvKey(q[2], q[1], q[0]);
        uint8_t a = answer[key];
        if (!a) {
            int h = 0, s = 0, v = 0;
            brush::RGBToHSV(unsigned(key >> 12), unsigned((key >> 6) & 63), unsigned(key & 63), &h, &s, &v);
            // A channel that is switched off cannot reject. With tolerance 10 a hue distance of 9
            // passes and 10 fails, while saturation and value pass up to a difference of 19.
            const bool pass = !(hue && HueDistance(h, sh) >= tolerance) && !(sat && std::abs(s - ss) >= 2 * tolerance) &&
                              !(val && std::abs(v - sv) >= 2 * tolerance);
            // A refusal is stored as 1, not 0, so that a rejected colour is not converted again at
            // its next pixel.
            a = answer[key] = pass ? 0xFF : 1;
        }
        return a == 0xFF;
    }
};

// Every similar pixel of the image.
template <class Test>
void MarkAll(const pixel::ImageView& image, const pixel::ImageView& mask, const Test& test)
{
    // Writes 0 as well as 0xFF, so this path does not depend on a cleared mask.
    for (int y = 0; y < image.height; ++y) {
        uint8_t* m = mask.Row(y);
        for (int x = 0; x < image.width; ++x)
            m[x] = test(y, x) ? 0xFF : 0;
    }
}

// The similar pixels reachable from the seed through similar pixels sharing an edge: a
// span fill that asks only the region and its border. The mask starts cleared and is its
// own record of the pixels reached.
template <class Test>
bool FloodFrom(const pixel::ImageView& mask, int w, int h, int sx, int sy, const Test& test)
{
    std::vector<Pt> stack;
    try {
        stack.reserve(256);
        stack.push_back(Pt{sx, sy});
        while (!stack.empty()) {
            const Pt p = stack.back();
            stack.pop_back();
            uint8_t* row = mask.Row(p.y);
            // The same run can be pushed from the row above and from the row below; the second
            // entry finds its pixel already marked and is dropped here.
            if (row[p.x] || !test(p.y, p.x))
                continue;
            int l = p.x, r = p.x;
            while (l > 0 && !row[l - 1] && test(p.y, l - 1))
                --l;
            while (r + 1 < w && !row[r + 1] && test(p.y, r + 1))
                ++r;
            // The span is marked before its neighbours are searched, so the rows pushed next
            // cannot lead back into it.
            std::memset(row + l, 0xFF, size_t(r - l + 1));
            // The step of 2 visits the row before and the row after, skipping the span's own row.
            for (int ny = p.y - 1; ny <= p.y + 1; ny += 2) {
                if (ny < 0 || ny >= h)
                    continue;
                const uint8_t* next = mask.Row(ny);
                // Only the columns under the span are searched and one point per run is pushed. A
                // run that reaches beyond l or r is widened to its full length when its point is
                // popped.
                for (int x = l; x <= r; ++x) {
                    if (next[x] || !test(ny, x))
                        continue;
                    stack.push_back(Pt{x, ny});
                    while (x + 1 <= r && !next[x + 1] && test(ny, x + 1))
                        ++x;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        // The mask may be partly filled at this point, so a caller must not use it after a false
        // result.
        return false;
    }
    return true;
}

template <class Test>
bool Region(const pixel::ImageView& image, const SimilarParams& p, int sx, int sy, const pixel::ImageView& mask,
            const Test& test)
{
    // Without connection the seed matters only through the tester's reference value, not through
    // its position.
    if (!p.connected) {
        MarkAll(image, mask, test);
        return true;
    }
    return FloodFrom(mask, image.width, image.height, sx, sy, test);
}

}  // namespace

Box ClipToImage(Box r, int imageWidth, int imageHeight)
{
    // Works on the edges, not the sizes, so a cut on the left also shortens the width: {-3, 5, 10,
    // 10} in a 100 x 12 image becomes {0, 5, 7, 7}.
    const int x0 = Max(r.x, 0), y0 = Max(r.y, 0);
    const int x1 = Min(r.x + r.width, imageWidth), y1 = Min(r.y + r.height, imageHeight);
    return Box{x0, y0, Max(x1 - x0, 0), Max(y1 - y0, 0)};
}

Pt SquareEnd(Pt start, Pt end)
{
    const int dx = std::abs(end.x - start.x), dy = std::abs(end.y - start.y);
    if (dx < dy)
        end.y = start.y + (end.x - start.x);
    else
        end.x = start.x + (end.y - start.y);
    return end;
}

Pt ClampToImage(Pt p, int imageWidth, int imageHeight)
{
    return Pt{ClampInt(p.x, 0, imageWidth - 1), ClampInt(p.y, 0, imageHeight - 1)};
}

StatusBox StatusBoxOf(Pt a, Pt b, int imageHeight)
{
    // The corner with the higher row number is the upper one. With height 100 and rows 10 and 30
    // the top is min(89, 69) = 69 and the height 20. Sizes are differences between points, not
    // pixel counts.
    return StatusBox{Min(a.x, b.x), Min(imageHeight - a.y - 1, imageHeight - b.y - 1), std::abs(b.x - a.x),
                     std::abs(b.y - a.y)};
}

int ModeAtPress(int mode, bool hasSelection, bool shift, bool control)
{
    if (!hasSelection)
        return mode;
    // Control is looked at first and Shift second, so holding both ends in kAdd. With neither key
    // the current mode is kept.
    if (control && mode != kSubtract)
        mode = kSubtract;
    if (shift && mode != kAdd)
        mode = kAdd;
    return mode;
}

SimilarParams MatchParams(int mode, int tolerance)
{
    // Indexed by match mode: mode 0 compares red, green and blue, and the others select HSV
    // channels. Mode 1, for instance, gives 24, which is hue and saturation together.
    static const int kChannels[5] = {7, 24, 8, 32, 16};
    mode = ClampInt(mode, 0, 4);
    return SimilarParams{1, ClampInt(tolerance, 1, 99), mode == 0 ? 0 : 1, kChannels[mode]};
}

int HueDistance(int a, int b)
{
    const int hi = Max(a, b), lo = Min(a, b);
    // Measures both directions and scales the shorter one: for 100 and 1500 they are 1400 and 136,
    // and 136 / 6 gives 22.
    return Min((hi - lo) % 1536, (lo - hi + 1536) % 1536) / 6;
}

bool SimilarRegion(const pixel::ImageView& image, const SimilarParams& params, int seedX, int seedY,
                   const pixel::ImageView& mask)
{
    if (image.empty() || seedX < 0 || seedY < 0 || seedX >= image.width || seedY >= image.height)
        return false;
    // The testers run over the image's size and write to the mask at the same coordinates, so a
    // larger mask is accepted and a smaller one refused.
    if (mask.width < image.width || mask.height < image.height)
        return false;
    switch (image.kind) {
    case pixel::kBW:
    case pixel::kPal4:
    case pixel::kPal8: {
        const int bits = pixel::BitsOfKind(image.kind);
        // Paletted pixels match by equal index only. The tolerance plays no part, since
        // neighbouring indexes need not be similar colours.
        const PaletteTest test{&image, bits, pixel::GetSample(image.Row(seedY), bits, seedX)};
        return Region(image, params, seedX, seedY, mask, test);
    }
    case pixel::kGrey: {
        GreyTest test{&image, {}};
        const int seed = image.Row(seedY)[seedX];
        // The comparison is strict: seed 100 with tolerance 10 accepts 91 to 109, and tolerance 1
        // accepts just the seed's own level.
        for (int v = 0; v < 256; ++v)
            test.pass[v] = std::abs(v - seed) < params.tolerance ? 0xFF : 0;
        return Region(image, params, seedX, seedY, mask, test);
    }
    case pixel::kTrue: {
        const uint8_t* s = image.Row(seedY) + size_t(seedX) * 3;
        if (!params.useHsv) {
            RgbTest test{&image, {}};
            // Ordered like the stored bytes, blue first, which is why the bits run downwards. A
            // channel missing from params.channels gets a table that accepts all values.
            static const int kBit[3] = {4, 2, 1};
            for (int c = 0; c < 3; ++c)
                for (int v = 0; v < 256; ++v)
                    test.pass[c][v] = !(params.channels & kBit[c]) || std::abs(v - s[c]) < params.tolerance ? 0xFF : 0;
            return Region(image, params, seedX, seedY, mask, test);
        }
        std::vector<uint8_t> answer;
        try {
            // Zero means not asked yet, so the table has to start cleared. It is made anew for
            // each call because the answers depend on the seed and the tolerance.
            answer.assign(kHsvKeys, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        HsvTest test{&image, 0, 0, 0, params.tolerance, (params.channels & 8) != 0, (params.channels & 16) != 0,
                     (params.channels & 32) != 0, answer.data()};
        // The seed is reduced to quarter levels just as the pixels are, so a pixel of the seed's
        // colour has distance 0 in each channel.
        brush::RGBToHSV(s[2] / 4u, s[1] / 4u, s[0] / 4u, &test.sh, &test.ss, &test.sv);
        return Region(image, params, seedX, seedY, mask, test);
    }
    default:
        // Other kinds mark nothing.
        return true;
    }
}

bool MakeFillRequest(int type, pixel::Rgb paint, pixel::Rgb paper, int depth, int size, FillRequest* out)
{
    const int R = paint.r, G = paint.g, B = paint.b;
    const char* name = nullptr;
    const char* format = nullptr;
    switch (type) {
    case 0:
        std::snprintf(out->params, sizeof out->params, "0,{%d,%d,%d},0,0,0", R, G, B);
        break;
    case 1:
        std::snprintf(out->params, sizeof out->params, "1,{%d,%d,%d},%d,%d,%d", R, G, B, depth, size, size);
        break;
    case 2:
        // The size is capped at 14 for this type, so 20 is sent as 14.
        std::snprintf(out->params, sizeof out->params, "3,{%d,%d,%d},%d,%d,%d", R, G, B, depth, Min(size, 14),
                      Min(size, 14));
        break;
    case 3:
        // Integer arithmetic: size 16 gives 320 / 16 - 10 = 10, and size 8 gives 0.
        std::snprintf(out->params, sizeof out->params, "5,{%d,%d,%d},%d,%d,%d", R, G, B, depth, size * 20 / 16 - 10,
                      size * 20 / 16 - 10);
        break;
    case 4:
    case 5:
    case 6:
        // Maps depth 1 to 180 and depth 100 to 0, running downwards; depth 50 gives 9000 / 99, cut
        // to 90.
        std::snprintf(out->params, sizeof out->params, "%d,%d,%d", type - 4, (100 - depth) * 180 / 99, 0);
        name = "RainbowFill", format = "%d,%d,%d";
        break;
    case 7:
    case 8:
    case 9:
        std::snprintf(out->params, sizeof out->params, "%d,{%d,%d,%d},{%d,%d,%d},%d", type - 7, R, G, B, paper.r,
                      paper.g, paper.b, 0);
        name = "GradientFill", format = "%d,%c,%c,%d";
        break;
    default:
        // Returns before anything has been written, so the caller's request keeps its old
        // contents.
        return false;
    }
    // Types 0 to 3 left the name unset and share this one. A colour in braces counts as a single
    // %c item in the format, so both texts must keep the same number of items.
    if (!name)
        name = "ColorFill", format = "%d,%c,%d,%d,%d";
    std::snprintf(out->name, sizeof out->name, "%s", name);
    std::snprintf(out->format, sizeof out->format, "%s", format);
    return true;
}

namespace {
// The sample width is a template argument, so the inner loops need no test of the depth at each
// pixel.
template <int Bits>
void FillIndexRows(const pixel::ImageView& image, Box r, const pixel::ImageView* mask, bool inverted, int index)
{
    const uint8_t flip = inverted ? 1 : 0;
    for (int y = r.y; y < r.y + r.height; ++y) {
        uint8_t* row = image.Row(y);
        if (!mask) {
            for (int x = r.x; x < r.x + r.width; ++x)
                pixel::SetSampleAt<Bits>(row, x, index);
            continue;
        }
        const uint8_t* m = mask->Row(y - r.y);
        // Coverage 127 leaves the pixel alone and 128 paints it; with flip set to 1 the two swap.
        for (int i = 0; i < r.width; ++i)
            if (uint8_t(m[i] >= 128) ^ flip)
                pixel::SetSampleAt<Bits>(row, r.x + i, index);
    }
}
}  // namespace

void FillIndexWhere(const pixel::ImageView& image, Box rect, const pixel::ImageView* mask, bool inverted, int index)
{
    if (image.empty() || !pixel::IsPaletted(image.kind))
        return;
    const Box r = ClipToImage(rect, image.width, image.height);
    if (r.width <= 0 || r.height <= 0)
        return;
    // The mask covers the rectangle as given; clipping moves its first row and column.
    pixel::ImageView m;
    if (mask) {
        // Checked against the rectangle before clipping, because the mask's origin belongs to that
        // rectangle.
        if (mask->empty() || mask->width < rect.width || mask->height < rect.height)
            return;
        m = *mask;
        // For a rectangle starting at x = -3 the clipped one starts at 0, so reading begins 3
        // bytes into the mask row. The copy's width and height are not reduced; FillIndexRows goes
        // by the clipped rectangle alone.
        m.bits = mask->Row(r.y - rect.y) + (r.x - rect.x);
    }
    switch (pixel::BitsOfKind(image.kind)) {
    case 1: FillIndexRows<1>(image, r, mask ? &m : nullptr, inverted, index); break;
    case 4: FillIndexRows<4>(image, r, mask ? &m : nullptr, inverted, index); break;
    default: FillIndexRows<8>(image, r, mask ? &m : nullptr, inverted, index); break;
    }
}

int FillEditValue(int read, int max)
{
    // As unsigned a negative number becomes very large, so -5 ends at max rather than at 1.
    const unsigned u = unsigned(read);
    return u == 0 ? 1 : u <= unsigned(max) ? int(u) : max;
}

int SnapFillTolerance(int t)
{
    // Rounds down to a list entry: 29 gives 10 and 30 gives 30. The results have to stay equal to
    // the entries of kFillTolerances, or FillTolerancePosition no longer finds them.
    return t < 10 ? 1 : t < 30 ? 10 : t < 50 ? 30 : t < 70 ? 50 : t < 90 ? 70 : 90;
}

namespace {
const int kFillTolerances[6] = {1, 10, 30, 50, 70, 90};
}

int FillTolerancePosition(int snapped)
{
    for (int i = 0; i < 6; ++i)
        if (kFillTolerances[i] == snapped)
            return i;
    // A value that is not in the list falls back to the first position.
    return 0;
}

int FillToleranceOfPosition(int position) { return kFillTolerances[ClampInt(position, 0, 5)]; }

Band SegmentBand(const std::vector<Pt>& outline, Pt p, int width, int imageWidth, int imageHeight)
{
    if (outline.empty() || outline.back() == p)
        return Band{0, 0, 0, 0};
    const Pt l = outline.back();
    const double a = std::atan2(double(p.y - l.y), double(p.x - l.x));
    // Widens the box at right angles to the segment: for a horizontal one with width 10, ox is 0
    // and oy is 10.
    const int ox = std::abs(int(width * std::sin(a))), oy = std::abs(int(width * std::cos(a)));
    Band b{Min(l.x, p.x) - ox, Min(l.y, p.y) - oy, Max(l.x, p.x) + ox, Max(l.y, p.y) + oy};
    b.left = Max(b.left, 0);
    b.top = Max(b.top, 0);
    b.right = Min(b.right, imageWidth - 1);
    b.bottom = Min(b.bottom, imageHeight - 1);
    if (b.empty())
        return Band{0, 0, 0, 0};
    return b;
}

bool MakeGreyBand(const pixel::ImageView& image, const uint8_t* palette, Band band, std::vector<uint8_t>* out)
{
    out->clear();
    // The band must already lie within the image, since the loops below index the rows without
    // further checks.
    if (band.empty() || image.empty() || band.left < 0 || band.top < 0 || band.right > image.width ||
        band.bottom > image.height)
        return false;
    const int w = band.right - band.left;
    try {
        out->resize(size_t(w) * size_t(band.bottom - band.top));
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint8_t grey[256];
    // Reads all 256 entries whatever the depth, so a non-null palette must hold 1024 bytes even
    // for a two-colour image.
    for (int i = 0; i < 256; ++i)
        grey[i] = palette ? uint8_t((palette[i * 4 + 2] + palette[i * 4 + 1] + palette[i * 4]) / 3) : 0;
    const int bits = pixel::BitsOfKind(image.kind);
    for (int y = band.top; y < band.bottom; ++y) {
        uint8_t* d = out->data() + size_t(y - band.top) * size_t(w);
        const uint8_t* s = image.Row(y);
        if (image.kind == pixel::kTrue) {
            for (int x = 0; x < w; ++x) {
                const uint8_t* q = s + size_t(band.left + x) * 3;
                d[x] = uint8_t((q[0] + q[1] + q[2]) / 3);
            }
        } else if (image.kind == pixel::kGrey) {
            for (int x = 0; x < w; ++x)
                d[x] = s[band.left + x];
        } else if (pixel::IsPaletted(image.kind)) {
            pixel::ReadSamples(s, bits, band.left, w, [&](int i, int v) { d[i] = grey[v]; });
        } else {
            // Equal bytes contain no grey step, so tracing over such a kind follows the straight
            // line.
            for (int x = 0; x < w; ++x)
                d[x] = 0;
        }
    }
    return true;
}

Pt StepTowards(Pt last, Pt target)
{
    Pt best = last;
    long long bestD = -1;
    for (int y = last.y - 1; y <= last.y + 1; ++y)
        for (int x = last.x - 1; x <= last.x + 1; ++x) {
            // The squares are taken in 64 bits because the square of a large distance would
            // overflow an int.
            const long long dx = x - target.x, dy = y - target.y;
            const long long d = dx * dx + dy * dy;
            if (bestD < 0 || d < bestD) {
                bestD = d;
                best = Pt{x, y};
            }
        }
    return best;
}

void AppendOutlinePoint(std::vector<Pt>* outline, Pt p)
{
    if (outline->empty() || outline->back() != p)
        outline->push_back(p);
}

void TraceEdgeSegment(std::vector<Pt>* outline, Pt target, const std::vector<uint8_t>& grey, Band band, int width,
                      int threshold)
{
    if (outline->empty() || outline->back() == target)
        return;
    // A copy, because the outline grows below and the line must keep starting at the old end
    // point.
    const Pt l = outline->back();
    const double a = std::atan2(double(target.y - l.y), double(target.x - l.x));
    const double s = std::sin(a), c = std::cos(a);
    const double dx = target.x - l.x, dy = target.y - l.y;
    // One step per pixel of length, cut to an integer: from (0, 0) to (3, 4) there are 5. The
    // samples stop one step before that length, so the target need not become the last point.
    const int n = int(std::sqrt(dx * dx + dy * dy));
    const int bandWidth = band.right - band.left;
    // Without a usable band the search is skipped and the outline simply follows the straight
    // line.
    const bool haveBand = !band.empty() && grey.size() >= size_t(bandWidth) * size_t(band.bottom - band.top);
    for (int i = 0; i < n; ++i) {
        const Pt p{l.x + int(i * c), l.y + int(i * s)};
        Pt edge = p;
        int largest = 0;
        bool haveComparison = false;
        int comparison = 0;
        for (int j = 2 - width; haveBand && j <= width - 2; ++j) {
            // Walks across the segment: (s, -c) is perpendicular to its direction (c, s). With
            // width 5, j runs from -3 to 3.
            const Pt q{p.x + int(j * s), p.y - int(j * c)};
            // Column and row each inside the band: a linear index alone would let a
            // sample beside the band wrap into the neighbouring row.
            if (!band.Contains(q.x, q.y))
                continue;
            const int v = grey[size_t(q.x - band.left) + size_t(q.y - band.top) * size_t(bandWidth)];
            // The first sample inside the band has nothing to be compared with and only supplies
            // the starting value.
            if (!haveComparison) {
                haveComparison = true;
                comparison = v;
                continue;
            }
            const int step = std::abs(v - comparison);
            // Samples 10, 12, 80, 85 with threshold 20 give steps 2, 68 and 5, so the edge lies at
            // the 80. Of two equal steps the first one found stays.
            if (step > threshold && step > largest) {
                edge = q;
                largest = step;
            }
            // Each sample is compared with the one before it, so a slow ramp of grey does not
            // count as an edge.
            comparison = v;
        }
        // Moves at most one pixel towards the edge, never straight to it, which keeps the outline
        // connected when the edge jumps between steps.
        AppendOutlinePoint(outline, StepTowards(outline->back(), edge));
    }
}

}  // namespace selrows
