// The Image and Effects commands in a real image window of the paint program's test host,
// driven by WM_COMMAND to the view with their dialogs answered from here: the request each
// tool-run command fills and the pixels the registered tools give, the pixel commands, the
// dialogs' own rules, Image Info, Buttonize, and filter plug-ins run from the menu through
// plugin.dll with the scriptable test module. Every change is one undo step.
#include <gtest/gtest.h>


#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "doc_host.h"
#include "dravel_res.h"
#include "filterscript.h"
#include "image_helpers.h"
#include "plugin.h"
#include "qdapi.h"
#include "plugin_filter.h"
#include "qdtest.h"
#include "win/image_ref.h"

namespace {

using win::ImageRef;
// Tests send this id once for each undo step they expect and then check that CanUndo is false, so
// a command that recorded an extra step fails there.
const UINT kUndo = 57643;

// A truecolor image of pseudo-random pixels (so that every filter changes something).
WA* NoiseImage(int w, int h, unsigned seed = 7)
{
    // The same seed gives the same bytes, so tests call this twice: one image goes to the window
    // and may be changed, the other stays as the reference for comparison.
    WA* image = NewImageFromBits(WA_KIND_TRUE, w, h, nullptr);
    unsigned s = seed;
    for (int r = 0; r < h; ++r) {
        BYTE* row = image->RowBits(r);
        for (int i = 0; i < 3 * w; ++i) {
            // Unsigned arithmetic wraps by definition, which keeps the sequence repeatable. The
            // sample is taken from bits 16 to 23 because the low bits of such a generator repeat
            // after very short periods.
            s = s * 1103515245u + 12345u;
            row[i] = BYTE(s >> 16);
        }
    }
    return image;
}

// A grey image whose pixels come from `at(x, row)` (rows bottom-up).
WA* GreyImage(int w, int h, const std::function<int(int, int)>& at)
{
    // The palette is three planes of 256 bytes, not triples: entry i has its components at i, 256
    // + i and 512 + i. Equal values in the three planes make index i the grey level i.
    char palette[768];
    for (int i = 0; i < 256; ++i)
        palette[i] = palette[256 + i] = palette[512 + i] = char(i);
    WA* image = NewImageFromBits(WA_KIND_GRAY, w, h, palette);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x)
            image->RowBits(r)[x] = BYTE(at(x, r));
    return image;
}

// A selection of two rectangles added together (the fragment library's rows count from the
// bottom).
LPFRG TwoRectangles(QNRect a, QNRect b)
{
    // The two parts are deleted once the combined fragment exists, so the caller has only the
    // returned one to look after, normally by handing it to SetSelection.
    LPFRG one = CreateRectFrg(&a, FALSE), two = CreateRectFrg(&b, FALSE);
    FRGITEM items[2] = {{FRGOP_ADD, one}, {FRGOP_ADD, two}};
    LPFRG both = CreateComplexFrg(2, items);
    DeleteFragment(one);
    DeleteFragment(two);
    return both;
}

uint32_t PixelOf(const WA* image, int x, int row)
{
    // Reads three bytes per pixel, so it suits truecolor images only. The bytes lie blue, green,
    // red and come back as 0xRRGGBB with the top byte zero, which is why callers mask an inverted
    // value with 0xFFFFFF.
    const BYTE* p = image->RowBits(row) + 3 * x;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

testing::AssertionResult SamePixels(const WA* a, const WA* b)
{
    // A missing image on either side is a failure, even when both are missing, so a document that
    // lost its image cannot pass as unchanged. Palettes and resolution are not compared, only
    // kind, size and pixel bytes.
    if (!a || !b)
        return testing::AssertionFailure() << "no image";
    if (a->m_nKind != b->m_nKind || a->m_nWidth != b->m_nWidth || a->m_nHeight != b->m_nHeight)
        return testing::AssertionFailure() << "kind/size " << a->m_nKind << " " << a->m_nWidth << "x" << a->m_nHeight
                                           << " vs " << b->m_nKind << " " << b->m_nWidth << "x" << b->m_nHeight;
    // Bits are rounded up to whole bytes, so row padding stays out of the comparison: 10 pixels of
    // 1 bit give (10 + 7) / 8 = 2 bytes, 24 truecolor pixels give 72. The spare bits of a 1-bit
    // row's last byte are compared too.
    const size_t bytes = (size_t(a->m_nWidth) * size_t(WABitsOfKind(a->m_nKind)) + 7) / 8;
    for (int r = 0; r < a->m_nHeight; ++r)
        if (memcmp(a->RowBits(r), b->RowBits(r), bytes) != 0)
            return testing::AssertionFailure() << "row " << r << " differs";
    return testing::AssertionSuccess();
}

// Records whether an update handler enabled the command.
class EnableProbe : public CCmdUI {
public:
    // The update handler receives this object in place of a menu item and calls Enable on it. The
    // value -1 remains when no handler did so, which keeps "not handled" apart from FALSE (0) and
    // TRUE (1).
    explicit EnableProbe(UINT id) { m_nID = id; }
    void Enable(BOOL on) override { enabled = on; }
    int enabled = -1;
};

int EnabledState(CZenborDoc* doc, UINT id)
{
    // Sends the update notification straight through the document's command routing, so the state
    // is read without opening a menu. Comparing with TRUE or FALSE therefore also proves that a
    // handler answered.
    EnableProbe probe(id);
    doc->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
    return probe.enabled;
}

std::string Text(HWND dlg, int id)
{
    char text[256] = "";
    GetDlgItemTextA(dlg, id, text, sizeof text);
    return text;
}

// Types into an edit of a dialog and leaves it, as the user does.
void TypeAndLeave(HWND dlg, int id, const std::string& text)
{
    // Setting the text from code moves no focus, so the dialog would not hear that the edit was
    // left. The notification is sent by hand, with the control's handle in LPARAM as Windows does
    // it, and the dialog's rule has run when this returns.
    SetDlgItemTextA(dlg, id, text.c_str());
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), LPARAM(GetDlgItem(dlg, id)));
}

// The screen, kept for looking at when Z:\tmp\plugin-shots exists.
void Picture(const std::string& name)
{
    // Without the folder the function returns before the 300 ms of pumping, so ordinary runs take
    // no pictures and lose no time. No test result depends on it.
    if (GetFileAttributesA("Z:\\tmp\\plugin-shots") == INVALID_FILE_ATTRIBUTES)
        return;
    qdtest::PumpFor(300);
    HDC screen = GetDC(nullptr);
    const qdtest::Pixels px = qdtest::CaptureDC(screen, 0, 0, 900, 700);
    ReleaseDC(nullptr, screen);
    qdtest::SaveBmp(px, "Z:\\tmp\\plugin-shots\\" + name);
}

