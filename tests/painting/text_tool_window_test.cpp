// The text tool in a real image view: a click, then keys released into the view type a
// line of text into the image as one undo step; the text matches what GDI draws with the
// same font; keys that come when no text is in progress (before the first click, after an
// image command, after Undo, Redo or Undo All, after the window closed) change nothing;
// the panes list no raster fonts, and settings from outside are brought into the panes'
// ranges.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dravel_res.h"
#include "image_helpers.h"
#include "ioxfer32.h"
#include "painthost.h"
#include "qdtest.h"
#include "text_panes.h"
#include "text_tool.h"

namespace {

WA* WhiteImage(int w, int h)
{
    WA* image = NewImageFromBits(WA_KIND_TRUE, w, h, nullptr);
    for (int y = 0; image && y < h; ++y)
        memset(image->RowBits(y), 255, size_t(image->m_nBytesPerRow));
    return image;
}

// Blue, green and red bytes of every pixel, rows from the bottom.
std::vector<uint8_t> Bytes(WA* image)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < image->m_nHeight; ++y)
        out.insert(out.end(), image->RowBits(y), image->RowBits(y) + 3 * image->m_nWidth);
    return out;
}

const uint8_t* At(WA* image, int x, int y) { return image->RowBits(y) + 3 * x; }

// `text` drawn by GDI in `font`, black on white, as DrawText lays it out from the upper
// left corner: blue bytes, rows from the top, w x h.
std::vector<uint8_t> DrawnByGdi(const LOGFONTA& font, const char* text, int w, int h)
{
    std::vector<uint8_t> out;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HFONT f = CreateFontIndirectA(&font);
    if (dib && bits && f) {
        HGDIOBJ oldBitmap = SelectObject(dc, dib);
        HGDIOBJ oldFont = SelectObject(dc, f);
        const int stride = (3 * w + 3) / 4 * 4;
        memset(bits, 255, size_t(stride) * size_t(h));
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        RECT r{0, 0, w, h};
        DrawTextA(dc, text, -1, &r, 0);
        GdiFlush();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.push_back(static_cast<uint8_t*>(bits)[size_t(y) * size_t(stride) + 3 * size_t(x)]);
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
    }
    if (f)
        DeleteObject(f);
    if (dib)
        DeleteObject(dib);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return out;
}

class TextToolWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        Host().profile.clear();
        Host().profileText.clear();
        Host().level = 2;
        Host().paint = RGB(0, 0, 0);
        Host().paper = RGB(255, 255, 255);
    }
    void TearDown() override
    {
        if (view)
            view->SetTool(nullptr);
        tool.reset();
        CloseAllWindows();
        Host().level = 2;
    }
    void Open(int w, int h)
    {
        doc = OpenImageWindow(WhiteImage(w, h), 300, 200);
        ASSERT_NE(doc, nullptr);
        view = ViewOf(doc);
        ASSERT_NE(view, nullptr);
    }
    void MakeTool()
    {
        tool = std::make_unique<CText>();
        if (view)
            view->SetTool(tool.get());
    }
    POINT ViewAt(int x, int y)
    {
        POINT v;
        ImagePointToView(POINT{x, y}, &v, view);
        return v;
    }
    void Click(int x, int y)
    {
        const POINT v = ViewAt(x, y);
        qdtest::MouseDown(view->m_hWnd, v.x, v.y);
        qdtest::MouseUp(view->m_hWnd, v.x, v.y);
        qdtest::PumpUntilIdle();
    }
    // Keys as the view receives them: each one pressed and released.
    void Keys(const std::vector<UINT>& keys)
    {
        for (UINT k : keys)
            qdtest::KeyPress(view->m_hWnd, k);
        qdtest::PumpUntilIdle();
    }
    int UndoSteps() const
    {
        int n = 0;
        while (doc->Images().Entry(n))
            ++n;
        return n;
    }

    CZenborDoc* doc = nullptr;
    CZenborView* view = nullptr;
    std::unique_ptr<CText> tool;
};

