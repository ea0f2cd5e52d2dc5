// Identities over the five image kinds at odd widths, each a cheap catch for scrambled
// rows, lost bits at byte edges and palettes dropped on the way: flip twice (wendle), turn
// by a quarter four times (the named tools' rotation), invert twice (through the pixel
// core's row runs), crop to the whole image (brisko) and merge through an empty selection.
#include "toolfixture.h"

#include "masked_merge.h"
#include "pixel/rows.h"
#include "win/fragment.h"
#include "win/image_ref.h"

#include <cstring>

namespace {

using tooltest::FixtureValue;
using tooltest::kAllKinds;
using tooltest::KindName;
using tooltest::Pixel;

// Odd widths put pixels into partial bytes at the row's end (and 1 x 1 has nothing else).
const int kSizes[][2] = {{13, 7}, {31, 3}, {1, 1}};

// Each call builds a new image with the same content, so a test can change one copy and compare it
// with another.
win::ImageRef Fixture(int kind, int w, int h) { return win::ImageRef(tooltest::MakeFixture(kind, w, h)); }

std::string CaseName(int kind, int w, int h)
{
    return KindName(kind) + " " + std::to_string(w) + " x " + std::to_string(h);
}

// Same kind, size, palette and pixels (read back independently of the code under test).
void ExpectSameImage(WA* got, WA* want)
{
    // The kind and size checks are fatal and come first, because the loops below read both images
    // over the size of want.
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(got->m_nKind, want->m_nKind);
    ASSERT_EQ(got->GetW(), want->GetW());
    ASSERT_EQ(got->GetH(), want->GetH());
    // Counts every wrong pixel but prints only the first five, so a scrambled image doesn't flood
    // the log.
    int wrong = 0;
    for (int y = 0; y < want->GetH(); ++y)
        for (int x = 0; x < want->GetW(); ++x)
            if (Pixel(got, x, y) != Pixel(want, x, y) && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << Pixel(got, x, y) << " not " << Pixel(want, x, y);
    EXPECT_EQ(wrong, 0);
    if (want->m_nKind != WA_KIND_TRUE) {
        // Grey images take the 256 branch along with the 8-bit paletted ones; truecolor is left
        // out of the palette check.
        const int entries = want->m_nKind == WA_KIND_BW ? 2 : want->m_nKind == WA_KIND_PAL4 ? 16 : 256;
        EXPECT_EQ(0, memcmp(got->Palette(), want->Palette(), sizeof(PALETTEENTRY) * size_t(entries))) << "palette";
    }
}

class Identity : public tooltest::ToolTest {
protected:
    // Flips the image in place and returns the tool's result, or -1 if the tool could not be
    // created. The checks are EXPECT because gtest's ASSERT works only in functions returning
    // void. Parameters are passed by address, and the locals behind them live until the tool has
    // run and been deleted.
    int Flip(WA* image, LPFRG selection, int horizontal, int vertical)
    {
        QNINST t = Create("Flip");
        EXPECT_NE(t, nullptr) << ErrorText();
        if (!t)
            return -1;
        int mode = 2;
        EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_INIMAGE, 0, &image), QN_OK);
        EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_FRAGMENT, 0, &selection), QN_OK);
        EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_MODE, 0, &mode), QN_OK);
        EXPECT_EQ(QNSetParameter(site(), t, 0, 0, &horizontal), QN_OK);
        EXPECT_EQ(QNSetParameter(site(), t, 1, 0, &vertical), QN_OK);
        const int r = QNToolExecute(site(), t, 1, 2);
        Delete(t);
        return r;
    }
};

TEST_F(Identity, FlipTwiceGivesTheImageBack)
{
    const int flips[][2] = {{1, 0}, {0, 1}, {1, 1}};
    for (int kind : kAllKinds)
        for (const auto& size : kSizes)
            for (const auto& f : flips) {
                const int w = size[0], h = size[1];
                SCOPED_TRACE(CaseName(kind, w, h) + " flip " + std::to_string(f[0]) + std::to_string(f[1]));
                // One copy is flipped twice, the other stays untouched as the reference.
                win::ImageRef image = Fixture(kind, w, h), original = Fixture(kind, w, h);
                QNRect whole{0, 0, w, h};
                win::Fragment selection(CreateRectFrg(&whole, FALSE));
                ASSERT_EQ(Flip(image.get(), selection.get(), f[0], f[1]), QN_OK) << ErrorText();
                // A flip along a side of length 1 moves nothing, so 1 x 1 images skip this check.
                if ((f[0] && w > 1) || (f[1] && h > 1)) {
                    // The first flip must move something, or the identity proves nothing.
                    const int x = f[0] ? 0 : w - 1, y = f[1] ? 0 : h - 1;
                    // For 13 x 7 flipped horizontally, x is 0 and y is 6, and the pixel there must
                    // now hold the fixture's value from 12,6. With both flips, 0,0 must hold the
                    // value from 12,6.
                    EXPECT_EQ(Pixel(image.get(), x, y), FixtureValue(kind, f[0] ? w - 1 : x, f[1] ? h - 1 : y));
                }
                ASSERT_EQ(Flip(image.get(), selection.get(), f[0], f[1]), QN_OK) << ErrorText();
                ExpectSameImage(image.get(), original.get());
            }
}

