// Optimised palettes: exact for few colours, bounded in size, low error on smooth images.
#include <gtest/gtest.h>

#include "colour_fixtures.h"
#include "nearest.h"
#include "quantiser.h"

#include <algorithm>
#include <cmath>

using namespace qddth;
using colourtest::Image;
using colourtest::MakeImage;

namespace {
ColourHistogram Count(const Image& im)
{
    ColourHistogram h;
    for (int y = 0; y < im.height; ++y)
        h.AddRowBgr(im.row(y), size_t(im.width));
    return h;
}

double Psnr(const Image& im, const std::vector<Rgb>& pal)
{
    NearestColour nc(pal);
    double se = 0;
    for (size_t i = 0; i < im.bgr.size(); i += 3) {
        int b = im.bgr[i], g = im.bgr[i + 1], r = im.bgr[i + 2];
        const Rgb& q = pal[nc.Find(r, g, b)];
        se += DistanceSq(r, g, b, q.r, q.g, q.b);
    }
    double mse = se / double(im.bgr.size());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}
}  // namespace

TEST(Quantiser, FewColoursComeBackExactly)
{
    // Five colours, two of them in one 5-bit cell, which a cell-based palette would merge.
    const Rgb colours[] = {{255, 0, 0}, {0, 0, 255}, {17, 200, 33}, {16, 201, 34}, {128, 128, 128}};
    Image im = MakeImage(50, 10, [&](int x, int, int& r, int& g, int& b) {
        const Rgb& c = colours[x % 5];
        r = c.r;
        g = c.g;
        b = c.b;
    });
    for (int asked : {5, 16, 256}) {
        SCOPED_TRACE(asked);
        std::vector<Rgb> p = BuildOptimisedPalette(Count(im), asked);
        // Cells holding two colours cannot be kept exact: 4 cells for 5 colours.
        EXPECT_LE(p.size(), 5u);
        for (const Rgb& c : {colours[0], colours[1], colours[4]})
            EXPECT_NE(std::find(p.begin(), p.end(), c), p.end()) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
    Image three = MakeImage(9, 3, [&](int x, int, int& r, int& g, int& b) {
        const Rgb& c = colours[(x % 3) == 2 ? 4 : x % 3];
        r = c.r;
        g = c.g;
        b = c.b;
    });
    std::vector<Rgb> p = BuildOptimisedPalette(Count(three), 256);
    ASSERT_EQ(p.size(), 3u);
    // Darkest first.
    EXPECT_EQ(p[0], (Rgb{0, 0, 255}));
    EXPECT_EQ(p[1], (Rgb{255, 0, 0}));
    EXPECT_EQ(p[2], (Rgb{128, 128, 128}));
}

TEST(Quantiser, NeverMoreThanAskedAndNoDuplicates)
{
    colourtest::Lcg rng(3);
    Image im = MakeImage(64, 64, [&](int, int, int& r, int& g, int& b) {
        r = rng.below(256);
        g = rng.below(256);
        b = rng.below(256);
    });
    for (int asked : {1, 2, 16, 255, 256}) {
        SCOPED_TRACE(asked);
        std::vector<Rgb> p = BuildOptimisedPalette(Count(im), asked);
        ASSERT_GE(p.size(), 1u);
        EXPECT_LE(p.size(), size_t(asked));
        for (size_t i = 0; i < p.size(); ++i)
            for (size_t j = i + 1; j < p.size(); ++j)
                EXPECT_NE(p[i], p[j]);
    }
    EXPECT_TRUE(BuildOptimisedPalette(ColourHistogram(), 16).empty());
}

TEST(Quantiser, SmoothPictureKeepsHighFidelity)
{
    // A smooth two-dimensional colour field. 256 colours tile it in cells of about 16 x 16
    // levels, whose error bounds the result near 35.8 dB (a uniform 6x6x6 cube gives about
    // 25 dB); 16 colours in cells of 64 x 64 levels near 23.6 dB.
    Image im = MakeImage(256, 256, [](int x, int y, int& r, int& g, int& b) {
        r = x;
        g = y;
        b = (x + y) / 2;
    });
    std::vector<Rgb> p = BuildOptimisedPalette(Count(im), 256);
    EXPECT_EQ(p.size(), 256u);
    EXPECT_GT(Psnr(im, p), 34.5);
    EXPECT_GT(Psnr(im, BuildOptimisedPalette(Count(im), 16)), 22.5);
}
