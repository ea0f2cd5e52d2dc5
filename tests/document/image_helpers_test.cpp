// Image helpers: failures give null, accessors live in their own global block, the colour
// pictures, and the message box's captions, texts and styles as the user sees them.
#include <gtest/gtest.h>

#include "framework.h"
#include "image_helpers.h"
#include "qdtest.h"

namespace {

// A bad kind, size or source must come back as null. An exception that escaped a helper would fail
// the test as well, so these calls also show that none gets out.
TEST(ImageHelpers, FailuresGiveNull)
{
    EXPECT_EQ(NewImageFromBits(3, 10, 10, nullptr), nullptr);
    EXPECT_EQ(NewImageFromBits(WA_KIND_TRUE, -1, 10, nullptr), nullptr);
    EXPECT_EQ(NewImageWithPalette(WA_KIND_GRAY, 70000, 10, nullptr), nullptr);
    EXPECT_EQ(NewImageCopy(nullptr), nullptr);
    EXPECT_EQ(NewPixelAccess(nullptr, 0), nullptr);
    EXPECT_EQ(SafeGetRow(0, nullptr), nullptr);
}

TEST(ImageHelpers, PixelAccessInItsOwnBlock)
{
    WAPtr image(NewImageFromBits(WA_KIND_GRAY, 8, 4, nullptr));
    ASSERT_TRUE(image);
    PixelAccessPtr access(NewPixelAccess(image.get(), 1));
    ASSERT_TRUE(access);
    // GlobalHandle finds a block from its address, so the accessor has to start a global block,
    // and the exact size leaves no room for anything else in it.
    EXPECT_EQ(GlobalSize(GlobalHandle(access.get())), sizeof(WAPIX));
    BYTE* row = SafeGetRow(3, access.get());
    ASSERT_NE(row, nullptr);
    // The write goes through the accessor and the check reads the image itself, so both must reach
    // the same memory. Row 3 is the last of the four, which makes 4 and -1 the nearest rows
    // outside.
    row[2] = 99;
    EXPECT_EQ(image->RowBits(3)[2], 99);
    EXPECT_EQ(SafeGetRow(4, access.get()), nullptr);   // the library's exception stays inside
    EXPECT_EQ(SafeGetRow(-1, access.get()), nullptr);
}

TEST(ImageHelpers, CopyKeepsPixelsPaletteResolution)
{
    PALETTEENTRY pal[16] = {};
    pal[3] = {1, 2, 3, 0};
    WAPtr image(NewImageWithPalette(WA_KIND_PAL4, 5, 5, pal));
    ASSERT_TRUE(image);
    image->m_dwDPI = WAPackDPI(123, 45);
    image->RowBits(2)[1] = 0x3C;
    WAPtr copy(NewImageCopy(image.get()));
    ASSERT_TRUE(copy);
    // The copy starts with a single reference of its own, which its WAPtr gives up.
    EXPECT_EQ(copy->m_nRefCount, 1);
    EXPECT_EQ(copy->m_dwDPI, image->m_dwDPI);
    EXPECT_EQ(copy->RowBits(2)[1], 0x3C);
    PALETTEENTRY e = {};
    copy->GetPaletteEntries(3, 1, &e);
    EXPECT_EQ(e.peBlue, 3);
}

// Gives one pixel as 0xRRGGBB from three bytes stored blue first. The row is counted as RowBits
// counts it, and neither coordinate is checked, so callers must stay inside the picture.
uint32_t PixelRGB(const WA* image, int x, int row)
{
    const BYTE* p = image->RowBits(row) + 3 * x;
    return uint32_t(p[2]) << 16 | p[1] << 8 | p[0];
}

TEST(SpectrumImage, SectorsAndHalves)
{
    WAPtr one(CreateSpectrumImage(8, 1));
    ASSERT_TRUE(one);
    EXPECT_EQ(PixelRGB(one.get(), 0, 0), 0x000000u);   // black at the left edge
    EXPECT_EQ(PixelRGB(one.get(), 4, 0), 0xFF0000u);   // pure red in the middle
    // Towards white at the right edge: red stays full, the others rise.
    const uint32_t right = PixelRGB(one.get(), 7, 0);
    EXPECT_EQ(right >> 16, 0xFFu);
    EXPECT_GT(right & 0xFF, 0u);

    WAPtr six(CreateSpectrumImage(2, 6));
    ASSERT_TRUE(six);
    const uint32_t pure[6] = {0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF};
    for (int row = 0; row < 6; ++row) {
        // Column 1 is the first of the right half: value 255, saturation 255, sector `row`.
        // Derived components come in steps of 4 (252 for a full one).
        const uint32_t got = PixelRGB(six.get(), 1, row);
        for (int shift : {16, 8, 0}) {
            const int want = (pure[row] >> shift) & 0xFF, have = (got >> shift) & 0xFF;
            // A full component may miss by 3, so 252 passes for 255, but a component that should
            // be 0 must be exactly 0.
            EXPECT_NEAR(have, want, want ? 3 : 0) << "row " << row;
        }
    }
    // With one column the left half is empty (1 / 2 = 0), so column 0 already shows the pure
    // colour.
    WAPtr narrow(CreateSpectrumImage(1, 6));
    ASSERT_TRUE(narrow);
    EXPECT_EQ(PixelRGB(narrow.get(), 0, 0), 0xFF0000u);
    // Distinct nonzero values, so that a call that leaves them alone still shows their sum of 6.
    WORD r = 1, g = 2, b = 3;
    SpectrumHSVToRGB(1600, 200, 200, &r, &g, &b);
    EXPECT_EQ(r + g + b, 6);   // a hue above 1536 leaves the outputs alone
    // The limit itself is accepted: 1536 is six sectors of 256, and red changes from the 1 left
    // above to 255.
    SpectrumHSVToRGB(1536, 255, 255, &r, &g, &b);
    EXPECT_EQ(r, 255);
}

TEST(PaletteImage, GridOfEntries)
{
    PALETTEENTRY two[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    WAPtr bw(NewImageWithPalette(WA_KIND_BW, 4, 4, two));
    ASSERT_TRUE(bw);
    WAPtr pic(CreatePaletteImage(bw.get(), 10, 8));
    ASSERT_TRUE(pic);
    PixelAccessPtr read(NewPixelAccess(pic.get(), 0));
    // Captures pic and read by reference, so it follows both when they are reset below. Rows are
    // turned over: in a picture 8 high, yFromTop 0 reads row 7.
    auto index = [&](int x, int yFromTop) {
        BYTE a = 0, b = 0, c = 0;
        read->GetPixel(x, pic->m_nHeight - 1 - yFromTop, &a, &b, &c);
        return int(a);
    };
    EXPECT_EQ(index(5, 0), 0);
    EXPECT_EQ(index(5, 3), 0);
    EXPECT_EQ(index(5, 4), 1);
    EXPECT_EQ(index(9, 7), 1);

    PALETTEENTRY pal16[16] = {};
    WAPtr p4(NewImageWithPalette(WA_KIND_PAL4, 4, 4, pal16));
    ASSERT_TRUE(p4);
    // Three cells across and six bands of 10 rows make 18 cells for 16 entries. Row 59 lies in
    // band 5, which starts at entry 5 * 3 = 15, and the two cells left over repeat it.
    pic.reset(CreatePaletteImage(p4.get(), 30, 60));
    ASSERT_TRUE(pic);
    // The old accessor belongs to the picture just replaced, so index must not be called before
    // this line.
    read.reset(NewPixelAccess(pic.get(), 0));
    EXPECT_EQ(index(0, 0), 0);
    EXPECT_EQ(index(29, 0), 2);
    EXPECT_EQ(index(0, 10), 3);     // second band
    EXPECT_EQ(index(0, 59), 15);    // last band: entry 15, then its repeats
    EXPECT_EQ(index(29, 59), 15);

    WAPtr truecolor(NewImageWithPalette(WA_KIND_TRUE, 4, 4, nullptr));
    pic.reset(CreatePaletteImage(truecolor.get(), 12, 6));
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->m_nKind, WA_KIND_TRUE);
}

TEST(ComboDropWidth, EmptyAndFilled)
{
    HWND combo = CreateWindowA("COMBOBOX", "", WS_POPUP | CBS_DROPDOWNLIST, 0, 0, 100, 100, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(combo, nullptr);
    CComboBox box;
    box.Attach(combo);
    // An empty list gives 200 whatever the second argument is.
    EXPECT_EQ(GetComboDropWidth(&box, 32), 200);
    EXPECT_EQ(GetComboDropWidth(&box, 500), 200);
    box.AddString("short");
    const int shortWidth = GetComboDropWidth(&box, 32);
    box.AddString("a considerably longer entry of the list");
    const int longWidth = GetComboDropWidth(&box, 32);
    EXPECT_GT(shortWidth, 42);
    EXPECT_GT(longWidth, shortWidth);
    // The second argument is added to the width of the widest text, so passing 0 instead of 32
    // gives exactly 32 less.
    EXPECT_EQ(GetComboDropWidth(&box, 0), longWidth - 32);
    // Detach comes before DestroyWindow so that the wrapper no longer holds the handle when the
    // window goes.
    box.Detach();
    DestroyWindow(combo);
}

TEST(MsgBox, CaptionsTextsAndStyles)
{
    // Kinds 0 to 2 choose a caption, while MB_YESNOCANCEL is passed as a box style and leaves the
    // caption empty. Id 1458 appears under two kinds to show that the text depends on the id
    // alone, and 4321 shows the text for an unknown id.
    struct Case {
        UINT id;
        int kind;
        const char* caption;
        const char* text;
        int button;   // the box's only or chosen button
    } cases[] = {
        {1458, 0, "QN Vazuduv v.2.0: Information", "No memory to complete this operation!", IDOK},
        {1461, 1, "QN Vazuduv v.2.0: Warning", "Too big zoom ratio! Use Zoom Out command!", IDOK},
        {1458, 2, "QN Vazuduv v.2.0: ERROR!", "No memory to complete this operation!", IDOK},
        {4321, 1, "QN Vazuduv v.2.0: Warning", "Unknown ERROR!", IDOK},
        {1460, MB_YESNOCANCEL, "", "Too many polygon points selected!", IDNO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Made anew for each case, so shown() counts this case's box only. It must be ready before
        // CMsgBox runs, because a modal box waits for its answer.
        qdtest::ModalAnswerer answers;
        bool hasYes = false, hasOk = false;
        // The buttons are looked up here because the box exists only until it is answered; the
        // returned id is the button pressed.
        answers.Answer([&](HWND box) {
            hasYes = GetDlgItem(box, IDYES) != nullptr;
            hasOk = GetDlgItem(box, IDOK) != nullptr || GetDlgItem(box, IDCANCEL) != nullptr;
            return c.button;
        });
        CMsgBox(c.id, c.kind);
        // Stops the test here if no box came, since the next lines read element 0.
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].caption, c.caption);
        EXPECT_EQ(answers.shown()[0].text, c.text);
        EXPECT_EQ(answers.unexpected(), 0);
        EXPECT_EQ(hasYes, c.kind == MB_YESNOCANCEL);
    }
}

}  // namespace
