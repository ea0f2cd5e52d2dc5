// The Curves dialog.
#include "curves_dlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dravel_res.h"

// Lets the user bend one of four 256-entry tone tables and see the result in the image. m_nChannel
// picks the table and the counts that the editing commands work on, through Curve() and Counts().
// A command changes the table in place and hands it to the curve window with CurveToWindow;
// OnCurveChanged takes a table back from a kCurveChanged message, previews it and refreshes the
// histogram. Pass is the one loop over the pixels or palette, for previews and for counting alike.
// It works on the processor, so SetImage has to succeed before any pass runs.
BEGIN_MESSAGE_MAP(CCurvesDlg, CAdjustDialog)
    ON_MESSAGE(kCurveChanged, OnCurveChanged)
    ON_MESSAGE(kCurvePosition, OnCurvePosition)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_CHANNEL_MASTER, IDC_CHANNEL_BLUE, OnChannel)
    ON_BN_CLICKED(IDC_CURVE_POINTS, OnPointsMode)
    ON_BN_CLICKED(IDC_CURVE_FREEHAND, OnFreehandMode)
    ON_BN_CLICKED(IDC_CURVE_SMOOTH, OnSmooth)
    ON_BN_CLICKED(IDC_CURVE_HISTOGRAM, OnHistogramButton)
    ON_BN_CLICKED(IDC_CURVE_AUTO, OnAutoRange)
    ON_BN_CLICKED(IDC_CURVE_EQUALIZE, OnEqualize)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_PICK_BLACK, IDC_PICK_WHITE, OnPicker)
    ON_BN_CLICKED(IDC_ADJUST_RESET, OnReset)
    ON_BN_CLICKED(IDC_CURVE_RESTORE, OnRestore)
    ON_BN_CLICKED(IDC_ADJUST_LOAD, OnLoad)
    ON_BN_CLICKED(IDC_ADJUST_SAVE, OnSave)
    ON_BN_CLICKED(IDC_ADJUST_PREVIEW, OnPreviewCheck)
    ON_BN_CLICKED(IDC_ADJUST_HELP, OnHelp)
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

namespace {

// Indexed by m_nChannel, so the order must match the consecutive channel button ids from which
// OnChannel derives that number.
const COLORREF kChannelPens[kCurveChannels] = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};

}  // namespace

CCurvesDlg::CCurvesDlg(CWnd* parent)
    : CAdjustDialog(IDD_CURVES, parent), m_histogram(new HistogramBlock{})
{
    // m_startCurves keeps the curves as loaded, for OnRestore to return to; m_curves is the
    // working copy that the commands edit.
    LoadLastCurves();
    memcpy(m_curves, m_startCurves, sizeof m_curves);
}

CCurvesDlg::~CCurvesDlg()
{
    // Runs however the dialog ended, so curves left by a cancelled dialog are also the next one's
    // start. Grey() can still be asked here because the base class is destroyed later.
    SaveLastCurves();
    delete m_pCurveWnd;
}

std::string CCurvesDlg::LastCurvesPath()
{
    // The call is told MAX_PATH (260), while the buffer has 16 bytes more. Even with the backslash
    // at index 259, "gamma.dat" and its terminator end at index 269 of 276. The zero fill keeps
    // the text terminated.
    char path[MAX_PATH + 16] = "";
    const DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    char* slash = strrchr(path, '\\');
    // Without a usable program path the bare name is returned, which resolves against the current
    // directory.
    if (!n || !slash)
        return "gamma.dat";
    strcpy(slash + 1, "gamma.dat");
    return path;
}

void CCurvesDlg::LoadLastCurves()
{
    CWaitCursor wait;
    for (int c = 0; c < kCurveChannels; ++c)
        IdentityCurve(m_startCurves[c]);
    // A damaged or foreign file gives the identity; the dialog writes it anew at the end.
    const std::vector<uint8_t> bytes = ReadSettingsFile(LastCurvesPath().c_str(), kCurveFileColour);
    ReadCurveFile(bytes.data(), bytes.size(), m_startCurves);
}

void CCurvesDlg::SaveLastCurves() const
{
    CWaitCursor wait;
    // Silent: the next dialog starts from the identity when this cannot be written.
    WriteSettingsFile(LastCurvesPath().c_str(), WriteCurveFile(m_curves, Grey()));
}

