// The clipboard commands in real image windows: what Copy puts on the clipboard, read
// back here with plain clipboard calls; a marker of another owner; Paste Selection with
// Ctrl and Undo Selection Changes; Paste In Selection; Paste As New Selection followed by
// the mouse, placed by a click, committed where the preview was, or dropped by a right
// click; and the commands' enable rules.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "doc_host.h"
#include "drag_image.h"
#include "dravel_res.h"
#include "image_helpers.h"
#include "qdtest.h"

namespace {

// Registering a name again returns the same format number, so these two can be called wherever the
// number is needed. The names must match those the program registers.
UINT MarkerFormat() { return RegisterClipboardFormatA("QN_LPFRG"); }
UINT MaskFormat() { return RegisterClipboardFormatA("QN_MASK8G"); }

// A packed bitmap read off the clipboard without the program's code.
struct ClipDib {
    // A width of 0 means that nothing was read, which is what ok() tests.
    int width = 0, height = 0, bits = 0;
    std::vector<uint32_t> table;   // 0x00RRGGBB
    std::vector<uint8_t> rows;     // bottom-up, `stride` apart
    size_t stride = 0;
    bool ok() const { return width > 0; }
    // Returns 0x00RRGGBB for 24 bits, otherwise the raw index without a palette lookup. For 1 bit
    // and x = 13 it takes byte 1 and shifts right by 8 - 1 - 5 = 2. For 4 bits and x = 1 the shift
    // is 0, the low nibble.
    int Sample(int x, int rowFromBottom) const
    {
        const uint8_t* row = rows.data() + size_t(rowFromBottom) * stride;
        if (bits == 24)
            return row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x];
        const int bit = x * bits;
        return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
    }
};

// Copies everything out while the clipboard is open and the memory locked, because the handle
// stays the clipboard's property. If the clipboard can't be opened or lacks the format, the result
// is empty and ok() is false.
ClipDib ReadClipboard(UINT format)
{
    ClipDib d;
    if (!OpenClipboard(nullptr))
        return d;
    HANDLE h = GetClipboardData(format);
    const auto* p = h ? static_cast<const uint8_t*>(GlobalLock(h)) : nullptr;
    if (p) {
        BITMAPINFOHEADER bih;
        memcpy(&bih, p, sizeof bih);
        d.width = bih.biWidth;
        d.height = bih.biHeight;
        d.bits = bih.biBitCount;
        // A biClrUsed of 0 stands for the full table, 256 entries at 8 bits. At 24 bits no table
        // is expected before the rows.
        const int entries = d.bits <= 8 ? (bih.biClrUsed ? int(bih.biClrUsed) : 1 << d.bits) : 0;
        for (int i = 0; i < entries; ++i)
            d.table.push_back(uint32_t(p[40 + 4 * i + 2]) << 16 | uint32_t(p[41 + 4 * i]) << 8 | p[40 + 4 * i]);
        // Rows are padded to whole 32-bit units: 20 pixels at 24 bits are 480 bits, which gives 60
        // bytes, and 13 pixels at 1 bit take 4 bytes.
        d.stride = (size_t(d.width) * d.bits + 31) / 32 * 4;
        const uint8_t* rows = p + 40 + 4 * entries;
        // Takes the height as positive, which is how a bottom-up bitmap states it.
        d.rows.assign(rows, rows + d.stride * size_t(d.height));
        GlobalUnlock(h);
    }
    CloseClipboard();
    return d;
}

// Puts the command alone in a temporary popup menu, lets the update handlers act on it for this
// view, and reads back whether the item ended up greyed or disabled. The commands' real enable
// code is run this way without the program's own menus.
bool Enabled(CZenborView* view, UINT id)
{
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, id, "item");
    AfxUpdateMenuCmdUI(&menu, view, TRUE);
    return !(menu.GetMenuState(id, MF_BYCOMMAND) & (MF_DISABLED | MF_GRAYED));
}

