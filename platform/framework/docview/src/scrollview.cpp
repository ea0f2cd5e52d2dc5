// CScrollView: a view over a document larger than its window. Sizes are kept in device
// units; the scroll bars follow the client size, and UpdateBars is guarded against the
// WM_SIZE that showing or hiding a bar sends back into it.
#include "docview.h"

#include <climits>

// The scroll bars themselves hold the scroll position: code that needs it asks Windows, and an
// axis without a bar counts as 0. SetScrollSizes turns document, page and line sizes into pixels,
// and UpdateBars derives the bars and their ranges from those and the window size. Scroll
// messages, the wheel and ScrollToPosition all end in OnScrollBy, which clamps the target, shifts
// the window contents and stores the position. OnPrepareDC offsets drawing by that same position.
// While the mapping mode is 0, UpdateBars does nothing, so SetScrollSizes has to supply one first.
IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = {0, 0};

namespace {
// A logical size in device units of `mapMode` on the screen.
CSize ToDevice(int mapMode, SIZE size)
{
    if (mapMode == MM_TEXT || mapMode == 0)
        return CSize(size.cx, size.cy);
    HDC dc = ::GetDC(nullptr);
    int saved = ::SaveDC(dc);
    ::SetMapMode(dc, mapMode);
    // Both the origin and the far corner are mapped, so the subtraction below cancels any offset
    // between logical and device origin.
    POINT p[2] = {{0, 0}, {size.cx, size.cy}};
    ::LPtoDP(dc, p, 2);
    ::RestoreDC(dc, saved);
    ::ReleaseDC(nullptr, dc);
    // The metric modes have y growing upwards, so a positive logical height maps to a negative
    // device distance; abs keeps sizes positive.
    return CSize(abs(p[1].x - p[0].x), abs(p[1].y - p[0].y));
}
}  // namespace

// May be called before the window exists: the sizes are stored, and the bars follow at the next
// UpdateBars, which OnSize calls.
void CScrollView::SetScrollSizes(int mapMode, SIZE total, const SIZE& page, const SIZE& line)
{
    int oldMode = m_nMapMode;
    m_nMapMode = mapMode;
    m_totalLog = total;
    m_totalDev = ToDevice(mapMode, total);
    m_pageDev = ToDevice(mapMode, page);
    m_lineDev = ToDevice(mapMode, line);
    // A zero page or line size is derived per axis. A total of 1000 gives a page of 100 and a line
    // of 10; a total of 50 gives a page of 5 and a line of 0, which is then raised to 1 so that an
    // arrow click still moves.
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalDev.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalDev.cy / 10;
    if (m_lineDev.cx == 0)
        m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0)
        m_lineDev.cy = m_pageDev.cy / 10;
    if (m_lineDev.cx == 0)
        m_lineDev.cx = 1;
    if (m_lineDev.cy == 0)
        m_lineDev.cy = 1;
    if (m_hWnd) {
        UpdateBars();
        // A new mapping mode changes the scale of everything drawn, which moving the bars alone
        // would not repaint.
        if (oldMode != m_nMapMode)
            Invalidate(TRUE);
    }
}

void CScrollView::GetDeviceScrollSizes(int& mapMode, SIZE& total, SIZE& page, SIZE& line) const
{
    mapMode = m_nMapMode;
    total = m_totalDev;
    page = m_pageDev;
    line = m_lineDev;
}

// The style bit is tested first, so an axis whose bar is hidden reads as position 0.
int CScrollView::ScrollPosOf(int bar) const
{
    DWORD style = GetStyle();
    if (!(style & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)))
        return 0;
    return ::GetScrollPos(m_hWnd, bar);
}

CPoint CScrollView::GetDeviceScrollPosition() const
{
    return CPoint(ScrollPosOf(SB_HORZ), ScrollPosOf(SB_VERT));
}

CPoint CScrollView::GetScrollPosition() const
{
    CPoint p = GetDeviceScrollPosition();
    if (m_nMapMode != MM_TEXT && m_nMapMode != 0) {
        HDC dc = ::GetDC(nullptr);
        int saved = ::SaveDC(dc);
        ::SetMapMode(dc, m_nMapMode);
        ::DPtoLP(dc, &p, 1);
        ::RestoreDC(dc, saved);
        ::ReleaseDC(nullptr, dc);
    }
    return p;
}

// Windows lets a bar with a page travel only to nMax - (nPage - 1). With nMax 999 and a page of
// 583 the limit is 417, the same figure UpdateBars computes as its range.
int CScrollView::GetScrollLimit(int bar) const
{
    if (!(GetStyle() & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)))
        return 0;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    if (!::GetScrollInfo(m_hWnd, bar, &si))
        return 0;
    int limit = si.nMax - (si.nPage ? int(si.nPage) - 1 : 0);
    return limit > si.nMin ? limit : si.nMin;
}

