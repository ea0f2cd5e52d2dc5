// The text overlay's pixel work: the shadow's rectangle, mask and blur, the composite in
// every image kind, the coverage read from the drawn text, and putting the image back
// under the overlay. Expected values are worked out by hand from the weights.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "text_rows.h"

namespace {

using overlay::Rect;

struct Image {
    Image(int kind, int w, int h, uint8_t fill)
        : bits(pixel::RowBytes(kind, w) * size_t(h), fill), view(pixel::PackedView(bits.data(), kind, w, h))
    {
    }
    std::vector<uint8_t> bits;
    pixel::ImageView view;
    int Sample(int x, int y) const { return pixel::GetSample(view.Row(y), pixel::BitsOfKind(view.kind), x); }
    const uint8_t* Rgb(int x, int y) const { return view.Row(y) + 3 * x; }
};

TEST(TextShadow, RectangleGrowsBySmoothingAndMovesByTheShift)
{
    const Rect text{10, 20, 30, 28};
    const Rect s = overlay::ShadowRect(text, 3, 3, -3);
    EXPECT_EQ(10 - 1 + 3, s.left);
    EXPECT_EQ(20 - 1 - 3, s.top);     // y counts upward: -3 is three rows down
    EXPECT_EQ(30 + 2 + 3, s.right);
    EXPECT_EQ(28 + 2 - 3, s.bottom);
    const Rect u = overlay::Union(text, s);
    EXPECT_EQ(10, u.left);
    EXPECT_EQ(16, u.top);
    EXPECT_EQ(35, u.right);
    EXPECT_EQ(28, u.bottom);
}

TEST(TextShadow, BlurWeightsWorkedByHand)
{
    // Smoothing 50: A = 8 * 50 / 99 = 4, half the weight to the neighbour. One row: the
    // forward pass gives 0 0 128 64 32, the backward pass 22 44 88 48 32.
    std::vector<uint8_t> row = {0, 0, 255, 0, 0};
    overlay::BlurShadow(row.data(), 5, 1, 50);
    EXPECT_EQ((std::vector<uint8_t>{22, 44, 88, 48, 32}), row);

    // One column: down 0 128 64, then up from row 1 only; row 0 keeps its value.
    std::vector<uint8_t> column = {0, 255, 0};
    overlay::BlurShadow(column.data(), 1, 3, 50);
    EXPECT_EQ((std::vector<uint8_t>{0, 96, 64}), column);

    // Smoothing 0 and 1 leave the mask sharp; a flat mask stays flat at every strength.
    for (int s : {0, 1}) {
        std::vector<uint8_t> m = {0, 255, 0, 255};
        overlay::BlurShadow(m.data(), 2, 2, s);
        EXPECT_EQ((std::vector<uint8_t>{0, 255, 0, 255}), m) << s;
    }
    for (int s : {2, 50, 99, 1000}) {
        std::vector<uint8_t> full(12, 255), empty(12, 0);
        overlay::BlurShadow(full.data(), 4, 3, s);
        overlay::BlurShadow(empty.data(), 4, 3, s);
        EXPECT_EQ(std::vector<uint8_t>(12, 255), full) << s;
        EXPECT_EQ(std::vector<uint8_t>(12, 0), empty) << s;
    }
    // Smoothing 99: A = 8, the neighbour alone; the forward pass carries the first pixel.
    std::vector<uint8_t> carry = {200, 0, 0};
    overlay::BlurShadow(carry.data(), 3, 1, 99);
    EXPECT_EQ((std::vector<uint8_t>{200, 200, 200}), carry);
}

TEST(TextShadow, MaskPlacedInsideTheGrownRectangle)
{
    const uint8_t coverage[2 * 2] = {255, 10, 20, 30};   // rows from the bottom
    for (int smooth : {0, 1}) {
        // Grown by 0 on the lower left and 1 on the upper right: 3 x 3, the mask at (0, 0).
        std::vector<uint8_t> shadow(9, 0);
        overlay::BuildShadowMask(coverage, 2, 2, shadow.data(), 3, 3, smooth);
        EXPECT_EQ((std::vector<uint8_t>{255, 10, 0, 20, 30, 0, 0, 0, 0}), shadow) << smooth;
    }
    // Smoothing 4: 2 in on each side of a 6 x 6 shadow, then blurred (A = 1): the centre
    // keeps most of the weight and the edges get some.
    std::vector<uint8_t> shadow(36, 0);
    const uint8_t full[4] = {255, 255, 255, 255};
    overlay::BuildShadowMask(full, 2, 2, shadow.data(), 6, 6, 4);
    EXPECT_GT(shadow[2 * 6 + 2], 150);
    EXPECT_GT(shadow[2 * 6 + 1], 0);
    EXPECT_LT(shadow[2 * 6 + 1], shadow[2 * 6 + 2]);
}

// A 2 x 2 text at (1, 1): coverage 255 and 128 in its lower row, 0 and 127 above.
const uint8_t kCoverage[4] = {255, 128, 0, 127};

overlay::CompositeJob TextJob()
{
    overlay::CompositeJob job;
    job.text = Rect{1, 1, 3, 3};
    job.affected = job.text;
    job.coverage = kCoverage;
    job.maskW = job.maskH = 2;
    job.paint = pixel::Rgb{200, 100, 50};
    return job;
}

TEST(TextComposite, TruecolorMixesByCoverage)
{
    Image before(pixel::kTrue, 5, 4, 255), image(pixel::kTrue, 5, 4, 255);
    overlay::Composite(before.view, image.view, TextJob());
    const uint8_t* full = image.Rgb(1, 1);
    EXPECT_EQ(50, full[0]);
    EXPECT_EQ(100, full[1]);
    EXPECT_EQ(200, full[2]);
    const uint8_t* half = image.Rgb(2, 1);
    EXPECT_EQ((127 * 255 + 128 * 50) / 255, half[0]);
    EXPECT_EQ((127 * 255 + 128 * 100) / 255, half[1]);
    EXPECT_EQ((127 * 255 + 128 * 200) / 255, half[2]);
    EXPECT_EQ(255, image.Rgb(1, 2)[0]);   // coverage 0
    // Outside the affected rectangle nothing is written.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            if (x < 1 || x > 2 || y < 1 || y > 2) {
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(255, image.Rgb(x, y)[c]) << x << "," << y;
            }
}

