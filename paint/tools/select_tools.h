// The selection tools drawn by hand (rectangle, ellipse, lasso), the fragment-logic pane
// they share with the magic wand and the smart selection, and the three procedures every
// selection tool follows around its gesture: the press sets the mode and, in "New",
// sets the old selection aside; the release combines the new shape with the selection;
// a release without a press gives back the selection set aside.
#pragma once

#include <string>
#include <vector>

#include "dravel_res.h"
#include "helpdlg.h"
#include "qdfrg.h"
#include "select.h"

class WA;

// A string of the program's resources ("" when missing).
std::string ToolText(UINT id);

// At the press of any selection tool.
void BeginSelectionChange(CSelect* tool, UINT flags, CZenborView* view);
// At the release, with the tool's new shape (taken over: kept or deleted here).
void CommitSelectionShape(CSelect* tool, LPFRG shape, CZenborView* view);
// At a release that no press of the tool preceded.
void RestorePreviousSelection(CSelect* tool, CZenborView* view);

class CFragmentLogicPane : public CHelpDialog {
public:
    explicit CFragmentLogicPane(UINT templateId = IDD_FRAGMENT_LOGIC) : CHelpDialog(templateId) {}
    BOOL OnInitDialog() override;

    CSelect* m_pTool = nullptr;

protected:
    void OnLogicChange();
    void OnInvertedClick();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()
};

// The rectangle tool and, with `ellipse`, the ellipse tool.
class CRectSelectTool : public CSelect {
public:
    CRectSelectTool() : CRectSelectTool(false) {}
    ~CRectSelectTool() override;

    void OnLButtonDown(UINT flags, int x, int y, CZenborView* view) override;
    void OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view) override;
    void OnDrag(int x, int y, CZenborView* view) override;
    void DrawTracker(const RECT* rect, CZenborView* view) override;
    void OnContextMenu(CWnd* window, int x, int y, CZenborView* view) override;

protected:
    explicit CRectSelectTool(bool ellipse);
    void ShowStatus(CZenborView* view);
    // The image and the dragged rectangle in its coordinates; null without an image.
    WA* DraggedImageRect(CZenborView* view, RECT* r) const;
    bool m_bEllipse;
    int m_nCommand;
};

class CEllipseSelectTool : public CRectSelectTool {
public:
    CEllipseSelectTool() : CRectSelectTool(true) {}
};

class CLassoSelectTool : public CSelect {
public:
    CLassoSelectTool();
    ~CLassoSelectTool() override;

    void OnLButtonDown(UINT flags, int x, int y, CZenborView* view) override;
    void OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view) override;
    void OnDrag(int x, int y, CZenborView* view) override;
    void DrawTracker(const RECT* rect, CZenborView* view) override;
    void OnLButtonDblClk(UINT, int, int, CZenborView*) override {}

    int m_nPoints = 0;
    // The gesture's points, in view coordinates while dragging; null until the first press.
    std::vector<POINT>* m_pPoints = nullptr;
};