// Holds a key down in this thread's key state for a scope (GetKeyState reads it).
class HeldKey {
public:
    // 0x80 is the high bit of a key's state byte, the one that means the key is down.
    explicit HeldKey(int vk) : vk_(vk) { Set(0x80); }
    ~HeldKey() { Set(0); }

private:
    void Set(BYTE state)
    {
        BYTE keys[256];
        // The whole table is read first and written back with one byte changed, so the other keys
        // keep their state. It belongs to the calling thread, so the command under test has to run
        // on that thread too.
        GetKeyboardState(keys);
        keys[vk_] = state;
        SetKeyboardState(keys);
    }
    int vk_;
};

// The window point that shows image pixel (x, y), y from the bottom.
POINT WindowPointOf(CZenborView* view, int x, int y)
{
    POINT p = {x, y};
    // Converts p in place from image to window coordinates. The tests hand the result to the mouse
    // helpers, so they can aim at an image pixel without knowing the view's zoom or scroll
    // position.
    view->GetDrawContext()->m_xform.RevXForm(&p, QDXF_POINT);
    return p;
}

// The view's client area as the screen shows it, without repainting first.
qdtest::Pixels OnScreenNow(HWND wnd)
{
    RECT rc{};
    GetClientRect(wnd, &rc);
    // Reads the pixels already there through a plain window DC. The placing test needs this to see
    // what a mouse move itself drew or restored; a repaint first could hide leftovers.
    HDC dc = GetDC(wnd);
    qdtest::Pixels px = qdtest::CaptureDC(dc, 0, 0, rc.right, rc.bottom);
    ReleaseDC(wnd, dc);
    return px;
}

// White serves as the untouched state: the paste tests take any other colour for a written pixel.
// The caller passes the image to a window or keeps it in a WAPtr.
WA* WhiteImage(int w, int h)
{
    WA* image = NewImageFromBits(WA_KIND_TRUE, w, h, nullptr);
    for (int r = 0; r < h; ++r)
        memset(image->RowBits(r), 255, size_t(w) * 3);
    return image;
}

// Only for truecolor images, as it steps three bytes per pixel. Rows count from the bottom here
// while PatternAt counts from the top, so comparisons turn y over: row 18 of a 40-row image is
// PatternAt row 40 - 1 - 18 = 21.
uint32_t PixelOf(WA* image, int x, int rowFromBottom)
{
    const BYTE* p = image->RowBits(rowFromBottom) + 3 * x;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

class Clipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host's settings are shared by the tests, so each one starts from the same values.
        Host().edge = 0;
        Host().tool = nullptr;
    }
    // Runs even when an ASSERT has left the test body early, so no window reaches the next test.
    void TearDown() override { CloseAllWindows(); }
    // An elliptic selection on the document.
    static void SelectEllipse(CZenborDoc* doc, QNRect r) { doc->SetSelection(CreateEllipticFrg(&r, FALSE)); }
};

TEST_F(Clipboard, CopyWithoutSelectionPutsOnlyThePicture)
{
    CZenborDoc* doc = OpenImageWindow(PatternImage(40, 30), 200, 200);
    ASSERT_NE(doc, nullptr);
    CZenborView* view = ViewOf(doc);
    qdtest::SendCommand(view->m_hWnd, ID_EDIT_COPY);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_FALSE(IsClipboardFormatAvailable(MaskFormat()));
    EXPECT_FALSE(IsClipboardFormatAvailable(MarkerFormat()));
    const ClipDib dib = ReadClipboard(CF_DIB);
    ASSERT_TRUE(dib.ok());
    EXPECT_EQ(dib.width, 40);
    EXPECT_EQ(dib.height, 30);
    EXPECT_EQ(dib.bits, 24);
    // Mismatches are counted and checked once, so a wrong picture gives one failure instead of up
    // to 1200. Sample wants rows from the bottom, hence 29 - y.
    int wrong = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            wrong += uint32_t(dib.Sample(x, 29 - y)) != PatternAt(x, y);
    EXPECT_EQ(wrong, 0);
    // Nothing to paste as a selection; Paste In Selection waits for a selection.
    EXPECT_TRUE(Enabled(view, ID_EDIT_COPY));
    // The two selection pastes need the mask and marker that this copy did not write. Paste In
    // Selection can use the plain picture but needs a selection in the document, so setting one
    // below is enough to enable it.
    EXPECT_FALSE(Enabled(view, ID_PASTE_SELECTION));
    EXPECT_FALSE(Enabled(view, ID_PASTE_AS_NEW_SELECTION));
    EXPECT_FALSE(Enabled(view, ID_PASTE_IN_SELECTION));
    SelectEllipse(doc, {5, 5, 10, 10});
    EXPECT_TRUE(Enabled(view, ID_PASTE_IN_SELECTION));
}

