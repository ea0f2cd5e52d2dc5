// The image window with rulers, and the Ruler units dialog.
#include "quend_child_frm.h"

#include <algorithm>
#include <string>

#include "dravel_res.h"
#include "image_helpers.h"
#include "quend_scroll_view.h"
#include "ruler_plan.h"
#include "win/gdi.h"

IMPLEMENT_DYNCREATE(CQuendChildFrm, CMDIChildWnd)
IMPLEMENT_DYNCREATE(CChildFrame, CQuendChildFrm)

BEGIN_MESSAGE_MAP(CQuendChildFrm, CMDIChildWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_SIZE()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CChildFrame, CQuendChildFrm)
END_MESSAGE_MAP()

namespace {

// 8 x 8 rows alternating white-red and red-white pixels.
HBITMAP MakeMarkerPattern()
{
    // The pattern is drawn with PATINVERT, so on the white strip its white pixels turn black and
    // its red ones cyan, and a second pass over the same place restores the strip.
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = 8;
    bi.bmiHeader.biHeight = 8;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bmp && bits) {
        DWORD* p = static_cast<DWORD*>(bits);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                p[y * 8 + x] = ((x + y) & 1) ? 0xFF0000 : 0xFFFFFF;
    }
    return bmp;
}

}  // namespace

CQuendChildFrm::CQuendChildFrm()
{
    m_hBackground = CreateSolidBrush(RGB(255, 255, 255));
    m_hPen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    m_hMarkerPattern = MakeMarkerPattern();
}

CQuendChildFrm::~CQuendChildFrm()
{
    DeleteBitmaps();
    if (m_hMarkerPattern)
        DeleteObject(m_hMarkerPattern);
    DeleteObject(m_hBackground);
    DeleteObject(m_hPen);
}

int CQuendChildFrm::OnCreate(LPCREATESTRUCT cs)
{
    if (CMDIChildWnd::OnCreate(cs) == -1)
        return -1;
    win::WindowDC dc(nullptr);
    // The horizontal resolution sits in the low word and the vertical in the high word, so 96 by
    // 96 is 0x00600060. The screen's values serve until SetRulerParams replaces them.
    m_dwResolution = DWORD(GetDeviceCaps(dc, LOGPIXELSX) & 0xFFFF) | DWORD(GetDeviceCaps(dc, LOGPIXELSY)) << 16;
    return 0;
}

// Looks through the direct children only and asks the permanent handle map, so a child without a
// C++ object of its own is passed over. The result is null while the frame has no view.
CView* CQuendChildFrm::FindView() const
{
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        CWnd* wnd = CWnd::FromHandlePermanent(h);
        if (wnd && wnd->IsKindOf(RUNTIME_CLASS(CView)))
            return static_cast<CView*>(wnd);
    }
    return nullptr;
}

// Gives the width of the view's non-client parts on each side, scroll bars included. A window 500
// wide whose client area starts at 2 and is 480 wide yields left 2 and right 18.
RECT CQuendChildFrm::ViewBorders(CView* view) const
{
    RECT window, client;
    ::GetWindowRect(view->m_hWnd, &window);
    ::GetClientRect(view->m_hWnd, &client);
    POINT origin = {0, 0};
    ::ClientToScreen(view->m_hWnd, &origin);
    return RECT{origin.x - window.left, origin.y - window.top, window.right - (origin.x + client.right),
                window.bottom - (origin.y + client.bottom)};
}

