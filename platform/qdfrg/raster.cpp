// Scanline rasterisers, row combination and the smoothed-edge distance ramp.
#include "raster.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace qdfrg {

namespace {

using i64 = long long;
using u64 = unsigned long long;

i64 FloorDiv(i64 num, i64 den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    i64 q = num / den;
    if (num % den != 0 && num < 0)
        --q;
    return q;
}
i64 CeilDiv(i64 num, i64 den) { return -FloorDiv(-num, den); }

int ClampInt(i64 v) { return int(std::max<i64>(INT_MIN, std::min<i64>(INT_MAX, v))); }

// Sets columns lo..hi (inclusive, image columns) of one raster row to 255.
inline void FillSpan(const Raster& r, int row, i64 lo, i64 hi)
{
    lo = std::max<i64>(lo, r.box.x);
    hi = std::min<i64>(hi, i64(r.box.x) + r.box.w - 1);
    if (lo <= hi)
        memset(r.rows[row - r.box.y] + (lo - r.box.x), 255, size_t(hi - lo + 1));
}

// Row range of the raster that the box meets, clipped; false when none.
bool RowsOf(const Raster& r, const Box& b, int* first, int* last)
{
    Box c = Intersect(r.box, b);
    if (c.empty())
        return false;
    *first = c.y;
    *last = c.y + c.h - 1;
    return true;
}

// Polygon edges: an edge crosses row py when ylo <= py < yhi; the first pixel right of
// it is Threshold(py).
struct Edge {
    i64 x1, y1, dx, dy;
    int ylo, yhi;
};

// First column whose pixel centre lies on or right of the edge at the centre of row py.
inline i64 Threshold(const Edge& e, int py)
{
    // centre x = x1 + (py + 0.5 - y1) * dx / dy; pixel px is right when px + 0.5 >= x.
    i64 num = (2 * e.x1 - 1) * e.dy + (2 * i64(py) + 1 - 2 * e.y1) * e.dx;
    return CeilDiv(num, 2 * e.dy);
}

// Coordinates far outside any image are pulled in so the products above stay in 64 bits.
constexpr int kCoordLimit = 1 << 28;
inline i64 Lim(int v) { return std::max(-kCoordLimit, std::min(kCoordLimit, v)); }

// The edge from a to b; false for a horizontal one, which no row centre crosses.
inline bool MakeEdge(const Pt& a, const Pt& b, Edge* e)
{
    i64 ay = Lim(a.y), by = Lim(b.y);
    if (ay == by)
        return false;
    e->x1 = Lim(a.x);
    e->y1 = ay;
    e->dx = Lim(b.x) - e->x1;
    e->dy = by - ay;
    e->ylo = int(std::min(ay, by));
    e->yhi = int(std::max(ay, by));
    return true;
}

std::vector<Edge> EdgesOf(const Pt* pts, int count)
{
    std::vector<Edge> edges;
    if (!pts || count < 3)
        return edges;
    edges.reserve(size_t(count));
    Edge e;
    for (int i = 0; i < count; ++i)
        if (MakeEdge(pts[i], pts[(i + 1) % count], &e))
            edges.push_back(e);
    return edges;
}

}  // namespace

