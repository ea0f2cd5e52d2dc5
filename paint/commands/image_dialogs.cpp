// The Resize, Rotate, Flip and Image Info dialogs.
#include "image_dialogs.h"

#include <commctrl.h>

#include <cstdio>

#include "dravel_res.h"
#include "image_rules.h"
#include "qdapi.h"
#include "qdfrg.h"
#include "site.h"

// ---- Resize ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CResizeDlg, CDialog)
    ON_EN_KILLFOCUS(IDC_RESIZE_WIDTH, OnWidthDone)
    ON_BN_CLICKED(IDC_RESIZE_KEEP_ASPECT, OnWidthDone)
    ON_EN_KILLFOCUS(IDC_RESIZE_HEIGHT, OnHeightDone)
END_MESSAGE_MAP()

CResizeDlg::CResizeDlg(CWnd* parent) : CDialog(IDD_RESIZE, parent) {}

// The caller fills the three members before DoModal. They stay unchanged until OnOK, because
// OnWidthDone and OnHeightDone take their proportion from them.
BOOL CResizeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemInt(IDC_RESIZE_WIDTH, UINT(m_nWidth), TRUE);
    SetDlgItemInt(IDC_RESIZE_HEIGHT, UINT(m_nHeight), TRUE);
    SetDlgItemInt(IDC_RESIZE_RESOLUTION, UINT(m_nResolution), TRUE);
    CheckDlgButton(IDC_RESIZE_KEEP_ASPECT, BST_CHECKED);
    return TRUE;
}

// The members still hold the size the dialog opened with: the proportion is the image's.
void CResizeDlg::OnWidthDone()
{
    // Clicking the check box also leads here, so checking it recomputes the height from the
    // current width, while clearing it leaves both edits alone.
    if (IsDlgButtonChecked(IDC_RESIZE_KEEP_ASPECT) != BST_CHECKED)
        return;
    const int width = int(GetDlgItemInt(IDC_RESIZE_WIDTH, nullptr, TRUE));
    // Scaling starts from the opening size, so rounding does not build up over repeated changes:
    // opened at 800 by 600, a width of 400 gives 400 * 600 / 800 = 300. Setting the text raises no
    // EN_KILLFOCUS, so OnHeightDone does not answer back.
    SetDlgItemInt(IDC_RESIZE_HEIGHT, UINT(AspectValue(width, m_nHeight, m_nWidth)), TRUE);
}

void CResizeDlg::OnHeightDone()
{
    if (IsDlgButtonChecked(IDC_RESIZE_KEEP_ASPECT) != BST_CHECKED)
        return;
    const int height = int(GetDlgItemInt(IDC_RESIZE_HEIGHT, nullptr, TRUE));
    SetDlgItemInt(IDC_RESIZE_WIDTH, UINT(AspectValue(height, m_nWidth, m_nHeight)), TRUE);
}

// Clamps each edit on its own, so a side cut back to its limit no longer keeps the proportion. On
// Cancel the members keep the opening values.
void CResizeDlg::OnOK()
{
    m_nWidth = ClampImageSide(int(GetDlgItemInt(IDC_RESIZE_WIDTH, nullptr, TRUE)));
    m_nHeight = ClampImageSide(int(GetDlgItemInt(IDC_RESIZE_HEIGHT, nullptr, TRUE)));
    m_nResolution = ClampResolution(int(GetDlgItemInt(IDC_RESIZE_RESOLUTION, nullptr, TRUE)));
    EndDialog(IDOK);
}

// ---- Rotate ------------------------------------------------------------------------------

namespace {
const char kRotateSection[] = "Rotate";
const char kRotateKey[] = "Angle";
// The profile services take the application's site as their handle.
QNHOST SiteHandle() { return reinterpret_cast<QNHOST>(ToolSite()); }
}  // namespace

// Without a site the angle stays at the 0 of its declaration. The section and key must be the ones
// OnOK writes, or the last angle is not found.
CRotateDlg::CRotateDlg(CWnd* parent) : CDialog(IDD_ROTATE, parent)
{
    if (QNHOST site = SiteHandle())
        m_nAngle = QNGetProfileInt(site, kRotateSection, kRotateKey, 0);
}

void CRotateDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_ROTATE_ANGLE, m_nAngle);
    DDV_MinMaxInt(dx, m_nAngle, -360, 360);
}

BOOL CRotateDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The range goes in before the position: an up-down control limits a position to its current
    // range, so a stored angle such as -90 would otherwise be cut to the default range.
    SendDlgItemMessage(IDC_ROTATE_SPIN, UDM_SETRANGE32, WPARAM(-360), LPARAM(360));
    SendDlgItemMessage(IDC_ROTATE_SPIN, UDM_SETPOS32, 0, LPARAM(m_nAngle));
    return TRUE;
}

