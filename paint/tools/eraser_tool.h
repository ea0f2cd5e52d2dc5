// The eraser: a soft square or round dab that puts back the image before the last
// action, the paper or the paint colour, or swaps one of the pair for the other where
// the snapshot holds it; and its option panes for the three interface levels.
#pragma once

#include "brush_tool.h"
#include "dravel_res.h"
#include "helpdlg.h"
#include "icon_combo.h"

class CEraserTool : public CBrushTool {
public:
    CEraserTool();
    ~CEraserTool() override;

    void OnLButtonDown(UINT flags, int x, int y, CZenborView* view) override;
    BOOL PaintDab() override;
    void EndStroke(int x, int y) override;

    int m_nSize = 10;     // BRUSHSIZE
    int m_nShape = 0;     // BRUSHTYPE: 0 square, 1 round
    int m_nEdge = 0;      // BRUSHEDGE
    int m_nMode = 0;      // ERASETO
    BYTE* m_pWeights = nullptr;   // size x size dab weights of the stroke
    int m_nPressure = 255;

protected:
    void FreeDabBuffers();
    // Ends a press that found nothing to erase from.
    void RefusePress(UINT flags, int x, int y, CZenborView* view);
};

// Level 0: "Eraser &size:".
class CEraserSizePane : public CHelpDialog {
public:
    explicit CEraserSizePane(CEraserTool* tool, UINT templateId = IDD_ERASER_SIZE);
    BOOL OnInitDialog() override;
    CEraserTool* m_pTool;
    int m_bInitialised = 0;
    CSizeCombo m_sizeList;

protected:
    bool Ready() const { return m_bInitialised && m_pTool; }
    void OnSizeChange();
    DECLARE_MESSAGE_MAP()
};

// Level 1: the erase mode and the size list.
class CEraserModePane : public CEraserSizePane {
public:
    explicit CEraserModePane(CEraserTool* tool);
    BOOL OnInitDialog() override;

protected:
    void OnModeChange();
    DECLARE_MESSAGE_MAP()
};

// Level 2: mode, shape, size and edge.
class CEraserProPane : public CHelpDialog {
public:
    explicit CEraserProPane(CEraserTool* tool);
    BOOL OnInitDialog() override;
    CEraserTool* m_pTool;
    int m_bInitialised = 0;
    CBrushTypeCombo m_shapeList;

protected:
    bool Ready() const { return m_bInitialised && m_pTool; }
    void OnSizeEdit();
    void OnEdgeEdit();
    void OnShapeChange();
    void OnModeChange();
    DECLARE_MESSAGE_MAP()
};

// Fills an "&Erase:" list with the five modes and selects `mode`.
void FillEraseModeList(CWnd* pane, int mode);