TEST_F(TextToolWindow, TypedTextIsWhatGdiDrawsAndOneUndoStep)
{
    Open(160, 60);
    MakeTool();
    EXPECT_TRUE(Host().buttons[ID_TOOL_TEXT]);
    const std::vector<uint8_t> white = Bytes(doc->Image());
    Click(10, 45);
    EXPECT_EQ(1, UndoSteps());
    Keys({'H', 'I', 'X', VK_BACK});   // "hix", then Backspace
    EXPECT_EQ("hi", tool->m_strText);
    EXPECT_EQ(1, UndoSteps());

    // The text's upper left corner is the clicked point; the pixels inside its box are
    // exactly what GDI draws with the tool's font (black paint: coverage is the darkness).
    const RECT box = tool->m_rcText;
    EXPECT_EQ(10, box.left);
    EXPECT_EQ(45, box.bottom);
    const int w = box.right - box.left, h = box.bottom - box.top;
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    const std::vector<uint8_t> ref = DrawnByGdi(tool->m_font, "hi", w, h);
    ASSERT_EQ(size_t(w) * size_t(h), ref.size());
    int dark = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const uint8_t* p = At(doc->Image(), box.left + i, box.bottom - 1 - j);
            EXPECT_EQ(ref[size_t(j) * size_t(w) + size_t(i)], p[0]) << i << "," << j;
            EXPECT_EQ(p[0], p[2]);
            dark += p[0] < 128;
        }
    EXPECT_GT(dark, 10);
    // Nothing outside the box changed ("x" was taken back whole).
    const std::vector<uint8_t> now = Bytes(doc->Image());
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 160; ++x)
            if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) {
                ASSERT_EQ(white[size_t(y) * 480 + 3 * size_t(x)], now[size_t(y) * 480 + 3 * size_t(x)]) << x << "," << y;
            }

    // Undo takes the whole text back and ends it: later keys change nothing.
    qdtest::SendCommand(view->m_hWnd, ID_EDIT_UNDO);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(white, Bytes(doc->Image()));
    EXPECT_TRUE(tool->m_bNewText);
    EXPECT_EQ(nullptr, tool->m_pWrite);
    Keys({'A', VK_DELETE, VK_BACK, VK_HOME});
    EXPECT_EQ(white, Bytes(doc->Image()));
}

TEST_F(TextToolWindow, HomeEndAndTheCaretKeysEditWhereTheCaretIs)
{
    Open(200, 60);
    MakeTool();
    Click(5, 40);
    Keys({'B', 'C', VK_HOME, 'A', VK_END, 'D', VK_LEFT, VK_LEFT, VK_DELETE, VK_RIGHT, 'E'});
    EXPECT_EQ("abde", tool->m_strText);
    EXPECT_EQ(4, tool->m_nCaret);
}

TEST_F(TextToolWindow, TextClippedAtTheEdgeComesBackWholeWhenDragged)
{
    Open(160, 60);
    MakeTool();
    const std::vector<uint8_t> white = Bytes(doc->Image());
    Click(140, 45);
    Keys({'H', 'E', 'L', 'L', 'O'});
    const RECT before = tool->m_rcText;
    ASSERT_GT(before.right, 160);   // partly outside the image
    const int w = before.right - before.left, h = before.bottom - before.top;

    // A drag from inside the text moves it 100 pixels left and 5 down.
    const POINT grab{before.left + 2, before.top + 2};
    qdtest::Drag(view->m_hWnd, ViewAt(grab.x, grab.y), {ViewAt(grab.x - 50, grab.y - 2), ViewAt(grab.x - 100, grab.y - 5)});
    qdtest::PumpUntilIdle();
    const RECT after = tool->m_rcText;
    EXPECT_EQ(before.left - 100, after.left);
    EXPECT_EQ(before.top - 5, after.top);
    EXPECT_EQ(1, UndoSteps());
    EXPECT_EQ("hello", tool->m_strText);

    const std::vector<uint8_t> ref = DrawnByGdi(tool->m_font, "hello", w, h);
    ASSERT_EQ(size_t(w) * size_t(h), ref.size());
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            ASSERT_EQ(ref[size_t(j) * size_t(w) + size_t(i)], At(doc->Image(), after.left + i, after.bottom - 1 - j)[0])
                << i << "," << j;
    // Where the text lay before is white again.
    const std::vector<uint8_t> now = Bytes(doc->Image());
    for (int y = 0; y < 60; ++y)
        for (int x = after.right; x < 160; ++x)
            ASSERT_EQ(white[size_t(y) * 480 + 3 * size_t(x)], now[size_t(y) * 480 + 3 * size_t(x)]) << x << "," << y;
    // Typing goes on at the new place.
    Keys({VK_END, '1'});
    EXPECT_EQ("hello1", tool->m_strText);
    EXPECT_EQ(after.left, tool->m_rcText.left);
}

