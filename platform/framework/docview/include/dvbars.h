// Control bars: the toolbar (from a toolbar resource of its own, see DV_RT_TOOLBAR), the
// status bar, the dialog bar, and the dock context that drags a bar between the frame's
// sides and a floating mini frame.
#pragma once

#include "dvframe.h"

#include <vector>

class CDockContext;
class CMiniDockFrameWnd;

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar() = default;
    ~CControlBar() override;

    // Size of the bar docked horizontally (`horz`) or vertically.
    virtual CSize CalcFixedLayout(BOOL stretch, BOOL horz);
    // Updates the bar's items through `target` in idle time.
    virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) = 0;

    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD style);
    // Sides the bar may dock to (CBRS_ALIGN_*); 0 makes it a fixed bar.
    void EnableDocking(DWORD dockStyle);
    BOOL IsFloating() const { return m_pFloatFrame != nullptr; }
    BOOL IsDocked() const { return m_nDockSide != 0; }
    BOOL IsHorz() const;
    BOOL IsVisible() const;
    CFrameWnd* GetDockingFrame() const { return m_pDockSite; }
    // The frame whose commands the bar's items send (the frame the bar belongs to).
    CFrameWnd* GetOwnerFrame() const { return m_pDockSite; }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PostNcDestroy() override;

    LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);
    LRESULT OnHelpHitTest(WPARAM, LPARAM);
    void OnLButtonDown(UINT flags, CPoint pt);
    void OnLButtonDblClk(UINT flags, CPoint pt);

    DWORD m_dwStyle = 0;          // CBRS_* styles
    DWORD m_dwDockStyle = 0;      // sides it may dock to
    CFrameWnd* m_pDockSite = nullptr;
    CDockContext* m_pDockContext = nullptr;
    UINT m_nDockSide = 0;         // AFX_IDW_DOCKBAR_* while docked, else 0
    int m_nRow = 0;               // dock row (column on the left and right sides)
    int m_nOffset = 0;            // position along the row, pixels from the row's start
    CMiniDockFrameWnd* m_pFloatFrame = nullptr;
    CPoint m_ptFloat{-1, -1};     // last floating position (screen)
    UINT m_nLastDockSide = AFX_IDW_DOCKBAR_TOP;
    int m_cxLeftBorder = 2, m_cxRightBorder = 2, m_cyTopBorder = 2, m_cyBottomBorder = 2;

protected:
    // Whether a press at `pt` (client) is on the bar itself rather than on one of its items.
    virtual BOOL HitsBarBackground(CPoint pt);
    // Attaches the bar to `parent` frame after its window was created.
    void InitBar(CWnd* parent, DWORD style, UINT id);
    DECLARE_MESSAGE_MAP()
};

// Drags a bar: docks it where it is dropped over a side of the frame, floats it elsewhere.
class CDockContext {
public:
    explicit CDockContext(CControlBar* bar) : m_pBar(bar) {}
    // Follows the mouse until the button is released (Esc or the right button cancels).
    void StartDrag(CPoint screenPoint);
    // Docked bars float at their last floating place; floating bars dock at their last side.
    void ToggleDocking();
    // The side a bar dropped at `screenPoint` docks to (0: it floats there).
    UINT DockSideAt(CPoint screenPoint) const;

    CControlBar* m_pBar;
    BOOL m_bDragging = FALSE;
};

// The toolbar resource (type DV_RT_TOOLBAR, same id as the bitmap of button images):
//   WORD version (1), WORD image width, WORD image height, WORD count, WORD ids[count]
// where an id of 0 is a separator and each other id takes the next image of the bitmap.
#define DV_RT_TOOLBAR "QDTOOLBAR"

