// The selection mover: after the "Move selection" button, the next left drag in the view
// moves the document's selection outline (not the pixels) by the dragged distance, with an
// XOR outline following the pointer; a right click instead asks for the shift in the
// "Move selection" dialog. Either way the selection before the move becomes the previous
// selection. The view owns it from the button to the next left release or context menu.
#pragma once

#include "helpdlg.h"
#include "qdfrg.h"

class CZenborView;
class CZenborDoc;

class CMoveSelectionDlg : public CHelpDialog {
public:
    explicit CMoveSelectionDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    int m_nShiftX = 10;
    int m_nShiftY = 10;
};

class CSelectionMover {
public:
    explicit CSelectionMover(CZenborView* view);
    ~CSelectionMover();
    CSelectionMover(const CSelectionMover&) = delete;
    CSelectionMover& operator=(const CSelectionMover&) = delete;

    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    void OnLButtonDown(UINT flags, int x, int y);
    void OnMouseMove(UINT flags, int x, int y);
    void OnLButtonUp(UINT flags, int x, int y);
    void OnContextMenu(CWnd* window, int x, int y);

    // Moves the document's selection by an offset in image pixels, within the image; the
    // selection before becomes the previous one.
    void MoveSelection(POINT offset);

    POINT m_ptPress = {0, 0};
    POINT m_ptRelease = {0, 0};
    CZenborView* m_pView;
    CZenborDoc* m_pDoc;
    HCURSOR m_hCursor = nullptr;
    int m_bOutlineDrawn = 0;
    POINT m_ptOffset = {0, 0};
    BOOL m_bPressed = FALSE;

private:
    // The selection's outline moved by a view offset, drawn inverting (twice erases it),
    // and its bounding rectangle in the status bar.
    void DrawMovedOutline(LPFRG fragment, POINT offset);
};
