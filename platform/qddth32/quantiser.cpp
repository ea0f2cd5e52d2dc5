// Palette optimisation: box splitting by variance, refined by k-means over cells.
#include "quantiser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qddth {
namespace {

constexpr int S = ColourHistogram::kSide;
constexpr int M = S + 1;  // moments are indexed 1..S, with a zero plane at 0

inline int Mi(int r, int g, int b) { return (r * M + g) * M + b; }

// Cumulative moments: m[r][g][b] holds the sums over all cells with indices <= r, g, b.
struct Moments {
    std::vector<double> w, r, g, b, sq;
    explicit Moments(const ColourHistogram& h) : w(M * M * M), r(w.size()), g(w.size()), b(w.size()), sq(w.size())
    {
        const auto& cells = h.cells();
        for (int ir = 0; ir < S; ++ir)
            for (int ig = 0; ig < S; ++ig)
                for (int ib = 0; ib < S; ++ib) {
                    const auto& c = cells[(ir * S + ig) * S + ib];
                    if (!c.count)
                        continue;
                    int i = Mi(ir + 1, ig + 1, ib + 1);
                    double n = double(c.count), sr = double(c.sumR), sg = double(c.sumG), sb = double(c.sumB);
                    w[i] = n;
                    r[i] = sr;
                    g[i] = sg;
                    b[i] = sb;
                    // Spread inside a cell cannot be split anyway: its centroid stands for it.
                    sq[i] = (sr * sr + sg * sg + sb * sb) / n;
                }
        for (auto* v : {&w, &r, &g, &b, &sq}) {
            std::vector<double>& a = *v;
            for (int ir = 1; ir < M; ++ir)
                for (int ig = 1; ig < M; ++ig) {
                    double line = 0;
                    for (int ib = 1; ib < M; ++ib) {
                        line += a[Mi(ir, ig, ib)];
                        a[Mi(ir, ig, ib)] = a[Mi(ir - 1, ig, ib)] + line;
                    }
                }
            // The pass above sums over r and b; this one adds the g direction.
            for (int ir = 1; ir < M; ++ir)
                for (int ib = 1; ib < M; ++ib)
                    for (int ig = 1; ig < M; ++ig)
                        a[Mi(ir, ig, ib)] += a[Mi(ir, ig - 1, ib)];
        }
    }
};

struct Box {
    int r0, r1, g0, g1, b0, b1;  // lower bounds exclusive, upper inclusive, in 0..S
};

double Vol(const Box& x, const std::vector<double>& m)
{
    return m[Mi(x.r1, x.g1, x.b1)] - m[Mi(x.r1, x.g1, x.b0)] - m[Mi(x.r1, x.g0, x.b1)] + m[Mi(x.r1, x.g0, x.b0)] -
           m[Mi(x.r0, x.g1, x.b1)] + m[Mi(x.r0, x.g1, x.b0)] + m[Mi(x.r0, x.g0, x.b1)] - m[Mi(x.r0, x.g0, x.b0)];
}

struct Sums {
    double w, r, g, b;
};

Sums BoxSums(const Box& x, const Moments& m) { return {Vol(x, m.w), Vol(x, m.r), Vol(x, m.g), Vol(x, m.b)}; }

double Variance(const Box& x, const Moments& m)
{
    Sums s = BoxSums(x, m);
    if (s.w <= 0)
        return 0;
    return Vol(x, m.sq) - (s.r * s.r + s.g * s.g + s.b * s.b) / s.w;
}

// Sums of the part of box x whose coordinate on `axis` is <= cut.
Sums Lower(const Box& x, int axis, int cut, const Moments& m)
{
    Box y = x;
    if (axis == 0)
        y.r1 = cut;
    else if (axis == 1)
        y.g1 = cut;
    else
        y.b1 = cut;
    return BoxSums(y, m);
}

// Splits `a` into `a` and `b` at the cut that leaves the least squared error; false when
// the box cannot be split.
bool Cut(Box& a, Box& b, const Moments& m)
{
    Sums whole = BoxSums(a, m);
    double best = 0;
    int bestAxis = -1, bestCut = 0;
    for (int axis = 0; axis < 3; ++axis) {
        int lo = axis == 0 ? a.r0 : axis == 1 ? a.g0 : a.b0;
        int hi = axis == 0 ? a.r1 : axis == 1 ? a.g1 : a.b1;
        for (int cut = lo + 1; cut < hi; ++cut) {
            Sums l = Lower(a, axis, cut, m);
            double rw = whole.w - l.w;
            if (l.w <= 0 || rw <= 0)
                continue;
            double rr = whole.r - l.r, rg = whole.g - l.g, rb = whole.b - l.b;
            double score = (l.r * l.r + l.g * l.g + l.b * l.b) / l.w + (rr * rr + rg * rg + rb * rb) / rw;
            if (score > best) {
                best = score;
                bestAxis = axis;
                bestCut = cut;
            }
        }
    }
    if (bestAxis < 0)
        return false;
    b = a;
    if (bestAxis == 0)
        a.r1 = b.r0 = bestCut;
    else if (bestAxis == 1)
        a.g1 = b.g0 = bestCut;
    else
        a.b1 = b.b0 = bestCut;
    return true;
}

struct Point {
    float r, g, b, w;
};

uint8_t Clamp8(double v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : std::lround(v)); }