void Click(HWND dlg, int id)
{
    // BM_CLICK acts as a press and release, so the dialog receives the click notification and
    // applies its rules. Setting the check state directly would bypass them.
    HWND button = GetDlgItem(dlg, id);
    SendMessageA(button, BM_CLICK, 0, 0);
}

class ImageCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host's state outlives a test. The colour depth test leaves another paper colour
        // behind, while the rotate test expects white in its parameters, so the values are set
        // again before each test.
        Host().edge = 0;
        Host().paper = RGB(255, 255, 255);
        ASSERT_NE(HostSite(), nullptr) << "the site was not registered";
    }
    void TearDown() override
    {
        // Clears the cancel flag here as well, because an ASSERT can leave a test before its own
        // reset and the next test's filter would then start out cancelled.
        HostCancelProgress(false);
        CloseAllWindows();
    }
    CZenborDoc* Open(WA* image)
    {
        // Later commands go to the window opened last. After CloseAllWindows the stored handle is
        // stale until the next Open, so a loop that closes its windows must open a new one before
        // it sends a command.
        CZenborDoc* doc = OpenImageWindow(image, 200, 200);
        view_ = doc ? ViewOf(doc)->m_hWnd : nullptr;
        return doc;
    }
    void Command(UINT id)
    {
        // Dialogs opened by the command are answered while this runs, so a test must queue its
        // answers on a ModalAnswerer before calling it. The pump then finishes posted work before
        // the test looks at the document.
        qdtest::SendCommand(view_, id);
        qdtest::PumpUntilIdle();
    }
    HWND view_ = nullptr;
};

// ---- commands run through registered tools --------------------------------------------------

