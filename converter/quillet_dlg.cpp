// CQuilletDlg: start-up of the main dialog, the list of files, the target format, the
// palette options, the hints, help and closing. The Convert run is in convert_run.cpp.
#include "quillet_dlg.h"

#include <vector>

#include "autoproxy.h"
#include "ioxfer32dlg.h"
#include "naming.h"
#include "palette_options_dlg.h"
#include "resource.h"

namespace {

// Runs the main window: it gathers source paths in a list, holds the target format and the palette
// settings, and stores changes to these in the profile section named here. OnInitDialog attaches
// the controls, then loads the output folder, the formats and the settings, in this order because
// a stored format index can be checked only against the filled arrays. Changes of target pass
// through FitColoursToTarget, which keeps the colour count acceptable to the format. A timer
// refreshes the buttons and the hint, so the handlers that change the list need not do it.
const char* const kSettings = "SETTINGS";

// Context help ids of the controls that have one, as the dialog resources give them.
const DWORD kMainHelpIds[] = {
    IDC_FILES, 0x806603F7u, IDC_ADD_TO_LIST, 0x806603EBu, IDC_DELETE_FROM_LIST, 0x806603ECu,
    IDC_TARGET, 0x806603EAu, IDC_PALETTE_OPTIONS, 0x806603E9u, IDOK, 0x80660001u, IDCANCEL, 0x80660002u, 0, 0,
};

}  // namespace

IMPLEMENT_DYNAMIC(CQuilletDlg, CQuilletHelpDialog)

BEGIN_MESSAGE_MAP(CQuilletDlg, CQuilletHelpDialog)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_CLOSE()
    ON_BN_CLICKED(IDC_ADD_TO_LIST, OnAddToList)
    ON_COMMAND(IDC_DELETE_FROM_LIST, OnDeleteFromList)
    ON_CBN_SELCHANGE(IDC_TARGET, OnTargetChange)
    ON_BN_CLICKED(IDC_PALETTE_OPTIONS, OnPaletteOptions)
    ON_WM_TIMER()
    ON_COMMAND(ID_SELECT_ALL, OnSelectAll)
END_MESSAGE_MAP()

CQuilletDlg::CQuilletDlg(CWnd* parent) : CQuilletHelpDialog(IDD_QUILLET, kMainHelpIds, parent)
{
    // These match the profile defaults in OnInitDialog and stay in force when it returns early for
    // lack of formats.
    m_palette.nColorCount = 24;
    m_palette.bDither = TRUE;
    m_palette.nPaletteType = 1;
    m_hIcon = AfxGetApp()->LoadIcon(IDI_QUILLET);
}

CQuilletDlg::~CQuilletDlg()
{
    // The proxy points back to this dialog and must not keep the pointer after its end.
    if (m_pAutoProxy)
        m_pAutoProxy->m_pDialog = nullptr;
}

void CQuilletDlg::DoDataExchange(CDataExchange* dx)
{
    CQuilletHelpDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_FILES, m_wndFiles);
    DDX_Control(dx, IDC_TARGET, m_wndTarget);
}

