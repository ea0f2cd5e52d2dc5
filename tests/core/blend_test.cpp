// The pixel core's colour blend against the plain formula: every run length around the
// wide steps (1 pixel, one short of a step, a step and one more, beyond the chunk), start
// bytes of any alignment, weights 0 and 255 among random ones, and the bytes around the
// run left as they were.
#include <gtest/gtest.h>

#include "pixel/blend.h"

#include <random>
#include <vector>

namespace {

TEST(PixelBlend, Div255IsTheQuotientRoundedDown)
{
    for (int x = 0; x <= 255 * 255; ++x)
        ASSERT_EQ(pixel::Div255(x), x / 255) << x;
}

TEST(PixelBlend, RunMatchesTheFormulaAtEveryLengthAndAlignment)
{
    std::mt19937 rnd(7);
    const int lengths[] = {0, 1, 2, 15, 16, 17, 31, 32, 33, 47, 48, 49, 255, 256, 257, 300, 511, 512, 513, 1001};
    const pixel::Rgb colours[] = {{0, 0, 0}, {255, 255, 255}, {200, 50, 7}, {1, 254, 128}};
    for (int n : lengths)
        for (int offset = 0; offset < 4; ++offset)
            for (pixel::Rgb c : colours) {
                std::vector<uint8_t> row(size_t(n) * 3 + 8), weights(size_t(n) + 1);
                for (uint8_t& b : row)
                    b = uint8_t(rnd());
                for (int i = 0; i < n; ++i) {
                    const int pick = int(rnd() % 4);
                    weights[size_t(i)] = uint8_t(pick == 0 ? 0 : pick == 1 ? 255 : rnd());
                }
                const std::vector<uint8_t> before = row;
                pixel::BlendColourRun(row.data() + offset, weights.data(), n, c);
                const int bgr[3] = {c.b, c.g, c.r};
                for (size_t k = 0; k < row.size(); ++k) {
                    const int at = int(k) - offset;
                    int expect = before[k];
                    if (at >= 0 && at < 3 * n) {
                        const int w = weights[size_t(at / 3)];
                        expect = (bgr[at % 3] * w + before[k] * (255 - w)) / 255;
                    }
                    ASSERT_EQ(row[k], expect) << "n " << n << " offset " << offset << " byte " << k;
                }
            }
}

}  // namespace
