// The clone tool: a paint brush whose colour comes from another place of the same or of
// another open image. A Shift-click marks the source (an inverted cross-hair shows it);
// the first painting press fixes the offset between source and target, which later
// strokes keep (aligned cloning). "Common" takes each pixel's colour from the source,
// "Artistic" paints each dab in the one colour found under its centre.
#pragma once

#include "paint_brush_tool.h"

class CCloneTool : public CPaintBrushTool {
public:
    CCloneTool();
    ~CCloneTool() override;

    void OnLButtonDown(UINT flags, int x, int y, CZenborView* view) override;
    void OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view) override;
    void OnMouseMove(UINT flags, int x, int y, CZenborView* view) override;
    int GetMaskAtPoint(const POINT* imagePoint) override;
    int GetMaskAt(int x, int y) override;
    BOOL PaintDab() override;

    void DrawCrossHair(int x, int y);
    void EraseCrossHair();

    int m_bSourceSet = 0;
    int m_bOffsetFixed = 0;
    POINT m_ptImageOffset = {0, 0};    // source image point - target image point
    POINT m_ptViewOffset = {0, 0};     // source view point - first target view point
    POINT m_ptSource = {0, 0};         // the Shift-click, in the source view
    CZenborView* m_pTargetView = nullptr;   // compared only
    CZenborView* m_pSourceView = nullptr;   // used only while m_hSourceWnd exists
    HWND m_hSourceWnd = nullptr;
    WA* m_pSourceImage = nullptr;      // one reference while it is the source
    RECT m_rcSource = {0, 0, 0, 0};
    WAPIX* m_pSourceAccess = nullptr;
    int m_bCrossHairDrawn = 0;
    POINT m_ptCrossHair = {0, 0};
    int m_nStyle = 0;                  // STYLE: 0 "Common", 1 "Artistic"

private:
    void DropSource();
    void EndOpenStroke();
};

// Whether pixels may be cloned from `source` into `target`; the reason is shown when not.
BOOL IsCloneCompatible(const WA* target, const WA* source);
