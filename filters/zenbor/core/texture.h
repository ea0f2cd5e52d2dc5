// The texture filters' pixel work: a small grey tile laid over the image with a slowly
// wandering random displacement; each pixel is lightened or darkened by the tile's height
// there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rnd.h"

namespace zenbor {

// The variants in entry order: 0 "MOSAIC", 1 "CANVAS", 2 "OLD", 3 "PADD".
constexpr int kTextureVariants = 4;
const char* TextureName(int variant);

// Heights of a tile (rows as stored in its bitmap) and their mean.
struct TextureTile {
    std::vector<uint8_t> heights;
    int width = 0;
    int height = 0;
    int mean = 0;
    bool empty() const { return heights.empty(); }
};
// The tile of a packed device-independent bitmap: 24-bit (a texel's height is its third
// byte, the mean is taken over the largest of its three bytes) or 8-bit (heights and
// means from the palette). False when the bitmap is of no such form.
bool TileFromDib(const uint8_t* dib, size_t size, TextureTile* tile);

// Amplitude of the displacement in sixteenths of a pixel, grid steps across and down.
struct TextureGrid {
    int amplitude, stepX, stepY;
};
TextureGrid GridOf(int variant);

// The displacement field of one run over rows `width` pixels wide.
class TextureField {
public:
    // Draws the output rows and then the control rows.
    TextureField(int width, const TextureGrid& grid, Rnd& rnd);
    // The displacements of row index v (0 at the top of the filter rectangle): a new band
    // every stepY rows draws the next lower control rows.
    void Row(int v, Rnd& rnd);
    const int16_t* dx() const { return dx_.data(); }
    const int16_t* dy() const { return dy_.data(); }
    int controlLength() const { return int(upperH_.size()); }

private:
    int16_t Draw(Rnd& rnd) const { return int16_t(rnd.Next() % (2 * grid_.amplitude + 1) - grid_.amplitude); }
    TextureGrid grid_;
    int width_;
    std::vector<int16_t> dx_, dy_;
    std::vector<int16_t> upperH_, lowerH_, upperV_, lowerV_;
};

// One row: `in` row y (image row) of `width` pixels, displaced by dx/dy; `right` is the
// filter rectangle's right edge.
void TextureRow(const uint8_t* in, uint8_t* out, int width, int planes, int y, int right, const TextureTile& tile,
                const int16_t* dx, const int16_t* dy);

}  // namespace zenbor
