// The drag image's row functions and geometry: weights, blends and index copies at odd
// starting columns, and where a dropped picture lands at 1:1, 1:3 and 1:32.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "drag_rows.h"
#include "qdxform.h"

namespace {

TEST(DragRows, CoverageHalvesToWeightsOfAtMost128)
{
    const struct {
        uint8_t coverage, weight;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {127, 64}, {128, 64}, {254, 127}, {255, 128}};
    for (const auto& c : cases)
        EXPECT_EQ(drag::HalfWeight(c.coverage), c.weight) << int(c.coverage);
    std::vector<uint8_t> run = {255, 0, 1, 200};
    drag::HalveWeights(run.data(), run.size());
    EXPECT_EQ(run, (std::vector<uint8_t>{128, 0, 1, 100}));
}

TEST(DragRows, BlendsWeighTheDestinationAgainstThePicture)
{
    // Destination pixels 3 and 4 receive picture pixels 1 and 2.
    const uint8_t mask[4] = {0, 128, 1, 128};
    std::vector<uint8_t> dst(5 * 3, 200);
    const uint8_t pic[4 * 3] = {9, 9, 9, 10, 20, 30, 100, 0, 255, 7, 7, 7};
    drag::Blend24(dst.data(), pic, mask, 3, 1, 2);
    // Weight 128 gives the picture pixel unchanged, weight 1 of 128 barely moves it.
    EXPECT_EQ(std::vector<uint8_t>(dst.begin() + 9, dst.begin() + 12), (std::vector<uint8_t>{10, 20, 30}));
    EXPECT_EQ(dst[12], (200 * 127 + 100) >> 7);
    EXPECT_EQ(dst[13], (200 * 127 + 0) >> 7);
    EXPECT_EQ(dst[14], (200 * 127 + 255) >> 7);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(dst[i], 200) << i;

    uint8_t grey[4] = {50, 50, 50, 50};
    const uint8_t index[4] = {0, 250, 10, 0};
    const uint8_t weights[4] = {0, 64, 128, 0};
    drag::BlendGrey(grey, index, weights, 0, 0, 4);
    EXPECT_EQ(grey[0], 50);
    EXPECT_EQ(grey[1], (64 * 50 + 250 * 64) >> 7);
    EXPECT_EQ(grey[2], 10);
    EXPECT_EQ(grey[3], 50);
}

TEST(DragRows, PalettedKindsTakeTheIndexWhereverTheWeightIsNotZero)
{
    const uint8_t weights[12] = {0, 1, 128, 0, 5, 5, 0, 9, 9, 9, 0, 1};
    uint8_t bytes[6] = {1, 1, 1, 1, 1, 1};
    const uint8_t pic[12] = {90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101};
    drag::CopyIndex(bytes, pic, weights, 1, 2, 4);   // weights 128, 0, 5, 5
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 6), (std::vector<uint8_t>{1, 92, 1, 94, 95, 1}));

    // Nibbles: picture from its odd column 1 into the destination's even column 4 and the
    // other way round; neighbours keep their nibbles.
    const struct {
        int dstX, picX;
        std::vector<uint8_t> want;
    } nibbles[] = {
        {4, 1, {0xFF, 0xFF, 0x23, 0xF5, 0xFF}},   // pic 2,3,4,5 with weights 1,128,0,5
        {3, 2, {0xFF, 0xF3, 0xF5, 0x6F, 0xFF}},   // pic 3,4,5,6 with weights 128,0,5,5
    };
    const uint8_t picNibbles[5] = {0x12, 0x34, 0x56, 0x78, 0x9A};   // pixels 1, 2, 3, ...
    for (const auto& c : nibbles) {
        uint8_t row[5] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        drag::CopyNibbles(row, picNibbles, weights, c.dstX, c.picX, 4);
        EXPECT_EQ(std::vector<uint8_t>(row, row + 5), c.want) << c.dstX << "," << c.picX;
    }

    // Bits: picture all ones from column 3 into a zero row at column 5, across a byte;
    // weights 0 leave their bit, the byte after the run stays 0.
    const uint8_t ones[3] = {0xFF, 0xFF, 0xFF};
    uint8_t row[3] = {0, 0, 0};
    drag::CopyBits(row, ones, weights, 5, 3, 8);   // weights 0,5,5,0,9,9,9,0
    // Columns 6, 7, 9, 10, 11 set.
    EXPECT_EQ(row[0], 0x03);
    EXPECT_EQ(row[1], 0x70);
    EXPECT_EQ(row[2], 0x00);
    // And ones cleared the same way.
    uint8_t full[3] = {0xFF, 0xFF, 0xFF};
    const uint8_t zeros[3] = {0, 0, 0};
    drag::CopyBits(full, zeros, weights, 5, 3, 8);
    EXPECT_EQ(full[0], 0xFC);
    EXPECT_EQ(full[1], 0x8F);
    EXPECT_EQ(full[2], 0xFF);
}

