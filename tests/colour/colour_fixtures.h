// Small images for the colour tests: blue-green-red rows built from a colour function.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace colourtest {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> bgr;  // rows top to bottom, 3 bytes per pixel
    const uint8_t* row(int y) const { return &bgr[size_t(y) * width * 3]; }
};

inline Image MakeImage(int w, int h, const std::function<void(int x, int y, int& r, int& g, int& b)>& f)
{
    Image im;
    im.width = w;
    im.height = h;
    im.bgr.resize(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int r = 0, g = 0, b = 0;
            f(x, y, r, g, b);
            uint8_t* p = &im.bgr[(size_t(y) * w + x) * 3];
            p[0] = uint8_t(b);
            p[1] = uint8_t(g);
            p[2] = uint8_t(r);
        }
    return im;
}

// Deterministic pseudo-random numbers (the tests must not depend on the C library's rand).
struct Lcg {
    uint32_t s;
    explicit Lcg(uint32_t seed) : s(seed) {}
    uint32_t next()
    {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    }
    int below(int n) { return int(next() % uint32_t(n)); }
};

}  // namespace colourtest
