// Plain colour types shared by the colour-reduction row code (no windows.h here).
#pragma once

#include <cstdint>

namespace qddth {

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

// Grey level of a colour as the suite computes it everywhere: (r + g + b + 1) / 3.
inline int GreyOf(int r, int g, int b) { return (r + g + b + 1) / 3; }

inline int DistanceSq(int r1, int g1, int b1, int r2, int g2, int b2)
{
    int dr = r1 - r2, dg = g1 - g2, db = b1 - b2;
    return dr * dr + dg * dg + db * db;
}

constexpr int kMaxColours = 256;

}  // namespace qddth
