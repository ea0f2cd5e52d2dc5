// The MDI frame (client area, the shared menu of the active document, accelerators of the
// active child, the Window commands and the caption) and its child frames.
#include "docview.h"

// Splits the work of an MDI application between a frame window, the system MDICLIENT window inside
// it and the child frames that this client area holds. The client area has to exist before a child
// can be made, and the frame asks it which child is active instead of keeping a record of its own.
// Commands and accelerator keys are offered to the active child before the frame. When activation
// moves, the child tells its view and then has the frame swap the menu bar and rebuild the
// caption. Menu and accelerator handles come from the document template, so the children of one
// template share them.
IMPLEMENT_DYNAMIC(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNAMIC(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
    ON_WM_SIZE()
    ON_COMMAND(ID_WINDOW_NEW, OnWindowNew)
    ON_COMMAND(ID_WINDOW_CASCADE, OnWindowCascade)
    ON_COMMAND(ID_WINDOW_TILE_HORZ, OnWindowTileHorz)
    ON_COMMAND(ID_WINDOW_TILE_VERT, OnWindowTileVert)
    ON_COMMAND(ID_WINDOW_ARRANGE, OnWindowArrange)
    ON_COMMAND(ID_WINDOW_CLOSE_ALL, OnWindowCloseAll)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_NEW, OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_CASCADE, OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_HORZ, OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_VERT, OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_ARRANGE, OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_CLOSE_ALL, OnUpdateMDIWindowCmd)
END_MESSAGE_MAP()

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT cs, CCreateContext*)
{
    // Works from the menu bar the window has now. When OnUpdateFrameMenu swaps the bar later,
    // MDISetMenu hands the client area the matching new popup.
    return CreateClient(cs, CMenu::FromHandle(::GetMenu(m_hWnd)));
}

// Finds the Window popup by the commands in it, not by position or caption, so it works for
// translated or rearranged menus. The first popup directly on the bar with an id from
// ID_WINDOW_NEW to ID_WINDOW_CLOSE_ALL wins; deeper levels are not searched. Null is a normal
// result and means there is no place for a list of children.
HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU menuBar)
{
    if (!menuBar)
        return nullptr;
    int n = ::GetMenuItemCount(menuBar);
    for (int i = 0; i < n; ++i) {
        HMENU popup = ::GetSubMenu(menuBar, i);
        if (!popup)
            continue;
        int items = ::GetMenuItemCount(popup);
        for (int j = 0; j < items; ++j) {
            // An item that opens a submenu reports UINT(-1) here, which fails the upper bound.
            UINT id = ::GetMenuItemID(popup, j);
            if (id >= ID_WINDOW_NEW && id <= ID_WINDOW_CLOSE_ALL)
                return popup;
        }
    }
    return nullptr;
}

// Needs the frame's own window, and must succeed before a child is created, because
// CMDIChildWnd::Create refuses a frame without m_hWndMDIClient. Despite its name, windowMenu is
// the whole menu bar; the popup is looked up inside it. The client area starts at zero size and
// shows nothing until a layout pass sizes it.
BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT cs, CMenu* windowMenu)
{
    CLIENTCREATESTRUCT ccs{};
    ccs.hWindowMenu = windowMenu ? GetWindowMenuPopup(windowMenu->m_hMenu) : nullptr;
    // The client area numbers its children upwards from this id. OnCommand and
    // CMDIChildWnd::OnUpdateFrameTitle recognise the menu items of children by the same base.
    ccs.idFirstChild = AFX_IDM_FIRST_MDICHILD;
    // The frame's scroll-bar styles belong to the client area.
    DWORD scroll = DWORD(cs->style) & (WS_HSCROLL | WS_VSCROLL);
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | MDIS_ALLCHILDSTYLES | scroll;
    // Taken off the frame itself, otherwise both windows would show the bars.
    if (scroll)
        ModifyStyle(scroll, 0, SWP_FRAMECHANGED);
    m_hWndMDIClient = ::CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr, style, 0, 0, 0, 0, m_hWnd,
                                        HMENU(UINT_PTR(AFX_IDW_PANE_FIRST)), AfxGetInstanceHandle(), &ccs);
    return m_hWndMDIClient != nullptr;
}

