// Texture tiles, the displacement field and the textured row.
#include "texture.h"

#include <algorithm>
#include <cstdlib>

#include "rowfilters.h"

namespace zenbor {
namespace {

// Reads a tile of heights from a bitmap and lays it over image rows, shifted by a smooth random
// field. Random control values at grid points are interpolated into one displacement per column;
// the textured row then samples the tile at the displaced place and adds the result to the pixel.
// The field must be advanced row by row from 0, because its control values are swapped and redrawn
// at the start of each band.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The result lies in 0..n - 1 for any a: with n = 50, 51 gives 1, 0 gives 49 and -1 gives 48.
int Wrap(int a, int n) { return a > 0 ? a % n : n - 1 - (std::abs(a) % n); }
// Zero gives -1 and -16 gives -2, so the fraction taken in TextureRow is then 16, not 0. That puts
// the full weight on the second texel, which is the same position.
int Floor16(int a) { return a > 0 ? a / 16 : a / 16 - 1; }

}  // namespace

const char* TextureName(int variant)
{
    static const char* const names[kTextureVariants] = {"MOSAIC", "CANVAS", "OLD", "PADD"};
    return variant >= 0 && variant < kTextureVariants ? names[variant] : "";
}

TextureGrid GridOf(int variant)
{
    static const TextureGrid grids[kTextureVariants] = {{50, 20, 20}, {32, 32, 32}, {64, 32, 32}, {16, 16, 16}};
    return grids[variant >= 0 && variant < kTextureVariants ? variant : 0];
}

bool TileFromDib(const uint8_t* dib, size_t size, TextureTile* tile)
{
    if (!dib || size < 40)
        return false;
    const uint32_t header = U32(dib);
    const int32_t width = int32_t(U32(dib + 4)), height = std::abs(int32_t(U32(dib + 8)));
    const int bits = dib[14] | dib[15] << 8;
    const uint32_t compression = U32(dib + 16);
    // The limit of 4096 per side also keeps width * height, used for the mean below, within an
    // int.
    if (header < 40 || header > size || width <= 0 || height <= 0 || width > 4096 || height > 4096 ||
        compression != 0 || (bits != 24 && bits != 8))
        return false;
    // A stored count of 0 stands for the full palette of 256 entries.
    const size_t colours = bits == 8 ? (U32(dib + 32) ? U32(dib + 32) : 256) : 0;
    if (colours > 256)
        return false;
    const size_t offset = header + colours * 4;
    const size_t stride = (size_t(width) * size_t(bits) + 31) / 32 * 4;
    if (offset > size || (size - offset) / stride < size_t(height))
        return false;
    tile->width = width;
    tile->height = height;
    tile->heights.assign(size_t(width) * size_t(height), 0);
    long long top = 0;
    for (int r = 0; r < height; ++r) {
        const uint8_t* row = dib + offset + size_t(r) * stride;
        for (int c = 0; c < width; ++c) {
            const uint8_t* px;
            if (bits == 24) {
                px = row + c * 3;
            } else {
                // The size and some heights are already written by now, so after a false result
                // the tile must not be used.
                if (row[c] >= colours)
                    return false;
                px = dib + header + size_t(row[c]) * 4;  // blue, green, red
            }
            tile->heights[size_t(r) * size_t(width) + size_t(c)] = px[2];
            top += std::max(px[0], std::max(px[1], px[2]));
        }
    }
    // The mean uses the largest byte of each texel, so on a coloured tile it can exceed the mean
    // of the heights.
    tile->mean = int(top / (long long)(width * height));
    return true;
}

TextureField::TextureField(int width, const TextureGrid& grid, Rnd& rnd) : grid_(grid), width_(width)
{
    const int n = width + 10;
    // Control rows reach one value past K = n / min(X, Y) at the right edge.
    const size_t k = size_t(n / std::min(grid.stepX, grid.stepY)) + 2;
    dx_.resize(size_t(n));
    dy_.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        // Row overwrites these values, yet drawing them advances the generator, and every later
        // draw depends on that.
        dx_[size_t(i)] = Draw(rnd);
        dy_[size_t(i)] = Draw(rnd);
    }
    upperH_.resize(k);
    lowerH_.resize(k);
    upperV_.resize(k);
    lowerV_.resize(k);
    for (size_t i = 0; i < k; ++i) {
        upperH_[i] = Draw(rnd);
        lowerH_[i] = Draw(rnd);
        upperV_[i] = Draw(rnd);
        lowerV_[i] = Draw(rnd);
    }
}

void TextureField::Row(int v, Rnd& rnd)
{
    const int X = grid_.stepX, Y = grid_.stepY;
    const int b = v % Y;
    if (b == 0) {
        // The old lower controls become the upper ones, so bands join without a jump. Skipping a v
        // that is a multiple of Y would lose this step.
        upperH_.swap(lowerH_);
        upperV_.swap(lowerV_);
        for (int16_t& c : lowerH_)
            c = Draw(rnd);
        for (int16_t& c : lowerV_)
            c = Draw(rnd);
    }
    const int n = width_ + 10;
    for (int i = 0; i < n; ++i) {
        const int e = i / X, f = i % X;
        // Bilinear: with X = Y = 20, b = 5, upper controls 0 and lower controls 40, the result is
        // 5 * 800 / 20 / 20 = 10.
        dx_[size_t(i)] = int16_t((b * ((X - f) * lowerH_[e] + f * lowerH_[e + 1]) +
                                  (Y - b) * ((X - f) * upperH_[e] + f * upperH_[e + 1])) /
                                 X / Y);
        dy_[size_t(i)] = int16_t((b * ((X - f) * lowerV_[e] + f * lowerV_[e + 1]) +
                                  (Y - b) * ((X - f) * upperV_[e] + f * upperV_[e + 1])) /
                                 X / Y);
    }
}

void TextureRow(const uint8_t* in, uint8_t* out, int width, int planes, int y, int right, const TextureTile& tile,
                const int16_t* dx, const int16_t* dy)
{
    const int tw = tile.width, th = tile.height;
    const uint8_t* hts = tile.heights.data();
    for (int i = 0; i < width; ++i) {
        const int ix = Floor16(dx[i]), iy = Floor16(dy[i]);
        const int fx = dx[i] - 16 * ix, fy = dy[i] - 16 * iy;
        const int c1 = Wrap(right + i + ix, tw), c2 = Wrap(right + i + ix + 1, tw);
        const int r1 = Wrap(y + iy, th), r2 = Wrap(y + iy + 1, th);
        const int t00 = hts[r1 * tw + c1], t10 = hts[r1 * tw + c2];
        const int t01 = hts[r2 * tw + c1], t11 = hts[r2 * tw + c2];
        // The four weights sum to 256, which the shift removes; subtracting the mean lets t
        // lighten or darken.
        const int t = (((16 - fx) * (16 - fy) * t00 + fx * fy * t11 + fy * (16 - fx) * t01 + fx * (16 - fy) * t10) >> 8) -
                      tile.mean;
        const uint8_t* px = in + i * planes;
        int top = 0;
        for (int k = 0; k < planes; ++k)
            top = std::max(top, int(px[k]));
        // Scaled by the brightest plane: top = 200 and t = -32 give -25, while a black pixel stays
        // black.
        const int d = (top * t) >> 8;
        for (int k = 0; k < planes; ++k)
            out[i * planes + k] = Clamp255(px[k] + d);
    }
}

}  // namespace zenbor
