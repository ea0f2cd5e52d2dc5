// The help-aware dialog base.
#include "helpdlg.h"

#include "attrib_bar.h"

// Routes help requests and mouse clicks from a dialog according to what its parent is. Inside an
// attribute bar, clicks go up to the bar and WM_HELP takes the default path; in other dialogs
// WinHelp is opened here for the control concerned. ParentIsAttribBar makes that choice, and the
// two handlers that show a control's help fill the shared g_helpIds just before the call.
IMPLEMENT_DYNAMIC(CHelpDialog, CDialog)

BEGIN_MESSAGE_MAP(CHelpDialog, CDialog)
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONDOWN()
    ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
    ON_WM_HELPINFO()
    ON_WM_CONTEXTMENU()
    ON_COMMAND(ID_HELP, OnHelp)
    ON_BN_CLICKED(CHelpDialog::kHelpButton, OnHelp)
END_MESSAGE_MAP()

namespace {
// WinHelp reads the list during the call; one list serves both handlers.
DWORD g_helpIds[4];

LPCSTR HelpFile() { return AfxGetApp() ? AfxGetApp()->m_pszHelpFilePath : nullptr; }
}  // namespace

BOOL CHelpDialog::ParentIsAttribBar() const
{
    // The permanent map yields only windows that already have a C++ object, so IsKindOf tests the
    // real class; a parent without one counts as no bar.
    CWnd* parent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
    return parent && parent->IsKindOf(RUNTIME_CLASS(CAttribBar));
}

void CHelpDialog::OnHelp()
{
    AfxWinHelp(FwHwnd(AfxGetMainWnd()), HelpFile(), HELP_CONTEXT, ULONG_PTR(m_nHelpContext));
}

LRESULT CHelpDialog::OnHelpHitTest(WPARAM, LPARAM)
{
    if (ParentIsAttribBar())
        return m_nHelpContext;
    return Default();
}

BOOL CHelpDialog::PassToBar(UINT message, UINT flags, CPoint pt)
{
    if (!ParentIsAttribBar())
        return FALSE;
    ::SendMessageA(::GetParent(m_hWnd), message, flags, MAKELPARAM(pt.x, pt.y));
    return TRUE;
}

void CHelpDialog::OnLButtonDown(UINT flags, CPoint pt)
{
    if (!PassToBar(WM_LBUTTONDOWN, flags, pt))
        Default();
}

void CHelpDialog::OnLButtonDblClk(UINT flags, CPoint pt)
{
    if (!PassToBar(WM_LBUTTONDBLCLK, flags, pt))
        Default();
}

void CHelpDialog::OnLButtonUp(UINT flags, CPoint pt)
{
    if (!PassToBar(WM_LBUTTONUP, flags, pt))
        Default();
}

BOOL CHelpDialog::OnHelpInfo(HELPINFO* info)
{
    if (info->iContextType != HELPINFO_WINDOW || ParentIsAttribBar())
        return BOOL(Default());
    HWND control = ::GetDlgItem(m_hWnd, info->iCtrlId);
    DWORD context = control ? ::GetWindowContextHelpId(control) : 0;
    // A control without a help context ends the request here: TRUE marks it as handled and no help
    // opens.
    if (!control || !context)
        return TRUE;
    g_helpIds[0] = DWORD(info->iCtrlId);
    g_helpIds[1] = context;
    // WinHelp reads pairs of control id and context id up to a zero pair, so the list is {id,
    // context, 0, 0}.
    g_helpIds[2] = g_helpIds[3] = 0;
    AfxWinHelp(HWND(info->hItemHandle), HelpFile(), HELP_WM_HELP, ULONG_PTR(g_helpIds));
    return TRUE;
}

void CHelpDialog::OnContextMenu(CWnd* wnd, CPoint pt)
{
    if (FwHwnd(wnd) == m_hWnd)
        return;
    if (ParentIsAttribBar()) {
        Default();
        return;
    }
    HWND hit = ::WindowFromPoint(pt);
    DWORD context = hit ? ::GetWindowContextHelpId(hit) : 0;
    LONG_PTR id = hit ? ::GetWindowLongPtrA(hit, GWLP_ID) : 0;
    // Id 0 is refused too, since a zero in the id place would end the list at once.
    if (!hit || !context || !id)
        return;
    g_helpIds[0] = DWORD(id);
    g_helpIds[1] = context;
    g_helpIds[2] = g_helpIds[3] = 0;
    AfxWinHelp(hit, HelpFile(), HELP_CONTEXTMENU, ULONG_PTR(g_helpIds));
}