TEST_F(TextToolWindow, SimplePaneDrawsNoShadowAndTallSampleSizes)
{
    Host().level = 0;
    Host().profile["TEXT/SHADOWSHIFTX"] = 5;
    Host().profile["TEXT/SHADOWSHIFTY"] = -5;
    Host().profile["TEXT/SHADOWSMOOTH"] = 20;
    Open(100, 50);
    MakeTool();
    ASSERT_NE(Host().pane, nullptr);
    EXPECT_EQ(IDD_TEXT_SIMPLE, Host().paneTemplate);
    EXPECT_FALSE(tool->m_bShadow);
    Click(5, 40);
    Keys({'W'});
    EXPECT_EQ(nullptr, tool->m_pShadow.get());
    EXPECT_TRUE(EqualRect(&tool->m_rcAffected, &tool->m_rcText));

    // The owner-drawn size list measures each size in the face: 72 points is taller than
    // the 32 pixels every item has at least.
    HWND sizes = GetDlgItem(Host().pane->m_hWnd, IDC_TEXT_SIZE);
    const int big = int(SendMessageA(sizes, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("72")));
    const int small = int(SendMessageA(sizes, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("8")));
    ASSERT_GE(big, 0);
    ASSERT_GE(small, 0);
    EXPECT_GT(int(SendMessageA(sizes, CB_GETITEMHEIGHT, WPARAM(big), 0)), 32);
    EXPECT_EQ(32, int(SendMessageA(sizes, CB_GETITEMHEIGHT, WPARAM(small), 0)));
    view->SetTool(nullptr);
    tool.reset();
    EXPECT_EQ(0, Host().profile["TEXT/SHADOWSHIFTX"]);
}

TEST(FontSizeList, BitmapSizesInOrderOnceEachWithHalfPoints)
{
    CFontSizeCombo combo;
    ASSERT_TRUE(combo.Create(CBS_DROPDOWN | WS_VSCROLL, CRect(0, 0, 80, 200), HostFrame(), 0x4321));
    for (long twips : {300L, 210L, 240L, 210L, 205L, 160L})
        combo.AddSize(twips);
    const char* expected[] = {"8", "10.5", "12", "15"};
    ASSERT_EQ(4, combo.GetCount());
    for (int i = 0; i < 4; ++i) {
        char text[16] = "";
        combo.GetLBText(i, text);
        EXPECT_STREQ(expected[i], text);
    }
    // The current size as typed, with no item selected and with one still selected in the
    // list while the edit shows other text.
    struct Case {
        const char* text;
        int twips;
    } cases[] = {{"12 ", 240}, {"12x", -2}, {"", -1}, {"0.5", 10}};
    for (int selected : {-1, 3}) {
        for (const Case& c : cases) {
            combo.SetCurSel(selected);
            combo.SetWindowText(c.text);
            ASSERT_EQ(selected, combo.GetCurSel()) << c.text;
            EXPECT_EQ(c.twips, combo.GetSize()) << c.text << " with item " << selected << " selected";
        }
    }
    combo.DestroyWindow();
}

// Holds Shift or Ctrl down in this thread's key state for a scope.
struct HeldKey {
    explicit HeldKey(int vk) : vk_(vk)
    {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[vk_] = 0x80;
        SetKeyboardState(keys);
    }
    ~HeldKey()
    {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[vk_] = 0;
        SetKeyboardState(keys);
    }
    int vk_;
};

bool PutClipboardText(const char* text)
{
    if (!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    const size_t n = strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, n);
    bool ok = false;
    if (block) {
        memcpy(GlobalLock(block), text, n);
        GlobalUnlock(block);
        ok = SetClipboardData(CF_TEXT, block) != nullptr;
        if (!ok)
            GlobalFree(block);
    }
    CloseClipboard();
    return ok;
}