TEST(DragRows, IndexesPackAtTheirOwnColumn)
{
    const uint8_t idx[5] = {3, 0, 15, 1, 2};
    uint8_t nib[4] = {};
    drag::PackIndexes(4, idx, 5, nib, 3);
    EXPECT_EQ(std::vector<uint8_t>(nib, nib + 4), (std::vector<uint8_t>{0x00, 0x03, 0x0F, 0x12}));
    uint8_t bits[2] = {};
    drag::PackIndexes(1, idx, 5, bits, 6);   // nonzero indexes set their bit
    EXPECT_EQ(bits[0], 0x02);
    EXPECT_EQ(bits[1], 0xE0);
}

TEST(DragGeometry, ScreenFrameIsCutToTheImageArea)
{
    // 9 x 6 picture at (50, 40): 4 columns left of x, 2 rows above y.
    drag::Frame f = drag::FrameAt(50, 40, 9, 6, 0, 0, 200, 100);
    EXPECT_EQ(f.left, 46);
    EXPECT_EQ(f.top, 38);
    EXPECT_EQ(f.right, 55);
    EXPECT_EQ(f.bottom, 44);
    EXPECT_EQ(f.srcLeft, 0);
    EXPECT_EQ(f.srcRight, 9);
    // Cut at the area's left and top edges: the source starts inside the picture.
    f = drag::FrameAt(12, 11, 9, 6, 10, 10, 200, 100);
    EXPECT_EQ(f.left, 10);
    EXPECT_EQ(f.srcLeft, 2);
    EXPECT_EQ(f.top, 10);
    EXPECT_EQ(f.srcTop, 1);
    EXPECT_EQ(f.srcRight, 9);
    EXPECT_EQ(f.srcBottom, 6);
    EXPECT_TRUE(drag::FrameAt(300, 40, 9, 6, 0, 0, 200, 100).empty());
    EXPECT_TRUE(drag::FrameAt(50, 40, 0, 0, 0, 0, 200, 100).empty());
}

// A view showing a w x h image at num:den with the image's top-left at window (ox, oy).
QDXFORM ViewMapping(int w, int h, int num, int den, int ox, int oy)
{
    const RECT window = {ox, oy, ox + int(1LL * num * w / den), oy + int(1LL * num * h / den)};
    const RECT image = {0, h, w, 0};
    return QDXFORM(window, image);
}

TEST(DragGeometry, DropIsPlacedByTheCentreAtThePicturesOwnSize)
{
    struct Case {
        int num, den;
        POINT click;      // window point
        POINT centre;     // the image pixel it shows (rows from the bottom); x < 0: not fixed here
        int w, h;         // picture
        drag::Placement want;
    } cases[] = {
        // 1:1: window row 30 is image row 100 - 30 - 1 = 69.
        {1, 1, {40, 30}, {40, 69}, 9, 6, {36, 66, 45, 72, 0, 0}},
        // 1:3: the window is 33 pixels; window pixel 10 shows image pixel 31 (and row 68).
        {1, 3, {10, 10}, {31, 68}, 20, 12, {21, 62, 41, 74, 0, 0}},
        // Cut at the image's left and bottom edges.
        {1, 1, {1, 98}, {1, 1}, 9, 6, {0, 0, 6, 4, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.num) + ":" + std::to_string(c.den));
        const QDXFORM xf = ViewMapping(100, 100, c.num, c.den, 0, 0);
        POINT p = c.click;
        ASSERT_TRUE(xf.XForm(&p, QDXF_POINT));
        EXPECT_EQ(p.x, c.centre.x);
        EXPECT_EQ(p.y, c.centre.y);
        const drag::Placement got = drag::PlaceAtCentre(p.x, p.y, c.w, c.h, 100, 100);
        EXPECT_EQ(got.left, c.want.left);
        EXPECT_EQ(got.top, c.want.top);
        EXPECT_EQ(got.right, c.want.right);
        EXPECT_EQ(got.bottom, c.want.bottom);
        EXPECT_EQ(got.sx, c.want.sx);
        EXPECT_EQ(got.sy, c.want.sy);
    }
    // 1:32: a 20 x 6 picture has no screen copy at all (20 / 32 pixels), yet the drop
    // writes all of it around the pixel the click shows.
    EXPECT_EQ(drag::ScreenExtent(20, 32.0), 0);
    EXPECT_EQ(drag::ScreenExtent(20, 3.0), 6);
    const QDXFORM zoomedOut = ViewMapping(640, 640, 1, 32, 0, 0);
    POINT p = {10, 10};
    ASSERT_TRUE(zoomedOut.XForm(&p, QDXF_POINT));
    EXPECT_GE(p.x, 320);
    EXPECT_LT(p.x, 352);
    const drag::Placement got = drag::PlaceAtCentre(p.x, p.y, 20, 6, 640, 640);
    EXPECT_EQ(got.left, p.x - 10);
    EXPECT_EQ(got.right - got.left, 20);
    EXPECT_EQ(got.top, p.y - 3);
    EXPECT_EQ(got.bottom - got.top, 6);
    EXPECT_TRUE(drag::PlaceAtCentre(300, 300, 9, 6, 100, 100).empty());
}

}  // namespace
