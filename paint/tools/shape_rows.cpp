// Geometry and pixel rules of the line, curve, shape and pen tools.
#include "shape_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace shape {

// Works out which pixels a drawn shape covers and mixes a colour into them, one image row at a
// time. The constraint functions settle the end point of a drag; PlanDabRows and then ClipDabRows
// lay out a fill made of brush dabs. For a solid fill, FillRows asks a callback for the weights of
// a stretch of columns and passes them to PaintRow, which clips to the image and writes the
// pixels. A polygon's mask has to be built before PolygonWeights can read it. Everything travels
// in arguments and results; no state is kept between calls.
Point ConstrainLine(Point start, Point p)
{
    if (std::abs(p.x - start.x) < std::abs(p.y - start.y))
        return Point{start.x, p.y};
    return Point{p.x, start.y};
}

Point ConstrainSquare(Point start, Point p)
{
    // From start (10, 10) to p (13, 2), dx = 3 and dy = -8: the result is (13, 13), below the
    // start although the pointer is above it.
    const int dx = p.x - start.x, dy = p.y - start.y;
    if (std::abs(dx) < std::abs(dy)) {
        // Side |dx|, both offsets with dx's sign.
        return Point{p.x, start.y + dx};
    }
    return Point{start.x + dy, p.y};
}

bool InEllipse(int x0, int y0, int x1, int y1, int px, int py)
{
    const int a = std::abs(x1 - x0) / 2, b = std::abs(y1 - y0) / 2;
    if (a == 0 || b == 0)
        return false;
    const double cx = x0 + (x1 - x0) / 2.0, cy = y0 + (y1 - y0) / 2.0;
    // Truncation matches the halved axes. In a box from 0 to 5, a is 2 and the centre 2.5, so
    // columns 0 and 5 give -2 and 2 and both count as inside on the middle row.
    const int dx = int(px - cx), dy = int(py - cy);   // truncated toward zero
    const double A = a, B = b;
    // Stretches the shorter axis to the longer one and tests against a circle, without a square
    // root. Beyond the shorter axis the right side goes negative, so the test fails.
    if (a > b) {
        const double t = dy * A / B;
        return double(dx) * dx <= A * A - t * t;
    }
    const double t = dx * B / A;
    return double(dy) * dy <= B * B - t * t;
}

void WalkEllipseOutline(int x0, int y0, int x1, int y1, brush::ArcPoint point, void* data)
{
    // Each arc starts at the point where the one before ended, so all four must share this middle
    // for the outline to close.
    const int cx = x0 + (x1 - x0 + 1) / 2, cy = y0 + (y1 - y0 + 1) / 2;
    brush::WalkQuarterArc(x0, cy, x0, y0, cx, y0, point, data);
    brush::WalkQuarterArc(cx, y0, x1, y0, x1, cy, point, data);
    brush::WalkQuarterArc(x1, cy, x1, y1, cx, y1, point, data);
    brush::WalkQuarterArc(cx, y1, x0, y1, x0, cy, point, data);
}

DabRows PlanDabRows(Point s, Point e, int brushW, int brushH, int divisor)
{
    DabRows r;
    const int d = divisor > 0 ? divisor : 1;
    // At least 1, so that stepping through the rows advances and ClipDabRows can divide by it.
    // With y from 10 to 50, brushH 8 and divisor 2, the step is 4 and the rows run from 14 to 46.
    // A box lower than two steps ends with last below first and gets no row.
    r.step = std::max(1, brushH / d);
    r.inset = std::max(1, brushW / d);
    r.first = std::min(s.y, e.y) + r.step;
    r.last = std::max(s.y, e.y) - r.step;
    r.left = std::min(s.x, e.x) + r.inset;
    r.right = std::max(s.x, e.x) - r.inset;
    r.span = std::abs(e.y - s.y);
    return r;
}

DabRows ClipDabRows(DabRows r, int width, int height, int brushW, int brushH)
{
    const int low = -brushH, high = height + brushH;
    // Skips whole steps, rounded up. With first -30, step 4 and low -8 it adds 24 and starts at
    // -6, a row of the original plan.
    if (r.first < low)
        r.first += (low - r.first + r.step - 1) / r.step * r.step;
    r.last = std::min(r.last, high);
    r.left = std::max(r.left, -brushW);
    r.right = std::min(r.right, width + brushW);
    return r;
}

std::vector<u8> PolygonMask(const std::vector<Point>& points, int left, int top, int right, int bottom)
{
    const int W = right - left + 1, H = bottom - top + 1;
    if (W <= 0 || H <= 0)
        return {};
    std::vector<u8> mask(size_t(W) * size_t(H), 0);
    // Fewer than three points enclose nothing and give an all-zero mask, whereas an empty box
    // gives an empty vector.
    const size_t n = points.size();
    if (n < 3)
        return mask;
    // Drawn upside down, as onto a bottom-up bitmap whose first stored row is image row top.
    std::vector<double> xs(n), ys(n);
    for (size_t i = 0; i < n; ++i) {
        xs[i] = points[i].x - left;
        ys[i] = bottom - points[i].y;
    }
    std::vector<double> cross;
    cross.reserve(n);
    for (int yd = 0; yd < H; ++yd) {
        // Vertices have whole coordinates, so a scan line at a half never passes through one, and
        // the closed outline is crossed an even number of times.
        const double yc = yd + 0.5;
        cross.clear();
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + 1) % n;
            const double ya = ys[i], yb = ys[j];
            if (ya == yb)
                continue;
            if (yc >= std::min(ya, yb) && yc < std::max(ya, yb))
                cross.push_back(xs[i] + (yc - ya) * (xs[j] - xs[i]) / (yb - ya));
        }
        std::sort(cross.begin(), cross.end());
        // yd counts from the bottom, the mask from the top. For a square with corners at 0 and 4
        // in a box of the same size, rows 1 to 4 and columns 0 to 3 are filled.
        u8* row = mask.data() + size_t(H - 1 - yd) * size_t(W);
        for (size_t k = 0; k + 1 < cross.size(); k += 2) {
            // Pixels whose centre lies in [from, to).
            int from = int(std::ceil(cross[k] - 0.5)), to = int(std::ceil(cross[k + 1] - 0.5));
            // Points may lie outside the box, so the run is cut to the mask's row.
            from = std::max(from, 0);
            to = std::min(to, W);
            for (int x = from; x < to; ++x)
                row[x] = 255;
        }
    }
    return mask;
}