std::string ClipboardText()
{
    std::string text;
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(data))) {
            text = p;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

TEST_F(TextToolWindow, ShiftInsertPastesTheFirstLineAndCtrlInsertCopies)
{
    Open(200, 60);
    MakeTool();
    Click(5, 40);
    Keys({'A', 'B', VK_LEFT});
    ASSERT_TRUE(PutClipboardText("one\r\ntwo"));
    {
        HeldKey shift(VK_SHIFT);
        Keys({VK_INSERT});
    }
    EXPECT_EQ("aoneb", tool->m_strText);
    EXPECT_EQ(1, tool->m_nCaret);   // before what was pasted
    ASSERT_TRUE(PutClipboardText("other"));
    {
        HeldKey ctrl(VK_CONTROL);
        Keys({VK_INSERT});
    }
    EXPECT_EQ("aoneb", ClipboardText());
    EXPECT_EQ("aoneb", tool->m_strText);
}

TEST_F(TextToolWindow, DarkAndLightPaintGiveTheSameCoverage)
{
    Open(200, 60);
    MakeTool();
    Click(5, 40);
    Keys({'W', 'A', 'V', 'E'});
    ASSERT_TRUE(tool->m_pCoverage);
    const size_t n = size_t(tool->m_nMaskW) * size_t(tool->m_nMaskH);
    const std::vector<uint8_t> dark(tool->m_pCoverage.get(), tool->m_pCoverage.get() + n);
    Host().paint = RGB(250, 250, 120);   // 620: light
    tool->OnColorChanged();
    ASSERT_TRUE(tool->m_pCoverage);
    ASSERT_EQ(n, size_t(tool->m_nMaskW) * size_t(tool->m_nMaskH));
    EXPECT_EQ(dark, std::vector<uint8_t>(tool->m_pCoverage.get(), tool->m_pCoverage.get() + n));
    // The text is shown again in the new colour: full coverage is the paint itself.
    int painted = 0;
    for (int y = tool->m_rcText.top; y < tool->m_rcText.bottom; ++y)
        for (int x = tool->m_rcText.left; x < tool->m_rcText.right; ++x) {
            const uint8_t* p = At(doc->Image(), x, y);
            EXPECT_NE(0, p[2]) << x << "," << y;   // no black left from the first colour
            painted += p[0] == 120 && p[1] == 250 && p[2] == 250;
        }
    EXPECT_GT(painted, 10);
}

TEST_F(TextToolWindow, KeysWithoutATextInProgressChangeNothing)
{
    Open(100, 50);
    const std::vector<uint8_t> white = Bytes(doc->Image());
    // Before the first click.
    MakeTool();
    Keys({'A', 'B', VK_BACK, VK_DELETE, VK_END});
    EXPECT_EQ(white, Bytes(doc->Image()));
    EXPECT_EQ(0, UndoSteps());
    tool->OnColorChanged();
    tool->ApplyPaneSettings();
    EXPECT_EQ(white, Bytes(doc->Image()));

    // After an image command: the text stays as it was and typing has ended.
    Click(5, 40);
    Keys({'W'});
    qdtest::SendCommand(view->m_hWnd, ID_NEGATIVE);
    qdtest::PumpUntilIdle();
    EXPECT_TRUE(tool->m_bNewText);
    EXPECT_EQ(nullptr, tool->m_pWrite);
    const std::vector<uint8_t> negated = Bytes(doc->Image());
    EXPECT_NE(white, negated);
    const int steps = UndoSteps();
    Keys({'X', VK_BACK, VK_BACK, VK_DELETE});
    tool->OnColorChanged();
    EXPECT_EQ(negated, Bytes(doc->Image()));
    EXPECT_EQ(steps, UndoSteps());
    // The next click starts a new text and a new undo step; the old text is in the image.
    Click(40, 40);
    EXPECT_EQ(steps + 1, UndoSteps());
    EXPECT_FALSE(tool->m_bNewText);
}

TEST_F(TextToolWindow, RedoAndUndoAllEndTheTextFirst)
{
    // Undo All reads the saved file again: the window's white image is saved and named.
    qdtest::TempDir dir;
    const std::string path = dir.file("white.bmp");
    Open(160, 60);
    ASSERT_TRUE(SaveImageFile(nullptr, doc->Image(), path.c_str(), nullptr, nullptr, nullptr, FALSE));
    doc->SetPathName(path.c_str(), FALSE);
    const std::vector<uint8_t> white = Bytes(doc->Image());
    MakeTool();
    Click(10, 45);
    Keys({'H', 'I'});

    // The text's own undo step took away whatever there was to redo: Redo is off and the
    // text goes on.
    qdtest::SendCommand(view->m_hWnd, ID_REDO);
    qdtest::PumpUntilIdle();
    EXPECT_FALSE(tool->m_bNewText);
    Keys({'X'});
    EXPECT_EQ("hix", tool->m_strText);
    const std::vector<uint8_t> typed = Bytes(doc->Image());
    ASSERT_NE(white, typed);
    // The document's Redo step, which every Redo runs, ends the text before anything else:
    // it stays in the image whole, and later keys change nothing.
    doc->RedoStep();
    qdtest::PumpUntilIdle();
    EXPECT_TRUE(tool->m_bNewText);
    EXPECT_EQ(nullptr, tool->m_pWrite);
    EXPECT_EQ(typed, Bytes(doc->Image()));
    Keys({'Y', VK_BACK, VK_DELETE});
    EXPECT_EQ(typed, Bytes(doc->Image()));

    // Undo All during a new text: the text ends, the saved image comes back, and later keys
    // change nothing in it.
    Click(10, 25);
    Keys({'Z'});
    ASSERT_FALSE(tool->m_bNewText);
    ASSERT_TRUE(doc->IsModified());
    qdtest::SendCommand(view->m_hWnd, ID_UNDO_ALL);
    qdtest::PumpUntilIdle();
    EXPECT_TRUE(tool->m_bNewText);
    EXPECT_EQ(nullptr, tool->m_pWrite);
    EXPECT_EQ(white, Bytes(doc->Image()));
    Keys({'Q', VK_BACK, VK_HOME, 'R'});
    EXPECT_EQ(white, Bytes(doc->Image()));
}

TEST_F(TextToolWindow, ClosingTheWindowWhileTypingEndsTheText)
{
    Open(100, 50);
    MakeTool();
    Click(5, 40);
    Keys({'Q'});
    HWND viewWindow = view->m_hWnd;
    CloseAllWindows();
    doc = nullptr;
    view = nullptr;
    EXPECT_TRUE(tool->m_bNewText);
    EXPECT_EQ(nullptr, tool->m_pWrite);
    EXPECT_EQ(nullptr, tool->m_pTextView);
    EXPECT_FALSE(IsWindow(viewWindow));
    tool->OnColorChanged();
    tool.reset();
}

TEST_F(TextToolWindow, SharpShadowAtTheIntermediateLevelIsGreyThreeRightThreeDown)
{
    Host().level = 1;
    Host().profile["TEXT/SHADOWSHIFTX"] = 7;   // any shift means "Sharp" at this level
    Host().profile["TEXT/SHADOWSHIFTY"] = 1;
    Host().profile["TEXT/SHADOWSMOOTH"] = 0;
    Host().paper = RGB(0, 0, 255);              // not the shadow's colour below level 2
    Open(120, 60);
    MakeTool();
    ASSERT_NE(Host().pane, nullptr);
    EXPECT_EQ(IDD_TEXT_SHADOW, Host().paneTemplate);
    EXPECT_EQ(1, int(Host().pane->SendDlgItemMessage(IDC_TEXT_SHADOW, CB_GETCURSEL)));
    EXPECT_EQ(3, tool->m_nShadowX);
    EXPECT_EQ(-3, tool->m_nShadowY);
    Click(10, 45);
    Keys({'M'});
    WA* img = doc->Image();
    int shadowOnly = 0;
    for (int y = 3; y < 60; ++y)
        for (int x = 0; x + 3 < 120; ++x) {
            const uint8_t* p = At(img, x, y);
            if (p[0] != 0 || p[1] != 0 || p[2] != 0)
                continue;   // not a pixel fully inside the text
            const uint8_t* s = At(img, x + 3, y - 3);
            if (s[0] == 92 && s[1] == 92 && s[2] == 92)
                ++shadowOnly;
            else
                EXPECT_LT(s[0], 92) << x << "," << y;   // under the text itself
        }
    EXPECT_GT(shadowOnly, 3);
}

TEST_F(TextToolWindow, SettingsFromOutsideAreClampedAndWrittenBack)
{
    Host().profile["TEXT/FONTSIZE"] = -12;
    Host().profile["TEXT/BOLD"] = 5;
    Host().profile["TEXT/SHADOWSHIFTX"] = 5000;
    Host().profile["TEXT/SHADOWSHIFTY"] = -5000;
    Host().profile["TEXT/SHADOWSMOOTH"] = -40;
    Open(100, 50);
    MakeTool();
    EXPECT_EQ(1, tool->m_nFontSize);
    EXPECT_EQ(1, tool->m_bBold);
    EXPECT_EQ(99, tool->m_nShadowX);
    EXPECT_EQ(-99, tool->m_nShadowY);
    EXPECT_EQ(0, tool->m_nSmooth);
    EXPECT_EQ(FW_BOLD, tool->m_font.lfWeight);
    view->SetTool(nullptr);
    tool.reset();
    EXPECT_EQ(1, Host().profile["TEXT/FONTSIZE"]);
    EXPECT_EQ(99, Host().profile["TEXT/SHADOWSHIFTX"]);
    EXPECT_EQ(-99, Host().profile["TEXT/SHADOWSHIFTY"]);
    EXPECT_FALSE(Host().buttons[ID_TOOL_TEXT]);
}

// The fonts the system enumerates, as face and character set, raster and other, one
// record per font.
using FontKey = std::pair<std::string, int>;
struct Enumerated {
    std::vector<FontKey> raster, other;
};

int CALLBACK OnEnumFont(const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM param)
{
    auto* e = reinterpret_cast<Enumerated*>(param);
    if (lf->lfCharSet == 77 || lf->lfFaceName[0] == '@')
        return 1;
    (type & RASTER_FONTTYPE ? e->raster : e->other).push_back(FontKey(lf->lfFaceName, lf->lfCharSet));
    return 1;
}

// The prefix's own fonts are all scalable: raster fonts of the system's font folder are
// added for this process so that there are some to leave out.
struct PrivateRasterFonts {
    PrivateRasterFonts()
    {
        for (const char* name : {"vgasys.fon", "vgafix.fon", "sserife.fon"}) {
            const std::string path = std::string("Z:\\usr\\share\\wine\\fonts\\") + name;
            if (AddFontResourceExA(path.c_str(), FR_PRIVATE, nullptr) > 0)
                added.push_back(path);
        }
    }
    ~PrivateRasterFonts()
    {
        for (const std::string& path : added)
            RemoveFontResourceExA(path.c_str(), FR_PRIVATE, nullptr);
    }
    std::vector<std::string> added;
};

TEST_F(TextToolWindow, FontListHoldsNoRasterFontsAndSizesFollowTheFace)
{
    PrivateRasterFonts rasterFonts;
    Enumerated fonts;
    HDC screen = GetDC(nullptr);
    LOGFONTA all{};
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExA(screen, &all, FONTENUMPROCA(OnEnumFont), LPARAM(&fonts), 0);
    ReleaseDC(nullptr, screen);
    ASSERT_FALSE(fonts.raster.empty()) << "no raster font to leave out (" << rasterFonts.added.size() << " added)";
    const std::set<FontKey> other(fonts.other.begin(), fonts.other.end());

    Host().profileText["TEXT/FONTNAME"] = "zzz no such face";
    Host().profile["TEXT/FONTSIZE"] = 14;
    Open(80, 40);
    MakeTool();
    ASSERT_NE(Host().pane, nullptr);
    HWND list = GetDlgItem(Host().pane->m_hWnd, IDC_TEXT_FONT);
    auto* pane = dynamic_cast<CTextPane*>(Host().pane);
    ASSERT_NE(pane, nullptr);
    const int n = int(SendMessageA(list, CB_GETCOUNT, 0, 0));
    ASSERT_GT(n, 0);
    int others = 0;
    for (int i = 0; i < n; ++i) {
        const FontEntry* e = pane->m_fontList.EntryAt(i);
        ASSERT_NE(e, nullptr) << i;
        EXPECT_NE('@', e->face[0]);
        others += other.count(FontKey(e->face, e->charSet)) != 0;
    }
    // One item for each font that is not raster, and nothing else.
    EXPECT_EQ(int(fonts.other.size()), n);
    EXPECT_EQ(n, others);
    // No face starts with the kept name: the first entry is selected and is the font.
    EXPECT_EQ(0, int(SendMessageA(list, CB_GETCURSEL, 0, 0)));
    char first[256] = "";
    SendMessageA(list, CB_GETLBTEXT, 0, LPARAM(first));
    EXPECT_EQ(0u, std::string(first).find(tool->m_font.lfFaceName));
    // A scalable face lists the standard sizes; the kept size is shown.
    HWND sizes = GetDlgItem(Host().pane->m_hWnd, IDC_TEXT_SIZE);
    EXPECT_EQ(16, int(SendMessageA(sizes, CB_GETCOUNT, 0, 0)));
    char size[32] = "";
    GetWindowTextA(sizes, size, sizeof size);
    EXPECT_STREQ("14", size);
}

// Keys from the keyboard (through the system's input queue): a capital or a shifted symbol
// is the one its press made, whenever Shift comes up.
TEST_F(TextToolWindow, ShiftedCharactersAreThoseOfTheKeysPress)
{
    Open(200, 60);
    MakeTool();
    Click(10, 45);
    qdtest::FocusControl(view->m_hWnd);
    ASSERT_EQ(view->m_hWnd, GetFocus());
    qdtest::TypeKeys("Hi!?A");
    EXPECT_EQ("Hi!?A", tool->m_strText);
    // Shift let go before the letter's key comes up.
    const WORD scanB = WORD(MapVirtualKeyA('B', 0)), scanShift = WORD(MapVirtualKeyA(VK_SHIFT, 0));
    INPUT in[4] = {};
    const WORD keys[4] = {VK_SHIFT, 'B', VK_SHIFT, 'B'};
    const WORD scans[4] = {scanShift, scanB, scanShift, scanB};
    const DWORD ups[4] = {0, 0, KEYEVENTF_KEYUP, KEYEVENTF_KEYUP};
    for (int i = 0; i < 4; ++i) {
        in[i].type = INPUT_KEYBOARD;
        in[i].ki.wVk = keys[i];
        in[i].ki.wScan = scans[i];
        in[i].ki.dwFlags = ups[i];
    }
    SendInput(4, in, sizeof(INPUT));
    qdtest::PumpFor(100);
    qdtest::PumpUntilIdle();
    EXPECT_EQ("Hi!?AB", tool->m_strText);
    const char* dir = getenv("QD_SHOT_DIR");
    if (dir && *dir)
        qdtest::SaveWindowPicture(GetDesktopWindow(), std::string(dir) + "\\text-capitals.bmp");
}

// A size picked with the mouse from the dropped list is the text's size, at every level.
TEST_F(TextToolWindow, SizePickedFromTheListIsTheTextsSize)
{
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        Host().level = level;
        Host().profile["TEXT/FONTSIZE"] = 10;
        Open(80, 40);
        MakeTool();
        ASSERT_NE(Host().pane, nullptr);
        HWND sizes = GetDlgItem(Host().pane->m_hWnd, IDC_TEXT_SIZE);
        ASSERT_NE(sizes, nullptr);
        qdtest::FocusControl(sizes);
        SendMessageA(sizes, CB_SHOWDROPDOWN, TRUE, 0);
        qdtest::PumpUntilIdle();
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetComboBoxInfo(sizes, &info));
        ASSERT_TRUE(IsWindowVisible(info.hwndList));
        // The first item in view below the top whose size is not the one shown.
        const int top = int(SendMessageA(info.hwndList, LB_GETTOPINDEX, 0, 0));
        int item = top + 1;
        char picked[32] = "";
        for (;; ++item) {
            ASSERT_NE(LB_ERR, SendMessageA(info.hwndList, LB_GETTEXT, WPARAM(item), LPARAM(picked)));
            if (atoi(picked) != 10)
                break;
        }
        RECT r{};
        SendMessageA(info.hwndList, LB_GETITEMRECT, WPARAM(item), LPARAM(&r));
        POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(info.hwndList, &at);
        qdtest::ClickScreen(at);
        const int points = atoi(picked);
        ASSERT_GT(points, 0) << picked;
        ASSERT_NE(10, points);
        char shown[32] = "";
        GetWindowTextA(sizes, shown, sizeof shown);
        EXPECT_STREQ(picked, shown);
        EXPECT_EQ(points, tool->m_nFontSize);
        HDC screen = GetDC(nullptr);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        EXPECT_EQ(-MulDiv(points, dpi, 72), tool->m_font.lfHeight);
        if (view)
            view->SetTool(nullptr);
        tool.reset();
        CloseAllWindows();
        view = nullptr;
        doc = nullptr;
    }
}

}  // namespace
