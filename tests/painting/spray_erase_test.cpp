// The airbrush's spray and the eraser's dabs without windows: dots per dab, the disc, the
// paper texture and the kinds; the eraser's dab weights and its five modes against the
// snapshot, with pressure and selection, and a snapshot that does not fit the image.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "spray_erase.h"

using namespace brush;

namespace {

// An image of one kind filled with one byte value, rows four-byte padded.
struct TestImage {
    // The view is built over this buffer's data, so the buffer must keep its size for as long as
    // the view is in use. Resizing it could move the bytes away from under the view.
    std::vector<u8> bits;
    ImageRows view;
    TestImage(int kind, int w, int h, u8 fill)
    {
        // The fill is a byte, not a sample. On a four-bit image 0x33 therefore gives index 3 to
        // both pixels of each byte, and row padding gets the same value.
        bits.assign(pixel::RowBytes(kind, w) * size_t(h), fill);
        view = pixel::PackedView(bits.data(), kind, w, h);
    }
    // The caller passes the bytes per pixel: the default suits grey and 8-bit paletted images,
    // truecolor needs 3. Kinds that pack several pixels into a byte can't be addressed this way
    // and are read through the sample helpers instead.
    u8* at(int x, int y, int bytes = 1) { return view.Row(y) + x * bytes; }
};

// A selection mask of one weight over a rectangle.
struct UniformMask {
    std::vector<u8> bits;
    StrokeMask mask;
    UniformMask(int x, int y, int w, int h, u8 weight) : bits(size_t(w) * h, weight)
    {
        // The mask takes a plain pointer into this object's vector, so a UniformMask has to
        // outlive every dab that uses its mask. Rows are packed without padding, which is why the
        // stride equals the width.
        mask.bits = bits.data();
        mask.stride = w;
        mask.x = x, mask.y = y, mask.width = w, mask.height = h;
    }
};

// ---- airbrush ----------------------------------------------------------------------------

TEST(Airbrush, DotCount)
{
    // Each row holds size, density and expected dots. The values follow size² / (100 - density)
    // rounded down, with at least one dot and density held at 99: 7 at 98 gives 49 / 2 = 24, 2 at
    // 50 gives 4 / 50 and so 1, and 99 at 150 counts the same as 99 at 99.
    const int cases[][3] = {
        {1, 0, 1},     {10, 50, 2},     {50, 90, 250}, {99, 99, 9801}, {10, 0, 1},
        {2, 50, 1},    {99, 150, 9801}, {20, 75, 16},  {7, 98, 24},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AirbrushDotCount(c[0], c[1]), c[2]) << "size " << c[0] << " density " << c[1];
    EXPECT_EQ(AirbrushDisc2(10), 25);
    // A quarter of the squared size, rounded down: 81 / 4 = 20.
    EXPECT_EQ(AirbrushDisc2(9), 20);
}

// Sprays so many dots that every reachable pixel of the dab is hit.
void SprayMany(const ImageRows& image, const StrokeMask& mask, SprayJob job)
{
    // A fixed seed keeps the dot pattern the same on every run. Even the largest square used here,
    // 99 x 99 = 9801 pixels, gets about 20 dots per pixel on average.
    std::uint32_t seed = 7;
    job.dots = 200000;
    SprayDab(image, mask, job, &seed);
}

TEST(Airbrush, DiscKeepsDistance25AndDropsDistance26)
{
    for (int kind : {pixel::kGrey, pixel::kTrue})
        for (bool round : {true, false}) {
            TestImage img(kind, 40, 40, 200);
            const int bytes = kind == pixel::kTrue ? 3 : 1;
            SprayJob job;
            // The squared radius is set for both passes, so the square pass also shows that it has
            // no effect while round is false. The colour stays at its default, which the probes
            // expect to come out as 0.
            job.cx = 20, job.cy = 20, job.size = 10, job.round = round, job.disc2 = AirbrushDisc2(10);
            SprayMany(img.view, StrokeMask(), job);
            // The square of an even size reaches 5 left and below the centre, 4 right and above.
            const int probes[][3] = {
                {15, 20, 0}, {20, 15, 0},                                                    // distance² 25
                {15, 19, round ? 200 : 0}, {19, 15, round ? 200 : 0}, {24, 24, round ? 200 : 0},   // 26, 26, 32
                {14, 20, 200}, {25, 20, 200}, {20, 25, 200},                                 // outside the square
            };
            for (const auto& p : probes)
                EXPECT_EQ(*img.at(p[0], p[1], bytes), p[2]) << "kind " << kind << " round " << round << " at " << p[0]
                                                            << "," << p[1];
        }
}

TEST(Airbrush, EverySizeReachesExactlyItsSquare)
{
    for (int size = 1; size <= 99; ++size) {
        TestImage img(pixel::kGrey, 120, 120, 200);
        SprayJob job;
        job.cx = 60, job.cy = 60, job.size = size;
        SprayMany(img.view, StrokeMask(), job);
        // Integer halving puts the extra pixel of an even size on the left and top: size 4 covers
        // 58 to 61, size 5 covers 58 to 62.
        const int left = 60 - size / 2, top = 60 - size / 2;
        int wrong = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x) {
                const bool inside = x >= left && x < left + size && y >= top && y < top + size;
                // Counts both kinds of error, a pixel of the square that no dot reached and a
                // pixel outside it that was painted.
                wrong += (*img.at(x, y) == 0) != inside;
            }
        EXPECT_EQ(wrong, 0) << "size " << size;
    }
}

