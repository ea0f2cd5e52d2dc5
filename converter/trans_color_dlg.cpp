// CTransColorDlg: the transparent colour picker of the GIF and PNG options.
#include "trans_color_dlg.h"

#include "option_rules.h"
#include "qdctl.h"
#include "resource.h"

// OnInitDialog and ShowEntries reach swatch i as IDC_SWATCH_FIRST + i and OnSwatch reverses that,
// so the identifiers must stay consecutive.
static_assert(IDC_SWATCH_LAST - IDC_SWATCH_FIRST + 1 == quillet::kSwatches, "48 swatch controls");
// OnVScroll hands the system's scroll code to PickerScroll untranslated, so both sets of numbers
// must agree.
static_assert(quillet::kLineUp == SB_LINEUP && quillet::kLineDown == SB_LINEDOWN && quillet::kPageUp == SB_PAGEUP &&
                  quillet::kPageDown == SB_PAGEDOWN && quillet::kThumbPosition == SB_THUMBPOSITION,
              "scroll codes as the system numbers them");

BEGIN_MESSAGE_MAP(CTransColorDlg, CDialog)
    ON_WM_VSCROLL()
    ON_CONTROL_RANGE(BN_CLICKED, IDC_SWATCH_FIRST, IDC_SWATCH_LAST, OnSwatch)
END_MESSAGE_MAP()

CTransColorDlg::CTransColorDlg(CWnd* parent) : CDialog(IDD_TRANS_COLOR, parent) {}

BOOL CTransColorDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    first_ = 0;
    // Swatches beyond a short palette are hidden: with 16 entries, 0 to 15 stay and 16 to 47 go.
    for (int i = 0; i < quillet::kSwatches; ++i)
        if (i >= m_nPaletteSize)
            ::ShowWindow(::GetDlgItem(m_hWnd, IDC_SWATCH_FIRST + i), SW_HIDE);
    ShowEntries();
    HWND bar = ::GetDlgItem(m_hWnd, IDC_PICKER_SCROLL);
    const int max = quillet::PickerScrollMax(m_nPaletteSize);
    if (max == 0) {
        ::ShowWindow(bar, SW_HIDE);
    } else {
        ::SetScrollRange(bar, SB_CTL, 0, max, FALSE);
        ::SetScrollPos(bar, SB_CTL, 0, TRUE);
    }
    SetDlgItemText(IDC_PICKER_INDEX, "0");
    return TRUE;
}

void CTransColorDlg::ShowEntries()
{
    for (int i = 0; i < quillet::kSwatches && i < m_nPaletteSize; ++i) {
        const int entry = first_ + i;
        // A null palette or an entry past the end leaves the swatch as it was, so nothing outside
        // the array is read.
        if (!m_pPalette || entry >= m_nPaletteSize)
            continue;
        const PALETTEENTRY& e = m_pPalette[entry];
        ::SendDlgItemMessageA(m_hWnd, IDC_SWATCH_FIRST + i, QDCTL_SETCOLOR, 0, LPARAM(RGB(e.peRed, e.peGreen, e.peBlue)));
    }
}

// The scroll bar keeps the position between messages. first_ copies it and must be set before
// ShowEntries, which derives each swatch's entry from it.
void CTransColorDlg::OnVScroll(UINT code, UINT position, CScrollBar*)
{
    HWND bar = ::GetDlgItem(m_hWnd, IDC_PICKER_SCROLL);
    int low = 0, high = 0;
    ::GetScrollRange(bar, SB_CTL, &low, &high);
    first_ = quillet::PickerScroll(int(code), ::GetScrollPos(bar, SB_CTL), int(position), high);
    ::SetScrollPos(bar, SB_CTL, first_, TRUE);
    ShowEntries();
}

void CTransColorDlg::OnSwatch(UINT id)
{
    ::SetFocus(::GetDlgItem(m_hWnd, int(id)));
    // With first_ at 16, swatch 1005 gives 1005 - 1003 + 16 = 18.
    SetDlgItemInt(IDC_PICKER_INDEX, UINT(int(id) - IDC_SWATCH_FIRST + first_), TRUE);
}

void CTransColorDlg::OnOK()
{
    BOOL ok = FALSE;
    // Text that is not a number leaves ok FALSE, and entry 0 is taken instead.
    const int typed = int(GetDlgItemInt(IDC_PICKER_INDEX, &ok, TRUE));
    m_nIndex = quillet::ClampTransparentIndex(ok ? typed : 0, m_nPaletteSize);
    EndDialog(IDOK);
}