// The 1-bit case starts at column 13, in the middle of a byte. The copied picture must begin at a
// byte boundary, so the bits have to be shifted: its column 0 comes from bit 2 of source byte 1.
TEST_F(Clipboard, CopyOfAnEllipseGivesPictureMaskAndMarkerOfOneRectangle)
{
    struct Case {
        const char* name;
        int kind;
    } cases[] = {{"truecolor", WA_KIND_TRUE}, {"1-bit from column 13", WA_KIND_BW}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WA* image = PatternImage(60, 40);
        if (c.kind == WA_KIND_BW) {
            // The steps of 29 per row and 73 per byte make neighbouring rows and bytes differ, so
            // a copy from the wrong row or byte is noticed.
            WA* bw = NewImageWithPalette(WA_KIND_BW, 60, 40, nullptr);
            for (int r = 0; r < 40; ++r)
                for (int i = 0; i < bw->m_nBytesPerRow; ++i)
                    bw->RowBits(r)[i] = BYTE(r * 29 + i * 73);
            // The pattern image is replaced before any window has taken it, so its reference is
            // given up here.
            image->Release();
            image = bw;
        }
        CZenborDoc* doc = OpenImageWindow(image, 200, 200);
        ASSERT_NE(doc, nullptr);
        CZenborView* view = ViewOf(doc);
        SelectEllipse(doc, {13, 4, 20, 12});
        qdtest::SendCommand(view->m_hWnd, ID_EDIT_COPY);
        EXPECT_TRUE(IsClipboardFormatAvailable(MarkerFormat()));
        const ClipDib dib = ReadClipboard(CF_DIB), mask = ReadClipboard(MaskFormat());
        ASSERT_TRUE(dib.ok());
        ASSERT_TRUE(mask.ok());
        // Picture and mask cover the same rectangle, the fragment's own.
        EXPECT_EQ(dib.width, 20);
        EXPECT_EQ(dib.height, 12);
        EXPECT_EQ(mask.width, 20);
        EXPECT_EQ(mask.height, 12);
        EXPECT_EQ(mask.bits, 8);
        // The middle of the 20 x 12 rectangle is fully inside the ellipse, and two opposite
        // corners are outside it.
        EXPECT_EQ(mask.Sample(10, 6), 255);
        EXPECT_EQ(mask.Sample(0, 0), 0);
        EXPECT_EQ(mask.Sample(19, 11), 0);
        WA* img = doc->Image();
        int wrong = 0;
        for (int r = 0; r < 12; ++r)
            for (int x = 0; x < 20; ++x) {
                int want;
                // Clipboard rows and image rows both count from the bottom, so no turning is
                // needed: row r of the copy is image row 4 + r, and column x is column 13 + x. For
                // the 1-bit image the raw bits are compared, not colours.
                const BYTE* row = img->RowBits(4 + r);
                if (c.kind == WA_KIND_TRUE)
                    want = row[3 * (13 + x) + 2] << 16 | row[3 * (13 + x) + 1] << 8 | row[3 * (13 + x)];
                else
                    want = (row[(13 + x) / 8] >> (7 - (13 + x) % 8)) & 1;
                wrong += dib.Sample(x, r) != want;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_TRUE(Enabled(view, ID_PASTE_SELECTION));
        EXPECT_TRUE(Enabled(view, ID_PASTE_AS_NEW_SELECTION));
        // Each round opens a window of its own, so the last one is closed first.
        CloseAllWindows();
    }
}

TEST_F(Clipboard, AMarkerPutByAnotherOwnerIsNotOurs)
{
    CZenborDoc* doc = OpenImageWindow(PatternImage(60, 40), 200, 200);
    CZenborView* view = ViewOf(doc);
    SelectEllipse(doc, {10, 10, 20, 16});
    qdtest::SendCommand(view->m_hWnd, ID_EDIT_COPY);
    // Shows that the command was enabled by the program's own copy, so the change below comes from
    // the new clipboard content.
    ASSERT_TRUE(Enabled(view, ID_PASTE_SELECTION));
    // Another program (another window here) puts a picture, a mask and a marker.
    HWND other = CreateWindowA("STATIC", "other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(OpenClipboard(other));
    // Emptying the clipboard makes the window that opened it the owner. The same three formats
    // then follow, so an enable rule that only looked for the formats would be fooled; the owner
    // has to count as well.
    EmptyClipboard();
    RECT all = {0, 0, 8, 8};
    // Once SetClipboardData succeeds the memory belongs to the system, so the test frees none of
    // these handles.
    SetClipboardData(CF_DIB, ImageToPackedDIB(doc->Image(), &all));
    SetClipboardData(MaskFormat(), ImageToPackedDIB(doc->Image(), &all));
    SetClipboardData(MarkerFormat(), GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 4));
    CloseClipboard();
    EXPECT_FALSE(Enabled(view, ID_PASTE_SELECTION));
    EXPECT_FALSE(Enabled(view, ID_PASTE_AS_NEW_SELECTION));
    // The command is sent although its menu item would be grey. The selection must still be the
    // very same fragment afterwards.
    QNFRG before = doc->m_pSelection;
    qdtest::SendCommand(view->m_hWnd, ID_PASTE_SELECTION);
    EXPECT_EQ(doc->m_pSelection, before);
    DestroyWindow(other);
}

TEST_F(Clipboard, PasteSelectionWithCtrlSubtractsAndUndoSelectionChangesRestores)
{
    CZenborDoc* doc = OpenImageWindow(PatternImage(60, 40), 200, 200);
    CZenborView* view = ViewOf(doc);
    SelectEllipse(doc, {10, 10, 20, 16});
    qdtest::SendCommand(view->m_hWnd, ID_EDIT_COPY);
    QNRect r = {5, 5, 40, 30};
    // The old fragment is remembered before the replacement and deleted after it, so the document
    // never points to a deleted one.
    QNFRG old = doc->m_pSelection;
    doc->SetSelection(CreateRectFrg(&r, FALSE));
    DeleteFragment(old);
    {
        // The key is down only inside these braces. Released later, it would still count as held
        // for the commands that follow.
        HeldKey ctrl(VK_CONTROL);
        qdtest::SendCommand(view->m_hWnd, ID_PASTE_SELECTION);
    }
    ASSERT_NE(doc->m_pSelection, nullptr);
    EXPECT_FALSE(PointInFragment(doc->m_pSelection, POINT{20, 18}));   // the ellipse's middle
    // (7, 7) and (40, 30) are in the rectangle but not in the ellipse, so they survive the
    // subtraction. (50, 36) was never selected.
    EXPECT_TRUE(PointInFragment(doc->m_pSelection, POINT{7, 7}));
    EXPECT_TRUE(PointInFragment(doc->m_pSelection, POINT{40, 30}));
    EXPECT_FALSE(PointInFragment(doc->m_pSelection, POINT{50, 36}));
    qdtest::SendCommand(view->m_hWnd, ID_UNDO_SELECTION_CHANGES);
    ASSERT_NE(doc->m_pSelection, nullptr);
    // The fragment's type shows that the plain rectangle is back, and the ellipse's middle is
    // selected again.
    EXPECT_EQ(GetFragmentType(doc->m_pSelection), FRG_RECT);
    EXPECT_TRUE(PointInFragment(doc->m_pSelection, POINT{20, 18}));
    // Shift adds, no key replaces.
    {
        HeldKey shift(VK_SHIFT);
        qdtest::SendCommand(view->m_hWnd, ID_PASTE_SELECTION);
    }
    EXPECT_TRUE(PointInFragment(doc->m_pSelection, POINT{7, 7}));
    EXPECT_TRUE(PointInFragment(doc->m_pSelection, POINT{20, 18}));
    // With no key held the ellipse takes the rectangle's place, so (7, 7), which only the
    // rectangle covered, drops out.
    qdtest::SendCommand(view->m_hWnd, ID_PASTE_SELECTION);
    EXPECT_FALSE(PointInFragment(doc->m_pSelection, POINT{7, 7}));
    EXPECT_TRUE(PointInFragment(doc->m_pSelection, POINT{20, 18}));
}

TEST_F(Clipboard, PasteInSelectionKeepsTheOutsideOfAnEllipse)
{
    CZenborDoc* doc = OpenImageWindow(WhiteImage(60, 40), 200, 200);
    CZenborView* view = ViewOf(doc);
    // The paste goes through the insert tool, which may not be registered where the test runs.
    // Both outcomes are checked, each in its own branch below.
    const bool insertTool = HostSite() && QNGetRegToolIDNumber(HostSite(), "#Insert_Tool") != 0;
    // The picture: a pattern put on the clipboard by this test.
    WAPtr picture(PatternImage(30, 20));
    RECT all = {0, 0, 30, 20};
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_DIB, ImageToPackedDIB(picture.get(), &all));
    CloseClipboard();
    // A picture alone on the clipboard does not enable the command, as the document has no
    // selection yet.
    EXPECT_FALSE(Enabled(view, ID_PASTE_IN_SELECTION));
    SelectEllipse(doc, {10, 8, 30, 20});
    ASSERT_TRUE(Enabled(view, ID_PASTE_IN_SELECTION));
    // Must exist before the command is sent: a modal box would hold SendCommand until something
    // answers it.
    qdtest::ModalAnswerer answers;
    answers.Answer(IDOK);
    qdtest::SendCommand(view->m_hWnd, ID_PASTE_IN_SELECTION);
    if (!insertTool) {
        // Without the insert tool nothing can be pasted, and the box says why.
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].text, "Internal application ERROR! May be some filesare corrupted!");
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(PixelOf(doc->Image(), 25, 14), 0xFFFFFFu);
        return;
    }
    EXPECT_TRUE(answers.shown().empty());
    // Visits every image pixel and counts the changed ones that the selection does not cover.
    // PointInFragment and PixelOf both take y from the bottom, so the same x and y serve for both.
    int changedOutside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            if (!PointInFragment(doc->m_pSelection, POINT{x, y}))
                changedOutside += PixelOf(doc->Image(), x, y) != 0xFFFFFFu;
    EXPECT_EQ(changedOutside, 0);
    // (25, 14) is inside the ellipse, whose middle is (25, 18), so without a change here the check
    // of the outside would prove nothing.
    EXPECT_NE(PixelOf(doc->Image(), 25, 14), 0xFFFFFFu);
    EXPECT_TRUE(doc->m_images.CanUndo());
}

