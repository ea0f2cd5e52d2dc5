// COverwriteDlg: the overwrite query of a conversion run.
#include "overwrite_dlg.h"

#include "resource.h"

// Shows m_strMessage and lets each button end the dialog at once, so that the result of DoModal
// alone carries the answer.
BEGIN_MESSAGE_MAP(COverwriteDlg, CDialog)
    ON_BN_CLICKED(IDC_OVERWRITE_ALL, OnYesToAll)
    ON_BN_CLICKED(IDC_OVERWRITE_NO, OnNo)
END_MESSAGE_MAP()

COverwriteDlg::COverwriteDlg(CWnd* parent) : CDialog(IDD_OVERWRITE, parent) {}

void COverwriteDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_OVERWRITE_TEXT, m_strMessage);
    // The check refers to the control transferred last, so it must directly follow its DDX_Text.
    DDV_MaxChars(dx, m_strMessage, 512);
}

void COverwriteDlg::OnOK() { EndDialog(IDOK); }
void COverwriteDlg::OnYesToAll() { EndDialog(IDC_OVERWRITE_ALL); }
void COverwriteDlg::OnNo() { EndDialog(IDC_OVERWRITE_NO); }
