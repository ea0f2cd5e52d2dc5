// The insert tool "#Insert_Tool" run through the tool interface of the test host, as the
// paint program runs it: in place on the target, the placement rectangle, the fragment
// image and its mask. Pixels are checked against values worked out by hand, paletted
// results against a nearest-colour search of the test's own.
#include "insertfixture.h"

#include "toolrun.h"

namespace {

using namespace tooltest;
using namespace inserttest;

TEST_F(InsertTool, EnlargingTwoColumnsToFourBlendsInSixteenths)
{
    struct Case {
        int interpolate;
        std::vector<int> levels;  // grey levels of target columns 1 .. 4
    };
    // Interpolating: columns 0, 0, 0, 1 with fractions 0, 4, 12, 4 between black and white:
    // 0, (4 * 16 * 255) >> 8 = 63, (12 * 16 * 255) >> 8 = 191, and the last column twice.
    // Without: the nearest columns (2i + 1) / 4 = 0, 0, 1, 1.
    const Case cases[] = {{1, {0, 63, 191, 255}}, {0, {0, 0, 255, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("Interpolate " + std::to_string(c.interpolate));
        // The setting is stored before the run so that the tool finds it there.
        WriteSetting("Insert Tool", "Interpolate", c.interpolate);
        ImageRef target(Filled(WA_KIND_TRUE, 6, 3, 0x102030));
        ImageRef fragment(Filled(WA_KIND_TRUE, 2, 1, 0));
        SetPixel(fragment.get(), 1, 0, 0xFFFFFF);
        // The mask is inside everywhere, so no background enters the blend and the expected levels
        // depend on the fragment alone.
        ImageRef mask(Filled(WA_KIND_GRAY, 2, 1, 255));
        ASSERT_EQ(RunInsert(target.get(), QNRect{1, 1, 4, 1}, fragment.get(), mask.get()), QN_OK) << ErrorText();
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 3; ++y) {
                int expected = 0x102030;
                if (y == 1 && x >= 1 && x <= 4)
                    expected = c.levels[size_t(x - 1)] * 0x010101;
                EXPECT_EQ(Pixel(target.get(), x, y), expected) << x << "," << y;
            }
    }
}

TEST_F(InsertTool, MaskDecidesInsideOrOutsideAndIsPlacedAsTheSelection)
{
    // The same size: copied place by place, the mask's grey levels only say inside or not,
    // and the mask image itself becomes the placed mask.
    ImageRef target(Filled(WA_KIND_TRUE, 5, 4, 0x000080));
    // The view is opened before the run, because the placed selection is later fetched from it.
    HWND view = host_->OpenView(target.get());
    ASSERT_NE(view, nullptr);
    ImageRef fragment(MakeFixture(WA_KIND_TRUE, 3, 2));
    ImageRef mask(Filled(WA_KIND_GRAY, 3, 2, 0));
    // The levels 1, 200 and 255 must all act alike: any value but 0 lets the fragment through at
    // full strength, without mixing.
    SetPixel(mask.get(), 0, 0, 1);
    SetPixel(mask.get(), 2, 0, 200);
    SetPixel(mask.get(), 1, 1, 255);
    ASSERT_EQ(RunInsert(target.get(), QNRect{2, 1, 3, 2}, fragment.get(), mask.get()), QN_OK) << ErrorText();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            // The comparisons come first so that the mask is read only within its 3 by 2 pixels.
            // No upper limit for x is needed, as the target ends at column 4, which is mask column
            // 2.
            const bool in = x >= 2 && y >= 1 && y <= 2 && Pixel(mask.get(), x - 2, y - 1) != 0;
            EXPECT_EQ(Pixel(target.get(), x, y), in ? Pixel(fragment.get(), x - 2, y - 1) : 0x000080) << x << "," << y;
        }
    QNFRG selection = host_->SelectionOf(view);
    ASSERT_NE(selection, nullptr);
    // The selection is a complex fragment even with a single part, so the mask has to be taken out
    // as item 0 before it can be examined.
    ASSERT_EQ(GetFragmentType(selection), FRG_COMPLEX);
    ASSERT_EQ(GetComplexFrgItemNum(selection), 1);
    int op = 0;
    QNFRG placed = GetComplexFrgItem(selection, 0, &op);
    EXPECT_EQ(op, FRGOP_ADD);
    ASSERT_EQ(GetFragmentType(placed), FRG_MASK);
    // The mask itself, grey levels and all (the view holds a copy).
    ImageRef placedImage(GetMaskWA(placed));
    ASSERT_NE(placedImage.get(), nullptr);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Pixel(placedImage.get(), x, y), Pixel(mask.get(), x, y)) << x << "," << y;
    QNRect bound{};
    GetFragmentBoundRect(placed, &bound);
    // Compared as vectors so that a failure prints all four numbers at once.
    EXPECT_EQ(std::vector<int>({bound.x, bound.y, bound.width, bound.height}), std::vector<int>({2, 1, 3, 2}));
}

