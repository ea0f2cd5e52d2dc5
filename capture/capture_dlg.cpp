// The capture dialog: start-up and settings, the single-instance rule, the paint program's
// window, and Start with everything it sets going.
#include "capture_dlg.h"

#include <shlobj.h>

#include <cstring>
#include <string>

#include "hestra.h"
#include "resource.h"
#include "win/guard.h"
#include "win/owner.h"

namespace {

const char kSection[] = "SETTINGS";

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// The paint program's title text, loaded once from string 120.
CString g_paintSearchText;

// Passed through EnumWindows as its LPARAM. The count includes the asking window itself, so two
// means that another instance is there.
struct SameTitleSearch {
    const char* title;
    HWND self;
    int count;
    HWND other;
};

// Counts the windows with exactly this title (case-sensitive) and stops at the second; the
// other instance's window is the one kept.
BOOL CALLBACK CountSameTitleProc(HWND wnd, LPARAM lp)
{
    return win::Guard(BOOL(FALSE), [&]() -> BOOL {
        auto* s = reinterpret_cast<SameTitleSearch*>(lp);
        char text[256] = "";
        GetWindowTextA(wnd, text, sizeof text);
        if (std::strcmp(text, s->title) != 0)
            return TRUE;
        ++s->count;
        if (wnd != s->self)
            s->other = wnd;
        return s->count < 2;
    });
}

// Every top-level window whose title contains the search text; the last one enumerated wins.
BOOL CALLBACK FindPaintWindowProc(HWND wnd, LPARAM lp)
{
    return win::Guard(BOOL(TRUE), [&]() -> BOOL {
        char title[257] = "";
        GetWindowTextA(wnd, title, 256);
        // The search text must be loaded before the enumeration starts, which FindPaintWindow
        // does; while it is empty no window matches.
        if (olvex::TitleNamesPaintProgram(title, g_paintSearchText))
            *reinterpret_cast<HWND*>(lp) = wnd;
        return TRUE;
    });
}

std::string TempFolder()
{
    char folder[MAX_PATH + 1] = "";
    // GetTempPathA returns 0 on failure and the needed length when the buffer is too small, so
    // both cases end in an empty string.
    DWORD n = GetTempPathA(sizeof folder, folder);
    return n && n <= MAX_PATH ? olvex::AsFolderPrefix(folder) : std::string();
}

// The shell allocates item lists with the COM task allocator, so they go back through
// CoTaskMemFree and not through delete.
struct FreeItemList {
    void operator()(LPITEMIDLIST list) const noexcept { CoTaskMemFree(list); }
};
using ItemList = win::Owner<LPITEMIDLIST, FreeItemList>;

// The controls locked while a capture runs. The Start button stays out because it also serves as
// Stop, and the two labels beside the period are left to EnablePeriod.
const int kSettingsControls[] = {IDC_SOURCE, IDC_INCCURSOR, IDC_METHOD, IDC_PERIOD, IDC_PERIOD_SPIN, IDC_HOTKEY,
                                 IDC_USESHIFT, IDC_USEALT, IDC_USECTRL, IDC_SAVEAS, IDC_SAVEIN, IDC_FOLDER};

}  // namespace

