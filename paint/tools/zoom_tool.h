// The free zoom tool: a left click zooms in twice around the clicked point, a left drag
// zooms so that the dragged rectangle fills the view, a right click zooms out by two. Its
// pane shows the view's zoom ratio in percent and applies a typed one. It changes nothing
// in the image or the selection.
#pragma once

#include "helpdlg.h"
#include "select.h"

class CZoomTool;

class CZoomRatioPane : public CHelpDialog {
public:
    explicit CZoomRatioPane(CZoomTool* tool);
    BOOL OnInitDialog() override;

    CZoomTool* m_pTool;

protected:
    void OnApply();
    DECLARE_MESSAGE_MAP()
};

class CZoomTool : public CSelect {
public:
    CZoomTool();
    ~CZoomTool() override;

    void OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view) override;
    void OnRButtonUp(UINT flags, int x, int y, int* viewFlag, CZenborView* view) override;
    void OnDrag(int x, int y, CZenborView* view) override;
    void DrawTracker(const RECT* rect, CZenborView* view) override;
    void OnContextMenu(CWnd* window, int x, int y, CZenborView* view) override;
    void OnActivateView(BOOL activate, CView* activated, CView* deactivated, CZenborView* view) override;
    void OnLButtonDown(UINT flags, int x, int y, CZenborView* view) override;

    // The pointer moved between the press and the release.
    BOOL m_bMoved = FALSE;
};
