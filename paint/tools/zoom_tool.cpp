// The free zoom tool and its zoom ratio pane.
#include "zoom_tool.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>

#include "dravel_res.h"
#include "tool_services.h"
#include "win/gdi.h"
#include "zoom_move_rules.h"

namespace {

// Turns clicks, drags and a typed percentage into zoom changes for a view. Each route gathers the
// view's scroll position and sizes, lets a ZoomFor... function work out a ratio and anchor, and
// passes the result to Apply, which either sets the zoom or beeps. During a drag the tool keeps
// the start and current points, draws an inverted outline between them and reports the rectangle
// in the status bar. The pane shows the active view's ratio and is refreshed when a view is
// activated.
CString LoadText(UINT id)
{
    char text[512] = "";
    ::LoadStringA(::GetModuleHandleA(nullptr), id, text, sizeof text);
    return CString(text);
}

// The view's scroll bars' positions: the upper-left corner of the visible part.
POINT ScrollBarPositions(HWND window)
{
    return POINT{::GetScrollPos(window, SB_HORZ), ::GetScrollPos(window, SB_VERT)};
}

// The single gate to SetZoom: a change marked as not to be applied, a view without an image, or a
// ratio that fails ZoomShowsImage for this image's size ends in a beep with the view left as it
// was.
void Apply(CZenborView* view, const ZoomChange& c)
{
    WA* image = ToolServices()->Image(view);
    if (!c.apply || !image || !ZoomShowsImage(c.num, c.den, image->m_nWidth, image->m_nHeight)) {
        ::MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    ToolServices()->SetZoom(view, c.num, c.den, POINT{c.anchorX, c.anchorY});
}

}  // namespace

// ---- the pane -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CZoomRatioPane, CHelpDialog)
    ON_BN_CLICKED(IDC_ZOOM_APPLY, OnApply)
END_MESSAGE_MAP()

CZoomRatioPane::CZoomRatioPane(CZoomTool* tool) : CHelpDialog(IDD_ZOOM_RATIO), m_pTool(tool) {}

BOOL CZoomRatioPane::OnInitDialog()
{
    CHelpDialog::OnInitDialog();
    m_nHelpContext = 11;
    // UDM_SETRANGE takes the upper limit in the low word and the lower limit in the high word,
    // hence maximum first.
    SendDlgItemMessage(IDC_ZOOM_RATIO_SPIN, UDM_SETRANGE, 0, MAKELPARAM(kMaxZoomPercent, kMinZoomPercent));
    CToolServices* s = ToolServices();
    if (CZenborView* view = s->ActiveView()) {
        const int ratio = s->ZoomPercent(view);
        SendDlgItemMessage(IDC_ZOOM_RATIO_SPIN, UDM_SETPOS, 0, MAKELPARAM(ratio, 0));
        SetDlgItemInt(IDC_ZOOM_RATIO, UINT(ratio), TRUE);
    }
    return TRUE;
}

void CZoomRatioPane::OnApply()
{
    BOOL ok = FALSE;
    // Text that cannot be read as a number gives 0, which then goes through the same range check
    // as a typed value.
    const int v = int(GetDlgItemInt(IDC_ZOOM_RATIO, &ok, TRUE));
    if (v > kMaxZoomPercent || v < kMinZoomPercent) {
        ::MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    CToolServices* s = ToolServices();
    CZenborView* view = s->ActiveView();
    if (!view)
        return;
    const POINT scroll = ScrollBarPositions(s->ViewWindow(view));
    const ZoomChange c = ZoomForTypedRatio(v, s->ZoomPercent(view), scroll.x, scroll.y);
    // Typing the ratio the view already has does nothing, without a beep.
    if (v != s->ZoomPercent(view))
        Apply(view, c);
}

// ---- the tool -------------------------------------------------------------------------

CZoomTool::CZoomTool()
{
    CToolServices* s = ToolServices();
    m_hCursor = ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDC_CURSOR_ZOOM));
    // Shows the new cursor at once instead of waiting for the next mouse move.
    if (m_hCursor)
        ::SetCursor(m_hCursor);
    s->CheckToolButton(ID_FREE_ZOOM, TRUE);
    m_pPane = new CZoomRatioPane(this);
    s->SetAttribPane(m_pPane, IDD_ZOOM_RATIO);
}

