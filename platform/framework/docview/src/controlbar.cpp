// CControlBar: what every bar shares: its frame, bar styles, idle-time updates, the help
// hit test, dragging and docking by mouse, and the mini frame a floating bar lives in.
#include "docview.h"

#include <cstring>

// Ties a bar to the frame that is its dock site, through which its idle updates and its controls'
// commands go. InitBar finds that frame and registers the bar, the destructor takes it off again,
// and EnableDocking creates the context that the mouse handlers need for dragging. A floating bar
// sits in a CMiniDockFrameWnd, which fits its size to the bar and passes commands and
// notifications on to the dock site. DvChildTemplate turns a dialog resource into one for a child
// window, which is what CDialogBar creates itself from.
IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CControlBar::~CControlBar()
{
    if (m_pFloatFrame && m_pFloatFrame->m_hWnd) {
        // The link is cut first, so that messages the mini frame gets while it is destroyed no
        // longer reach this half-destroyed bar.
        m_pFloatFrame->m_pBar = nullptr;
        ::DestroyWindow(m_pFloatFrame->m_hWnd);   // takes the bar's window with it
    }
    if (m_pDockSite)
        m_pDockSite->RemoveControlBar(this);
    delete m_pDockContext;
}

void CControlBar::InitBar(CWnd* parent, DWORD style, UINT)
{
    // Only the CBRS bits are kept; window styles such as WS_VISIBLE passed in the same value are
    // dropped.
    m_dwStyle = style & CBRS_ALL;
    m_pDockSite = DYNAMIC_DOWNCAST(CFrameWnd, parent);
    // A parent that is not a frame itself leaves the dock site to be found by DvParentFrameOf.
    if (!m_pDockSite)
        m_pDockSite = DvParentFrameOf(this);
    if (m_pDockSite)
        m_pDockSite->AddControlBar(this);
}

void CControlBar::SetBarStyle(DWORD style) { m_dwStyle = style & CBRS_ALL; }

// The context is made once and kept. Without it a click on the bar is handled as in a plain
// window; passing zero later clears the allowed sides but leaves an existing context in place.
void CControlBar::EnableDocking(DWORD dockStyle)
{
    m_dwDockStyle = dockStyle & CBRS_ALIGN_ANY;
    if (m_dwDockStyle && !m_pDockContext)
        m_pDockContext = new CDockContext(this);
}

// The side the bar is docked on decides before its style does: a bar with a left-aligned style
// docked at the top is horizontal. A floating bar counts as horizontal too.
BOOL CControlBar::IsHorz() const
{
    if (m_nDockSide)
        return m_nDockSide == AFX_IDW_DOCKBAR_TOP || m_nDockSide == AFX_IDW_DOCKBAR_BOTTOM;
    return IsFloating() || (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
}

// Tests the style bits, not what is on the screen, so a bar in a hidden main frame still counts as
// visible. A floating bar needs the bit on its mini frame as well.
BOOL CControlBar::IsVisible() const
{
    if (!m_hWnd || !(GetStyle() & WS_VISIBLE))
        return FALSE;
    return !m_pFloatFrame || (m_pFloatFrame->GetStyle() & WS_VISIBLE);
}

// Takes the window's present size as the fixed one; a bar with a size of its own overrides this,
// as CDialogBar does.
CSize CControlBar::CalcFixedLayout(BOOL, BOOL)
{
    CRect r;
    GetWindowRect(&r);
    return r.Size();
}

// wParam says whether controls without a handler are to be disabled. Hidden bars are skipped,
// which saves the work in idle time.
LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    if (m_pDockSite && IsVisible())
        OnUpdateCmdUI(m_pDockSite, BOOL(wParam));
    return 0;
}

LRESULT CControlBar::OnHelpHitTest(WPARAM, LPARAM) { return 0; }

// The whole bar counts as background here. CDialogBar narrows this, so that a click on one of its
// controls does not start a drag.
BOOL CControlBar::HitsBarBackground(CPoint) { return TRUE; }

void CControlBar::OnLButtonDown(UINT flags, CPoint pt)
{
    if (m_pDockContext && HitsBarBackground(pt)) {
        // The drag is followed outside the bar, so its starting point is given in screen
        // coordinates.
        ClientToScreen(&pt);
        m_pDockContext->StartDrag(pt);
        return;
    }
    CWnd::OnLButtonDown(flags, pt);
}

void CControlBar::OnLButtonDblClk(UINT flags, CPoint pt)
{
    if (m_pDockContext && HitsBarBackground(pt)) {
        m_pDockContext->ToggleDocking();
        return;
    }
    CWnd::OnLButtonDblClk(flags, pt);
}

// Does nothing, so the C++ object outlives its window and must be deleted by its owner.
void CControlBar::PostNcDestroy() {}

BOOL CControlBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    // Commands of the bar's controls belong to its frame.
    if (m_pDockSite && m_pDockSite->m_hWnd) {
        m_pDockSite->SendMessage(WM_COMMAND, wParam, lParam);
        // The command counts as handled once it is sent, whatever the frame did with it.
        return TRUE;
    }
    return FALSE;
}

BOOL CControlBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return CWnd::OnNotify(wParam, lParam, result);
}

// ---- the mini frame of a floating bar ---------------------------------------------------

IMPLEMENT_DYNAMIC(CMiniDockFrameWnd, CMiniFrameWnd)

BEGIN_MESSAGE_MAP(CMiniDockFrameWnd, CMiniFrameWnd)
    ON_WM_CLOSE()
    ON_MESSAGE(WM_NCLBUTTONDBLCLK, OnNcDblClk)
END_MESSAGE_MAP()

