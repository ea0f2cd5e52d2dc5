// Brightness/Contrast and Smart Tune as the user meets them: the command opens the dialog
// over a real image window, values typed or dragged preview in the view, OK leaves the
// table's values in the image with one undo step, Cancel after several previews leaves
// the image byte for byte and the undo ring as they were; the commands' enable rules.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "adjust_rows.h"
#include "doc_commands.h"
#include "dravel_res.h"
#include "image_helpers.h"
#include "adjust_window_fixture.h"
#include "painthost.h"
#include "qdtest.h"
#include "tool_my.h"

namespace {

// Red, green and blue differ, and every row differs from the next.
WA* Ramp(int kind, int w, int h)
{
    // Creates the image without source bits and fills it below; if creation fails, the loop
    // condition skips the filling and null is returned.
    WA* image = NewImageFromBits(kind, w, h, nullptr);
    for (int y = 0; image && y < h; ++y) {
        BYTE* row = image->RowBits(y);
        // Other kinds are filled byte by byte over the whole stored row, so a byte may hold
        // several pixels or be padding. The values wrap at 256.
        if (kind != WA_KIND_TRUE) {
            for (int i = 0; i < image->m_nBytesPerRow; ++i)
                row[i] = BYTE(i * 7 + y);
            continue;
        }
        // Wide or tall images wrap as well: at x 240 blue is 280 - 256 = 24, and at y 245 red is
        // 200 - 245 + 256 = 211.
        for (int x = 0; x < w; ++x) {
            row[3 * x] = BYTE(40 + x);        // blue
            row[3 * x + 1] = BYTE(90 + y);    // green
            row[3 * x + 2] = BYTE(200 - y);   // red
        }
    }
    return image;
}

// A snapshot for comparing whole images: the rows without gaps between them, padding included,
// then the 256 palette entries for kinds other than truecolor. Because the pixels come first, a
// caller can compare them alone as a prefix.
std::vector<BYTE> Bytes(WA* image)
{
    std::vector<BYTE> out;
    for (int y = 0; y < image->m_nHeight; ++y)
        out.insert(out.end(), image->RowBits(y), image->RowBits(y) + image->m_nBytesPerRow);
    if (image->m_nKind != WA_KIND_TRUE) {
        const BYTE* p = reinterpret_cast<const BYTE*>(image->Palette());
        out.insert(out.end(), p, p + 256 * sizeof(PALETTEENTRY));
    }
    return out;
}

// Truecolor images only: it takes three bytes per pixel, stored blue, green, red, and returns them
// as a COLORREF.
COLORREF Pixel(WA* image, int x, int y)
{
    const BYTE* p = image->RowBits(y) + 3 * x;
    return RGB(p[2], p[1], p[0]);
}

// The expected colour after an adjustment: the same table is applied to red, green and blue
// separately.
COLORREF Through(const uint8_t* table, COLORREF c)
{
    return RGB(table[GetRValue(c)], table[GetGValue(c)], table[GetBValue(c)]);
}

// COLORREF keeps red in the low byte, while a captured pixel has it in bits 16 to 23. RGB(200, 90,
// 40) becomes 0xC85A28.
uint32_t Screen(COLORREF c) { return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c); }

class AdjustWindow : public AdjustWindowFixture {
protected:
    bool Enabled(UINT id)
    {
        struct Probe : CCmdUI {
            BOOL enabled = TRUE;
            void Enable(BOOL on) override { enabled = on; }
        } probe;
        probe.m_nID = id;
        probe.DoUpdate(view, TRUE);
        return probe.enabled != FALSE;
    }

};

// Setting the text of a single-line edit control makes it send EN_CHANGE to the dialog, so this
// reaches the dialog much as typing does.
void SetEdit(HWND box, int id, const char* text) { SetDlgItemTextA(box, id, text); }

void Tick(HWND box, bool on)
{
    // CheckDlgButton changes the mark without notifying the dialog, so the click is sent by hand,
    // after the new state is in place for a handler to read.
    CheckDlgButton(box, IDC_ADJUST_PREVIEW, on ? BST_CHECKED : BST_UNCHECKED);
    SendMessageA(box, WM_COMMAND, MAKEWPARAM(IDC_ADJUST_PREVIEW, BN_CLICKED),
                 LPARAM(GetDlgItem(box, IDC_ADJUST_PREVIEW)));
}

