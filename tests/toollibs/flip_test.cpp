// The flip tool "Flip" run through the test host on 5 x 3 fixtures of every kind, on
// selections of several shapes and on fragments that start left of the image, with the
// background of section DEFORMATIONBG.
#include "toolfixture.h"

#include "qdfrg.h"
#include "win/fragment.h"

namespace {

using namespace tooltest;

// The flip works in place: Run hands back only the result code, and the tests read the pixels from
// the image they passed in.
class FlipTool : public ToolTest {
protected:
    // Runs the flip as the Flip command does on the image and selection.
    int Run(WA* image, QNFRG selection, int horizontal, int vertical, int mode = 2)
    {
        QNINST t = Create("Flip");
        EXPECT_NE(t, nullptr) << ErrorText();
        // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded
        // above and Run leaves here before using the null instance.
        if (!t)
            return -1;
        // Parameters are passed by address, even where the value is itself a pointer. Image,
        // selection, mode and both directions must be set before the tool executes.
        EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_INIMAGE, 0, &image), QN_OK);
        EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_FRAGMENT, 0, &selection), QN_OK);
        EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_MODE, 0, &mode), QN_OK);
        EXPECT_EQ(QNSetParameter(site(), t, 0, 0, &horizontal), QN_OK);
        EXPECT_EQ(QNSetParameter(site(), t, 1, 0, &vertical), QN_OK);
        int r = QNToolExecute(site(), t, 1, 2);
        // The result is kept in r so that the instance is deleted whether or not the flip
        // succeeded.
        Delete(t);
        return r;
    }
};

using Fragment = win::Fragment;

// The place a tool interface call reads a fragment parameter from.
struct FragmentValue {
    QNFRG f;
    // Gives the address of f, which a plain selection.get() in the call could not offer. A
    // temporary FragmentValue lives until the end of the full expression, so the address holds
    // during the QNSetParameter call but not after it.
    operator void*() { return &f; }
};

TEST_F(FlipTool, RegistersWithItsRecord)
{
    QNINST t = Create("Flip");
    ASSERT_NE(t, nullptr) << ErrorText();
    for (int format = 0; format < QN_FORMAT_COUNT; ++format)
        EXPECT_EQ(QNGetCapsFlags(site(), t, format), 0x10u) << "format " << format;
    // Starts as a non-null dummy, so the null expected below proves that the call wrote to it. In
    // the same way none starts at 0 to show that the 1 comes from the tool.
    QNFRG out = reinterpret_cast<QNFRG>(1);
    int none = 0;
    EXPECT_EQ(QNGetParameter(site(), t, 0, 0, &none), QN_OK);
    EXPECT_EQ(none, 1) << "Horizontal defaults to 1";
    EXPECT_EQ(QNGetParameter(site(), t, QN_PARAM_OUTFRAGMENT, 0, &out), QN_OK);
    EXPECT_EQ(out, nullptr) << "no fragment yet";
}

TEST_F(FlipTool, TheOutputFragmentIsTheSelectionsRectangle)
{
    struct Case {
        const char* name;
        bool ellipse, inverted;
        int mode;
        int kind;
        QNRect rect;
    } cases[] = {
        {"an ellipse's bounding rectangle", true, false, 2, FRG_RECT, {1, 1, 3, 2}},
        {"an inverted selection covers the image", false, true, 2, FRG_RECT, {0, 0, 6, 4}},
        {"lifted out: the selection itself", true, false, 4, FRG_ELLIPSE, {1, 1, 3, 2}},
    };
    // The tool is never executed here: the output fragment is asked for once image, selection and
    // mode are set. Cases one and three use the same ellipse and expect the same bounds, so only
    // the mode decides between FRG_RECT and FRG_ELLIPSE.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageRef image(NewImage(WA_KIND_GRAY, 6, 4));
        QNRect r{1, 1, 3, 2};
        Fragment selection(c.ellipse ? CreateEllipticFrg(&r, c.inverted) : CreateRectFrg(&r, c.inverted));
        QNINST t = Create("Flip");
        ASSERT_NE(t, nullptr);
        int mode = c.mode;
        EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_INIMAGE, 0, ImageValue{image.get()}), QN_OK);
        EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_FRAGMENT, 0, FragmentValue{selection.get()}), QN_OK);
        EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_MODE, 0, &mode), QN_OK);
        QNFRG out = nullptr;
        ASSERT_EQ(QNGetParameter(site(), t, QN_PARAM_OUTFRAGMENT, 0, &out), QN_OK);
        // Taken over before the null check, so the fragment has its holder when a later check
        // fails.
        Fragment got(out);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(GetFragmentType(out), c.kind);
        QNRect bound{};
        GetFragmentBoundRect(out, &bound);
        EXPECT_TRUE(bound.x == c.rect.x && bound.y == c.rect.y && bound.width == c.rect.width &&
                    bound.height == c.rect.height)
            << bound.x << "," << bound.y << " " << bound.width << "x" << bound.height;
        Delete(t);
    }
}

