/*
 * Plain arithmetic for round picker controls: needle corners and angles in degrees with y growing
 * downwards, and a bitmap turn that looks up one source pixel for each target pixel.
 */
#include "core/pickgeom.h"

#include <cmath>

namespace qdf {

Dial DialOf(int clientW, int clientH, int angleDegrees)
{
    Dial d{};
    d.side = clientW < clientH ? clientW : clientH;
    // The side is halved in integers, and the base points lie 0.2 r either side of the centre,
    // square to the needle. Side 100 at angle 0 gives r = 50, h = 10, base1 (50, 40), base2 (50,
    // 60) and redTip (100, 50).
    const double r = d.side / 2, h = 0.2 * r, a = angleDegrees * kDegToRad;
    const double c = std::cos(a), s = std::sin(a);
    d.base1 = IntPoint{int(r + h * s), int(r - h * c)};
    d.base2 = IntPoint{int(r - h * s), int(r + h * c)};
    d.redTip = IntPoint{int(r + r * c), int(r + r * s)};
    d.blueTip = IntPoint{int(r - r * c), int(r - r * s)};
    return d;
}

int PublicAngle(int stored)
{
    int a = (stored + 90) % 360;
    // The remainder keeps the sign of its operand: stored -180 gives -90, then 270.
    return a < 0 ? a + 360 : a;
}

int PointerAngle(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return 0;
    return int(std::atan2(double(dy), double(dx)) * kRadToDeg);
}

void RotateIntoSquare(const uint8_t* src, int W, int H, int srcStride, int bitCount, uint8_t* dst, int s,
                      int dstStride, int angleDegrees)
{
    if (!src || !dst || s <= 0 || W <= 0 || H <= 0)
        return;
    const double a = angleDegrees * kDegToRad;
    const int S = int(std::sin(a) * 4096), C = int(std::cos(a) * 4096);
    const int half = s / 2;
    for (int y = 0; y < s; ++y) {
        const int dy = y - half;
        uint8_t* out = dst + intptr_t(y) * dstStride;
        for (int x = 0; x < s; ++x) {
            const int dx = x - half;
            const int u = int(int64_t(W) * (half + ((dy * S + dx * C) >> 12)) / s);
            const int v = int(int64_t(H) * (((dx * S - dy * C) >> 12) + half) / s);
            // Target pixels that map outside the source keep what dst already held.
            if (u < 0 || u >= W || v < 0 || v >= H)
                continue;
            out[intptr_t(x) * bitCount / 8] = src[intptr_t(v) * srcStride + intptr_t(u) * bitCount / 8];
        }
    }
}

}  // namespace qdf