// The two ON_MESSAGE entries are where hot keys and finished picks enter the dialog. The method
// list has two entries: the selection change updates the period controls, the close-up shows the
// hint.
BEGIN_MESSAGE_MAP(CCaptureDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_MESSAGE(WM_CAPTURE_HOTKEY, OnHookHotKey)
    ON_MESSAGE(WM_CAPTURE_SELECTED, OnHookSelection)
    ON_CBN_SELCHANGE(IDC_METHOD, OnMethodChanged)
    ON_BN_CLICKED(IDC_SAVEIN, OnSaveIn)
    ON_CBN_DROPDOWN(IDC_SAVEAS, OnSaveAsDropDown)
    ON_BN_CLICKED(IDC_HELPBUTTON, OnHelpButton)
    ON_CBN_CLOSEUP(IDC_SOURCE, OnSourceCloseUp)
    ON_BN_CLICKED(IDC_INCCURSOR, OnCursorClicked)
    ON_CBN_CLOSEUP(IDC_METHOD, OnMethodCloseUp)
    ON_EN_CHANGE(IDC_PERIOD, OnPeriodChanged)
    ON_CBN_CLOSEUP(IDC_HOTKEY, OnHotKeyHint)
    ON_BN_CLICKED(IDC_USEALT, OnHotKeyHint)
    ON_BN_CLICKED(IDC_USECTRL, OnHotKeyHint)
    ON_BN_CLICKED(IDC_USESHIFT, OnHotKeyHint)
    ON_CBN_CLOSEUP(IDC_SAVEAS, OnSaveAsCloseUp)
END_MESSAGE_MAP()

CCaptureDlg::CCaptureDlg(CWnd* parent) : CDialog(IDD_OLVEX_DIALOG, parent)
{
    m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
    // hestra.dll from the program's own folder; a failure is told only when Start needs it.
    char path[MAX_PATH] = "";
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    // A length equal to the buffer size means that the path was cut, and it is then treated as no
    // path at all.
    std::string folder(path, n < sizeof path ? n : 0);
    size_t slash = folder.find_last_of("\\/");
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    m_hookLibrary = win::Module::Load((folder + "hestra.dll").c_str());
    m_compVars.cbSize = sizeof m_compVars;
}

CCaptureDlg::~CCaptureDlg()
{
    // Hooks outlive no dialog: they name the library about to go.
    m_keyboardHook.reset();
    m_mouseHook.reset();
    CloseMovie();
}

// UpdateData(TRUE) runs this from controls to members and UpdateData(FALSE) the other way. Order
// matters: the range check has to follow the exchange of the period directly, and a period that
// fails it ends the exchange, leaving the fields below it unread.
void CCaptureDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SAVEAS, m_cbSaveAs);
    DDX_Control(dx, IDC_PERIOD_SPIN, m_spinPeriod);
    DDX_Text(dx, IDC_FOLDER, m_strFolder);
    DDX_CBIndex(dx, IDC_METHOD, m_nMethod);
    DDX_Check(dx, IDC_INCCURSOR, m_bIncludeCursor);
    DDX_CBIndex(dx, IDC_HOTKEY, m_nHotKey);
    DDX_CBIndex(dx, IDC_SAVEAS, m_nSaveAs);
    DDX_Text(dx, IDC_PERIOD, m_nPeriod);
    DDV_MinMaxInt(dx, m_nPeriod, olvex::kSpf.low, olvex::kSpf.high);
    DDX_Text(dx, IDC_STATUS, m_strStatus);
    DDX_Check(dx, IDC_USEALT, m_bUseAlt);
    DDX_Check(dx, IDC_USECTRL, m_bUseCtrl);
    DDX_Check(dx, IDC_USESHIFT, m_bUseShift);
    DDX_CBIndex(dx, IDC_SOURCE, m_nSource);
}

// ---- start-up ------------------------------------------------------------------------

bool CCaptureDlg::OtherInstanceTakesOver()
{
    char title[256] = "";
    ::GetWindowTextA(m_hWnd, title, sizeof title);
    // The title is taken from the live window, so this has to run before anything changes the
    // caption of either instance.
    SameTitleSearch s{title, m_hWnd, 0, nullptr};
    EnumWindows(CountSameTitleProc, reinterpret_cast<LPARAM>(&s));
    if (s.count < 2 || !s.other)
        return false;
    ::SendMessageA(s.other, WM_SYSCOMMAND, SC_RESTORE, 0);
    ::SetForegroundWindow(s.other);
    ::SetFocus(s.other);
    return true;
}