void CScrollView::OnPrepareDC(CDC* dc, CPrintInfo* info)
{
    // A printer's page (or its preview) keeps the mapping the printing set up.
    if (dc->IsPrinting()) {
        CView::OnPrepareDC(dc, info);
        return;
    }
    if (m_nMapMode != 0)
        dc->SetMapMode(m_nMapMode);
    CPoint pos = GetDeviceScrollPosition();
    // The viewport origin is in device units, as is the scroll position, so this offset is right
    // in every mapping mode.
    dc->SetViewportOrg(-pos.x, -pos.y);
    CView::OnPrepareDC(dc, info);
}

// Gives the client size as if neither bar were shown by adding back the room of each visible one:
// 583 x 600 beside a 17 pixel vertical bar becomes 600 x 600. UpdateBars needs a starting size
// that does not depend on the bars it is about to change.
BOOL CScrollView::GetTrueClientSize(CSize& size, CSize& barSize)
{
    CRect client;
    GetClientRect(&client);
    size = CSize(client.Width(), client.Height());
    barSize = CSize(::GetSystemMetrics(SM_CXVSCROLL), ::GetSystemMetrics(SM_CYHSCROLL));
    DWORD style = GetStyle();
    if (style & WS_VSCROLL)
        size.cx += barSize.cx;
    if (style & WS_HSCROLL)
        size.cy += barSize.cy;
    return size.cx > 0 && size.cy > 0;
}

void CScrollView::UpdateBars()
{
    if (m_bInsideUpdate || m_nMapMode == 0 || !m_hWnd)
        return;
    // Stays set until the end of the method, so an early return added in between would block later
    // updates.
    m_bInsideUpdate = TRUE;

    CSize client, bars;
    GetTrueClientSize(client, bars);
    // A bar takes room from the other axis, which may then need its own bar.
    bool needH = false, needV = false;
    // Take a 1000 x 590 document in a 600 x 600 window with 17 pixel bars. The first round needs
    // only the horizontal bar; the second sees a height of 583 and adds the vertical one; the
    // third confirms both. The view is then 583 x 583.
    for (int round = 0; round < 3; ++round) {
        int w = client.cx - (needV ? bars.cx : 0);
        int h = client.cy - (needH ? bars.cy : 0);
        needH = w < m_totalDev.cx;
        needV = h < m_totalDev.cy;
    }
    CSize view(client.cx - (needV ? bars.cx : 0), client.cy - (needH ? bars.cy : 0));
    CSize range(needH ? m_totalDev.cx - view.cx : 0, needV ? m_totalDev.cy - view.cy : 0);

    // Read before the bars change, because SetScrollInfo and ShowScrollBar below alter the very
    // state this comes from.
    CPoint old = GetDeviceScrollPosition();
    CPoint pos(old.x > range.cx ? range.cx : old.x, old.y > range.cy ? range.cy : old.y);
    if (pos.x < 0)
        pos.x = 0;
    if (pos.y < 0)
        pos.y = 0;
    // A larger window can leave the old position past the new range. At 417 with the range shrunk
    // to 300, the contents move 117 pixels right to match the clamped position.
    if (pos != old)
        ScrollWindow(old.x - pos.x, old.y - pos.y);

    const struct {
        int bar;
        bool need;
        int total;
        int page;
        int pos;
    } axes[2] = {{SB_HORZ, needH, m_totalDev.cx, view.cx, pos.x}, {SB_VERT, needV, m_totalDev.cy, view.cy, pos.y}};
    for (const auto& a : axes) {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = 0;
        // The range is inclusive, so a total of 1000 pixels ends at 999. An axis that needs no bar
        // is reset to an empty range at position 0.
        si.nMax = a.need ? a.total - 1 : 0;
        si.nPage = a.need ? UINT(a.page > 0 ? a.page : 1) : 0;
        si.nPos = a.need ? a.pos : 0;
        ::SetScrollInfo(m_hWnd, a.bar, &si, a.need);
        ::ShowScrollBar(m_hWnd, a.bar, a.need);
    }
    m_bInsideUpdate = FALSE;
}

void CScrollView::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    UpdateBars();
}