TEST(Airbrush, SizeOneAlwaysHitsTheCentreAndDotsOffTheImageAreDropped)
{
    TestImage img(pixel::kGrey, 8, 8, 9);
    SprayJob job;
    job.cx = 3, job.cy = 4, job.size = 1;
    std::uint32_t seed = 1;
    // This calls SprayDab directly with the job's default dot count, so it relies on that default
    // giving at least one dot.
    SprayDab(img.view, StrokeMask(), job, &seed);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(*img.at(x, y), x == 3 && y == 4 ? 0 : 9) << x << "," << y;
    // A dab over the corner paints only inside.
    job.cx = 0, job.cy = 0, job.size = 6;
    SprayMany(img.view, StrokeMask(), job);
    // Size 6 around the corner spans -3 to 2 on both axes, so (2, 2) is the last pixel painted and
    // (3, 3) keeps its fill.
    EXPECT_EQ(*img.at(2, 2), 0);
    EXPECT_EQ(*img.at(3, 3), 9);
}

TEST(Airbrush, TextureAndSelectionByKind)
{
    // Texels alternate by column: 255, 0 (grey and truecolor), 191, 192 (paletted).
    const u8 blendTexels[2] = {255, 0}, indexTexels[2] = {191, 192};
    struct Case {
        int kind;
        const u8* texels;
        u8 weight;       // selection weight over the whole image
        // In the paletted rows 200 is a marker for an unchanged pixel, not an index.
        int even, odd;   // expected first byte of even and odd columns (start 200 / index 3)
    } cases[] = {
        {pixel::kGrey, blendTexels, 255, 200, 10},    // the blue byte of the paint colour
        {pixel::kGrey, blendTexels, 128, 200, 104},   // (128*10 + 127*200) / 255
        {pixel::kTrue, blendTexels, 255, 200, 10},
        {pixel::kTrue, blendTexels, 100, 200, 125},   // (100*10 + 155*200) / 255
        {pixel::kPal8, indexTexels, 255, 7, 200},
        {pixel::kPal8, indexTexels, 254, 200, 200},   // a partly selected pixel stays
        {pixel::kPal4, indexTexels, 255, 7, 200},
        {pixel::kPal4, indexTexels, 200, 200, 200},
    };
    for (const Case& c : cases) {
        const bool paletted = pixel::IsPaletted(c.kind);
        TestImage img(c.kind, 12, 12, paletted ? 0x33 : 200);
        UniformMask sel(0, 0, 12, 12, c.weight);
        SprayJob job;
        // The two texels repeat across the image by image column, not from the dab's own corner.
        // One-pixel dabs at x 4 and x 5 therefore read different texels.
        job.texture = ByteView{c.texels, 2, 2, 1};
        // The blending kinds use the colour and the paletted kinds use the index. Blue is the
        // first byte of a truecolor pixel, so both blending kinds expect 10 at full weight.
        job.r = 30, job.g = 20, job.b = 10, job.index = 7;
        // One dot on each pixel: a blend is applied once.
        std::uint32_t seed = 3;
        for (int x = 4; x < 6; ++x) {
            job.cx = x, job.cy = 5, job.size = 1;
            SprayDab(img.view, sel.mask, job, &seed);
        }
        for (int x = 4; x < 6; ++x) {
            // Unchanged paletted pixels are mapped to 200 here, so that one pair of expected
            // values serves every kind. The untouched value is 3 for four-bit pixels but the whole
            // byte 0x33 for 8-bit ones.
            int got;
            if (c.kind == pixel::kPal4)
                got = pixel::SampleAt<4>(img.view.Row(5), x) == 3 ? 200 : pixel::SampleAt<4>(img.view.Row(5), x);
            else if (c.kind == pixel::kPal8)
                got = *img.at(x, 5) == 0x33 ? 200 : *img.at(x, 5);
            else
                got = *img.at(x, 5, c.kind == pixel::kTrue ? 3 : 1);
            EXPECT_EQ(got, x % 2 ? c.odd : c.even) << "kind " << c.kind << " weight " << int(c.weight) << " x " << x;
        }
    }
}

