// Conversions between the forms of an unpacked picture.
#include "plane.h"

namespace qdnamed {

// Builds planes and turns them into blue-green-red or grey ones, as a new Plane that leaves the
// argument alone. One-channel input goes through a 256-entry table made once per call, so the
// palette rules are settled before the pixel loop: no palette means the byte is a grey level, and
// an index past the palette's end becomes black.
Plane MakePlane(int width, int height, int channels)
{
    Plane p;
    p.width = width;
    p.height = height;
    p.channels = channels;
    p.px.assign(size_t(width) * height * channels, 0);
    return p;
}

Plane ToBgr(const Plane& p)
{
    if (p.channels == 3)
        return p;
    Plane out = MakePlane(p.width, p.height, 3);
    Colour table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = p.palette.empty() ? Colour{uint8_t(i), uint8_t(i), uint8_t(i)}
                   : size_t(i) < p.palette.size() ? p.palette[i] : Colour{0, 0, 0};
    const uint8_t* s = p.px.data();
    uint8_t* d = out.px.data();
    for (size_t n = p.px.size(); n > 0; --n, ++s, d += 3) {
        const Colour& c = table[*s];
        d[0] = c.b;
        d[1] = c.g;
        d[2] = c.r;
    }
    return out;
}

Plane ToGrey(const Plane& p)
{
    Plane out = MakePlane(p.width, p.height, 1);
    if (p.channels == 3) {
        const uint8_t* s = p.px.data();
        for (uint8_t& d : out.px) {
            d = uint8_t((s[0] + s[1] + s[2] + 1) / 3);
            s += 3;
        }
        return out;
    }
    uint8_t table[256];
    for (int i = 0; i < 256; ++i) {
        if (p.palette.empty()) {
            table[i] = uint8_t(i);
        } else {
            Colour c = size_t(i) < p.palette.size() ? p.palette[i] : Colour{0, 0, 0};
            // The same rounding as for three channels, so a colour gets one grey level either way:
            // (10 + 20 + 32 + 1) / 3 = 21.
            table[i] = uint8_t((c.r + c.g + c.b + 1) / 3);
        }
    }
    for (size_t i = 0; i < p.px.size(); ++i)
        out.px[i] = table[p.px[i]];
    return out;
}

}  // namespace qdnamed
