// The New image dialog.
#include "new_image_dlg.h"

#include "app_rules.h"
#include "dravel_res.h"

// Copies the public size and resolution members into the edit fields on opening and, on OK, back
// through the clamps, so the members must be set before the dialog opens and stay unchanged on
// Cancel.
CNewImageDlg::CNewImageDlg(CWnd* parent) : CHelpDialog(IDD_NEW_IMAGE, parent) {}

BOOL CNewImageDlg::OnInitDialog()
{
    CHelpDialog::OnInitDialog();
    SetDlgItemInt(IDC_NEW_WIDTH, UINT(m_nWidth), TRUE);
    SetDlgItemInt(IDC_NEW_HEIGHT, UINT(m_nHeight), TRUE);
    SetDlgItemInt(IDC_NEW_RESOLUTION, UINT(m_nResolution), TRUE);
    return TRUE;
}

void CNewImageDlg::OnOK()
{
    // Text that is not a number reads as 0 and goes through the clamp like a typed 0.
    m_nWidth = ClampNewImageSide(int(GetDlgItemInt(IDC_NEW_WIDTH, nullptr, TRUE)));
    m_nHeight = ClampNewImageSide(int(GetDlgItemInt(IDC_NEW_HEIGHT, nullptr, TRUE)));
    m_nResolution = ClampNewImageResolution(int(GetDlgItemInt(IDC_NEW_RESOLUTION, nullptr, TRUE)));
    CHelpDialog::OnOK();
}
