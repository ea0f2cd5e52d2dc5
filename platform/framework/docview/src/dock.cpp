// Control-bar layout of a frame: fixed bars, dock rows on the four sides, floating bars
// in mini frames, the dock context that drags them, and the bar state in the settings.
#include "docview.h"

#include <algorithm>
#include <map>

namespace {
// Places a frame's control bars around its client area and moves them between docked rows,
// floating mini frames and saved settings. Docking, floating, showing and loading change a bar's
// state, then run RecalcLayout, which turns it into window positions. Each layout leaves behind
// row bands and a free rectangle, which the next DockControlBar reads to turn a drop rectangle
// into a row and offset. CDockContext runs the mouse drag and hands its result to the frame. The
// side order here matters: top and bottom rows are laid out first, so left and right rows fit
// between them.
const UINT kSides[4] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT};

DWORD AlignOfSide(UINT side)
{
    switch (side) {
    case AFX_IDW_DOCKBAR_TOP: return CBRS_ALIGN_TOP;
    case AFX_IDW_DOCKBAR_BOTTOM: return CBRS_ALIGN_BOTTOM;
    case AFX_IDW_DOCKBAR_LEFT: return CBRS_ALIGN_LEFT;
    case AFX_IDW_DOCKBAR_RIGHT: return CBRS_ALIGN_RIGHT;
    default: return 0;
    }
}

bool HorzSide(UINT side) { return side == AFX_IDW_DOCKBAR_TOP || side == AFX_IDW_DOCKBAR_BOTTOM; }

// A depth rather than a flag, so that if one frame's layout sets off another, DvInBarLayout stays
// true until the outer one is done.
int g_layoutDepth = 0;   // inside a frame's bar layout

struct LayoutScope {
    LayoutScope() { ++g_layoutDepth; }
    ~LayoutScope() { --g_layoutDepth; }
    LayoutScope(const LayoutScope&) = delete;
    LayoutScope& operator=(const LayoutScope&) = delete;
};
}  // namespace

BOOL DvInBarLayout() { return g_layoutDepth > 0; }

// Adding a bar twice has no effect. List order matters: LayoutBars places fixed bars in this
// order, and docked bars with equal offsets keep it.
void CFrameWnd::AddControlBar(CControlBar* bar)
{
    if (std::find(m_listControlBars.begin(), m_listControlBars.end(), bar) == m_listControlBars.end())
        m_listControlBars.push_back(bar);
}

void CFrameWnd::RemoveControlBar(CControlBar* bar)
{
    m_listControlBars.erase(std::remove(m_listControlBars.begin(), m_listControlBars.end(), bar),
                            m_listControlBars.end());
}

CControlBar* CFrameWnd::GetControlBar(UINT id) const
{
    for (CControlBar* bar : m_listControlBars)
        if (bar->m_hWnd && UINT(bar->GetDlgCtrlID()) == id)
            return bar;
    return nullptr;
}