void Slide(HWND box, int slider, int pos, int code)
{
    HWND bar = GetDlgItem(box, slider);
    // TBM_SETPOS moves the thumb silently; the WM_HSCROLL that a real drag would cause follows,
    // with code telling a drag in progress from its end.
    SendMessageA(bar, TBM_SETPOS, TRUE, pos);
    SendMessageA(box, WM_HSCROLL, MAKEWPARAM(code, pos), LPARAM(bar));
}

TEST_F(AdjustWindow, BrightnessContrastPreviewsAndOkAppliesOneUndoStep)
{
    Open(Ramp(WA_KIND_TRUE, 60, 40));
    WA* image = doc->Image();
    const std::vector<BYTE> before = Bytes(image);
    const COLORREF original = Pixel(image, 10, 20);
    uint8_t table[256];
    BuildBrightnessContrastTable(30, 50, table);

    // Results are carried out of the dialog in flags, since gtest's ASSERT macros cannot be used
    // in a lambda that returns a value.
    bool previewed = false, untouchedWhileOff = false;
    qdtest::ModalAnswerer answers;
    // The answer has to be registered before the command is sent, because a modal dialog holds up
    // SendCommand until it is closed.
    answers.Answer([&](HWND box) {
        Aside(box);
        // Values typed with the preview off change nothing yet.
        SetEdit(box, IDC_BRIGHTNESS_EDIT, "30");
        SetEdit(box, IDC_CONTRAST_EDIT, "50");
        // Has to be read before Tick turns the preview on; afterwards the image is expected to
        // differ.
        untouchedWhileOff = Bytes(image) == before;
        EXPECT_EQ(30, int(SendDlgItemMessageA(box, IDC_BRIGHTNESS_SLIDER, TBM_GETPOS, 0, 0)));
        Tick(box, true);
        // Checks the image's memory and the screen separately: the pixels could be right while the
        // view was not repainted. Reading the screen needs the dialog out of the way, hence Aside
        // above.
        previewed = Pixel(image, 10, 20) == Through(table, original) &&
                    Shown(10, 20) == Screen(Through(table, original));
        return IDOK;
    });
    qdtest::SendCommand(view->m_hWnd, ID_BRIGHTNESS_CONTRAST);
    qdtest::PumpUntilIdle();
    ASSERT_EQ(1u, answers.shown().size());
    EXPECT_EQ("Brightness/Contrast", answers.shown()[0].caption);
    EXPECT_TRUE(untouchedWhileOff);
    EXPECT_TRUE(previewed);

    // Every pixel holds the table's value of its old value.
    for (int y = 0; y < 40; y += 7)
        for (int x = 0; x < 60; x += 9) {
            // The snapshot holds the rows back to back, so a pixel's old bytes lie at y x bytes
            // per row + 3 x.
            const BYTE* old = before.data() + y * image->m_nBytesPerRow + 3 * x;
            ASSERT_EQ(Through(table, RGB(old[2], old[1], old[0])), Pixel(image, x, y)) << x << "," << y;
        }
    ASSERT_NE(nullptr, doc->Images().Entry(0));
    EXPECT_EQ(nullptr, doc->Images().Entry(1));   // exactly one step
    // The undo step must hold the image from before the dialog, although the previews had already
    // changed the pixels by the time OK came.
    EXPECT_EQ(before, Bytes(doc->Images().Entry(0)));
    EXPECT_TRUE(doc->IsModified());

    qdtest::SendCommand(view->m_hWnd, ID_EDIT_UNDO);
    qdtest::PumpUntilIdle();
    // Asks the document for its image again, so the check does not depend on undo keeping the same
    // image object.
    EXPECT_EQ(before, Bytes(doc->Image()));
}