BOOL CQuilletDlg::OnInitDialog()
{
    // Attaches m_wndFiles and m_wndTarget through DoDataExchange; the code below that uses them
    // depends on it.
    CQuilletHelpDialog::OnInitDialog();
    m_hAccel = ::LoadAcceleratorsA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_ACCELERATORS));
    if (!m_hAccel)
        AfxMessageBox("Not loaded");
    // Every 200 ms, so a button follows a change of the list or selection within about a fifth of
    // a second.
    SetTimer(kHintTimer, 200);
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // One column of paths as wide as the list.
    CRect area;
    m_wndFiles.GetClientRect(&area);
    // The width of a vertical scroll bar is left free, so that its appearance does not make the
    // column wider than the view.
    m_wndFiles.InsertColumn(0, "", LVCFMT_LEFT, area.Width() - ::GetSystemMetrics(SM_CXVSCROLL));
    m_wndFiles.SetExtendedStyle(m_wndFiles.GetExtendedStyle() | LVS_EX_FULLROWSELECT);

    CWinApp* app = AfxGetApp();
    m_strOutputPath = app->GetProfileString(kSettings, "OUTPUTPATH", "");
    bool usable = false;
    if (!m_strOutputPath.IsEmpty()) {
        WIN32_FIND_DATAA found;
        // A match shows that the stored folder exists and can be listed; otherwise the temporary
        // folder takes its place. Only a valid search handle may be closed.
        HANDLE search = ::FindFirstFileA(quillet::WithBackslash(m_strOutputPath.str()).append("*.*").c_str(), &found);
        usable = search != INVALID_HANDLE_VALUE;
        if (usable)
            ::FindClose(search);
    }
    if (!usable) {
        char temp[MAX_PATH + 1] = {};
        DWORD n = ::GetTempPathA(MAX_PATH, temp);
        // A result above MAX_PATH is the length needed and not a path, and 0 is a failure; both
        // give an empty text.
        m_strOutputPath = n > 0 && n <= MAX_PATH ? temp : "";
    }
    m_strOutputPath = quillet::WithBackslash(m_strOutputPath.str());

    // The call without a buffer gives the size, the second one fills the buffer and gives the
    // number of pairs. With no size the target list stays empty.
    int size = GetExportFormatList(nullptr, 0);
    if (size <= 0)
        return TRUE;
    std::vector<char> buffer(size_t(size), '\0');
    int pairs = GetExportFormatList(buffer.data(), size);
    for (const quillet::TargetFormat& f : quillet::ParseFormatList(buffer.data(), buffer.size(), pairs)) {
        // List and arrays are filled in step, because the position selected in the list is used as
        // the index into m_arrExtensions. The list must therefore keep the order of insertion.
        m_wndTarget.AddString(f.description.c_str());
        m_arrDescriptions.Add(f.description.c_str());
        m_arrExtensions.Add(f.extension.c_str());
    }

    m_nConvertTo = int(app->GetProfileInt(kSettings, "CONVERTTO", 0));
    // A stored index the list no longer has would name no format at all.
    if (m_nConvertTo < 0 || m_nConvertTo >= m_arrExtensions.GetSize())
        m_nConvertTo = 0;
    m_wndTarget.SetCurSel(m_nConvertTo);
    m_palette.nColorCount = int(app->GetProfileInt(kSettings, "PALNUMCOLORS", 24));
    m_palette.bDither = int(app->GetProfileInt(kSettings, "PALDITHER", 1));
    m_palette.nPaletteType = int(app->GetProfileInt(kSettings, "PALTYPE", 1));
    // Needs both the target and the stored count: a stored 24 with ".GIF" as target becomes 8 here
    // and is saved.
    FitColoursToTarget();
    SetDlgItemText(IDC_STATUS, "");
    return TRUE;
}

BOOL CQuilletDlg::PreTranslateMessage(MSG* msg)
{
    // Accelerators come before the dialog's own key handling. A translated key has already been
    // sent as a command, so TRUE stops it from being handled twice.
    if (m_hAccel && ::TranslateAcceleratorA(m_hWnd, m_hAccel, msg))
        return TRUE;
    return CQuilletHelpDialog::PreTranslateMessage(msg);
}

void CQuilletDlg::UpdateHints()
{
    const bool haveFiles = m_wndFiles.GetItemCount() > 0;
    CString hint;
    hint.LoadString(haveFiles ? IDS_HINT_CONVERT : IDS_HINT_ADD);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), haveFiles);
    // During a run the status line is left alone, so that the hint does not replace what the run
    // shows there.
    if (!m_bConverting) {
        CString shown;
        GetDlgItemText(IDC_STATUS, shown);
        // Writing only a changed text spares the line a redraw at every timer tick.
        if (shown != hint)
            SetDlgItemText(IDC_STATUS, hint);
    }
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DELETE_FROM_LIST), m_wndFiles.GetSelectedCount() > 0);
}

void CQuilletDlg::OnTimer(UINT_PTR id)
{
    if (id == kHintTimer)
        UpdateHints();
    else
        CQuilletHelpDialog::OnTimer(id);
}

void CQuilletDlg::OnAddToList()
{
    // The open dialog puts all chosen names into this one buffer, so it has to be large and must
    // live until the last path has been read.
    std::vector<char> paths(25600, '\0');
    CString filter;
    filter.LoadString(IDS_OPEN_FILTER);
    CQDFileOpenDlg dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT, filter, nullptr);
    dlg.m_ofn.lpstrFile = paths.data();
    dlg.m_ofn.nMaxFile = DWORD(paths.size());
    if (dlg.DoModal() != IDOK)
        return;
    POSITION pos = dlg.GetStartPosition();
    while (pos) {
        CString path = dlg.GetNextPathName(pos);
        bool listed = false;
        // A path already listed is skipped. The comparison is exact, so paths that differ in
        // letter case count as two.
        for (int i = 0, n = m_wndFiles.GetItemCount(); i < n && !listed; ++i)
            listed = m_wndFiles.GetItemText(i, 0) == path;
        if (!listed)
            m_wndFiles.InsertItem(m_wndFiles.GetItemCount(), path);
    }
}