TEST(Airbrush, TruecolorWithoutTextureAndUnknownKinds)
{
    TestImage img(pixel::kTrue, 6, 6, 100);
    // Pixels beyond the mask's rectangle count as unselected, while the default StrokeMask used
    // elsewhere leaves the whole image open to paint.
    UniformMask half(0, 0, 3, 6, 255);   // columns 3.. are outside the selection
    SprayJob job;
    // Size 6 around 3 covers columns and rows 0 to 5, the whole image, so only the selection can
    // keep (4, 1) unpainted.
    job.cx = 3, job.cy = 3, job.size = 6, job.r = 1, job.g = 2, job.b = 3;
    SprayMany(img.view, half.mask, job);
    EXPECT_EQ(img.at(1, 1, 3)[0], 3);
    EXPECT_EQ(img.at(1, 1, 3)[1], 2);
    EXPECT_EQ(img.at(1, 1, 3)[2], 1);
    EXPECT_EQ(img.at(4, 1, 3)[0], 100);
    TestImage other(pixel::kTrue, 6, 6, 100);
    // Only the view's kind changes; the buffer keeps its truecolor layout. An unknown kind must
    // leave every byte alone, and the comparison below includes the row padding.
    other.view.kind = 32;
    SprayMany(other.view, StrokeMask(), job);
    EXPECT_EQ(other.bits, std::vector<u8>(other.bits.size(), 100));
}

// ---- eraser dab --------------------------------------------------------------------------

std::vector<u8> EraserDab(int size, int shape, int edge)
{
    std::vector<u8> dab(size_t(size) * size);
    // The builder works in scratch space supplied by the caller, sized here at (size + 1)² ints:
    // 441 for a dab of 20.
    std::vector<int> scratch(size_t(size + 1) * (size + 1));
    BuildEraserDab(dab.data(), size, shape, edge, scratch.data());
    return dab;
}

