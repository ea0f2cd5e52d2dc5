// The clip tool "Clip_image" run through the test host: crops of every kind at any column
// (bit by bit for 1-bit images), rectangles cut to the image, its messages.
#include "toolfixture.h"

#include <string.h>

#include "qdfrg.h"

namespace {

using namespace tooltest;

// Run is the way in for the tests that crop; the tests of the record and the settings create an
// instance themselves and read parameter 0 back as a QNRect.
class ClipTool : public ToolTest {
protected:
    // Runs the tool as the crop command does: "{x,y,w,h}" in the format "%r".
    int Run(WA* input, QNRect rect, WA** result)
    {
        // The callback puts the rectangle into parameter 0 of the instance it is given. It holds
        // rect by reference, and rect dies when Run returns, so it must be called within
        // RunForNewImage.
        return RunForNewImage("Clip_image", input, [&](QNINST t) {
            EXPECT_EQ(QNSetParameter(site(), t, 0, 0, &rect), QN_OK);
        }, result);
    }
};

TEST_F(ClipTool, RegistersWithItsRecord)
{
    QNINST t = Create("Clip_image");
    ASSERT_NE(t, nullptr) << ErrorText();
    for (int format = 0; format < QN_FORMAT_COUNT; ++format)
        EXPECT_EQ(QNGetCapsFlags(site(), t, format), 1u) << "format " << format;
    QNRect r{};
    EXPECT_EQ(QNGetParameter(site(), t, 0, 0, &r), QN_OK);
    EXPECT_EQ(r.width, 0) << "nothing in section Clip";
}

TEST_F(ClipTool, CropsEveryKindFromAnyColumn)
{
    struct Case {
        int kind;
        QNRect rect;
    } cases[] = {
        {WA_KIND_BW, {3, 0, 11, 2}},   // X = 3: bits shifted across byte boundaries
        {WA_KIND_BW, {9, 1, 7, 2}},
        {WA_KIND_PAL4, {3, 1, 5, 2}},  // odd X: low nibble first
        {WA_KIND_PAL4, {2, 0, 4, 3}},
        {WA_KIND_PAL8, {1, 1, 6, 2}},
        {WA_KIND_GRAY, {0, 0, 17, 3}}, // the full rectangle
        {WA_KIND_TRUE, {5, 2, 3, 1}},
    };
    // A 17-pixel row of 1-bit data ends one bit into its third byte. The first case takes columns
    // 3 to 13, so it crosses from byte 0 into byte 1; the second takes columns 9 to 15 and starts
    // one bit into byte 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(KindName(c.kind) + " at " + std::to_string(c.rect.x) + "," + std::to_string(c.rect.y));
        ImageRef in(MakeFixture(c.kind, 17, 3));
        WA* out = nullptr;
        ASSERT_EQ(Run(in.get(), c.rect, &out), QN_OK) << ErrorText();
        // The result goes into its ImageRef before the size checks, because a failing ASSERT
        // leaves the test at once.
        ImageRef result(out);
        ASSERT_EQ(out->GetW(), c.rect.width);
        ASSERT_EQ(out->GetH(), c.rect.height);
        // Output pixel (0,0) must equal input pixel (rect.x, rect.y). For {5,2,3,1}, output
        // columns 0 to 2 are compared with input columns 5 to 7 of row 2.
        for (int y = 0; y < c.rect.height; ++y)
            for (int x = 0; x < c.rect.width; ++x)
                EXPECT_EQ(Pixel(out, x, y), Pixel(in.get(), c.rect.x + x, c.rect.y + y)) << x << "," << y;
    }
}

TEST_F(ClipTool, ARectanglePartlyOutsideIsCut)
{
    ImageRef in(MakeFixture(WA_KIND_GRAY, 5, 3));
    WA* out = nullptr;
    // The image is 5 x 3, so from (2,1) only 5 - 2 = 3 columns and 3 - 1 = 2 rows remain of the 10
    // x 10 asked for.
    ASSERT_EQ(Run(in.get(), QNRect{2, 1, 10, 10}, &out), QN_OK) << ErrorText();
    ImageRef result(out);
    ASSERT_EQ(out->GetW(), 3);
    ASSERT_EQ(out->GetH(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Pixel(out, x, y), Pixel(in.get(), 2 + x, 1 + y));
}

TEST_F(ClipTool, EmptyOrOutsideRectanglesShow768)
{
    // In turn: a start beyond the 5 x 3 image, a width of 0, and columns -5 to -1, which end just
    // before column 0.
    for (QNRect r : {QNRect{7, 7, 3, 3}, QNRect{0, 0, 0, 2}, QNRect{-5, 0, 5, 3}}) {
        SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width));
        ImageRef in(MakeFixture(WA_KIND_TRUE, 5, 3));
        // The answer must be queued before Run, since a modal message would otherwise wait for a
        // button.
        qdtest::ModalAnswerer answers;
        answers.Answer(IDOK);
        WA* out = nullptr;
        EXPECT_EQ(Run(in.get(), r, &out), QN_ERR_MESSAGE);
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].text, "ERROR:\nClipping rectangle is empty! Please select rectangle first.");
        EXPECT_EQ(answers.shown()[0].caption, "Clip Tool");
    }
}

TEST_F(ClipTool, TheRectangleComesFromSectionClip)
{
    // The settings are written before Create, so the new instance can start from them.
    WriteSetting("Clip", "X", 1);
    WriteSetting("Clip", "Y", 2);
    WriteSetting("Clip", "CX", 3);
    WriteSetting("Clip", "CY", -4);
    QNINST t = Create("Clip_image");
    ASSERT_NE(t, nullptr);
    QNRect r{};
    EXPECT_EQ(QNGetParameter(site(), t, 0, 0, &r), QN_OK);
    EXPECT_EQ(r.x, 1);
    EXPECT_EQ(r.y, 2);
    EXPECT_EQ(r.width, 3);
    EXPECT_EQ(r.height, 0) << "a negative CY reads as 0";
}

}  // namespace
