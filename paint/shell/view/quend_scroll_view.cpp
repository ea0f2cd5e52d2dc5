// The centring scroll view base.
#include "quend_scroll_view.h"

#include <algorithm>
#include <climits>

#include "view_geometry.h"

// Keeps a scrolled document centred in its window by holding a position of its own beside that of
// the Windows scroll bars. New sizes and window resizes both end in UpdateBars, which plans the
// bars, shifts the contents and stores the new position. Scroll messages are turned into a
// distance by OnScroll, then clamped and applied by OnScrollBy. Drawing takes its origin from the
// bar positions in OnPrepareDC, so bars and stored position have to change together.
IMPLEMENT_DYNCREATE(CQuendScrollView, CScrollView)

BEGIN_MESSAGE_MAP(CQuendScrollView, CScrollView)
    ON_WM_SIZE()
END_MESSAGE_MAP()

void CQuendScrollView::OnPrepareDC(CDC* dc, CPrintInfo* info)
{
    CScrollView::OnPrepareDC(dc, info);
    // A print job passes an info and keeps the origin set by the base.
    if (!m_bCentre || info)
        return;
    CRect client;
    GetClientRect(&client);
    // A document narrower than the client starts at half the spare width, 100 for 300 pixels in
    // 500; otherwise the bar position moves it left.
    const int ox = m_totalDev.cx < client.Width() ? (client.Width() - m_totalDev.cx) / 2 : -::GetScrollPos(m_hWnd, SB_HORZ);
    const int oy = m_totalDev.cy < client.Height() ? (client.Height() - m_totalDev.cy) / 2 : -::GetScrollPos(m_hWnd, SB_VERT);
    dc->SetViewportOrg(ox, oy);
}

BOOL CQuendScrollView::OnScroll(UINT code, UINT pos, BOOL doScroll)
{
    const int curX = ::GetScrollPos(m_hWnd, SB_HORZ), curY = ::GetScrollPos(m_hWnd, SB_VERT);
    auto target = [&](UINT part, int current, int page, int line) {
        switch (part) {
        case SB_LINEUP: return current - line;
        case SB_LINEDOWN: return current + line;
        case SB_PAGEUP: return current - page;
        case SB_PAGEDOWN: return current + page;
        case SB_THUMBTRACK: return int(pos);
        case SB_TOP: return 0;
        // OnScrollBy cuts this down to the limit of the bar.
        case SB_BOTTOM: return INT_MAX;
        // Thumb release ends here, since the drag was already followed through SB_THUMBTRACK, and
        // so does the 0xFF that marks the horizontal axis as not scrolled.
        default: return current;
        }
    };
    const UINT low = LOBYTE(code), high = HIBYTE(code);
    const long long x = target(low, curX, m_pageDev.cx, m_lineDev.cx);
    const long long y = high >= 8 ? curY : target(high, curY, m_pageDev.cy, m_lineDev.cy);
    const CSize delta(int(std::min<long long>(x - curX, INT_MAX)), int(std::min<long long>(y - curY, INT_MAX)));
    const BOOL result = OnScrollBy(delta, doScroll);
    if (result && doScroll && m_bUpdateAfterScroll)
        UpdateWindow();
    return result;
}

// Tells whether the position would change; with doScroll FALSE it answers without moving anything.
BOOL CQuendScrollView::OnScrollBy(CSize size, BOOL doScroll)
{
    const DWORD style = GetStyle();
    auto moved = [&](int bar, DWORD styleBit, int amount) {
        const int current = ::GetScrollPos(m_hWnd, bar);
        if (!(style & styleBit) || !::IsWindowEnabled(m_hWnd))
            return current;
        SCROLLBARINFO sbi{};
        sbi.cbSize = sizeof sbi;
        if (::GetScrollBarInfo(m_hWnd, bar == SB_HORZ ? OBJID_HSCROLL : OBJID_VSCROLL, &sbi) &&
            (sbi.rgstate[0] & STATE_SYSTEM_UNAVAILABLE))
            return current;
        // Added in 64 bits so that a large amount cannot overflow before the clamp.
        const long long want = (long long)current + amount;
        return int(std::max<long long>(0, std::min<long long>(want, GetScrollLimit(bar))));
    };
    const int oldX = ::GetScrollPos(m_hWnd, SB_HORZ), oldY = ::GetScrollPos(m_hWnd, SB_VERT);
    const int x = moved(SB_HORZ, WS_HSCROLL, size.cx), y = moved(SB_VERT, WS_VSCROLL, size.cy);
    if (x == oldX && y == oldY)
        return FALSE;
    if (!doScroll)
        return TRUE;
    ::ScrollWindowEx(m_hWnd, -(x - oldX), -(y - oldY), nullptr, nullptr, nullptr, nullptr, m_nScrollFlags);
    // An axis that stays put keeps its stored position, which is negative while centred although
    // its bar reads 0.
    if (x != oldX) {
        m_nPosX = x;
        ::SetScrollPos(m_hWnd, SB_HORZ, x, TRUE);
    }
    if (y != oldY) {
        m_nPosY = y;
        ::SetScrollPos(m_hWnd, SB_VERT, y, TRUE);
    }
    return TRUE;
}