// False while there is no processor, so a dialog destroyed without an image still saves its
// curves, as colour ones.
bool CCurvesDlg::Grey() const { return m_pProcessor && m_pProcessor->Kind() == WA_KIND_GRAY; }

BOOL CCurvesDlg::SetImage(WA* image, LPFRG fragment, int degree, ADJUSTNOTIFYPROC notify, COLORPICKPROC pick,
                          CDocEdit* document)
{
    if (!SetSource(image, fragment, degree, notify, document))
        return FALSE;
    m_pfnPick = pick;
    // Fills the counts before the dialog is shown, so automatic range and equalisation have
    // figures to work from at the first click.
    ComputeHistogram();
    return TRUE;
}

void CCurvesDlg::DoDataExchange(CDataExchange* dx)
{
    CHelpDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_ADJUST_PREVIEW, m_bPreview);
}

// Walks the ids from first to last, so they must be consecutive. A pressed id outside the range
// releases every button in it.
void CCurvesDlg::PressOnly(int first, int last, int pressed)
{
    for (int id = first; id <= last; ++id)
        CheckDlgButton(id, id == pressed ? BST_CHECKED : BST_UNCHECKED);
}

BOOL CCurvesDlg::OnInitDialog()
{
    CHelpDialog::OnInitDialog();
    m_nHelpContext = 52;
    const struct {
        int control, icon;
    } icons[] = {
        {IDC_CHANNEL_MASTER, IDI_CHANNEL_MASTER}, {IDC_CHANNEL_RED, IDI_CHANNEL_RED},
        {IDC_CHANNEL_GREEN, IDI_CHANNEL_GREEN},   {IDC_CHANNEL_BLUE, IDI_CHANNEL_BLUE},
        {IDC_CURVE_POINTS, IDI_CURVE_POINTS},     {IDC_CURVE_FREEHAND, IDI_CURVE_FREEHAND},
        {IDC_CURVE_SMOOTH, IDI_CURVE_SMOOTH},     {IDC_CURVE_AUTO, IDI_CURVE_AUTO},
        {IDC_CURVE_EQUALIZE, IDI_CURVE_EQUALIZE}, {IDC_CURVE_HISTOGRAM, IDI_CURVE_HISTOGRAM},
        {IDC_PICK_BLACK, IDI_PICK_BLACK},         {IDC_PICK_GREY, IDI_PICK_GREY},
        {IDC_PICK_WHITE, IDI_PICK_WHITE},
    };
    for (const auto& i : icons) {
        // LR_SHARED leaves the icons to the system, so nothing here destroys them.
        HANDLE icon = ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(i.icon), IMAGE_ICON, 16, 16, LR_SHARED);
        SendDlgItemMessage(i.control, BM_SETIMAGE, IMAGE_ICON, LPARAM(icon));
    }

    // The curve window takes the placeholder's place.
    if (HWND place = ::GetDlgItem(m_hWnd, IDC_CURVE_PLACE)) {
        // The rectangle is read before the placeholder is destroyed and turned from screen into
        // dialog coordinates, its two corners passed as two points.
        RECT r;
        ::GetWindowRect(place, &r);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        ::DestroyWindow(place);
        m_pCurveWnd = new CCurveWnd;
        if (m_pCurveWnd->Create(WS_VISIBLE, r, this, 100)) {
            ::SetWindowContextHelpId(m_pCurveWnd->m_hWnd, 2171143376u);
            // The mode is set before the curve, because SetCurve depends on it: in points mode it
            // fits control points to the table.
            m_pCurveWnd->SetFreehand(m_bFreehand);
            m_pCurveWnd->SetPenColor(kChannelPens[m_nChannel]);
            m_pCurveWnd->SetCurve(Curve(), FALSE);
        } else {
            // The dialog works on without a curve window. Other methods test the pointer for null,
            // and CurveToWindow then previews directly.
            delete m_pCurveWnd;
            m_pCurveWnd = nullptr;
        }
    }
    PressOnly(IDC_CHANNEL_MASTER, IDC_CHANNEL_BLUE, IDC_CHANNEL_MASTER);
    CheckDlgButton(IDC_CURVE_POINTS, BST_CHECKED);
    CheckDlgButton(IDC_CURVE_FREEHAND, BST_UNCHECKED);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_CURVE_SMOOTH), FALSE);
    ::SetDlgItemTextA(m_hWnd, IDC_CURVE_INPUT, "");
    ::SetDlgItemTextA(m_hWnd, IDC_CURVE_OUTPUT, "");
    // A grey image offers no channel choice; with the buttons hidden m_nChannel stays 0, the
    // master curve.
    if (Grey()) {
        for (int id : {IDC_CHANNELS_LABEL, IDC_CHANNEL_MASTER, IDC_CHANNEL_RED, IDC_CHANNEL_GREEN, IDC_CHANNEL_BLUE})
            ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
    }
    return TRUE;
}

