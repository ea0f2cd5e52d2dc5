// Nearest palette entry through the candidate cells against a full scan.
#include <gtest/gtest.h>

#include "colour_fixtures.h"
#include "nearest.h"
#include "palettes.h"

using namespace qddth;
using colourtest::Lcg;

namespace {
int BruteNearest(const std::vector<Rgb>& p, int r, int g, int b)
{
    int best = 0, bestD = 1 << 30;
    for (size_t i = 0; i < p.size(); ++i) {
        int d = DistanceSq(r, g, b, p[i].r, p[i].g, p[i].b);
        // The strict comparison keeps the first of equally near entries. Find is held to the same
        // index, not just to the same distance.
        if (d < bestD) {
            bestD = d;
            best = int(i);
        }
    }
    return best;
}
}  // namespace

TEST(NearestColour, MatchesFullScanOnRandomPalettes)
{
    // The fixed seed repeats the same palettes and colours on each run, so a failure can be
    // reproduced.
    Lcg rng(7);
    const int sizes[] = {1, 2, 3, 16, 100, 255, 256};
    for (int size : sizes) {
        SCOPED_TRACE(size);
        std::vector<Rgb> p;
        for (int i = 0; i < size; ++i)
            p.push_back(Rgb{uint8_t(rng.below(256)), uint8_t(rng.below(256)), uint8_t(rng.below(256))});
        NearestColour nc(p);
        for (int n = 0; n < 20000; ++n) {
            int r = rng.below(256), g = rng.below(256), b = rng.below(256);
            int want = BruteNearest(p, r, g, b);
            int got = nc.Find(r, g, b);
            ASSERT_EQ(got, want) << r << "," << g << "," << b;
        }
    }
}

TEST(NearestColour, EqualEntriesGiveTheLowestIndex)
{
    // Entries 0 and 8..15 of the basic palette are all black.
    NearestColour nc(Basic16Palette());
    EXPECT_EQ(nc.Find(3, 2, 1), 0);
    // Duplicated colours further on: the first of them.
    std::vector<Rgb> p{{10, 10, 10}, {200, 0, 0}, {200, 0, 0}, {0, 0, 200}};
    NearestColour nd(p);
    // Entries 1 and 2 are equally near, at 50 * 50 + 5 * 5 + 5 * 5 = 2550 in plain squared
    // distance, so the lower index wins.
    EXPECT_EQ(nd.Find(250, 5, 5), 1);
}

TEST(NearestColour, CubeColoursMapToThemselves)
{
    std::vector<Rgb> p = CubePaletteRgbOrder();
    NearestColour nc(p);
    // This also needs the cube colours to be distinct: a repeated colour would return the index of
    // its first copy.
    for (size_t i = 0; i < p.size(); ++i)
        ASSERT_EQ(nc.Find(p[i].r, p[i].g, p[i].b), int(i));
}