TEST_F(InsertTool, ScaledMaskIsPlacedOverTheRectangle)
{
    ImageRef target(Filled(WA_KIND_GRAY, 8, 8, 50));
    HWND view = host_->OpenView(target.get());
    ASSERT_NE(view, nullptr);
    ImageRef fragment(Filled(WA_KIND_GRAY, 2, 2, 200));
    ImageRef mask(Filled(WA_KIND_GRAY, 2, 2, 0));
    // Only the right column of the mask is inside. The left one supplies background samples, which
    // is what makes the blend below visible.
    SetPixel(mask.get(), 1, 0, 255);
    SetPixel(mask.get(), 1, 1, 255);
    ASSERT_EQ(RunInsert(target.get(), QNRect{1, 2, 4, 4}, fragment.get(), mask.get()), QN_OK) << ErrorText();
    QNFRG selection = host_->SelectionOf(view);
    ASSERT_NE(selection, nullptr);
    QNFRG placed = GetComplexFrgItem(selection, 0, nullptr);
    ASSERT_EQ(GetFragmentType(placed), FRG_MASK);
    QNRect bound{};
    GetFragmentBoundRect(placed, &bound);
    // The bounds are those of the 4 by 4 rectangle in the target, not of the 2 by 2 mask that was
    // passed in.
    EXPECT_EQ(std::vector<int>({bound.x, bound.y, bound.width, bound.height}), std::vector<int>({1, 2, 4, 4}));
    ImageRef scaled(GetMaskWA(placed));
    ASSERT_EQ(scaled.get()->m_nKind, WA_KIND_GRAY);
    // Every row blends columns 0 (0) and 1 (255) with fractions 0, 4, 12 and the last
    // column twice: 0, 63, 191, 255.
    for (int y = 0; y < 4; ++y) {
        std::vector<int> row;
        for (int x = 0; x < 4; ++x)
            row.push_back(Pixel(scaled.get(), x, y));
        EXPECT_EQ(row, std::vector<int>({0, 63, 191, 255})) << "row " << y;
    }
    // Where any of the four mask samples is inside, the fragment's 200 blends with the 50
    // around it: column 1 (fx 4) of row 1 (fy 4, inner rows): (144*50 + 48*200 + 48*50 + 16*200) >> 8 = 87.
    EXPECT_EQ(Pixel(target.get(), 1, 3), 50) << "fraction 0: the inside column weighs nothing";
    // Both rows of mask and fragment are alike, so the row fraction cancels out and the result is
    // 12/16 of 50 plus 4/16 of 200, which is 87.5 and is cut to 87.
    EXPECT_EQ(Pixel(target.get(), 2, 3), 87);
    // The last column takes the inside column twice, so no background is left in it.
    EXPECT_EQ(Pixel(target.get(), 4, 3), 200);
}

