// The text tool and its floating overlay.
#include "text_tool.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "dravel_res.h"
#include "text_panes.h"
#include "text_rules.h"
#include "tool_services.h"
#include "win/gdi.h"
#include "win/global_block.h"

namespace {

// Lets the user type a line of text straight into an image, drag it about and see it with an
// optional blurred shadow. A press outside the current text opens a new one; key presses are
// recorded and take effect on release. Each edit puts the old pixels back, changes the string,
// renders it into a coverage mask, derives the shadow and composites both from the untouched copy.
// The rectangles and masks are shared by these steps, so restoring must come before anything moves
// or resizes them. Image rows count upward, hence a rectangle's top is its lower edge.
overlay::Rect ToRect(const RECT& r) { return overlay::Rect{int(r.left), int(r.top), int(r.right), int(r.bottom)}; }
RECT ToRECT(const overlay::Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// Converting between image and view coordinates can swap the edges, and an inverted rectangle
// would give negative heights and fail the containment test.
RECT Normalized(RECT r)
{
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Extent of `text` (at least one character: "A" for none) in `font` on a context like the
// display's.
SIZE MeasureText(const LOGFONTA& lf, const char* text, int length, UINT format)
{
    win::WindowDC screen(nullptr);
    win::MemoryDC dc(screen);
    win::GdiObject<HFONT> font(::CreateFontIndirectA(&lf));
    // Declared after the font, so it is destroyed first and the font is no longer selected when
    // its own destructor runs.
    win::SelectScope select(dc, font);
    RECT r{0, 0, 0, 0};
    if (length <= 0)
        text = "A", length = 1;
    ::DrawTextA(dc, text, length, &r, DT_CALCRECT | format);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// The cast holds because only CText::OnLButtonDown hands this callback to OpenGesture.
void AbortText(CSelect* tool) { static_cast<CText*>(tool)->ResetText(); }

}  // namespace

// ---- the overlay ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFloat, CToolMy)

CFloat::CFloat()
{
    COLORREF paint = 0, paper = 0xFFFFFF;
    CToolServices* s = ToolServices();
    s->GetColors(&paint, &paper);
    m_nPaintR = GetRValue(paint), m_nPaintG = GetGValue(paint), m_nPaintB = GetBValue(paint);
    m_nShadowR = GetRValue(paper), m_nShadowG = GetGValue(paper), m_nShadowB = GetBValue(paper);
    s->GetColorIndexes(&m_nPaintPal, &m_nPaperPal);
}

CFloat::~CFloat()
{
    FreeMasks();
}

void CFloat::FreeMasks()
{
    m_pCoverage.reset();
    m_pShadow.reset();
}

// Allocates a zeroed coverage mask for m_nMaskW x m_nMaskH and fits the rectangles to it. Left and
// top stay fixed, so text grows to the right and upward from its lower left corner. The old shadow
// is dropped because its size no longer matches; BuildShadow has to follow.
void CFloat::ResizeMasks()
{
    m_pCoverage.reset();
    m_nMaskW = std::max(m_nMaskW, 0);
    m_nMaskH = std::max(m_nMaskH, 0);
    // The extra byte keeps the allocation non-empty for a zero size. A failed allocation leaves a
    // null pointer, which BuildShadow and RenderText test.
    m_pCoverage.reset(new (std::nothrow) uint8_t[size_t(m_nMaskW) * size_t(m_nMaskH) + 1]());
    m_nOverlayW = m_nMaskW;
    m_nOverlayH = m_nMaskH;
    m_rcText.right = m_rcText.left + m_nOverlayW;
    m_rcText.bottom = m_rcText.top + m_nOverlayH;
    m_rcAffected.right = m_rcAffected.left + m_nOverlayW;
    m_rcAffected.bottom = m_rcAffected.top + m_nOverlayH;
    m_pShadow.reset();
}

// Sets m_rcAffected to everything the next Composite may touch, with or without a shadow, so it
// must run after ResizeMasks and before Redraw. For a 40 x 16 text and smoothing 5 the shadow
// grows by 2 on the left and lower edges and 3 on the others, giving 45 x 21 before the shift.
void CFloat::BuildShadow()
{
    if (!m_bShadow || !m_pCoverage) {
        m_pShadow.reset();
        m_rcAffected = m_rcText;
        return;
    }
    m_pShadow.reset();
    // A smoothing below 1 places the mask as 1 does; the rectangle is made for that size
    // so that the copy below keeps every row of the text.
    const int s = std::max(m_nSmooth, 1);
    const overlay::Rect shadow = overlay::ShadowRect(ToRect(m_rcText), s, m_nShadowX, m_nShadowY);
    m_rcShadow = ToRECT(shadow);
    m_rcAffected = ToRECT(overlay::Union(ToRect(m_rcText), shadow));
    m_nShadowW = shadow.Width();
    m_nShadowH = shadow.Height();
    if (m_nShadowW <= 0 || m_nShadowH <= 0)
        return;
    // Without memory the text is still drawn: Composite passes no shadow when this pointer is
    // null.
    m_pShadow.reset(new (std::nothrow) uint8_t[size_t(m_nShadowW) * size_t(m_nShadowH)]());
    if (m_pShadow)
        overlay::BuildShadowMask(m_pCoverage.get(), m_nMaskW, m_nMaskH, m_pShadow.get(), m_nShadowW, m_nShadowH, s);
}

// Colours and palette indexes are fetched anew on each call, so a colour change shows at the next
// redraw. Interface level 2 uses the paper colour for the shadow, the other levels a fixed grey of
// 92.
void CFloat::Composite()
{
    CToolServices* s = ToolServices();
    COLORREF paint = 0, paper = 0xFFFFFF;
    s->GetColors(&paint, &paper);
    s->GetColorIndexes(&m_nPaintPal, &m_nPaperPal);
    m_nPaintR = GetRValue(paint), m_nPaintG = GetGValue(paint), m_nPaintB = GetBValue(paint);
    if (s->InterfaceLevel() == 2)
        m_nShadowR = GetRValue(paper), m_nShadowG = GetGValue(paper), m_nShadowB = GetBValue(paper);
    else
        m_nShadowR = m_nShadowG = m_nShadowB = 92;

    overlay::CompositeJob job;
    job.affected = ToRect(m_rcAffected);
    job.coverage = m_pCoverage.get();
    job.text = ToRect(m_rcText);
    job.maskW = m_nMaskW;
    job.maskH = m_nMaskH;
    // The job starts with a null shadow, so skipping this block means text only.
    if (m_bShadow && m_pShadow) {
        job.shadow = m_pShadow.get();
        job.shadowRect = ToRect(m_rcShadow);
        job.shadowW = m_nShadowW;
        job.shadowH = m_nShadowH;
    }
    job.paint = pixel::Rgb{uint8_t(m_nPaintR), uint8_t(m_nPaintG), uint8_t(m_nPaintB)};
    job.shadowColour = pixel::Rgb{uint8_t(m_nShadowR), uint8_t(m_nShadowG), uint8_t(m_nShadowB)};
    job.paintIndex = m_nPaintPal & 0xFF;
    job.paperIndex = m_nPaperPal & 0xFF;
    overlay::Composite(BeforeRows(), ImageRows(), job);
}

void CFloat::RepaintAffected()
{
    CZenborView* view = OverlayView();
    if (!view)
        return;
    RECT r;
    ImageRectToView(m_rcAffected, &r, view);
    // The view rectangle is ordered before it is inflated; growing an inverted one would shrink it
    // instead.
    r = Normalized(r);
    ::InflateRect(&r, 1, 1);
    ToolServices()->RedrawViewRect(view, r);
}

// Works on the current m_rcAffected, so callers run it before they move or resize the text.
// Afterwards the old position could no longer be found and its pixels would stay behind.
void CFloat::RestoreArea()
{
    if (!m_pRead || !m_pWrite)
        return;
    overlay::RestoreArea(BeforeRows(), ImageRows(), ToRect(m_rcAffected));
    RepaintAffected();
}

void CFloat::Redraw()
{
    Composite();
    RepaintAffected();
}

void CFloat::OnLButtonDown(UINT flags, int x, int y, CZenborView* view)
{
    CToolMy::OnLButtonDown(flags, x, y, view);
    if (!m_pWrite)
        return;
    POINT p;
    ViewPointToImage(POINT{x, y}, &p, view);
    // Centres the overlay on the pointer. Only left and top matter here, since ResizeMasks
    // recomputes the other two edges from the mask size.
    m_rcText.left = p.x - m_nOverlayW / 2;
    m_rcText.top = p.y - m_nOverlayH / 2;
    m_rcAffected = m_rcText;
    ResizeMasks();
    BuildShadow();
    Redraw();
}

// The plain overlay is visible only while the button is held; CText overrides this and leaves its
// text in place.
void CFloat::OnLButtonUp(UINT, int, int, int*, CZenborView*)
{
    RestoreArea();
}

// ---- the text tool ----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CText, CFloat)

CText::CText()
{
    CToolServices* s = ToolServices();
    HMODULE module = ::GetModuleHandleA(nullptr);
    m_hCursor = ::LoadCursorA(module, MAKEINTRESOURCEA(IDC_CURSOR_TEXT));
    m_hMoveCursor = ::LoadCursorA(module, MAKEINTRESOURCEA(IDC_CURSOR_TEXT_MOVE));
    s->CheckBrushBarButton(ID_TOOL_TEXT, TRUE);

    // The name is only matched against the font list, so a long one is simply cut.
    char face[LF_FACESIZE] = "";
    text::Settings set;
    set.size = s->GetProfileInt("TEXT", "FONTSIZE", 10);
    set.italic = s->GetProfileInt("TEXT", "ITALIC", 0);
    set.bold = s->GetProfileInt("TEXT", "BOLD", 0);
    set.underlined = s->GetProfileInt("TEXT", "UNDERLINED", 0);
    set.shiftX = s->GetProfileInt("TEXT", "SHADOWSHIFTX", 0);
    set.shiftY = s->GetProfileInt("TEXT", "SHADOWSHIFTY", 0);
    set.smooth = s->GetProfileInt("TEXT", "SHADOWSMOOTH", 0);
    // Profile values may be anything, so they are clamped before the members, and through them the
    // font height, are derived.
    text::ClampSettings(&set);
    m_nFontSize = set.size;
    m_bItalic = set.italic, m_bBold = set.bold, m_bUnderlined = set.underlined;
    m_nShadowX = set.shiftX, m_nShadowY = set.shiftY, m_nSmooth = set.smooth;
    // Smoothing alone does not switch the shadow on; at least one shift must be nonzero.
    m_bShadow = m_nShadowX != 0 || m_nShadowY != 0;
    s->GetProfileString("TEXT", "FONTNAME", "", face, sizeof face);
    m_strFontName = face;
    BuildLogFont();

    const int level = s->InterfaceLevel();
    int templateId = 0;
    switch (level) {
    case 0: m_pPane = new CTextPaneSimple(this), templateId = IDD_TEXT_SIMPLE; break;
    case 1: m_pPane = new CTextPaneShadow(this), templateId = IDD_TEXT_SHADOW; break;
    case 2: m_pPane = new CTextPaneFull(this), templateId = IDD_TEXT_FULL; break;
    default: break;
    }
    if (m_pPane)
        s->SetAttribPane(m_pPane, templateId);
}

CText::~CText()
{
    CToolServices* s = ToolServices();
    s->CheckBrushBarButton(ID_TOOL_TEXT, FALSE);
    // The pane is detached from its host before it is deleted below, so the host is not left with
    // a dangling pointer.
    s->SetAttribPane(nullptr, 0);
    s->WriteProfileString("TEXT", "FONTNAME", m_strFontName.GetString());
    s->WriteProfileInt("TEXT", "FONTSIZE", m_nFontSize);
    s->WriteProfileInt("TEXT", "ITALIC", m_bItalic);
    s->WriteProfileInt("TEXT", "BOLD", m_bBold);
    s->WriteProfileInt("TEXT", "UNDERLINED", m_bUnderlined);
    s->WriteProfileInt("TEXT", "SHADOWSHIFTX", m_nShadowX);
    s->WriteProfileInt("TEXT", "SHADOWSHIFTY", m_nShadowY);
    s->WriteProfileInt("TEXT", "SHADOWSMOOTH", m_nSmooth);
    if (m_pTextView)
        ::DestroyCaret();
    delete m_pPane;
    m_pPane = nullptr;
    CloseGesture();
}

void CText::BuildLogFont()
{
    int dpi = 96;
    {
        win::WindowDC screen(nullptr);
        if (screen)
            dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    }
    std::memset(&m_font, 0, sizeof m_font);
    // A negative height asks for the character height without internal leading: 12 points at 96
    // dpi give -16. If no screen context is available, 96 dpi is assumed.
    m_font.lfHeight = -::MulDiv(m_nFontSize, dpi > 0 ? dpi : 96, 72);
    m_font.lfWeight = m_bBold ? FW_BOLD : FW_NORMAL;
    m_font.lfItalic = BYTE(m_bItalic);
    m_font.lfUnderline = BYTE(m_bUnderlined);
    m_font.lfOutPrecision = OUT_DEVICE_PRECIS;
    m_font.lfQuality = PROOF_QUALITY;
    std::strcpy(m_font.lfFaceName, "MS Sans Serif");
}

// True only while a started text can still be edited. A null view accepts whichever view holds the
// text. The last comparison catches a view that has since been given another image, for which the
// kept accessors would be wrong.
bool CText::InProgress(CZenborView* view) const
{
    if (m_bNewText || !m_pTextView || !m_pWrite || !m_pImage)
        return false;
    if (view && view != m_pTextView)
        return false;
    return ToolServices()->Image(m_pTextView) == m_pImage;
}

// Drops the text and returns to the state where the next press starts a new one. It does not touch
// the image's pixels.
void CText::ResetText()
{
    m_nOverlayW = m_nMaskW = 200;
    m_nOverlayH = m_nMaskH = 100;
    m_strText.clear();
    m_nCaret = 0;
    m_bNewText = TRUE;
    FreeMasks();
    FreeAccessors();
    CloseGesture();
    // A thread has a single caret, so it is destroyed only when the text's view has the focus;
    // otherwise it may belong to another window.
    if (m_pTextView && ::GetFocus() == ToolServices()->ViewWindow(m_pTextView))
        ::DestroyCaret();
    m_pTextView = nullptr;
    m_bTracking = 0;
}

void CText::FinishText()
{
    FreeAccessors();
    CloseGesture();
}

void CText::OnLButtonDown(UINT flags, int x, int y, CZenborView* view)
{
    if (view != m_pTextView)
        m_bNewText = TRUE;
    if (!m_bNewText) {
        POINT p;
        ViewPointToImage(POINT{x, y}, &p, view);
        // The test uses the affected rectangle, so the shadow can be grabbed as well as the
        // letters.
        if (InProgress(view) && Inside(m_rcAffected, p)) {
            CSelect::OnLButtonDown(flags, x, y, view);
            m_ptDrag = POINT{x, y};
            m_bTracking = 1;
            return;
        }
    }
    // Outside the text (or in another view): it stays in the image and a new one starts.
    FinishText();
    m_pTextView = view;
    CToolMy::OnLButtonDown(flags, x, y, view);
    if (!m_pWrite) {
        // No image, or no memory for the undo copy: nothing to write into.
        m_pTextView = nullptr;
        m_bNewText = TRUE;
        m_bTracking = 0;
        return;
    }
    // Registered only once writing is known to be possible, so the early return above leaves no
    // gesture open.
    OpenGesture(m_pImage, AbortText);
    m_nCaret = 0;
    m_strText.clear();
    FreeMasks();
    POINT p;
    ViewPointToImage(POINT{x, y}, &p, view);
    m_nOverlayH = int(MeasureText(m_font, "A", 1, 0).cy);
    // The pressed point becomes the upper left corner. At (50, 80) with a height of 16, top is 64
    // and bottom 80.
    m_rcText = RECT{p.x, p.y - m_nOverlayH, p.x + m_nOverlayW, p.y};
    m_rcAffected = m_rcText;
    if (HWND window = ToolServices()->ViewWindow(view))
        ::SetFocus(window);
    // Made after the focus has moved, because OnKillFocus destroys the caret.
    UpdateCaret();
    m_bTracking = 0;
    m_bNewText = FALSE;
}

void CText::OnLButtonUp(UINT, int, int, int*, CZenborView*)
{
    ::ReleaseCapture();
    if (m_bTracking) {
        m_bTracking = 0;
        UpdateCaret();
    }
}

// Moves the text by restoring the old place, shifting the rectangles and compositing again. The
// masks are relative to their rectangles, so neither has to be rebuilt.
void CText::OnMouseMove(UINT, int x, int y, CZenborView* view)
{
    if (!m_bTracking || !InProgress(view)) {
        if (view)
            ToolServices()->ShowPointerPosition(view, POINT{x, y});
        return;
    }
    if (x == m_ptDrag.x && y == m_ptDrag.y)
        return;
    const bool haveText = !m_strText.empty();
    if (haveText)
        RestoreArea();
    POINT from, to;
    ViewPointToImage(m_ptDrag, &from, view);
    ViewPointToImage(POINT{x, y}, &to, view);
    // Both ends are converted before subtracting, so rounding does not build up over a drag. With
    // four view pixels to one image pixel, three single steps may give 0 and the fourth gives 1.
    const int dx = to.x - from.x, dy = to.y - from.y;
    ::OffsetRect(&m_rcText, dx, dy);
    ::OffsetRect(&m_rcAffected, dx, dy);
    ::OffsetRect(&m_rcShadow, dx, dy);
    m_ptDrag = POINT{x, y};
    if (haveText)
        Redraw();
    UpdateCaret();
}

// Wraps every edit of a running text. Restoring uses the rectangle from before the edit, and an
// empty line has nothing drawn to restore. If the edit empties the line, the restored image is
// simply left as it is. An edit that does nothing serves as a full redraw.
template <class Edit>
void CText::Change(Edit&& edit)
{
    if (!m_strText.empty())
        RestoreArea();
    edit();
    RenderText();
    if (!m_strText.empty()) {
        BuildShadow();
        Redraw();
    }
}

void CText::OnKeyDown(UINT key, UINT, UINT flags, CZenborView* view)
{
    if (!InProgress(view))
        return;
    // The character is the one this press made, with Shift and Ctrl as they were at the
    // press (by the release Shift may be up already): the character message the press put
    // in the queue, or, for a key sent without one, the key translated now.
    KeyPress& p = m_pressed[key & 0xFF];
    // Auto-repeat overwrites the same slot, so a key held down yields one edit when it is
    // released.
    p = KeyPress{true, 0, ::GetKeyState(VK_SHIFT) < 0, ::GetKeyState(VK_CONTROL) < 0};
    const HWND window = ToolServices()->ViewWindow(view);
    MSG m;
    // Taking the message out of the queue keeps the character from being delivered a second time.
    if (window && ::PeekMessageA(&m, window, WM_CHAR, WM_CHAR, PM_REMOVE)) {
        p.ch = static_cast<unsigned char>(m.wParam & 0xFF);
        return;
    }
    BYTE state[256] = {};
    ::GetKeyboardState(state);
    WORD out[2] = {0, 0};
    // Only a result of exactly one character counts. Arrows and dead keys leave ch at 0, which
    // sends the release to EditKey instead of InsertChar.
    if (::ToAscii(key, flags & 0xFF, state, out, 0) == 1)
        p.ch = static_cast<unsigned char>(out[0] & 0xFF);
}

void CText::OnKeyUp(UINT key, UINT, UINT, CZenborView* view)
{
    KeyPress& p = m_pressed[key & 0xFF];
    const KeyPress pressed = p;
    // Cleared before the checks, so a press whose release comes too late is not applied to a later
    // text.
    p.down = false;
    // Editing happens on the release of a key whose press the text saw.
    if (!pressed.down || !InProgress(view))
        return;
    Change([&] {
        if (pressed.ch)
            InsertChar(pressed.ch);
        else
            EditKey(key, pressed.shift, pressed.ctrl);
    });
}

void CText::InsertChar(unsigned char ch)
{
    text::InsertChar(&m_strText, &m_nCaret, ch);
}

void CText::EditKey(UINT key, bool shift, bool ctrl)
{
    CToolServices* s = ToolServices();
    std::string clip;
    bool haveClip = false;
    // The text is copied out while the clipboard is open, since its handle must not be used after
    // closing. haveClip tells an empty text from none at all.
    if (key == text::kKeyInsert && shift && ::IsClipboardFormatAvailable(CF_TEXT) &&
        ::OpenClipboard(s->MainWindow())) {
        if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
            win::GlobalLockScope lock(data);
            if (const char* p = lock.as<const char>()) {
                // The block's own size bounds the text: a missing terminator ends it there.
                clip.assign(p, strnlen(p, ::GlobalSize(data)));
                haveClip = true;
            }
        }
        ::CloseClipboard();
    }
    if (text::EditKey(&m_strText, &m_nCaret, key, shift, ctrl, haveClip ? clip.c_str() : nullptr) !=
        text::EditResult::copy)
        return;
    // The clipboard requires movable memory. The block is filled and unlocked before the clipboard
    // is opened, so running out of memory leaves its former contents alone.
    win::GlobalBlock block(GMEM_MOVEABLE | GMEM_DDESHARE, m_strText.size() + 1);
    if (!block)
        return;
    {
        win::GlobalLockScope lock(block.get());
        if (!lock.data())
            return;
        std::memcpy(lock.data(), m_strText.c_str(), m_strText.size() + 1);
    }
    if (!::OpenClipboard(s->MainWindow()))
        return;
    ::EmptyClipboard();
    if (::SetClipboardData(CF_TEXT, block.get()))
        block.release();   // the clipboard owns it now
    ::CloseClipboard();
}

// Draws the line in black and white into a temporary bitmap and turns the result into coverage;
// the real colours come in at Composite. An empty line only has its caret placed. If the bitmap
// cannot be made, the coverage stays at the zeros ResizeMasks gave it.
void CText::RenderText()
{
    HWND window = m_pTextView ? ToolServices()->ViewWindow(m_pTextView) : nullptr;
    const bool focused = window && ::GetFocus() == window;
    if (m_strText.empty()) {
        if (focused)
            UpdateCaret();
        return;
    }
    win::WindowDC screen(nullptr);
    win::MemoryDC dc(screen);
    win::GdiObject<HFONT> font(::CreateFontIndirectA(&m_font));
    win::SelectScope selectFont(dc, font);
    // The added blank leaves room on the right for a last letter that leans beyond its own width.
    const std::string measured = m_strText + " ";
    RECT extent{0, 0, 0, 0};
    ::DrawTextA(dc, measured.c_str(), int(measured.size()), &extent, DT_CALCRECT);
    m_nMaskW = std::max(int(extent.right - extent.left), 1);
    m_nMaskH = std::max(int(extent.bottom - extent.top), 1);
    ResizeMasks();
    if (!m_pCoverage)
        return;

    COLORREF paint = 0, paper = 0xFFFFFF;
    ToolServices()->GetColors(&paint, &paper);
    // 384 is half of 3 x 256: a grey of 127 sums to 381 and counts as dark, 128 sums to 384 and
    // does not.
    const bool dark = GetRValue(paint) + GetGValue(paint) + GetBValue(paint) < 384;

    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = m_nMaskW;
    bi.bmiHeader.biHeight = m_nMaskH;   // positive: rows stored bottom-up, as the mask's
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    // Bitmap rows are padded to a multiple of four bytes: 5 pixels need 15 bytes and take 16.
    const int stride = ((3 * m_nMaskW + 3) / 4) * 4;
    bi.bmiHeader.biSizeImage = DWORD(stride) * DWORD(m_nMaskH);
    void* bits = nullptr;
    win::GdiObject<HBITMAP> dib(::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dib || !bits)
        return;
    {
        win::SelectScope selectBitmap(dc, dib);
        // The bitmap starts in the background colour, so pixels the text does not reach come out
        // as coverage 0.
        std::memset(bits, dark ? 255 : 0, bi.bmiHeader.biSizeImage);
        ::SetTextColor(dc, dark ? RGB(0, 0, 0) : RGB(255, 255, 255));
        ::SetBkColor(dc, dark ? RGB(255, 255, 255) : RGB(0, 0, 0));
        RECT r{0, 0, m_nMaskW, m_nMaskH};
        ::DrawTextA(dc, m_strText.c_str(), int(m_strText.size()), &r, 0);
        ::GdiFlush();
    }
    const pixel::ImageView drawn{static_cast<uint8_t*>(bits), stride, m_nMaskW, m_nMaskH, pixel::kTrue};
    overlay::CoverageFromDrawn(drawn, dark, m_pCoverage.get());
    if (focused)
        UpdateCaret();
}

// Rebuilds the caret from scratch, because its height follows the font and the view's scale and a
// Windows caret cannot be resized.
void CText::UpdateCaret()
{
    if (!m_pTextView)
        return;
    HWND window = ToolServices()->ViewWindow(m_pTextView);
    if (!window)
        return;
    ::DestroyCaret();
    const int caret = std::clamp(m_nCaret, 0, int(m_strText.size()));
    const SIZE size = MeasureText(m_font, m_strText.c_str(), caret, DT_SINGLELINE | DT_NOPREFIX);
    // At position 0 MeasureText measures "A" instead, which is good for the height only, so its
    // width is ignored.
    const int x = m_rcText.left + (caret > 0 ? size.cx : 0);
    RECT view;
    ImageRectToView(RECT{x, m_rcText.top, x + 1, m_rcText.top + size.cy}, &view, m_pTextView);
    view = Normalized(view);
    ::CreateCaret(window, nullptr, 1, std::max(int(view.bottom - view.top), 1));
    ::SetCaretPos(view.left, view.top);
    ::ShowCaret(window);
}

BOOL CText::OnSetCursor(CWnd* window, UINT, UINT)
{
    HCURSOR cursor = m_hCursor;
    if (m_pTextView && window && window->m_hWnd == ToolServices()->ViewWindow(m_pTextView)) {
        POINT p;
        ::GetCursorPos(&p);
        ::ScreenToClient(window->m_hWnd, &p);
        ViewPointToImage(p, &p, m_pTextView);
        // The same rectangle decides in OnLButtonDown whether a press drags, so the move cursor
        // matches what a press would do.
        if (Inside(m_rcAffected, p))
            cursor = m_hMoveCursor;
    }
    if (!cursor)
        return FALSE;
    ::SetCursor(cursor);
    return TRUE;
}

void CText::OnSetFocus(CWnd*, CZenborView*) {}

void CText::OnKillFocus(CWnd*, CZenborView*)
{
    ::DestroyCaret();
}

// A new paint colour can also change whether the text is rendered dark on light, so the coverage
// is rebuilt, not just composited again.
void CText::OnColorChanged()
{
    ApplyPaneSettings();
}

void CText::ApplyPaneSettings()
{
    // Without a pane window the kept settings stand, but a running text is still redrawn below.
    if (m_pPane && m_pPane->m_hWnd) {
        BOOL ok = FALSE;
        const int size = int(m_pPane->GetDlgItemInt(IDC_TEXT_SIZE, &ok, TRUE));
        // A size the pane does not take as whole points (10.5, a typing in progress)
        // leaves the kept setting as it was.
        if (ok && size >= 1 && size <= text::kMaxTwips / text::kTwipsPerPoint)
            m_nFontSize = size;
        CString name;
        m_pPane->GetDlgItemText(IDC_TEXT_FONT, name);
        m_strFontName = name;
    }
    if (!InProgress())
        return;
    Change([] {});
}