TEST_F(FlipTool, WholeImageFlipsOfEveryKind)
{
    struct Direction {
        const char* name;
        int h, v;
    } directions[] = {{"horizontal", 1, 0}, {"vertical", 0, 1}, {"both", 1, 1}, {"neither", 0, 0}};
    for (int kind : kAllKinds)
        for (const Direction& d : directions) {
            SCOPED_TRACE(KindName(kind) + ", " + d.name);
            ImageRef image(MakeFixture(kind, 5, 3));
            // An empty fragment created with 1 selects the whole image, as the expected values
            // below mirror every column and row.
            Fragment whole(CreateEmptyFrg(1));
            ASSERT_EQ(Run(image.get(), whole.get(), d.h, d.v), QN_OK) << ErrorText();
            // The image has been overwritten, so the expected values come from FixtureValue. In 5
            // columns x takes its value from 4 - x, and in 3 rows y from 2 - y; column 2 and row 1
            // are their own mirrors. With neither direction set, the run must still succeed and
            // change nothing.
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x)
                    EXPECT_EQ(Pixel(image.get(), x, y), FixtureValue(kind, d.h ? 4 - x : x, d.v ? 2 - y : y)) << x << "," << y;
        }
}

TEST_F(FlipTool, FlippingTwiceGivesTheOriginal)
{
    ImageRef image(MakeFixture(WA_KIND_PAL4, 9, 5));
    // Columns 1 to 6 of a 4-bit image start and end in the middle of a byte: column 1 shares its
    // byte with column 0, and column 6 with column 7. The neighbours outside the rectangle must
    // survive both flips.
    QNRect r{1, 1, 6, 3};
    Fragment rect(CreateRectFrg(&r, FALSE));
    ASSERT_EQ(Run(image.get(), rect.get(), 1, 1), QN_OK) << ErrorText();
    // Without this check a tool that does nothing would pass. After the first flip, pixel (1,1)
    // holds the value from (6,3).
    EXPECT_NE(Pixel(image.get(), 1, 1), FixtureValue(WA_KIND_PAL4, 1, 1));
    ASSERT_EQ(Run(image.get(), rect.get(), 1, 1), QN_OK) << ErrorText();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(Pixel(image.get(), x, y), FixtureValue(WA_KIND_PAL4, x, y)) << x << "," << y;
}

TEST_F(FlipTool, ARectangleFlipsInsideItselfOnly)
{
    // In place through the shape (mode 2) and on the selection lifted out (mode 4).
    for (int mode : {2, 4}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        ImageRef image(MakeFixture(WA_KIND_GRAY, 5, 3));
        QNRect r{1, 0, 3, 2};
        Fragment rect(CreateRectFrg(&r, FALSE));
        ASSERT_EQ(Run(image.get(), rect.get(), 1, 0, mode), QN_OK) << ErrorText();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                // The rectangle covers columns 1 to 3 and rows 0 to 1. Its mirror is 1 + 3 - x = 4
                // - x, so columns 1 and 3 swap and column 2 stays, while columns 0 and 4 and row 2
                // are untouched.
                bool inside = x >= 1 && x <= 3 && y <= 1;
                EXPECT_EQ(Pixel(image.get(), x, y), FixtureValue(WA_KIND_GRAY, inside ? 4 - x : x, y)) << x << "," << y;
            }
    }
}