void CQuilletDlg::OnDeleteFromList()
{
    const UINT selected = m_wndFiles.GetSelectedCount();
    if (selected == 0) {
        AfxMessageBox(IDS_SELECT_ITEMS_FIRST);
        return;
    }
    // Each deletion moves the later items up, so the search starts again from the top; the count
    // taken beforehand bounds the loop.
    for (UINT i = 0; i < selected; ++i) {
        int item = m_wndFiles.GetNextItem(-1, LVNI_SELECTED);
        if (item < 0)
            break;
        m_wndFiles.DeleteItem(item);
    }
}

void CQuilletDlg::OnSelectAll()
{
    m_wndFiles.SetFocus();
    for (int i = 0, n = m_wndFiles.GetItemCount(); i < n; ++i)
        m_wndFiles.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
}

void CQuilletDlg::OnTargetChange()
{
    m_nConvertTo = m_wndTarget.GetCurSel();
    AfxGetApp()->WriteProfileInt(kSettings, "CONVERTTO", m_nConvertTo);
    FitColoursToTarget();
}

quillet::FormatColours CQuilletDlg::TargetColours() const
{
    // No selection (-1) or an empty format list ends here, and Any then puts no limit on the
    // colour count.
    if (m_nConvertTo < 0 || m_nConvertTo >= m_arrExtensions.GetSize())
        return quillet::FormatColours::Any;
    return quillet::ColoursOfFormat(m_arrExtensions[m_nConvertTo].GetString());
}

// Changes and saves the count only when the target refuses it. The earlier count is not
// remembered: 8 becomes 24 for ".JPG" and stays 24 when the target changes again.
void CQuilletDlg::FitColoursToTarget()
{
    const int count = quillet::ColourCountFor(TargetColours(), m_palette.nColorCount);
    if (count == m_palette.nColorCount)
        return;
    m_palette.nColorCount = count;
    AfxGetApp()->WriteProfileInt(kSettings, "PALNUMCOLORS", count);
}

void CQuilletDlg::OnPaletteOptions()
{
    CPaletteOptionsDlg dlg(this);
    dlg.m_block = m_palette;
    // The dialog gets the format's limits, so the count it returns needs no further fitting.
    dlg.m_format = TargetColours();
    if (dlg.DoModal() != IDOK)
        return;
    m_palette = dlg.m_block;
    CWinApp* app = AfxGetApp();
    app->WriteProfileInt(kSettings, "PALNUMCOLORS", m_palette.nColorCount);
    app->WriteProfileInt(kSettings, "PALDITHER", m_palette.bDither);
    app->WriteProfileInt(kSettings, "PALTYPE", m_palette.nPaletteType);
}

void CQuilletDlg::CloseOrHide()
{
    // While a proxy is attached the dialog is only hidden, and its timer goes on running.
    if (m_pAutoProxy) {
        ShowWindow(SW_HIDE);
        return;
    }
    KillTimer(kHintTimer);
    CQuilletHelpDialog::OnCancel();
}

void CQuilletDlg::OnClose() { CloseOrHide(); }
void CQuilletDlg::OnCancel() { CloseOrHide(); }
// The OK button, and Enter with it, starts the conversion in place of closing the dialog.
void CQuilletDlg::OnOK() { OnConvert(); }

void CQuilletDlg::OnPaint()
{
    // Only the minimized window is drawn here, with the icon in its middle; otherwise the default
    // handling paints the dialog.
    if (!IsIconic()) {
        Default();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, WPARAM(dc.GetSafeHdc()));
    CRect area;
    GetClientRect(&area);
    // The added 1 rounds an odd remainder up: a width of 37 and an icon of 32 give 6 / 2 = 3.
    const int x = (area.Width() - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (area.Height() - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    ::DrawIcon(dc.GetSafeHdc(), x, y, m_hIcon);
}

HCURSOR CQuilletDlg::OnQueryDragIcon() { return m_hIcon; }