CZoomTool::~CZoomTool()
{
    CToolServices* s = ToolServices();
    s->CheckToolButton(ID_FREE_ZOOM, FALSE);
    // The pane is detached from the services before it is deleted, so they keep no pointer to a
    // dead window object.
    s->SetAttribPane(nullptr, 0);
    delete m_pPane;
    m_pPane = nullptr;
}

void CZoomTool::OnLButtonDown(UINT flags, int x, int y, CZenborView* view)
{
    CSelect::OnLButtonDown(flags, x, y, view);
    // The base press has to run first, because the start point is read from it. Current equals
    // start until the first drag, so a plain click reaches OnLButtonUp with m_bMoved still FALSE.
    m_ptCurrent = m_ptStart;
    m_bMoved = FALSE;
}

void CZoomTool::OnDrag(int x, int y, CZenborView* view)
{
    // A repeated position would only erase and redraw the same outline.
    if (x == m_ptCurrent.x && y == m_ptCurrent.y)
        return;
    // Drawing inverts the screen, so drawing the old rectangle a second time erases it. This must
    // use the old m_ptCurrent, before it is overwritten below.
    if (m_bTrackerDrawn) {
        RECT old = {m_ptStart.x, m_ptStart.y, m_ptCurrent.x, m_ptCurrent.y};
        DrawTracker(&old, view);
    }
    m_ptCurrent = POINT{x, y};
    m_bMoved = TRUE;
    RECT now = {m_ptStart.x, m_ptStart.y, x, y};
    DrawTracker(&now, view);
    m_bTrackerDrawn = 1;

    // The rectangle in image pixels, rows counted from the top as the user reads them.
    CToolServices* s = ToolServices();
    const QDXFORM* xf = s->ViewTransform(view);
    WA* image = s->Image(view);
    if (!xf || !image)
        return;
    // The corners are sorted first, so a drag up or to the left gives the same rectangle as one
    // down and to the right.
    POINT a = {std::min<LONG>(m_ptStart.x, x), std::min<LONG>(m_ptStart.y, y)};
    POINT b = {std::max<LONG>(m_ptStart.x, x), std::max<LONG>(m_ptStart.y, y)};
    xf->XForm(&a, QDXF_POINT);
    xf->XForm(&b, QDXF_POINT);
    // Sorted again, since the transform may swap the order of the rows. Image rows count from the
    // bottom: in an image 100 high, a rectangle over rows 20 to 59 has its top at 100 - 1 - 59 =
    // 40.
    const int left = std::min(a.x, b.x), top = image->m_nHeight - 1 - std::max(a.y, b.y);
    // The size is the distance between the corners: columns 10 and 30 give a width of 20.
    const int width = std::abs(b.x - a.x), height = std::abs(b.y - a.y);
    char text[512] = "";
    char lx[64], ly[64], wx[64], hy[64];
    // Both the position and the size must convert to ruler units; if either fails, the whole text
    // falls back to pixels.
    if (s->FormatRulerPosition(view, left, top, lx, ly, sizeof lx) &&
        s->FormatRulerPosition(view, width, height, wx, hy, sizeof wx))
        snprintf(text, sizeof text, LoadText(IDS_ZOOM_RECT_RULER).GetString(), lx, ly, wx, hy);
    else
        snprintf(text, sizeof text, LoadText(IDS_ZOOM_RECT_PIXELS).GetString(), left, top, width, height);
    s->SetStatusText(text);
}