// Without a curve window there is nobody to report the change back, so the preview is started from
// here.
void CCurvesDlg::CurveToWindow(BOOL updateNow)
{
    if (m_pCurveWnd)
        m_pCurveWnd->SetCurve(Curve(), updateNow);
    else
        Preview();
}

// Each run reads the backup rows or the saved palette, not the last result, so repeated previews
// do not pile up. The counts are rebuilt from zero whether or not the image is written.
void CCurvesDlg::Pass(bool write)
{
    CAdjustProcessor& p = *m_pProcessor;
    CurveHistogram& counts = m_histogram->counts;
    // counts is a reference to the whole array, so sizeof covers all channels; through a pointer
    // it would clear just a few bytes.
    memset(counts, 0, sizeof counts);
    const int kind = p.Kind();
    const CurveTables tables(m_curves);
    if (kind == WA_KIND_TRUE || kind == WA_KIND_GRAY) {
        // A counting pass walks the same rows but must not change the image, so write-back is off
        // for the walk and the destination is null. It is switched on again after the loop in both
        // cases.
        if (!write)
            p.EnableWriteBack(FALSE);
        BYTE* backup = nullptr;
        int width = 0;
        for (BYTE* live = p.BeginRows(&backup, &width, nullptr, nullptr); live; live = p.NextRow(&backup, nullptr)) {
            if (kind == WA_KIND_TRUE)
                ApplyCurvesTrue(m_curves, tables, backup, write ? live : nullptr, size_t(width), &counts);
            else
                ApplyCurvesGrey(m_curves, backup, write ? live : nullptr, size_t(width), &counts);
        }
        p.EnableWriteBack(TRUE);
        if (write)
            p.Update(FALSE, FALSE);
        return;
    }
    // Other kinds of image are adjusted through their palette: each entry goes through the curves
    // as a row of one pixel, and the pixel indices stay as they are.
    int count = 0;
    const PALETTEENTRY* saved = p.GetSavedPalette(&count);
    if (!saved)
        return;
    PALETTEENTRY mapped[256];
    for (int i = 0; i < count; ++i) {
        // The row functions take blue, green, red, the reverse of PALETTEENTRY, so out[2] goes
        // back as red below. The entry's flags are carried over unchanged.
        const uint8_t in[3] = {saved[i].peBlue, saved[i].peGreen, saved[i].peRed};
        uint8_t out[3];
        ApplyCurvesTrue(m_curves, tables, in, out, 1, &counts);
        mapped[i] = PALETTEENTRY{out[2], out[1], out[0], saved[i].peFlags};
    }
    if (write) {
        // The new palette must be in place before the update, whose first argument is TRUE here
        // and FALSE after a pass over pixel rows.
        p.SetPalette(0, count, mapped);
        p.Update(TRUE, FALSE);
    }
}

void CCurvesDlg::ShowAdjustment() { Pass(true); }

void CCurvesDlg::ComputeHistogram() { Pass(false); }

LRESULT CCurvesDlg::OnCurveChanged(WPARAM, LPARAM table)
{
    // Remembers that the curve changed while in freehand mode; OnPointsMode needs this to decide
    // whether the control points must be fitted anew.
    if (m_bFreehand)
        m_bFreehandEdited = TRUE;
    // A null table means that the current curve stands and just the preview and histogram are
    // refreshed. Otherwise 256 bytes, one channel, are copied.
    if (table)
        memcpy(Curve(), reinterpret_cast<const BYTE*>(table), 256);
    Preview();
    // A preview that writes the image refills the counts on its way; with the preview off a
    // counting pass has to do it before the histogram is shown.
    if (!m_bPreview)
        ComputeHistogram();
    if (m_pCurveWnd)
        m_pCurveWnd->ShowHistogram(m_bHistogram, Counts());
    return 0;
}