// DefFrameProc stands in for the plain default because it knows the client area: commands that
// OnCommand turns down for the list of children arrive here and activate the chosen child.
LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefFrameProcA(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

void CMDIFrameWnd::OnSize(UINT type, int, int)
{
    // Not the default: that would stretch the client area over the control bars.
    if (type != SIZE_MINIMIZED)
        RecalcLayout();
}

void CMDIFrameWnd::RecalcLayout(BOOL notify)
{
    CFrameWnd::RecalcLayout(notify);
}

// Gives null before the client area exists, while no child is open, or when the active window has
// no permanent CMDIChildWnd object. The maximized flag is written only after the first of these
// checks, so a caller should preset it.
CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximized) const
{
    if (!m_hWndMDIClient)
        return nullptr;
    BOOL max = FALSE;
    HWND child = HWND(::SendMessageA(m_hWndMDIClient, WM_MDIGETACTIVE, 0, LPARAM(&max)));
    if (maximized)
        *maximized = max;
    return DYNAMIC_DOWNCAST(CMDIChildWnd, CWnd::FromHandlePermanent(child));
}

// Falls back to the frame itself, so the result is never null.
CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
    CMDIChildWnd* child = MDIGetActive();
    return child ? static_cast<CFrameWnd*>(child) : this;
}

CDocument* CMDIFrameWnd::GetActiveDocument()
{
    CMDIChildWnd* child = MDIGetActive();
    return child ? child->GetActiveDocument() : CFrameWnd::GetActiveDocument();
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT id, int code, void* extra, FwCmdHandlerInfo* handlerInfo)
{
    // The active child (its view, document and the child itself) before the frame.
    if (CMDIChildWnd* child = MDIGetActive())
        if (child->OnCmdMsg(id, code, extra, handlerInfo))
            return TRUE;
    // Reached when the child has no handler for the id. A child, view or document that handles a
    // Window command therefore overrides the frame's version of it.
    return CFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

// A zero lParam means the command came from a menu or an accelerator, not from a control.
// Returning FALSE lets it go on to DefFrameProc. Every id from AFX_IDM_FIRST_MDICHILD up is taken
// as a child's item, so the application's own menu commands have to stay below it.
BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The Window menu's list of children is the client area's business.
    if (!lParam && LOWORD(wParam) >= AFX_IDM_FIRST_MDICHILD)
        return FALSE;
    return CWnd::OnCommand(wParam, lParam);
}

// Tries the child's accelerators, then the MDI system keys such as Ctrl+F4 and Ctrl+F6, then the
// frame's accelerators, so a key in both tables gets the child's meaning. Both tables are
// translated with the frame's window as target, which makes the resulting WM_COMMAND pass through
// the frame's command routing.
BOOL CMDIFrameWnd::PreTranslateMessage(MSG* msg)
{
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST)
        return FALSE;
    if (CMDIChildWnd* child = MDIGetActive())
        if (child->m_hAccelTable && ::TranslateAcceleratorA(m_hWnd, child->m_hAccelTable, msg))
            return TRUE;
    if (m_hWndMDIClient && ::TranslateMDISysAccel(m_hWndMDIClient, msg))
        return TRUE;
    return m_hAccelTable && ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, msg);
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    CDocument* doc = GetActiveDocument();
    // A maximised child's name is added by the system ("title - [child]"): the frame then
    // shows its own title alone, so that the document's name appears once.
    CMDIChildWnd* active = MDIGetActive();
    if (active && active->m_hWnd && (active->GetStyle() & WS_MAXIMIZE))
        doc = nullptr;
    // The whole && chain is the condition of the ?: here. With "Report" open in a child of normal
    // size its name is passed on; with that child maximised, null is passed and the system appends
    // "[Report]".
    UpdateFrameTitleForDocument(addToTitle && (m_dwFrameStyle & FWS_ADDTOTITLE) && doc ? doc->GetTitle().GetString()
                                                                                       : nullptr);
    // The menu bar is checked along with the caption, so one title update brings both in line with
    // the active child.
    if (m_hWnd)
        OnUpdateFrameMenu(nullptr);
}

// Returns the menu bar that was replaced and does not destroy it, since children of one template
// share a menu. The redraw is needed because WM_MDISETMENU does not repaint the bar.
HMENU CMDIFrameWnd::MDISetMenu(HMENU frameMenu, HMENU windowMenu)
{
    HMENU old = HMENU(::SendMessageA(m_hWndMDIClient, WM_MDISETMENU, WPARAM(frameMenu), LPARAM(windowMenu)));
    ::DrawMenuBar(m_hWnd);
    return old;
}

