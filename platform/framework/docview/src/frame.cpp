// CFrameWnd: creation from one resource id, the active view and command routing, the
// caption, the layout of control bars around the view, bar docking and its saved state,
// status-bar messages, context-help mode, dropped files and the shell's open conversation.
#include "docview.h"

#include <dde.h>
#include <shellapi.h>

#include <algorithm>
#include <string>

// Creates a frame with its menu, accelerators and view from one resource id, then serves as the
// hub for commands, captions, prompts and closing. LoadFrame leads through Create into OnCreate,
// which builds the view and lays out the bars while the window is still being created. Commands go
// to the active view first, so the choice of active view steers routing, focus and the caption. A
// frame that has had a window deletes itself in PostNcDestroy, so callers must not delete it. Help
// mode runs a message loop of its own, and the DDE handlers pass command strings to the
// application.
IMPLEMENT_DYNAMIC(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_INITMENUPOPUP()
    ON_WM_MENUSELECT()
    ON_WM_DROPFILES()
    ON_WM_SETFOCUS()
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
    ON_MESSAGE(WM_DDE_INITIATE, OnDDEInitiate)
    ON_MESSAGE(WM_DDE_EXECUTE, OnDDEExecute)
    ON_MESSAGE(WM_DDE_TERMINATE, OnDDETerminate)
    ON_COMMAND(ID_CONTEXT_HELP, OnContextHelp)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_SCRL, OnUpdateKeyIndicator)
    ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
    ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
    ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

// Windows takes a system colour as a background brush when 1 is added to its index, so that colour
// 0 is not mistaken for no brush.
LPCSTR DvWindowClass(int sysColor, HICON icon)
{
    return AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)), HBRUSH(INT_PTR(sysColor) + 1),
                               icon);
}

// Starts at the parent, so a frame does not find itself. It stops after the first window without
// WS_CHILD, because GetParent would go on to that window's owner.
CFrameWnd* DvParentFrameOf(const CWnd* wnd)
{
    if (!wnd || !wnd->m_hWnd)
        return nullptr;
    for (HWND h = ::GetParent(wnd->m_hWnd); h; h = ::GetParent(h)) {
        CWnd* obj = CWnd::FromHandlePermanent(h);
        if (CFrameWnd* frame = DYNAMIC_DOWNCAST(CFrameWnd, obj))
            return frame;
        if (!(GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD))
            break;
    }
    return nullptr;
}

CFrameWnd::~CFrameWnd()
{
    for (CControlBar* bar : m_listControlBars)
        bar->m_pDockSite = nullptr;
    // A menu still on a window goes with the window; one the window never had is ours.
    if (m_hMenuDefault && ::IsMenu(m_hMenuDefault) && (!m_hWnd || ::GetMenu(m_hWnd) != m_hMenuDefault))
        ::DestroyMenu(m_hMenuDefault);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTA& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = DvWindowClass(COLOR_BTNFACE);
    return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CWnd* parent,
                       LPCSTR menuName, DWORD exStyle, CCreateContext* context)
{
    HMENU menu = nullptr;
    if (menuName)
        menu = ::LoadMenuA(AfxGetResourceHandle(), menuName);
    m_hMenuDefault = menu;
    // These bits mean something to the framework only and are stripped, or Windows would read them
    // as window styles.
    m_dwFrameStyle = style & (FWS_ADDTOTITLE | FWS_PREFIXTITLE | FWS_SNAPTOBARS);
    style &= ~DWORD(FWS_ADDTOTITLE | FWS_PREFIXTITLE | FWS_SNAPTOBARS);
    if (title)
        m_strTitle = title;
    int x = rect.left, y = rect.top, cx = rect.right - rect.left, cy = rect.bottom - rect.top;
    if (CRect(rect) == rectDefault)
        x = y = cx = cy = CW_USEDEFAULT;
    if (!CWnd::CreateEx(exStyle, className, title, style, x, y, cx, cy, FwHwnd(parent), menu, context)) {
        if (menu && !m_hWnd) {
            ::DestroyMenu(menu);
            m_hMenuDefault = nullptr;
        }
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    HINSTANCE res = AfxGetResourceHandle();
    m_nIDHelp = resourceId;
    CString strings;
    strings.LoadString(resourceId);
    // Only the part before the first newline is the title: "Main\nDoc" gives "Main".
    int nl = strings.Find('\n');
    m_strTitle = nl < 0 ? strings : strings.Left(nl);
    HICON icon = ::LoadIconA(res, MAKEINTRESOURCEA(resourceId));
    // Flat toolbars show the frame's background between their buttons.
    LPCSTR cls = DvWindowClass(COLOR_BTNFACE, icon);
    HMENU test = ::LoadMenuA(res, MAKEINTRESOURCEA(resourceId));
    LPCSTR menuName = test ? MAKEINTRESOURCEA(resourceId) : nullptr;
    if (test)
        ::DestroyMenu(test);
    if (!Create(cls, m_strTitle, style, rectDefault, parent, menuName, 0, context))
        return FALSE;
    m_hAccelTable = ::LoadAcceleratorsA(res, MAKEINTRESOURCEA(resourceId));
    // With a context the first update waits for InitialUpdateFrame, which the template calls after
    // the document is loaded; without one it is sent here.
    if (!context)
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs)
{
    // Set before anything can fail: if WM_CREATE returns -1 the window is destroyed, and
    // PostNcDestroy needs this to delete the frame.
    hadWindow_ = TRUE;
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
    // For an MDI child the creation parameter is an MDICREATESTRUCT, and the context sits in its
    // lParam.
    if (GetExStyle() & WS_EX_MDICHILD) {
        auto* mdi = static_cast<MDICREATESTRUCTA*>(cs->lpCreateParams);
        context = mdi ? reinterpret_cast<CCreateContext*>(mdi->lParam) : nullptr;
    }
    if (!OnCreateClient(cs, context))
        return -1;
    // Needs the view to exist, since CreateView gives it an empty rectangle and the layout sizes
    // it.
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context)
{
    if (context && context->m_pNewViewClass)
        return CreateView(context) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id)
{
    CObject* obj = context->m_pNewViewClass->CreateObject();
    CWnd* view = DYNAMIC_DOWNCAST(CWnd, obj);
    if (!view) {
        delete obj;
        return nullptr;
    }
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0), this, id,
                      context)) {
        if (!view->m_hWnd)
            delete view;   // refused in its WM_CREATE: nobody else deletes it
        return nullptr;
    }
    return view;
}