void CQuendChildFrm::ShowRulers(BOOL show)
{
    // Reduce the argument to TRUE or FALSE first, as it is compared directly with the stored flag.
    show = show ? TRUE : FALSE;
    if (show == m_bShown)
        return;
    // The flag must change before OnSize runs below, since OnSize chooses the layout by it.
    // Without a window yet, only the flag is kept.
    m_bShown = show;
    if (!m_hWnd)
        return;
    const int t = m_nThickness;
    CRect client;
    GetClientRect(&client);
    // The frame grows or shrinks by the ruler thickness T so that the view keeps its size: with T
    // 20, a client area of 400 x 300 becomes 420 x 320.
    client.right += show ? t : -t;
    client.bottom += show ? t : -t;
    RECT r = client;
    ::AdjustWindowRectEx(&r, GetStyle(), FALSE, DWORD(::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE)));
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                   SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    // The same size asks for no WM_SIZE: lay the view out anyway.
    OnSize(SIZE_RESTORED, 0, 0);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

BOOL CQuendChildFrm::SetRulerParams(int width, int height, DWORD resolution, int unit, double scale, int scrollX,
                                    int scrollY)
{
    // Reject zeros before storing anything, so a failed call leaves the earlier values whole. The
    // scale is a divisor in StripExtent. A successful call only stores; RedrawRulers makes the
    // change visible.
    if (width == 0 || height == 0 || resolution == 0 || scale == 0.0)
        return FALSE;
    m_nImageWidth = width;
    m_nImageHeight = height;
    m_dwResolution = resolution;
    m_nUnit = unit;
    m_dScale = scale;
    m_nScrollX = scrollX;
    m_nScrollY = scrollY;
    return TRUE;
}

void CQuendChildFrm::DeleteBitmaps()
{
    if (m_hHorzBitmap)
        DeleteObject(m_hHorzBitmap);
    if (m_hVertBitmap)
        DeleteObject(m_hVertBitmap);
    // Null handles let this be called repeatedly and make OnPaint fill the strips with the plain
    // background.
    m_hHorzBitmap = m_hVertBitmap = nullptr;
}

void CQuendChildFrm::RedrawRulers()
{
    // Without a bitmap there is nothing to refresh; the first pair is built by OnSize.
    if (!m_bShown || (!m_hHorzBitmap && !m_hVertBitmap))
        return;
    BuildBitmaps();
    const int t = m_nThickness;
    CRect client;
    GetClientRect(&client);
    RECT h = {0, 0, client.right, t}, v = {0, t, t, client.bottom};
    ::InvalidateRect(m_hWnd, &h, TRUE);
    ::InvalidateRect(m_hWnd, &v, TRUE);
}

// Finds where the image lies along one ruler, in client coordinates of the frame. With client
// width 500, T 20 and borders 2 and 18, the view shows 460 pixels; an image 800 wide at scale 2
// covers 400, so start is 22 and end 422.
void CQuendChildFrm::StripExtent(bool horizontal, const RECT& b, int* start, int* end) const
{
    const int t = m_nThickness;
    CRect client;
    GetClientRect(&client);
    const int visible = horizontal ? client.Width() - b.right - b.left - t : client.Height() - b.bottom - b.top - t;
    const int image = int((horizontal ? m_nImageWidth : m_nImageHeight) / m_dScale);
    *start = t + (horizontal ? b.left : b.top);
    *end = *start + std::min(visible, image);
    const int scroll = horizontal ? m_nScrollX : m_nScrollY;
    // A negative scroll position means the image begins that far inside the view: -30 moves the
    // extent 22 to 422 on to 52 to 452. A positive one leaves the extent alone and only affects
    // the marks.
    if (scroll < 0) {
        *start -= scroll;
        *end -= scroll;
    }
}

