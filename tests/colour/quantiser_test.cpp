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

// Every pixel a random colour.
Image Noise(int w, int h, uint32_t seed)
{
    colourtest::Lcg rng(seed);
    return MakeImage(w, h, [&](int, int, int& r, int& g, int& b) {
        r = rng.below(256);
        g = rng.below(256);
        b = rng.below(256);
    });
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
        EXPECT_EQ(p.size(), 5u);
        for (const Rgb& c : colours)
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

std::vector<Rgb> Sorted(std::vector<Rgb> v)
{
    std::sort(v.begin(), v.end(), [](const Rgb& a, const Rgb& b) {
        return (a.r << 16 | a.g << 8 | a.b) < (b.r << 16 | b.g << 8 | b.b);
    });
    return v;
}

TEST(Quantiser, DegeneratePicturesGetExactlyTheirOwnColours)
{
    // Pictures of no more colours than asked, whatever their size: the palette is their
    // colours, none more (a flat picture gets one entry, not a failure or a padded cube).
    const Rgb black{0, 0, 0}, white{255, 255, 255}, red{255, 0, 0}, blue{0, 0, 255}, dark1{1, 1, 1};
    struct Case {
        const char* what;
        int w, h;
        std::vector<Rgb> colours;  // pixel i takes colours[i % size]
        int asked;
    };
    std::vector<Rgb> sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.push_back(Rgb{uint8_t(i * 16), uint8_t(255 - i * 3), uint8_t(i)});
    const Case cases[] = {
        {"flat colour", 37, 23, {{200, 100, 50}}, 256},
        {"flat colour, 16 asked", 37, 23, {{200, 100, 50}}, 16},
        {"flat colour, 1 asked", 5, 5, {{200, 100, 50}}, 1},
        {"all black", 16, 9, {black}, 256},
        {"all white", 16, 9, {white}, 16},
        {"one pixel", 1, 1, {{9, 8, 7}}, 256},
        {"one black pixel", 1, 1, {black}, 2},
        {"two colours of one grey", 10, 10, {red, blue}, 256},
        {"two colours in one cell", 10, 10, {black, dark1}, 16},
        {"black and white", 7, 3, {black, white}, 2},
        {"one row", 300, 1, {red, white, blue}, 256},
        {"one column", 1, 300, {red, white, blue}, 16},
        {"as many as asked", 32, 8, sixteen, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image im = MakeImage(c.w, c.h, [&](int x, int y, int& r, int& g, int& b) {
            const Rgb& k = c.colours[size_t(y * c.w + x) % c.colours.size()];
            r = k.r;
            g = k.g;
            b = k.b;
        });
        EXPECT_EQ(Sorted(BuildOptimisedPalette(Count(im), c.asked)), Sorted(c.colours));
    }
}

TEST(Quantiser, CountingAgainAfterClearForgetsManyColours)
{
    // Past 256 colours the histogram stops keeping exact ones; cleared, it keeps them again.
    Image many = Noise(40, 40, 7);
    Image two = MakeImage(4, 4, [](int x, int, int& r, int& g, int& b) { r = g = b = x & 1 ? 3 : 2; });
    ColourHistogram h;
    h.AddRowBgr(many.row(0), size_t(many.width) * many.height);
    EXPECT_TRUE(h.ExactColours().empty());
    h.Clear();
    h.AddRowBgr(two.row(0), 16);
    EXPECT_EQ(Sorted(BuildOptimisedPalette(h, 256)), (std::vector<Rgb>{{2, 2, 2}, {3, 3, 3}}));
    EXPECT_EQ(h.total(), 16u);
}

TEST(Quantiser, OneMoreColourThanAskedStillFits)
{
    // 257 distinct colours to 256, and 3 to 2 and 1: as many entries as asked at most, each
    // a colour near the picture's.
    std::vector<Image> images;
    images.push_back(MakeImage(257, 2, [](int x, int, int& r, int& g, int& b) { r = x & 255, g = x >> 8, b = 7; }));
    images.push_back(MakeImage(3, 3, [](int x, int, int& r, int& g, int& b) { r = x * 100, g = 0, b = 0; }));
    for (const Image& im : images)
        for (int asked : {256, 2, 1}) {
            std::vector<Rgb> p = BuildOptimisedPalette(Count(im), asked);
            ASSERT_FALSE(p.empty());
            EXPECT_LE(p.size(), size_t(asked));
            if (asked == 256) {
                EXPECT_GT(Psnr(im, p), 40.0);
            }
        }
}

TEST(Quantiser, ColoursSharingACellStillFillTheEntriesAsked)
{
    // More colours than asked, all within a few 5-bit cells: every entry asked is used, and
    // each is one of the picture's colours or between them.
    struct Case {
        const char* what;
        int count;  // colours (k, k, k) for k = base + 0..count-1 (step 1)
        int base;
        int asked;
    };
    const Case cases[] = {
        {"three in one cell to two", 3, 0, 2},
        {"eight in one cell to four", 8, 8, 4},
        {"twenty in three cells to sixteen", 20, 100, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image im = MakeImage(c.count, 4, [&](int x, int, int& r, int& g, int& b) { r = g = b = c.base + x; });
        std::vector<Rgb> p = BuildOptimisedPalette(Count(im), c.asked);
        EXPECT_EQ(p.size(), size_t(c.asked));
        for (const Rgb& e : p) {
            EXPECT_GE(e.r, c.base);
            EXPECT_LE(e.r, c.base + c.count - 1);
            EXPECT_TRUE(e.r == e.g && e.g == e.b);
        }
    }
}

TEST(Quantiser, NeverMoreThanAskedAndNoDuplicates)
{
    Image im = Noise(64, 64, 3);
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
