// Per-pixel reference tests of the selection shapes in exact integer arithmetic, written
// apart from the library's scanline code so the two can check each other.
#pragma once

#include <utility>
#include <vector>

namespace ref {

struct P {
    int x, y;
};

// The pixel's centre in the ellipse inscribed in (x, y, w, h).
inline bool Ellipse(int ex, int ey, int w, int h, int px, int py)
{
    if (w <= 0 || h <= 0)
        return false;
    long long u = 2LL * px + 1 - 2LL * ex - w, v = 2LL * py + 1 - 2LL * ey - h;
    long long W = w, H = h;
    return u * u * H * H + v * v * W * W <= W * W * H * H;
}

inline bool Rect(int rx, int ry, int w, int h, int px, int py)
{
    return px >= rx && px < rx + w && py >= ry && py < ry + h;
}

// Even-odd: edges crossed by the ray from the pixel centre to the left.
inline bool Polygon(const std::vector<P>& p, int px, int py)
{
    if (p.size() < 3)
        return false;
    long long yc2 = 2LL * py + 1, xc2 = 2LL * px + 1;
    bool in = false;
    for (size_t i = 0; i < p.size(); ++i) {
        P a = p[i], b = p[(i + 1) % p.size()];
        if ((2LL * a.y > yc2) == (2LL * b.y > yc2))
            continue;
        long long dy = b.y - a.y;
        long long lhs = 2LL * a.x * dy + (yc2 - 2LL * a.y) * (b.x - a.x);
        if (dy > 0 ? lhs <= xc2 * dy : lhs >= xc2 * dy)
            in = !in;
    }
    return in;
}

}  // namespace ref