// Starts with one undo step on the ring, so the test can tell whether Cancel removes, replaces or
// adds to what was there.
TEST_F(AdjustWindow, CancelAfterSeveralPreviewsRestoresEverything)
{
    Open(Ramp(WA_KIND_TRUE, 60, 40));
    // One step on the ring already, from an earlier OK with the preview off.
    {
        qdtest::ModalAnswerer answers;
        answers.Answer([](HWND box) {
            SetEdit(box, IDC_BRIGHTNESS_EDIT, "-20");
            return IDOK;   // OK previews once before it closes
        });
        qdtest::SendCommand(view->m_hWnd, ID_BRIGHTNESS_CONTRAST);
        qdtest::PumpUntilIdle();
    }
    WA* image = doc->Image();
    WA* ringHead = doc->Images().Entry(0);
    ASSERT_NE(nullptr, ringHead);
    // Clears the flag after the first OK, so that a set flag at the end could come only from the
    // cancelled dialog.
    doc->SetModifiedFlag(FALSE);
    const std::vector<BYTE> before = Bytes(image), ringBefore = Bytes(ringHead);
    // Read while no dialog is open; the same pixel is read again after Cancel to see that the view
    // was repainted too.
    const uint32_t shownBefore = Shown(30, 30);

    bool changedMeanwhile = false;
    qdtest::ModalAnswerer answers;
    answers.Answer([&](HWND box) {
        Aside(box);
        Tick(box, true);
        SetEdit(box, IDC_CONTRAST_EDIT, "80");
        // Two drag positions and the end of the drag give several previews in a row. If one were
        // computed from the result of another instead of the saved image, changes would pile up.
        Slide(box, IDC_BRIGHTNESS_SLIDER, 40, TB_THUMBTRACK);
        Slide(box, IDC_BRIGHTNESS_SLIDER, 60, TB_THUMBTRACK);
        Slide(box, IDC_BRIGHTNESS_SLIDER, 60, TB_ENDTRACK);
        Tick(box, false);
        Tick(box, true);
        // Proves that the previews did change the image and the view; without this the comparisons
        // after Cancel would also pass if nothing had happened.
        changedMeanwhile = Bytes(image) != before && Shown(30, 30) != shownBefore;
        return IDCANCEL;
    });
    qdtest::SendCommand(view->m_hWnd, ID_BRIGHTNESS_CONTRAST);
    qdtest::PumpUntilIdle();
    EXPECT_TRUE(changedMeanwhile);
    EXPECT_EQ(before, Bytes(doc->Image()));
    // Same object as well as same bytes: Cancel has to restore the image in place, not swap in
    // another one.
    EXPECT_EQ(image, doc->Image());
    EXPECT_EQ(ringHead, doc->Images().Entry(0));
    EXPECT_EQ(nullptr, doc->Images().Entry(1));
    EXPECT_EQ(ringBefore, Bytes(ringHead));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(shownBefore, Shown(30, 30));
}

TEST_F(AdjustWindow, DraggingRecomputesWhatTheViewShowsAndTheDragsEndTheRest)
{
    // The image is larger than the view: a thumb drag changes only the visible part.
    Open(Ramp(WA_KIND_TRUE, 250, 250), 120, 100);
    qdtest::SendCommand(view->m_hWnd, ID_ACTUAL_SIZE);
    qdtest::PumpUntilIdle();
    const RECT shown = doc->VisibleImageRect();
    // The rest depends on this layout: row 245 and column 5 must be in view, and column 240 out of
    // it. Rows count from the bottom, so the top of the view has the high numbers.
    ASSERT_TRUE(shown.left <= 5 && shown.bottom > 245 && shown.right <= 240) << shown.left << " " << shown.top << " "
                                                                               << shown.right << " " << shown.bottom;
    WA* image = doc->Image();
    const COLORREF farOff = Pixel(image, 240, 5);   // bottom-right, out of view
    const COLORREF inView = Pixel(image, 5, 245);   // top-left, in view
    uint8_t table[256];
    // Brightness 50 adds 127, which alters both test pixels: the far one goes from RGB(195, 95,
    // 24) to RGB(255, 222, 151).
    BuildBrightnessContrastTable(50, 0, table);
    bool partial = false, whole = false;
    qdtest::ModalAnswerer answers;
    answers.Answer([&](HWND box) {
        // The dialog is not moved aside here, because the checks read the image's memory and not
        // the screen.
        Tick(box, true);
        Slide(box, IDC_BRIGHTNESS_SLIDER, 50, TB_THUMBTRACK);
        partial = Pixel(image, 5, 245) == Through(table, inView) && Pixel(image, 240, 5) == farOff;
        // The position stays at 50, so the far pixel can change only because the drag has ended,
        // not because of a new value.
        Slide(box, IDC_BRIGHTNESS_SLIDER, 50, TB_ENDTRACK);
        whole = Pixel(image, 240, 5) == Through(table, farOff);
        return IDOK;
    });
    qdtest::SendCommand(view->m_hWnd, ID_BRIGHTNESS_CONTRAST);
    qdtest::PumpUntilIdle();
    EXPECT_TRUE(partial);
    EXPECT_TRUE(whole);
    EXPECT_EQ(Through(table, farOff), Pixel(image, 240, 5));
}