TEST_F(Identity, FourQuarterTurnsGiveTheImageBack)
{
    // The library has to be added before the loop, as ImageRotate is looked up by name among the
    // tools the site knows.
    ASSERT_EQ(QNAddToolLibrary(site(), (qdtest::BinDir() + "\\Qdnamed.dll").c_str()), QN_OK) << ErrorText();
    for (int kind : kAllKinds)
        for (const auto& size : kSizes) {
            const int w = size[0], h = size[1];
            SCOPED_TRACE(CaseName(kind, w, h));
            win::ImageRef original = Fixture(kind, w, h);
            win::ImageRef turned = Fixture(kind, w, h);
            for (int i = 0; i < 4; ++i) {
                WA* next = nullptr;
                ASSERT_EQ(RunForNewImage("ImageRotate", turned.get(), [&](QNINST t) {
                    // The angle counts in hundredths of a degree, so 9000 is a quarter turn.
                    DWORD angle = 9000, paper = 0;
                    EXPECT_EQ(QNSetParameter(site(), t, 0, 0, &angle), QN_OK);
                    EXPECT_EQ(QNSetParameter(site(), t, 1, 0, &paper), QN_OK);
                }, &next), QN_OK) << ErrorText();
                // The previous image is the tool's input, so it is released only now that the run
                // is over. The holder takes over the new image for the next turn.
                turned.reset(next);
                ASSERT_TRUE(turned);
                // Each turn swaps the sides: a 13 x 7 image becomes 7, 13, 7 and 13 wide for i
                // from 0 to 3.
                ASSERT_EQ(turned->GetW(), i % 2 ? w : h) << "turn " << i;
            }
            ExpectSameImage(turned.get(), original.get());
        }
}

// The negative of every pixel: each sample turned round within its bits.
void Invert(WA* image)
{
    const pixel::ImageView v = win::ViewOf(image);
    // One buffer sized for a full row serves all rows.
    std::vector<uint8_t> run(pixel::UnpackedBytes(v.kind, v.width));
    // The highest sample value: 255 for each byte of a truecolor pixel, otherwise 1, 15 or 255 for
    // 1, 4 or 8 bits.
    const int top = v.kind == pixel::kTrue ? 255 : (1 << pixel::BitsOfKind(v.kind)) - 1;
    pixel::ForEachRow(v, pixel::WholeRect(v), [&](uint8_t* row, int, int x, int n) {
        pixel::UnpackRow(v.kind, row, x, n, run.data());
        // Inverting the whole buffer is right only because the rectangle spans the full width, so
        // each run fills it. A narrower rectangle would need the loop limited to n pixels.
        for (uint8_t& s : run)
            s = uint8_t(top - s);
        pixel::PackRow(v.kind, run.data(), n, row, x);
    });
}

TEST(IdentityRows, InvertTwiceGivesTheSameBytes)
{
    for (int kind : kAllKinds)
        for (const auto& size : kSizes) {
            const int w = size[0], h = size[1];
            SCOPED_TRACE(CaseName(kind, w, h));
            win::ImageRef image = Fixture(kind, w, h);
            // Counted with the stored row length, not the width, so the comparison also covers the
            // padding bytes.
            const size_t bytes = size_t(image->m_nBytesPerRow) * size_t(h);
            std::vector<uint8_t> before(image->RowBits(0), image->RowBits(0) + bytes);
            Invert(image.get());
            // Here a truecolor pixel is one 24-bit number. Subtracting it from 0xFFFFFF inverts
            // each byte separately, since no byte can borrow from the next.
            const int top = kind == WA_KIND_TRUE ? 0xFFFFFF : (1 << WABitsOfKind(kind)) - 1;
            // Checks the first inversion by itself, because an Invert that did nothing would also
            // give the same bytes after two calls.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(Pixel(image.get(), x, y), top - FixtureValue(kind, x, y)) << x << "," << y;
            Invert(image.get());
            EXPECT_EQ(0, memcmp(image->RowBits(0), before.data(), bytes)) << "row padding included";
        }
}

TEST_F(Identity, CropToTheWholeImageGivesTheImage)
{
    for (int kind : kAllKinds)
        for (const auto& size : kSizes) {
            const int w = size[0], h = size[1];
            SCOPED_TRACE(CaseName(kind, w, h));
            win::ImageRef image = Fixture(kind, w, h);
            QNRect whole{0, 0, w, h};
            WA* out = nullptr;
            ASSERT_EQ(RunForNewImage("Clip_image", image.get(), [&](QNINST t) {
                EXPECT_EQ(QNSetParameter(site(), t, 0, 0, &whole), QN_OK);
            }, &out), QN_OK) << ErrorText();
            // The tool hands back a new image, and the holder takes over its reference.
            win::ImageRef result(out);
            ExpectSameImage(result.get(), image.get());
        }
}

TEST(IdentityMerge, AnEmptySelectionLeavesTheBaseAsItWas)
{
    for (int kind : kAllKinds)
        for (const auto& size : kSizes) {
            const int w = size[0], h = size[1];
            SCOPED_TRACE(CaseName(kind, w, h));
            win::ImageRef base = Fixture(kind, w, h), processed = Fixture(kind, w, h);
            // The highest sample value is odd, so no sample equals its own negative. The two
            // images therefore differ at every pixel, and a single one leaking through the merge
            // would show.
            Invert(processed.get());
            const size_t bytes = size_t(base->m_nBytesPerRow) * size_t(h);
            std::vector<uint8_t> before(base->RowBits(0), base->RowBits(0) + bytes);
            // Both degrees run on the same base without a reset, which works because the first
            // merge must already have left it unchanged.
            for (int degree : {0, 5}) {
                win::Fragment none(CreateEmptyFrg(0));
                CMaskedMerge merge{};
                EXPECT_TRUE(merge.Merge(base.get(), processed.get(), none.get(), degree));
                EXPECT_EQ(0, memcmp(base->RowBits(0), before.data(), bytes)) << "edge hiding " << degree;
            }
        }
}

}  // namespace
