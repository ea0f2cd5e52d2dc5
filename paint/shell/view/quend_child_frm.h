// The image window: an MDI child frame holding the image view, with rulers along its top
// and left edges in centimetres, inches, pixels or points, and the Ruler units dialog.
#pragma once

#include "docview.h"

class CQuendChildFrm : public CMDIChildWnd {
    DECLARE_DYNCREATE(CQuendChildFrm)
public:
    CQuendChildFrm();
    ~CQuendChildFrm() override;

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override { return CMDIChildWnd::PreCreateWindow(cs); }

    void ShowRulers(BOOL show);
    BOOL SetRulerParams(int width, int height, DWORD resolution, int unit, double scale, int scrollX, int scrollY);
    void SetRulerUnit(int unit) { m_nUnit = unit; }
    void SetRulerScroll(int x, int y)
    {
        m_nScrollX = x;
        m_nScrollY = y;
    }
    void SetRulerScale(double scale)
    {
        if (scale != m_dScale)
            m_dScale = scale;
    }
    void RedrawRulers();
    // Pointer markers at view client coordinates.
    void ShowCursorMarkers(int x, int y);
    // Image pixels to the ruler unit (texts optional).
    void FormatPosition(int x, int y, double* xOut, double* yOut, CString* xText, CString* yText);

    BOOL AreRulersShown() const { return m_bShown; }
    int RulerUnit() const { return m_nUnit; }
    int RulerThickness() const { return m_nThickness; }

    int OnCreate(LPCREATESTRUCT cs);
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);

    BOOL m_bShown = FALSE;
    int m_nUnit = 0;
    int m_nThickness = 15;
    int m_nMinTickSpacing = 5;
    int m_nMinLabelSpacing = 30;
    int m_nTickOffset = 0;
    int m_nLabelSize = 7;
    int m_nMajorTick = 15;
    int m_tickLengths[5] = {8, 6, 5, 4, 3};
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    DWORD m_dwResolution = 0;
    double m_dScale = 1.0;
    int m_nScrollX = 0;
    int m_nScrollY = 0;
    HBITMAP m_hHorzBitmap = nullptr;
    HBITMAP m_hVertBitmap = nullptr;
    CString m_strFontFace = "Arial";
    HBRUSH m_hBackground = nullptr;
    HPEN m_hPen = nullptr;
    HBITMAP m_hMarkerPattern = nullptr;
    int m_nMarkerX = -1;
    int m_nMarkerY = -1;

protected:
    CView* FindView() const;
    // The view's borders: left, top, right, bottom distances of its client area.
    RECT ViewBorders(CView* view) const;
    void DeleteBitmaps();
    void BuildBitmaps();
    // [start, end] of a strip along one axis.
    void StripExtent(bool horizontal, const RECT& borders, int* start, int* end) const;
    DECLARE_MESSAGE_MAP()
};

class CChildFrame : public CQuendChildFrm {
    DECLARE_DYNCREATE(CChildFrame)
public:
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override { return CQuendChildFrm::PreCreateWindow(cs); }

protected:
    DECLARE_MESSAGE_MAP()
};

// Ruler units: four buttons acting as one choice.
class CRulerUnitsDlg : public CDialog {
public:
    explicit CRulerUnitsDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnCm() { Choose(0); }
    void OnInch() { Choose(1); }
    void OnPixel() { Choose(2); }
    void OnPoint() { Choose(3); }

    int m_nUnit = 0;

protected:
    void Choose(int unit);
    DECLARE_MESSAGE_MAP()
};