BOOL CMiniDockFrameWnd::Create(CFrameWnd* owner, CPoint screenPoint)
{
    CString title;
    // m_pBar has to be set before Create is called, because the title is read from the bar.
    m_pBar->GetWindowText(title);
    // The size is provisional; FitBar sets the real one from the bar's layout.
    CRect r(screenPoint, CSize(100, 40));
    return CMiniFrameWnd::CreateEx(WS_EX_TOOLWINDOW, nullptr, title, WS_POPUP | WS_CAPTION | WS_SYSMENU, r, owner, 0);
}

void CMiniDockFrameWnd::FitBar()
{
    if (!m_pBar || !m_pBar->m_hWnd)
        return;
    CSize size = m_pBar->CalcFixedLayout(FALSE, TRUE);
    m_pBar->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // The bar's size is the client area, and the frame is added round it. With borders of 3 and a
    // caption of 20, a bar of 200 by 30 needs a window of 206 by 56.
    CRect r(0, 0, size.cx, size.cy);
    ::AdjustWindowRectEx(&r, GetStyle(), FALSE, GetExStyle());
    // The adjusted rectangle starts at negative coordinates, so only its width and height are used
    // and the frame stays where it is.
    SetWindowPos(nullptr, 0, 0, r.Width(), r.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CString title;
    m_pBar->GetWindowText(title);
    SetWindowText(title);
}

void CMiniDockFrameWnd::OnClose()
{
    // The close box hides the bar; it stays floating for when it is shown again.
    if (m_pBar && m_pBar->m_pDockSite)
        m_pBar->m_pDockSite->ShowControlBar(m_pBar, FALSE, FALSE);
    else
        ShowWindow(SW_HIDE);
}

LRESULT CMiniDockFrameWnd::OnNcDblClk(WPARAM wParam, LPARAM lParam)
{
    // Only a double click on the caption docks the bar; other non-client areas keep their default
    // behaviour.
    if (wParam == HTCAPTION && m_pBar && m_pBar->m_pDockContext) {
        m_pBar->m_pDockContext->ToggleDocking();
        return 0;
    }
    return DefWindowProc(WM_NCLBUTTONDBLCLK, wParam, lParam);
}

BOOL CMiniDockFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (m_pBar && m_pBar->m_pDockSite && m_pBar->m_pDockSite->m_hWnd) {
        m_pBar->m_pDockSite->SendMessage(WM_COMMAND, wParam, lParam);
        return TRUE;
    }
    return CMiniFrameWnd::OnCommand(wParam, lParam);
}

BOOL CMiniDockFrameWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (m_pBar && m_pBar->m_pDockSite && m_pBar->m_pDockSite->m_hWnd) {
        *result = m_pBar->m_pDockSite->SendMessage(WM_NOTIFY, wParam, lParam);
        return TRUE;
    }
    return CMiniFrameWnd::OnNotify(wParam, lParam, result);
}

// ---- dialog templates as child windows --------------------------------------------------

namespace {
// Skips a menu or class field (none, an ordinal, or a UTF-16 string).
const WORD* SkipSzOrOrd(const WORD* p)
{
    if (*p == 0)
        return p + 1;
    if (*p == 0xFFFF)
        return p + 2;
    while (*p)
        ++p;
    return p + 1;
}
}  // namespace

// Returns an empty vector if the resource is not found or is shorter than a plain header, which
// callers take as failure. The resource handle's module is searched first, then the program
// itself.
std::vector<BYTE> DvChildTemplate(LPCSTR name, CString* caption)
{
    std::vector<BYTE> copy;
    HINSTANCE inst = AfxGetResourceHandle();
    HRSRC res = ::FindResourceA(inst, name, MAKEINTRESOURCEA(5));   // RT_DIALOG
    if (!res) {
        inst = AfxGetInstanceHandle();
        res = ::FindResourceA(inst, name, MAKEINTRESOURCEA(5));
    }
    if (!res)
        return copy;
    DWORD size = ::SizeofResource(inst, res);
    const BYTE* data = static_cast<const BYTE*>(::LockResource(::LoadResource(inst, res)));
    if (!data || size < 18)
        return copy;
    // Resource memory must not be written to, so the style is changed in a copy.
    copy.assign(data, data + size);
    // An extended template has 0xFFFF as its second word. Its header is 26 bytes long with the
    // style at offset 12, against 18 bytes with the style at offset 0.
    bool ex = size >= 26 && reinterpret_cast<const WORD*>(data)[1] == 0xFFFF;
    size_t styleAt = ex ? 12 : 0;
    DWORD style;
    memcpy(&style, copy.data() + styleAt, 4);
    // A child window cannot be a popup, and the frame around it supplies caption and border.
    // WS_VISIBLE goes too, so the caller can show the window once it is set up.
    style &= ~DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_THICKFRAME | WS_BORDER | WS_VISIBLE |
                    WS_DISABLED);
    style |= WS_CHILD | DS_CONTROL;
    memcpy(copy.data() + styleAt, &style, 4);
    if (caption) {
        // Header, then menu, class and the caption in UTF-16.
        const WORD* p = reinterpret_cast<const WORD*>(copy.data() + (ex ? 26 : 18));
        const WORD* end = reinterpret_cast<const WORD*>(copy.data() + copy.size());
        p = SkipSzOrOrd(p);
        if (p < end)
            p = SkipSzOrOrd(p);
        std::wstring title;
        while (p < end && *p)
            title += wchar_t(*p++);
        char text[256] = {};
        ::WideCharToMultiByte(CP_ACP, 0, title.c_str(), -1, text, sizeof text, nullptr, nullptr);
        *caption = text;
    }
    return copy;
}