// A frame that never had a window is left to whoever made it, as CreateNewFrame expects.
void CFrameWnd::PostNcDestroy()
{
    if (hadWindow_)
        delete this;
}

// The new pointer is stored before either call, so handlers that ask for the active view get the
// new one. The old view is told first. With notify FALSE only the pointer changes.
void CFrameWnd::SetActiveView(CView* view, BOOL notify)
{
    CView* old = m_pViewActive;
    if (view == old)
        return;
    m_pViewActive = view;
    if (notify && old && old->m_hWnd)
        old->OnActivateView(FALSE, view, old);
    if (notify && view && view->m_hWnd)
        view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    CView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

void CFrameWnd::ActivateFrame(int cmdShow)
{
    if (cmdShow == -1)
        cmdShow = ::IsIconic(m_hWnd) ? SW_RESTORE : SW_SHOW;
    ShowWindow(cmdShow);
    BringWindowToTop();
}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible)
{
    // The first pane becomes active without notice because it has had no initial update yet. With
    // makeVisible it is told later, once WM_INITIALUPDATE has gone out and the frame has been
    // shown.
    CView* view = GetActiveView();
    if (!view)
        if ((view = DYNAMIC_DOWNCAST(CView, GetDlgItem(AFX_IDW_PANE_FIRST))) != nullptr)
            SetActiveView(view, FALSE);
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    if (makeVisible) {
        ActivateFrame();
        if (view)
            view->OnActivateView(TRUE, view, view);
    }
    if (doc)
        doc->UpdateFrameCounts();
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    CDocument* doc = GetActiveDocument();
    UpdateFrameTitleForDocument(addToTitle && (m_dwFrameStyle & FWS_ADDTOTITLE) && doc ? doc->GetTitle().GetString()
                                                                                       : nullptr);
}

