// dravel's application object: start-up, exit, opening images as documents, the progress
// box and the edge hiding degree.
#include "app.h"

#include <cstring>

#include "app_rules.h"
#include "app_services.h"
#include "bars.h"
#include "dravel_res.h"
#include "image_helpers.h"
#include "launch.h"
#include "lumbro.h"
#include "mainfrm.h"
#include "plugin.h"
#include "qdtmb.h"
#include "qdwa.h"
#include "qdxform.h"
#include "quend_child_frm.h"
#include "startwnd.h"
#include "toolrun.h"
#include "win/gdi.h"
#include "win/global_block.h"
#include "win/guard.h"
#include "wndclasses.h"
#include "dirudapv.h"
#include "zenbor_doc.h"
#include "zenbor_view.h"

// Start-up points the profile at a settings file, reads it, builds the frame and tool site and
// then runs the command line; exit gives the resources back and writes the settings. An image goes
// from CheckAlreadyOpen through LoadImageWithProgress to MakeDocument, which gets a document from
// the template and leaves SetupLoadedDocument to put the image in and size the window. The image's
// reference travels along that path, and a step that cannot go on releases it. Progress reports
// from loading end in ShowProgress, which keeps its single box in file-level variables.
CZenborApp* TheApp() { return dynamic_cast<CZenborApp*>(AfxGetApp()); }

CZenborApp::CZenborApp() = default;

CZenborApp::~CZenborApp()
{
    // The profile name points into this object, not at memory the framework allocated.
    if (m_pszProfileName == m_szIniPath)
        m_pszProfileName = nullptr;
}

void CZenborApp::ReadStartSettings()
{
    m_bMaximized = ValidFlag(int(GetProfileInt("MAINWNDPOS", "MAXIMIZED", 1)));
    m_rcMainWnd[0] = int(GetProfileInt("MAINWNDPOS", "XPOS", 0));
    m_rcMainWnd[1] = int(GetProfileInt("MAINWNDPOS", "YPOS", 0));
    m_rcMainWnd[2] = int(GetProfileInt("MAINWNDPOS", "XSIZE", 0));
    m_rcMainWnd[3] = int(GetProfileInt("MAINWNDPOS", "YSIZE", 0));
    int screenW = 0, screenH = 0;
    // A zero width or height means that no window size was stored; the screen is then not measured
    // and StartMaximized gets 0 by 0 for it.
    if (m_rcMainWnd[2] != 0 && m_rcMainWnd[3] != 0) {
        win::WindowDC screen(nullptr);
        screenW = ::GetDeviceCaps(screen, HORZRES);
        screenH = ::GetDeviceCaps(screen, VERTRES);
    }
    m_bMaximized = StartMaximized(m_bMaximized, m_rcMainWnd[0], m_rcMainWnd[1], m_rcMainWnd[2], m_rcMainWnd[3],
                                  screenW, screenH);
    if (!m_bMaximized) {
        // The virtual screen spans all monitors and its origin can be negative, so right and
        // bottom are origin plus size: left -1920 with a width of 3840 ends at 1920.
        const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN), top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
        const RECT screen = {left, top, left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                             top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
        PlaceOnScreen(&m_rcMainWnd[0], &m_rcMainWnd[1], m_rcMainWnd[2], m_rcMainWnd[3], screen);
    }
    m_bShowRulers = ValidFlag(int(GetProfileInt("RULER", "SHOW", 0)));
    m_nRulerUnit = ValidRulerUnit(int(GetProfileInt("RULER", "UNIT", 0)));
}

void CZenborApp::StartPluginSupport()
{
    std::string folder = ProgramFolder();
    std::string database = folder + "Plugindb.dat";
    std::string plugins = PluginFolder(folder, GetProfileString("PLUGIN_DIR", "dir", "").GetString());
    // The record only points at the characters of the two local strings, so both must stay alive
    // and unchanged during the call.
    tagPIINITDATA init{database.c_str(), plugins.c_str()};
    m_bPluginsReady = PIInitPluginSupport(&init) ? TRUE : FALSE;
}