void CRotateDlg::OnOK()
{
    // Text that is no number or lies outside -360..360 fails here after the exchange has told the
    // user; the dialog stays open and the stored angle is untouched.
    if (!UpdateData(TRUE))
        return;
    if (QNHOST site = SiteHandle())
        QNWriteProfileInt(site, kRotateSection, kRotateKey, m_nAngle);
    EndDialog(IDOK);
}

// ---- Flip --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFlipDlg, CDialog)
    ON_BN_CLICKED(IDC_FLIP_HORIZONTAL, OnHorizontal)
    ON_BN_CLICKED(IDC_FLIP_VERTICAL, OnVertical)
END_MESSAGE_MAP()

CFlipDlg::CFlipDlg(CWnd* parent) : CDialog(IDD_FLIP, parent) {}

void CFlipDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_FLIP_HORIZONTAL, m_nHorizontal);
    DDX_Check(dx, IDC_FLIP_VERTICAL, m_nVertical);
}

// Runs after the box has changed state. If that cleared the last checked box, the other one is
// checked, so clicking off a lone horizontal flip turns it into a vertical one.
void CFlipDlg::OnHorizontal()
{
    if (!IsDlgButtonChecked(IDC_FLIP_HORIZONTAL) && !IsDlgButtonChecked(IDC_FLIP_VERTICAL))
        CheckDlgButton(IDC_FLIP_VERTICAL, BST_CHECKED);
}

void CFlipDlg::OnVertical()
{
    if (!IsDlgButtonChecked(IDC_FLIP_HORIZONTAL) && !IsDlgButtonChecked(IDC_FLIP_VERTICAL))
        CheckDlgButton(IDC_FLIP_HORIZONTAL, BST_CHECKED);
}

// ---- Image Info --------------------------------------------------------------------------

CImageInfoDlg::CImageInfoDlg(CWnd* parent) : CHelpDialog(IDD_IMAGE_INFO, parent) {}

namespace {

// Any value other than the four named kinds is described as truecolor, which is why WA_KIND_TRUE
// has no case.
UINT KindText(int kind)
{
    switch (kind) {
    case WA_KIND_BW: return IDS_KIND_BW;
    case WA_KIND_PAL4: return IDS_KIND_PAL4;
    case WA_KIND_PAL8: return IDS_KIND_PAL8;
    case WA_KIND_GRAY: return IDS_KIND_GREY;
    default: return IDS_KIND_TRUE;
    }
}

UINT FragmentText(int type)
{
    switch (type) {
    case 1: return IDS_FRAGMENT_RECT;
    case 2: return IDS_FRAGMENT_ELLIPSE;
    case 3: return IDS_FRAGMENT_POLYGON;
    default: return IDS_FRAGMENT_COMBINED;
    }
}

}  // namespace

BOOL CImageInfoDlg::OnInitDialog()
{
    CHelpDialog::OnInitDialog();
    m_nHelpContext = 24;
    // Each early return leaves the remaining controls as the dialog template has them: nothing is
    // filled without a document, and only the path without an image.
    if (!m_pDocument)
        return TRUE;
    SetDlgItemText(IDC_INFO_FILE, m_pDocument->PathName().c_str());
    WA* image = m_pDocument->Image();
    if (!image)
        return TRUE;
    CString text;
    text.LoadString(KindText(image->m_nKind));
    SetDlgItemText(IDC_INFO_KIND, text.GetString());
    SetDlgItemInt(IDC_INFO_WIDTH, UINT(image->m_nWidth), TRUE);
    SetDlgItemInt(IDC_INFO_HEIGHT, UINT(image->m_nHeight), TRUE);
    SetDlgItemInt(IDC_INFO_RESOLUTION, UINT(WADPIX(image->GetDPI())), TRUE);

    QNFRG selection = m_pDocument->Selection();
    if (!selection) {
        text.LoadString(IDS_FRAGMENT_NONE);
        SetDlgItemText(IDC_INFO_FRAGMENT, text.GetString());
        for (int id : {IDC_INFO_X, IDC_INFO_Y, IDC_INFO_SIZE, IDC_INFO_GROUP, IDC_INFO_X_LABEL, IDC_INFO_Y_LABEL,
                       IDC_INFO_SIZE_LABEL})
            ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
        return TRUE;
    }
    text.LoadString(FragmentText(GetFragmentType(selection)));
    SetDlgItemText(IDC_INFO_FRAGMENT, text.GetString());
    QNRect bound{0, 0, 0, 0};
    GetFragmentBoundRect(selection, &bound);
    SetDlgItemInt(IDC_INFO_X, UINT(bound.x), TRUE);
    // The position is shown from the top of the image, so the conversion needs the image height
    // and the bound's own height besides y.
    SetDlgItemInt(IDC_INFO_Y, UINT(UpperLeftFromTop(image->m_nHeight, bound.y, bound.height)), TRUE);
    char size[64];
    snprintf(size, sizeof size, "%d X %d", bound.width, bound.height);
    SetDlgItemText(IDC_INFO_SIZE, size);
    return TRUE;
}