TEST_F(Clipboard, PasteAsNewSelectionFollowsTheMouseAndIsCommittedWhereThePreviewWas)
{
    CZenborDoc* source = OpenImageWindow(PatternImage(60, 40), 200, 200);
    SelectEllipse(source, {10, 10, 20, 16});
    qdtest::SendCommand(ViewOf(source)->m_hWnd, ID_EDIT_COPY);
    CZenborDoc* doc = OpenImageWindow(WhiteImage(120, 80), 300, 200);
    CZenborView* view = ViewOf(doc);
    ASSERT_TRUE(Enabled(view, ID_PASTE_AS_NEW_SELECTION));
    // Taken before the command, as the reference for what the screen must show again once the
    // pointer leaves the image.
    const qdtest::Pixels before = qdtest::CaptureClient(view->m_hWnd);
    qdtest::SendCommand(view->m_hWnd, ID_PASTE_AS_NEW_SELECTION);
    qdtest::PumpUntilIdle();
    ASSERT_TRUE(view->m_bPlacingPaste);
    // While the picture only follows the pointer the document stays unmodified.
    EXPECT_FALSE(doc->IsModified());
    // The picture's middle (source pixel (20, 18)) follows the pointer.
    const uint32_t middle = PatternAt(20, 40 - 1 - 18);
    const POINT at = WindowPointOf(view, 60, 40);
    qdtest::MouseMove(view->m_hWnd, at.x, at.y, 0);
    const qdtest::Pixels shown = OnScreenNow(view->m_hWnd);
    EXPECT_EQ(shown.at(at.x, at.y), middle);
    // The picture is saved for viewing only where this folder exists; the test's result does not
    // depend on it.
    if (GetFileAttributesA("Z:\\tmp\\e2e-shots") != INVALID_FILE_ATTRIBUTES)
        qdtest::SaveBmp(shown, "Z:\\tmp\\e2e-shots\\placing-paste.bmp");
    // Off the image and back: the screen is as it was, then shows the picture again.
    qdtest::MouseMove(view->m_hWnd, 2, 2, 0);
    const qdtest::Pixels away = OnScreenNow(view->m_hWnd);
    int differs = 0;
    // Compares the whole client area, so any remains of the floating picture at its former place
    // are found.
    for (size_t i = 0; i < away.rgb.size(); ++i)
        differs += away.rgb[i] != before.rgb[i];
    EXPECT_EQ(differs, 0);
    // Returning to the same point must give the same screen as the first visit, pixel for pixel,
    // which shows that hiding and drawing again lose nothing.
    qdtest::MouseMove(view->m_hWnd, at.x, at.y, 0);
    const qdtest::Pixels again = OnScreenNow(view->m_hWnd);
    differs = 0;
    for (size_t i = 0; i < again.rgb.size(); ++i)
        differs += again.rgb[i] != shown.rgb[i];
    EXPECT_EQ(differs, 0);

    // The click places it: a pending paste, the kept fragment as the selection around it.
    qdtest::MouseDown(view->m_hWnd, at.x, at.y);
    qdtest::MouseUp(view->m_hWnd, at.x, at.y);
    EXPECT_FALSE(view->m_bPlacingPaste);
    // The left click ends the placing but does not write yet. The paste passes into a pending
    // state that the view draws as a preview over the unchanged image.
    ASSERT_TRUE(view->HasPendingPaste());
    EXPECT_TRUE(doc->IsModified());
    ASSERT_NE(doc->m_pSelection, nullptr);
    QNRect bound{};
    GetFragmentBoundRect(doc->m_pSelection, &bound);
    // The 20 x 16 fragment is centred on the clicked pixel (60, 40), so it starts half its size to
    // the left and below, at (50, 32).
    EXPECT_EQ(bound.x, 60 - 10);
    EXPECT_EQ(bound.y, 40 - 8);
    EXPECT_EQ(PixelOf(doc->Image(), 60, 40), 0xFFFFFFu);   // not written yet
    // Captured while the paste is pending, to be compared at the end with the view after the
    // commit.
    const qdtest::Pixels preview = qdtest::CaptureClient(view->m_hWnd);
    EXPECT_EQ(preview.at(at.x, at.y), middle);

    // An image command commits it where the preview showed it.
    qdtest::SendCommand(view->m_hWnd, ID_INVERT_SELECTION);
    EXPECT_FALSE(view->HasPendingPaste());
    EXPECT_EQ(PixelOf(doc->Image(), 60, 40), middle);
    // A second point, off the middle, would reveal a shifted or turned picture. Image pixel (55,
    // 38) lies (5, 6) from the corner (50, 32), which is source pixel (10 + 5, 10 + 6) = (15, 16).
    EXPECT_EQ(PixelOf(doc->Image(), 60 - 5, 40 - 2), PatternAt(15, 40 - 1 - 16));
    EXPECT_EQ(PixelOf(doc->Image(), 60 - 12, 40), 0xFFFFFFu);   // left of the ellipse
    EXPECT_TRUE(doc->m_images.CanUndo());
    const qdtest::Pixels after = qdtest::CaptureClient(view->m_hWnd);
    EXPECT_EQ(after.at(at.x, at.y), middle);
    // The preview and the committed image must agree to the side of the middle too, so the picture
    // does not jump when it is written.
    for (int dx : {-5, 0, 5})
        EXPECT_EQ(after.at(at.x + dx, at.y), preview.at(at.x + dx, at.y)) << dx;
}

