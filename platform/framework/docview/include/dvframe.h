// Frame windows: the frame with its control bars, views, caption and standard commands;
// the MDI frame and its child frames; the small floating frame of bars and sheets.
#pragma once

#include "dvdoc.h"

#include <vector>

class CControlBar;
class CView;
class CMiniFrameWnd;

class CFrameWnd : public CWnd {
    DECLARE_DYNAMIC(CFrameWnd)
public:
    static const CRect rectDefault;

    CFrameWnd() = default;
    ~CFrameWnd() override;

    // Menu, icon, accelerators and title (the first field of string `resourceId`) from one id.
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* parent = nullptr, CCreateContext* context = nullptr);
    BOOL Create(LPCSTR className, LPCSTR title, DWORD style = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* parent = nullptr, LPCSTR menuName = nullptr,
                DWORD exStyle = 0, CCreateContext* context = nullptr);
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, FwCmdHandlerInfo* handlerInfo) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PostNcDestroy() override;

    // ---- views and documents ----
    virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* view, BOOL notify = TRUE);
    virtual CDocument* GetActiveDocument();
    // The frame whose view is active: this one, or the active MDI child.
    virtual CFrameWnd* GetActiveFrame() { return this; }
    virtual void ActivateFrame(int cmdShow = -1);
    void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
    virtual void OnUpdateFrameTitle(BOOL addToTitle);
    void UpdateFrameTitleForDocument(LPCSTR docName);
    const CString& GetTitle() const { return m_strTitle; }
    void SetTitle(LPCSTR title) { m_strTitle = title; }

    // ---- layout and control bars ----
    virtual void RecalcLayout(BOOL notify = TRUE);
    // The client rectangle the bars leave free (frame client coordinates).
    CRect GetFreeRect() const { return m_rectFree; }
    void EnableDocking(DWORD dockStyle);
    void DockControlBar(CControlBar* bar, UINT dockBarId = 0, LPCRECT rect = nullptr);
    void FloatControlBar(CControlBar* bar, CPoint screenPoint, DWORD style = CBRS_ALIGN_TOP);
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
    CControlBar* GetControlBar(UINT id) const;
    // Bar positions, docking and visibility in the settings, sections "<prefix>-Bar<n>"
    // and "<prefix>-Summary".
    void SaveBarState(LPCSTR prefix) const;
    void LoadBarState(LPCSTR prefix);
    BOOL OnBarCheck(UINT id);
    void OnUpdateControlBarMenu(CCmdUI* ui);
    void AddControlBar(CControlBar* bar);
    void RemoveControlBar(CControlBar* bar);
    DWORD m_dwDockStyle = 0;                 // sides where bars may dock
    std::vector<CControlBar*> m_listControlBars;

    // ---- status-bar messages ----
    void SetMessageText(LPCSTR text);
    void SetMessageText(UINT id);
    CWnd* GetMessageBar();
    virtual void GetMessageString(UINT id, CString& out) const;

    // ---- context help ----
    void OnContextHelp();
    // Runs the help mode: TRUE when a window was chosen (its help was shown).
    BOOL RunContextHelpMode();
    BOOL m_bHelpMode = FALSE;

    HACCEL m_hAccelTable = nullptr;
    HMENU m_hMenuDefault = nullptr;
    UINT m_nIDHelp = 0;
    CString m_strTitle;
    CView* m_pViewActive = nullptr;
    BOOL m_bAutoMenuEnable = TRUE;
    DWORD m_dwFrameStyle = 0;   // FWS_* of the creation style
    int m_nWindow = 0;          // number of this frame among its document's frames (0: the only one)
    CRect m_rectFree;

    // ---- handlers ----
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnClose();
    void OnSize(UINT type, int cx, int cy);
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    void OnMenuSelect(UINT item, UINT flags, HMENU menu);
    void OnDropFiles(HDROP drop);
    void OnSetFocus(CWnd* old);
    LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);
    LRESULT OnSetMessageString(WPARAM, LPARAM);
    LRESULT OnDDEInitiate(WPARAM, LPARAM);
    LRESULT OnDDEExecute(WPARAM, LPARAM);
    LRESULT OnDDETerminate(WPARAM, LPARAM);
    void OnUpdateKeyIndicator(CCmdUI* ui);

protected:
    // Places the docked and fixed bars in `r` and takes their room from it.
    void LayoutBars(CRect& r);
    BOOL hadWindow_ = FALSE;   // self-deleting only once it had a window
    CString captionSet_;       // the caption this frame last gave itself
    struct RowBand {
        UINT side;
        int row;
        int start;
        int end;
    };
    std::vector<RowBand> bands_;
    DECLARE_MESSAGE_MAP()
    friend class CDocTemplate;
};

