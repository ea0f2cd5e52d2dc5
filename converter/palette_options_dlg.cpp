// CPaletteOptionsDlg: the colour count, palette type and dithering of the conversion.
#include "palette_options_dlg.h"

#include "option_rules.h"
#include "resource.h"

namespace {
// Edits m_block through two lists and a check box and changes it only on OK. OnInitDialog turns
// the block into list positions, fits them to m_format and lets the base class transfer them to
// the controls; FillTypeList then rebuilds the type list, as it does after each change of the
// colour count. The steps share m_nColors and m_nType, which must be current before FillTypeList
// runs.
const int kTruecolorEntry = 3;   // the colours list's last entry
const DWORD kHelpIds[] = {IDC_MAX_COLORS, 0x808103EFu, IDC_PALETTE_TYPE, 0x808103F0u, IDC_DITHER, 0x808103F1u, 0, 0};
}  // namespace

BEGIN_MESSAGE_MAP(CPaletteOptionsDlg, CQuilletHelpDialog)
    ON_CBN_SELCHANGE(IDC_MAX_COLORS, OnColorsChange)
END_MESSAGE_MAP()

CPaletteOptionsDlg::CPaletteOptionsDlg(CWnd* parent) : CQuilletHelpDialog(IDD_PALETTE_OPTIONS, kHelpIds, parent) {}

void CPaletteOptionsDlg::DoDataExchange(CDataExchange* dx)
{
    CQuilletHelpDialog::DoDataExchange(dx);
    // Attaches m_wndType in the first transfer, so FillTypeList cannot be used before the base
    // OnInitDialog.
    DDX_Control(dx, IDC_PALETTE_TYPE, m_wndType);
    DDX_Check(dx, IDC_DITHER, m_bDither);
    DDX_CBIndex(dx, IDC_MAX_COLORS, m_nColors);
    DDX_CBIndex(dx, IDC_PALETTE_TYPE, m_nType);
}

BOOL CPaletteOptionsDlg::OnInitDialog()
{
    const quillet::PaletteChoice choice = quillet::ChoiceFromSettings(m_block.nColorCount, m_block.nPaletteType);
    m_nColors = choice.coloursIndex;
    m_nType = choice.typeIndex;
    m_bDither = m_block.bDither;
    // JPEG holds truecolor only: the list shows it and cannot change. GIF has no truecolor
    // entry (the last one).
    if (m_format == quillet::FormatColours::TruecolorOnly)
        m_nColors = kTruecolorEntry;
    else if (m_format == quillet::FormatColours::PalettedOnly && m_nColors == kTruecolorEntry)
        m_nColors = kTruecolorEntry - 1;
    // Transfers the positions set above to the controls, so they have to be final by now.
    CQuilletHelpDialog::OnInitDialog();
    // Removing the last entry leaves positions 0 to 2 with their meaning, and the selection is no
    // longer 3 at this point.
    if (m_format == quillet::FormatColours::PalettedOnly)
        ::SendDlgItemMessageA(m_hWnd, IDC_MAX_COLORS, CB_DELETESTRING, kTruecolorEntry, 0);
    if (m_format == quillet::FormatColours::TruecolorOnly)
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_MAX_COLORS), FALSE);
    FillTypeList();
    return TRUE;
}

void CPaletteOptionsDlg::FillTypeList()
{
    const quillet::TypeList list = quillet::TypeListFor(m_nColors, m_nType);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PALETTE_TYPE_LABEL), list.enableType);
    m_wndType.EnableWindow(list.enableType);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DITHER), list.enableDither);
    // Two colours and truecolor have no palette to choose: the list stays as it was.
    if (list.entries.empty())
        return;
    m_wndType.ResetContent();
    for (int id : list.entries) {
        CString text;
        text.LoadString(UINT(id));
        m_wndType.AddString(text);
    }
    // The position may differ from the one passed in: 2 under 256 colours becomes 0 under sixteen.
    // Emptying the list dropped its selection, so it is set again.
    m_nType = list.typeIndex;
    m_wndType.SetCurSel(m_nType);
}

void CPaletteOptionsDlg::OnColorsChange()
{
    // Reads the new colours position together with the type position of the old list, which
    // TypeListFor then fits to the new one.
    UpdateData(TRUE);
    FillTypeList();
}

void CPaletteOptionsDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    quillet::SettingsFromChoice(quillet::PaletteChoice{m_nColors, m_nType}, m_block.nColorCount, m_block.nPaletteType);
    m_block.bDither = m_bDither;
    EndDialog(IDOK);
}
