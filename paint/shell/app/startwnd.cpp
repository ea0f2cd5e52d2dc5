// The splash picture, the Select interface dialog and the Tip of the Day.
#include "startwnd.h"

#include <direct.h>

#include <string>

#include "app_rules.h"
#include "dravel_res.h"
#include "image_helpers.h"
#include "launch.h"
#include "win/gdi.h"

// ---- splash ----

namespace {
// Shows a splash popup, asks for an interface level and steps through a file of tips. The splash
// lives in one global pointer: ShowSplashScreen fills it, a key or mouse press seen by
// PreTranslateAppMessage destroys the window, and the destructor clears the pointer.
// ShowSplashScreen does nothing unless EnableSplashScreen has been called with TRUE first. The tip
// dialog opens its file in the constructor, reads one tip per step, and keeps the file position,
// file stamp and start-up choice in the profile for the next run.
BOOL g_splashEnabled = FALSE;
CSplashWnd* g_splash = nullptr;
}  // namespace

BEGIN_MESSAGE_MAP(CSplashWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
END_MESSAGE_MAP()

void CSplashWnd::EnableSplashScreen(BOOL enable) { g_splashEnabled = enable; }
CSplashWnd* CSplashWnd::Current() { return g_splash; }

void CSplashWnd::ShowSplashScreen(CWnd* parent)
{
    // A splash that is already up is kept, so there is at most one.
    if (!g_splashEnabled || g_splash)
        return;
    auto* splash = new CSplashWnd;
    g_splash = splash;
    if (!splash->CreateSplash(parent)) {
        g_splash = nullptr;
        delete splash;
        return;
    }
    // Paints the picture now instead of waiting for a message loop to deliver WM_PAINT.
    splash->UpdateWindow();
}

BOOL CSplashWnd::CreateSplash(CWnd* parent)
{
    m_hBitmap = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_SPLASH));
    if (!m_hBitmap)
        return FALSE;
    // The window takes the bitmap's size: a 400 by 300 picture makes a 400 by 300 popup, which
    // OnCreate then centres.
    BITMAP info{};
    ::GetObjectA(m_hBitmap, sizeof info, &info);
    LPCSTR cls = AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW));
    return CreateEx(0, cls, nullptr, WS_POPUP | WS_VISIBLE, 0, 0, info.bmWidth, info.bmHeight, FwHwnd(parent),
                    nullptr);
}

CSplashWnd::~CSplashWnd()
{
    if (g_splash == this)
        g_splash = nullptr;
    if (m_hBitmap)
        ::DeleteObject(m_hBitmap);
}

int CSplashWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    CenterWindow();
    return 0;
}

void CSplashWnd::OnPaint()
{
    CPaintDC dc(this);
    BITMAP info{};
    ::GetObjectA(m_hBitmap, sizeof info, &info);
    DrawBitmap(dc.m_hDC, 0, 0, info.bmWidth, info.bmHeight, m_hBitmap);
}

BOOL CSplashWnd::PreTranslateAppMessage(MSG* msg)
{
    if (!g_splash)
        return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN: case WM_NCRBUTTONDOWN: case WM_NCMBUTTONDOWN:
        HideSplashScreen();
        // TRUE marks the message as used up, so the press that closes the splash does not also act
        // on the window below.
        return TRUE;
    }
    return FALSE;
}

void CSplashWnd::HideSplashScreen()
{
    // DestroyWindow ends in PostNcDestroy, which deletes the object, and the destructor sets
    // g_splash to null; the object must not be touched after this call.
    if (g_splash)
        g_splash->DestroyWindow();
    if (CWnd* main = AfxGetMainWnd())
        main->UpdateWindow();
}

// ---- Select interface ----

CSelectInterfaceDlg::CSelectInterfaceDlg(CWnd* parent) : CDialog(IDD_SELECT_INTERFACE, parent) {}

BOOL CSelectInterfaceDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnSimple.SubclassDlgItem(IDC_LEVEL_SIMPLE, this);
    m_btnMedium.SubclassDlgItem(IDC_LEVEL_MEDIUM, this);
    m_btnPro.SubclassDlgItem(IDC_LEVEL_PRO, this);
    const UINT icons[3] = {IDI_LEVEL_SIMPLE, IDI_LEVEL_MEDIUM, IDI_LEVEL_PRO};
    CButton* buttons[3] = {&m_btnSimple, &m_btnMedium, &m_btnPro};
    for (int i = 0; i < 3; ++i)
        buttons[i]->SendMessage(BM_SETIMAGE, IMAGE_ICON,
                                LPARAM(::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(icons[i]))));
    // A level outside 0 to 2, say 7, falls back to 0. The sum below needs consecutive radio button
    // ids: level 2 checks IDC_LEVEL_SIMPLE + 2, which has to be IDC_LEVEL_PRO.
    int level = m_nLevel >= 0 && m_nLevel <= 2 ? m_nLevel : 0;
    CheckRadioButton(IDC_LEVEL_SIMPLE, IDC_LEVEL_PRO, IDC_LEVEL_SIMPLE + level);
    if (!m_bShowNote)
        if (CWnd* note = GetDlgItem(IDC_LEVEL_NOTE))
            note->ShowWindow(SW_HIDE);
    return TRUE;
}

