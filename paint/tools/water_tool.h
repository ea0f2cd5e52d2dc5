// The water brush: moves the colour already in the image. "Water drop" paints each dab
// with the average of the colours the recent dabs picked up; "Smear" pushes the pixels
// under each dab forward along the stroke.
#pragma once

#include "brush_tool.h"
#include "water_core.h"

class CWaterBrushTool : public CBrushTool {
public:
    CWaterBrushTool();
    ~CWaterBrushTool() override;

    void OnLButtonDown(UINT flags, int x, int y, CZenborView* view) override;
    void OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view) override;
    int GetMaskAtPoint(const POINT* imagePoint) override;
    int GetMaskAt(int x, int y) override;
    BOOL PaintDab() override;
    void EndStroke(int x, int y) override;

    brush::WaterValues m_water;   // BRUSHSIZE, BRUSHEDGE (strength), WATERTO (type)
    int m_nShape = 1;
    BYTE* m_pWeights = nullptr;
    int m_nPressure = 255;
    brush::TrigTables m_trig;
    brush::WaterMemory m_memory;
    WA* m_pSmearImage = nullptr;
    WAPIX* m_pSmearAccess = nullptr;
    int* m_pAcross = nullptr;
    int* m_pDown = nullptr;
    int m_dX = 0, m_dY = 0;

private:
    void PressWaterDrop(UINT flags, int x, int y, CZenborView* view);
    void PressSmear(UINT flags, int x, int y, CZenborView* view);
    void FreeWeights();
    void FreeSmear();
};

// The image of the view can be painted by a tool that moves colour: grey or truecolor.
// Otherwise the user is told to convert it and FALSE is returned.
BOOL AcceptsGreyOrTruecolor(CZenborView* view);