LRESULT CCurvesDlg::OnCurvePosition(WPARAM, LPARAM where)
{
    // -1 means no position to show, so both fields are emptied.
    if (where == -1) {
        ::SetDlgItemTextA(m_hWnd, IDC_CURVE_INPUT, "");
        ::SetDlgItemTextA(m_hWnd, IDC_CURVE_OUTPUT, "");
        return 0;
    }
    // The position is the low word, held to the table's last index: a low word of 300 reads entry
    // 255. The output value comes from the table, not from the message.
    const int p = std::min(255, int(where & 0xFFFF));
    char text[16];
    snprintf(text, sizeof text, "%d", p);
    ::SetDlgItemTextA(m_hWnd, IDC_CURVE_INPUT, text);
    snprintf(text, sizeof text, "%d", Curve()[p]);
    ::SetDlgItemTextA(m_hWnd, IDC_CURVE_OUTPUT, text);
    return 0;
}

void CCurvesDlg::OnChannel(UINT id)
{
    // Done before the early return, so that clicking the active channel's button leaves it
    // pressed.
    PressOnly(IDC_CHANNEL_MASTER, IDC_CHANNEL_BLUE, int(id));
    const int channel = int(id) - IDC_CHANNEL_MASTER;
    if (channel == m_nChannel)
        return;
    // Must change before the calls below, since Curve() and Counts() look up the channel through
    // it.
    m_nChannel = channel;
    if (!m_pCurveWnd)
        return;
    m_pCurveWnd->SetPenColor(kChannelPens[channel]);
    m_pCurveWnd->SetCurve(Curve(), channel != 0);
    m_pCurveWnd->ShowHistogram(m_bHistogram, Counts());
}

void CCurvesDlg::OnFreehandMode()
{
    CheckDlgButton(IDC_CURVE_FREEHAND, BST_CHECKED);
    if (m_bFreehand)
        return;
    m_bFreehand = TRUE;
    CheckDlgButton(IDC_CURVE_POINTS, BST_UNCHECKED);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_CURVE_SMOOTH), TRUE);
    if (m_pCurveWnd) {
        m_pCurveWnd->SetFreehand(TRUE);
        m_pCurveWnd->SetCurve(Curve(), FALSE);
    }
    // Cleared last, because a change message arriving during SetCurve would set it through
    // OnCurveChanged.
    m_bFreehandEdited = FALSE;
}

void CCurvesDlg::OnPointsMode()
{
    CheckDlgButton(IDC_CURVE_POINTS, BST_CHECKED);
    if (!m_bFreehand)
        return;
    CheckDlgButton(IDC_CURVE_FREEHAND, BST_UNCHECKED);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_CURVE_SMOOTH), FALSE);
    // Cleared before the window is touched, so a change message caused by the fitting does not
    // count as a freehand edit.
    m_bFreehand = FALSE;
    if (m_pCurveWnd) {
        m_pCurveWnd->SetFreehand(FALSE);
        // A drawn curve gets control points fitted to it; otherwise the points stand.
        if (m_bFreehandEdited)
            m_pCurveWnd->SetCurve(Curve(), FALSE);
        else
            m_pCurveWnd->Invalidate();
    }
    m_bFreehandEdited = FALSE;
}

void CCurvesDlg::OnSmooth()
{
    SmoothCurve(Curve());
    CurveToWindow(FALSE);
}

void CCurvesDlg::OnHistogramButton()
{
    // Reduced to TRUE or FALSE so that the comparison with m_bHistogram holds for any nonzero
    // button state.
    const BOOL shown = IsDlgButtonChecked(IDC_CURVE_HISTOGRAM) ? TRUE : FALSE;
    if (shown == m_bHistogram)
        return;
    m_bHistogram = shown;
    if (m_pCurveWnd)
        m_pCurveWnd->ShowHistogram(m_bHistogram, Counts());
}

void CCurvesDlg::OnAutoRange()
{
    // Uses the counts left by the last pass, and changes the selected channel alone.
    AutoRange(Curve(), Counts());
    CurveToWindow(FALSE);
}

void CCurvesDlg::OnEqualize()
{
    Equalize(Curve(), Counts());
    CurveToWindow(FALSE);
}

void CCurvesDlg::OnReset()
{
    // Resets the selected channel alone, whereas OnRestore brings back all four.
    IdentityCurve(Curve());
    CurveToWindow(TRUE);
}

void CCurvesDlg::OnRestore()
{
    // The window receives just the selected channel; the others reach the image through the next
    // pass, which reads the whole set.
    memcpy(m_curves, m_startCurves, sizeof m_curves);
    CurveToWindow(TRUE);
}