// With "Main" and "a.txt" the caption is "Main - a.txt", or "a.txt - Main" under FWS_PREFIXTITLE.
void CFrameWnd::UpdateFrameTitleForDocument(LPCSTR docName)
{
    CString text;
    if (!docName || !*docName)
        text = m_strTitle;
    else if (m_dwFrameStyle & FWS_PREFIXTITLE)
        text = CString(docName) + " - " + m_strTitle;
    else if (m_strTitle.IsEmpty())
        text = docName;
    else
        text = m_strTitle + " - " + docName;
    // With a maximised MDI child the system adds the child's name to the frame's caption:
    // a caption that starts with ours is left as it is.
    CString old;
    GetWindowText(old);
    // This also runs at idle, so an unchanged caption is left alone. Both tests are needed: going
    // from "Main - a.txt" to plain "Main" passes the prefix test, and only captionSet_ shows the
    // change.
    if (text != captionSet_ || old.Left(text.GetLength()) != text) {
        captionSet_ = text;
        SetWindowText(text);
    }
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, FwCmdHandlerInfo* handlerInfo)
{
    // The active view (which passes on to its document), the frame, then the application;
    // an MDI child leaves the application to its MDI frame.
    if (CView* view = GetActiveView())
        if (view->OnCmdMsg(id, code, extra, handlerInfo))
            return TRUE;
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    if (m_hWnd && (GetExStyle() & WS_EX_MDICHILD))
        return FALSE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL CFrameWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr->code == TTN_GETDISPINFOA || hdr->code == TTN_GETDISPINFOW) {
        // Tooltip of a toolbar button: the part of the command's string after "\n".
        for (CControlBar* bar : m_listControlBars) {
            // The sender is the tooltip control, not the toolbar, so the bar is found by asking
            // each one for its tooltip window.
            if (!bar->m_hWnd || HWND(::SendMessageA(bar->m_hWnd, TB_GETTOOLTIPS, 0, 0)) != hdr->hwndFrom)
                continue;
            if (!(bar->GetBarStyle() & CBRS_TOOLTIPS))
                return TRUE;
            CString full;
            full.LoadString(UINT(hdr->idFrom));
            int nl = full.Find('\n');
            CString tip = nl < 0 ? full : full.Mid(nl + 1);
            // The tooltip control reads the text after this handler has returned, so the buffers
            // are static. Text is cut to 255 bytes, and each new tip overwrites the last one.
            static char ansi[256];
            static WCHAR wide[256];
            lstrcpynA(ansi, tip, sizeof ansi);
            if (hdr->code == TTN_GETDISPINFOA) {
                auto* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
                info->lpszText = ansi;
                info->hinst = nullptr;
            } else {
                MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide, 256);
                auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
                info->lpszText = wide;
                info->hinst = nullptr;
            }
            return TRUE;
        }
    }
    if (hdr->code == TBN_HOTITEMCHANGE) {
        // Fly-by: the status bar shows the prompt of the button under the pointer.
        for (CControlBar* bar : m_listControlBars) {
            if (bar->m_hWnd != hdr->hwndFrom || !(bar->GetBarStyle() & CBRS_FLYBY))
                continue;
            auto* hot = reinterpret_cast<NMTBHOTITEM*>(lParam);
            // HICF_LEAVING means the pointer has left the buttons, so idNew names none and the
            // idle prompt returns.
            if (hot->dwFlags & HICF_LEAVING)
                SetMessageText(AFX_IDS_IDLEMESSAGE);
            else
                SetMessageText(UINT(hot->idNew));
        }
    }
    return CWnd::OnNotify(wParam, lParam, result);
}

// An MDI child does not translate its accelerators here. TRUE means the key became a command and
// must not be dispatched as well.
BOOL CFrameWnd::PreTranslateMessage(MSG* msg)
{
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hAccelTable &&
        !(GetExStyle() & WS_EX_MDICHILD))
        return ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, msg) != 0;
    return FALSE;
}

// ---- handlers ---------------------------------------------------------------------------

void CFrameWnd::OnDestroy()
{
    for (CControlBar* bar : m_listControlBars)
        if (bar->m_pFloatFrame && bar->m_pFloatFrame->m_hWnd)
            bar->m_pFloatFrame->DestroyWindow();
    if (m_hMenuDefault && ::GetMenu(m_hWnd) != m_hMenuDefault) {
        // Shared document menus belong to their templates: put our own back before going.
        ::SetMenu(m_hWnd, m_hMenuDefault);
    }
    CWnd::OnDestroy();
}

// The main window asks about all modified documents, then closes them and itself; a refusal stops
// it before anything is closed. Any other frame asks its document first, and is destroyed on its
// own only if another frame still shows that document.
void CFrameWnd::OnClose()
{
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        if (!app->SaveAllModified())
            return;
        if (CDocApp* docs = AfxGetDocApp())
            docs->CloseAllDocuments(FALSE);
        if (!m_hWnd)
            return;
        DestroyWindow();
        return;
    }
    CDocument* doc = GetActiveDocument();
    if (doc) {
        if (!doc->CanCloseFrame(this))
            return;
        // The last frame of the document closes the document (and with it this frame).
        BOOL other = FALSE;
        // Several views may share this frame, so what counts is a view's frame, not the number of
        // views.
        for (POSITION pos = doc->GetFirstViewPosition(); pos;) {
            CView* view = doc->GetNextView(pos);
            if (view->GetParentFrame() != this)
                other = TRUE;
        }
        if (!other) {
            doc->OnCloseDocument();
            return;
        }
        doc->PreCloseFrame(this);
    }
    DestroyWindow();
}

