// Fill colours. Textures come from a hash of the pixel position, so a fill is the same
// every time it runs on the same area.
#include "fills.h"

#include <algorithm>
#include <cmath>

namespace qdnamed {
namespace {

// Computes a row of fill colours from a FillSpec alone, with no state kept between calls. FillRow
// branches on the kind for each pixel: textures shift the base colour through Shade by hashed
// noise, while rainbows and gradients turn the pixel's place from Along into a hue or a blend.
// ValidFill must accept the spec first, since width, height and size are divisors here and are not
// checked again.
inline int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

uint32_t Hash(int x, int y)
{
    // Unsigned arithmetic wraps on overflow, so large or negative coordinates are well defined.
    uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    return h ^ (h >> 15);
}

// Noise in -1..1, smooth at the scale of `cell` pixels.
double ValueNoise(int x, int y, int cell)
{
    // Division truncates toward zero, so negative positions step one cell down to keep the
    // fraction in 0..1: x = -1 with cell 4 gives cx = -1 and fx = 0.75.
    int cx = x / cell - (x < 0), cy = y / cell - (y < 0);
    double fx = double(x - cx * cell) / cell, fy = double(y - cy * cell) / cell;
    auto v = [](int i, int j) { return (Hash(i, j) & 0xFFFF) / 32767.5 - 1.0; };
    double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    double top = v(cx, cy) * (1 - sx) + v(cx + 1, cy) * sx;
    double bottom = v(cx, cy + 1) * (1 - sx) + v(cx + 1, cy + 1) * sx;
    return top * (1 - sy) + bottom * sy;
}

Colour Shade(Colour c, double amount)
{
    int d = int(std::lround(amount));
    return Colour{uint8_t(Clamp255(c.r + d)), uint8_t(Clamp255(c.g + d)), uint8_t(Clamp255(c.b + d))};
}

Colour Hue(double degrees)
{
    double h = std::fmod(degrees, 360.0) / 60.0;
    if (h < 0)
        h += 6;
    int sector = int(h);
    double f = h - sector;
    // 90 degrees gives sector 1 and f 0.5, so up is 128, down 127 and the colour {127, 255, 0}.
    uint8_t up = uint8_t(std::lround(255 * f)), down = uint8_t(255 - up);
    switch (sector) {
    case 0: return {255, up, 0};
    case 1: return {down, 255, 0};
    case 2: return {0, 255, up};
    case 3: return {0, down, 255};
    case 4: return {up, 0, 255};
    default: return {255, 0, down};
    }
}

// Position 0..1 of a pixel along the fill's direction.
double Along(const FillSpec& s, int x, int y)
{
    double u = (x - s.left + 0.5) / s.width;          // left to right
    double v = (s.bottom + s.height - 1 - y + 0.5) / s.height;  // top to bottom
    if (s.mode == 0)
        return v;
    if (s.mode == 1)
        return u;
    double dx = u - 0.5, dy = v - 0.5;
    // Dividing by the centre-to-corner distance puts the corners at 1.
    return std::sqrt(dx * dx + dy * dy) / std::sqrt(0.5);
}

}  // namespace

bool ValidFill(const FillSpec& s)
{
    if (s.width <= 0 || s.height <= 0)
        return false;
    switch (s.kind) {
    case FillKind::Colour:
        return (s.mode == 0 || s.mode == 1 || s.mode == 3 || s.mode == 5) && s.depth >= 0 && s.depth <= 255 &&
               (s.mode == 0 || (s.size >= 1 && s.size <= 1000));
    case FillKind::Rainbow:
        return s.mode >= 0 && s.mode <= 2 && s.span >= 0 && s.span <= 180;
    case FillKind::Gradient:
        return s.mode >= 0 && s.mode <= 2;
    }
    return false;
}

void FillRow(const FillSpec& s, int y, int x0, int count, Colour* out)
{
    for (int i = 0; i < count; ++i) {
        int x = x0 + i;
        Colour c = s.a;
        switch (s.kind) {
        case FillKind::Colour:
            if (s.mode == 1) {
                c = Shade(s.a, s.depth * ((Hash(x / s.size, y / s.size) & 0xFFFF) / 32767.5 - 1.0));
            } else if (s.mode == 3) {
                // Eroded: the colour worn away to half its strength where the noise is low.
                double n = ValueNoise(x, y, s.size + 1);
                // With depth 100, n = -0.25 darkens by 50; from n = -0.5 down the full 100 is
                // taken.
                c = n < 0 ? Shade(s.a, -s.depth * std::min(1.0, -n * 2)) : s.a;
            } else if (s.mode == 5) {
                // Three grains whose weights sum to 1 keep n in -1..1; the + 1 keeps the finer
                // cells from reaching 0.
                double n = ValueNoise(x, y, s.size + 2) * 0.6 + ValueNoise(x, y, (s.size + 2) / 2 + 1) * 0.3 +
                           ValueNoise(x, y, (s.size + 2) / 4 + 1) * 0.1;
                c = Shade(s.a, s.depth * n);
            }
            break;
        case FillKind::Rainbow:
            c = Hue(Along(s, x, y) * s.span * 2.0);
            break;
        case FillKind::Gradient: {
            double t = Along(s, x, y);
            // Keeps the blend between a and b for positions outside the area too; from 200 to 100,
            // t = 0.25 gives 175.
            t = t < 0 ? 0 : t > 1 ? 1 : t;
            c = Colour{uint8_t(std::lround(s.a.r + (s.b.r - s.a.r) * t)), uint8_t(std::lround(s.a.g + (s.b.g - s.a.g) * t)),
                       uint8_t(std::lround(s.a.b + (s.b.b - s.a.b) * t))};
            break;
        }
        }
        out[i] = c;
    }
}

}  // namespace qdnamed