void EllipseWeights(const brush::StrokeMask& selection, int bx0, int by0, int bx1, int by1, int y, int x0, int x1,
                    u8* out)
{
    if (x1 <= x0)
        return;
    // out first holds the selection weights and is then overwritten in place; a partly selected
    // pixel inside the ellipse becomes 255.
    selection.WeightRow(y, x0, x1, out);
    for (int x = x0; x < x1; ++x, ++out)
        *out = *out != 0 && InEllipse(bx0, by0, bx1, by1, x, y) ? 255 : 0;
}

void PolygonWeights(const brush::StrokeMask& selection, const u8* mask, int left, int top, int width, int y, int x0,
                    int x1, u8* out)
{
    if (x1 <= x0)
        return;
    selection.WeightRow(y, x0, x1, out);
    // Neither y nor the columns are checked against the mask, so the caller must stay within the
    // box it was built for.
    const u8* row = mask + std::ptrdiff_t(y - top) * width;
    for (int x = x0; x < x1; ++x, ++out)
        *out = *out != 0 && row[x - left] == 255 ? 255 : 0;
}

namespace {

// L = 255 gives exactly the colour and 0 the old value; between them the result is rounded down:
// 200 over 100 at L = 128 gives 150.
inline int Blend(int colour, int old, int L) { return (colour * L + old * (255 - L)) / 255; }

}  // namespace

void PaintRow(const pixel::ImageView& image, int y, int x0, int x1, const u8* w, const PaintRule& rule)
{
    if (image.empty() || image.kind != rule.kind || y < 0 || y >= image.height)
        return;
    const int from = std::max(x0, 0), to = std::min(x1, image.width);
    if (from >= to)
        return;
    // w[0] belongs to column x0, so the weights cut off on the left are skipped: x0 = -3 moves w
    // on by 3.
    w += from - x0;
    const bool paper = !rule.paper.empty();
    // The texture repeats from the image's origin, not from x0, so neighbouring chunks and rows
    // join without a seam.
    const u8* texRow = paper ? rule.paper.bits + std::ptrdiff_t(y % rule.paper.height) * rule.paper.stride : nullptr;
    auto texel = [&](int x) { return int(texRow[x % rule.paper.width]); };
    u8* row = image.Row(y);
    switch (rule.kind) {
    case pixel::kTrue: {
        u8* p = row + std::ptrdiff_t(from) * 3;
        for (int x = from; x < to; ++x, ++w, p += 3) {
            const int m = *w;
            if (m == 0)
                continue;
            // With gain 2, texel 155 and weight 128, the texture gives 200 and L becomes 100. A
            // texel of 255 leaves the pixel unchanged.
            const int L = paper ? std::min(rule.trueGain * (255 - texel(x)), 255) * m / 255 : m;
            p[0] = u8(Blend(rule.b, p[0], L));
            p[1] = u8(Blend(rule.g, p[1], L));
            p[2] = u8(Blend(rule.r, p[2], L));
        }
        break;
    }
    case pixel::kGrey: {
        u8* p = row + from;
        for (int x = from; x < to; ++x, ++w, ++p) {
            const int m = *w;
            if (m == 0)
                continue;
            const int L = paper ? (255 - texel(x)) * m / 255 : m;
            *p = u8(((255 - L) * *p + L * rule.grey) / 255);
        }
        break;
    }
    case pixel::kBW:
    case pixel::kPal4:
    case pixel::kPal8: {
        const int bits = pixel::BitsOfKind(rule.kind);
        for (int x = from; x < to; ++x, ++w) {
            // Palette indexes cannot be blended, so a weight of even 254 leaves the pixel alone.
            if (*w == 255 && (!paper || texel(x) < rule.paletteCut))
                pixel::SetSample(row, bits, x, rule.index);
        }
        break;
    }
    default:
        break;
    }
}

bool FillRows(const pixel::ImageView& image, const FillArea& area, const PaintRule& rule, WeightRowFn weightRow,
              void* weightData, ProgressFn progress, void* progressData)
{
    constexpr int kChunk = 512;
    u8 weights[kChunk];
    for (int y = area.top; y < area.rowsEnd; ++y) {
        if (progress && !progress(y - area.top, area.total, progressData))
            return false;
        // The area is split to fit the stack buffer: columns 0 to 1299 go as 0-511, 512-1023 and
        // 1024-1299. The buffer is reused uncleared, so weightRow must write every column it is
        // asked for, including those outside the image, which only PaintRow drops.
        for (int x = area.left; x < area.columnsEnd; x += kChunk) {
            const int end = std::min(x + kChunk, area.columnsEnd);
            weightRow(y, x, end, weights, weightData);
            PaintRow(image, y, x, end, weights, rule);
        }
    }
    return true;
}

}  // namespace shape