void CFrameWnd::OnSize(UINT type, int, int)
{
    // A minimised client area is empty; skipping it keeps the bands and the free rectangle of the
    // last real layout.
    if (type != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* old)
{
    if (m_pViewActive && m_pViewActive->m_hWnd)
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(old);
}

void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu)
{
    CWnd::OnInitMenuPopup(popup, index, sysMenu);
    if (sysMenu || !m_bAutoMenuEnable || !popup)
        return;
    AfxUpdateMenuCmdUI(popup, this, TRUE);
}

void CFrameWnd::OnMenuSelect(UINT item, UINT flags, HMENU menu)
{
    // 0xFFFF with no menu is how Windows reports that the menu was closed. A popup or separator
    // has no command prompt, so the text is blanked.
    if (flags == 0xFFFF && !menu)
        SetMessageText(AFX_IDS_IDLEMESSAGE);
    else if (!(flags & (MF_POPUP | MF_SEPARATOR)))
        SetMessageText(item);
    else
        SetMessageText("");
}

void CFrameWnd::OnDropFiles(HDROP drop)
{
    ::SetActiveWindow(m_hWnd);
    CWinApp* app = AfxGetApp();
    UINT count = ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count && app; ++i) {
        char path[MAX_PATH] = {};
        if (::DragQueryFileA(drop, i, path, MAX_PATH))
            app->OpenDocumentFile(path);
    }
    ::DragFinish(drop);
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    OnUpdateFrameTitle(TRUE);
    // Floating bars live in their own top-level windows: the idle sweep does not reach them.
    for (CControlBar* bar : m_listControlBars)
        if (bar->IsFloating() && bar->m_hWnd && bar->IsVisible())
            bar->OnUpdateCmdUI(this, BOOL(wParam));
    return 0;
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* ui)
{
    int key = ui->m_nID == ID_INDICATOR_CAPS ? VK_CAPITAL : ui->m_nID == ID_INDICATOR_NUM ? VK_NUMLOCK : VK_SCROLL;
    // The low bit of GetKeyState is the toggle state, the lamp on the keyboard, not whether the
    // key is held down.
    ui->Enable(::GetKeyState(key) & 1);
}

// ---- status-bar messages ----------------------------------------------------------------

CWnd* CFrameWnd::GetMessageBar()
{
    // A child frame has its prompts shown in the status bar of its top-level frame. The result is
    // null if that window is no CFrameWnd or has no such bar.
    CWnd* top = this;
    if (m_hWnd && (GetStyle() & WS_CHILD))
        top = GetTopLevelParent();
    CFrameWnd* frame = DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandlePermanent(FwHwnd(top)));
    if (!frame)
        return nullptr;
    return frame->GetControlBar(AFX_IDW_STATUS_BAR);
}

// Takes the part before the newline, as the tooltip code takes the part after: "Open a file\nOpen"
// gives "Open a file" here and "Open" there.
void CFrameWnd::GetMessageString(UINT id, CString& out) const
{
    out = DvLoadText(id);
    int nl = out.Find('\n');
    if (nl >= 0)
        out = out.Left(nl);
}

void CFrameWnd::SetMessageText(LPCSTR text)
{
    if (CStatusBar* bar = DYNAMIC_DOWNCAST(CStatusBar, GetMessageBar()))
        bar->SetPaneText(0, text);
}

void CFrameWnd::SetMessageText(UINT id)
{
    CString text;
    GetMessageString(id, text);
    SetMessageText(text);
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    if (lParam)
        SetMessageText(reinterpret_cast<LPCSTR>(lParam));
    else
        SetMessageText(UINT(wParam));
    return 0;
}

// ---- context help -----------------------------------------------------------------------

void CFrameWnd::OnContextHelp() { RunContextHelpMode(); }

