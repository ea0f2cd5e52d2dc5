// A picture like a photograph for the module's end-to-end tests and screenshots: sky, sun,
// hills, trees and a little grain, at any size.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zenbortest {

// The colour (0xRRGGBB) at (x, y) of a w x h picture, rows top-down.
inline uint32_t PhotoAt(int x, int y, int w, int h)
{
    const double u = double(x) / w, v = double(y) / h;
    double r = 90 + 120 * v, g = 140 + 90 * v, b = 235 - 40 * v;  // sky
    const double sun = (u - 0.72) * (u - 0.72) + (v - 0.22) * (v - 0.22) * 1.8;
    if (sun < 0.006) {
        r = 255;
        g = 230;
        b = 120;
    }
    const double hill = 0.55 + 0.08 * std::sin(u * 9.0) + 0.05 * std::sin(u * 23.0 + 1.0);
    if (v > hill) {
        const double d = (v - hill) / (1 - hill);
        r = 60 + 70 * d;
        g = 120 + 40 * std::sin(u * 40) * (1 - d) + 30 * d;
        b = 40 + 20 * d;
    }
    for (int t = 0; t < 5; ++t) {
        const double tx = 0.1 + 0.17 * t, ty = hill - 0.02;
        if ((u - tx) * (u - tx) * 30 + (v - ty + 0.08) * (v - ty + 0.08) * 12 < 0.02) {
            r = 30 + 10 * t;
            g = 80 + 8 * t;
            b = 35;
        }
    }
    const uint32_t seed = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
    const int grain = int(seed % 9) - 4;
    auto c = [grain](double a) { return uint32_t(std::max(0, std::min(255, int(a) + grain))); };
    return c(r) << 16 | c(g) << 8 | c(b);
}

}  // namespace zenbortest
