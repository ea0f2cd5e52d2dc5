// An unpacked picture for the named tools' pixel code: one byte per pixel (an index or a
// grey level) or three (blue, green, red), rows bottom-up as the image library numbers
// them, with the palette of a paletted picture. No windows.h here.
#pragma once

#include <cstdint>
#include <vector>

namespace qdnamed {

struct Colour {
    uint8_t r, g, b;
};

struct Plane {
    int width = 0, height = 0;
    int channels = 1;                 // 1 or 3
    std::vector<uint8_t> px;          // width * channels bytes per row
    std::vector<Colour> palette;      // empty for grey and truecolor

    uint8_t* row(int y) { return &px[size_t(y) * width * channels]; }
    const uint8_t* row(int y) const { return &px[size_t(y) * width * channels]; }
};

Plane MakePlane(int width, int height, int channels);

// Blue-green-red pixels of a plane: indices through the palette, grey levels repeated.
Plane ToBgr(const Plane& p);
// Grey levels (r + g + b + 1) / 3 of a plane.
Plane ToGrey(const Plane& p);

}  // namespace qdnamed