TEST_F(AdjustWindow, SmartTuneThroughSelectionAndPalette)
{
    // Truecolor inside a rectangle selection: only the rectangle changes.
    Open(Ramp(WA_KIND_TRUE, 60, 40));
    WA* image = doc->Image();
    const std::vector<BYTE> before = Bytes(image);
    const COLORREF in = Pixel(image, 15, 15), out = Pixel(image, 40, 30);
    // Position and size: columns 10..29 and rows 10..29. Pixel (15, 15) lies inside and (40, 30)
    // outside.
    const QNRect r = {10, 10, 20, 20};
    doc->SetSelection(CreateRectFrg(&r, FALSE));
    uint8_t faded[256];
    BuildToneTable(faded, kToneControls[5]);

    std::string fifth;
    {
        // One answerer alive at a time: a second one would answer the next dialog as well.
        qdtest::ModalAnswerer answers;
        answers.Answer([&](HWND box) {
            HWND combo = GetDlgItem(box, IDC_TUNE_METHOD);
            EXPECT_EQ(7, int(SendMessageA(combo, CB_GETCOUNT, 0, 0)));
            char text[64] = "";
            // List items count from 0, so index 5 is the item that must match kToneControls[5]
            // used for the expected table.
            SendMessageA(combo, CB_GETLBTEXT, 5, LPARAM(text));
            fifth = text;
            Tick(box, true);
            // CB_SETCURSEL does not send CBN_SELCHANGE, so the notification is sent by hand once
            // the new choice is in place.
            SendMessageA(combo, CB_SETCURSEL, 5, 0);
            SendMessageA(box, WM_COMMAND, MAKEWPARAM(IDC_TUNE_METHOD, CBN_SELCHANGE), LPARAM(combo));
            return IDOK;
        });
        qdtest::SendCommand(view->m_hWnd, ID_SMART_TUNE);
        qdtest::PumpUntilIdle();
        ASSERT_EQ(1u, answers.shown().size());
        EXPECT_EQ("Smart Tune", answers.shown()[0].caption);
    }
    EXPECT_EQ("Faded", fifth);
    EXPECT_EQ(Through(faded, in), Pixel(image, 15, 15));
    EXPECT_EQ(out, Pixel(image, 40, 30));
    EXPECT_EQ(before, Bytes(doc->Images().Entry(0)));
    EXPECT_EQ(nullptr, doc->Images().Entry(1));
    EXPECT_TRUE(doc->IsModified());
    // Closes the first document before the second is opened; image points into the old one until
    // it is fetched again below.
    CloseAllWindows();

    // An 8-bit paletted image without a selection: only the palette changes; Cancel gives
    // the saved palette back.
    Open(Ramp(WA_KIND_PAL8, 30, 20));
    image = doc->Image();
    const std::vector<BYTE> paletted = Bytes(image);
    // A copy of the entry before the dialog opens, needed because the preview rewrites the palette
    // in place.
    const PALETTEENTRY entry = image->Palette()[7];
    uint8_t light[256];
    BuildToneTable(light, kToneControls[0]);
    bool paletteOnly = false;
    qdtest::ModalAnswerer again;
    again.Answer([&](HWND box) {
        Tick(box, true);
        // Copied right after the preview is turned on, with no method chosen yet, so comparing it
        // with light also checks that the dialog starts at method 0.
        const PALETTEENTRY now = image->Palette()[7];
        // More previews before the Cancel: other methods, one after the other.
        HWND combo = GetDlgItem(box, IDC_TUNE_METHOD);
        for (int method : {3, 6, 0}) {
            SendMessageA(combo, CB_SETCURSEL, WPARAM(method), 0);
            SendMessageA(box, WM_COMMAND, MAKEWPARAM(IDC_TUNE_METHOD, CBN_SELCHANGE), LPARAM(combo));
        }
        // Compares the 20 pixel rows alone; the palette comes after them in the snapshot and is
        // expected to differ while the preview is on.
        paletteOnly = now.peRed == light[entry.peRed] && now.peGreen == light[entry.peGreen] &&
                      now.peBlue == light[entry.peBlue] &&
                      std::equal(paletted.begin(), paletted.begin() + 20 * image->m_nBytesPerRow, Bytes(image).begin());
        return IDCANCEL;
    });
    qdtest::SendCommand(view->m_hWnd, ID_SMART_TUNE);
    qdtest::PumpUntilIdle();
    EXPECT_TRUE(paletteOnly);
    // This snapshot includes the palette, so equality means Cancel has put back the colours as
    // well as the pixels.
    EXPECT_EQ(paletted, Bytes(image));
    EXPECT_EQ(nullptr, doc->Images().Entry(0));
}