bool CCaptureDlg::FindPaintWindow()
{
    g_paintSearchText.LoadString(IDS_PAINT_TITLE);
    HWND found = nullptr;
    EnumWindows(FindPaintWindowProc, reinterpret_cast<LPARAM>(&found));
    // Stored even when nothing was found, so a handle from an earlier search does not outlive its
    // window here.
    m_hPaintWnd = found;
    return found != nullptr;
}

void CCaptureDlg::ReadSettings()
{
    CWinApp* app = AfxGetApp();
    m_strFolder = app->GetProfileString(kSection, "DEFPATH", "");
    if (m_strFolder.IsEmpty())
        m_strFolder = TempFolder().c_str();
    auto read = [&](const olvex::IntSetting& s) {
        // GetProfileInt returns an unsigned number. The cast turns a stored 0xFFFFFFFF back into
        // -1, which lies below the range and gives the default.
        return olvex::SettingValue(s, static_cast<int>(app->GetProfileInt(kSection, s.key, s.fallback)));
    };
    m_nMethod = read(olvex::kHow);
    m_bIncludeCursor = read(olvex::kIncCursor);
    m_nHotKey = read(olvex::kMainHot);
    m_bUseAlt = read(olvex::kUseAlt);
    m_bUseCtrl = read(olvex::kUseCtrl);
    m_bUseShift = read(olvex::kUseShift);
    m_nSaveAs = read(olvex::kSaveAs);
    m_nPeriod = read(olvex::kSpf);
    m_nSource = read(olvex::kWhat);
    // Sending to the paint program needs its window, so the choice falls back to bitmaps. This is
    // why FindPaintWindow has to run before ReadSettings.
    if (m_nSaveAs > 1 && !m_hPaintWnd)
        m_nSaveAs = 0;
}

// Uses the same keys as ReadSettings. StartCapture calls it after its UpdateData, so the values
// written are those the capture runs with.
void CCaptureDlg::WriteSettings()
{
    CWinApp* app = AfxGetApp();
    app->WriteProfileString(kSection, "DEFPATH", m_strFolder);
    app->WriteProfileInt(kSection, olvex::kHow.key, m_nMethod);
    app->WriteProfileInt(kSection, olvex::kIncCursor.key, m_bIncludeCursor);
    app->WriteProfileInt(kSection, olvex::kMainHot.key, m_nHotKey);
    app->WriteProfileInt(kSection, olvex::kUseAlt.key, m_bUseAlt);
    app->WriteProfileInt(kSection, olvex::kUseCtrl.key, m_bUseCtrl);
    app->WriteProfileInt(kSection, olvex::kUseShift.key, m_bUseShift);
    app->WriteProfileInt(kSection, olvex::kSaveAs.key, m_nSaveAs);
    app->WriteProfileInt(kSection, olvex::kSpf.key, m_nPeriod);
    app->WriteProfileInt(kSection, olvex::kWhat.key, m_nSource);
}

BOOL CCaptureDlg::OnInitDialog()
{
    if (OtherInstanceTakesOver()) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // These three steps come before the base class call because that call copies the members into
    // the controls; values set later would not show.
    FindPaintWindow();
    ReadSettings();
    m_strStatus.LoadString(IDS_SELECT_SOURCE);
    CDialog::OnInitDialog();
    // The exchange above could not select a third entry that was not in the list yet, so it is
    // added and selected here. The member is set along with it to keep both in step.
    if (m_hPaintWnd && m_cbSaveAs.GetCount() < 3) {
        CString send;
        send.LoadString(IDS_SEND_TO_PAINT);
        m_cbSaveAs.AddString(send);
        m_cbSaveAs.SetCurSel(2);
        m_nSaveAs = 2;
    }
    EnablePeriod();
    m_spinPeriod.SetRange32(olvex::kSpf.low, olvex::kSpf.high);
    // With FALSE the call gives this window its own copy of the system menu, so the additions do
    // not reach other windows.
    if (CMenu* menu = GetSystemMenu(FALSE)) {
        CString about;
        if (about.LoadString(IDS_ABOUTBOX) && !about.IsEmpty()) {
            menu->AppendMenu(MF_SEPARATOR);
            menu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
        }
    }
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    AVIFileInit();
    // GetVersion has its top bit clear on the NT family. The flag decides between the low-level
    // hooks and the ordinary ones wherever a hook procedure is looked up or installed.
    m_bNT = (GetVersion() & 0x80000000u) == 0;
    // Filling the period field during start-up already sends change notices. Until this is set,
    // OnPeriodChanged ignores them and the opening status text stays.
    m_bReady = true;
    return TRUE;
}