// The palette entry nearest to a colour by squared distance, the lowest of equals.
int NearestEntry(const PALETTEENTRY* palette, int count, int colour)
{
    // A colour is packed with red in the top byte and blue in the lowest, the order in which Pixel
    // reports truecolor.
    int r = colour >> 16 & 255, g = colour >> 8 & 255, b = colour & 255;
    int best = 0;
    // A negative distance stands for none found yet, so entry 0 is taken whatever its distance.
    // With a count of 0 the result is 0 as well.
    long bestDistance = -1;
    for (int i = 0; i < count; ++i) {
        long d = long(palette[i].peRed - r) * (palette[i].peRed - r) + long(palette[i].peGreen - g) * (palette[i].peGreen - g) +
                 long(palette[i].peBlue - b) * (palette[i].peBlue - b);
        // Strictly less, so that a later entry at the same distance does not replace an earlier
        // one.
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

TEST_F(InsertTool, PalettedTargetsTakeTheNearestColourWithoutDithering)
{
    // Dithering is switched off since it spreads errors to neighbours, and a pixel could then no
    // longer be predicted from its own colour.
    WriteSetting("Insert Tool", "DitheringType", 0);
    for (int kind : {WA_KIND_PAL8, WA_KIND_PAL4}) {
        SCOPED_TRACE(KindName(kind));
        const int count = kind == WA_KIND_PAL8 ? 256 : 16;
        PALETTEENTRY palette[256] = {};
        // The multipliers are odd, so each channel takes 256 different values over 256 entries and
        // no two entries are equal. Entry 3, for example, is (35, 159, 93).
        for (int i = 0; i < count; ++i)
            palette[i] = PALETTEENTRY{BYTE(i * 97 % 256), BYTE(i * 53 % 256), BYTE(i * 31 % 256), 0};
        ImageRef target(new WA(kind, 12, 6, palette));
        ImageRef fragment(MakeFixture(WA_KIND_TRUE, 10, 4));
        ImageRef mask(Filled(WA_KIND_GRAY, 10, 4, 255));
        // One pixel is masked out to show that the target's own index survives where the fragment
        // does not apply.
        SetPixel(mask.get(), 0, 0, 0);
        ASSERT_EQ(RunInsert(target.get(), QNRect{1, 1, 10, 4}, fragment.get(), mask.get()), QN_OK) << ErrorText();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 10; ++x) {
                // Pixel gives the index for a paletted target, so indices are compared and not
                // colours. The masked corner keeps the 0 of a new image.
                int expected = x == 0 && y == 0 ? 0 : NearestEntry(palette, count, Pixel(fragment.get(), x, y));
                EXPECT_EQ(Pixel(target.get(), x + 1, y + 1), expected) << x << "," << y;
            }
        EXPECT_EQ(Pixel(target.get(), 0, 0), 0) << "outside the rectangle";
    }
}

TEST_F(InsertTool, OneBitTargetsGetBlackAndWhite)
{
    WriteSetting("Insert Tool", "DitheringType", 0);
    // The target is one column wider than the rectangle and starts all white, so column 8 and row
    // 0 lie outside the insertion.
    ImageRef target(Filled(WA_KIND_BW, 9, 2, 1));
    ImageRef fragment(Filled(WA_KIND_GRAY, 8, 1, 0));
    // Columns 0, 3 and 6 become white and the others stay black.
    for (int x = 0; x < 8; x += 3)
        SetPixel(fragment.get(), x, 0, 255);
    ImageRef mask(Filled(WA_KIND_GRAY, 8, 1, 255));
    // The fragment is black at column 1, so the white expected there can only be the target's own.
    SetPixel(mask.get(), 1, 0, 0);
    ASSERT_EQ(RunInsert(target.get(), QNRect{0, 1, 8, 1}, fragment.get(), mask.get()), QN_OK) << ErrorText();
    std::vector<int> row;
    for (int x = 0; x < 9; ++x)
        row.push_back(Pixel(target.get(), x, 1));
    // White where the fragment is white or the mask keeps the target's white.
    EXPECT_EQ(row, std::vector<int>({1, 1, 0, 1, 0, 0, 1, 0, 1}));
}

TEST_F(InsertTool, DitheringTypesAboveOneActAsOneForPalettedTargets)
{
    PALETTEENTRY palette[256] = {};
    // The index is split into three bits of red, three of green and two of blue. Index 0xB6 gives
    // red 0xA0, green 0xA0 and blue 0x80. Steps this coarse leave errors for the dithering to
    // spread, so two different methods would be likely to show.
    for (int i = 0; i < 256; ++i)
        palette[i] = PALETTEENTRY{BYTE(i & 0xE0), BYTE((i << 3) & 0xE0), BYTE((i << 6) & 0xC0), 0};
    std::vector<std::vector<int>> results;
    for (int type : {1, 7}) {
        WriteSetting("Insert Tool", "DitheringType", type);
        ImageRef target(new WA(WA_KIND_PAL8, 20, 6, palette));
        ImageRef fragment(MakeFixture(WA_KIND_TRUE, 10, 3));
        ImageRef mask(Filled(WA_KIND_GRAY, 10, 3, 255));
        // The tool is created here and not left to RunInsert, so that it is certainly gone before
        // the settings file is read.
        QNINST t = Create("#Insert_Tool");
        ASSERT_EQ(RunInsert(target.get(), QNRect{0, 0, 20, 6}, fragment.get(), mask.get(), t), QN_OK) << ErrorText();
        Delete(t);
        // Acting as type 1 must not turn the stored 7 into a 1. The default of -1 would show a key
        // that had vanished.
        EXPECT_EQ(GetPrivateProfileIntA("Insert Tool", "DitheringType", -1, ini_.c_str()), type)
            << "the stored type stays";
        std::vector<int> all;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 20; ++x)
                all.push_back(Pixel(target.get(), x, y));
        results.push_back(all);
    }
    // The two runs are compared with each other only; the dithered pixels themselves are not fixed
    // here.
    EXPECT_EQ(results[0], results[1]);
}

