// The size tool "Change_Size" run through the test host: registration, halving and
// doubling of every kind, copies at another resolution, its own messages.
#include "toolfixture.h"

#include <string.h>

namespace {

using namespace tooltest;

// Drives the "Change_Size" tool through the host interface and compares its results with pixels
// worked out beforehand. Most cases build a small image, hand it to Run and read the new image
// back with Pixel, which decodes the stored bytes without the tool's help. The size and resolution
// go in as parameters before the tool executes. A successful run gives the caller one reference,
// which an ImageRef then holds; a refused run leaves the output null and shows a box instead.
class SizeTool : public ToolTest {
protected:
    // Runs the tool as the Resize command does: "{w,h},0,xdpi,ydpi". Returns its result.
    int Run(WA* input, int w, int h, int xdpi, int ydpi, WA** result)
    {
        // The callback runs inside RunForNewImage, after the input and output parameters are set
        // and before the tool executes, so capturing the locals by reference is enough.
        return RunForNewImage("Change_Size", input, [&](QNINST t) {
            // With `keep` at 0 the tool takes w and h as given; with 1 it would derive one of them
            // from the input's shape.
            int size[2] = {w, h}, keep = 0;
            EXPECT_EQ(QNSetParameter(site(), t, 0, 0, size), QN_OK);
            EXPECT_EQ(QNSetParameter(site(), t, 1, 0, &keep), QN_OK);
            EXPECT_EQ(QNSetParameter(site(), t, 2, 0, &xdpi), QN_OK);
            EXPECT_EQ(QNSetParameter(site(), t, 3, 0, &ydpi), QN_OK);
        }, result);
    }
};

TEST_F(SizeTool, RegistersWithItsRecord)
{
    QNINST t = Create("Change_Size");
    ASSERT_NE(t, nullptr) << ErrorText();
    for (int format = 0; format < QN_FORMAT_COUNT; ++format)
        EXPECT_EQ(QNGetCapsFlags(site(), t, format), 1u) << "format " << format;
    // A dimension of 2 means the parameter is a pair of ints, which is why the tests pass and read
    // arrays of two for the size.
    EXPECT_EQ(QNGetParamDimension(site(), t, 0), 2);
    EXPECT_EQ(QNGetParamDimension(site(), t, QN_PARAM_RESULTSIZE), 2);
}

TEST_F(SizeTool, HalvingTruecolorTakesTheNearestPixels)
{
    ImageRef in(MakeFixture(WA_KIND_TRUE, 6, 4));
    // The input gets the same resolution as the request, so only the size changes in this run.
    in.get()->SetDPI(WAPackDPI(72, 72));
    WA* out = nullptr;
    ASSERT_EQ(Run(in.get(), 3, 2, 72, 72, &out), QN_OK) << ErrorText();
    // Takes over the reference before the next assertions, which may leave the test early.
    ImageRef result(out);
    ASSERT_EQ(out->GetW(), 3);
    ASSERT_EQ(out->GetH(), 2);
    // Result place (i, r) comes from source (2i + 1, 2r + 1): no averaging.
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Pixel(out, i, r), Pixel(in.get(), 2 * i + 1, 2 * r + 1)) << i << "," << r;
}

TEST_F(SizeTool, DoublingGreyAndTruecolorInterpolatesInSixteenths)
{
    // By hand: fractions 0, 4, 12, 4 (columns 0, 0, 0, 1) across and down.
    const int expected[4][4] = {{0, 40, 120, 160}, {20, 60, 140, 180}, {60, 100, 180, 220}, {80, 120, 200, 240}};
    // Result column 1 of row 0 is 0 + 160 * 4/16 = 40 and column 2 is 160 * 12/16 = 120. Column 3
    // starts from source column 1, which has no right neighbour, so it stays 160.
    const int corners[2][2] = {{0, 160}, {80, 240}};
    // Truecolor: each channel a scaled copy of the grey levels goes the same way.
    for (int kind : {WA_KIND_GRAY, WA_KIND_TRUE}) {
        SCOPED_TRACE(KindName(kind));
        ImageRef in(NewImage(kind, 2, 2));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                int v = corners[y][x];
                SetPixel(in.get(), x, y, kind == WA_KIND_GRAY ? v : (v / 2) << 16 | v << 8 | v / 4);
            }
        in.get()->SetDPI(WAPackDPI(100, 100));
        WA* out = nullptr;
        ASSERT_EQ(Run(in.get(), 4, 4, 100, 100, &out), QN_OK) << ErrorText();
        ImageRef result(out);
        for (int r = 0; r < 4; ++r)
            for (int i = 0; i < 4; ++i) {
                int e = expected[r][i];
                // Every expected level is divisible by 4, so halving and quartering lose nothing:
                // level 60 must give red 30, green 60 and blue 15.
                int want = kind == WA_KIND_GRAY ? e : (e / 2) << 16 | e << 8 | e / 4;
                EXPECT_EQ(Pixel(out, i, r), want) << i << "," << r;
            }
    }
}