TEST_F(AdjustWindow, EyedropperReadsOnlyItsOwnDocumentsViews)
{
    Open(Ramp(WA_KIND_PAL4, 30, 20));
    // Open replaces doc and view with those of the new window, so the first document and its image
    // are kept here for later.
    CZenborDoc* paletted = doc;
    WA* palettedImage = doc->Image();
    Open(Ramp(WA_KIND_TRUE, 30, 20));
    POINT at = ViewAt(12, 7);
    ::ClientToScreen(view->m_hWnd, &at);
    // Makes sure the view is the topmost window at that point; otherwise a failed pick could
    // merely mean that another window covers it.
    ASSERT_EQ(view->m_hWnd, ::WindowFromPoint(at));

    // A marker that no picked colour can equal, since RGB() leaves the top byte 0. It shows that a
    // failed pick leaves the output untouched.
    COLORREF picked = 0x12345678;
    ASSERT_TRUE(PickImageColor(&picked, at.x, at.y, doc));
    EXPECT_EQ(Pixel(doc->Image(), 12, 7), picked);
    // The same point for the other document, and a point off every view.
    picked = 0x12345678;
    EXPECT_FALSE(PickImageColor(&picked, at.x, at.y, paletted));
    EXPECT_EQ(0x12345678u, picked);
    RECT frame;
    ::GetWindowRect(HostFrame()->m_hWnd, &frame);
    EXPECT_FALSE(PickImageColor(&picked, frame.left + 4, frame.top + 4, doc));
    EXPECT_EQ(0x12345678u, picked);

    // A paletted image gives the palette entry's colour.
    CFrameWnd* child = ViewOf(paletted)->GetParentFrame();
    // The other document's window must come to the front, as the truecolor window may cover the
    // point to be picked.
    HostFrame()->MDIActivate(child);
    ::BringWindowToTop(child->m_hWnd);
    qdtest::PumpUntilIdle();
    // ViewAt converts through the view member, which still belongs to the truecolor window until
    // it is set here.
    view = ViewOf(paletted);
    at = ViewAt(3, 2);
    ::ClientToScreen(view->m_hWnd, &at);
    ASSERT_TRUE(PickImageColor(&picked, at.x, at.y, paletted));
    // Four-bit rows hold two pixels per byte and the odd column is the low half. Column 3 is in
    // byte 1, which Ramp set to 1 x 7 + 2 = 9, so entry 9 is expected.
    const PALETTEENTRY e = palettedImage->Palette()[palettedImage->RowBits(2)[3 / 2] & 0x0F];
    EXPECT_EQ(RGB(e.peRed, e.peGreen, e.peBlue), picked);
}

// Checks the kind and selection rules through the view's command state, in a fresh window for each
// case so that no selection is carried over.
TEST_F(AdjustWindow, CommandsEnableByKindAndSelection)
{
    const struct {
        int kind;
        bool selection;
        bool enabled;
    } cases[] = {
        {WA_KIND_BW, false, false},  {WA_KIND_PAL4, false, true}, {WA_KIND_PAL4, true, false},
        {WA_KIND_PAL8, true, false}, {WA_KIND_GRAY, true, true},  {WA_KIND_TRUE, true, true},
    };
    for (const auto& c : cases) {
        Open(Ramp(c.kind, 20, 20));
        if (c.selection) {
            const QNRect r = {2, 2, 8, 8};
            doc->SetSelection(CreateRectFrg(&r, FALSE));
        }
        // Brightness/Contrast, Smart Tune and Curves share one expected value; Hue/Saturation
        // differs from them in the grey case.
        EXPECT_EQ(c.enabled, Enabled(ID_BRIGHTNESS_CONTRAST)) << c.kind << " " << c.selection;
        EXPECT_EQ(c.enabled, Enabled(ID_SMART_TUNE)) << c.kind << " " << c.selection;
        EXPECT_EQ(c.enabled, Enabled(ID_CURVES)) << c.kind << " " << c.selection;
        // Hue/Saturation: never for grey.
        EXPECT_EQ(c.enabled && c.kind != WA_KIND_GRAY, Enabled(ID_HUE_SATURATION)) << c.kind << " " << c.selection;
        CloseAllWindows();
    }
}

}  // namespace
