// The pixel work of the water brush, the filtering brushes and the clone, without windows:
// values worked out by hand on small images.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "brush_core.h"
#include "filter_dab.h"
#include "water_core.h"

using namespace brush;

namespace {

// A small image of one kind, rows counted upward as the pixel core counts them.
struct Img {
    std::vector<uint8_t> bits;
    ImageRows v;
    Img(int kind, int w, int h, uint8_t fill = 0)
    {
        v.kind = kind;
        v.width = w;
        v.height = h;
        v.stride = std::ptrdiff_t(pixel::RowBytes(kind, w));
        bits.assign(size_t(v.stride) * size_t(h), fill);
        v.bits = bits.data();
    }
    Img(const Img& o) : bits(o.bits), v(o.v) { v.bits = bits.data(); }
    uint8_t& at(int x, int y, int c = 0) { return v.Row(y)[x * (v.kind == pixel::kTrue ? 3 : 1) + c]; }
};

// A grey ramp across: pixel x has 10 x.
Img Ramp(int kind, int w, int h)
{
    Img im(kind, w, h);
    const int ch = kind == pixel::kTrue ? 3 : 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < ch; ++c)
                im.at(x, y, c) = uint8_t(10 * x);
    return im;
}

// ---- water brush ----------------------------------------------------------------------

TEST(WaterValues, OutsideValuesComeIntoThePaneRanges)
{
    struct Case {
        WaterValues in, out;
    } cases[] = {
        {{65536, 0, 7}, {99, 1, 1}},
        {{-5, 11, -1}, {1, 10, 0}},
        {{0, 1000000, 2}, {1, 10, 1}},
        {{50, 3, 1}, {50, 3, 1}},
    };
    for (const Case& c : cases) {
        WaterValues v = c.in;
        ClampWaterValues(&v);
        EXPECT_EQ(v.size, c.out.size) << c.in.size;
        EXPECT_EQ(v.strength, c.out.strength) << c.in.strength;
        EXPECT_EQ(v.type, c.out.type) << c.in.type;
    }
    // The memory: five dabs per strength step, at most 99 entries, none without strength.
    const int limits[][2] = {{-1, 0}, {0, 0}, {1, 5}, {3, 15}, {19, 95}, {20, 99}, {1000, 99}};
    for (const auto& l : limits)
        EXPECT_EQ(WaterMemoryLimit(l[0]), l[1]) << l[0];
}

// Grey row 100 200 50 50 0 0 with 2 x 1 dabs of full weight along it, strength 1.
TEST(WaterDrop, FirstDabTakesItsOwnAverageThenTheMemoryIsCarried)
{
    Img im(pixel::kGrey, 6, 1);
    const uint8_t start[] = {100, 200, 50, 50, 0, 0};
    for (int x = 0; x < 6; ++x)
        im.at(x, 0) = start[x];
    const Img before = im;
    const uint8_t full[2] = {255, 255};
    WaterMemory mem;
    // First dab: picks up 150 and turns its own pixels to it.
    WaterDropDab(before.v, im.v, StrokeMask(), full, Rect{0, 0, 2, 1}, 255, 1, &mem);
    EXPECT_EQ(mem.length, 1);
    EXPECT_EQ(mem.red[0], 150u);
    EXPECT_EQ(im.at(0, 0), 150);
    EXPECT_EQ(im.at(1, 0), 150);
    // Second dab paints the same average; picks up 50 from the image at the press.
    WaterDropDab(before.v, im.v, StrokeMask(), full, Rect{2, 0, 4, 1}, 255, 1, &mem);
    EXPECT_EQ(im.at(2, 0), 150);
    EXPECT_EQ(im.at(3, 0), 150);
    EXPECT_EQ(mem.length, 2);
    // Third: the average of 150 and 50.
    WaterDropDab(before.v, im.v, StrokeMask(), full, Rect{4, 0, 6, 1}, 255, 1, &mem);
    EXPECT_EQ(im.at(4, 0), 100);
    EXPECT_EQ(im.at(5, 0), 100);
    EXPECT_EQ(mem.length, 3);
    EXPECT_EQ(mem.red[2], 0u);
}