TEST(TextComposite, ShadowBlendsTheImageBeforeTheTextTowardItsColour)
{
    Image before(pixel::kTrue, 6, 5, 255), image(pixel::kTrue, 6, 5, 255);
    // The live image holds something else under the shadow: the shadow must mix with the
    // image as it was before the text, not with what is there now.
    image.view.Row(0)[3 * 4] = 0;
    overlay::CompositeJob job = TextJob();
    const uint8_t shadow[3 * 2] = {255, 128, 0, 0, 0, 0};   // at (2, 0), 3 x 2
    job.shadow = shadow;
    job.shadowRect = Rect{2, 0, 5, 2};
    job.shadowW = 3, job.shadowH = 2;
    job.shadowColour = pixel::Rgb{92, 92, 92};
    job.affected = overlay::Union(job.text, job.shadowRect);
    overlay::Composite(before.view, image.view, job);
    EXPECT_EQ(92, image.Rgb(2, 0)[0]);
    EXPECT_EQ((128 * 92 + 127 * 255) / 255, image.Rgb(3, 0)[1]);
    EXPECT_EQ(255, image.Rgb(4, 0)[0]);   // shadow 0 over the image before: white again
    // The text lies over the shadow where both are: coverage 128 at (2, 1) over shadow 0
    // there (the shadow's second row is empty), so over white.
    EXPECT_EQ((127 * 255 + 128 * 200) / 255, image.Rgb(2, 1)[2]);
}

TEST(TextComposite, GreyUsesThePaperAndPaintLevels)
{
    Image before(pixel::kGrey, 4, 3, 240), image(pixel::kGrey, 4, 3, 240);
    overlay::CompositeJob job = TextJob();
    job.paintIndex = 20;
    job.paperIndex = 100;
    const uint8_t shadow[2] = {255, 128};   // at (1, 1), 2 x 1: under the text's lower row
    job.shadow = shadow;
    job.shadowRect = Rect{1, 1, 3, 2};
    job.shadowW = 2, job.shadowH = 1;
    overlay::Composite(before.view, image.view, job);
    EXPECT_EQ(20, image.Sample(1, 1));   // full coverage over the shadow
    const int shadowed = (128 * 100 + 240 * 127) / 255;
    EXPECT_EQ((127 * shadowed + 128 * 20) / 255, image.Sample(2, 1));
    EXPECT_EQ(240, image.Sample(1, 2));
    EXPECT_EQ((128 * 240 + 127 * 20) / 255, image.Sample(2, 2));
}

TEST(TextComposite, PalettedKindsTakeTheIndexFromCoverage128)
{
    struct Case {
        int kind, paint, paper, ground;
    } cases[] = {{pixel::kBW, 1, 1, 0}, {pixel::kPal4, 9, 3, 5}, {pixel::kPal8, 200, 17, 60}};
    for (const Case& c : cases) {
        const int w = 11, h = 4;   // a width whose rows end inside a byte
        Image before(c.kind, w, h, 0), image(c.kind, w, h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                pixel::SetSample(before.view.Row(y), pixel::BitsOfKind(c.kind), x, c.ground);
                pixel::SetSample(image.view.Row(y), pixel::BitsOfKind(c.kind), x, c.ground);
            }
        overlay::CompositeJob job = TextJob();
        job.paintIndex = c.paint;
        job.paperIndex = c.paper;
        const uint8_t shadow[3] = {127, 128, 255};   // at (2, 0), 3 x 1
        job.shadow = shadow;
        job.shadowRect = Rect{2, 0, 5, 1};
        job.shadowW = 3, job.shadowH = 1;
        job.affected = overlay::Union(job.text, job.shadowRect);
        overlay::Composite(before.view, image.view, job);
        EXPECT_EQ(c.paint, image.Sample(1, 1)) << c.kind;    // 255
        EXPECT_EQ(c.paint, image.Sample(2, 1)) << c.kind;    // 128
        EXPECT_EQ(c.ground, image.Sample(1, 2)) << c.kind;   // 0
        EXPECT_EQ(c.ground, image.Sample(2, 2)) << c.kind;   // 127
        EXPECT_EQ(c.ground, image.Sample(2, 0)) << c.kind;   // shadow 127
        EXPECT_EQ(c.paper, image.Sample(3, 0)) << c.kind;    // shadow 128
        EXPECT_EQ(c.paper, image.Sample(4, 0)) << c.kind;
        for (int x : {0, 5, 10})
            for (int y = 0; y < h; ++y)
                EXPECT_EQ(c.ground, image.Sample(x, y)) << c.kind << " " << x << "," << y;
    }
}