void CQuendScrollView::SetScrollSizes(int mapMode, SIZE total, const SIZE& page, const SIZE& line)
{
    // The base's bookkeeping only: its own bar update would undo the centring.
    HWND wnd = m_hWnd;
    // Without a handle the base takes the view for one not yet created and leaves the bars alone;
    // the handle must be back before UpdateBars.
    m_hWnd = nullptr;
    CScrollView::SetScrollSizes(mapMode, total, page, line);
    m_hWnd = wnd;
    if (m_hWnd)
        UpdateBars();
}

void CQuendScrollView::OnSize(UINT, int, int)
{
    // Lets Windows handle the message without CScrollView::OnSize, which would update the bars in
    // its own way.
    Default();
    UpdateBars();
}

void CQuendScrollView::UpdateBars()
{
    // Showing or hiding a bar resizes the client area and so re-enters through OnSize; the flag
    // stops that nested call.
    if (m_bInsideUpdate || !m_hWnd)
        return;
    m_bInsideUpdate = TRUE;
    const DWORD style = GetStyle();
    const int extra = (style & WS_BORDER) ? 0 : 1;
    const int vbar = ::GetSystemMetrics(SM_CXVSCROLL) + extra, hbar = ::GetSystemMetrics(SM_CYHSCROLL) + extra;
    CRect client;
    GetClientRect(&client);
    // The plan needs the area as if no bars were there, so the visible ones are added back.
    int cw = client.Width(), ch = client.Height();
    if (style & WS_VSCROLL)
        cw += vbar;
    if (style & WS_HSCROLL)
        ch += hbar;
    const ScrollBarPlan plan = PlanScrollBars(cw, ch, m_totalDev.cx, m_totalDev.cy, vbar, hbar,
                                              ::GetScrollPos(m_hWnd, SB_HORZ), ::GetScrollPos(m_hWnd, SB_VERT),
                                              m_bCentre != FALSE);
    // Contents move by old minus new position: going from 50 to 20 shifts them 30 pixels right or
    // down.
    if (plan.posX != m_nPosX || plan.posY != m_nPosY) {
        ScrollWindow(m_nPosX - plan.posX, m_nPosY - plan.posY);
        m_nPosX = plan.posX;
        m_nPosY = plan.posY;
    }
    // Each bar takes its room from the other axis: 400 pixels with an 18 pixel vertical bar leave
    // a page of 382.
    const int clientW = plan.vertical ? cw - vbar : cw, clientH = plan.horizontal ? ch - hbar : ch;
    auto apply = [&](int bar, bool shown, int total, int page, int pos, int range) {
        ::ShowScrollBar(m_hWnd, bar, shown);
        if (shown) {
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            si.nMin = 0;
            // Windows stops the thumb at nMax - nPage + 1, so a total of 1000 with a page of 400
            // scrolls to 600 at most.
            si.nMax = total - 1;
            si.nPage = UINT(page);
            si.nPos = std::max(0, pos);
            ::SetScrollInfo(m_hWnd, bar, &si, TRUE);
            SCROLLINFO check{};
            check.cbSize = sizeof check;
            check.fMask = SIF_RANGE;
            // SetScrollInfo answers with the position, not success: read the range back.
            if (!::GetScrollInfo(m_hWnd, bar, &check) || check.nMax != si.nMax) {
                ::SetScrollRange(m_hWnd, bar, 0, range, FALSE);
                ::SetScrollPos(m_hWnd, bar, std::max(0, pos), TRUE);
            }
        } else {
            ::SetScrollPos(m_hWnd, bar, 0, FALSE);
        }
    };
    apply(SB_HORZ, plan.horizontal, m_totalDev.cx, clientW, plan.posX, plan.rangeX);
    apply(SB_VERT, plan.vertical, m_totalDev.cy, clientH, plan.posY, plan.rangeY);
    m_bInsideUpdate = FALSE;
}