TEST_F(Clipboard, RightClickWhilePlacingDropsThePictureIntoTheImage)
{
    CZenborDoc* source = OpenImageWindow(PatternImage(60, 40), 200, 200);
    SelectEllipse(source, {10, 10, 20, 16});
    qdtest::SendCommand(ViewOf(source)->m_hWnd, ID_EDIT_COPY);
    CZenborDoc* doc = OpenImageWindow(WhiteImage(120, 80), 300, 200);
    CZenborView* view = ViewOf(doc);
    qdtest::SendCommand(view->m_hWnd, ID_PASTE_AS_NEW_SELECTION);
    qdtest::PumpUntilIdle();
    ASSERT_TRUE(view->m_bPlacingPaste);
    const POINT at = WindowPointOf(view, 30, 20);
    qdtest::MouseMove(view->m_hWnd, at.x, at.y, 0);
    // Only the press is sent; the picture must be dropped without waiting for the button's
    // release.
    qdtest::MouseDown(view->m_hWnd, at.x, at.y, MK_RBUTTON, true);
    EXPECT_FALSE(view->m_bPlacingPaste);
    // Unlike the left click, this leaves no pending paste: the image already holds the pixels and
    // the step can be undone.
    EXPECT_FALSE(view->HasPendingPaste());
    EXPECT_EQ(PixelOf(doc->Image(), 30, 20), PatternAt(20, 40 - 1 - 18));
    EXPECT_TRUE(doc->m_images.CanUndo());
    // The placing must have given up the mouse capture, or later clicks would still go to this
    // view.
    EXPECT_NE(GetCapture(), view->m_hWnd);
}

