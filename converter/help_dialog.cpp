// CQuilletHelpDialog: context help of the converter's dialogs.
#include "help_dialog.h"

namespace {

// Opens the help topic of a control through the help id attached to its window. OnInitDialog
// attaches the ids from the table, and the two message handlers pass the control to
// ShowControlHelp, which reads the id back and does nothing when it is 0. The table is kept by
// pointer, so it must live as long as the dialog.
BOOL ShowControlHelp(HWND control, UINT command)
{
    const DWORD helpId = control ? ::GetWindowContextHelpId(control) : 0;
    if (helpId == 0)
        return FALSE;
    // The help call takes pairs of control id and help id; the pair of zeros ends them.
    const DWORD pair[4] = {DWORD(::GetDlgCtrlID(control)), helpId, 0, 0};
    return AfxWinHelp(control, AfxGetApp()->m_pszHelpFilePath, command, reinterpret_cast<ULONG_PTR>(pair));
}

}  // namespace

IMPLEMENT_DYNAMIC(CQuilletHelpDialog, CDialog)

BEGIN_MESSAGE_MAP(CQuilletHelpDialog, CDialog)
    ON_WM_HELPINFO()
    ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CQuilletHelpDialog::CQuilletHelpDialog(UINT templateId, const DWORD* helpIds, CWnd* parent)
    : CDialog(templateId, parent), helpIds_(helpIds)
{
}

BOOL CQuilletHelpDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Set here as well: not every dialog manager takes them from the template.
    for (const DWORD* p = helpIds_; p && p[0]; p += 2)
        if (HWND control = ::GetDlgItem(m_hWnd, int(p[0])))
            ::SetWindowContextHelpId(control, p[1]);
    return TRUE;
}

BOOL CQuilletHelpDialog::OnHelpInfo(HELPINFO* info)
{
    if (info && info->iContextType == HELPINFO_WINDOW)
        ShowControlHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP);
    return TRUE;
}

void CQuilletHelpDialog::OnContextMenu(CWnd* wnd, CPoint)
{
    // A click on the dialog's own background arrives with the dialog's window and is left out.
    if (wnd && wnd->m_hWnd != m_hWnd)
        ShowControlHelp(wnd->m_hWnd, HELP_CONTEXTMENU);
}