// Takes the horizontal code in the low byte and the vertical one in the high byte; a byte above
// SB_ENDSCROLL, such as the 0xFF the handlers pass, leaves that axis alone.
BOOL CScrollView::OnScroll(UINT code, UINT pos, BOOL doScroll)
{
    CPoint org = GetDeviceScrollPosition();
    int x = org.x, y = org.y;
    auto step = [](int code1, int value, int line, int page, int track) {
        switch (code1) {
        case SB_TOP: return 0;
        case SB_BOTTOM: return INT_MAX;
        case SB_LINEUP: return value - line;
        case SB_LINEDOWN: return value + line;
        case SB_PAGEUP: return value - page;
        case SB_PAGEDOWN: return value + page;
        case SB_THUMBTRACK: return track;
        // SB_THUMBPOSITION and SB_ENDSCROLL land here and move nothing, as the SB_THUMBTRACK
        // messages have already followed the thumb.
        default: return value;
        }
    };
    UINT hcode = LOBYTE(code), vcode = HIBYTE(code);
    if (hcode <= SB_ENDSCROLL)
        x = step(int(hcode), x, m_lineDev.cx, m_pageDev.cx, int(pos));
    if (vcode <= SB_ENDSCROLL)
        y = step(int(vcode), y, m_lineDev.cy, m_pageDev.cy, int(pos));
    // INT_MAX - org can overflow: keep the difference in range.
    long long dx = (long long)x - org.x, dy = (long long)y - org.y;
    // SB_BOTTOM asks for INT_MAX and relies on OnScrollBy to stop at the real limit, so cutting
    // the distance to half of INT_MAX loses nothing.
    if (dx > INT_MAX / 2) dx = INT_MAX / 2;
    if (dy > INT_MAX / 2) dy = INT_MAX / 2;
    return OnScrollBy(CSize(int(dx), int(dy)), doScroll);
}

// Returns TRUE only if the clamped position differs from the present one. With doScroll FALSE it
// just answers whether a move is possible and changes nothing.
BOOL CScrollView::OnScrollBy(CSize size, BOOL doScroll)
{
    DWORD style = GetStyle();
    CPoint org = GetDeviceScrollPosition();
    auto usable = [&](int bar, DWORD flag) {
        if (!(style & flag))
            return false;
        // A bar can be shown but disabled, and then its axis must not move. If the query fails,
        // the bar counts as usable.
        SCROLLBARINFO sbi{};
        sbi.cbSize = sizeof sbi;
        if (::GetScrollBarInfo(m_hWnd, bar == SB_HORZ ? OBJID_HSCROLL : OBJID_VSCROLL, &sbi) &&
            (sbi.rgstate[0] & STATE_SYSTEM_UNAVAILABLE))
            return false;
        return true;
    };
    if (!usable(SB_HORZ, WS_HSCROLL))
        size.cx = 0;
    if (!usable(SB_VERT, WS_VSCROLL))
        size.cy = 0;
    auto clamp = [](long long v, int limit) { return int(v < 0 ? 0 : v > limit ? limit : v); };
    int x = clamp((long long)org.x + size.cx, GetScrollLimit(SB_HORZ));
    int y = clamp((long long)org.y + size.cy, GetScrollLimit(SB_VERT));
    if (x == org.x && y == org.y)
        return FALSE;
    if (doScroll) {
        // Contents move opposite to the position: going from 0 to 50 shifts them by -50.
        ScrollWindow(org.x - x, org.y - y);
        if (x != org.x)
            SetScrollPos(SB_HORZ, x);
        if (y != org.y)
            SetScrollPos(SB_VERT, y);
    }
    return TRUE;
}

void CScrollView::ScrollToPosition(POINT logical)
{
    CPoint target(logical);
    if (m_nMapMode != MM_TEXT && m_nMapMode != 0) {
        // ToDevice drops the sign, so a y of -300 in a mode with y upwards becomes a positive
        // distance down the document.
        CSize dev = ToDevice(m_nMapMode, CSize(logical.x, logical.y));
        target = CPoint(dev.cx, dev.cy);
    }
    CPoint org = GetDeviceScrollPosition();
    OnScrollBy(CSize(target.x - org.x, target.y - org.y), TRUE);
}

namespace {
// The 32-bit thumb position while the thumb is dragged (the message carries 16 bits).
UINT TrackPos(HWND wnd, int bar, UINT code, UINT pos)
{
    if (code != SB_THUMBTRACK && code != SB_THUMBPOSITION)
        return pos;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_TRACKPOS;
    return ::GetScrollInfo(wnd, bar, &si) ? UINT(si.nTrackPos) : pos;
}
}  // namespace

void CScrollView::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    if (bar && bar->m_hWnd)   // a scroll-bar control of the view, not the view's own bar
        CView::OnHScroll(code, pos, bar);
    else
        OnScroll(MAKEWORD(code, 0xFF), TrackPos(m_hWnd, SB_HORZ, code, pos));
}

void CScrollView::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    if (bar && bar->m_hWnd)
        CView::OnVScroll(code, pos, bar);
    else
        OnScroll(MAKEWORD(0xFF, code), TrackPos(m_hWnd, SB_VERT, code, pos));
}

BOOL CScrollView::OnMouseWheel(UINT, short delta, CPoint)
{
    // Turning the wheel away from the user gives a positive delta and must scroll up, hence the
    // minus: 120 gives -3 lines, -240 gives 6.
    int lines = -delta / WHEEL_DELTA * 3;
    return OnScrollBy(CSize(0, lines * m_lineDev.cy), TRUE);
}
