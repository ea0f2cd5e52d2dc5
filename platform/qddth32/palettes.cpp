// The standard palettes of the suite.
#include "palettes.h"

namespace qddth {

std::vector<Rgb> MonoPalette()
{
    return {Rgb{0, 0, 0}, Rgb{255, 255, 255}};
}

std::vector<Rgb> Basic16Palette()
{
    std::vector<Rgb> p(16, Rgb{0, 0, 0});
    for (int n = 0; n < 8; ++n)
        p[n] = Rgb{uint8_t(n & 1 ? 255 : 0), uint8_t(n & 2 ? 255 : 0), uint8_t(n & 4 ? 255 : 0)};
    return p;
}

namespace {
// The 6 x 6 x 6 cube with red, green and blue steps of 51; `redFirst` puts red in the
// most significant place of the index (r*36 + g*6 + b), otherwise blue (b*36 + g*6 + r).
std::vector<Rgb> Cube(bool redFirst)
{
    std::vector<Rgb> p(216);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p[redFirst ? r * 36 + g * 6 + b : b * 36 + g * 6 + r] =
                    Rgb{uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)};
    return p;
}
}  // namespace

std::vector<Rgb> CubePaletteRgbOrder() { return Cube(true); }

std::vector<Rgb> CubePaletteBgrOrder() { return Cube(false); }

std::vector<Rgb> CubeWithGreyPalette()
{
    std::vector<Rgb> p = CubePaletteRgbOrder();
    p.reserve(256);
    // The cube's greys are the multiples of 51; eight more levels fill each of its five
    // gaps at steps of 51/9, which keeps every added level off the cube's own.
    for (int gap = 0; gap < 5; ++gap)
        for (int k = 1; k <= 8; ++k) {
            uint8_t v = uint8_t(gap * 51 + (k * 51 + 4) / 9);
            p.push_back(Rgb{v, v, v});
        }
    return p;
}

std::vector<Rgb> StandardPaletteFor(int colours)
{
    switch (colours) {
    case 2: return MonoPalette();
    case 16: return Basic16Palette();
    case 216: return CubePaletteRgbOrder();
    case 256: return CubeWithGreyPalette();
    default: return {};
    }
}

}  // namespace qddth