// Draws and erases alike, since R2_NOT inverts the pixels and a second call with the same
// rectangle restores them. The corners may come in any order. Rectangle leaves out its right and
// bottom edges, so 1 is added to include them.
void CZoomTool::DrawTracker(const RECT* rect, CZenborView* view)
{
    HWND window = ToolServices()->ViewWindow(view);
    if (!window || !rect)
        return;
    win::WindowDC dc(window);
    const int oldRop = ::SetROP2(dc, R2_NOT);
    // The null brush keeps the inside untouched, so only the outline is inverted.
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, std::min(rect->left, rect->right), std::min(rect->top, rect->bottom),
                std::max(rect->left, rect->right) + 1, std::max(rect->top, rect->bottom) + 1);
    ::SelectObject(dc, oldBrush);
    ::SetROP2(dc, oldRop);
}

void CZoomTool::OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view)
{
    if (scratch)
        *scratch = 0;
    // Read before the base release, which may end the tracking. A release that belongs to no press
    // of this tool then zooms nothing.
    const BOOL wasTracking = m_bTracking;
    CSelect::OnLButtonUp(flags, x, y, scratch, view);
    if (!wasTracking)
        return;
    CToolServices* s = ToolServices();
    WA* image = s->Image(view);
    HWND window = s->ViewWindow(view);
    if (!image || !window)
        return;
    RECT client;
    ::GetClientRect(window, &client);
    const POINT scroll = s->ScrollPosition(view);
    const SIZE zoomed = s->ZoomedSize(view);
    // The gesture carries both the release point and the last dragged point, along with whether
    // the pointer moved, so ZoomForLeftRelease can tell a click from a drag without access to the
    // view.
    ZoomGesture g;
    g.startX = m_ptStart.x, g.startY = m_ptStart.y;
    g.releaseX = x, g.releaseY = y;
    g.currentX = m_ptCurrent.x, g.currentY = m_ptCurrent.y;
    g.moved = m_bMoved != FALSE;
    g.scrollX = scroll.x, g.scrollY = scroll.y;
    g.imageW = image->m_nWidth, g.imageH = image->m_nHeight;
    g.zoomedW = int(zoomed.cx), g.zoomedH = int(zoomed.cy);
    g.clientRight = client.right, g.clientBottom = client.bottom;
    Apply(view, ZoomForLeftRelease(g));
}

void CZoomTool::OnRButtonUp(UINT flags, int x, int y, int* viewFlag, CZenborView* view)
{
    // The flag stays 1 if a left drag is in progress, and the right button then does nothing else.
    // Otherwise it is put back to 0 after the base call, which receives the same pointer.
    if (viewFlag)
        *viewFlag = 1;
    if (m_bTracking)
        return;
    CSelect::OnLButtonUp(flags, x, y, viewFlag, view);
    if (viewFlag)
        *viewFlag = 0;
    CToolServices* s = ToolServices();
    WA* image = s->Image(view);
    if (!image)
        return;
    const POINT scroll = s->ScrollPosition(view);
    // Only widths are passed: the zoomed width against the image width gives the current ratio.
    Apply(view, ZoomForRightClick(x, y, scroll.x, scroll.y, image->m_nWidth, int(s->ZoomedSize(view).cx)));
}

// Deliberately empty, so the base class's context menu handling does not run after a right click.
void CZoomTool::OnContextMenu(CWnd*, int, int, CZenborView*) {}

// Brings the pane in line with the view that has just become active. The pane's window and both
// controls are checked first, as the tool can exist while they do not.
void CZoomTool::OnActivateView(BOOL activate, CView*, CView*, CZenborView* view)
{
    if (!activate || !m_pPane || !m_pPane->m_hWnd)
        return;
    HWND pane = m_pPane->m_hWnd;
    if (!::GetDlgItem(pane, IDC_ZOOM_RATIO) || !::GetDlgItem(pane, IDC_ZOOM_RATIO_SPIN))
        return;
    // The spin position travels in the low word only, so the ratio is masked to 16 bits there,
    // while the edit box gets the full value.
    const int ratio = ToolServices()->ZoomPercent(view);
    ::SendDlgItemMessageA(pane, IDC_ZOOM_RATIO_SPIN, UDM_SETPOS, 0, MAKELPARAM(ratio & 0xFFFF, 0));
    ::SetDlgItemInt(pane, IDC_ZOOM_RATIO, UINT(ratio), TRUE);
}