// ---- settings controls and hints ------------------------------------------------------

void CCaptureDlg::EnablePeriod()
{
    const BOOL periodical = m_nMethod != 0;
    for (int id : {IDC_EVERY, IDC_SEC, IDC_PERIOD, IDC_PERIOD_SPIN})
        ::EnableWindow(::GetDlgItem(m_hWnd, id), periodical);
}

void CCaptureDlg::EnableSettings(BOOL enable)
{
    for (int id : kSettingsControls)
        ::EnableWindow(::GetDlgItem(m_hWnd, id), enable);
    // The loop has just enabled the period field and its spin button too; with the hot key method
    // they have to be turned off again.
    if (enable)
        EnablePeriod();
}

void CCaptureDlg::SetStatusText(const CString& text)
{
    // The status is part of the data exchange, so the member must follow the control. Otherwise
    // the next UpdateData(FALSE) would bring back an older text.
    m_strStatus = text;
    SetDlgItemText(IDC_STATUS, m_strStatus);
}

void CCaptureDlg::SetStatus(UINT stringId)
{
    CString text;
    text.LoadString(stringId);
    SetStatusText(text);
}

void CCaptureDlg::OnMethodChanged()
{
    // The method is exchanged before the period, so m_nMethod is current for EnablePeriod even
    // when the period typed so far is out of range.
    UpdateData(TRUE);
    EnablePeriod();
}

void CCaptureDlg::OnSourceCloseUp() { SetStatus(IDS_HINT_SOURCE); }
void CCaptureDlg::OnCursorClicked() { SetStatus(IDS_HINT_CURSOR); }

void CCaptureDlg::OnMethodCloseUp()
{
    // Asks the list itself, because m_nMethod changes only when data is exchanged and may still
    // hold the former choice.
    const int current = int(::SendDlgItemMessageA(m_hWnd, IDC_METHOD, CB_GETCURSEL, 0, 0));
    SetStatus(current == 0 ? IDS_HINT_HOTKEY_METHOD : IDS_HINT_PERIODICAL);
}

void CCaptureDlg::OnPeriodChanged()
{
    if (m_bReady)
        SetStatus(IDS_HINT_PERIOD);
}

void CCaptureDlg::OnHotKeyHint() { SetStatus(IDS_HINT_HOTKEY); }
void CCaptureDlg::OnSaveAsCloseUp() { SetStatus(IDS_HINT_OUTPUT); }

void CCaptureDlg::OnSaveAsDropDown()
{
    // The paint program may have started or ended since the last look, so the third entry is
    // brought up to date whenever the list opens.
    if (FindPaintWindow()) {
        if (m_cbSaveAs.GetCount() <= 2) {
            CString send;
            send.LoadString(IDS_SEND_TO_PAINT);
            m_cbSaveAs.AddString(send);
        }
    } else if (m_cbSaveAs.GetCount() > 2) {
        // The list must keep a choice: the gone entry's place goes to the bitmaps.
        const bool wasChosen = m_cbSaveAs.GetCurSel() == 2;
        m_cbSaveAs.DeleteString(2);
        if (wasChosen)
            m_cbSaveAs.SetCurSel(0);
    }
}

