// The GIF and PNG options of a run and CONVERT.INI.
#include "export_options_dlgs.h"

#include "resource.h"
#include "trans_color_dlg.h"

// Collects the GIF or PNG options of a run and writes INI entries beside the program file. Each
// dialog's OnOK reads the controls, asks for the transparent entry or colour when one is wanted,
// and closes only if that second question was not cancelled. Choice then packs the members into a
// plain struct, from which the entries for WriteConvertIni can be made. The palette pointer and
// size go to the picker as they stand, so they must be set before it opens.
BOOL CExportOptionsDlg::PickTransparentEntry()
{
    CTransColorDlg dlg(this);
    dlg.m_pPalette = m_pPalette;
    dlg.m_nIndex = m_nTransIndex;
    dlg.m_nPaletteSize = m_nPaletteSize;
    if (dlg.DoModal() != IDOK)
        return FALSE;
    m_nTransIndex = dlg.m_nIndex;
    m_nPaletteSize = dlg.m_nPaletteSize;
    return TRUE;
}

// ---- GIF -----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CGifOptionsDlg, CDialog)
    ON_BN_CLICKED(IDC_GIF89A, OnGif89a)
END_MESSAGE_MAP()

CGifOptionsDlg::CGifOptionsDlg(CWnd* parent) : CExportOptionsDlg(IDD_GIF_OPTIONS, parent) {}

void CGifOptionsDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_GIF89A, m_bGif89a);
    DDX_Check(dx, IDC_GIF_INTERLACED, m_bInterlaced);
    DDX_Check(dx, IDC_GIF_TRANSPARENCY, m_bTransparency);
}

BOOL CGifOptionsDlg::OnInitDialog()
{
    // The base call transfers m_bGif89a to its check box, which OnGif89a reads, so it has to come
    // first.
    CDialog::OnInitDialog();
    OnGif89a();
    return TRUE;
}

void CGifOptionsDlg::OnGif89a()
{
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_GIF_TRANSPARENCY), IsDlgButtonChecked(IDC_GIF89A) == BST_CHECKED);
}

void CGifOptionsDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Returning without EndDialog keeps the options open after a cancelled picker. Both flags are
    // tested because a disabled check box can still be checked.
    if (m_bGif89a && m_bTransparency && !PickTransparentEntry())
        return;
    EndDialog(IDOK);
}

quillet::GifChoice CGifOptionsDlg::Choice() const
{
    // The values are matched to GifChoice by position, so they must follow the order of its
    // fields.
    return quillet::GifChoice{m_bGif89a != FALSE, m_bInterlaced != FALSE, m_bTransparency != FALSE, m_nTransIndex};
}

// ---- PNG -----------------------------------------------------------------------------------

CPngOptionsDlg::CPngOptionsDlg(CWnd* parent) : CExportOptionsDlg(IDD_PNG_OPTIONS, parent)
{
    // Until a palette size is set, OnOK asks for a colour and not for a palette entry.
    m_nPaletteSize = -1;
}

void CPngOptionsDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_CBIndex(dx, IDC_PNG_FILTER, m_nFilter);
    DDX_Check(dx, IDC_PNG_INTERLACED, m_bInterlaced);
    DDX_Check(dx, IDC_PNG_TRANSPARENCY, m_bTransparency);
}

BOOL CPngOptionsDlg::OnInitDialog()
{
    // The six string ids must be consecutive and in the order of the filter numbers, as the list
    // position is stored as the filter. The entries are added before the base call, whose transfer
    // selects one of them.
    for (int i = 0; i < 6; ++i) {
        CString name;
        name.LoadString(IDS_FILTER_ADAPTIVE + i);
        ::SendDlgItemMessageA(m_hWnd, IDC_PNG_FILTER, CB_ADDSTRING, 0, LPARAM(name.GetString()));
    }
    CDialog::OnInitDialog();
    ::SendDlgItemMessageA(m_hWnd, IDC_PNG_FILTER, CB_SETCURSEL, 0, 0);
    return TRUE;
}

void CPngOptionsDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_bTransparency) {
        // Without a palette there is no entry to point at, so the transparent colour is chosen
        // directly and split into its three parts.
        if (m_nPaletteSize <= 0) {
            CColorDialog colours(0, 0, this);
            if (colours.DoModal() != IDOK)
                return;
            const COLORREF c = colours.GetColor();
            m_nRed = GetRValue(c);
            m_nGreen = GetGValue(c);
            m_nBlue = GetBValue(c);
        } else if (!PickTransparentEntry()) {
            return;
        }
    }
    EndDialog(IDOK);
}

quillet::PngChoice CPngOptionsDlg::Choice() const
{
    // Index and colour are both copied; PngIniEntries uses one of them, depending on the palette
    // size.
    quillet::PngChoice c;
    c.paletteSize = m_nPaletteSize;
    c.interlaced = m_bInterlaced != FALSE;
    c.filter = m_nFilter;
    c.transparency = m_bTransparency != FALSE;
    c.index = m_nTransIndex;
    c.red = m_nRed;
    c.green = m_nGreen;
    c.blue = m_nBlue;
    return c;
}

// ---- CONVERT.INI ---------------------------------------------------------------------------

std::string ConvertIniPath()
{
    char path[MAX_PATH] = {};
    DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A result of MAX_PATH means the path was cut off, 0 that the call failed. Both give an empty
    // string, which WriteConvertIni reports as FALSE.
    if (n == 0 || n >= MAX_PATH)
        return std::string();
    std::string folder(path, n);
    size_t slash = folder.find_last_of('\\');
    // The backslash goes too and is put back with the file name: "C:\Apps\quillet.exe" becomes
    // "C:\Apps", then "C:\Apps\CONVERT.INI".
    folder.erase(slash == std::string::npos ? 0 : slash);
    return folder + "\\CONVERT.INI";
}

BOOL WriteConvertIni(const std::vector<quillet::IniEntry>& entries)
{
    const std::string ini = ConvertIniPath();
    if (ini.empty())
        return FALSE;
    // The write stands before "&& ok", so entries after a failed one are still written, while one
    // failure is enough to make the result FALSE.
    BOOL ok = TRUE;
    for (const quillet::IniEntry& e : entries)
        ok = ::WritePrivateProfileStringA(e.section, e.key, e.value.c_str(), ini.c_str()) && ok;
    return ok;
}