TEST(EraserDab, ShapesAndSoftEdge)
{
    // Below 4 pixels every shape is the full square.
    for (int shape : {0, 1, 5})
        EXPECT_EQ(EraserDab(3, shape, 0), std::vector<u8>(9, 255)) << shape;
    EXPECT_EQ(EraserDab(20, 0, 0), std::vector<u8>(400, 255));
    EXPECT_EQ(EraserDab(20, 2, 0), std::vector<u8>(400, 0));   // no other shapes

    // Round 10: inside when (c-5)² + (r-5)² < 25.
    const std::vector<u8> round = EraserDab(10, 1, 0);
    // The comparison is strict, unlike the airbrush disc, which keeps distance² 25. So (0, 5) at
    // 25 is out, while (1, 5) at 16 and (2, 2) at 18 are in.
    const int probes[][3] = {{5, 5, 255}, {1, 5, 255}, {0, 5, 0}, {5, 0, 0}, {2, 2, 255}, {1, 1, 0}, {9, 5, 255}};
    for (const auto& p : probes)
        EXPECT_EQ(round[size_t(p[1]) * 10 + p[0]], p[2]) << p[0] << "," << p[1];

    // Edge 50 at 20: a 10 x 10 core averaged over a 10 x 10 box.
    const std::vector<u8> soft = EraserDab(20, 0, 50);
    // The core spans 5 to 14, and the box around c runs from c - 5 to c + 4. At (9, 9) the box
    // covers 4 to 13 and meets 9 x 9 core pixels, so 255 * 81 / 100 gives 206. At (14, 14) it
    // meets 6 x 6, giving 91. Results round down, and the box's share outside the dab counts as
    // zero.
    const int soft_probes[][3] = {{10, 10, 255}, {0, 0, 0}, {5, 5, 63}, {10, 5, 127}, {10, 0, 0}, {9, 9, 206},
                                  {14, 14, 91}, {15, 15, 63}};
    for (const auto& p : soft_probes)
        EXPECT_EQ(soft[size_t(p[1]) * 20 + p[0]], p[2]) << p[0] << "," << p[1];
}

// ---- eraser modes ------------------------------------------------------------------------

TEST(EraserModes, GreyTable)
{
    // The live pixel starts at 100 in every row. Going back to the snapshot rounds down, while
    // blending towards paint or paper adds 127 and so rounds to nearest. The two conditional modes
    // leave 100 when the snapshot is not exactly the colour they replace.
    struct Case {
        int mode;
        u8 snapshot;
        int pressure;
        u8 weight;
        int expect;
    } cases[] = {
        {kEraseLastAction, 50, 255, 255, 60},   // (100*55 + 50*200) / 255
        {kEraseToPaper, 50, 255, 255, 218},     // (250*200 + 100*55 + 127) / 255
        {kEraseToPaint, 50, 255, 255, 29},      // (10*200 + 100*55 + 127) / 255
        {kErasePaintToPaper, 50, 255, 255, 100},
        {kErasePaintToPaper, 10, 255, 255, 218},
        {kErasePaperToPaint, 50, 255, 255, 100},
        {kErasePaperToPaint, 250, 255, 255, 29},
        {kEraseToPaper, 50, 128, 255, 159},     // weight 200*128/255 = 100
        {kEraseToPaper, 50, 255, 128, 159},     // weight 200*128/255 = 100
        {kEraseToPaper, 50, 255, 0, 100},       // unselected
        {kEraseToPaper, 50, 0, 255, 100},       // no pressure: (100*255 + 127) / 255
    };
    const u8 dab[1] = {200};
    for (const Case& c : cases) {
        TestImage live(pixel::kGrey, 3, 3, 100), snap(pixel::kGrey, 3, 3, c.snapshot);
        UniformMask sel(0, 0, 3, 3, c.weight);
        EraseJob job;
        job.dab = dab;
        // Right and bottom are exclusive, so this rectangle is the single pixel (1, 1) and needs
        // just one dab weight.
        job.dabRect = Rect{1, 1, 2, 2};
        job.mode = c.mode;
        job.pressure = c.pressure;
        // Grey images take their paint and paper values from the index fields, used directly as
        // grey levels.
        job.paintIndex = 10, job.paperIndex = 250;
        // The snapshot comes before the live image. Swapped arguments could still compile, but the
        // dab would then change the snapshot.
        EraseDab(snap.view, live.view, sel.mask, job);
        EXPECT_EQ(*live.at(1, 1), c.expect) << "mode " << c.mode << " snapshot " << int(c.snapshot) << " pressure "
                                            << c.pressure << " weight " << int(c.weight);
        EXPECT_EQ(*live.at(0, 1), 100);   // outside the dab
    }
}