TEST(WaterDrop, PressureAndSelectionWeighTheBlend)
{
    // Truecolor 3 x 1: blue, green and red each carried on their own.
    Img im(pixel::kTrue, 3, 1);
    im.at(0, 0, 0) = 30, im.at(0, 0, 1) = 60, im.at(0, 0, 2) = 90;
    const Img before = im;
    const uint8_t one[1] = {255};
    WaterMemory mem;
    WaterDropDab(before.v, im.v, StrokeMask(), one, Rect{0, 0, 1, 1}, 255, 2, &mem);
    EXPECT_EQ(mem.blue[0], 30u);
    EXPECT_EQ(mem.green[0], 60u);
    EXPECT_EQ(mem.red[0], 90u);
    // Pressure 128 on pixel 1 (0, 0, 0): w = 128, t = 128 a / 255.
    WaterDropDab(before.v, im.v, StrokeMask(), one, Rect{1, 0, 2, 1}, 128, 2, &mem);
    EXPECT_EQ(im.at(1, 0, 0), 30 * 128 / 255);
    EXPECT_EQ(im.at(1, 0, 1), 60 * 128 / 255);
    EXPECT_EQ(im.at(1, 0, 2), 90 * 128 / 255);
    // A selection weight of 100 on pixel 2: o = t m / 255 (o was 0), t the full colour.
    const uint8_t maskBits[4] = {0, 0, 100, 0};
    StrokeMask mask;
    mask.bits = maskBits;
    mask.stride = 4;
    mask.width = 3;
    mask.height = 1;
    const int avgBlue = (30 + 0) / 2;
    WaterDropDab(before.v, im.v, mask, one, Rect{2, 0, 3, 1}, 255, 2, &mem);
    EXPECT_EQ(im.at(2, 0, 0), avgBlue * 100 / 255);
    // A pixel of weight 0 is neither painted nor picked up: the dab's entry is 0.
    const uint8_t none[4] = {0, 0, 0, 0};
    mask.bits = none;
    const uint8_t keep = im.at(0, 0, 0);
    WaterDropDab(before.v, im.v, mask, one, Rect{0, 0, 1, 1}, 255, 2, &mem);
    EXPECT_EQ(im.at(0, 0, 0), keep);
    EXPECT_EQ(mem.blue[mem.length - 1], 0u);
}

TEST(WaterDrop, MemoryKeepsTheLastDabsAndNoStrengthChangesNothing)
{
    // Strength 1 keeps five entries: after seven dabs over x = 0..6 the entries are the
    // pick-ups of dabs 3..7.
    Img im = Ramp(pixel::kGrey, 7, 1);
    const Img before = im;
    const uint8_t one[1] = {255};
    WaterMemory mem;
    for (int x = 0; x < 7; ++x)
        WaterDropDab(before.v, im.v, StrokeMask(), one, Rect{x, 0, x + 1, 1}, 255, 1, &mem);
    ASSERT_EQ(mem.length, 5);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(mem.red[k], unsigned(10 * (k + 2))) << k;

    Img still = Ramp(pixel::kGrey, 7, 1);
    const Img original = still;
    WaterMemory none;
    for (int x = 0; x < 7; ++x)
        WaterDropDab(original.v, still.v, StrokeMask(), one, Rect{x, 0, x + 1, 1}, 255, 0, &none);
    EXPECT_EQ(none.length, 0);
    EXPECT_EQ(still.bits, original.bits);
}

TEST(Smear, ProfileAndDisplacement)
{
    int across[26] = {}, down[26] = {};
    SmearProfile(10, across, down);
    const int expect[10] = {0, 240, 1260, 2835, 3855, 4096, 3855, 2835, 1260, 240};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(across[i], expect[i]) << i;
        EXPECT_EQ(down[i], expect[i]) << i;
    }
    EXPECT_EQ(down[10], 0);
    TrigTables t;
    FillTrigTables(&t);
    // Sixteenths of a pixel: 16 k, k = 3 strength size / 40 (at least 1), turned by the
    // stroke direction (the tables' sine of 90 degrees is 4095).
    struct Case {
        int strength, size, angle, dX, dY;
    } cases[] = {
        {1, 10, 0, -16, 0},      // k = 0 raised to 1: one pixel per dab, from the left
        {10, 40, 90, 0, 479},    // k = 30, upward: from below
        {3, 20, 180, 63, 0},     // k = 4
        {3, 20, 270, 0, -63},
    };
    for (const Case& c : cases) {
        int dX = 0, dY = 0;
        SmearDisplacement(c.strength, c.size, t.sine[c.angle], t.cosine[c.angle], &dX, &dY);
        EXPECT_EQ(dX, c.dX) << c.strength << " " << c.angle;
        EXPECT_EQ(dY, c.dY) << c.strength << " " << c.angle;
    }
}

