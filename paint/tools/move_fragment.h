// The Move Fragment tool: a press lifts the selected part of the image (or picks up the
// view's pending paste) as a picture with a coverage mask and drags it with a drag image
// over the image views; released over a view it becomes that view's pending paste with the
// selection following it, released away from every view it opens as a new document. With
// "Cut out" checked the lifted area is first filled with the paper colour (one undo step).
#pragma once

#include "fragment_lift.h"
#include "helpdlg.h"
#include "select.h"

class CDragImage;
class CSelectFloat;

class CMoveFragmentPane : public CHelpDialog {
public:
    explicit CMoveFragmentPane(CSelectFloat* tool);
    BOOL OnInitDialog() override;

    CSelectFloat* m_pTool;
    int m_bInitialised = 0;

protected:
    void OnCutOut();
    DECLARE_MESSAGE_MAP()
};

class CSelectFloat : public CSelect {
    DECLARE_DYNAMIC(CSelectFloat)
public:
    CSelectFloat();
    ~CSelectFloat() override;

    BOOL AllowsOutsidePoints() override { return TRUE; }
    void OnLButtonDown(UINT flags, int x, int y, CZenborView* view) override;
    void OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view) override;
    void OnMouseMove(UINT flags, int x, int y, CZenborView* view) override;
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;

    // Enables or disables the "Cut out" box.
    void EnableCutOut(BOOL enable);

    BOOL m_bShown = FALSE;
    BOOL m_bDragViewShows = FALSE;          // the drag image could begin over m_pDragView
    BOOL m_bDragging = FALSE;
    int m_nOffsetX = 0, m_nOffsetY = 0;   // screen pixels from the pointer to the picture's centre
    CZenborView* m_pDragView = nullptr;
    LiftedFragment m_lifted;               // picture, mask, fragment copy and their size
    CDragImage* m_pDragImage = nullptr;
    HCURSOR m_hPlainCursor = nullptr;
    POINT m_ptShown = {0, 0};              // where the drag image last showed the picture

protected:
    BOOL LiftSelection(CZenborView* view);
    void CutOut(CZenborView* view);
    // Moves the drag to the view under the point when it is another one; the point becomes
    // that view's client point.
    void SwitchView(CZenborView* view, int* x, int* y);
    CZenborView* ViewUnderPoint(CZenborView* view, int x, int y);
    void DropSelection(CZenborView* view, POINT imagePoint);
    void DropAsNewDocument();
    // The drag ends: drag image gone, capture released, picture and mask freed.
    void EndDrag();
    void ShowAt(int x, int y);
    static void AbortDrag(CSelect* tool);
};