TEST(EraserModes, TruecolorComparesTheSnapshotNotTheLiveImage)
{
    // These colours are listed red, green, blue, while the pixel bytes below run blue, green, red.
    const RGB3 paint = {10, 20, 30}, paper = {250, 240, 230};
    // Columns: snapshot = paint colour (live something else); snapshot one byte off
    // (live = paint colour, as if painted earlier in the stroke); snapshot = paper colour.
    const u8 snapshot[3][3] = {{30, 20, 10}, {30, 20, 11}, {230, 240, 250}};
    const u8 live[3][3] = {{1, 2, 3}, {30, 20, 10}, {4, 5, 6}};
    // The middle column is the telling one. Its live pixel equals the paint colour, yet erasing
    // paint to paper leaves it alone because its snapshot differs in one byte. The match is exact,
    // with no tolerance.
    struct Case {
        int mode;
        u8 expect[3][3];
    } cases[] = {
        {kErasePaintToPaper, {{230, 240, 250}, {30, 20, 10}, {4, 5, 6}}},
        {kErasePaperToPaint, {{1, 2, 3}, {30, 20, 10}, {30, 20, 10}}},
        {kEraseLastAction, {{30, 20, 10}, {30, 20, 11}, {230, 240, 250}}},
        {kEraseToPaint, {{30, 20, 10}, {30, 20, 10}, {30, 20, 10}}},
    };
    const u8 dab[3] = {255, 255, 255};
    for (const Case& c : cases) {
        TestImage img(pixel::kTrue, 3, 1, 0), snap(pixel::kTrue, 3, 1, 0);
        for (int x = 0; x < 3; ++x)
            for (int b = 0; b < 3; ++b) {
                img.at(x, 0, 3)[b] = live[x][b];
                snap.at(x, 0, 3)[b] = snapshot[x][b];
            }
        // Pressure and selection stay at their defaults. With dab weights of 255 the expected
        // bytes are exact replacements, so the default pressure has to be full.
        EraseJob job;
        job.dab = dab;
        job.dabRect = Rect{0, 0, 3, 1};
        job.mode = c.mode;
        job.paint = paint, job.paper = paper;
        EraseDab(snap.view, img.view, StrokeMask(), job);
        for (int x = 0; x < 3; ++x)
            for (int b = 0; b < 3; ++b)
                EXPECT_EQ(img.at(x, 0, 3)[b], c.expect[x][b]) << "mode " << c.mode << " x " << x << " byte " << b;
    }
}