TEST_F(Clipboard, DragImageRefusesDamagedPicturesAndMasksOfAnotherSize)
{
    CZenborDoc* doc = OpenImageWindow(WhiteImage(60, 40), 200, 200);
    CZenborView* view = ViewOf(doc);
    WAPtr picture(PatternImage(12, 8));
    WAPtr mask(NewImageWithPalette(WA_KIND_GRAY, 12, 8, nullptr));
    WAPtr wide(NewImageWithPalette(WA_KIND_GRAY, 13, 8, nullptr));
    const RECT all = {0, 0, 12, 8}, wider = {0, 0, 13, 8};
    // The test owns these handles throughout. Several cases share them, and they are freed only
    // after the loop.
    HGLOBAL pic = ImageToPackedDIB(picture.get(), &all), msk = ImageToPackedDIB(mask.get(), &all),
            bad = ImageToPackedDIB(wide.get(), &wider);
    // The picture cut short: its rows end before the header says.
    HGLOBAL cut = GlobalAlloc(GMEM_MOVEABLE, GlobalSize(pic) / 2);
    memcpy(GlobalLock(cut), GlobalLock(pic), GlobalSize(cut));
    GlobalUnlock(cut);
    GlobalUnlock(pic);
    const struct {
        const char* name;
        HGLOBAL picture, mask;
        BOOL ok;
    } cases[] = {{"picture and mask of one size", pic, msk, TRUE},
                 {"mask one column wider", pic, bad, FALSE},
                 {"picture shorter than its rows", cut, msk, FALSE},
                 {"no mask", pic, nullptr, FALSE},
                 {"a picture as the mask (24 bits)", pic, pic, FALSE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so a refused drag can't influence the next one.
        CDragImage drag;
        EXPECT_EQ(drag.Begin(view, c.picture, c.mask, 1.0, TRUE), c.ok);
        EXPECT_EQ(drag.IsActive(), c.ok);
        // Reset is called after refused starts as well, and in both situations the view must not
        // keep the mouse capture.
        drag.Reset();
        EXPECT_NE(GetCapture(), view->m_hWnd);
    }
    for (HGLOBAL h : {pic, msk, bad, cut})
        GlobalFree(h);
    // Starting and dropping a drag without ending it must leave no undo step.
    EXPECT_FALSE(doc->m_images.CanUndo());
}

TEST_F(Clipboard, DropIntoEachKindBlendsGreyAndTakesPalettedIndexesWhole)
{
    // The picture is reduced to each kind by the named conversion tools first.
    ASSERT_NE(HostSite(), nullptr);
    // A white 8 x 6 picture whose mask is 0 in column 0, 128 in column 1 and 255 elsewhere.
    WAPtr picture(WhiteImage(8, 6));
    WAPtr mask(NewImageWithPalette(WA_KIND_GRAY, 8, 6, nullptr));
    for (int r = 0; r < 6; ++r) {
        memset(mask->RowBits(r), 255, 8);
        mask->RowBits(r)[0] = 0;
        mask->RowBits(r)[1] = 128;
    }
    const RECT all = {0, 0, 8, 6};
    HGLOBAL pic = ImageToPackedDIB(picture.get(), &all), msk = ImageToPackedDIB(mask.get(), &all);
    PALETTEENTRY pal[256] = {};
    // Every entry is different and only index 5 becomes pure white below, so the white picture has
    // exactly one matching index in the paletted kinds.
    for (int i = 0; i < 256; ++i)
        pal[i] = {BYTE(200), BYTE(i), BYTE(0), 0};
    pal[0] = {0, 0, 0, 0};
    pal[5] = {255, 255, 255, 0};
    const struct {
        const char* name;
        int kind;
        // Grey mixes by weight: mask 128 counts as 64 of 128, so white over 0 gives 255 * 64 >> 7
        // = 127. A mean of two palette indexes would be an unrelated colour, so the other kinds
        // take the picture's index whole at mask 128.
        int blended, inside;   // the sample written at mask 128 and at 255
    } cases[] = {{"1-bit", WA_KIND_BW, 1, 1},
                 {"4-bit", WA_KIND_PAL4, 5, 5},
                 {"8-bit paletted", WA_KIND_PAL8, 5, 5},
                 {"grey", WA_KIND_GRAY, (64 * 0 + 255 * 64) >> 7, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WA* image = NewImageWithPalette(c.kind, 40, 20, c.kind == WA_KIND_BW || c.kind == WA_KIND_GRAY ? nullptr : pal);
        ASSERT_NE(image, nullptr);
        // Starts from sample 0 everywhere, so a nonzero sample can only come from the drop.
        for (int r = 0; r < 20; ++r)
            memset(image->RowBits(r), 0, size_t(image->m_nBytesPerRow));
        CZenborDoc* doc = OpenImageWindow(image, 200, 200);
        CZenborView* view = ViewOf(doc);
        const int bits = WABitsOfKind(c.kind);
        // Asks the document for its image on every call, so it reads the state after the drop even
        // if the image object was exchanged. For 4 bits, x = 17 is byte 8 with shift 0; for 1 bit
        // it is byte 2 with shift 6.
        auto sample = [&](int x, int y) {
            const BYTE* row = doc->Image()->RowBits(y);
            return bits == 8 ? row[x] : (row[x * bits / 8] >> (8 - bits - x * bits % 8)) & ((1 << bits) - 1);
        };
        // Dropped centred on image pixel (20, 10): columns 16..23, rows 7..12.
        const POINT at = WindowPointOf(view, 20, 10);
        CDragImage drag;
        ASSERT_TRUE(drag.Begin(view, pic, msk, 1.0, TRUE));
        RECT written{}, source{};
        drag.End(at.x, at.y, TRUE, &written, &source);
        // Half of 8 x 6 is taken off the centre, 20 - 4 = 16 and 10 - 3 = 7. Right and bottom are
        // exclusive.
        EXPECT_EQ(written.left, 16);
        EXPECT_EQ(written.top, 7);
        EXPECT_EQ(written.right, 24);
        EXPECT_EQ(written.bottom, 13);
        // The drop lies wholly inside the 40 x 20 image, so the full width of the picture is used.
        EXPECT_EQ(source.left, 0);
        EXPECT_EQ(source.right, 8);
        EXPECT_TRUE(doc->m_images.CanUndo());
        for (int y = 7; y < 13; ++y) {
            EXPECT_EQ(sample(16, y), 0) << y;   // mask 0
            EXPECT_EQ(sample(17, y), c.blended) << y;
            for (int x = 18; x < 24; ++x)
                EXPECT_EQ(sample(x, y), c.inside) << x << "," << y;
            // Column 24 is the first past the picture, and the two checks after the loop do the
            // same for the rows next to it.
            EXPECT_EQ(sample(24, y), 0) << y;
        }
        EXPECT_EQ(sample(20, 6), 0);
        EXPECT_EQ(sample(20, 13), 0);
        CloseAllWindows();
    }
    // Begin has only borrowed the two handles, which is why all four rounds could use them and why
    // they are freed here.
    GlobalFree(pic);
    GlobalFree(msk);
}

}  // namespace