void CCurvesDlg::OnPicker(UINT id)
{
    PressOnly(IDC_PICK_BLACK, IDC_PICK_WHITE, int(id));
    m_nPicker = int(id);
    // While picking, another eyedropper just replaces the tool. Capturing again would overwrite
    // m_hPrevCapture with this dialog.
    if (m_bPicking)
        return;
    // With the capture, the button release over an image window comes to OnLButtonUp here.
    m_hPrevCapture = ::SetCapture(m_hWnd);
    m_hPickCursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(IDC_CURSOR_PICK));
    m_hCursorBefore = ::SetCursor(m_hPickCursor ? m_hPickCursor : ::LoadCursor(nullptr, IDC_CROSS));
    m_bPicking = TRUE;
}

void CCurvesDlg::OnLButtonUp(UINT flags, CPoint pt)
{
    if (m_bPicking) {
        ::SetCursor(m_hCursorBefore);
        if (m_hPrevCapture)
            ::SetCapture(m_hPrevCapture);
        else
            ::ReleaseCapture();
        // The picking state is over before the colour callback runs, so it ends even when no
        // colour is found.
        m_hPrevCapture = nullptr;
        m_bPicking = FALSE;
        // The point is relative to the dialog and may lie outside it; the callback expects screen
        // coordinates.
        POINT screen = {pt.x, pt.y};
        ::ClientToScreen(m_hWnd, &screen);
        COLORREF colour = 0;
        if (m_pfnPick && m_pfnPick(&colour, screen.x, screen.y, m_pDocument)) {
            const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
            // The master curve takes the mean, a colour channel its own byte: for red 90, green
            // 120, blue 30 that is 240 / 3 = 80 for master and 120 for green.
            const int value = m_nChannel == 0 ? (r + g + b) / 3 : m_nChannel == 1 ? r : m_nChannel == 2 ? g : b;
            if (m_nPicker == IDC_PICK_BLACK)
                SetBlackPoint(Curve(), value);
            else if (m_nPicker == IDC_PICK_GREY)
                SetGreyPoint(Curve(), value);
            else
                SetWhitePoint(Curve(), value);
            CurveToWindow(FALSE);
        }
        CheckDlgButton(m_nPicker, BST_UNCHECKED);
    }
    CHelpDialog::OnLButtonUp(flags, pt);
}

void CCurvesDlg::OnLoad()
{
    CString filter;
    filter.LoadString(IDS_GMA_OPEN_FILTER);
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
    if (dlg.DoModal() != IDOK)
        return;
    SettingsFileResult result;
    {
        // The inner block ends the wait cursor before a message box can appear.
        CWaitCursor wait;
        const CString path = dlg.GetPathName();
        const std::vector<uint8_t> bytes = ReadSettingsFile(path, kCurveFileColour);
        result = ReadCurveFile(bytes.data(), bytes.size(), m_curves);
    }
    if (result == SettingsFileResult::Damaged)
        AfxMessageBox(IDS_CURVES_FILE_DAMAGED, MB_OK | MB_ICONEXCLAMATION);
    // Results other than Loaded and Damaged end without a message, and the window keeps the curve
    // it shows.
    if (result != SettingsFileResult::Loaded)
        return;
    CurveToWindow(TRUE);
}

void CCurvesDlg::OnSave()
{
    CString filter, ext;
    filter.LoadString(IDS_GMA_SAVE_FILTER);
    ext.LoadString(IDS_GMA_EXT);
    CFileDialog dlg(FALSE, ext, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
    if (dlg.DoModal() != IDOK)
        return;
    CWaitCursor wait;
    const CString path = dlg.GetPathName();
    // Grey() tells the writer which kind of image the curves belong to, as when saving the last
    // curves.
    if (!WriteSettingsFile(path, WriteCurveFile(m_curves, Grey())))
        AfxMessageBox(IDS_FILE_WRITE_ERROR, MB_OK | MB_ICONEXCLAMATION);
}

void CCurvesDlg::PreviewSwitched()
{
    if (m_bPreview)
        return;
    // With the preview off the counts come from a counting pass, as in OnCurveChanged.
    ComputeHistogram();
    if (m_pCurveWnd)
        m_pCurveWnd->ShowHistogram(m_bHistogram, Counts());
}