void CSelectInterfaceDlg::OnOK()
{
    // The result is 0 when no button is checked, and m_nLevel then keeps its value.
    int checked = GetCheckedRadioButton(IDC_LEVEL_SIMPLE, IDC_LEVEL_PRO);
    if (checked)
        m_nLevel = checked - IDC_LEVEL_SIMPLE;
    EndDialog(IDOK);
}

// ---- Tip of the Day ----

BEGIN_MESSAGE_MAP(CTipDlg, CDialog)
    ON_BN_CLICKED(IDC_TIP_NEXT, OnNextTip)
    ON_WM_PAINT()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CTipDlg::CTipDlg(CWnd* parent) : CDialog(IDD_TIP, parent)
{
    CWinApp* app = AfxGetApp();
    // The profile stores the opposite of the check box, so a missing entry reads as 0 and leaves
    // the tips switched on.
    m_bStartup = !app->GetProfileInt("Tip", "StartUp", 0);
    long position = long(app->GetProfileInt("Tip", "FilePos", 0));
    std::string folder = ProgramFolder();
    _chdir(folder.c_str());
    std::string path = folder + "tips.txt";
    // Binary: positions from ftell must be usable by fseek whatever the line ends are.
    m_pStream = fopen(path.c_str(), "rb");
    if (!m_pStream) {
        m_strTip.LoadString(IDS_NO_TIPS_FILE);
        return;
    }
    std::string stamp = FileTimeStamp(path.c_str());
    CString stored = app->GetProfileString("Tip", "TimeStamp", "");
    // A position saved for another version of the tip file could fall in the middle of a tip, so a
    // changed stamp restarts reading at 0.
    if (stamp != stored.GetString()) {
        app->WriteProfileString("Tip", "TimeStamp", stamp.c_str());
        position = 0;
    }
    if (fseek(m_pStream, position, SEEK_SET) != 0) {
        AfxMessageBox(IDS_TIPS_TROUBLE);
        return;
    }
    GetNextTipString(m_strTip);
}

CTipDlg::~CTipDlg()
{
    if (m_pStream) {
        // The position lies after the last tip read, so the next dialog goes on with the following
        // one.
        AfxGetApp()->WriteProfileInt("Tip", "FilePos", int(ftell(m_pStream)));
        fclose(m_pStream);
    }
}

void CTipDlg::GetNextTipString(CString& out)
{
    std::string tip;
    BOOL rewindFailed = FALSE;
    ReadNextTip(m_pStream, tip, &rewindFailed);
    if (rewindFailed)
        AfxMessageBox(IDS_TIPS_TROUBLE);
    out = tip.c_str();
}

void CTipDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_TIP_STARTUP, m_bStartup);
    DDX_Text(dx, IDC_TIP_TEXT, m_strTip);
}

BOOL CTipDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // OnNextTip needs an open m_pStream, so its button is switched off when the tip file could not
    // be opened.
    if (!m_pStream)
        if (CWnd* next = GetDlgItem(IDC_TIP_NEXT))
            next->EnableWindow(FALSE);
    return TRUE;
}

void CTipDlg::OnNextTip()
{
    GetNextTipString(m_strTip);
    UpdateData(FALSE);
}

HBRUSH CTipDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind)
{
    // White matches the picture area that OnPaint fills. A stock brush needs no deleting.
    if (wnd && wnd->GetDlgCtrlID() == IDC_TIP_TEXT)
        return HBRUSH(::GetStockObject(WHITE_BRUSH));
    return CDialog::OnCtlColor(dc, wnd, kind);
}

void CTipDlg::OnPaint()
{
    CPaintDC paint(this);
    HDC dc = paint.m_hDC;
    RECT r;
    // The picture control only marks a place: its screen rectangle, mapped to dialog coordinates,
    // says where to paint.
    HWND frame = ::GetDlgItem(m_hWnd, IDC_TIP_PICTURE);
    ::GetWindowRect(frame, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    ::FillRect(dc, &r, HBRUSH(::GetStockObject(WHITE_BRUSH)));
    win::GdiObject<HBITMAP> bulb(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_TIP_BULB)));
    if (bulb) {
        BITMAP info{};
        ::GetObjectA(bulb, sizeof info, &info);
        DrawBitmap(dc, r.left, r.top, r.right - r.left, info.bmHeight, bulb);
        CString text;
        text.LoadString(IDS_DID_YOU_KNOW);
        // The heading starts at the right edge of the bulb and is centred on the bulb's height.
        RECT line{r.left + info.bmWidth, r.top, r.right, r.top + info.bmHeight};
        ::DrawTextA(dc, text.GetString(), -1, &line, DT_SINGLELINE | DT_VCENTER);
    }
}

void CTipDlg::OnOK()
{
    // The base call copies the check box into m_bStartup, so the profile must be written after it.
    CDialog::OnOK();
    AfxGetApp()->WriteProfileInt("Tip", "StartUp", m_bStartup ? 0 : 1);
}