TEST_F(ImageCommands, NamedFiltersFillTheRequestChangePixelsAndUndoInOneStep)
{
    // Each row pairs a menu command with the tool name and parameter text it must leave in the
    // document. Smooth and Smooth More share one tool and differ only in the parameters, 3,3
    // against 5,5.
    struct Case {
        UINT id;
        const char* tool;
        const char* params;
    } cases[] = {
        {ID_SHARPEN, "sharp_filt", "3,3,0,0"},         {ID_SHARPEN_MORE, "heavysharp_filt", "3,3,0,0"},
        {ID_SMOOTH, "smooth_simp", "3,3,0,0"},         {ID_SMOOTH_MORE, "smooth_simp", "5,5,0,0"},
        {ID_EDGE_DETECTION, "outline_filt", "3,3,0,0"}, {ID_EXPAND_DARK, "minimum_effect", "3,3,0,0"},
        {ID_EXPAND_LIGHT, "maximum_effect", "3,3,0,0"}, {ID_CLEANING_BACKGROUND, "graham_filt", "3,3,0,0"},
        {ID_REMOVE_SCRATCHES, "median_filt", "3,3,0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        // The reference is a separate image from the same seed, not the document's own. A tool
        // that worked in place would otherwise alter both sides of the comparison.
        ImageRef original(NoiseImage(24, 18));
        CZenborDoc* doc = Open(NoiseImage(24, 18));
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(EnabledState(doc, c.id), TRUE);
        Command(c.id);
        EXPECT_STREQ(doc->m_szToolName, c.tool);
        EXPECT_STREQ(doc->m_szToolParams, c.params);
        EXPECT_STREQ(doc->m_szToolFormat, "%d,%d,%d,%d");
        EXPECT_FALSE(SamePixels(doc->Image(), original.get())) << "the tool changed nothing";
        EXPECT_TRUE(doc->IsModified());
        Command(kUndo);
        EXPECT_TRUE(SamePixels(doc->Image(), original.get()));
        EXPECT_FALSE(doc->CanUndo()) << "one step only";
        CloseAllWindows();
    }
    // The filters take grey and truecolor images only.
    CZenborDoc* doc = Open(NewImageFromBits(WA_KIND_PAL8, 8, 8, nullptr));
    // The palette image separates two groups of commands: the neighbourhood filters, Buttonize and
    // the plug-in command are off, while Lighter stays on because it can work on the palette
    // entries.
    EXPECT_EQ(EnabledState(doc, ID_SHARPEN), FALSE);
    EXPECT_EQ(EnabledState(doc, ID_BUTTONIZE), FALSE);
    EXPECT_EQ(EnabledState(doc, ID_PLUGIN_FIRST + 3), FALSE);
    EXPECT_EQ(EnabledState(doc, ID_LIGHTER), TRUE);
}

TEST_F(ImageCommands, FlipResizeRotateAndCropRunTheirToolsWithTheDialogsValues)
{
    // Flip with the dialog's first choice: left to right.
    {
        ImageRef original(NoiseImage(20, 10));
        CZenborDoc* doc = Open(NoiseImage(20, 10));
        qdtest::ModalAnswerer answers;
        answers.Answer(IDOK);
        Command(ID_FLIP);
        EXPECT_STREQ(doc->m_szToolName, "Flip");
        EXPECT_STREQ(doc->m_szToolParams, "1,0");
        EXPECT_STREQ(doc->m_szToolFormat, "%d,%d");
        // The flip tool hands its mirrored fragment back through the insert tool: the
        // pixels can be checked once that tool is registered.
        if (QNGetRegToolIDNumber(HostSite(), "#Insert_Tool") != 0) {
            // In a width of 20, column x must hold what was in column 19 - x: 0 takes from 19 and
            // 7 from 12. The row is the same on both sides, so a vertical flip would fail here.
            for (int row : {0, 9})
                for (int x : {0, 7, 19})
                    EXPECT_EQ(PixelOf(doc->Image(), x, row), PixelOf(original.get(), 19 - x, row));
        } else {
            printf("the insert tool is not registered: the flipped pixels are not checked\n");
        }
        Command(kUndo);
        EXPECT_TRUE(SamePixels(doc->Image(), original.get()));
        CloseAllWindows();
    }
    // Flip of an elliptic selection mirrors the pixels under the selection in place: the
    // columns of its bounding rectangle 2..9 swap around its middle, the rest stays.
    {
        ImageRef original(NoiseImage(20, 10));
        CZenborDoc* doc = Open(NoiseImage(20, 10));
        // The fields are left, bottom row, width and height, so the rectangle covers columns 2 to
        // 9 and rows 2 to 7. Mirroring inside it maps column x to 2 + 9 - x = 11 - x.
        QNRect area{2, 2, 8, 6};
        doc->SetSelection(CreateEllipticFrg(&area, FALSE));
        qdtest::ModalAnswerer answers;
        answers.Answer(IDOK);
        Command(ID_FLIP);
        if (QNGetRegToolIDNumber(HostSite(), "#Insert_Tool") != 0) {
            // Rows 4 and 5 are the middle of the ellipse, and columns 4 to 7 lie well inside it,
            // so its curved edge cannot affect the check. Column 4 takes from 7 and column 5 from
            // 6.
            for (int row : {4, 5})
                for (int x = 4; x <= 7; ++x)
                    EXPECT_EQ(PixelOf(doc->Image(), x, row), PixelOf(original.get(), 11 - x, row)) << x << "," << row;
            for (int row : {0, 9})
                for (int x : {0, 5, 19})
                    EXPECT_EQ(PixelOf(doc->Image(), x, row), PixelOf(original.get(), x, row)) << x << "," << row;
            // Row 4 runs through the selection, so these columns show that the flip stops at the
            // sides: 1 and 10 are the direct neighbours of columns 2 to 9.
            for (int x : {0, 1, 10, 19})
                EXPECT_EQ(PixelOf(doc->Image(), x, 4), PixelOf(original.get(), x, 4)) << x << " beside the selection";
        }
        Command(kUndo);
        EXPECT_TRUE(SamePixels(doc->Image(), original.get()));
        CloseAllWindows();
    }
    // Resize 40 x 30 to a width of 20, the height following.
    {
        CZenborDoc* doc = Open(PatternImage(40, 30));
        qdtest::ModalAnswerer answers;
        answers.Answer([](HWND dlg) {
            // Leaving the width edit makes the dialog work out the height in proportion, 30 x 20 /
            // 40 = 15, which is the second number of the size in the tool's parameters.
            TypeAndLeave(dlg, IDC_RESIZE_WIDTH, "20");
            return IDOK;
        });
        Command(ID_RESIZE);
        EXPECT_STREQ(doc->m_szToolName, "Change_Size");
        EXPECT_STREQ(doc->m_szToolParams, "{20,15},0,300,300");
        EXPECT_STREQ(doc->m_szToolFormat, "%p,%d,%d,%d");
        EXPECT_EQ(doc->Image()->m_nWidth, 20);
        EXPECT_EQ(doc->Image()->m_nHeight, 15);
        Command(kUndo);
        EXPECT_EQ(doc->Image()->m_nWidth, 40);
        CloseAllWindows();
    }
    // Rotate by -45 degrees on white paper.
    {
        CZenborDoc* doc = Open(PatternImage(40, 30));
        qdtest::ModalAnswerer answers;
        answers.Answer([](HWND dlg) {
            SetDlgItemTextA(dlg, IDC_ROTATE_ANGLE, "-45");
            // The OK command is posted, so the dialog handles it after this function has returned.
            // Multiplying by 0 makes the returned value 0 whatever PostMessage gives, so no button
            // id is handed back and the posted OK is what confirms the angle.
            return 0 * PostMessageA(dlg, WM_COMMAND, IDOK, 0);
        });
        Command(ID_ROTATE);
        EXPECT_STREQ(doc->m_szToolName, "ImageRotate");
        // The angle travels as an integer in hundredths of a degree, -45 x 100 = -4500, followed
        // by the host's paper colour, which SetUp made white.
        EXPECT_STREQ(doc->m_szToolParams, "-4500,{255,255,255}");
        EXPECT_STREQ(doc->m_szToolFormat, "%d,%c");
        // At 45 degrees the bounding width is about 40 x 0.707 + 30 x 0.707 = 49.5, so the result
        // must be wider than the original 40.
        EXPECT_GT(doc->Image()->m_nWidth, 40) << "a rotated picture needs a larger image";
        EXPECT_TRUE(doc->CanUndo());
        CloseAllWindows();
    }
    // Crop to the selection's bounding rectangle; the selection goes.
    {
        CZenborDoc* doc = Open(PatternImage(40, 30));
        EXPECT_EQ(EnabledState(doc, ID_CROP), FALSE);
        QNRect area{2, 3, 10, 8};
        doc->SetSelection(CreateEllipticFrg(&area, FALSE));
        EXPECT_EQ(EnabledState(doc, ID_CROP), TRUE);
        Command(ID_CROP);
        EXPECT_STREQ(doc->m_szToolName, "Clip_image");
        // The parameters are the ellipse's bounding rectangle as left, bottom, width and height,
        // so the new image measures 10 x 8 and the ellipse's shape plays no part.
        EXPECT_STREQ(doc->m_szToolParams, "{2,3,10,8}");
        EXPECT_STREQ(doc->m_szToolFormat, "%r");
        EXPECT_EQ(doc->Image()->m_nWidth, 10);
        EXPECT_EQ(doc->Image()->m_nHeight, 8);
        EXPECT_EQ(doc->Selection(), nullptr);
        CloseAllWindows();
    }
    // Cancel runs nothing.
    {
        CZenborDoc* doc = Open(PatternImage(40, 30));
        WA* before = doc->Image();
        qdtest::ModalAnswerer answers;
        // The answers are used up in the order the dialogs appear, one for each of the three
        // commands below. The count of shown dialogs at the end proves that each command really
        // asked.
        answers.Answer(IDCANCEL).Answer(IDCANCEL).Answer(IDCANCEL);
        Command(ID_FLIP);
        Command(ID_RESIZE);
        Command(ID_ROTATE);
        EXPECT_EQ(doc->Image(), before);
        EXPECT_FALSE(doc->CanUndo());
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(answers.shown().size(), 3u);
    }
}

TEST_F(ImageCommands, ResizeToTheSameSizeChangesOnlyTheResolutionAndMarksTheDocument)
{
    CZenborDoc* doc = Open(PatternImage(40, 30));
    WA* before = doc->Image();
    qdtest::ModalAnswerer answers;
    answers.Answer([](HWND dlg) {
        SetDlgItemTextA(dlg, IDC_RESIZE_RESOLUTION, "150");
        return IDOK;
    });
    Command(ID_RESIZE);
    // The same pointer shows that no new image was made. A resolution change thus leaves no undo
    // step and no tool name, only a new value in the image and the modified mark.
    EXPECT_EQ(doc->Image(), before);
    EXPECT_EQ(doc->Image()->GetDPI(), WAPackDPI(150, 150));
    EXPECT_FALSE(doc->CanUndo());
    EXPECT_TRUE(doc->IsModified()) << "the change must be offered for saving";
    EXPECT_STREQ(doc->m_szToolName, "");
}

TEST_F(ImageCommands, ConversionsReplaceTheImageAndAreDisabledOnTheirOwnKind)
{
    CZenborDoc* doc = Open(PatternImage(20, 10));
    ImageRef original(PatternImage(20, 10));
    EXPECT_EQ(EnabledState(doc, ID_CONVERT_TO_24), FALSE);
    for (UINT id : {ID_CONVERT_TO_1, ID_CONVERT_TO_4, ID_CONVERT_TO_8G, ID_CONVERT_TO_8P})
        EXPECT_EQ(EnabledState(doc, id), TRUE) << id;
    Command(ID_CONVERT_TO_8G);
    EXPECT_EQ(doc->Image()->m_nKind, WA_KIND_GRAY);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(EnabledState(doc, ID_CONVERT_TO_8G), FALSE);
    Command(ID_CONVERT_TO_1);
    EXPECT_EQ(doc->Image()->m_nKind, WA_KIND_BW);
    // Two conversions were made, so two undos lead from 1-bit through grey back to truecolor. The
    // comparison covers the kind as well as the pixels.
    Command(kUndo);
    Command(kUndo);
    EXPECT_TRUE(SamePixels(doc->Image(), original.get()));
}

// A conversion to a palette moves the paint and paper colours to its entries; undoing it
// gives back the colours the user had, as it gives back the image.
TEST_F(ImageCommands, ColourDepthConversionMovesThePaintColourAndUndoBringsItBack)
{
    CZenborDoc* doc = Open(PatternImage(20, 10));
    const COLORREF paint = RGB(10, 200, 30), paper = RGB(250, 240, 5);
    Host().paint = paint;
    Host().paper = paper;
    Command(ID_CONVERT_TO_4);
    ASSERT_EQ(doc->Image()->m_nKind, WA_KIND_PAL4);
    // Must hold before the palette is read, since the index is used to fetch the entry. A
    // truecolor image has no index, which the check for -1 after the undo relies on.
    ASSERT_GE(Host().paintIndex, 0);
    // The colours are now the palette's entries.
    PALETTEENTRY e{};
    doc->Image()->GetPaletteEntries(Host().paintIndex, 1, &e);
    EXPECT_NE(Host().paint, paint);
    EXPECT_EQ(Host().paint, RGB(e.peRed, e.peGreen, e.peBlue));
    Command(kUndo);
    EXPECT_EQ(doc->Image()->m_nKind, WA_KIND_TRUE);
    EXPECT_EQ(Host().paint, paint);
    EXPECT_EQ(Host().paper, paper);
    EXPECT_EQ(Host().paintIndex, -1);
    // A colour chosen while the palette was shown stays.
    Command(ID_CONVERT_TO_8G);
    // Stands for the user picking a colour between the conversion and its undo. Undo may bring
    // back the earlier colour only where the conversion's own choice is still in place, or it
    // would discard this newer one.
    Host().paint = RGB(77, 77, 77);
    Command(kUndo);
    EXPECT_EQ(Host().paint, RGB(77, 77, 77));
}

// ---- the pixel commands --------------------------------------------------------------------

TEST_F(ImageCommands, ValueCommandsFollowTheirRulesAsOneUndoStepEach)
{
    // Grey samples 250, 10, 255, 1, 128 along the row.
    const int values[] = {250, 10, 255, 1, 128};
    auto grey = [&] { return GreyImage(5, 2, [&](int x, int) { return values[x]; }); };
    // The expected values follow the order of the samples. Lighter adds 15 and stops at 255 (250
    // gives 255, 10 gives 25), Darker subtracts 15 and stops at 0 (250 gives 235, 10 gives 0), and
    // Negative is 255 minus the sample.
    struct Case {
        UINT id;
        int want[5];
    } cases[] = {
        {ID_LIGHTER, {255, 25, 255, 16, 143}},
        {ID_DARKER, {235, 0, 240, 0, 113}},
        {ID_MORE_CONTRAST, {251, 5, 254, 0, 127}},
        {ID_LESS_CONTRAST, {241, 23, 254, 2, 127}},
        {ID_NEGATIVE, {5, 245, 0, 254, 127}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ImageRef original(grey());
        CZenborDoc* doc = Open(grey());
        WA* image = doc->Image();
        Command(c.id);
        // An ASSERT because the loop below reads through the saved pointer, which is only known to
        // be valid while the document still holds that object. After the undo the image is fetched
        // from the document again.
        ASSERT_EQ(doc->Image(), image) << "the image object itself changes";
        for (int x : {0, 1, 2, 3})
            EXPECT_EQ(image->RowBits(1)[x], c.want[x]) << "at " << x;
        EXPECT_TRUE(doc->IsModified());
        Command(kUndo);
        EXPECT_TRUE(SamePixels(doc->Image(), original.get()));
        EXPECT_FALSE(doc->CanUndo());
        CloseAllWindows();
    }
    // A 4-bit image: Lighter changes the 16 palette entries, not the indices.
    {
        char palette[768] = {};
        palette[1] = char(250);   // entry 1: red 250
        WA* pal4 = NewImageFromBits(WA_KIND_PAL4, 4, 2, palette);
        // Two pixels share a byte, so 0x10 holds one pixel of index 1 and one of index 0, and 2
        // bytes fill the row of 4 pixels.
        memset(pal4->RowBits(0), 0x10, 2);
        CZenborDoc* doc = Open(pal4);
        Command(ID_LIGHTER);
        PALETTEENTRY entries[16] = {};
        doc->Image()->GetPaletteEntries(0, 16, entries);
        // Entry 1 shows the upper limit, 250 + 15 held at 255, and entry 0 the plain step, 0 + 15
        // = 15. The index byte checked below must still be 0x10.
        EXPECT_EQ(entries[1].peRed, 255);
        EXPECT_EQ(entries[0].peRed, 15);
        EXPECT_EQ(doc->Image()->RowBits(0)[0], 0x10);
        CloseAllWindows();
    }
    // A 1-bit image: Negative flips every pixel, twice gives the image back; Lighter is off.
    {
        WA* bw = NewImageFromBits(WA_KIND_BW, 10, 2, nullptr);
        bw->RowBits(0)[0] = 0xA5;
        bw->RowBits(0)[1] = 0x40;
        // The copy has to be taken before the window opens, because Negative changes the image
        // object in place and a second reference to it would change along with it.
        ImageRef original(NewImageCopy(bw));
        CZenborDoc* doc = Open(bw);
        EXPECT_EQ(EnabledState(doc, ID_LIGHTER), FALSE);
        Command(ID_NEGATIVE);
        EXPECT_EQ(doc->Image()->RowBits(0)[0], 0x5A);
        // A row of 10 pixels uses only the top two bits of its second byte, hence the mask. 0x40
        // has them as 01, and flipped they are 10, which is 0x80.
        EXPECT_EQ(doc->Image()->RowBits(0)[1] & 0xC0, 0x80);
        Command(ID_NEGATIVE);
        EXPECT_TRUE(SamePixels(doc->Image(), original.get()));
        // Two Negatives already restored the pixels, so the image alone cannot show whether undo
        // worked. The CanUndo check after the second undo shows that exactly two steps were
        // recorded.
        Command(kUndo);
        Command(kUndo);
        EXPECT_TRUE(SamePixels(doc->Image(), original.get()));
        EXPECT_FALSE(doc->CanUndo());
    }
}

TEST_F(ImageCommands, FreeSelectionsKeepsTheFreedOneForUndoSelectionChanges)
{
    CZenborDoc* doc = Open(PatternImage(20, 10));
    EXPECT_EQ(EnabledState(doc, ID_FREE_SELECTIONS), FALSE);
    QNRect area{1, 1, 5, 5};
    LPFRG selection = CreateRectFrg(&area, FALSE);
    doc->SetSelection(selection);
    Command(ID_FREE_SELECTIONS);
    EXPECT_EQ(doc->Selection(), nullptr);
    // Compares pointers: the freed selection must be the very fragment that was set, kept alive by
    // the document and not a copy, so that the undo command can put it back.
    EXPECT_EQ(doc->PreviousSelection(), selection);
    Command(ID_UNDO_SELECTION_CHANGES);
    EXPECT_EQ(doc->Selection(), selection);
}

// ---- the dialogs' own rules ------------------------------------------------------------------

TEST_F(ImageCommands, ResizeKeepsTheAspectFlipKeepsOneBoxAndRotateRefusesOutOfRange)
{
    CZenborDoc* doc = Open(PatternImage(640, 480));
    (void)doc;
    std::string height, width;
    qdtest::ModalAnswerer answers;
    answers.Answer([&](HWND dlg) {
        // Each edit drives the other when it is left. For 640 x 480, a width of 320 gives 320 x
        // 480 / 640 = 240, then a height of 100 gives 100 x 640 / 480 = 133.3, shown as 133.
        TypeAndLeave(dlg, IDC_RESIZE_WIDTH, "320");
        height = Text(dlg, IDC_RESIZE_HEIGHT);
        TypeAndLeave(dlg, IDC_RESIZE_HEIGHT, "100");
        width = Text(dlg, IDC_RESIZE_WIDTH);
        Picture("resize-dialog.bmp");
        return IDCANCEL;
    });
    // The starting values are the failing ones, so the test cannot pass if the dialog never opens
    // and the function below never runs.
    bool bothOff = true, vertical = false;
    answers.Answer([&](HWND dlg) {
        Click(dlg, IDC_FLIP_HORIZONTAL);   // the only checked box: Vertical takes over
        vertical = IsDlgButtonChecked(dlg, IDC_FLIP_VERTICAL) == BST_CHECKED;
        // Vertical is now the only checked box, so this click tests the rule from the other side:
        // Horizontal must come back on, or the dialog could be confirmed with no direction at all.
        Click(dlg, IDC_FLIP_VERTICAL);
        bothOff = !IsDlgButtonChecked(dlg, IDC_FLIP_HORIZONTAL) && !IsDlgButtonChecked(dlg, IDC_FLIP_VERTICAL);
        return IDCANCEL;
    });
    bool stayed = false;
    answers.Answer([&](HWND dlg) {
        SetDlgItemTextA(dlg, IDC_ROTATE_ANGLE, "400");
        // Sent, not posted, so the call returns only after the range message has been closed. The
        // next line can then tell whether the dialog survived its own OK.
        SendMessageA(dlg, WM_COMMAND, IDOK, 0);   // the range message is answered next
        stayed = IsWindow(dlg) && IsWindowVisible(dlg);
        return IDCANCEL;
    });
    // This fourth answer is used by the range message, which appears while the third function is
    // still running. The message is therefore entry 3 in the list of shown dialogs.
    answers.Answer(IDOK);
    Command(ID_RESIZE);
    Command(ID_FLIP);
    Command(ID_ROTATE);
    EXPECT_EQ(height, "240");
    EXPECT_EQ(width, "133");
    EXPECT_TRUE(vertical);
    EXPECT_FALSE(bothOff);
    EXPECT_TRUE(stayed) << "400 degrees is refused";
    ASSERT_EQ(answers.shown().size(), 4u);
    EXPECT_NE(answers.shown()[3].text.find("-360"), std::string::npos) << answers.shown()[3].text;
    EXPECT_FALSE(doc->CanUndo());
}

// Every label of the Resize, Flip and Rotate dialogs shows its whole text in the dialog's
// font, and no label runs under the control beside it.
TEST_F(ImageCommands, ImageDialogsShowTheirWholeLabels)
{
    Open(PatternImage(64, 48));
    for (UINT command : {ID_RESIZE, ID_FLIP, ID_ROTATE}) {
        SCOPED_TRACE(command);
        std::vector<std::string> cut;
        int labels = 0;
        qdtest::ModalAnswerer answers;
        answers.Answer([&](HWND dlg) {
            // Walks the dialog's direct children in their stacking order, which for dialog
            // controls is normally the order of the template, so the following window is usually
            // the control a label belongs to.
            for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                char cls[32] = {};
                GetClassNameA(c, cls, sizeof cls);
                const LONG style = GetWindowLongA(c, GWL_STYLE);
                // The button type is a number in the low four bits of the style, not a set of
                // flags, so it is masked and compared as a whole. Push buttons and group boxes are
                // left out this way.
                const bool label = _stricmp(cls, "Static") == 0 ||
                                   (_stricmp(cls, "Button") == 0 && (style & 0xF) == BS_AUTOCHECKBOX);
                if (!label || !IsWindowVisible(c))
                    continue;
                ++labels;
                std::string why;
                if (!qdtest::TextFitsControl(c, &why))
                    cut.push_back(why);
                // The next control on the same line starts after the label.
                RECT r{}, n{};
                GetWindowRect(c, &r);
                if (HWND next = GetWindow(c, GW_HWNDNEXT)) {
                    GetWindowRect(next, &n);
                    char text[128] = {};
                    GetWindowTextA(c, text, sizeof text);
                    // Both must share some height, which means they are on one line, and the
                    // neighbour must begin inside the label's width. With a label from 10 to 80, a
                    // control starting at 70 is reported and one at 80 is not.
                    if (n.top < r.bottom && n.bottom > r.top && n.left > r.left && n.left < r.right)
                        cut.push_back(std::string(text) + " runs under the control beside it");
                }
            }
            Picture("image-dialog-" + std::to_string(command) + ".bmp");
            return IDCANCEL;
        });
        Command(command);
        // Without this check a dialog whose labels were not recognised would pass with an empty
        // list. The list's first entry is read below only when the expectation fails, that is,
        // when there is one.
        EXPECT_GT(labels, 0);
        EXPECT_TRUE(cut.empty()) << cut.front();
    }
}

TEST_F(ImageCommands, ImageInfoShowsKindSizeAndTheSelectionCountedFromTheTop)
{
    // Rows are counted from the top in the dialog, so y is 30 - bottom - height: 30 - 25 - 5 = 0,
    // 30 - 0 - 4 = 26. The two rectangles together span 14 x 14 from the bottom, which gives 30 -
    // 14 = 16.
    struct Case {
        const char* name;
        std::function<LPFRG()> selection;
        const char* fragment;
        const char* x;
        const char* y;
        const char* size;
    } cases[] = {
        {"top row", [] { QNRect r{3, 25, 6, 5}; return CreateRectFrg(&r, FALSE); }, "Rectangle", "3", "0", "6 X 5"},
        {"ellipse", [] { QNRect r{0, 0, 10, 4}; return CreateEllipticFrg(&r, FALSE); }, "Ellipse", "0", "26", "10 X 4"},
        {"combined", [] { return TwoRectangles({0, 0, 4, 4}, {10, 10, 4, 4}); }, "Combined", "0", "16", "14 X 14"},
        {"none", [] { return LPFRG(nullptr); }, "No fragment", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZenborDoc* doc = Open(PatternImage(40, 30));
        // Each case builds its fragment only now, because SetSelection hands it to the document of
        // this window. The null case leaves the document without any selection.
        if (LPFRG f = c.selection())
            doc->SetSelection(f);
        std::map<int, std::string> shown;
        bool xEnabled = false;
        qdtest::ModalAnswerer answers;
        answers.Answer([&](HWND dlg) {
            for (int id : {IDC_INFO_FILE, IDC_INFO_KIND, IDC_INFO_WIDTH, IDC_INFO_HEIGHT, IDC_INFO_RESOLUTION,
                           IDC_INFO_FRAGMENT, IDC_INFO_X, IDC_INFO_Y, IDC_INFO_SIZE})
                shown[id] = Text(dlg, id);
            xEnabled = IsWindowEnabled(GetDlgItem(dlg, IDC_INFO_X)) != FALSE;
            Picture(std::string("info-") + c.name + ".bmp");
            return IDOK;
        });
        Command(ID_IMAGE_INFO);
        EXPECT_EQ(shown[IDC_INFO_FILE], "") << "never saved";
        EXPECT_EQ(shown[IDC_INFO_KIND], "Truecolor");
        EXPECT_EQ(shown[IDC_INFO_WIDTH], "40");
        EXPECT_EQ(shown[IDC_INFO_HEIGHT], "30");
        EXPECT_EQ(shown[IDC_INFO_RESOLUTION], "300");
        EXPECT_EQ(shown[IDC_INFO_FRAGMENT], c.fragment);
        EXPECT_EQ(shown[IDC_INFO_X], c.x);
        EXPECT_EQ(shown[IDC_INFO_Y], c.y);
        EXPECT_EQ(shown[IDC_INFO_SIZE], c.size);
        // An empty expected text stands for "no selection", so this one line requires the X field
        // to be enabled with a selection and disabled without one.
        EXPECT_EQ(xEnabled, c.x[0] != 0);
        CloseAllWindows();
    }
}

// Context help mode over the image: the view answers the framework's hit test itself (-1, so
// the search does not climb to the main frame's About) and shows the image's information.
TEST_F(ImageCommands, ContextHelpOverTheImageShowsItsInfoAndStopsTheHitTest)
{
    Open(PatternImage(40, 30));
    std::string caption, width;
    qdtest::ModalAnswerer answers;
    answers.Answer([&](HWND dlg) {
        char text[128] = "";
        GetWindowTextA(dlg, text, sizeof text);
        caption = text;
        width = Text(dlg, IDC_INFO_WIDTH);
        return IDOK;
    });
    // The checks wait until the queue has been pumped, so they hold whether the information dialog
    // opens inside this message or from one posted by it.
    LRESULT answer = SendMessageA(view_, WM_HELPHITTEST, 0, MAKELPARAM(10, 10));
    qdtest::PumpUntilIdle();
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(caption, "Info");
    EXPECT_EQ(width, "40");
}

// ---- Buttonize ---------------------------------------------------------------------------------

TEST_F(ImageCommands, ButtonizePreviewsLiveCancelRestoresExactlyAndOkIsOneStep)
{
    ImageRef original(NoiseImage(100, 100));
    CZenborDoc* doc = Open(NoiseImage(100, 100));
    bool previewed = false;
    qdtest::ModalAnswerer answers;
    answers.Answer([&](HWND dlg) {
        // The preview is drawn in the document's own image before the dialog is answered. That is
        // why Cancel has to put every pixel back and must leave neither an undo step nor the
        // modified mark.
        previewed = !SamePixels(doc->Image(), original.get());
        SetDlgItemTextA(dlg, IDC_BUTTONIZE_CONTRAST, "90");   // a change shows at once
        SendMessageA(GetDlgItem(dlg, IDC_BUTTONIZE_TYPE), CB_SHOWDROPDOWN, TRUE, 0);
        Picture("buttonize-dialog.bmp");
        SendMessageA(GetDlgItem(dlg, IDC_BUTTONIZE_TYPE), CB_SHOWDROPDOWN, FALSE, 0);
        return IDCANCEL;
    });
    Command(ID_BUTTONIZE);
    EXPECT_TRUE(previewed) << "the dialog shows the bevel in the image";
    EXPECT_TRUE(SamePixels(doc->Image(), original.get())) << "Cancel leaves the image exactly as it was";
    EXPECT_FALSE(doc->CanUndo());
    EXPECT_FALSE(doc->IsModified());

    answers.Answer(IDOK);
    Command(ID_BUTTONIZE);
    EXPECT_FALSE(SamePixels(doc->Image(), original.get()));
    // In an image of 100 x 100 the centre is the point furthest from the edges, so the bevel must
    // not reach it with the dialog's own settings.
    EXPECT_EQ(PixelOf(doc->Image(), 50, 50), PixelOf(original.get(), 50, 50)) << "the middle stays";
    EXPECT_TRUE(doc->IsModified());
    Command(kUndo);
    EXPECT_TRUE(SamePixels(doc->Image(), original.get()));
    // The preview changed the image before OK was pressed, yet a single undo must lead back to the
    // state before the dialog, with nothing left to undo.
    EXPECT_FALSE(doc->CanUndo());
}

// ---- filter plug-ins -----------------------------------------------------------------------

class PluginFilters : public ImageCommands {
protected:
    static void SetUpTestSuite()
    {
        // The modules are copied to a temporary folder that also holds the database file, so the
        // plug-in support finds just these three and leaves nothing in the program's folder. This
        // is done once for the whole suite.
        dir_ = new qdtest::TempDir;
        for (const char* m : {"plugin_testfilter.8bf", "filtertool_rgbonly.8bf", "ZENBOR.8bf"})
            CopyFileA((qdtest::BinDir() + "\\" + m).c_str(), dir_->file(m).c_str(), FALSE);
        const std::string db = dir_->file("Plugindb.dat");
        tagPIINITDATA init = {db.c_str(), dir_->path().c_str()};
        ready_ = PIInitPluginSupport(&init) != FALSE;
        HMENU menu = CreatePopupMenu();
        ready_ = ready_ && PIAttachPluginMenu(menu, ID_PLUGIN_FIRST);
        // The commands of the two filters, from the menu plugin built.
        for (int pos = 0; pos < GetMenuItemCount(menu); ++pos) {
            // Entries that are not submenus give null here, and the inner loop then does not run.
            // The command ids are looked up by name because the plug-in support assigns them when
            // it builds the menu.
            HMENU sub = GetSubMenu(menu, pos);
            for (int i = 0; sub && i < GetMenuItemCount(sub); ++i) {
                char name[64] = "";
                GetMenuStringA(sub, UINT(i), name, sizeof name, MF_BYPOSITION);
                if (std::string(name) == "Test Filter")
                    test_ = GetMenuItemID(sub, i);
                if (std::string(name) == "RGB Only")
                    rgbOnly_ = GetMenuItemID(sub, i);
                if (std::string(name) == "Emboss...")
                    emboss_ = GetMenuItemID(sub, i);
            }
        }
        // Must name the copy in the temporary folder. Windows shares one instance for the same
        // path, so the script set here reaches the module the filter runs. Holding the handle also
        // keeps the module and its script loaded between runs.
        module_ = LoadLibraryA(dir_->file("plugin_testfilter.8bf").c_str());
    }
    static void TearDownTestSuite()
    {
        // The order matters: the menu goes first, then the test's hold on the module, and the
        // folder last, because Windows does not delete the file of a module that is still loaded.
        PIDettachPluginMenu();
        if (module_)
            FreeLibrary(module_);
        delete dir_;
    }
    void SetUp() override
    {
        // The base class has to be called explicitly. The assertions after it also report a failed
        // suite set-up, which could only record its outcome in the static members.
        ImageCommands::SetUp();
        ASSERT_TRUE(ready_);
        ASSERT_NE(test_, 0u);
        ASSERT_NE(module_, nullptr);
        // The module is shared by all tests of the suite, so a default script replaces whatever
        // the test before left, such as a forced error.
        Script(TFScript{});
    }
    static void Script(const TFScript& script)
    {
        auto set = reinterpret_cast<TFSetScriptProc>(GetProcAddress(module_, "TFSetScript"));
        set(&script);
    }
    static qdtest::TempDir* dir_;
    static bool ready_;
    static UINT test_, rgbOnly_, emboss_;
    static HMODULE module_;
};
qdtest::TempDir* PluginFilters::dir_ = nullptr;
bool PluginFilters::ready_ = false;
UINT PluginFilters::test_ = 0, PluginFilters::rgbOnly_ = 0, PluginFilters::emboss_ = 0;
HMODULE PluginFilters::module_ = nullptr;

TEST_F(PluginFilters, TheFilterRunsOnTheWholeImageInsideASelectionOrOutsideAnInvertedOne)
{
    struct Case {
        const char* name;
        std::function<LPFRG()> selection;
        bool centreChanges, cornerChanges;
    } cases[] = {
        {"whole image", [] { return LPFRG(nullptr); }, true, true},
        {"ellipse", [] { QNRect r{10, 5, 20, 20}; return CreateEllipticFrg(&r, FALSE); }, true, false},
        {"inverted ellipse", [] { QNRect r{10, 5, 20, 20}; return CreateEllipticFrg(&r, TRUE); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageRef original(NoiseImage(40, 30));
        CZenborDoc* doc = Open(NoiseImage(40, 30));
        if (LPFRG f = c.selection())
            doc->SetSelection(f);
        EXPECT_EQ(EnabledState(doc, test_), TRUE);
        qdtest::ModalAnswerer answers;
        Command(test_);
        // No answer was queued, so the answerer serves only to catch an unexpected message. Its
        // text is fetched just when the expectation fails.
        EXPECT_TRUE(answers.shown().empty()) << answers.TextOf(0);
        WA* result = doc->Image();
        // Complementing also sets the unused top byte, which the mask clears: 0x102030 becomes
        // 0xEFDFCF. Pixel 20,15 is the centre of the ellipse, and 1,1 lies outside its rectangle.
        const uint32_t inverted = ~PixelOf(original.get(), 20, 15) & 0xFFFFFF;
        EXPECT_EQ(PixelOf(result, 20, 15), c.centreChanges ? inverted : PixelOf(original.get(), 20, 15));
        EXPECT_EQ(PixelOf(result, 1, 1), c.cornerChanges ? ~PixelOf(original.get(), 1, 1) & 0xFFFFFF
                                                           : PixelOf(original.get(), 1, 1));
        EXPECT_TRUE(doc->IsModified());
        Command(kUndo);
        EXPECT_TRUE(SamePixels(doc->Image(), original.get()));
        EXPECT_FALSE(doc->CanUndo());
        CloseAllWindows();
    }
}

// The art module's Emboss, its dialog confirmed, inside an elliptic selection: the pixels
// outside the ellipse's rectangle stay, inside they change.
TEST_F(PluginFilters, EmbossOnASelectionChangesOnlyTheSelection)
{
    // Checked here and not in SetUp, so the tests that use only the scripted module still run when
    // the art module is absent.
    ASSERT_NE(emboss_, 0u) << "the art module was not registered";
    ImageRef original(NoiseImage(60, 40));
    CZenborDoc* doc = Open(NoiseImage(60, 40));
    QNRect area{20, 10, 24, 20};
    doc->SetSelection(CreateEllipticFrg(&area, FALSE));
    qdtest::ModalAnswerer answers;
    answers.Answer(IDOK).Answer(IDOK);   // a module may first ask which host it runs in
    Command(emboss_);
    WA* result = doc->Image();
    int inside = 0;
    for (int row = 0; row < 40; ++row)
        for (int x = 0; x < 60; ++x) {
            const bool inRect = x >= 20 && x < 44 && row >= 10 && row < 30;
            if (!inRect)
                ASSERT_EQ(PixelOf(result, x, row), PixelOf(original.get(), x, row)) << x << "," << row;
            else
                inside += PixelOf(result, x, row) != PixelOf(original.get(), x, row);
        }
    // An ellipse of 24 x 20 covers about 3.14 x 12 x 10 = 377 pixels. The limit of 200 leaves room
    // for pixels that happen to keep their value.
    EXPECT_GT(inside, 200) << "the ellipse was embossed";
    EXPECT_EQ(PixelOf(result, 20, 10), PixelOf(original.get(), 20, 10)) << "the rectangle's corner is outside the ellipse";
    Command(kUndo);
    EXPECT_TRUE(SamePixels(doc->Image(), original.get()));
}

// The HTML map of a selection names the pixels a filter through the same selection
// changes: its areas (rows counted from the top) cover exactly the inverted pixels. The
// fragment's bounds count rows from the bottom, so a rectangle y .. y + h maps to rows
// H - y - h .. H - y; a selection on the bottom row stays inside the image.
TEST_F(PluginFilters, HtmlMapAreasCoverThePixelsAFilterThroughTheSelectionChanges)
{
    const int W = 30, H = 20;
    struct Case {
        const char* name;
        std::function<LPFRG()> selection;
    } cases[] = {
        {"bottom row", [] { QNRect r{4, 0, 9, 1}; return CreateRectFrg(&r, FALSE); }},
        {"top rows", [] { QNRect r{0, 17, 6, 3}; return CreateRectFrg(&r, FALSE); }},
        {"middle", [] { QNRect r{11, 6, 7, 5}; return CreateRectFrg(&r, FALSE); }},
        {"ellipse", [] { QNRect r{3, 2, 14, 9}; return CreateEllipticFrg(&r, FALSE); }},
        {"two rectangles", [] { return TwoRectangles({0, 0, 3, 2}, {25, 16, 5, 4}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageRef original(NoiseImage(W, H));
        CZenborDoc* doc = Open(NoiseImage(W, H));
        doc->SetSelection(c.selection());
        {
            // The inner scopes give the filter and the map dialog an answerer each, so the answer
            // for the map cannot be used up by a message from the filter run.
            qdtest::ModalAnswerer answers;
            Command(test_);
            EXPECT_TRUE(answers.shown().empty()) << answers.TextOf(0);
        }
        std::string text;
        {
            qdtest::ModalAnswerer answers;
            answers.Answer([&](HWND dlg) {
                char buf[8192] = "";
                GetDlgItemTextA(dlg, IDC_MAP_TEXT, buf, sizeof buf);
                text = buf;
                return IDCANCEL;
            });
            Command(ID_HTML_MAP);
        }
        // top-down row, column
        std::vector<std::vector<bool>> covered(size_t(H), std::vector<bool>(size_t(W), false));
        int areas = 0;
        const std::string key = "COORDS=\"";
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
            int l = 0, t = 0, r = 0, b = 0;
            ASSERT_EQ(sscanf(text.c_str() + at + key.size(), "%d,%d,%d,%d", &l, &t, &r, &b), 4);
            // Right and bottom are exclusive, so they may equal the image's size. The bottom row
            // case must give 4,19,13,20: 4 + 9 = 13 and 20 - 0 - 1 = 19. Checking first also keeps
            // the marking loops inside the grid.
            ASSERT_TRUE(l >= 0 && l < r && r <= W && t >= 0 && t < b && b <= H)
                << "area " << l << "," << t << "," << r << "," << b << " outside the image";
            for (int y = t; y < b; ++y)
                for (int x = l; x < r; ++x)
                    covered[size_t(y)][size_t(x)] = true;
            ++areas;
        }
        ASSERT_GT(areas, 0) << text;
        WA* result = doc->Image();
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // The map counts rows from the top and the image stores them from the bottom, so y
                // = 19 is stored row 0 and y = 0 is row 19.
                const int stored = H - 1 - y;
                // A complemented pixel always differs from its original, so "changed" marks
                // exactly the pixels the filter touched. No pixel can be missed because its colour
                // happened to stay the same.
                const bool changed = PixelOf(result, x, stored) != PixelOf(original.get(), x, stored);
                ASSERT_EQ(covered[size_t(y)][size_t(x)], changed) << "pixel " << x << ", row " << y << " from the top\n"
                                                                   << text;
            }
        CloseAllWindows();
    }
}

TEST_F(PluginFilters, FailedOrCancelledRunsChangeNothingAndSayWhatHappened)
{
    struct Case {
        const char* name;
        bool grey;        // run RGB Only on a grey image
        int16_t failResult;
        bool cancel;
        const char* message;   // "" for none
    } cases[] = {
        {"module cancelled", false, 1, false, ""},
        {"user pressed Esc", false, 0, true, ""},
        {"image mode refused", true, 0, false, "Filter doesn't support this image mode!"},
        {"module error", false, -50, false, "Internal Error in plug-in module!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFScript script;
        // With 20 rows the filter works through 4 bands of 5, so a cancel during the run arrives
        // while bands are still to be done, and the image must remain whole all the same.
        script.bandRows = 5;
        if (c.failResult) {
            script.failSelector = 3;   // Start
            script.failResult = c.failResult;
        }
        if (c.cancel)
            script.cancelAtBand = 1;
        Script(script);
        // Sets the host's side of the cancel to match the script. It is cleared right after the
        // command, so the following cases start with a clean flag.
        HostCancelProgress(c.cancel);
        // The grey formula stays within a byte: the largest value is 29 x 7 + 19 = 222. The
        // document receives a copy, so this image remains an independent reference.
        ImageRef original(c.grey ? GreyImage(30, 20, [](int x, int r) { return x * 7 + r; }) : NoiseImage(30, 20));
        CZenborDoc* doc = Open(NewImageCopy(original.get()));
        WA* before = doc->Image();
        qdtest::ModalAnswerer answers;
        Command(c.grey ? rgbOnly_ : test_);
        HostCancelProgress(false);
        // The pointer must be the same too: a failed run may not swap in a new image, even one
        // with equal pixels.
        EXPECT_EQ(doc->Image(), before);
        EXPECT_TRUE(SamePixels(doc->Image(), original.get()));
        EXPECT_FALSE(doc->CanUndo());
        EXPECT_FALSE(doc->IsModified());
        if (c.message[0]) {
            // Asserted first, because the next line reads entry 0 of the shown messages.
            ASSERT_EQ(answers.shown().size(), 1u);
            EXPECT_EQ(answers.TextOf(0), c.message);
        } else {
            EXPECT_TRUE(answers.shown().empty()) << answers.TextOf(0);
        }
        CloseAllWindows();
    }
    // Out of memory in the host is told as such.
    EXPECT_EQ(PluginResultMessage(PI_RUN_NOMEMORY), UINT(IDS_NO_MEMORY));
    EXPECT_EQ(PluginResultMessage(PI_RUN_NOPLUGIN), UINT(IDS_PLUGIN_INTERNAL));
}

}  // namespace