void CQuendChildFrm::BuildBitmaps()
{
    CView* view = FindView();
    if (!view || m_nImageWidth <= 0 || m_nImageHeight <= 0)
        return;
    // The new strips carry no cursor marker, so forget the old positions; otherwise
    // ShowCursorMarkers would invert a line that is not there and leave it visible.
    m_nMarkerX = m_nMarkerY = -1;
    const int t = m_nThickness;
    CRect client;
    GetClientRect(&client);
    // The lower limits keep both bitmaps at a nonzero size when the frame is very small.
    const int w = std::max(int(client.Width()), t + 1), h = std::max(int(client.Height()) - t, 1);
    DeleteBitmaps();
    win::WindowDC wdc(m_hWnd);
    m_hHorzBitmap = CreateCompatibleBitmap(wdc, w, t);
    m_hVertBitmap = CreateCompatibleBitmap(wdc, t, h);
    win::MemoryDC mdc(wdc);
    // A negative height asks for the character height, converted from points to pixels: size 8 at
    // 96 dpi gives -11.
    win::GdiObject<HFONT> font(CreateFontA(-MulDiv(m_nLabelSize, GetDeviceCaps(wdc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL,
                                           0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, m_strFontFace));
    const RECT borders = ViewBorders(view);
    win::GdiObject<HBRUSH> grey(CreateSolidBrush(RGB(150, 150, 150)));

    for (int axis = 0; axis < 2; ++axis) {
        const bool horizontal = axis == 0;
        win::SelectScope selectBitmap(mdc, horizontal ? m_hHorzBitmap : m_hVertBitmap);
        win::SelectScope selectPen(mdc, m_hPen);
        win::SelectScope selectFont(mdc, font);
        SetBkMode(mdc, TRANSPARENT);
        const int length = horizontal ? w : h;
        RECT all = horizontal ? RECT{0, 0, w, t} : RECT{0, 0, t, h};
        FillRect(mdc, &all, m_hBackground);
        // One line at the right of the corner square and one below it separate the corner from
        // both scales.
        if (horizontal) {
            MoveToEx(mdc, t, 0, nullptr);
            LineTo(mdc, t, t);
        } else {
            MoveToEx(mdc, 0, 0, nullptr);
            LineTo(mdc, t, 0);
        }
        int start, end;
        StripExtent(horizontal, borders, &start, &end);
        // Strip coordinates: the vertical bitmap starts T below the client's top.
        const int shift = horizontal ? 0 : t;
        // Grey covers the strip outside the image, from one pixel before the view's client area.
        // With T 20, left border 2 and start 52, the horizontal strip is grey from 21 up to but
        // not including 52, and again from end + 1.
        const int greyFrom = t + (horizontal ? borders.left : borders.top) - 1 - shift;
        auto fillGrey = [&](int from, int to) {
            if (to <= from)
                return;
            RECT r = horizontal ? RECT{from, 0, to, t} : RECT{0, from, t, to};
            FillRect(mdc, &r, grey);
        };
        fillGrey(greyFrom, start - shift);
        fillGrey(end + 1 - shift, length);
        const int dpi = horizontal ? int(m_dwResolution & 0xFFFF) : int(m_dwResolution >> 16);
        const RulerScalePlan plan = PlanRulerScale(m_nUnit, dpi, m_dScale);
        const int scroll = horizontal ? m_nScrollX : m_nScrollY;
        for (const RulerMark& m : LayoutRuler(plan, start, end, scroll)) {
            // Marks come in the same client coordinates as start and end, so the vertical strip
            // subtracts T here too.
            const int p = m.pos - shift;
            // LineTo leaves out its end point, so a tick covers exactly len pixels: from inner 17
            // with len 5 it fills 17 down to 13.
            const int len = m.label ? m_nMajorTick + 1 : m.length;
            const int inner = t - m_nTickOffset;
            if (horizontal) {
                MoveToEx(mdc, p, inner, nullptr);
                LineTo(mdc, p, inner - len);
            } else {
                MoveToEx(mdc, inner, p, nullptr);
                LineTo(mdc, inner - len, p);
            }
            if (!m.label && !m.half)
                continue;
            // A half mark carries the whole part in value, so value 2 is written as 2.5.
            std::string text = std::to_string(m.value);
            if (m.half)
                text += ".5";
            if (horizontal) {
                // The box ends before the next label, and DrawTextA clips to it: with a spacing of
                // 50 it runs from p + 2 to p + 46, four pixels short of p + 50.
                const int cell = std::max(int(plan.labelSpacing), m_nMinLabelSpacing) - 6;
                RECT r = {p + 2, 0, p + 2 + cell, m_nLabelSize};
                DrawTextA(mdc, text.c_str(), int(text.size()), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
            } else {
                // The vertical ruler writes its characters one below another, 8 pixels each, so
                // 120 takes 24 pixels.
                int y = p + 1;
                for (char ch : text) {
                    RECT r = {0, y, m_nLabelSize, y + 8};
                    DrawTextA(mdc, &ch, 1, &r, DT_CENTER | DT_SINGLELINE);
                    y += 8;
                }
            }
        }
    }
}

void CQuendChildFrm::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (m_bShown) {
        const int t = m_nThickness;
        CRect client;
        GetClientRect(&client);
        RECT strips[2] = {{0, 0, client.right, t}, {0, t, t, client.bottom}};
        HBITMAP bitmaps[2] = {m_hHorzBitmap, m_hVertBitmap};
        for (int i = 0; i < 2; ++i) {
            RECT part;
            if (!IntersectRect(&part, &strips[i], &ps.rcPaint))
                continue;
            if (bitmaps[i]) {
                // Row 0 of the vertical bitmap lies at client row T, so with T 20 client row 50 is
                // read from bitmap row 30.
                DrawBitmap(dc, part.left, part.top, part.right - part.left, part.bottom - part.top, bitmaps[i],
                           part.left, part.top - (i == 1 ? t : 0));
            } else {
                FillRect(dc, &part, m_hBackground);
            }
            (i == 0 ? m_nMarkerX : m_nMarkerY) = -1;
        }
    }
    ::EndPaint(m_hWnd, &ps);
}

void CQuendChildFrm::OnSize(UINT type, int cx, int cy)
{
    // ShowRulers passes zero sizes to get the layout below without the base class handling a size
    // change.
    if (cx || cy)
        CMDIChildWnd::OnSize(type, cx, cy);
    CView* view = FindView();
    if (!view)
        return;
    const int t = m_nThickness;
    RECT vr;
    ::GetWindowRect(view->m_hWnd, &vr);
    POINT tl = {vr.left, vr.top}, br = {vr.right, vr.bottom};
    ::ScreenToClient(m_hWnd, &tl);
    ::ScreenToClient(m_hWnd, &br);
    CRect client;
    GetClientRect(&client);
    if (m_bShown) {
        // Move the view only when it reaches into the ruler strips. Its size is held at zero or
        // more, as a small frame may have less room than T.
        if (tl.x < t || tl.y < t)
            ::SetWindowPos(view->m_hWnd, nullptr, t, t, std::max(0, int(client.right) - t), std::max(0, int(client.bottom) - t),
                           SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        // Only a view standing exactly where the rulers had put it goes back to the corner;
        // another position is left alone.
        if (tl.x == t && tl.y == t)
            ::SetWindowPos(view->m_hWnd, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
        DeleteBitmaps();
    }
    // Take the scroll position after the view has its new size and before BuildBitmaps, which
    // places the image extent and the marks by it.
    if (CQuendScrollView* scroll = DYNAMIC_DOWNCAST(CQuendScrollView, view)) {
        const CPoint pos = scroll->GetDeviceScrollPosition();
        m_nScrollX = pos.x;
        m_nScrollY = pos.y;
    }
    if (m_bShown)
        BuildBitmaps();
}

// Moves the marker lines to a point given in the view's client coordinates. The old lines are
// removed by inverting them again, so the stored positions must match what is on the screen.
void CQuendChildFrm::ShowCursorMarkers(int x, int y)
{
    CView* view = FindView();
    if (!view || !m_bShown)
        return;
    const int t = m_nThickness;
    win::WindowDC dc(m_hWnd);
    win::GdiObject<HBRUSH> brush(CreatePatternBrush(m_hMarkerPattern));
    // The fixed brush origin lines the pattern up the same way on each call, which the second
    // inversion needs to restore the pixels. It is set before the brush is selected, as it applies
    // to the next brush selected.
    SetBrushOrgEx(dc, 0, 0, nullptr);
    win::SelectScope select(dc, brush);
    if (m_nMarkerX >= 0)
        PatBlt(dc, m_nMarkerX, 0, 1, t, PATINVERT);
    if (m_nMarkerY >= 0)
        PatBlt(dc, 0, m_nMarkerY, t, 1, PATINVERT);
    const RECT b = ViewBorders(view);
    int start, end;
    StripExtent(true, b, &start, &end);
    const int mx = x + t + b.left;
    // Outside the image extent the marker is hidden by -1. With T 20, left border 2 and extent 22
    // to 422, x 100 gives 122 and is shown, while x 450 gives 472 and is not.
    m_nMarkerX = mx >= start && mx <= end ? mx : -1;
    StripExtent(false, b, &start, &end);
    const int my = y + t + b.top;
    m_nMarkerY = my >= start && my <= end ? my : -1;
    if (m_nMarkerX >= 0)
        PatBlt(dc, m_nMarkerX, 0, 1, t, PATINVERT);
    if (m_nMarkerY >= 0)
        PatBlt(dc, 0, m_nMarkerY, t, 1, PATINVERT);
}

void CQuendChildFrm::FormatPosition(int x, int y, double* xOut, double* yOut, CString* xText, CString* yText)
{
    std::string xs, ys;
    // A null text pointer is passed on as null, so a caller may ask for the numbers alone.
    FormatRulerPosition(x, y, m_dwResolution, m_nUnit, xOut, yOut, xText ? &xs : nullptr, yText ? &ys : nullptr);
    if (m_nUnit < 0 || m_nUnit > 3)
        return;   // texts untouched
    if (xText)
        *xText = xs.c_str();
    if (yText)
        *yText = ys.c_str();
}

// ---- Ruler units dialog -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRulerUnitsDlg, CDialog)
    ON_BN_CLICKED(IDC_UNIT_CM, OnCm)
    ON_BN_CLICKED(IDC_UNIT_INCH, OnInch)
    ON_BN_CLICKED(IDC_UNIT_PIXEL, OnPixel)
    ON_BN_CLICKED(IDC_UNIT_POINT, OnPoint)
END_MESSAGE_MAP()

namespace {
// The index in both tables is the unit number held in m_nUnit, so their order must stay the same.
const UINT kUnitButtons[4] = {IDC_UNIT_CM, IDC_UNIT_INCH, IDC_UNIT_PIXEL, IDC_UNIT_POINT};
const UINT kUnitCaptions[4] = {IDS_UNIT_CM, IDS_UNIT_INCH, IDS_UNIT_PIXEL, IDS_UNIT_POINT};
}  // namespace

CRulerUnitsDlg::CRulerUnitsDlg(CWnd* parent) : CDialog(IDD_RULER_UNITS, parent) {}

BOOL CRulerUnitsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (int i = 0; i < 4; ++i) {
        char text[64];
        // When the string table lacks a caption, the button keeps the text of the dialog template.
        if (LoadStringA(AfxGetResourceHandle(), kUnitCaptions[i], text, sizeof text) > 0)
            ::SetDlgItemTextA(m_hWnd, int(kUnitButtons[i]), text);
        ::CheckDlgButton(m_hWnd, int(kUnitButtons[i]), i == m_nUnit ? BST_CHECKED : BST_UNCHECKED);
    }
    return TRUE;
}

void CRulerUnitsDlg::Choose(int unit)
{
    // Every button is set here, so choosing a unit also clears the previous one.
    for (int i = 0; i < 4; ++i)
        ::CheckDlgButton(m_hWnd, int(kUnitButtons[i]), i == unit ? BST_CHECKED : BST_UNCHECKED);
    m_nUnit = unit;
}