// A stroke toward larger x on a ramp: each pixel comes from up to a pixel to its left.
TEST(Smear, PixelsArePushedAlongTheStrokeAndWrittenOnlyInsideTheImage)
{
    int across[26] = {}, down[26] = {};
    SmearProfile(10, across, down);
    Img im = Ramp(pixel::kTrue, 20, 20);
    const Img undo = im;
    Img dab(pixel::kTrue, 10, 10);
    SmearDab(undo.v, im.v, StrokeMask(), dab.v, 5, 5, -16, 0, across, down);
    // Centre row (i = 5): column j = 5 reads x = 9 (ox = 64): 90 becomes 90 - 10.
    EXPECT_EQ(im.at(10, 10), 90);
    // j = 2: ox = 32 + (1260 (-16) / 4096) = 28: x = 6 with fx 12: (60 45 + 70 180) / 225.
    EXPECT_EQ(im.at(7, 10), (60 * 45 + 70 * 180) / 225);
    // j = 0 and row i = 0 have no displacement.
    EXPECT_EQ(im.at(5, 10), 50);
    EXPECT_EQ(im.at(10, 5), 100);
    // Outside the dab nothing moved.
    EXPECT_EQ(im.at(15, 10), 150);
    EXPECT_EQ(im.at(10, 15), 100);

    // A square starting left of the image: only its part inside is written; pixels whose
    // source falls outside the image (or on its outermost column) keep the undo pixels.
    Img edge = Ramp(pixel::kTrue, 20, 20);
    const Img edgeUndo = edge;
    SmearDab(edgeUndo.v, edge.v, StrokeMask(), dab.v, -3, 5, -16, 0, across, down);
    EXPECT_EQ(edge.at(0, 10), 0);    // j = 3 reads x = -1: kept
    EXPECT_EQ(edge.at(2, 10), 10);   // j = 5 reads x = 1
    EXPECT_EQ(edge.at(7, 10), 70);   // past the square
    // Through a selection: a pixel of weight 0 stays, whole pixels elsewhere.
    Img sel = Ramp(pixel::kTrue, 20, 20);
    const Img selUndo = sel;
    std::vector<uint8_t> maskBits(20 * 20, 255);
    maskBits[10 * 20 + 10] = 0;
    StrokeMask mask;
    mask.bits = maskBits.data();
    mask.stride = 20;
    mask.width = mask.height = 20;
    SmearDab(selUndo.v, sel.v, mask, dab.v, 5, 5, -16, 0, across, down);
    EXPECT_EQ(sel.at(10, 10), 100);
    EXPECT_EQ(sel.at(9, 10), 80);
}

// ---- sharpening and smoothing brushes ---------------------------------------------------

TEST(FilterDab, SquareIsShiftedIntoTheImageAndNeverLarger)
{
    struct Case {
        int left, top, size, w, h;
        FilterSquare sq;
    } cases[] = {
        {50, 40, 10, 100, 80, {50, 40, 10, 10}},
        {-3, 5, 10, 100, 80, {0, 5, 10, 10}},       // starts left of the image: columns 0..9
        {95, 75, 10, 100, 80, {90, 70, 10, 10}},    // would reach past: the last 10 columns
        {90, 70, 10, 100, 80, {90, 70, 10, 10}},
        {-3, -3, 20, 8, 6, {0, 0, 8, 6}},           // image smaller than the brush
        {5, 2, 20, 8, 6, {0, 0, 8, 6}},
        {5, 2, 20, 30, 6, {5, 0, 20, 6}},
    };
    for (const Case& c : cases) {
        const FilterSquare sq = FilterDabSquare(c.left, c.top, c.size, c.w, c.h);
        EXPECT_EQ(sq.x, c.sq.x) << c.left << "," << c.top << " size " << c.size;
        EXPECT_EQ(sq.y, c.sq.y) << c.left << "," << c.top << " size " << c.size;
        EXPECT_EQ(sq.width, c.sq.width) << c.left << "," << c.top << " size " << c.size;
        EXPECT_EQ(sq.height, c.sq.height) << c.left << "," << c.top << " size " << c.size;
    }
}