void SortByBrightness(std::vector<Rgb>& p)
{
    std::stable_sort(p.begin(), p.end(), [](const Rgb& x, const Rgb& y) {
        int gx = x.r * 299 + x.g * 587 + x.b * 114, gy = y.r * 299 + y.g * 587 + y.b * 114;
        if (gx != gy)
            return gx < gy;
        return (x.r << 16 | x.g << 8 | x.b) < (y.r << 16 | y.g << 8 | y.b);
    });
}

// Adds the point with the largest weighted squared distance to its nearest centre as a new
// centre until there are `limit` centres or every point is a centre.
void AddFarthest(const std::vector<Point>& pts, std::vector<Point>& centres, size_t limit)
{
    while (centres.size() < limit) {
        double worst = 0;
        const Point* pick = nullptr;
        for (const Point& p : pts) {
            float nearest = 1e30f;
            for (const Point& c : centres) {
                float dr = p.r - c.r, dg = p.g - c.g, db = p.b - c.b;
                nearest = std::min(nearest, dr * dr + dg * dg + db * db);
            }
            double score = double(nearest) * p.w;
            if (score > worst) {
                worst = score;
                pick = &p;
            }
        }
        if (!pick)
            return;
        centres.push_back(*pick);
    }
}

// Weighted Lloyd iterations over the points (cell centroids or exact colours).
void Refine(const std::vector<Point>& pts, std::vector<Point>& centres, int rounds)
{
    size_t k = centres.size();
    std::vector<uint16_t> owner(pts.size(), 0xFFFF);
    std::vector<double> acc(k * 4);
    for (int round = 0; round < rounds; ++round) {
        bool changed = false;
        std::fill(acc.begin(), acc.end(), 0.0);
        for (size_t i = 0; i < pts.size(); ++i) {
            const Point& p = pts[i];
            float bestD = 1e30f;
            size_t best = 0;
            for (size_t c = 0; c < k; ++c) {
                float dr = p.r - centres[c].r, dg = p.g - centres[c].g, db = p.b - centres[c].b;
                float d = dr * dr + dg * dg + db * db;
                if (d < bestD) {
                    bestD = d;
                    best = c;
                }
            }
            if (owner[i] != best) {
                owner[i] = uint16_t(best);
                changed = true;
            }
            double* a = &acc[best * 4];
            a[0] += double(p.r) * p.w;
            a[1] += double(p.g) * p.w;
            a[2] += double(p.b) * p.w;
            a[3] += p.w;
        }
        for (size_t c = 0; c < k; ++c) {
            const double* a = &acc[c * 4];
            if (a[3] > 0)
                centres[c] = Point{float(a[0] / a[3]), float(a[1] / a[3]), float(a[2] / a[3]), float(a[3])};
        }
        if (!changed)
            break;
    }
}

}  // namespace

std::vector<Rgb> BuildOptimisedPalette(const ColourHistogram& histogram, int colours)
{
    colours = std::max(1, std::min(colours, kMaxColours));
    const auto& cells = histogram.cells();

    // Few colours: exactly the image's own.
    std::vector<Rgb> own = histogram.ExactColours();
    if (!own.empty() && own.size() <= size_t(colours)) {
        SortByBrightness(own);
        return own;
    }

    std::vector<Point> pts;
    for (const auto& c : cells) {
        if (!c.count)
            continue;
        double n = double(c.count);
        pts.push_back(Point{float(c.sumR / n), float(c.sumG / n), float(c.sumB / n), float(n)});
    }
    if (pts.empty())
        return {};

    Moments m(histogram);
    std::vector<Box> boxes{Box{0, S, 0, S, 0, S}};
    std::vector<double> var{Variance(boxes[0], m)};
    while (int(boxes.size()) < colours) {
        size_t pick = 0;
        for (size_t i = 1; i < boxes.size(); ++i)
            if (var[i] > var[pick])
                pick = i;
        if (var[pick] <= 0)
            break;
        Box b{};
        if (!Cut(boxes[pick], b, m)) {
            var[pick] = 0;
            continue;
        }
        boxes.push_back(b);
        var[pick] = Variance(boxes[pick], m);
        var.push_back(Variance(b, m));
    }

    std::vector<Point> centres;
    for (const Box& b : boxes) {
        Sums s = BoxSums(b, m);
        if (s.w > 0)
            centres.push_back(Point{float(s.r / s.w), float(s.g / s.w), float(s.b / s.w), float(s.w)});
    }
    // A picture of few colours (some sharing a cell, which boxes cannot split) is refined
    // over its own colours, and the colours the boxes merged take the entries left free.
    if (!own.empty()) {
        const std::vector<uint64_t>& counts = histogram.ExactCounts();
        pts.clear();
        for (size_t i = 0; i < own.size(); ++i)
            pts.push_back(Point{float(own[i].r), float(own[i].g), float(own[i].b), float(counts[i])});
        AddFarthest(pts, centres, size_t(colours));
    }
    Refine(pts, centres, 12);

    std::vector<Rgb> p;
    for (const Point& c : centres) {
        Rgb q{Clamp8(c.r), Clamp8(c.g), Clamp8(c.b)};
        if (std::find(p.begin(), p.end(), q) == p.end())
            p.push_back(q);
    }
    SortByBrightness(p);
    return p;
}

}  // namespace qddth