void CCaptureDlg::OnSaveIn()
{
    // Takes in what the user has set so far. The UpdateData(FALSE) at the end writes every field
    // back and would otherwise undo those changes.
    if (!UpdateData(TRUE))
        return;
    char chosen[MAX_PATH] = "";
    BROWSEINFOA bi{};
    bi.hwndOwner = m_hWnd;
    bi.pszDisplayName = chosen;
    bi.lpszTitle = "";
    ItemList list(SHBrowseForFolderA(&bi));
    if (!list)
        return;
    char path[MAX_PATH] = "";
    // Fails for shell folders without a place in the file system; the old folder is then kept.
    if (!SHGetPathFromIDListA(list.get(), path))
        return;
    // "D:\Shots" becomes "D:\Shots\", while a drive root such as "C:\" already ends in a backslash
    // and stays as it is.
    m_strFolder = olvex::AsFolderPrefix(path).c_str();
    UpdateData(FALSE);
    SetStatus(IDS_HINT_START);
}

void CCaptureDlg::OnHelpButton() { AfxGetApp()->WinHelp(0x20000 + IDD_OLVEX_DIALOG, HELP_CONTEXT); }

// ---- system menu, icon, end ------------------------------------------------------------

void CCaptureDlg::OnSysCommand(UINT id, LPARAM lp)
{
    // Windows uses the low four bits of a system command for itself, so they are masked off before
    // the comparison.
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CDialog about(IDD_ABOUTBOX, this);
        about.DoModal();
        return;
    }
    CDialog::OnSysCommand(id, lp);
}

void CCaptureDlg::OnPaint()
{
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, WPARAM(dc.GetSafeHdc()), 0);
    CRect client;
    GetClientRect(&client);
    // Centres the icon, rounding half pixels up: a client width of 35 with a 32-pixel icon gives x
    // = 2.
    const int x = (client.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2;
    ::DrawIcon(dc.GetSafeHdc(), x, y, m_hIcon);
}

HCURSOR CCaptureDlg::OnQueryDragIcon() { return HCURSOR(m_hIcon); }

void CCaptureDlg::OnDestroy()
{
    CDialog::OnDestroy();
    AVIFileExit();
}

// ---- Start and Stop --------------------------------------------------------------------

void CCaptureDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_bRunning) {
        StopCapture();
        return;
    }
    // Both exports are looked up before anything is locked or started, so a missing library leaves
    // the dialog as it was. The names have to match those StartCapture asks for.
    if (!HookExport("SetMyHookParams") || !HookExport(m_bNT ? "KeyboardProcLL" : "KeyboardProc")) {
        AfxMessageBox(IDS_NO_HOOK_LIBRARY, MB_OK | MB_ICONSTOP);
        return;
    }
    EnableSettings(FALSE);
    // Only a movie needs a compressor. The settings are already locked while the chooser is open,
    // so leaving it without a choice has to unlock them.
    if (m_nSaveAs == 1 && !ChooseCompressor()) {
        EnableSettings(TRUE);
        return;
    }
    SetStatusText(CString());
    StartCapture();
}

void CCaptureDlg::OnCancel()
{
    StopCapture();
    EndDialog(IDCANCEL);
}

bool CCaptureDlg::ChooseCompressor()
{
    HDC screen = ::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (!screen)
        return false;
    // Window and area sources ask for one pixel more each way: a 1920 x 1080 screen is offered to
    // the compressor as 1921 x 1081.
    const bool framed = m_nSource != 0;
    BITMAPINFOHEADER in{};
    in.biSize = sizeof in;
    in.biWidth = GetDeviceCaps(screen, HORZRES) + (framed ? 1 : 0);
    in.biHeight = GetDeviceCaps(screen, VERTRES) + (framed ? 1 : 0);
    in.biPlanes = 1;
    // Bits per pixel times planes is the display's full depth. A 16-bit or 32-bit display is
    // therefore described as 24 bits, the depth its captures get.
    in.biBitCount = WORD(olvex::CaptureDepth(GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES)));
    in.biCompression = BI_RGB;
    // The same row padding as in MakeCaptureLayout: 1921 pixels at 24 bits take 5764 bytes a row,
    // so 1081 rows take 6230884.
    in.biSizeImage = DWORD((in.biWidth * in.biBitCount + 31) / 32 * 4 * in.biHeight);
    in.biXPelsPerMeter = olvex::PixelsPerMetre(GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, HORZSIZE));
    in.biYPelsPerMeter = olvex::PixelsPerMetre(GetDeviceCaps(screen, VERTRES), GetDeviceCaps(screen, VERTSIZE));
    ::DeleteDC(screen);
    // Whatever an earlier choice left is given back before the state is cleared.
    CloseMovie();
    memset(&m_compVars, 0, sizeof m_compVars);
    m_compVars.cbSize = sizeof m_compVars;
    return ICCompressorChoose(m_hWnd, ICMF_CHOOSE_DATARATE | ICMF_CHOOSE_KEYFRAME, &in, nullptr, &m_compVars,
                              nullptr) != FALSE;
}