TEST(FilterDab, PutBackThroughTheSelection)
{
    Img image(pixel::kTrue, 4, 1, 200);
    Img dab(pixel::kTrue, 3, 3, 20);
    const uint8_t weights[4] = {0, 255, 100, 255};
    StrokeMask mask;
    mask.bits = weights;
    mask.stride = 4;
    mask.width = 4;
    mask.height = 1;
    PutFilterDab(dab.v, image.v, mask, FilterSquare{0, 0, 3, 1});
    EXPECT_EQ(image.at(0, 0), 200);                           // weight 0: left
    EXPECT_EQ(image.at(1, 0, 2), 20);                         // 255: the dab's bytes
    EXPECT_EQ(image.at(2, 0, 1), (200 * 155 + 100 * 20) / 255);  // between: blended
    EXPECT_EQ(image.at(3, 0), 200);                           // outside the square
    // A square reaching past the image is refused rather than written past it.
    Img small(pixel::kGrey, 2, 2, 9);
    Img big(pixel::kGrey, 3, 3, 1);
    PutFilterDab(big.v, small.v, StrokeMask(), FilterSquare{0, 0, 3, 3});
    EXPECT_EQ(small.bits, std::vector<uint8_t>(small.bits.size(), 9));
    PutFilterDab(big.v, small.v, StrokeMask(), FilterSquare{0, 0, 2, 2});
    EXPECT_EQ(small.at(1, 1), 1);
}

// ---- clone --------------------------------------------------------------------------------

TEST(CloneDab, EachPixelTakesTheSourcePixelAtTheOffset)
{
    // Target 8 x 1 white; source the ramp; offset -3: pixel x takes source x - 3.
    const uint8_t full[8] = {255, 255, 255, 255, 255, 255, 255, 255};
    for (int kind : {int(pixel::kTrue), int(pixel::kGrey)}) {
        Img target(kind, 8, 1, 255);
        const Img source = Ramp(kind, 8, 1);
        DabJob job;
        job.dab = full;
        job.dabRect = Rect{0, 0, 8, 1};
        CloneSource from;
        from.rows = source.v;
        from.dx = -3;
        RenderCloneDab(target.v, target.v, StrokeMask(), job, from);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(target.at(x, 0), 255) << "kind " << kind << " x " << x;   // source left of it
        for (int x = 3; x < 8; ++x)
            EXPECT_EQ(target.at(x, 0), 10 * (x - 3)) << "kind " << kind << " x " << x;
    }
    // Half opacity blends the source colour into the pixel.
    Img target(pixel::kTrue, 2, 1, 255);
    const Img source = Ramp(pixel::kTrue, 2, 1);
    DabJob job;
    job.dab = full;
    job.dabRect = Rect{0, 0, 2, 1};
    job.opacity = 128;
    CloneSource from;
    from.rows = source.v;
    RenderCloneDab(target.v, target.v, StrokeMask(), job, from);
    EXPECT_EQ(target.at(1, 0), (255 * 127 + 10 * 128) / 255);
}

TEST(CloneDab, PalettedKindsCopyIndexesAndLogicComparesWithTheSource)
{
    const uint8_t dabBits[4] = {255, 129, 128, 255};
    Img target(pixel::kPal4, 4, 1);
    Img source(pixel::kPal4, 4, 1);
    for (int x = 0; x < 4; ++x)
        pixel::SetSampleAt<4>(source.v.Row(0), x, 5 + x);
    DabJob job;
    job.dab = dabBits;
    job.dabRect = Rect{0, 0, 4, 1};
    CloneSource from;
    from.rows = source.v;
    RenderCloneDab(target.v, target.v, StrokeMask(), job, from);
    const int expect[4] = {5, 6, 0, 8};   // coverage 128 is not above the threshold
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(pixel::SampleAt<4>(target.v.Row(0), x), expect[x]) << x;

    // Logic 1 paints only where the pixel before the stroke is brighter than the source.
    Img grey(pixel::kGrey, 2, 1);
    grey.at(0, 0) = 200, grey.at(1, 0) = 10;
    Img greySource(pixel::kGrey, 2, 1, 100);
    const uint8_t two[2] = {255, 255};
    DabJob logic;
    logic.dab = two;
    logic.dabRect = Rect{0, 0, 2, 1};
    logic.logic = 1;
    CloneSource g;
    g.rows = greySource.v;
    RenderCloneDab(grey.v, grey.v, StrokeMask(), logic, g);
    EXPECT_EQ(grey.at(0, 0), 100);
    EXPECT_EQ(grey.at(1, 0), 10);
}

}  // namespace
