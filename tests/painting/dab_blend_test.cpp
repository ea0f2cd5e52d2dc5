// The brush engine's plain dab: the colour blended into truecolor pixels by the stroke's
// weights; images of the other kinds are left as they are.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dab_blend.h"

namespace {

TEST(PlainDab, TruecolorPixelsBlendByWeightInsideTheRectangleOnly)
{
    const int w = 4, h = 3;
    std::vector<uint8_t> bits(pixel::RowBytes(pixel::kTrue, w) * h, 100);
    const pixel::ImageView view = pixel::PackedView(bits.data(), pixel::kTrue, w, h);
    // Weights by column: 255, 128, 0; the rectangle reaches past the image's right edge.
    const uint8_t weightOf[3] = {255, 128, 0};
    BlendColour(view, pixel::Rect{1, 1, 10, 1}, pixel::Rgb{250, 0, 50}, [&](int y, int x0, int x1, uint8_t* out) {
        EXPECT_EQ(1, y);
        for (int x = x0; x < x1; ++x)
            out[x - x0] = weightOf[(x - 1) % 3];
    });
    const uint8_t* row = view.Row(1);
    EXPECT_EQ(100, row[0]);                          // column 0 lies outside
    EXPECT_EQ(50, row[3]);                           // blue of column 1 at weight 255
    EXPECT_EQ(250, row[5]);                          // red
    EXPECT_EQ((50 * 128 + 100 * 127) / 255, row[6]);  // column 2 at 128: truncating division
    EXPECT_EQ((250 * 128 + 100 * 127) / 255, row[8]);
    EXPECT_EQ(100, row[9]);                          // column 3 at weight 0
    for (int y : {0, 2})
        for (int i = 0; i < w * 3; ++i)
            EXPECT_EQ(100, view.Row(y)[i]) << y << "," << i;
}

TEST(PlainDab, ImagesOfTheOtherKindsAreLeftAlone)
{
    // The rows of these kinds are narrower than three bytes a pixel: nothing may be written.
    for (int kind : {pixel::kBW, pixel::kPal4, pixel::kPal8, pixel::kGrey}) {
        std::vector<uint8_t> bits(pixel::RowBytes(kind, 5) * 2 + 16, 7);
        const pixel::ImageView view = pixel::PackedView(bits.data(), kind, 5, 2);
        BlendColour(view, pixel::Rect{0, 0, 5, 2}, pixel::Rgb{1, 2, 3},
                    [](int, int x0, int x1, uint8_t* out) { std::fill(out, out + (x1 - x0), uint8_t(255)); });
        for (uint8_t b : bits)
            EXPECT_EQ(7, b) << "kind " << kind;
    }
}

}  // namespace