Box Intersect(const Box& a, const Box& b)
{
    i64 x0 = std::max<i64>(a.x, b.x), y0 = std::max<i64>(a.y, b.y);
    i64 x1 = std::min<i64>(i64(a.x) + a.w, i64(b.x) + b.w);
    i64 y1 = std::min<i64>(i64(a.y) + a.h, i64(b.y) + b.h);
    if (x1 <= x0 || y1 <= y0 || a.empty() || b.empty())
        return Box{};
    return Box{int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
}

Box Union(const Box& a, const Box& b)
{
    if (a.empty())
        return b.empty() ? Box{} : b;
    if (b.empty())
        return a;
    i64 x0 = std::min<i64>(a.x, b.x), y0 = std::min<i64>(a.y, b.y);
    i64 x1 = std::max<i64>(i64(a.x) + a.w, i64(b.x) + b.w);
    i64 y1 = std::max<i64>(i64(a.y) + a.h, i64(b.y) + b.h);
    return Box{int(x0), int(y0), ClampInt(x1 - x0), ClampInt(y1 - y0)};
}

Box Normalised(long long x, long long y, long long w, long long h)
{
    i64 x0 = x, y0 = y, ww = w, hh = h;
    if (ww < 0) {
        x0 += ww;
        ww = -ww;
    }
    if (hh < 0) {
        y0 += hh;
        hh = -hh;
    }
    return Box{ClampInt(x0), ClampInt(y0), ClampInt(ww), ClampInt(hh)};
}

void DrawRect(const Raster& r, const Box& rect)
{
    int first, last;
    if (!RowsOf(r, rect, &first, &last))
        return;
    for (int y = first; y <= last; ++y)
        FillSpan(r, y, rect.x, i64(rect.x) + rect.w - 1);
}

bool EllipseSpan(const Box& e, int row, int* lo, int* hi)
{
    if (e.empty() || row < e.y || i64(row) >= i64(e.y) + e.h)
        return false;
    // In doubled coordinates about the centre, u = 2px + 1 - 2x - w and v likewise;
    // the pixel is inside when u^2 h^2 + v^2 w^2 <= w^2 h^2.
    i64 w = e.w, h = e.h;
    i64 v = 2 * i64(row) + 1 - 2 * i64(e.y) - h;
    i64 umax;
    if (w <= 65535 && h <= 65535) {
        u64 rhs = u64(w * w) * u64(h * h - v * v);   // v^2 <= (h-1)^2 here
        u64 h2 = u64(h * h);
        umax = i64(std::sqrt(double(rhs) / double(h2)));
        while (umax > 0 && u64(umax * umax) * h2 > rhs)
            --umax;
        while (u64((umax + 1) * (umax + 1)) * h2 <= rhs)
            ++umax;
    } else {
        long double rhs = (long double)w * w * ((long double)h * h - (long double)v * v);
        umax = i64(std::sqrt(rhs) / (long double)h);
    }
    // u has the parity of w + 1.
    if (((umax ^ (w + 1)) & 1) != 0)
        --umax;
    if (umax < 0)
        return false;
    *lo = int((-umax + 2 * i64(e.x) + w - 1) / 2);
    *hi = int((umax + 2 * i64(e.x) + w - 1) / 2);
    return true;
}

void DrawEllipse(const Raster& r, const Box& rect)
{
    int first, last;
    if (!RowsOf(r, rect, &first, &last))
        return;
    for (int y = first; y <= last; ++y) {
        int lo, hi;
        if (EllipseSpan(rect, y, &lo, &hi))
            FillSpan(r, y, lo, hi);
    }
}

bool PointInEllipse(const Box& rect, int x, int y)
{
    int lo, hi;
    return EllipseSpan(rect, y, &lo, &hi) && x >= lo && x <= hi;
}

namespace {

// An edge on its way up the rows: Threshold(edge, row) for the current row as a quotient q
// and remainder rem (q * den - numerator), moved to the next row by additions only.
struct EdgeWalk {
    i64 q, rem, den, stepQ, stepR;
    int yhi;

    EdgeWalk(const Edge& e, int py) : yhi(e.yhi)
    {
        const i64 sign = e.dy < 0 ? -1 : 1;
        const i64 num = sign * ((2 * e.x1 - 1) * e.dy + (2 * i64(py) + 1 - 2 * e.y1) * e.dx);
        den = sign * 2 * e.dy;
        q = CeilDiv(num, den);
        rem = q * den - num;
        const i64 step = sign * 2 * e.dx;
        stepQ = FloorDiv(step, den);
        stepR = step - stepQ * den;
    }
    void Next()
    {
        q += stepQ;
        rem -= stepR;
        if (rem < 0) {
            rem += den;
            ++q;
        }
    }
};

}  // namespace

void DrawPolygon(const Raster& r, const Pt* pts, int count)
{
    std::vector<Edge> edges = EdgesOf(pts, count);
    if (edges.empty() || r.box.empty())
        return;
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.ylo < b.ylo; });
    const int first = std::max(r.box.y, edges.front().ylo);
    const int last = r.box.y + r.box.h - 1;
    // The edges crossing the current row, as indexes into `walks` kept in the order of
    // their thresholds: from one row to the next that order changes little, so an
    // insertion sort restores it, moving indexes only.
    std::vector<EdgeWalk> walks;
    walks.reserve(edges.size());
    std::vector<int> active;
    size_t next = 0;
    for (int y = first; y <= last; ++y) {
        while (next < edges.size() && edges[next].ylo <= y) {
            if (edges[next].yhi > y) {
                active.push_back(int(walks.size()));
                walks.emplace_back(edges[next], y);
            }
            ++next;
        }
        if (active.empty()) {
            if (next == edges.size())
                break;
            y = std::max(y, edges[next].ylo - 1);   // no edge before that row
            continue;
        }
        const EdgeWalk* w = walks.data();
        for (size_t i = 1; i < active.size(); ++i) {
            const int e = active[i];
            const i64 q = w[e].q;
            size_t j = i;
            for (; j > 0 && w[active[j - 1]].q > q; --j)
                active[j] = active[j - 1];
            active[j] = e;
        }
        for (size_t i = 0; i + 1 < active.size(); i += 2) {
            const i64 lo = w[active[i]].q, hi = w[active[i + 1]].q;
            if (lo < hi)
                FillSpan(r, y, lo, hi - 1);
        }
        // On to the next row: the edges that end here leave, the rest step.
        size_t kept = 0;
        for (size_t i = 0; i < active.size(); ++i) {
            const int e = active[i];
            if (walks[size_t(e)].yhi > y + 1) {
                walks[size_t(e)].Next();
                active[kept++] = e;
            }
        }
        active.resize(kept);
    }
}