// Thin access to the toolbar control of a CToolBar.
class CToolBarCtrl {
public:
    HWND m_hWnd = nullptr;
    LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageA(m_hWnd, msg, wp, lp); }
    int GetButtonCount() const { return int(Send(TB_BUTTONCOUNT)); }
    BOOL GetButton(int index, TBBUTTON* button) const { return BOOL(Send(TB_GETBUTTON, index, LPARAM(button))); }
    BOOL DeleteButton(int index) { return BOOL(Send(TB_DELETEBUTTON, index)); }
    BOOL InsertButton(int index, const TBBUTTON* button) { return BOOL(Send(TB_INSERTBUTTONA, index, LPARAM(button))); }
    BOOL AddButtons(int count, const TBBUTTON* buttons) { return BOOL(Send(TB_ADDBUTTONSA, count, LPARAM(buttons))); }
    int CommandToIndex(UINT id) const { return int(Send(TB_COMMANDTOINDEX, id)); }
    BOOL CheckButton(UINT id, BOOL check = TRUE) { return BOOL(Send(TB_CHECKBUTTON, id, MAKELPARAM(check, 0))); }
    BOOL IsButtonChecked(UINT id) const { return BOOL(Send(TB_ISBUTTONCHECKED, id)); }
    BOOL EnableButton(UINT id, BOOL enable = TRUE) { return BOOL(Send(TB_ENABLEBUTTON, id, MAKELPARAM(enable, 0))); }
    BOOL IsButtonEnabled(UINT id) const { return BOOL(Send(TB_ISBUTTONENABLED, id)); }
    int GetState(UINT id) const { return int(Send(TB_GETSTATE, id)); }
    BOOL SetState(UINT id, UINT state) { return BOOL(Send(TB_SETSTATE, id, MAKELPARAM(state, 0))); }
    BOOL GetItemRect(int index, LPRECT r) const { return BOOL(Send(TB_GETITEMRECT, index, LPARAM(r))); }
    DWORD GetStyle() const { return DWORD(::GetWindowLongPtrA(m_hWnd, GWL_STYLE)); }
    void ModifyStyle(DWORD remove, DWORD add);
};

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar() = default;

    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = TBSTYLE_FLAT,
                  DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect borders = CRect(0, 0, 0, 0),
                  UINT id = AFX_IDW_TOOLBAR);
    // Buttons and images from the toolbar resource and bitmap `id`; FALSE when missing or malformed.
    BOOL LoadToolBar(UINT id);
    BOOL LoadToolBar(LPCSTR name);
    BOOL LoadBitmap(UINT id);
    BOOL SetButtons(const UINT* ids, int count);
    void SetSizes(SIZE button, SIZE image);

    int GetCount() const;
    UINT GetItemID(int index) const;
    int CommandToIndex(UINT id) const;
    void GetItemRect(int index, LPRECT r) const;
    void GetButtonInfo(int index, UINT& id, UINT& style, int& image) const;
    void SetButtonInfo(int index, UINT id, UINT style, int image);
    UINT GetButtonStyle(int index) const;
    void SetButtonStyle(int index, UINT style);
    CToolBarCtrl& GetToolBarCtrl() const { ctrl_.m_hWnd = m_hWnd; return ctrl_; }

    CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

    CSize m_sizeImage{16, 15};
    CSize m_sizeButton{23, 22};

protected:
    BOOL HitsBarBackground(CPoint pt) override;
    void SetWrapped(BOOL vertical);
    BOOL SetImages(HBITMAP bmp);   // takes the bitmap
    mutable CToolBarCtrl ctrl_;
    HIMAGELIST images_ = nullptr;
    BOOL vertical_ = FALSE;
    DECLARE_MESSAGE_MAP()
public:
    ~CToolBar() override;
};

class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    CStatusBar() = default;

    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
    // Panes for these ids (ID_SEPARATOR: a pane of its own, the first one stretches); the
    // text of an indicator is its string resource.
    BOOL SetIndicators(const UINT* ids, int count);
    BOOL SetPaneText(int index, LPCSTR text, BOOL update = TRUE);
    CString GetPaneText(int index) const;
    int CommandToIndex(UINT id) const;
    UINT GetItemID(int index) const;
    int GetCount() const { return int(panes_.size()); }
    void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
    void SetPaneInfo(int index, UINT id, UINT style, int width);
    void GetItemRect(int index, LPRECT r) const;

    CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
    void OnSize(UINT type, int cx, int cy);

protected:
    struct Pane {
        UINT id;
        UINT style;
        int width;
        CString text;
    };
    void UpdateParts();
    std::vector<Pane> panes_;
    DECLARE_MESSAGE_MAP()
};

class CDialogBar : public CControlBar {
    DECLARE_DYNAMIC(CDialogBar)
public:
    CDialogBar() = default;
    ~CDialogBar() override;

    BOOL Create(CWnd* parent, LPCSTR templateName, UINT style, UINT id);
    BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT id)
    {
        return Create(parent, MAKEINTRESOURCEA(templateId), style, id);
    }
    CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

    // The bar's size when docked or floating; it follows sizes the program gives the bar.
    CSize m_sizeDefault;
    void OnSize(UINT type, int cx, int cy);

protected:
    BOOL HitsBarBackground(CPoint pt) override;
    DECLARE_MESSAGE_MAP()
};

// The mini frame a floating bar lives in; its caption is the bar's window text.
class CMiniDockFrameWnd : public CMiniFrameWnd {
    DECLARE_DYNAMIC(CMiniDockFrameWnd)
public:
    explicit CMiniDockFrameWnd(CControlBar* bar) : m_pBar(bar) {}
    BOOL Create(CFrameWnd* owner, CPoint screenPoint);
    // Sizes the frame around the bar.
    void FitBar();
    void PostNcDestroy() override { delete this; }
    void OnClose();
    LRESULT OnNcDblClk(WPARAM, LPARAM);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    CControlBar* m_pBar;

protected:
    DECLARE_MESSAGE_MAP()
};

// Whether a frame is placing its bars right now (sizes it gives are not the bars' own).
BOOL DvInBarLayout();

// A dialog template copied with the style of a child window (for bars and pages).
std::vector<BYTE> DvChildTemplate(LPCSTR name, CString* caption = nullptr);