TEST_F(InsertTool, InvalidInputsAreRefusedAndALargerMaskIsCut)
{
    ImageRef fragment(Filled(WA_KIND_TRUE, 2, 2, 0xFFFFFF));
    // The masks are borrowed pointers. The images declared next own them and have to outlive the
    // loop.
    struct Case {
        const char* what;
        WA* mask;
        int fragmentType;  // FRG_RECT or FRG_ELLIPSE
        bool withFragmentImage;
        int result;
    };
    ImageRef colourMask(Filled(WA_KIND_TRUE, 2, 2, 0xFFFFFF));
    ImageRef smallMask(Filled(WA_KIND_GRAY, 2, 1, 255));
    ImageRef largeMask(Filled(WA_KIND_GRAY, 4, 3, 255));
    ImageRef goodMask(Filled(WA_KIND_GRAY, 2, 2, 255));
    const Case cases[] = {
        {"a mask that is not 8-bit grey", colourMask.get(), FRG_RECT, true, QN_ERR_NOIMAGE},
        {"a mask smaller than the fragment image", smallMask.get(), FRG_RECT, true, QN_ERR_NOIMAGE},
        {"an elliptic placement", goodMask.get(), FRG_ELLIPSE, true, QN_ERR_NOIMAGE},
        {"no fragment image", goodMask.get(), FRG_RECT, false, QN_ERR_NOIMAGE},
        {"a larger mask", largeMask.get(), FRG_RECT, true, QN_OK},
    };
    // A placement wholly outside the image, into a dithered target too: nothing changes.
    for (int kind : {WA_KIND_TRUE, WA_KIND_PAL8}) {
        // The fill value 3 is a dark blue for truecolor and index 3 for the paletted kind.
        ImageRef target(Filled(kind, 6, 4, 3));
        // The rectangle covers columns -9 to -7. Having nothing to draw is a success, not an
        // error.
        EXPECT_EQ(RunInsert(target.get(), QNRect{-9, 1, 3, 2}, fragment.get(), goodMask.get()), QN_OK) << ErrorText();
        EXPECT_EQ(Pixel(target.get(), 0, 1), 3);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets a new target and a new tool, so no parameter or pixel carries over from
        // the case before.
        ImageRef target(Filled(WA_KIND_TRUE, 6, 4, 0x000010));
        QNINST t = Create("#Insert_Tool");
        ASSERT_NE(t, nullptr);
        QNRect rect{1, 1, 2, 2};
        win::Fragment place(c.fragmentType == FRG_RECT ? CreateRectFrg(&rect, FALSE) : CreateEllipticFrg(&rect, FALSE));
        int quiet = 1;
        WA* image = target.get();
        WA* f = c.withFragmentImage ? fragment.get() : nullptr;
        // Parameters are passed by address, so for an image this is the address of a pointer to
        // it.
        EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_INIMAGE, 0, &image), QN_OK);
        // This is only a copy of the handle. The fragment belongs to place, which lives until
        // after the tool has run and been deleted.
        QNFRG placement = place.get();
        EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_FRAGMENT, 0, &placement), QN_OK);
        EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_QUIET, 0, &quiet), QN_OK);
        // In the case without a fragment image the parameter is not set at all, which differs from
        // setting it to null.
        if (f) {
            EXPECT_EQ(QNSetParameter(site(), t, 0, 0, &f), QN_OK);
        }
        WA* m = c.mask;
        EXPECT_EQ(QNSetParameter(site(), t, 1, 0, &m), QN_OK);
        // Unsuitable inputs are accepted when they are set and refused only here, so callers must
        // check the result of the execution as well.
        EXPECT_EQ(QNToolExecute(site(), t, 1, 2), c.result);
        Delete(t);
        // Only the rectangle changes, and only on success.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                // On success the whole 2 by 2 rectangle turns white. For the 4 by 3 mask this
                // shows that its surplus columns and rows are dropped and not squeezed in.
                bool in = c.result == QN_OK && x >= 1 && x <= 2 && y >= 1 && y <= 2;
                EXPECT_EQ(Pixel(target.get(), x, y), in ? 0xFFFFFF : 0x000010) << x << "," << y;
            }
    }
}