// Picks menuAlt if given, then the active child's shared menu, then the frame's default. If all
// are null the present bar stays.
void CMDIFrameWnd::OnUpdateFrameMenu(HMENU menuAlt)
{
    if (!m_hWndMDIClient)
        return;
    HMENU menu = menuAlt;
    if (!menu) {
        CMDIChildWnd* child = MDIGetActive();
        menu = child && child->m_hMenuShared ? child->m_hMenuShared : m_hMenuDefault;
    }
    // Skipped when the bar is already the right one, so moving between children of one template
    // causes no redraw.
    if (menu && ::GetMenu(m_hWnd) != menu)
        MDISetMenu(menu, GetWindowMenuPopup(menu));
}

// Opens a second frame on the active child's document, with that child as the model for the new
// one. It does nothing without a document or template. InitialUpdateFrame has to follow, because
// the child is created hidden.
void CMDIFrameWnd::OnWindowNew()
{
    CMDIChildWnd* active = MDIGetActive();
    CDocument* doc = active ? active->GetActiveDocument() : nullptr;
    CDocTemplate* templ = doc ? doc->GetDocTemplate() : nullptr;
    if (!templ)
        return;
    if (CFrameWnd* frame = templ->CreateNewFrame(doc, active))
        templ->InitialUpdateFrame(frame, doc);
}

void CMDIFrameWnd::OnWindowCloseAll()
{
    CDocApp* app = AfxGetDocApp();
    // All documents are asked about before one is closed, so a cancel at the last question leaves
    // every document open.
    if (app && app->SaveAllModified())
        app->CloseAllDocuments(FALSE);
}

void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* ui) { ui->Enable(MDIGetActive() != nullptr); }

// ---- CMDIChildWnd -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
    ON_WM_SIZE()
    ON_WM_MOUSEACTIVATE()
    ON_MESSAGE(WM_MDIACTIVATE, OnMDIActivateMessage)
END_MESSAGE_MAP()

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCTA& cs)
{
    cs.style |= WS_CHILD;
    return CFrameWnd::PreCreateWindow(cs);
}

// The parent may be null or some other kind of window; the application's main window is tried
// next, and the call fails if that is no MDI frame either.
BOOL CMDIChildWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    m_nIDHelp = resourceId;
    HINSTANCE res = AfxGetResourceHandle();
    HICON icon = ::LoadIconA(res, MAKEINTRESOURCEA(resourceId));
    LPCSTR cls = DvWindowClass(COLOR_WINDOW, icon);
    CMDIFrameWnd* frame = DYNAMIC_DOWNCAST(CMDIFrameWnd, parent);
    if (!frame)
        frame = DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd());
    if (!frame)
        return FALSE;
    // One menu and accelerator table for all the template's documents.
    if (context)
        if (auto* templ = dynamic_cast<CMultiDocTemplate*>(context->m_pNewDocTemplate)) {
            // Set before Create, since the window can be activated while it is being made and
            // OnMDIActivate then reads m_hMenuShared.
            m_hMenuShared = templ->m_hMenuShared;
            m_hAccelTable = templ->m_hAccelTable;
        }
    return Create(cls, nullptr, style, rectDefault, frame, context);
}