void CCaptureDlg::StartCapture()
{
    UpdateData(TRUE);
    SetDlgItemText(IDOK, LoadText(IDS_STOP));
    // Set before the hook is installed, because OnHookHotKey drops whatever arrives while this is
    // false.
    m_bRunning = TRUE;
    Minimize();
    WriteSettings();
    auto setParams = reinterpret_cast<SetMyHookParamsFn>(HookExport("SetMyHookParams"));
    auto keyboard = reinterpret_cast<HOOKPROC>(HookExport(m_bNT ? "KeyboardProcLL" : "KeyboardProc"));
    // The library has to know the window and the key combination before the hook goes in, so that
    // the first key press is judged by the current settings. Shift comes before Ctrl in this call.
    if (setParams)
        setParams(m_hWnd, m_bUseAlt, m_bUseShift, m_bUseCtrl, m_nHotKey);
    // Thread 0 makes the hook see keys from every program on the desktop, which is needed as the
    // dialog is minimized by now.
    if (keyboard)
        m_keyboardHook.reset(SetWindowsHookExA(m_bNT ? WH_KEYBOARD_LL : WH_KEYBOARD, keyboard, m_hookLibrary.get(), 0));
    m_nCaptureCount = 0;
    // FindFreeFileNumber has already restored the window and told the user, so only the hook and
    // the running state are left to undo.
    if (!FindFreeFileNumber())
        StopCapture();
}

// May be called when nothing runs, as OnCancel does: the first part is then skipped and the rest
// can be repeated without harm.
void CCaptureDlg::StopCapture()
{
    if (m_bRunning) {
        SetDlgItemText(IDOK, LoadText(IDS_START));
        m_bRunning = FALSE;
        m_keyboardHook.reset();
        if (m_bTimerRunning) {
            KillTimer(kTimerId);
            m_bTimerRunning = FALSE;
        }
        m_mouseHook.reset();
    }
    // Whatever stopped the capture, the settings can be changed again.
    if (m_hWnd)
        EnableSettings(TRUE);
    if (m_nSaveAs == 1)
        CloseMovie();
}

bool CCaptureDlg::FindFreeFileNumber()
{
    const char* extension = m_nSaveAs == 1 ? ".AVI" : m_nSaveAs == 0 ? ".BMP" : "";
    const std::string folder = static_cast<const char*>(m_strFolder);
    const int n = olvex::FirstFreeNumber([&](int number) {
        // A folder of that name counts as taken too. Any failed lookup counts as free, so a target
        // folder that does not exist gives number 0.
        return GetFileAttributesA(olvex::CaptureFileName(folder, number, extension).c_str()) != INVALID_FILE_ATTRIBUTES;
    });
    if (n >= 0) {
        m_nFileNumber = n;
        // Makes the next hot key choose a source instead of adding a frame.
        if (m_nSaveAs == 1)
            m_bNewMovie = TRUE;
        return true;
    }
    Restore();
    AfxMessageBox(IDS_TOO_MANY_FILES);
    return false;
}

