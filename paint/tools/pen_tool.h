// The pen (one-pixel freehand lines in the paint colour, optionally through a paper
// texture) and the colour picker (the image's colour under the pointer becomes the paint
// colour on a left click, the paper colour on a right click).
#pragma once

#include "brush_tool.h"

class CPenTool : public CBrushTool {
public:
    CPenTool();
    ~CPenTool() override;

    void OnLButtonDown(UINT flags, int x, int y, CZenborView* view) override;
    BOOL PaintDab() override;
    void EndStroke(int x, int y) override;

    int m_nPenSize = 1;
    int m_nPaper = 0;             // PENPAPER, 0 (none) to 14
    brush::ByteView m_texture;    // the stroke's paper, empty: none
};

class CColorPickerTool : public CSelect {
public:
    CColorPickerTool();
    ~CColorPickerTool() override;

    void OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view) override;
    void OnRButtonUp(UINT flags, int x, int y, int* viewFlag, CZenborView* view) override;
    void OnContextMenu(CWnd* window, int x, int y, CZenborView* view) override;

    // Makes the image colour at view point (x, y) the paint (or paper) colour.
    void PickColour(int x, int y, CZenborView* view, bool paper);
};