BOOL CZenborApp::InitInstance()
{
    CCommandLineInfo cmd;
    ParseCommandLine(cmd);
    CString title;
    title.LoadString(IDS_APP_TITLE);
    if (cmd.m_nShellCommand == CCommandLineInfo::FileOpen) {
        // This comes before any window, setting or library is touched: a second start with a file
        // passes the path to the running instance and ends.
        if (HWND running = FindInstanceWindow(title.GetString())) {
            HandOverFile(running, cmd.m_strFileName.GetString());
            return FALSE;
        }
    } else {
        CSplashWnd::EnableSplashScreen(cmd.m_bShowSplash);
    }
    m_bProgressEnabled = TRUE;

    char module[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string ini = SettingsPathFor(module);
    // Copying at most one byte less than the size relies on the array having started as zeros: its
    // last byte is the terminator.
    strncpy(m_szIniPath, ini.c_str(), sizeof m_szIniPath - 1);
    // The framework's own name is heap memory and is freed before the pointer is replaced. From
    // here on the profile calls use the settings file, so this has to precede ReadStartSettings.
    free(const_cast<char*>(m_pszProfileName));
    m_pszProfileName = m_szIniPath;

    ReadStartSettings();
    LoadStdProfileSettings(4);
    m_bLargeButtons = ValidFlag(int(GetProfileInt("INTERFACE", "BUTTONS", 1)));

    m_pDocTemplate = new CMultiDocTemplate(IDR_ZENBORTYPE, RUNTIME_CLASS(CZenborDoc), RUNTIME_CLASS(CChildFrame),
                                           RUNTIME_CLASS(CZenborView));
    AddDocTemplate(m_pDocTemplate);

    // ExitInstance has a matching call for the library and for each of the five classes below; an
    // addition here needs its counterpart there.
    InitThumbnailLibrary();
    RegisterAngleClass();
    RegisterStrAngleClass();
    RegisterColorSwatchClass();
    RegisterPaletteThumbClass();
    RegisterDirudaPreviewClass();

    // Without a stored level the default -1 goes in. A level still at -1 near the end of start-up
    // makes the program ask the user.
    m_nInterfaceLevel = ValidInterfaceLevel(int(GetProfileInt("INTERFACE", "INTERFACE", -1)));
    RegisterAppServices();

    auto* frame = new CMainFrame;
    m_pMainWnd = frame;
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | WS_MAXIMIZE | WS_HSCROLL | WS_VSCROLL | FWS_ADDTOTITLE)) {
        // Cleared so that nothing at exit reaches for a frame that was not created.
        m_pMainWnd = nullptr;
        return FALSE;
    }

    if (!InitToolSite(&m_site, AppSiteHost()))
        return FALSE;
    StartPluginSupport();
    m_nEdgeDegree = ValidEdgeDegree(int(GetProfileInt("SMOOTH_EDGE", "step", 0)));
    m_bTwainNative = TRUE;
    m_nNewResolution = 300;
    m_nNewKind = 16;
    m_rgbNewFill[0] = m_rgbNewFill[1] = m_rgbNewFill[2] = 255;

    // A plain start parses as FileNew, which would run the New command. Everything except opening
    // a file is reduced to doing nothing, so the program starts without a document.
    if (cmd.m_nShellCommand != CCommandLineInfo::FileOpen)
        cmd.m_nShellCommand = CCommandLineInfo::FileNothing;
    // A file that cannot be opened has had its message; the program goes on without an image.
    if (!ProcessShellCommand(cmd) && cmd.m_nShellCommand != CCommandLineInfo::FileOpen)
        return FALSE;
    EnableShellOpen();
    RegisterShellFileTypes(TRUE);
    // A start that asks for a hidden window stays hidden; the stored maximized state replaces only
    // the visible ways of showing it.
    if (m_nCmdShow != SW_HIDE && m_bMaximized)
        m_nCmdShow = SW_SHOWMAXIMIZED;
    // The member already holds this degree, so the call only gives the toolbar button its matching
    // picture and leaves the selection masks alone.
    SetEdgeHidingDegree(m_nEdgeDegree);
    frame->ShowWindow(m_nCmdShow);
    frame->UpdateWindow();
    RECT client;
    // Measured after the frame is shown, so that the New image defaults follow its real size: a
    // client area of 1200 by 800 gives 900 by 600.
    frame->GetClientRect(&client);
    m_nNewWidth = client.right * 3 / 4;
    m_nNewHeight = client.bottom * 3 / 4;
    frame->DragAcceptFiles(TRUE);
    m_pszFullScreenClass = AfxRegisterWndClass(0, nullptr, HBRUSH(::GetStockObject(BLACK_BRUSH)), nullptr);
    InitTWAIN(frame->m_hWnd);
    OpenTablet();
    if (m_nInterfaceLevel == -1) {
        // Set before the question, so cancelling the dialog leaves level 1. Exit stores it, and
        // the next start does not ask again.
        m_nInterfaceLevel = 1;
        CSelectInterfaceDlg dlg(nullptr);
        dlg.m_nLevel = 1;
        dlg.m_bShowNote = TRUE;
        if (dlg.DoModal() == IDOK)
            m_nInterfaceLevel = dlg.m_nLevel;
        // The question has no owner: the main window may have been closed while it was open
        // (the frame is then gone and the program ends as after any close).
        if (m_pMainWnd == frame)
            frame->ReloadToolBars();
    }
    MakeFirstTool();
    // Registering a name gives the same number in every process that uses it, and 0 on failure,
    // which PutFragmentMarker tests for.
    m_cfFragment = ::RegisterClipboardFormatA("QN_LPFRG");
    m_cfMask = ::RegisterClipboardFormatA("QN_MASK8G");
    return TRUE;
}