TEST_F(FlipTool, AFragmentLeftOfTheImageIsNotShifted)
{
    // Columns -1 .. 2 of the 5-column image, mirrored: column 0 gets column 1, column 1
    // gets column 0 and column 2 mirrors column -1 (outside: kept).
    ImageRef image(MakeFixture(WA_KIND_TRUE, 5, 3));
    QNRect r{-1, 0, 4, 3};
    Fragment rect(CreateRectFrg(&r, FALSE));
    ASSERT_EQ(Run(image.get(), rect.get(), 1, 0), QN_OK) << ErrorText();
    // The mirror of columns -1 to 2 is 1 - x. Cutting the fragment to the image before mirroring
    // would give 2 - x instead and swap columns 0 and 2, which this table would catch.
    const int from[5] = {1, 0, 2, 3, 4};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(Pixel(image.get(), x, y), FixtureValue(WA_KIND_TRUE, from[x], y)) << x << "," << y;

    // Unflipped, the same fragment leaves every pixel where it was.
    ImageRef still(MakeFixture(WA_KIND_TRUE, 5, 3));
    // Starts left of and above the image, covering columns -2 to 2 and rows -1 to 1, so a wrong
    // offset in either direction would show as moved pixels.
    QNRect below{-2, -1, 5, 3};
    Fragment low(CreateRectFrg(&below, FALSE));
    ASSERT_EQ(Run(still.get(), low.get(), 0, 0), QN_OK) << ErrorText();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(Pixel(still.get(), x, y), FixtureValue(WA_KIND_TRUE, x, y)) << x << "," << y;
}

TEST_F(FlipTool, OutsideAnEllipseTheBackgroundRules)
{
    struct Case {
        const char* name;
        bool useBackground;
    } cases[] = {{"keep", false}, {"red background", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before Run, which creates the instance. The colour is set in both cases, so only
        // the switch decides whether it is used.
        WriteSetting("DEFORMATIONBG", "USEDEFORMATIONBG", c.useBackground ? 1 : 0);
        WriteSetting("DEFORMATIONBG", "BGRED", 255);
        WriteSetting("DEFORMATIONBG", "BGGREEN", 0);
        WriteSetting("DEFORMATIONBG", "BGBLUE", 0);
        ImageRef image(MakeFixture(WA_KIND_TRUE, 9, 7));
        QNRect r{0, 0, 9, 7};
        Fragment ellipse(CreateEllipticFrg(&r, FALSE));
        // The mask answers whether a point lies in the ellipse. The corner checks below make sure
        // that the test has pixels outside it.
        Fragment shape(CreateMaskIndirect(ellipse.get(), nullptr));
        for (POINT corner : {POINT{0, 0}, POINT{8, 0}, POINT{0, 6}, POINT{8, 6}})
            ASSERT_FALSE(PointInFragment(shape.get(), corner));
        ASSERT_EQ(Run(image.get(), ellipse.get(), 1, 0), QN_OK) << ErrorText();
        int outside = 0;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x) {
                // What counts is the place a pixel comes from, column 8 - x, not where it lands.
                // Pixel (0,0) takes from corner (8,0), which is outside, so it turns red with the
                // background on and keeps its own value with it off.
                bool sourceInside = PointInFragment(shape.get(), POINT{8 - x, y});
                int want = !sourceInside ? (c.useBackground ? 0xFF0000 : FixtureValue(WA_KIND_TRUE, x, y))
                                         : FixtureValue(WA_KIND_TRUE, 8 - x, y);
                outside += !sourceInside;
                EXPECT_EQ(Pixel(image.get(), x, y), want) << x << "," << y;
            }
        // The four corners are already known to be outside, so more than 4 means that other edge
        // pixels were tested too.
        EXPECT_GT(outside, 4) << "the corners lie outside the ellipse";
    }
}

TEST_F(FlipTool, SettingsAreKeptBetweenInstances)
{
    WriteSetting("Flip", "Horizontal", 0);
    WriteSetting("Flip", "Vertical", 5);
    QNINST t = Create("Flip");
    ASSERT_NE(t, nullptr);
    // Both start at -1, a value neither setting can produce here, so an unwritten result would
    // fail the checks.
    int h = -1, v = -1;
    EXPECT_EQ(QNGetParameter(site(), t, 0, 0, &h), QN_OK);
    EXPECT_EQ(QNGetParameter(site(), t, 1, 0, &v), QN_OK);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 1) << "a value above 0 reads as 1";
    h = 1;
    EXPECT_EQ(QNSetParameter(site(), t, 0, 0, &h), QN_OK);
    Delete(t);
    // The file is read after Delete, so the test holds whether the tool stores its settings when
    // they are set or when the instance goes. The default of -1 would reveal a missing key.
    EXPECT_EQ(GetPrivateProfileIntA("Flip", "Horizontal", -1, ini_.c_str()), 1);
    // Vertical was never set through the tool, yet the 5 in the file has become 1: the value as
    // read is written back, not the original text.
    EXPECT_EQ(GetPrivateProfileIntA("Flip", "Vertical", -1, ini_.c_str()), 1);
}

}  // namespace