// Fills a CREATESTRUCT so that PreCreateWindow can adjust it, then copies the class, title, place,
// size, style and instance to the structure WM_MDICREATE takes. That structure has no field for an
// extended style, so one set in PreCreateWindow does not reach the window.
BOOL CMDIChildWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CMDIFrameWnd* parent,
                          CCreateContext* context)
{
    if (!parent)
        parent = DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd());
    if (!parent || !parent->m_hWndMDIClient)
        return FALSE;
    // The FWS_ bits are the framework's own and travel in the same DWORD as the Windows styles.
    // They are kept in m_dwFrameStyle and removed from style, or Windows would read them as window
    // styles.
    m_dwFrameStyle = style & (FWS_ADDTOTITLE | FWS_PREFIXTITLE | FWS_SNAPTOBARS);
    style &= ~DWORD(FWS_ADDTOTITLE | FWS_PREFIXTITLE | FWS_SNAPTOBARS);
    CREATESTRUCTA cs{};
    cs.lpszClass = className;
    cs.lpszName = title;
    cs.style = LONG(style);
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    if (CRect(rect) == rectDefault)
        cs.x = cs.y = cs.cx = cs.cy = CW_USEDEFAULT;
    cs.hwndParent = parent->m_hWnd;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = context;
    if (!PreCreateWindow(cs))
        return FALSE;
    // Shown by ActivateFrame once the view is ready.
    MDICREATESTRUCTA mcs{};
    mcs.szClass = cs.lpszClass;
    mcs.szTitle = cs.lpszName ? cs.lpszName : "";
    mcs.hOwner = cs.hInstance;
    mcs.x = cs.x;
    mcs.y = cs.y;
    mcs.cx = cs.cx;
    mcs.cy = cs.cy;
    // WS_CHILD is added by the client area itself.
    mcs.style = DWORD(cs.style) & ~(WS_VISIBLE | WS_CHILD);
    // In WM_CREATE, lpCreateParams points to this MDICREATESTRUCT and not to the context, so a
    // handler reaches the context one step further, through lParam.
    mcs.lParam = LPARAM(context);
    // Creation is synchronous: WM_CREATE arrives inside the SendMessage below. The flag and the
    // hook therefore have to be set before it and cleared right after it.
    m_bInCreate = true;
    AfxHookWindowCreate(this, cs.lpszClass);
    HWND wnd = HWND(::SendMessageA(parent->m_hWndMDIClient, WM_MDICREATE, 0, LPARAM(&mcs)));
    AfxUnhookWindowCreate(this);
    m_bInCreate = false;
    if (!wnd) {
        // A handle can have been attached even though creation failed later, for example when
        // WM_CREATE was refused. Detaching keeps the object from holding a dead window.
        if (m_hWnd)
            Detach();
        return FALSE;
    }
    return TRUE;
}

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefMDIChildProcA(m_hWnd, message, wParam, lParam);
}

BOOL CMDIChildWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // A child of the client area goes through it, which activates the next child.
    HWND client = ::GetParent(m_hWnd);
    ::SendMessageA(client, WM_MDIDESTROY, WPARAM(m_hWnd), 0);
    return TRUE;
}

// Keys are left alone here because CMDIFrameWnd::PreTranslateMessage already runs this child's
// accelerator table.
BOOL CMDIChildWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Climbs two levels, from the child to the client area and from there to the frame. Callers must
// expect null.
CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    HWND client = ::GetParent(m_hWnd);
    return DYNAMIC_DOWNCAST(CMDIFrameWnd, CWnd::FromHandlePermanent(client ? ::GetParent(client) : nullptr));
}

void CMDIChildWnd::MDIActivate()
{
    ::SendMessageA(::GetParent(m_hWnd), WM_MDIACTIVATE, WPARAM(m_hWnd), 0);
}

void CMDIChildWnd::MDIDestroy() { DestroyWindow(); }

void CMDIChildWnd::MDIMaximize() { ::SendMessageA(::GetParent(m_hWnd), WM_MDIMAXIMIZE, WPARAM(m_hWnd), 0); }

void CMDIChildWnd::MDIRestore() { ::SendMessageA(::GetParent(m_hWnd), WM_MDIRESTORE, WPARAM(m_hWnd), 0); }