void CZenborApp::MakeFirstTool()
{
    CMainFrame* frame = TheMainFrame();
    if (frame)
        frame->OnToolCommand(ID_TOOL_BRUSH);
}

BOOL CZenborApp::PreTranslateMessage(MSG* msg)
{
    // TRUE ends the handling here, so a message taken by the TWAIN side is not dispatched a second
    // time.
    if (ProcessTWAINMessage(msg, FwHwnd(m_pMainWnd)))
        return TRUE;
    // The splash window only gets to see the message; it still goes on to the normal handling.
    CSplashWnd::PreTranslateAppMessage(msg);
    return CDocApp::PreTranslateMessage(msg);
}

void CZenborApp::WriteExitSettings()
{
    WriteProfileInt("COLORS", "RPAINT", m_nPaintR);
    WriteProfileInt("COLORS", "GPAINT", m_nPaintG);
    WriteProfileInt("COLORS", "BPAINT", m_nPaintB);
    WriteProfileInt("COLORS", "RPAPER", m_nPaperR);
    WriteProfileInt("COLORS", "GPAPER", m_nPaperG);
    WriteProfileInt("COLORS", "BPAPER", m_nPaperB);
    WriteProfileInt("INTERFACE", "INTERFACE", m_nInterfaceLevel);
    WriteProfileInt("INTERFACE", "BUTTONS", m_bLargeButtons);
    WriteProfileInt("SMOOTH_EDGE", "step", m_nEdgeDegree);
    WriteProfileInt("RULER", "SHOW", m_bShowRulers);
    // The unit is checked again on the way out, so a bad value in the member does not reach the
    // settings file.
    WriteProfileInt("RULER", "UNIT", ValidRulerUnit(m_nRulerUnit));
}

int CZenborApp::ExitInstance()
{
    if (m_pClipFragment) {
        DeleteFragment(m_pClipFragment);
        m_pClipFragment = nullptr;
    }
    FreeToolSite();
    TermThumbnailLibrary();
    UnregisterAngleClass();
    UnregisterStrAngleClass();
    UnregisterColorSwatchClass();
    UnregisterPaletteThumbClass();
    UnregisterDirudaPreviewClass();
    // The framework also calls ExitInstance when InitInstance returns FALSE. After a file was
    // handed to a running instance the path is still empty, and writing then would store mere
    // defaults.
    if (m_szIniPath[0])
        WriteExitSettings();
    TerminateTWAIN();
    CloseTablet();
    return CDocApp::ExitInstance();
}

// ---- documents ----

