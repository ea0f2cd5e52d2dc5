// CDialogBar: a bar made from a dialog template; its controls' commands go to the frame
// and their enabled and checked states come from the update handlers in idle time.
#include "docview.h"

IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

BEGIN_MESSAGE_MAP(CDialogBar, CControlBar)
    ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {
INT_PTR CALLBACK BarDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
}  // namespace

CDialogBar::~CDialogBar()
{
    if (m_hWnd)
        ::DestroyWindow(m_hWnd);
}

BOOL CDialogBar::Create(CWnd* parent, LPCSTR templateName, UINT style, UINT id)
{
    CString caption;
    std::vector<BYTE> templ = DvChildTemplate(templateName, &caption);
    if (templ.empty())
        return FALSE;
    AfxHookWindowCreate(this, MAKEINTRESOURCEA(0x8002));
    HWND wnd = ::CreateDialogIndirectParamA(AfxGetResourceHandle(), reinterpret_cast<LPCDLGTEMPLATEA>(templ.data()),
                                            FwHwnd(parent), BarDlgProc, 0);
    AfxUnhookWindowCreate(this);
    if (!wnd) {
        if (m_hWnd)
            Detach();
        return FALSE;
    }
    SetDlgCtrlID(int(id));
    SetWindowText(caption);
    CRect r;
    GetWindowRect(&r);
    m_sizeDefault = r.Size();
    InitBar(parent, style, id);
    if (style & WS_VISIBLE)
        ShowWindow(SW_SHOWNA);
    if (m_pDockSite)
        m_pDockSite->RecalcLayout();
    return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL, BOOL)
{
    return m_sizeDefault;
}

void CDialogBar::OnSize(UINT type, int cx, int cy)
{
    CControlBar::OnSize(type, cx, cy);
    // A program that resizes its bar (to fit a pane, say) sets the bar's size.
    if (!DvInBarLayout() && type == SIZE_RESTORED && cx > 0 && cy > 0) {
        CRect r;
        GetWindowRect(&r);
        m_sizeDefault = r.Size();
    }
}

BOOL CDialogBar::HitsBarBackground(CPoint pt)
{
    HWND child = ::ChildWindowFromPointEx(m_hWnd, pt, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    return child == m_hWnd || child == nullptr;
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    CCmdUI state;
    for (HWND child = ::GetTopWindow(m_hWnd); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        int id = ::GetDlgCtrlID(child);
        if (id <= 0 || id == 0xFFFF)
            continue;
        state.m_nID = UINT(id);
        state.m_pOther = CWnd::FromHandle(child);
        state.m_bEnableChanged = FALSE;
        // Only push buttons without a handler are disabled; other controls are left alone.
        BOOL push = (::SendMessageA(child, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
        state.DoUpdate(target, disableIfNoHandler && push);
    }
}