void CMDIChildWnd::ActivateFrame(int cmdShow)
{
    // -1 stands for "as it is now": an iconic child is restored, another one is just shown.
    if (cmdShow == -1)
        cmdShow = ::IsIconic(m_hWnd) ? SW_RESTORE : SW_SHOW;
    ShowWindow(cmdShow);
    MDIActivate();
    if (CMDIFrameWnd* frame = GetMDIFrame()) {
        // Asked for explicitly because a child that was already active gets no activation message,
        // while ShowWindow may have changed whether it is maximised.
        frame->OnUpdateFrameTitle(TRUE);
    }
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    CDocument* doc = GetActiveDocument();
    if (!addToTitle || !doc)
        return;
    CString text = doc->GetTitle();
    // Tells apart several windows on one document: "Report" with m_nWindow 2 becomes "Report:2",
    // and with 0 it stays "Report".
    if (m_nWindow > 0) {
        CString n;
        n.Format(":%d", m_nWindow);
        text += n;
    }
    CString old;
    GetWindowText(old);
    if (old != text) {
        SetWindowText(text);
        // The Window menu keeps the name a child had when its item was made: a child named
        // after that gets its item renamed.
        CMDIFrameWnd* frame = GetMDIFrame();
        HMENU windowMenu = frame ? frame->GetWindowMenuPopup(::GetMenu(frame->m_hWnd)) : nullptr;
        // The child's window id is also the command id of its item in the Window menu.
        const UINT item = UINT(::GetWindowLongPtrA(m_hWnd, GWLP_ID));
        // The system lists at most nine children directly, and GetMenuState gives -1 if this one
        // has no item yet. The first child is numbered 1, so an id of AFX_IDM_FIRST_MDICHILD + 2
        // makes "&3 Report:2".
        if (windowMenu && item >= AFX_IDM_FIRST_MDICHILD && item < AFX_IDM_FIRST_MDICHILD + 9 &&
            ::GetMenuState(windowMenu, item, MF_BYCOMMAND) != UINT(-1)) {
            CString entry;
            entry.Format("&%u %s", item - AFX_IDM_FIRST_MDICHILD + 1, text.GetString());
            ::ModifyMenuA(windowMenu, item, MF_BYCOMMAND | MF_STRING, item, entry.GetString());
        }
    }
    if (CMDIFrameWnd* frame = GetMDIFrame())
        if (frame->MDIGetActive() == this)
            frame->OnUpdateFrameTitle(TRUE);
}

void CMDIChildWnd::CalcWindowRect(LPRECT clientRect, UINT)
{
    ::AdjustWindowRectEx(clientRect, GetStyle(), FALSE, GetExStyle());
}

// Both children involved get this message, with the one losing activation in wParam and the one
// gaining it in lParam. Comparing lParam with the own handle tells which side this window is on.
LRESULT CMDIChildWnd::OnMDIActivateMessage(WPARAM wParam, LPARAM lParam)
{
    LRESULT result = Default();
    HWND activated = HWND(lParam), deactivated = HWND(wParam);
    OnMDIActivate(activated == m_hWnd, CWnd::FromHandlePermanent(activated), CWnd::FromHandlePermanent(deactivated));
    return result;
}

void CMDIChildWnd::OnMDIActivate(BOOL activate, CWnd*, CWnd*)
{
    if (CView* view = GetActiveView())
        view->OnActivateView(activate, view, view);
    CMDIFrameWnd* frame = GetMDIFrame();
    if (!frame)
        return;
    // The child losing activation leaves the frame alone; the one gaining it gets its own message
    // and sets the menu and caption.
    if (activate) {
        frame->OnUpdateFrameMenu(m_hMenuShared ? m_hMenuShared : nullptr);
        frame->OnUpdateFrameTitle(TRUE);
    }
}

int CMDIChildWnd::OnMouseActivate(CWnd* top, UINT hit, UINT message)
{
    int result = CFrameWnd::OnMouseActivate(top, hit, message);
    MDIActivate();
    return result;
}

void CMDIChildWnd::OnSize(UINT type, int, int)
{
    // The client area needs the default for maximising and the icon state.
    Default();
    if (type != SIZE_MINIMIZED)
        RecalcLayout();
}

// ---- CMiniFrameWnd ----------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMiniFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMiniFrameWnd, CFrameWnd)
END_MESSAGE_MAP()

BOOL CMiniFrameWnd::PreCreateWindow(CREATESTRUCTA& cs)
{
    // A class chosen by the caller is kept; the button-face class is just the fallback.
    if (!cs.lpszClass)
        cs.lpszClass = DvWindowClass(COLOR_BTNFACE);
    cs.dwExStyle |= WS_EX_TOOLWINDOW;
    return TRUE;
}

BOOL CMiniFrameWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, className, title, style, rect, parent, id);
}

BOOL CMiniFrameWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, const RECT& rect,
                             CWnd* parent, UINT id)
{
    if (title)
        m_strTitle = title;
    // Windows reads this argument as a control id for a child window and as a menu handle for
    // others, so id is ignored without WS_CHILD.
    HMENU idOrMenu = (style & WS_CHILD) ? HMENU(UINT_PTR(id)) : nullptr;
    return CWnd::CreateEx(exStyle | WS_EX_TOOLWINDOW, className, title, style, rect.left, rect.top,
                          rect.right - rect.left, rect.bottom - rect.top, FwHwnd(parent), idOrMenu, nullptr);
}