CDocument* CZenborApp::OpenDocumentFile(LPCSTR path)
{
    // A document returned here is either the one already open or the untitled copy the user asked
    // for; in both cases nothing more is loaded.
    if (CDocument* open = CheckAlreadyOpen(path))
        return open;
    char format[256] = {};
    // The image is loaded before a document is made, so a failed load leaves no empty window
    // behind.
    WA* image = LoadImageWithProgress(path, format);
    if (!image)
        return nullptr;
    CDocument* doc = MakeDocument(path, image, format);
    if (CMainFrame* frame = TheMainFrame())
        frame->DropMoveFragmentTool();
    return doc;
}

WA* CZenborApp::LoadImageWithProgress(LPCSTR path, char* format)
{
    int frames = 0;
    // The text must be set before the load, because ShowProgress copies it into the box at the
    // moment the box opens. It is cleared afterwards so that a later box does not show it.
    SetProgressText(IDS_READING_FILE);
    WA* image = LoadImageFile(FwHwnd(m_pMainWnd), path, format, &frames, 0xffff, FileProgress, nullptr, TRUE);
    m_szProgressText[0] = 0;
    // This also runs after a failed load, so the image passed on may be null.
    return WithDefaultResolution(image);
}

CDocument* CZenborApp::MakeDocument(LPCSTR path, WA* image, const char* format)
{
    // With a null path the template makes a new untitled document; with a path it makes one that
    // carries the file's name. The image is added only afterwards.
    CDocument* doc = m_pDocTemplate ? m_pDocTemplate->OpenDocumentFile(path, TRUE) : nullptr;
    if (!doc) {
        image->Release();
        return nullptr;
    }
    // An image without a file exists only in memory; the modified flag makes closing the document
    // ask about saving.
    if (!path)
        doc->SetModifiedFlag(TRUE);
    SetupLoadedDocument(doc, image, format);
    return doc;
}

// The check for an open document comes before the image is looked at, so a null image still finds
// one. If the user asks for another copy, it is read from the file and not taken from the image
// passed in.
CDocument* CZenborApp::OpenImageDocument(LPCSTR path, WA* image, const char* format)
{
    if (!path || !*path)
        return NewDocumentFromImage(image, format);
    if (CDocument* open = CheckAlreadyOpen(path)) {
        // The image handed in is not used; its reference is given back here.
        if (image)
            image->Release();
        return open;
    }
    return image ? MakeDocument(path, image, format) : nullptr;
}

CDocument* CZenborApp::NewDocumentFromImage(WA* image, const char* format)
{
    return image ? MakeDocument(nullptr, image, format) : nullptr;
}