// Waits for a click while holding the capture, then looks for help on the window clicked. FALSE
// means the mode was already on or was cancelled; TRUE means a window answered or the help finder
// was called.
BOOL CFrameWnd::RunContextHelpMode()
{
    if (m_bHelpMode)
        return FALSE;
    m_bHelpMode = TRUE;
    HCURSOR help = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32651));   // IDC_HELP
    ::SetCapture(m_hWnd);
    ::SetCursor(help);
    BOOL chosen = FALSE;
    HWND target = nullptr;
    POINT screen{};
    MSG msg;
    // A dispatched message may destroy the window or take the capture; either ends the mode.
    while (m_hWnd && ::GetCapture() == m_hWnd) {
        if (!::GetMessageA(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(int(msg.wParam));
            break;
        }
        if (msg.message == WM_LBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN) {
            // WM_NCLBUTTONDOWN carries screen coordinates already, WM_LBUTTONDOWN those of the
            // window it went to. The click is not dispatched, so the thing clicked does not act on
            // it.
            screen = {short(LOWORD(msg.lParam)), short(HIWORD(msg.lParam))};
            if (msg.message == WM_LBUTTONDOWN)
                ::ClientToScreen(msg.hwnd, &screen);
            target = ::WindowFromPoint(screen);
            chosen = TRUE;
            break;
        }
        if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || msg.message == WM_RBUTTONDOWN ||
            msg.message == WM_CANCELMODE)
            break;
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_SETCURSOR) {
            ::SetCursor(help);
            continue;
        }
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)
            continue;
        ::DispatchMessageA(&msg);
    }
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    m_bHelpMode = FALSE;
    if (!chosen)
        return FALSE;
    // The window under the pointer answers the hit test with a help context, else its
    // parents are asked in turn; -1 means the window took care of it.
    for (HWND h = target; h; h = (GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD) ? ::GetParent(h) : nullptr) {
        // Each window gets the point in its own client coordinates. The climb ends with the first
        // window that is not a child, so an owner is not asked.
        POINT client = screen;
        ::ScreenToClient(h, &client);
        LRESULT answer = ::SendMessageA(h, WM_HELPHITTEST, 0, MAKELPARAM(client.x, client.y));
        if (answer == -1)
            return TRUE;
        if (answer != 0) {
            AfxGetApp()->WinHelp(DWORD_PTR(answer), HELP_CONTEXT);
            return TRUE;
        }
    }
    AfxGetApp()->WinHelp(0, HELP_FINDER);
    return TRUE;
}

// ---- the shell's open conversation ------------------------------------------------------

LRESULT CFrameWnd::OnDDEInitiate(WPARAM wParam, LPARAM lParam)
{
    CDocApp* app = AfxGetDocApp();
    // Only the main window answers, so the application gives one reply. An atom of 0 in the
    // request is a wildcard and matches.
    if (!app || !app->m_atomApp || app->m_pMainWnd != this)
        return 0;
    ATOM appAtom = LOWORD(lParam), topic = HIWORD(lParam);
    if ((appAtom && appAtom != app->m_atomApp) || (topic && topic != app->m_atomSystemTopic))
        return 0;
    // The acknowledging server adds the atoms; the client deletes them.
    char name[256] = {};
    ::GlobalGetAtomNameA(app->m_atomApp, name, sizeof name);
    // Adding the name again raises its use count, so the client's delete does not take away the
    // application's own atom.
    ATOM a = ::GlobalAddAtomA(name);
    ATOM t = ::GlobalAddAtomA("system");
    ::SendMessageA(HWND(wParam), WM_DDE_ACK, WPARAM(m_hWnd), MAKELPARAM(a, t));
    return 0;
}

LRESULT CFrameWnd::OnDDEExecute(WPARAM wParam, LPARAM lParam)
{
    UINT_PTR lo = 0, hi = 0;
    ::UnpackDDElParam(WM_DDE_EXECUTE, lParam, &lo, &hi);
    HGLOBAL commands = HGLOBAL(hi);
    std::string text;
    if (const char* p = static_cast<const char*>(::GlobalLock(commands))) {
        SIZE_T size = ::GlobalSize(commands);
        // The block may lack a terminating zero, so the length is bounded by its size; the copy
        // allows unlocking before the command runs.
        text.assign(p, strnlen(p, size));
        ::GlobalUnlock(commands);
    }
    CDocApp* app = AfxGetDocApp();
    // The reply waits until the command has run. Bit 0x8000 in it marks success, 0 refusal, and
    // the commands handle goes back to the client.
    BOOL ok = app && app->OnDDECommand(text.c_str());
    ::PostMessageA(HWND(wParam), WM_DDE_ACK, WPARAM(m_hWnd),
                   ::ReuseDDElParam(lParam, WM_DDE_EXECUTE, WM_DDE_ACK, ok ? 0x8000 : 0, UINT_PTR(commands)));
    return 0;
}

// Both ends of a conversation post WM_DDE_TERMINATE, so the client's message is answered with one.
LRESULT CFrameWnd::OnDDETerminate(WPARAM wParam, LPARAM lParam)
{
    ::PostMessageA(HWND(wParam), WM_DDE_TERMINATE, WPARAM(m_hWnd), 0);
    ::FreeDDElParam(WM_DDE_TERMINATE, lParam);
    return 0;
}
