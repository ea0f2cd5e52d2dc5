// CWnd: a C++ object bound to a window through the handle map, its message dispatch
// through message maps, creation through a hook (so the object sees WM_CREATE), and the
// everyday window operations.
#pragma once

#include "fwcmd.h"
#include "fwstring.h"

class CDC;
class CMenu;
class CScrollBar;

struct CCreateContext;   // documents and views pass this through creation
class CWnd;
// The handle of a window object that may be null.
HWND FwHwnd(const CWnd* wnd);

#undef GetNextWindow   // a macro of the platform headers with two arguments

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd() = default;
    ~CWnd() override;   // destroys a window still attached
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // ---- the handle map ----
    // The permanent object of `wnd`, else a temporary one (deleted in idle time).
    static CWnd* FromHandle(HWND wnd);
    static CWnd* FromHandlePermanent(HWND wnd);
    static void DeleteTempMap();
    BOOL Attach(HWND wnd);       // into the permanent map, without subclassing
    HWND Detach();
    // Routes the window's messages through this object (its old procedure becomes Default).
    BOOL SubclassWindow(HWND wnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // ---- creation ----
    virtual BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, CCreateContext* context = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style,
                          const RECT& rect, CWnd* parent, UINT id, LPVOID param = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                  int cx, int cy, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
    virtual BOOL PreCreateWindow(CREATESTRUCTA& cs);
    virtual BOOL DestroyWindow();
    // Called after WM_NCDESTROY, when the window is gone; self-deleting windows delete here.
    virtual void PostNcDestroy();

    // ---- messages ----
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default();   // the default processing of the message being handled
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Offers `msg` to PreTranslateMessage of its window and each parent up to `stop`.
    static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A message the parent reflects to this control; TRUE when handled here.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    static BOOL ReflectLastMsg(HWND child, LRESULT* result = nullptr);
    LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageA(m_hWnd, msg, wp, lp); }
    BOOL PostMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::PostMessageA(m_hWnd, msg, wp, lp); }
    void SendMessageToDescendants(UINT msg, WPARAM wp = 0, LPARAM lp = 0, BOOL deep = TRUE) const;
    static const MSG* GetCurrentMessage();

    // ---- state and geometry ----
    DWORD GetStyle() const { return DWORD(::GetWindowLongPtrA(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return DWORD(::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE)); }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    int SetDlgCtrlID(int id) { return int(::SetWindowLongPtrA(m_hWnd, GWLP_ID, id)); }
    void GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
    void GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
    void ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
    void ClientToScreen(LPRECT r) const;
    void ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
    void ScreenToClient(LPRECT r) const;
    void MapWindowPoints(CWnd* to, LPPOINT p, UINT n) const { ::MapWindowPoints(m_hWnd, FwHwnd(to), p, n); }
    void MapWindowPoints(CWnd* to, LPRECT r) const { ::MapWindowPoints(m_hWnd, FwHwnd(to), reinterpret_cast<LPPOINT>(r), 2); }
    void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, w, h, repaint); }
    void MoveWindow(LPCRECT r, BOOL repaint = TRUE) { MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, repaint); }
    BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags)
    {
        return ::SetWindowPos(m_hWnd, FwHwnd(after), x, y, cx, cy, flags);
    }
    void CenterWindow(CWnd* alternateOwner = nullptr);
    void CalcWindowRect(LPRECT clientRect, UINT adjustType = 0);
    BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
    BOOL IsChild(const CWnd* w) const { return ::IsChild(m_hWnd, FwHwnd(w)); }
    void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }

    void SetWindowText(LPCSTR text) { ::SetWindowTextA(m_hWnd, text); }
    int GetWindowText(LPSTR buf, int max) const { return ::GetWindowTextA(m_hWnd, buf, max); }
    void GetWindowText(CString& out) const;
    int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
    void SetFont(HFONT font, BOOL redraw = TRUE) { SendMessage(WM_SETFONT, WPARAM(font), redraw); }
    HFONT GetFont() const { return HFONT(SendMessage(WM_GETFONT)); }
    HICON SetIcon(HICON icon, BOOL big) { return HICON(SendMessage(WM_SETICON, big, LPARAM(icon))); }
    DWORD GetWindowContextHelpId() const { return ::GetWindowContextHelpId(m_hWnd); }
    BOOL SetWindowContextHelpId(DWORD id) { return ::SetWindowContextHelpId(m_hWnd, id); }

    // ---- painting ----
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(LPCRECT r, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, r, erase); }
    void InvalidateRgn(HRGN rgn, BOOL erase = TRUE) { ::InvalidateRgn(m_hWnd, rgn, erase); }
    void ValidateRect(LPCRECT r) { ::ValidateRect(m_hWnd, r); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    BOOL RedrawWindow(LPCRECT r = nullptr, HRGN rgn = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE)
    {
        return ::RedrawWindow(m_hWnd, r, rgn, flags);
    }
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* dc);
    void ScrollWindow(int dx, int dy, LPCRECT r = nullptr, LPCRECT clip = nullptr) { ::ScrollWindow(m_hWnd, dx, dy, r, clip); }

    // ---- input ----
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
    CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
    static CWnd* GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    static CWnd* GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr) { return ::SetTimer(m_hWnd, id, elapse, proc); }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    void CreateCaret(HBITMAP bitmap) { ::CreateCaret(m_hWnd, bitmap, 0, 0); }
    void CreateSolidCaret(int w, int h) { ::CreateCaret(m_hWnd, nullptr, w, h); }
    void CreateGrayCaret(int w, int h) { ::CreateCaret(m_hWnd, HBITMAP(1), w, h); }
    static void SetCaretPos(POINT p) { ::SetCaretPos(p.x, p.y); }
    static CPoint GetCaretPos() { CPoint p; ::GetCaretPos(&p); return p; }
    void ShowCaret() { ::ShowCaret(m_hWnd); }
    void HideCaret() { ::HideCaret(m_hWnd); }
    void DragAcceptFiles(BOOL accept = TRUE);

    // ---- relatives ----
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    CWnd* SetParent(CWnd* parent) { return FromHandle(::SetParent(m_hWnd, FwHwnd(parent))); }
    CWnd* GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
    CWnd* GetTopLevelParent() const;
    CWnd* GetParentOwner() const;
    CWnd* GetWindow(UINT cmd) const { return FromHandle(::GetWindow(m_hWnd, cmd)); }
    CWnd* GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
    CWnd* GetNextWindow(UINT cmd = GW_HWNDNEXT) const { return FromHandle(::GetWindow(m_hWnd, cmd)); }
    CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
    void GetDlgItem(int id, HWND* out) const { *out = ::GetDlgItem(m_hWnd, id); }
    CWnd* GetNextDlgTabItem(CWnd* ctl, BOOL previous = FALSE) const
    {
        return FromHandle(::GetNextDlgTabItem(m_hWnd, FwHwnd(ctl), previous));
    }
    CWnd* GetNextDlgGroupItem(CWnd* ctl, BOOL previous = FALSE) const
    {
        return FromHandle(::GetNextDlgGroupItem(m_hWnd, FwHwnd(ctl), previous));
    }
    static CWnd* WindowFromPoint(POINT p) { return FromHandle(::WindowFromPoint(p)); }
    CWnd* ChildWindowFromPoint(POINT p) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, p)); }
    static CWnd* FindWindow(LPCSTR cls, LPCSTR title) { return FromHandle(::FindWindowA(cls, title)); }
    static CWnd* GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
    CWnd* GetLastActivePopup() const { return FromHandle(::GetLastActivePopup(m_hWnd)); }

    // ---- dialog items ----
    void SetDlgItemText(int id, LPCSTR text) { ::SetDlgItemTextA(m_hWnd, id, text); }
    int GetDlgItemText(int id, LPSTR buf, int max) const { return ::GetDlgItemTextA(m_hWnd, id, buf, max); }
    int GetDlgItemText(int id, CString& out) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE) { ::SetDlgItemInt(m_hWnd, id, value, isSigned); }
    UINT GetDlgItemInt(int id, BOOL* ok = nullptr, BOOL isSigned = TRUE) const { return ::GetDlgItemInt(m_hWnd, id, ok, isSigned); }
    void CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
    UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
    void CheckRadioButton(int first, int last, int check) { ::CheckRadioButton(m_hWnd, first, last, check); }
    int GetCheckedRadioButton(int first, int last) const;
    LRESULT SendDlgItemMessage(int id, UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendDlgItemMessageA(m_hWnd, id, msg, wp, lp); }

    // ---- scrolling ----
    int GetScrollPos(int bar) const { return ::GetScrollPos(m_hWnd, bar); }
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, bar, pos, redraw); }
    void GetScrollRange(int bar, LPINT min, LPINT max) const { ::GetScrollRange(m_hWnd, bar, min, max); }
    void SetScrollRange(int bar, int min, int max, BOOL redraw = TRUE) { ::SetScrollRange(m_hWnd, bar, min, max, redraw); }
    BOOL GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask = SIF_ALL) const;
    BOOL SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw = TRUE) { return ::SetScrollInfo(m_hWnd, bar, info, redraw); }
    void ShowScrollBar(UINT bar, BOOL show = TRUE) { ::ShowScrollBar(m_hWnd, bar, show); }
    BOOL EnableScrollBar(int bar, UINT arrows = ESB_ENABLE_BOTH) { return ::EnableScrollBar(m_hWnd, bar, arrows); }

    // ---- menus ----
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* menu);
    void DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
    CMenu* GetSystemMenu(BOOL revert) const;

    // ---- messages to the user and help ----
    int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = MB_OK);
    virtual void WinHelp(DWORD_PTR data, UINT cmd = HELP_CONTEXT);

    // ---- owner-draw items of this control (called on reflection) ----
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
    virtual int CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
    virtual void DeleteItem(LPDELETEITEMSTRUCT) {}

    // ---- handlers: each does the default processing unless a class maps its own ----
    int OnCreate(LPCREATESTRUCT);
    void OnDestroy();
    void OnNcDestroy();
    void OnClose();
    void OnPaint();
    BOOL OnEraseBkgnd(CDC*);
    void OnSize(UINT, int, int);
    void OnMove(int, int);
    void OnTimer(UINT_PTR);
    void OnLButtonDown(UINT, CPoint);
    void OnLButtonUp(UINT, CPoint);
    void OnLButtonDblClk(UINT, CPoint);
    void OnRButtonDown(UINT, CPoint);
    void OnRButtonUp(UINT, CPoint);
    void OnRButtonDblClk(UINT, CPoint);
    void OnMButtonDown(UINT, CPoint);
    void OnMButtonUp(UINT, CPoint);
    void OnMouseMove(UINT, CPoint);
    BOOL OnMouseWheel(UINT, short, CPoint);
    void OnKeyDown(UINT, UINT, UINT);
    void OnKeyUp(UINT, UINT, UINT);
    void OnChar(UINT, UINT, UINT);
    void OnSysKeyDown(UINT, UINT, UINT);
    void OnSysKeyUp(UINT, UINT, UINT);
    void OnSysChar(UINT, UINT, UINT);
    void OnSetFocus(CWnd*);
    void OnKillFocus(CWnd*);
    BOOL OnSetCursor(CWnd*, UINT, UINT);
    void OnContextMenu(CWnd*, CPoint);
    BOOL OnHelpInfo(HELPINFO*);
    HBRUSH OnCtlColor(CDC*, CWnd*, UINT);
    void OnHScroll(UINT, UINT, CScrollBar*);
    void OnVScroll(UINT, UINT, CScrollBar*);
    void OnActivate(UINT, CWnd*, BOOL);
    int OnMouseActivate(CWnd*, UINT, UINT);
    void OnEnable(BOOL);
    void OnDrawItem(int, LPDRAWITEMSTRUCT);
    void OnMeasureItem(int, LPMEASUREITEMSTRUCT);
    int OnCompareItem(int, LPCOMPAREITEMSTRUCT);
    void OnDeleteItem(int, LPDELETEITEMSTRUCT);
    void OnInitMenu(CMenu*);
    void OnInitMenuPopup(CMenu*, UINT, BOOL);
    void OnMenuSelect(UINT, UINT, HMENU);
    void OnSysCommand(UINT, LPARAM);
    HCURSOR OnQueryDragIcon();
    void OnGetMinMaxInfo(MINMAXINFO*);
    void OnShowWindow(BOOL, UINT);
    void OnWindowPosChanging(WINDOWPOS*);
    void OnWindowPosChanged(WINDOWPOS*);
    void OnDropFiles(HDROP);
    UINT OnGetDlgCode();
    LRESULT OnNcHitTest(CPoint);
    void OnCancelMode();
    void OnCaptureChanged(CWnd*);
    // Reflected to controls (ON_WM_CTLCOLOR_REFLECT, ON_WM_HSCROLL_REFLECT ...).
    HBRUSH CtlColor(CDC*, UINT) { return nullptr; }
    void HScroll(UINT, UINT) {}
    void VScroll(UINT, UINT) {}

    WNDPROC* GetSuperWndProcAddr() { return &m_pfnSuper; }