TEST_F(SizeTool, DoublingPalettedImagesRepeatsIndices)
{
    for (int kind : {WA_KIND_BW, WA_KIND_PAL4, WA_KIND_PAL8}) {
        SCOPED_TRACE(KindName(kind));
        ImageRef in(MakeFixture(kind, 3, 2));
        WA* out = nullptr;
        ASSERT_EQ(Run(in.get(), 6, 4, 96, 96, &out), QN_OK) << ErrorText();
        ImageRef result(out);
        EXPECT_EQ(out->m_nKind, kind);
        // Compares the whole palette: with 4 bits per pixel, 4 bytes << 4 is 64 bytes, or 16
        // entries.
        EXPECT_EQ(memcmp(out->Palette(), in.get()->Palette(), sizeof(PALETTEENTRY) << out->m_nBitsPerPixel), 0);
        for (int r = 0; r < 4; ++r)
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(Pixel(out, i, r), Pixel(in.get(), i / 2, r / 2)) << i << "," << r;
    }
}

TEST_F(SizeTool, SameSizeOtherResolutionCopiesEveryKind)
{
    for (int kind : kAllKinds) {
        SCOPED_TRACE(KindName(kind));
        // Seven pixels end inside a byte for the 1-bit and 4-bit kinds, so partly used last bytes
        // are copied too.
        ImageRef in(MakeFixture(kind, 7, 3));
        in.get()->SetDPI(WAPackDPI(96, 96));
        WA* out = nullptr;
        ASSERT_EQ(Run(in.get(), 7, 3, 300, 150, &out), QN_OK) << ErrorText();
        ImageRef result(out);
        // The two resolutions differ, so swapping across and down would show.
        EXPECT_EQ(out->GetDPI(), WAPackDPI(300, 150));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(Pixel(out, x, y), Pixel(in.get(), x, y)) << x << "," << y;
    }
}

TEST_F(SizeTool, RefusalsShowTheirMessages)
{
    // Each case changes only what its refusal needs; the last asks for width 3 instead of 5, so it
    // can't be refused as an unchanged size.
    struct Case {
        const char* name;
        int w, h, xdpi, ydpi;
        const char* text;
    } cases[] = {
        {"same size and resolution", 5, 4, 96, 96, "Image already has specified\nsize and resolution!"},
        {"empty result", 0, 4, 96, 96, "ERROR: Result image is empty!"},
        {"no resolution", 3, 4, 0, 96, "ERROR: Bad resolution specified!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageRef in(MakeFixture(WA_KIND_TRUE, 5, 4));
        in.get()->SetDPI(WAPackDPI(96, 96));
        qdtest::ModalAnswerer answers;
        answers.Answer(IDOK);
        WA* out = nullptr;
        EXPECT_EQ(Run(in.get(), c.w, c.h, c.xdpi, c.ydpi, &out), QN_ERR_MESSAGE);
        // RunForNewImage clears the result first and reads it back only after QN_OK.
        EXPECT_EQ(out, nullptr);
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].text, c.text);
        EXPECT_EQ(answers.shown()[0].caption, "Size Tool");
        // The tool is already deleted here, so a count of 1 shows that it kept no reference to the
        // input.
        EXPECT_EQ(in.get()->m_nRefCount, 1) << "the image is left as it was";
    }
}

TEST_F(SizeTool, KeepProportionsFollowsTheInputsAspect)
{
    ImageRef in(MakeFixture(WA_KIND_GRAY, 40, 20));
    QNINST t = Create("Change_Size");
    ASSERT_NE(t, nullptr);
    int keep = 1;
    EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_INIMAGE, 0, ImageValue{in.get()}), QN_OK);
    EXPECT_EQ(QNSetParameter(site(), t, 1, 0, &keep), QN_OK);
    // 10 is a quarter of the input width 40, so the height must become 20 / 4 = 5 and the 99 is
    // ignored. The result size is read without executing the tool.
    int size[2] = {10, 99};  // the smaller dimension (width) rules
    EXPECT_EQ(QNSetParameter(site(), t, 0, 0, size), QN_OK);
    int result[2] = {};
    EXPECT_EQ(QNGetParameter(site(), t, QN_PARAM_RESULTSIZE, 0, result), QN_OK);
    EXPECT_EQ(result[0], 10);
    EXPECT_EQ(result[1], 5);
}

}  // namespace
