// The texture filters: tiles read from bitmaps, the displacement field's control rows,
// a row against hand-computed texels, black and mean-height texels, two runs.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "rowfilters.h"
#include "texture.h"
#include "zenbortest.h"

using zenbor::Filter;
using zenbortest::FakeHost;
using zenbortest::Fill;
using zenbortest::RunFilter;

namespace {

// A packed bitmap of w x h 24-bit texels rgb(x, y) (rows as stored).
std::vector<uint8_t> Dib24(int w, int h, const std::function<std::array<uint8_t, 3>(int, int)>& rgb)
{
    const int stride = (w * 3 + 3) / 4 * 4;
    std::vector<uint8_t> d = zenbortest::DibHeader(w, h, 24, 0, size_t(stride) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto c = rgb(x, y);
            uint8_t* p = &d[40 + size_t(y) * stride + size_t(x) * 3];
            p[0] = c[2];
            p[1] = c[1];
            p[2] = c[0];
        }
    return d;
}

zenbor::TextureTile Tile(int w, int h, const std::function<int(int, int)>& height)
{
    zenbor::TextureTile t;
    const auto dib = Dib24(w, h, [&](int x, int y) {
        const uint8_t v = uint8_t(height(x, y));
        return std::array<uint8_t, 3>{v, v, v};
    });
    EXPECT_TRUE(zenbor::TileFromDib(dib.data(), dib.size(), &t));
    return t;
}

TEST(TextureTiles, HeightsAndMean)
{
    // Heights are the red byte; the mean is over the largest byte of each texel.
    const auto dib = Dib24(3, 2, [](int x, int y) { return std::array<uint8_t, 3>{uint8_t(x * 10 + y), 0, uint8_t(100)}; });
    zenbor::TextureTile t;
    ASSERT_TRUE(zenbor::TileFromDib(dib.data(), dib.size(), &t));
    EXPECT_EQ(t.width, 3);
    EXPECT_EQ(t.height, 2);
    EXPECT_EQ(t.heights, (std::vector<uint8_t>{0, 10, 20, 1, 11, 21}));
    EXPECT_EQ(t.mean, 100);
    // An 8-bit tile takes both from its palette.
    std::vector<uint8_t> pal = zenbortest::DibHeader(2, 1, 8, 2, 4);
    const uint8_t entries[] = {10, 20, 30, 0, 90, 5, 60, 0};  // blue, green, red
    memcpy(&pal[40], entries, 8);
    pal[48] = 1;
    pal[49] = 0;
    ASSERT_TRUE(zenbor::TileFromDib(pal.data(), pal.size(), &t));
    EXPECT_EQ(t.heights, (std::vector<uint8_t>{60, 30}));
    EXPECT_EQ(t.mean, (90 + 30) / 2);
    EXPECT_FALSE(zenbor::TileFromDib(dib.data(), 50, &t)) << "truncated";
}

TEST(TextureField, ControlRowsHoldEveryValueARowReads)
{
    // Column i reads control values i / X and i / X + 1, for i up to width + 9.
    for (int v = 0; v < zenbor::kTextureVariants; ++v) {
        const zenbor::TextureGrid g = zenbor::GridOf(v);
        for (int w = 1; w < 300; ++w) {
            zenbor::Rnd rnd;
            zenbor::TextureField f(w, g, rnd);
            ASSERT_GT(f.controlLength(), (w + 9) / g.stepX + 1) << zenbor::TextureName(v) << " width " << w;
            for (int row = 0; row < 3; ++row)
                f.Row(row, rnd);
            for (int i = 0; i < w + 10; ++i) {
                ASSERT_LE(std::abs(f.dx()[i]), g.amplitude);
                ASSERT_LE(std::abs(f.dy()[i]), g.amplitude);
            }
        }
    }
}

TEST(TextureRow, UndisplacedPixelsTakeTheTexelAtRightPlusColumn)
{
    // dx = dy = 0: ix = iy = -1 with fractions 16, so pixel i of row y takes texel
    // (wrap(R + i), wrap(y)); d = (M * (height - mean)) >> 8.
    zenbor::TextureTile t = Tile(4, 3, [](int x, int y) { return 40 * x + 10 * y; });
    ASSERT_EQ(t.mean, (0 + 40 + 80 + 120) / 4 + 10);
    const int w = 6, right = 9, y = 4;
    std::vector<int16_t> zero(size_t(w) + 10, 0);
    uint8_t in[w * 3], out[w * 3];
    for (int i = 0; i < w * 3; ++i)
        in[i] = uint8_t(100 + i * 9);
    zenbor::TextureRow(in, out, w, 3, y, right, t, zero.data(), zero.data());
    for (int i = 0; i < w; ++i) {
        const int a = right + i;
        const int col = a > 0 ? a % 4 : 3 - (-a % 4);
        const int row = y % 3;
        const int T = t.heights[size_t(row * 4 + col)] - t.mean;
        const int M = std::max(in[i * 3], std::max(in[i * 3 + 1], in[i * 3 + 2]));
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(out[i * 3 + k], zenbor::Clamp255(in[i * 3 + k] + ((M * T) >> 8))) << i << "," << k;
    }
}

TEST(TextureFilters, BlackStaysBlackAndMeanHeightKeepsThePixel)
{
    zenbor::TextureTile bumpy = Tile(5, 4, [](int x, int y) { return (x * 53 + y * 97) % 256; });
    zenbor::TextureTile level = Tile(5, 4, [](int, int) { return 77; });
    for (Filter f : {Filter::TextureMosaic, Filter::TextureCanvas, Filter::TextureOld, Filter::TexturePadd}) {
        zenbor::EngineResources res;
        res.tile = &bumpy;
        FakeHost black(20, 12, 3);
        Fill(black, [](int, int, int) { return 0; });
        zenbor::Rnd rnd;
        ASSERT_EQ(RunFilter(black, f, {}, rnd, res), 0);
        EXPECT_EQ(black.result, black.source);
        res.tile = &level;
        FakeHost any(20, 12, 3);
        ASSERT_EQ(RunFilter(any, f, {}, rnd, res), 0);
        EXPECT_EQ(any.result, any.source);
    }
}

TEST(TextureFilters, TwoRunsDisplaceDifferentlyOverTheSameHeights)
{
    zenbor::TextureTile bumpy = Tile(7, 5, [](int x, int y) { return (x * 53 + y * 97) % 256; });
    zenbor::EngineResources res;
    res.tile = &bumpy;
    zenbor::Rnd rnd;  // one generator for both runs, as the module keeps it
    FakeHost a(40, 30, 3), b(40, 30, 3);
    b.source = a.source;
    b.ResetResult();
    a.guarded = true;
    ASSERT_EQ(RunFilter(a, Filter::TextureOld, {}, rnd, res), 0);
    ASSERT_EQ(RunFilter(b, Filter::TextureOld, {}, rnd, res), 0);
    EXPECT_NE(a.result, a.source);
    EXPECT_NE(a.result, b.result);
}

TEST(TextureFilters, MissingTileFailsWithOutOfMemory)
{
    FakeHost h(8, 8, 3);
    zenbor::Rnd rnd;
    EXPECT_EQ(RunFilter(h, Filter::TexturePadd, {}, rnd), PI_ERR_MEMORY);
    EXPECT_EQ(h.result, h.source);
}

}  // namespace