TEST(EraserModes, PalettedKindsNeedFullSelectionAndMoreThanHalfPressure)
{
    struct Case {
        int kind, mode, pressure;
        u8 weight;
        int snapshotIndex;
        int expect;   // index at the dab's pixel (live starts at 1)
    } cases[] = {
        {pixel::kPal8, kEraseToPaper, 128, 255, 0, 1},   // 255*128/255 = 128 is not above 128
        {pixel::kPal8, kEraseToPaper, 129, 255, 0, 9},
        {pixel::kPal8, kEraseToPaper, 255, 254, 0, 1},
        {pixel::kPal8, kEraseLastAction, 255, 255, 5, 5},
        {pixel::kPal4, kErasePaintToPaper, 255, 255, 2, 9},
        {pixel::kPal4, kErasePaintToPaper, 255, 255, 3, 1},
        {pixel::kPal4, kErasePaperToPaint, 255, 255, 9, 2},
        {pixel::kBW, kEraseLastAction, 255, 255, 0, 0},
        {pixel::kBW, kEraseToPaint, 255, 255, 1, 0},
    };
    // With a full dab weight, pressure alone decides whether the threshold is passed: 255 * 129 /
    // 255 = 129 is above 128 and paints.
    const u8 dab[1] = {255};
    for (const Case& c : cases) {
        const int bits = pixel::BitsOfKind(c.kind);
        TestImage img(c.kind, 9, 1, 0), snap(c.kind, 9, 1, 0);
        for (int x = 0; x < 9; ++x) {
            pixel::SetSample(img.view.Row(0), bits, x, 1);
            pixel::SetSample(snap.view.Row(0), bits, x, c.snapshotIndex);
        }
        UniformMask sel(0, 0, 9, 1, c.weight);
        EraseJob job;
        job.dab = dab;
        // Pixel 5 shares its byte with pixel 4 in the four-bit kind, and with both neighbours in
        // the one-bit kind. Writing it must keep the other bits of that byte.
        job.dabRect = Rect{5, 0, 6, 1};
        job.mode = c.mode;
        job.pressure = c.pressure;
        // One-bit images have only the indices 0 and 1, so paint and paper take those. Live pixels
        // start at 1, which is also the paper index there, so the two one-bit rows expect 0 to
        // make a change visible.
        job.paintIndex = c.kind == pixel::kBW ? 0 : 2;
        job.paperIndex = c.kind == pixel::kBW ? 1 : 9;
        EraseDab(snap.view, img.view, sel.mask, job);
        EXPECT_EQ(pixel::GetSample(img.view.Row(0), bits, 5), c.expect) << "kind " << c.kind << " mode " << c.mode;
        // The neighbours must still hold their starting index, which catches a write that replaces
        // a whole packed byte.
        EXPECT_EQ(pixel::GetSample(img.view.Row(0), bits, 4), 1);
        EXPECT_EQ(pixel::GetSample(img.view.Row(0), bits, 6), 1);
    }
}

TEST(EraserModes, ASnapshotOfAnotherSizeOrKindIsNeverRead)
{
    const u8 dab[4] = {255, 255, 255, 255};
    struct Case {
        // Each snapshot differs from the live image in one respect: width, height or kind. The
        // 8-bit paletted one has the same size and bytes per pixel as the grey image, so only its
        // kind can rule it out.
        int kind, w, h;
    } snapshots[] = {{pixel::kGrey, 2, 3}, {pixel::kGrey, 3, 2}, {pixel::kPal8, 3, 3}};
    for (const Case& s : snapshots)
        for (int mode = 0; mode < kEraseModes; ++mode) {
            // The snapshot's fill equals the paint index. If it were read, restoring would give 10
            // and erasing paint to paper would give 250, both different from the untouched 100.
            TestImage live(pixel::kGrey, 3, 3, 100), snap(s.kind, s.w, s.h, 10);
            EraseJob job;
            job.dab = dab;
            job.dabRect = Rect{0, 0, 2, 2};
            job.mode = mode;
            job.paintIndex = 10, job.paperIndex = 250;
            EraseDab(snap.view, live.view, StrokeMask(), job);
            // Only the modes that need no snapshot paint.
            const int expect = mode == kEraseToPaper ? 250 : mode == kEraseToPaint ? 10 : 100;
            // The pixel (1, 1) lies inside even the smaller snapshots, so this shows that a
            // mismatched snapshot is refused as a whole, not just where it falls short of the
            // image.
            EXPECT_EQ(*live.at(1, 1), expect) << "mode " << mode << " snapshot " << s.kind << " " << s.w << "x" << s.h;
        }
}

}  // namespace
