// The dialog bars of the main frame and the attribute bar that shows the current tool's
// option pane.
#include "attrib_bar.h"

#include <algorithm>

#include "dravel_res.h"

// Runs the main frame's dialog bars and swaps tool option panes in and out of the attribute bar.
// SetPane is the centre: given a dialog it creates it as a child, hides the note and fits the bar
// to it; given null it destroys the pane's window and lets ShowNote fit the bar to the note's
// text. m_pPane is the state the methods share, and mouse handling and teardown check that its
// window still exists before using it.
void SetWindowTitleFromString(CWnd* wnd, UINT id)
{
    CString title;
    if (title.LoadString(id))
        wnd->SetWindowText(title);
}

// ---- CDialogBarMy ----

IMPLEMENT_DYNAMIC(CDialogBarMy, CDialogBar)

BEGIN_MESSAGE_MAP(CDialogBarMy, CDialogBar)
    ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
END_MESSAGE_MAP()

BOOL CDialogBarMy::Create(CWnd* parent, UINT templateId, UINT style, UINT id)
{
    // The bar's window is made from a dialog template and sees no WM_CREATE of its own:
    // the title is set once it exists.
    if (!CDialogBar::Create(parent, templateId, style, id))
        return FALSE;
    SetWindowTitleFromString(this, IDS_COLOR_BAR);
    return TRUE;
}

// The handler is not virtual: CAttribBar answers with its own number because its message map has
// an entry for the same message.
LRESULT CDialogBarMy::OnHelpHitTest(WPARAM, LPARAM) { return 33; }

// ---- CAttribBar ----

IMPLEMENT_DYNAMIC(CAttribBar, CDialogBarMy)

BEGIN_MESSAGE_MAP(CAttribBar, CDialogBarMy)
    ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

LRESULT CAttribBar::OnHelpHitTest(WPARAM, LPARAM) { return 31; }

void CAttribBar::SetPane(CDialog* pane, UINT templateId)
{
    if (pane) {
        m_pPane = pane;
        // On failure the note stays visible and the bar keeps its size and title.
        if (!pane->Create(LOWORD(templateId), this))
            return;
        if (HWND note = ::GetDlgItem(m_hWnd, IDC_NO_ATTRIBUTES))
            ::ShowWindow(note, SW_HIDE);
        CRect bar, inner;
        GetClientRect(&bar);
        pane->GetClientRect(&inner);
        // A pane 200 wide gives a bar 208 wide, which leaves 4 pixels on both sides of the pane
        // placed at 4,4.
        SetWindowPos(nullptr, 0, 0, inner.Width() + 8, bar.Height(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        pane->MoveWindow(4, 4, inner.Width(), inner.Height(), TRUE);
        pane->ShowWindow(SW_SHOW);
    } else {
        if (m_pPane && ::IsWindow(m_pPane->m_hWnd))
            m_pPane->DestroyWindow();
        // Cleared even when the window was already gone, so no stale pointer is left behind.
        m_pPane = nullptr;
        if (m_hWnd)
            ShowNote();
    }
    if (m_hWnd)
        SetWindowTitleFromString(this, IDS_ATTRIB_BAR);
}

void CAttribBar::ShowNote()
{
    HWND note = ::GetDlgItem(m_hWnd, IDC_NO_ATTRIBUTES);
    if (!note)
        return;
    // The bar keeps the width of the last pane it showed: it is made as wide as the note's
    // text needs, and the note spans it.
    char text[128] = {};
    const int length = ::GetWindowTextA(note, text, sizeof text);
    SIZE extent{};
    HDC dc = ::GetDC(note);
    // A fresh DC carries the system font, so the note's own font is selected first; otherwise the
    // measured width would not match the text as drawn.
    HGDIOBJ old = ::SelectObject(dc, HGDIOBJ(::SendMessageA(note, WM_GETFONT, 0, 0)));
    ::GetTextExtentPoint32A(dc, text, length, &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(note, dc);
    const int margin = 8;
    CRect bar, place;
    GetClientRect(&bar);
    ::GetWindowRect(note, &place);
    // GetWindowRect answers in screen coordinates, but a child window is placed in its parent's
    // client coordinates.
    ScreenToClient(&place);
    // Text 180 pixels wide gives a bar of 196, with the note from 8 to 188. The note keeps its top
    // and grows in height only if the text needs more.
    const int width = extent.cx + 2 * margin;
    SetWindowPos(nullptr, 0, 0, width, bar.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::MoveWindow(note, margin, place.top, extent.cx, std::max<int>(place.Height(), extent.cy), TRUE);
    ::ShowWindow(note, SW_SHOW);
}

int CAttribBar::PaneHitTest(CPoint pt) const
{
    if (!m_pPane || !::IsWindow(m_pPane->m_hWnd))
        return 1;
    // The copy is converted to the pane's coordinates, leaving the caller's point as it was.
    POINT p = pt;
    ::MapWindowPoints(m_hWnd, m_pPane->m_hWnd, &p, 1);
    RECT r;
    ::GetClientRect(m_pPane->m_hWnd, &r);
    return PtInRect(&r, p) ? -1 : 1;
}

void CAttribBar::OnLButtonDown(UINT flags, CPoint pt)
{
    // Without a dock context, which MFC creates when docking is enabled, the click goes to the
    // base class.
    if (m_pDockContext && PaneHitTest(pt) == -1) {
        CPoint screen = pt;
        ClientToScreen(&screen);
        m_pDockContext->StartDrag(screen);
        return;
    }
    CDialogBarMy::OnLButtonDown(flags, pt);
}

void CAttribBar::OnLButtonDblClk(UINT flags, CPoint pt)
{
    // Uses the same test as the single click, so dragging and toggling respond to the same area.
    if (m_pDockContext && PaneHitTest(pt) == -1) {
        m_pDockContext->ToggleDocking();
        return;
    }
    CDialogBarMy::OnLButtonDblClk(flags, pt);
}

void CAttribBar::OnDestroy()
{
    // Destroyed while the bar still exists as its parent; clearing the pointer makes later hit
    // tests answer 1.
    if (m_pPane && ::IsWindow(m_pPane->m_hWnd))
        m_pPane->DestroyWindow();
    m_pPane = nullptr;
    CDialogBarMy::OnDestroy();
}