protected:
    // Dispatches one message through the message map chain; FALSE when no entry took it.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    WNDPROC m_pfnSuper = nullptr;   // the procedure messages go to by default
    bool m_bInCreate = false;       // destroyed inside its own creation: no PostNcDestroy
    DECLARE_MESSAGE_MAP()

    friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT AfxCallWndProc(CWnd*, HWND, UINT, WPARAM, LPARAM);
    friend struct FwWndAccess;
};

inline HWND FwHwnd(const CWnd* wnd) { return wnd ? wnd->m_hWnd : nullptr; }

// The window procedure of every framework window.
LRESULT CALLBACK AfxWndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
// Runs `wnd`'s WindowProc for one message with the exception boundary of the framework.
LRESULT AfxCallWndProc(CWnd* wnd, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Makes `wnd` the object of the next window this thread creates, whose class must be
// `className` (null: any class): the creation hook attaches and subclasses it.
void AfxHookWindowCreate(CWnd* wnd, LPCSTR className = nullptr);
// Ends the hooked creation; TRUE when `wnd` was attached to its window.
BOOL AfxUnhookWindowCreate(CWnd* wnd);

// A window class registered once per module with these properties; returns its name.
LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                           HICON icon = nullptr);
// Reports an exception that reached a framework boundary to the user (message box).
void AfxReportBoundaryException(const char* what);