bool PointInPolygon(const Pt* pts, int count, int x, int y)
{
    if (!pts || count < 3)
        return false;
    bool inside = false;
    Edge e;
    for (int i = 0; i < count; ++i)
        if (MakeEdge(pts[i], pts[(i + 1) % count], &e) && e.ylo <= y && y < e.yhi && Threshold(e, y) <= x)
            inside = !inside;
    return inside;
}

Box PolygonBox(const Pt* pts, int count)
{
    if (!pts || count < 3)
        return Box{};
    i64 x0 = Lim(pts[0].x), x1 = x0, y0 = Lim(pts[0].y), y1 = y0;
    for (int i = 1; i < count; ++i) {
        x0 = std::min(x0, Lim(pts[i].x));
        x1 = std::max(x1, Lim(pts[i].x));
        y0 = std::min(y0, Lim(pts[i].y));
        y1 = std::max(y1, Lim(pts[i].y));
    }
    // Pixel centres strictly between the extreme vertices.
    return Box{int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
}

namespace {

template <Op op>
inline uint8_t Apply(uint8_t a, uint8_t b)
{
    if (op == Op::Add)
        return a > b ? a : b;
    if (op == Op::Subtract) {
        uint8_t nb = uint8_t(255 - b);
        return a < nb ? a : nb;
    }
    return a < b ? a : b;
}

template <Op op>
void CombineRows(const Raster& dst, const Raster& src, bool srcInverted)
{
    const uint8_t outside = srcInverted ? 255 : 0;
    const uint8_t flip = srcInverted ? 255 : 0;
    for (int i = 0; i < dst.box.h; ++i) {
        uint8_t* d = dst.rows[i];
        int y = dst.box.y + i;
        bool rowIn = y >= src.box.y && i64(y) < i64(src.box.y) + src.box.h;
        // Columns of dst covered by src on this row.
        int lo = 0, hi = 0;
        if (rowIn) {
            lo = int(std::min<i64>(dst.box.w, std::max<i64>(0, i64(src.box.x) - dst.box.x)));
            hi = int(std::max<i64>(lo, std::min<i64>(dst.box.w, i64(src.box.x) + src.box.w - dst.box.x)));
        }
        for (int j = 0; j < lo; ++j)
            d[j] = Apply<op>(d[j], outside);
        if (hi > lo) {
            const uint8_t* s = src.rows[y - src.box.y] + (i64(dst.box.x) + lo - src.box.x) - lo;
            if (flip) {
                for (int j = lo; j < hi; ++j)
                    d[j] = Apply<op>(d[j], uint8_t(s[j] ^ 255));
            } else {
                for (int j = lo; j < hi; ++j)
                    d[j] = Apply<op>(d[j], s[j]);
            }
        }
        for (int j = hi; j < dst.box.w; ++j)
            d[j] = Apply<op>(d[j], outside);
    }
}

}  // namespace

void Combine(const Raster& dst, const Raster& src, bool srcInverted, Op op)
{
    switch (op) {
    case Op::Add: CombineRows<Op::Add>(dst, src, srcInverted); return;
    case Op::Subtract: CombineRows<Op::Subtract>(dst, src, srcInverted); return;
    case Op::Intersect: CombineRows<Op::Intersect>(dst, src, srcInverted); return;
    }
}

void InvertRows(const Raster& r)
{
    for (int i = 0; i < r.box.h; ++i)
        for (int j = 0; j < r.box.w; ++j)
            r.rows[i][j] = uint8_t(255 - r.rows[i][j]);
}

void Fill(const Raster& r, uint8_t value)
{
    for (int i = 0; i < r.box.h; ++i)
        memset(r.rows[i], value, size_t(r.box.w));
}

void SmoothEdgeMap(const uint8_t* const* rows, int w, int h, int edge, std::vector<uint8_t>& out)
{
    edge = std::max(0, std::min(254, edge));
    out.assign(size_t(w) * size_t(h), 255);
    if (w <= 0 || h <= 0)
        return;
    const int cap = edge + 1;          // distances from cap on give 0
    const i64 cap2 = i64(cap) * cap;

    // Vertical distance to the nearest outside pixel (rows -1 and h are outside), capped.
    std::vector<uint8_t> vd(size_t(w) * size_t(h));
    std::vector<uint8_t> run(size_t(w), 0);
    for (int i = 0; i < h; ++i) {
        const uint8_t* src = rows[i];
        uint8_t* v = &vd[size_t(i) * w];
        for (int j = 0; j < w; ++j) {
            run[j] = src[j] >= 128 ? uint8_t(std::min(cap, run[j] + 1)) : 0;
            v[j] = run[j];
        }
    }
    std::fill(run.begin(), run.end(), 0);
    for (int i = h - 1; i >= 0; --i) {
        uint8_t* v = &vd[size_t(i) * w];
        for (int j = 0; j < w; ++j) {
            run[j] = v[j] ? uint8_t(std::min(cap, run[j] + 1)) : 0;
            v[j] = std::min(v[j], run[j]);
        }
    }

    // Ramp values by squared distance.
    std::vector<uint8_t> ramp(static_cast<size_t>(cap2));
    for (i64 d2 = 0; d2 < cap2; ++d2)
        ramp[size_t(d2)] = d2 == 0 ? 255 : uint8_t(255.0 * (cap - std::sqrt(double(d2))) / cap);

    // Horizontal pass: lower envelope of parabolas f(q) + (x - q)^2, with outside
    // columns -1 and w at f = 0.
    std::vector<int> site(size_t(w) + 2);
    std::vector<double> bound(size_t(w) + 3);
    std::vector<i64> f(size_t(w) + 2);
    for (int i = 0; i < h; ++i) {
        const uint8_t* v = &vd[size_t(i) * w];
        uint8_t* o = &out[size_t(i) * w];
        bool any = false;
        for (int j = 0; j < w; ++j)
            if (v[j]) {
                any = true;
                break;
            }
        if (!any)
            continue;   // the whole row is outside: 255
        // Index q = column + 1, so q = 0 and q = w + 1 are the outside borders.
        int n = w + 2;
        for (int q = 0; q < n; ++q) {
            int j = q - 1;
            i64 d = (j < 0 || j >= w) ? 0 : v[j];
            f[q] = d >= cap ? cap2 : d * d;
        }
        int k = 0;
        site[0] = 0;
        bound[0] = -1e300;
        bound[1] = 1e300;
        for (int q = 1; q < n; ++q) {
            double s;
            for (;;) {
                int p = site[k];
                s = (double(f[q] + i64(q) * q) - double(f[p] + i64(p) * p)) / (2.0 * (q - p));
                if (s <= bound[k] && k > 0)
                    --k;
                else
                    break;
            }
            if (s <= bound[k]) {
                // Only when k == 0 and the new parabola lies under the first everywhere.
                site[0] = q;
                bound[0] = -1e300;
                bound[1] = 1e300;
                continue;
            }
            ++k;
            site[k] = q;
            bound[k] = s;
            bound[k + 1] = 1e300;
        }
        k = 0;
        for (int q = 1; q <= w; ++q) {
            while (bound[k + 1] < q)
                ++k;
            int p = site[k];
            i64 d2 = f[p] + i64(q - p) * (q - p);
            o[q - 1] = d2 >= cap2 ? 0 : ramp[size_t(d2)];
        }
    }
}

}  // namespace qdfrg