void CCaptureDlg::Fail(UINT stringId)
{
    // Stopping comes first because the message box handles messages while it is open, and a
    // running timer would go on capturing behind it.
    StopCapture();
    Restore();
    AfxMessageBox(stringId);
}

// ---- hot key, pick and timer ----------------------------------------------------------

LRESULT CCaptureDlg::OnHookHotKey(WPARAM, LPARAM)
{
    // A message already on its way when the hook was removed can still arrive after the stop.
    if (!m_bRunning)
        return 0;
    // With the periodical method the hot key is a switch: the first press leads to a pick and
    // starts the timer, the next one ends the run and brings the dialog back.
    if (m_nMethod == 1 && m_bTimerRunning) {
        StopCapture();
        Restore();
        return 0;
    }
    // Bitmaps and the paint program choose the source anew at every hot key. A movie does so only
    // while it is new; later presses reuse the source already chosen, as its frames must keep one
    // size.
    if (m_nSaveAs != 1 || m_bNewMovie)
        SelectSource();
    else
        CaptureNow();
    return 0;
}

void CCaptureDlg::SelectSource()
{
    // The full screen needs no pick, so the message a finished pick would bring is sent at once.
    // The timer and the capture then take the same path for every source.
    if (m_nSource == 0) {
        SendMessage(WM_CAPTURE_SELECTED, 0, 0);
        return;
    }
    auto setParams = reinterpret_cast<SetMyMouseHookParamsFn>(HookExport("SetMyMouseHookParams"));
    auto mouse = reinterpret_cast<HOOKPROC>(HookExport(m_bNT ? "MouseProcLL" : "MouseProc"));
    if (!setParams || !mouse)
        return;
    // A second hot key during a pick starts the pick again with one hook.
    m_mouseHook.reset();
    // Tells the library what to pick, 0 for a window and 1 for an area, before the hook can see a
    // click.
    setParams(m_hWnd, m_nSource == 1 ? 0 : 1);
    m_mouseHook.reset(SetWindowsHookExA(m_bNT ? WH_MOUSE_LL : WH_MOUSE, mouse, m_hookLibrary.get(), 0));
}

LRESULT CCaptureDlg::OnHookSelection(WPARAM wp, LPARAM lp)
{
    if (!m_bRunning)
        return 0;
    // The timer starts with the first selection, and the CaptureNow below takes the first picture
    // without waiting. A period of 5 gives 5000 ms; the longest, 999 seconds, still fits. If the
    // selection turns out bad, Fail stops the timer again.
    if (m_nMethod == 1 && !m_bTimerRunning) {
        m_bTimerRunning = TRUE;
        SetTimer(kTimerId, UINT(m_nPeriod) * 1000u, nullptr);
    }
    if (m_hookLibrary)
        m_mouseHook.reset();
    // What the message carries depends on the source: a window handle in wp for 1, packed corners
    // in both parameters for 2, and nothing that is read for the full screen.
    switch (m_nSource) {
    case 1:
        m_hPickedWnd = reinterpret_cast<HWND>(wp);
        // The window can close between the click and this message.
        if (!::IsWindow(m_hPickedWnd)) {
            Fail(IDS_WINDOW_GONE);
            return 0;
        }
        break;
    case 2:
        m_picked = olvex::AreaFromPick(uint32_t(wp), uint32_t(lp));
        // A band without width or height, as from (40, 40) to (40, 90), leaves nothing to capture
        // and ends the run.
        if (m_picked.Empty()) {
            Fail(IDS_AREA_EMPTY);
            return 0;
        }
        break;
    default:
        break;
    }
    CaptureNow();
    return 1;
}

void CCaptureDlg::OnTimer(UINT_PTR id)
{
    // KillTimer does not remove a timer message that is already queued, so a late one is caught by
    // the running check.
    if (id == kTimerId && m_bRunning && m_nMethod == 1)
        CaptureNow();
    CDialog::OnTimer(id);
}
