// The base of every stroke tool: turns a gesture into spaced dabs along the mouse path,
// through the stroke's selection mask, redrawing only the rectangle under each dab.
#pragma once

#include "qdfrg.h"
#include "tool_my.h"

class CRgn;

class CBrushTool : public CToolMy {
public:
    CBrushTool();
    ~CBrushTool() override;

    void OnLButtonDown(UINT flags, int x, int y, CZenborView* view) override;
    void OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view) override;
    void OnMouseMove(UINT flags, int x, int y, CZenborView* view) override;

    virtual int GetMaskAtPoint(const POINT* imagePoint);                 // slot 19
    virtual int GetMaskAt(int x, int y);                                 // slot 20
    virtual BOOL PaintDab();                                             // slot 21
    virtual void RedrawRect(const RECT* viewRect, CZenborView* view);    // slot 22
    virtual void RedrawRegion(CRgn* viewRegion, CZenborView* view);      // slot 23
    virtual void QueueLine(int x0, int y0, int x1, int y1);              // slot 24
    virtual void EndStroke(int x, int y);                                // slot 25
    virtual void SetSelectionMask(LPFRG fragment, CZenborView* view);    // slot 26

    void PlaceDab(int x, int y);
    // PlaceDab without the redraw (figures laid whole and redrawn once): true when a dab
    // was due and painted.
    bool LayDab(int x, int y);
    void PlaceDabAtViewPoint(int x, int y);

    POINT m_ptDab = {0, 0};
    int m_nBrushW = 3;
    int m_nBrushH = 3;
    BYTE* m_pDabBuffer = nullptr;
    POINT m_ptPrev = {0, 0};
    int m_bFirstDabPending = 0;
    int m_bDrawFirstDab = 1;
    POINT m_ptLastDab = {0, 0};
    int m_nRedrawBatch = 30;
    int m_nRedrawCount = 0;
    int m_nSpacingDivisor = 10;
    int m_nSpacingThreshold = 0;

    // The stroke's selection mask.
    LPFRG m_hMask = nullptr;
    WAPIX* m_pMaskAccess = nullptr;
    WA* m_pMaskImage = nullptr;
    int m_bMaskInverted = 0;
    QNRect m_rcMask = {0, 0, 0, 0};

protected:
    void FreeSelectionMask();
    void CountRedraw(CZenborView* view);
    // The mask's weight, with nothing outside the image selected when the stroke has a
    // selection (an inverted one included): for tools that read pixels around the dab.
    int MaskWeightInImage(int x, int y) const;
    // The mask as the pixel code reads it (every weight 255 without one).
    brush::StrokeMask m_mask;
};
