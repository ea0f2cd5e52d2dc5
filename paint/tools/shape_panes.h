// The option panes of the rectangle, ellipse and polygon tools (one set for the three, by
// interface level): the border size (level 0), the style buttons with size and paper
// (level 1) and the full brush settings with the style list (level 2).
#pragma once

#include "brush_panes.h"
#include "win/gdi.h"

class CRectangleTool;

class CShapeBorderPane : public CBrushSizePane {
public:
    explicit CShapeBorderPane(CRectangleTool* tool);
    BOOL OnInitDialog() override;
    CRectangleTool* m_pShape;
};

class CShapeStylePane : public CBrushSizePane {
public:
    explicit CShapeStylePane(CRectangleTool* tool);
    BOOL OnInitDialog() override;
    CRectangleTool* m_pShape;
    int m_nPaperIndex = 0;
    CPaperPresetCombo m_paperList;
    win::GdiObject<HBITMAP> m_buttons[3];   // the pictures of the three style buttons

protected:
    void SaveToTool() override;
    void OnControlChange();
    DECLARE_MESSAGE_MAP()
};

class CShapeProPane : public CBrushProPane {
public:
    explicit CShapeProPane(CRectangleTool* tool);
    BOOL OnInitDialog() override;
    CRectangleTool* m_pShape;

protected:
    void OnStyleChange();
    DECLARE_MESSAGE_MAP()
};

// The pane of `level` for a shape tool, and its template in *templateId.
CHelpDialog* NewShapePane(CRectangleTool* tool, int level, int* templateId);

// The pen's paper list (level 2 only).
class CPenTool;
class CPenPaperPane : public CHelpDialog {
public:
    explicit CPenPaperPane(CPenTool* tool);
    BOOL OnInitDialog() override;
    CPenTool* m_pTool;
    int m_bInitialised = 0;
    CPaperCombo m_paperList;

protected:
    void OnPaperChange();
    DECLARE_MESSAGE_MAP()
};
