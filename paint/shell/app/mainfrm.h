// CMainFrame: dravel's main window: the control bars, the one current tool and the tool
// switch, images arriving from the clipboard and the TWAIN library, the Tip of the Day
// and plug-in menu items, and the window position and bar layout kept in the settings.
#pragma once

#include "bars.h"
#include "docview.h"

#include <functional>

class CSelect;
class CView;

class CMainFrame : public CMDIFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;

    void SetToolInAllViews(CSelect* tool);
    void DropMoveFragmentTool();
    void SelectMoveFragmentIfSelection();
    void DropToolOrCommitPaste();
    void FinishText();
    void ReloadToolBars();
    // The tool command whose button is checked on the tools or the Selector Bar, 0 for none.
    UINT CheckedToolCommand();
    // Docks the Selector Bar on the top row right after the toolbar.
    void DockSelectorBesideToolBar();
    BOOL OnCmdMsg(UINT id, int code, void* extra, FwCmdHandlerInfo* handlerInfo) override;
    // The active MDI child's active view when it is an image view.
    CView* ActiveImageView();

    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnInitMenu(CMenu* menu);
    LRESULT OnHelpHitTest(WPARAM, LPARAM);
    LRESULT OnTabletInfoChange(WPARAM, LPARAM);
    LRESULT OnTwainDib(WPARAM, LPARAM);
    LRESULT OnTwainImage(WPARAM, LPARAM);
    void OnPasteAsNewImage();
    void OnUpdatePasteAsNewImage(CCmdUI* ui);
    BOOL OnToolCommand(UINT id);
    void OnUpdateToolCommand(CCmdUI* ui);
    void OnViewSelectorBar();
    void OnUpdateViewSelectorBar(CCmdUI* ui);
    void OnViewBrushesBar();
    void OnUpdateViewBrushesBar(CCmdUI* ui);
    void OnInterfaceLevel();
    void OnFlatButtons();
    void OnUpdateFlatButtons(CCmdUI* ui);
    void OnEdgeDegree(UINT id);
    void OnCloseAllWindows();
    void OnUpdateCloseAllWindows(CCmdUI* ui);
    void OnContextHelpMode();

    CSelect* m_pTool = nullptr;
    BOOL m_bPluginMenu = FALSE;
    CDialogBarMy m_wndColorBar;
    CAttribBar m_wndAttribBar;
    BOOL m_bFlatButtons = FALSE;
    CDialogBar m_wndBrushParamBar;
    CHelpStatusBar m_wndStatusBar;
    CTitledToolBar m_wndToolBar;
    CSelectorBar m_wndSelectorBar;
    CTitledToolBar m_wndBrushBar;

protected:
    BOOL LoadBars(BOOL large);
    void DeleteLevelButtons();
    void TakeEdgeImages();
    void DeleteTool();
    CToolBar* BarOf(int kind);
    // The bar that holds the tool command's button has it.
    BOOL HasToolButton(UINT id);
    DECLARE_MESSAGE_MAP()
};

class CZenborView;
// Calls `fn` for every image view of every document of every template.
void ForEachImageView(const std::function<void(CZenborView*)>& fn);

// The main frame (null before it exists).
CMainFrame* TheMainFrame();