class CMDIChildWnd;

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNAMIC(CMDIFrameWnd)
public:
    CMDIFrameWnd() = default;

    BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
    // The MDI client area; `windowMenu` receives the list of child windows.
    virtual BOOL CreateClient(LPCREATESTRUCT cs, CMenu* windowMenu);
    // The popup that lists the child windows: the one that holds a Window command.
    virtual HMENU GetWindowMenuPopup(HMENU menuBar);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, FwCmdHandlerInfo* handlerInfo) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    CFrameWnd* GetActiveFrame() override;
    CDocument* GetActiveDocument() override;
    void RecalcLayout(BOOL notify = TRUE) override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    // Puts the shared menu of the active document (or the frame's own) on the menu bar.
    void OnUpdateFrameMenu(HMENU menuAlt);

    CMDIChildWnd* MDIGetActive(BOOL* maximized = nullptr) const;
    void MDIActivate(CWnd* child) { ::SendMessageA(m_hWndMDIClient, WM_MDIACTIVATE, WPARAM(FwHwnd(child)), 0); }
    void MDINext() { ::SendMessageA(m_hWndMDIClient, WM_MDINEXT, 0, 0); }
    void MDICascade() { ::SendMessageA(m_hWndMDIClient, WM_MDICASCADE, 0, 0); }
    void MDITile(int how = MDITILE_HORIZONTAL) { ::SendMessageA(m_hWndMDIClient, WM_MDITILE, how, 0); }
    void MDIIconArrange() { ::SendMessageA(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0); }
    void MDIMaximize(CWnd* child) { ::SendMessageA(m_hWndMDIClient, WM_MDIMAXIMIZE, WPARAM(FwHwnd(child)), 0); }
    HMENU MDISetMenu(HMENU frameMenu, HMENU windowMenu);

    HWND m_hWndMDIClient = nullptr;

    // ---- standard commands ----
    void OnWindowNew();
    void OnWindowCascade() { MDICascade(); }
    void OnWindowTileHorz() { MDITile(MDITILE_HORIZONTAL); }
    void OnWindowTileVert() { MDITile(MDITILE_VERTICAL); }
    void OnWindowArrange() { MDIIconArrange(); }
    void OnWindowCloseAll();
    void OnUpdateMDIWindowCmd(CCmdUI* ui);
    void OnSize(UINT type, int cx, int cy);

protected:
    DECLARE_MESSAGE_MAP()
};

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNAMIC(CMDIChildWnd)
public:
    CMDIChildWnd() = default;

    BOOL LoadFrame(UINT resourceId, DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* parent = nullptr, CCreateContext* context = nullptr) override;
    virtual BOOL Create(LPCSTR className, LPCSTR title, DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                        const RECT& rect = rectDefault, CMDIFrameWnd* parent = nullptr,
                        CCreateContext* context = nullptr);
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void ActivateFrame(int cmdShow = -1) override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    // Window rectangle for a client rectangle, as an MDI child with its borders.
    void CalcWindowRect(LPRECT clientRect, UINT adjustType = 0);

    CMDIFrameWnd* GetMDIFrame() const;
    void MDIActivate();
    void MDIDestroy();
    void MDIMaximize();
    void MDIRestore();

    HMENU m_hMenuShared = nullptr;

    void OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated);
    LRESULT OnMDIActivateMessage(WPARAM, LPARAM);
    int OnMouseActivate(CWnd* top, UINT hit, UINT message);
    void OnSize(UINT type, int cx, int cy);

protected:
    DECLARE_MESSAGE_MAP()
};

// A small frame with a tool-window caption: floating bars and floating property sheets.
class CMiniFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMiniFrameWnd)
public:
    CMiniFrameWnd() = default;
    BOOL Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect,
                CWnd* parent = nullptr, UINT id = 0);
    BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, const RECT& rect,
                  CWnd* parent = nullptr, UINT id = 0);
    using CWnd::CreateEx;
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    void RecalcLayout(BOOL) override {}

protected:
    DECLARE_MESSAGE_MAP()
};

// The window class of the layer's windows: double clicks, the arrow cursor, the system
// colour `sysColor` as background, and `icon`.
LPCSTR DvWindowClass(int sysColor, HICON icon = nullptr);

// The frame of `wnd`: its nearest ancestor that is a CFrameWnd (null when none).
CFrameWnd* DvParentFrameOf(const CWnd* wnd);