TEST_F(InsertTool, CancelWhileScalingTheMaskLeavesTheImage)
{
    ImageRef target(Filled(WA_KIND_TRUE, 40, 40, 0x123456));
    ImageRef fragment(Filled(WA_KIND_TRUE, 4, 4, 0));
    ImageRef mask(Filled(WA_KIND_GRAY, 4, 4, 255));
    // The user's release of Esc waits in the queue when the progress asks.
    PostMessageA(host_->mainWindow(), WM_KEYUP, VK_ESCAPE, LPARAM(0xC0010001));
    EXPECT_EQ(RunInsert(target.get(), QNRect{0, 0, 40, 40}, fragment.get(), mask.get(), nullptr, 0), QN_CANCELLED);
    // At least one progress step must have happened, which shows that the work had begun when it
    // was cancelled.
    EXPECT_GE(host_->progressSteps, 1);
    EXPECT_EQ(Pixel(target.get(), 5, 5), 0x123456);
}

TEST_F(InsertTool, SettingsAreKeptInRangeAndWrittenBack)
{
    struct Case {
        int stored, kept;
    };
    // The stored type is held between 0 and 20: 30 comes back as 20, -4 as 0, and 5 is kept.
    for (const Case& c : {Case{30, 20}, Case{-4, 0}, Case{5, 5}}) {
        WriteSetting("Insert Tool", "DitheringType", c.stored);
        // A null value removes the key, so the tool has to supply its default, which is expected
        // to be written as 1.
        WritePrivateProfileStringA("Insert Tool", "Interpolate", nullptr, ini_.c_str());
        QNINST t = Create("#Insert_Tool");
        ASSERT_NE(t, nullptr);
        // Creating and deleting is enough to bring the settings in order; no run is needed. The
        // file is read after the deletion, so it does not matter which of the two steps writes.
        Delete(t);
        // The fallback of -99 lies outside the permitted range and thus reveals a key that was
        // never written.
        EXPECT_EQ(GetPrivateProfileIntA("Insert Tool", "DitheringType", -99, ini_.c_str()), c.kept);
        EXPECT_EQ(GetPrivateProfileIntA("Insert Tool", "Interpolate", -99, ini_.c_str()), 1);
    }
}

// The paint program's own runner: the same parameters the paint program's commands pass.
TEST_F(InsertTool, PaintProgramsRunnerInsertsThroughTheTool)
{
    ImageRef target(Filled(WA_KIND_TRUE, 10, 10, 0x202020));
    HWND view = host_->OpenView(target.get());
    ImageRef fragment(Filled(WA_KIND_TRUE, 3, 3, 0xC0C0C0));
    ImageRef mask(Filled(WA_KIND_GRAY, 3, 3, 255));
    // The hole at mask (1, 1) falls on target (4 + 1, 5 + 1) = (5, 6), the point left out below.
    SetPixel(mask.get(), 1, 1, 0);
    QNRect rect{4, 5, 3, 3};
    win::Fragment place(CreateRectFrg(&rect, FALSE));
    ASSERT_EQ(InsertFragmentByTool(site(), target.get(), place.get(), fragment.get(), mask.get()), QN_OK) << ErrorText();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            bool in = x >= 4 && x < 7 && y >= 5 && y < 8 && !(x == 5 && y == 6);
            EXPECT_EQ(Pixel(target.get(), x, y), in ? 0xC0C0C0 : 0x202020) << x << "," << y;
        }
    QNFRG selection = host_->SelectionOf(view);
    ASSERT_NE(selection, nullptr);
    // Points are given in target coordinates. The three probes are the hole, the rectangle's first
    // corner and the column just left of it.
    EXPECT_FALSE(PointInFragment(selection, POINT{5, 6})) << "the mask's hole stays out of the selection";
    EXPECT_TRUE(PointInFragment(selection, POINT{4, 5}));
    EXPECT_FALSE(PointInFragment(selection, POINT{3, 5}));
}

}  // namespace