// Cuts a strip off r for each visible bar that is not floating, so on return r is what is left for
// the view. Hidden bars take no space but keep their row and offset.
void CFrameWnd::LayoutBars(CRect& r)
{
    LayoutScope scope;
    bands_.clear();
    // Fixed bars (not docked, not floating) first, outermost, in creation order.
    for (CControlBar* bar : m_listControlBars) {
        if (!bar->m_hWnd || bar->IsFloating() || bar->IsDocked() || !(bar->GetStyle() & WS_VISIBLE))
            continue;
        DWORD align = bar->GetBarStyle() & CBRS_ALIGN_ANY;
        if (align & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) {
            CSize size = bar->CalcFixedLayout(TRUE, TRUE);
            int y = (align & CBRS_ALIGN_TOP) ? r.top : r.bottom - size.cy;
            bar->SetWindowPos(nullptr, r.left, y, r.Width(), size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
            if (align & CBRS_ALIGN_TOP)
                r.top += size.cy;
            else
                r.bottom -= size.cy;
        } else if (align & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) {
            CSize size = bar->CalcFixedLayout(TRUE, FALSE);
            int x = (align & CBRS_ALIGN_LEFT) ? r.left : r.right - size.cx;
            bar->SetWindowPos(nullptr, x, r.top, size.cx, r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
            if (align & CBRS_ALIGN_LEFT)
                r.left += size.cx;
            else
                r.right -= size.cx;
        }
    }
    // Docked bars: rows on each side, the first row outermost; along a row the bars keep
    // their offsets unless an earlier bar pushes them on.
    for (UINT side : kSides) {
        std::map<int, std::vector<CControlBar*>> rows;
        for (CControlBar* bar : m_listControlBars)
            if (bar->m_hWnd && bar->m_nDockSide == side && !bar->IsFloating() && (bar->GetStyle() & WS_VISIBLE))
                rows[bar->m_nRow].push_back(bar);
        bool horz = HorzSide(side);
        for (auto& row : rows) {
            std::vector<CControlBar*>& bars = row.second;
            std::stable_sort(bars.begin(), bars.end(),
                             [](CControlBar* a, CControlBar* b) { return a->m_nOffset < b->m_nOffset; });
            // The row's thickness is needed before any bar is placed, because bottom and right
            // rows are positioned back from the far edge by it.
            int thick = 0;
            for (CControlBar* bar : bars) {
                CSize s = bar->CalcFixedLayout(FALSE, horz);
                thick = std::max(thick, int(horz ? s.cy : s.cx));
            }
            int along = horz ? r.left : r.top;
            for (CControlBar* bar : bars) {
                CSize s = bar->CalcFixedLayout(FALSE, horz);
                int start = horz ? r.left : r.top;
                // With r.left 0 and two bars at offsets 0 and 50, the first 120 wide, the second
                // lands at max(120, 50) = 120. Its m_nOffset stays 50, so it moves back to 50 once
                // the first bar is hidden.
                int pos = std::max(along, start + bar->m_nOffset);
                int x, y;
                if (side == AFX_IDW_DOCKBAR_TOP) { x = pos; y = r.top; }
                else if (side == AFX_IDW_DOCKBAR_BOTTOM) { x = pos; y = r.bottom - thick; }
                else if (side == AFX_IDW_DOCKBAR_LEFT) { x = r.left; y = pos; }
                else { x = r.right - thick; y = pos; }
                bar->SetWindowPos(nullptr, x, y, s.cx, s.cy, SWP_NOZORDER | SWP_NOACTIVATE);
                along = pos + (horz ? s.cx : s.cy);
            }
            // Bands are kept in client coordinates, one per occupied row, for DockControlBar to
            // match a drop against; they hold until the next layout clears them.
            RowBand band{side, row.first, 0, 0};
            if (side == AFX_IDW_DOCKBAR_TOP) { band.start = r.top; band.end = r.top + thick; r.top += thick; }
            else if (side == AFX_IDW_DOCKBAR_BOTTOM) { band.start = r.bottom - thick; band.end = r.bottom; r.bottom -= thick; }
            else if (side == AFX_IDW_DOCKBAR_LEFT) { band.start = r.left; band.end = r.left + thick; r.left += thick; }
            else { band.start = r.right - thick; band.end = r.right; r.right -= thick; }
            bands_.push_back(band);
        }
    }
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
}

void CFrameWnd::RecalcLayout(BOOL)
{
    if (!m_hWnd)
        return;
    CRect r;
    GetClientRect(&r);
    LayoutBars(r);
    m_rectFree = r;
    if (HWND pane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))
        ::SetWindowPos(pane, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CFrameWnd::EnableDocking(DWORD dockStyle) { m_dwDockStyle = dockStyle & CBRS_ALIGN_ANY; }

// With dockBarId 0 this picks the first permitted side in kSides order, or the top if none is
// permitted. A side passed in is used without that test, so the check is the caller's. rect is in
// screen coordinates; without it the bar gets a new innermost row at offset 0.
void CFrameWnd::DockControlBar(CControlBar* bar, UINT dockBarId, LPCRECT rect)
{
    if (!bar || !bar->m_hWnd)
        return;
    DWORD allowed = bar->m_dwDockStyle & m_dwDockStyle;
    UINT side = dockBarId;
    if (!side) {
        for (UINT s : kSides)
            if (allowed & AlignOfSide(s)) {
                side = s;
                break;
            }
        if (!side)
            side = AFX_IDW_DOCKBAR_TOP;
    }
    bool horz = HorzSide(side);
    if (bar->m_pFloatFrame) {
        // The bar goes back under the frame before the mini frame is destroyed, since destroying a
        // window also destroys its children. The pointers in both directions are cleared first, so
        // neither object refers to the other during the destroy.
        CMiniDockFrameWnd* mini = bar->m_pFloatFrame;
        ::SetParent(bar->m_hWnd, m_hWnd);
        bar->m_pFloatFrame = nullptr;
        mini->m_pBar = nullptr;
        mini->DestroyWindow();
    }
    bar->m_nDockSide = side;
    bar->m_nLastDockSide = side;
    bar->m_dwStyle = (bar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | AlignOfSide(side);
    // Row: the band the rectangle's leading edge falls in, else a new innermost row.
    int row = -1, offset = 0;
    int maxRow = -1;
    for (CControlBar* other : m_listControlBars)
        if (other != bar && other->m_nDockSide == side)
            maxRow = std::max(maxRow, other->m_nRow);
    if (rect) {
        CRect rc(*rect);
        ScreenToClient(&rc);
        // With top bands 0 to 28 for row 0 and 28 to 56 for row 1, a top edge at 30 joins row 1.
        // An edge at 60 lies in no band, and the bar gets row maxRow + 1.
        int lead = horz ? rc.top : rc.left;
        for (const RowBand& band : bands_)
            if (band.side == side && lead >= band.start && lead < band.end)
                row = band.row;
        CRect free = m_rectFree;
        // Offsets count from the start of the row, which the fixed and earlier bars set.
        CRect client;
        GetClientRect(&client);
        // Left and right rows begin below the top rows, so their offset is taken from the free
        // area: a rectangle top of 90 with free.top 56 gives 34.
        offset = horz ? rc.left - client.left : rc.top - free.top;
        if (offset < 0)
            offset = 0;
    }
    if (row < 0)
        row = maxRow + 1;
    bar->m_nRow = row;
    bar->m_nOffset = offset;
    bar->CalcFixedLayout(FALSE, horz);
    bar->ShowWindow(SW_SHOWNA);
    RecalcLayout();
}

// Moves the bar into a new mini frame at screenPoint, or just moves the one it has. Clearing
// m_nDockSide takes the bar out of the docked rows, and the layout at the end closes the gap.
void CFrameWnd::FloatControlBar(CControlBar* bar, CPoint screenPoint, DWORD)
{
    if (!bar || !bar->m_hWnd)
        return;
    // Only a real side is remembered; floating a bar that already floats must not wipe the side
    // ToggleDocking returns it to.
    if (bar->m_nDockSide)
        bar->m_nLastDockSide = bar->m_nDockSide;
    bar->m_nDockSide = 0;
    bar->m_dwStyle |= CBRS_FLOATING;
    bar->m_ptFloat = screenPoint;
    if (!bar->m_pFloatFrame) {
        auto* mini = new CMiniDockFrameWnd(bar);
        if (!mini->Create(this, screenPoint)) {
            delete mini;
            return;
        }
        bar->m_pFloatFrame = mini;
        ::SetParent(bar->m_hWnd, mini->m_hWnd);
        bar->CalcFixedLayout(FALSE, TRUE);
        bar->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        bar->ShowWindow(SW_SHOWNA);
        mini->FitBar();
        mini->ShowWindow(SW_SHOWNA);
    } else {
        bar->m_pFloatFrame->SetWindowPos(nullptr, screenPoint.x, screenPoint.y, 0, 0,
                                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL)
{
    if (!bar || !bar->m_hWnd)
        return;
    bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    // The mini frame follows its bar, or hiding the bar would leave an empty window on the screen.
    if (bar->m_pFloatFrame)
        bar->m_pFloatFrame->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    RecalcLayout();
}

BOOL CFrameWnd::OnBarCheck(UINT id)
{
    CControlBar* bar = GetControlBar(id);
    if (!bar)
        return FALSE;
    ShowControlBar(bar, !bar->IsVisible(), FALSE);
    return TRUE;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* ui)
{
    CControlBar* bar = GetControlBar(ui->m_nID);
    if (!bar) {
        ui->ContinueRouting();
        return;
    }
    ui->SetCheck(bar->IsVisible());
}

// Writes sections such as "Main-Bar0" and "Main-Bar1" for prefix "Main", then their count in
// "Main-Summary". n grows only for bars that are written, so the numbering has no gaps. Bars with
// id 0 are left out, since loading finds a bar by its id.
void CFrameWnd::SaveBarState(LPCSTR prefix) const
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    int n = 0;
    for (CControlBar* bar : m_listControlBars) {
        if (!bar->m_hWnd || bar->GetDlgCtrlID() == 0)
            continue;
        CString section;
        section.Format("%s-Bar%d", prefix, n++);
        app->WriteProfileInt(section, "BarID", bar->GetDlgCtrlID());
        app->WriteProfileInt(section, "Visible", bar->IsVisible());
        app->WriteProfileInt(section, "Floating", bar->IsFloating());
        app->WriteProfileInt(section, "DockSide", int(bar->m_nDockSide));
        app->WriteProfileInt(section, "LastDockSide", int(bar->m_nLastDockSide));
        app->WriteProfileInt(section, "Row", bar->m_nRow);
        app->WriteProfileInt(section, "Offset", bar->m_nOffset);
        CPoint p = bar->m_ptFloat;
        if (bar->m_pFloatFrame) {
            CRect w;
            bar->m_pFloatFrame->GetWindowRect(&w);
            p = w.TopLeft();
        }
        app->WriteProfileInt(section, "XPos", p.x);
        app->WriteProfileInt(section, "YPos", p.y);
    }
    CString summary;
    summary.Format("%s-Summary", prefix);
    app->WriteProfileInt(summary, "Bars", n);
}

// Applies saved state to bars that already have a window; a section whose id matches none is
// skipped, so the bars must be created first. A missing summary gives a count of -1, and the loop
// does not run.
void CFrameWnd::LoadBarState(LPCSTR prefix)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    CString summary;
    summary.Format("%s-Summary", prefix);
    int n = int(app->GetProfileInt(summary, "Bars", -1));
    for (int i = 0; i < n && i < 256; ++i) {
        CString section;
        section.Format("%s-Bar%d", prefix, i);
        CControlBar* bar = GetControlBar(app->GetProfileInt(section, "BarID", 0));
        if (!bar)
            continue;
        BOOL visible = app->GetProfileInt(section, "Visible", 1) != 0;
        BOOL floating = app->GetProfileInt(section, "Floating", 0) != 0;
        UINT side = app->GetProfileInt(section, "DockSide", 0);
        UINT last = app->GetProfileInt(section, "LastDockSide", AFX_IDW_DOCKBAR_TOP);
        CPoint p(int(app->GetProfileInt(section, "XPos", -1)), int(app->GetProfileInt(section, "YPos", -1)));
        if (std::find(std::begin(kSides), std::end(kSides), last) != std::end(kSides))
            bar->m_nLastDockSide = last;
        if (floating && bar->m_pDockContext) {
            FloatControlBar(bar, p);
        } else if (std::find(std::begin(kSides), std::end(kSides), side) != std::end(kSides) &&
                   (bar->m_dwDockStyle & AlignOfSide(side))) {
            // A floating bar has to come out of its mini frame first. DockControlBar gives it a
            // new row at offset 0, so the saved row and offset are set after the call.
            if (bar->IsFloating())
                DockControlBar(bar, side);
            bar->m_nDockSide = side;
            bar->m_nRow = int(app->GetProfileInt(section, "Row", 0));
            bar->m_nOffset = int(app->GetProfileInt(section, "Offset", 0));
            bar->m_dwStyle = (bar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | AlignOfSide(side);
            bar->CalcFixedLayout(FALSE, HorzSide(side));
        }
        bar->m_ptFloat = p;
        ShowControlBar(bar, visible, FALSE);
    }
    RecalcLayout();
}

// ---- the dock context -------------------------------------------------------------------

UINT CDockContext::DockSideAt(CPoint pt) const
{
    CFrameWnd* frame = m_pBar->m_pDockSite;
    if (!frame || !frame->m_hWnd)
        return 0;
    CRect client;
    frame->GetClientRect(&client);
    frame->ClientToScreen(&client);
    if (!client.PtInRect(pt))
        return 0;
    // The dock zone reaches from the client edge across any docked rows to 16 pixels into the free
    // area. With free.top at 56, a y of 71 docks at the top and 72 does not. Corners go to the
    // side tested first, so top wins over left.
    CRect free = frame->GetFreeRect();
    frame->ClientToScreen(&free);
    DWORD allowed = m_pBar->m_dwDockStyle & frame->m_dwDockStyle;
    const int zone = 16;   // pixels inside the free area that still dock
    if ((allowed & CBRS_ALIGN_TOP) && pt.y < free.top + zone)
        return AFX_IDW_DOCKBAR_TOP;
    if ((allowed & CBRS_ALIGN_BOTTOM) && pt.y >= free.bottom - zone)
        return AFX_IDW_DOCKBAR_BOTTOM;
    if ((allowed & CBRS_ALIGN_LEFT) && pt.x < free.left + zone)
        return AFX_IDW_DOCKBAR_LEFT;
    if ((allowed & CBRS_ALIGN_RIGHT) && pt.x >= free.right - zone)
        return AFX_IDW_DOCKBAR_RIGHT;
    return 0;
}

// Runs its own message loop until the button is released. start is in screen coordinates. Only an
// outline moves during the drag, and the frame is called after a real drop; Escape, the right
// button or losing the capture leaves the bar where it was.
void CDockContext::StartDrag(CPoint start)
{
    CControlBar* bar = m_pBar;
    CFrameWnd* frame = bar->m_pDockSite;
    if (!frame || m_bDragging)
        return;
    CRect barRect;
    bar->GetWindowRect(&barRect);
    // The pointer's place within the bar, kept through the drag: a bar at (100, 50) grabbed at
    // (110, 56) gives (10, 6), and a release at (300, 200) puts its corner at (290, 194).
    CSize grab = start - barRect.TopLeft();
    m_bDragging = TRUE;
    ::SetCapture(bar->m_hWnd);
    HDC screen = ::GetDC(nullptr);
    CRect shown;
    bool drawn = false;
    // DrawFocusRect inverts pixels, so drawing the same rectangle again erases it; shown must stay
    // unchanged between the two calls.
    auto track = [&](CPoint pt) {
        // The outline of where the bar would go, drawn reversibly on the screen.
        if (drawn)
            ::DrawFocusRect(screen, &shown);
        shown = CRect(pt - grab, barRect.Size());
        ::DrawFocusRect(screen, &shown);
        drawn = true;
    };
    BOOL drop = FALSE;
    CPoint end = start;
    MSG msg;
    while (::GetCapture() == bar->m_hWnd) {
        if (!::GetMessageA(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(int(msg.wParam));
            break;
        }
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            // With the mouse captured, client coordinates can be negative; the cast to short keeps
            // -5 from being read as 65531.
            CPoint pt(short(LOWORD(msg.lParam)), short(HIWORD(msg.lParam)));
            ::ClientToScreen(msg.hwnd, &pt);
            end = pt;
            if (msg.message == WM_LBUTTONUP) {
                drop = TRUE;
                break;
            }
            track(pt);
            continue;
        }
        if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || msg.message == WM_RBUTTONDOWN ||
            msg.message == WM_CANCELMODE)
            break;
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)
            continue;
        ::DispatchMessageA(&msg);
    }
    if (drawn)
        ::DrawFocusRect(screen, &shown);
    ::ReleaseDC(nullptr, screen);
    if (::GetCapture() == bar->m_hWnd)
        ::ReleaseCapture();
    m_bDragging = FALSE;
    if (!drop || end == start)
        return;
    CRect target(end - grab, barRect.Size());
    if (UINT side = DockSideAt(end))
        frame->DockControlBar(bar, side, &target);
    else
        frame->FloatControlBar(bar, target.TopLeft());
}

void CDockContext::ToggleDocking()
{
    CControlBar* bar = m_pBar;
    CFrameWnd* frame = bar->m_pDockSite;
    if (!frame)
        return;
    if (bar->IsFloating()) {
        // The remembered side may no longer be permitted; side 0 then lets DockControlBar choose.
        // With no rectangle passed, the bar gets a new innermost row.
        UINT side = bar->m_nLastDockSide;
        if (!(bar->m_dwDockStyle & frame->m_dwDockStyle & AlignOfSide(side)))
            side = 0;
        frame->DockControlBar(bar, side);
    } else {
        CPoint p = bar->m_ptFloat;
        // -1, -1 stands for no known floating point. The bar then appears a little off its docked
        // place: from (10, 40) it floats at (34, 64).
        if (p.x == -1 && p.y == -1) {
            CRect r;
            bar->GetWindowRect(&r);
            p = r.TopLeft() + CPoint(24, 24);
        }
        frame->FloatControlBar(bar, p);
    }
}