TEST(TextComposite, ClippedAtTheImageEdges)
{
    // A text hanging over the lower left corner and a shadow past the upper right one.
    Image before(pixel::kTrue, 3, 3, 255), image(pixel::kTrue, 3, 3, 255);
    overlay::CompositeJob job = TextJob();
    job.text = Rect{-1, -1, 1, 1};   // only its coverage 127 lies inside, at (0, 0)
    const uint8_t shadow[4] = {255, 255, 255, 255};
    job.shadow = shadow;
    job.shadowRect = Rect{2, 2, 4, 4};
    job.shadowW = job.shadowH = 2;
    job.affected = overlay::Union(job.text, job.shadowRect);
    overlay::Composite(before.view, image.view, job);
    EXPECT_EQ((128 * 255 + 127 * 50) / 255, image.Rgb(0, 0)[0]);
    EXPECT_EQ(92, image.Rgb(2, 2)[0]);
    EXPECT_EQ(255, image.Rgb(1, 1)[0]);
}

TEST(TextCoverage, ReadFromTheBlueBytesOfTheDrawnRows)
{
    // A 3 x 2 bitmap of 24-bit rows padded to 12 bytes: blue, green, red a pixel, green
    // and red unlike blue so that only blue counts, and padding that must not.
    const uint8_t drawnBytes[2 * 12] = {
        0,  1, 2, 255, 9, 9, 100, 7, 7, 0xEE, 0xEE, 0xEE,   // row 0
        10, 3, 3, 200, 4, 4, 55,  6, 6, 0xEE, 0xEE, 0xEE,   // row 1
    };
    std::vector<uint8_t> bytes(drawnBytes, drawnBytes + sizeof drawnBytes);
    const pixel::ImageView drawn{bytes.data(), 12, 3, 2, pixel::kTrue};
    struct Case {
        bool dark;
        std::vector<uint8_t> coverage;
    } cases[] = {
        {true, {255, 0, 155, 245, 55, 200}},   // black text on white: 255 less blue
        {false, {0, 255, 100, 10, 200, 55}},   // white text on black: blue itself
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> coverage(3 * 2 + 1, 0x77);   // one byte past the mask stays
        overlay::CoverageFromDrawn(drawn, c.dark, coverage.data());
        EXPECT_EQ(c.coverage, std::vector<uint8_t>(coverage.begin(), coverage.begin() + 6)) << c.dark;
        EXPECT_EQ(0x77, coverage[6]) << c.dark;
    }
}

TEST(TextRestore, CopiesTheBytesUnderTheAreaOnly)
{
    struct Case {
        int kind;
        Rect area;
        size_t first, last;   // bytes of each row that come back
    } cases[] = {
        {pixel::kBW, Rect{3, 1, 10, 3}, 0, 2},     // columns 3..9: bytes 0 and 1
        {pixel::kPal4, Rect{3, 1, 6, 3}, 1, 3},    // columns 3..5: bytes 1 and 2
        {pixel::kPal8, Rect{3, 1, 6, 3}, 3, 6},
        {pixel::kTrue, Rect{3, 1, 6, 3}, 9, 18},
        {pixel::kTrue, Rect{-5, -2, 2, 2}, 0, 6},  // clipped to the image
    };
    for (const Case& c : cases) {
        const int w = 20, h = 4;
        Image before(c.kind, w, h, 0xFF), image(c.kind, w, h, 0);
        overlay::RestoreArea(before.view, image.view, c.area);
        const int y0 = c.area.top < 0 ? 0 : c.area.top;
        for (int y = 0; y < h; ++y)
            for (size_t i = 0; i < pixel::RowBytes(c.kind, w); ++i) {
                const bool back = y >= y0 && y < c.area.bottom && i >= c.first && i < c.last;
                EXPECT_EQ(back ? 0xFF : 0, image.view.Row(y)[i]) << c.kind << " row " << y << " byte " << i;
            }
    }
}

}  // namespace