// Returns null when the path is not open. Otherwise the user chooses: Yes reads the file again
// into an untitled document, or gives null if that fails; No brings the open document's window to
// the top and returns that document.
CDocument* CZenborApp::CheckAlreadyOpen(LPCSTR path)
{
    if (!path || !m_pDocTemplate)
        return nullptr;
    CDocument* match = nullptr;
    if (m_pDocTemplate->MatchDocType(path, match) != CDocTemplate::yesAlreadyOpen || !match)
        return nullptr;
    CString text, caption;
    text.LoadString(IDS_ALREADY_LOADED);
    caption.LoadString(IDS_OPEN_CAPTION);
    std::string message(text.GetString());
    size_t at = message.find("%s");
    // Plain text replacement instead of a printf call keeps percent signs in the path literal, as
    // in "50%s.bmp".
    if (at != std::string::npos)
        message.replace(at, 2, path);
    if (::MessageBoxA(nullptr, message.c_str(), caption.GetString(), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        char format[256] = {};
        WA* image = LoadImageWithProgress(path, format);
        // The second copy is made untitled, so two documents do not claim the same path.
        return image ? NewDocumentFromImage(image, format) : nullptr;
    }
    POSITION vp = match->GetFirstViewPosition();
    if (CView* view = vp ? match->GetNextView(vp) : nullptr) {
        if (CFrameWnd* child = DvParentFrameOf(view))
            ::SetWindowPos(child->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (view->IsKindOf(RUNTIME_CLASS(CZenborView)))
            static_cast<CZenborView*>(view)->UpdateColorBar();
    }
    return match;
}

BOOL CZenborApp::ConvertOnOpenPrompt(int kind)
{
    // Any kind other than 1 and 2 gets the text for 4; the caller asks only for these three.
    UINT id = kind == 1 ? IDS_CONVERT_1 : kind == 2 ? IDS_CONVERT_2 : IDS_CONVERT_4;
    CString text, caption;
    text.LoadString(id);
    caption.LoadString(IDS_OPEN_IMAGE);
    return ::MessageBoxA(FwHwnd(m_pMainWnd), text.GetString(), caption.GetString(), MB_YESNO | MB_ICONQUESTION) ==
           IDYES;
}

// Takes over the image's reference: it is released if the document is of another class, otherwise
// it goes to the document. The window is then given a reduction and a size that suit the image.
void CZenborApp::SetupLoadedDocument(CDocument* document, WA* image, const char* format)
{
    auto* doc = dynamic_cast<CZenborDoc*>(document);
    if (!doc) {
        image->Release();
        return;
    }
    POSITION vp = doc->GetFirstViewPosition();
    CView* first = vp ? doc->GetNextView(vp) : nullptr;
    auto* view = first && first->IsKindOf(RUNTIME_CLASS(CZenborView)) ? static_cast<CZenborView*>(first) : nullptr;
    CFrameWnd* child = first ? DvParentFrameOf(first) : nullptr;
    // Hidden while the mapping and size change, so the window appears once in its final place.
    if (child)
        child->ShowWindow(SW_HIDE);
    // Recorded before the conversion below, so it keeps the kind the file had. Untitled documents
    // do not get it.
    if (!doc->GetPathName().IsEmpty())
        doc->m_nLoadKind = image->m_nKind;
    const int kind = image->m_nKind;
    // On a Yes, kind 1 becomes 8-bit grey and kinds 2 and 4 become truecolor.
    if (kind == 1 || kind == 2 || kind == 4) {
        if (ConvertOnOpenPrompt(kind)) {
            WA* converted = nullptr;
            if (kind == 1)
                ConvertImageTo8g(image, &converted);
            else
                ConvertImageTo24(image, &converted);
            // The original is released only once a different image exists; after a failed
            // conversion the document gets the original.
            if (converted && converted != image) {
                image->Release();
                image = converted;
            }
        }
    }
    doc->SetImage(image);
    // The whole of m_szFormat is copied whatever the text's length, so format must point to a
    // buffer at least that large. A short string literal would be read past its end.
    if (format)
        memcpy(doc->m_szFormat, format, sizeof doc->m_szFormat);
    else
        memset(doc->m_szFormat, 0, sizeof doc->m_szFormat);
    if (!view || !child)
        return;

    const int W = image->m_nWidth, H = image->m_nHeight;
    CMainFrame* frame = TheMainFrame();
    RECT client{0, 0, 0, 0};
    if (frame && frame->m_hWndMDIClient)
        ::GetClientRect(frame->m_hWndMDIClient, &client);
    RECT need{0, 0, W, H};
    ::AdjustWindowRectEx(&need, DWORD(view->GetStyle()), FALSE, DWORD(view->GetExStyle()));
    const int needW = need.right - need.left, needH = need.bottom - need.top;
    int z = 1;
    // Finds the smallest whole reduction that fits both directions, then rounds an odd one up to
    // even. A needed width of 2500 in a client width of 1000 gives (2500 + 999) / 1000 = 3, so z
    // becomes 4. Without an MDI client area z stays 1.
    if (client.right > 0 && client.bottom > 0 && (needW > client.right || needH > client.bottom)) {
        int zx = (needW + client.right - 1) / client.right, zy = (needH + client.bottom - 1) / client.bottom;
        z = zx > zy ? zx : zy;
        if (z % 2)
            ++z;
    }
    // The image rectangle has H as its top and 0 as its bottom because rows count upwards from the
    // bottom. The window rectangle is the image size divided by z: 2500 pixels at z = 4 take 625.
    RECT win{0, 0, W / z, H / z}, img{0, H, W, 0};
    view->SetImageMapping(win, img, TRUE);

    QDXFORM xf(win, img);
    RECT mapped{0, 0, W, H};
    xf.RevXForm(&mapped, QDXF_RECT);
    RECT wanted{0, 0, mapped.right - mapped.left, mapped.bottom - mapped.top};
    // The vertical axis is reversed between image and window, so a mapped extent can come out
    // negative; only its size matters here.
    if (wanted.right < 0) wanted.right = -wanted.right;
    if (wanted.bottom < 0) wanted.bottom = -wanted.bottom;
    ::AdjustWindowRectEx(&wanted, DWORD(view->GetStyle()), FALSE, DWORD(view->GetExStyle()));
    RECT viewWin, frameWin;
    view->GetWindowRect(&viewWin);
    child->GetWindowRect(&frameWin);
    // A child window is positioned in its parent's coordinates, while GetWindowRect gives screen
    // coordinates.
    if (frame && frame->m_hWndMDIClient)
        ::MapWindowPoints(nullptr, frame->m_hWndMDIClient, reinterpret_cast<POINT*>(&frameWin), 2);
    // The frame grows by the difference between the wanted and the present view, which keeps its
    // own borders out of the sum. A 410 wide frame around a 400 wide view that should be 625
    // becomes 635.
    frameWin.right += (wanted.right - wanted.left) - (viewWin.right - viewWin.left);
    frameWin.bottom += (wanted.bottom - wanted.top) - (viewWin.bottom - viewWin.top);
    auto shift = [](RECT& r, int dx, int dy) { OffsetRect(&r, dx, dy); };
    if (client.right > 0) {
        // Each test moves the frame without resizing it: a bottom of 900 in a client height of 800
        // moves it up by 100.
        if (frameWin.top < client.top) shift(frameWin, 0, client.top - frameWin.top);
        if (frameWin.bottom > client.bottom) shift(frameWin, 0, client.bottom - frameWin.bottom);
        if (frameWin.left < client.left) shift(frameWin, client.left - frameWin.left, 0);
        if (frameWin.right > client.right) shift(frameWin, client.right - frameWin.right, 0);
    }
    child->SetWindowPos(nullptr, frameWin.left, frameWin.top, frameWin.right - frameWin.left,
                        frameWin.bottom - frameWin.top, SWP_NOZORDER | SWP_NOACTIVATE);
    child->ShowWindow(SW_SHOWNORMAL);
    view->UpdateColorBar();
}

// ---- progress ----

void CZenborApp::SetProgressText(UINT stringId)
{
    CString text;
    text.LoadString(stringId);
    strncpy(m_szProgressText, text.GetString(), sizeof m_szProgressText - 1);
    // strncpy writes no terminator when the text fills the space it was given.
    m_szProgressText[sizeof m_szProgressText - 1] = 0;
}

namespace {
HWND g_progressBox = nullptr;
int g_progressPercent = 0;   // where the bar stands
DWORD g_progressMovedAt = 0;  // tick count of the bar's last move
// The bar repaints itself at once when it moves, which under Wine costs about a millisecond:
// it moves at most this often, the last step (100 %) always.
const DWORD kProgressStepMs = 40;

// The box handles no message itself; Esc is polled by ShowProgress on each report.
INT_PTR CALLBACK ProgressProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

void CloseProgressBox()
{
    // The box may already be gone, destroyed together with its owner, so the handle is tested
    // before use.
    if (g_progressBox && ::IsWindow(g_progressBox))
        ::DestroyWindow(g_progressBox);
    g_progressBox = nullptr;
}
}  // namespace

int WINAPI ShowProgress(CZenborApp* app, int position, int total)
{
    // Without an application object, or with progress switched off, the answer is 1, so the work
    // simply goes on.
    if (!app || !app->m_bProgressEnabled)
        return 1;
    if (position == -1) {
        // One box for the whole program: a second opening replaces the first.
        CloseProgressBox();
        g_progressBox = ::CreateDialogParamA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDD_PROGRESS),
                                             FwHwnd(app->m_pMainWnd), ProgressProc, 0);
        if (g_progressBox) {
            ::SendDlgItemMessageA(g_progressBox, IDC_PROGRESS_BAR, PBM_SETPOS, 0, 0);
            ::SetDlgItemTextA(g_progressBox, IDC_PROGRESS_TEXT, app->m_szProgressText);
            ::ShowWindow(g_progressBox, SW_SHOW);
            ::SetFocus(g_progressBox);
            // The work runs on this thread and its escape check dispatches nothing:
            // the box and its text are painted now or not before the work ends.
            ::RedrawWindow(g_progressBox, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        }
        g_progressPercent = 0;
        g_progressMovedAt = ::GetTickCount();
        return 1;
    }
    if (position == -2) {
        CloseProgressBox();
        return 1;
    }
    // Checked on every report, with or without a box. The box closes at once, since a cancelled
    // caller may not send the closing -2.
    if (CheckEscapeKey()) {
        CloseProgressBox();
        return 0;
    }
    // A total of 0 would divide by zero. The product is formed in 64 bits because position times
    // 100 can exceed an int; 450 of 600 gives 75.
    if (total != 0 && g_progressBox) {
        // Libraries report every few rows; the bar only moves in whole percents.
        const int percent = int(LONGLONG(position) * 100 / total);
        const DWORD now = ::GetTickCount();
        // A step held back is not recorded, so a later report is again compared with what the bar
        // shows. The unsigned subtraction stays right when the tick count wraps round.
        if (percent != g_progressPercent && (percent >= 100 || now - g_progressMovedAt >= kProgressStepMs)) {
            g_progressPercent = percent;
            g_progressMovedAt = now;
            ::SendDlgItemMessageA(g_progressBox, IDC_PROGRESS_BAR, PBM_SETPOS, WPARAM(percent), 0);
        }
    }
    return 1;
}

// Handed to the image-file library: no exception goes back into it, and a failure cancels.
int CALLBACK FileProgress(int position, int total)
{
    return win::Guard<int>(0, [&] { return ShowProgress(TheApp(), position, total); });
}

HWND CurrentProgressBox() { return g_progressBox; }

// ---- edge hiding ----

void CZenborApp::SetEdgeHidingDegree(int degree)
{
    const int old = m_nEdgeDegree;
    m_nEdgeDegree = degree;
    // Degrees 5, 10 and 20 have their own pictures in slots 1 to 3; any other degree uses slot 0.
    const int slot = degree == 5 ? 1 : degree == 10 ? 2 : degree == 20 ? 3 : 0;
    if (CMainFrame* frame = TheMainFrame()) {
        if (frame->m_wndSelectorBar.m_hWnd) {
            CToolBarCtrl& ctrl = frame->m_wndSelectorBar.GetToolBarCtrl();
            int index = ctrl.CommandToIndex(ID_EDGE_HIDING);
            TBBUTTON button{};
            // The button is read into a local copy first, so the one put back keeps its command,
            // state and style and differs only in its picture.
            if (index >= 0 && ctrl.GetButton(index, &button)) {
                // Worked out before the deletion, which lowers the count.
                const BOOL last = index == ctrl.GetButtonCount() - 1;
                ctrl.DeleteButton(index);
                button.iBitmap = m_nEdgeImages[slot];
                if (last)
                    ctrl.AddButtons(1, &button);
                else
                    ctrl.InsertButton(index, &button);
            }
        }
        // Only the active document's mask is updated, and only when the degree really changed.
        if (degree != old) {
            CMDIChildWnd* child = frame->MDIGetActive();
            CDocument* doc = child ? child->GetActiveDocument() : nullptr;
            if (doc && doc->IsKindOf(RUNTIME_CLASS(CZenborDoc)))
                static_cast<CZenborDoc*>(doc)->UpdateSelectionMask(FALSE);
        }
    }
}

void CZenborApp::PutFragmentMarker()
{
    win::GlobalBlock block(GMEM_MOVEABLE | GMEM_SHARE, 4);
    // The clipboard is not emptied first, so the marker joins the formats it already holds.
    if (!block || !m_cfFragment || !::OpenClipboard(FwHwnd(m_pMainWnd)))
        return;
    // The clipboard takes the block once it holds it.
    if (::SetClipboardData(m_cfFragment, block.get()))
        block.release();
    ::CloseClipboard();
}

BOOL CZenborApp::IsEdgeHidingMenu(CMenu* menu) const
{
    // Handles are compared, not object pointers, because the framework can wrap one menu in
    // different temporary CMenu objects.
    return menu && m_pEdgeMenu && menu->m_hMenu == m_pEdgeMenu->m_hMenu;
}

// The name is appended without a separator, so the folder text has to end with one.
std::string CZenborApp::ProgramFile(const char* name) const { return ProgramFolder() + name; }
