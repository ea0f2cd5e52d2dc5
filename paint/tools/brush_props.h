// The "Brush parameters" window of the professional brush pane: a small floating frame
// with a property sheet of three pages (colour variations, angles, logic) that write
// straight into the brush.
#pragma once

#include "docview.h"
#include "dravel_res.h"
#include "qdwa.h"

class CPaintBrushTool;
class CBrushProPane;

class CPBrushPage1 : public CPropertyPage {
public:
    CPBrushPage1() : CPropertyPage(IDD_BRUSH_COLORS) {}
    BOOL OnInitDialog() override;
    // Shows the brush's values again.
    void Refresh();
    CPaintBrushTool* m_pTool = nullptr;
    int m_bInitialised = 0;

    enum : int { kHelpContext = 34 };

protected:
    LRESULT OnHelpHitTest(WPARAM, LPARAM) { return kHelpContext; }
    void OnHue();
    void OnValue();
    void OnSaturation();
    DECLARE_MESSAGE_MAP()
};

class CPBrushPage2 : public CPropertyPage {
public:
    CPBrushPage2() : CPropertyPage(IDD_BRUSH_ANGLES) {}
    BOOL OnInitDialog() override;
    void Refresh();
    CPaintBrushTool* m_pTool = nullptr;
    int m_bInitialised = 0;

    enum : int { kHelpContext = 35 };

protected:
    LRESULT OnHelpHitTest(WPARAM, LPARAM) { return kHelpContext; }
    void ShowAngle(bool show);
    void OnAngle();
    void OnNoVariations();
    void OnByDirection();
    void OnRandom();
    DECLARE_MESSAGE_MAP()
};

class CPBrushPage3 : public CPropertyPage {
public:
    CPBrushPage3() : CPropertyPage(IDD_BRUSH_LOGIC) {}
    BOOL OnInitDialog() override;
    void Refresh();
    CPaintBrushTool* m_pTool = nullptr;
    int m_bInitialised = 0;

    enum : int { kHelpContext = 36 };

protected:
    LRESULT OnHelpHitTest(WPARAM, LPARAM) { return kHelpContext; }
    void OnLogic(UINT id);
    DECLARE_MESSAGE_MAP()
};

// The sheet with a live preview beside its pages: two sample strokes of the brush on a
// colour spectrum, painted anew when it is clicked.
class CPBrushPropertySheet : public CPropertySheet {
public:
    explicit CPBrushPropertySheet(CPaintBrushTool* tool);
    ~CPBrushPropertySheet() override;
    BOOL OnInitDialog() override;
    void Refresh();
    void RedrawPreview();
    CPBrushPage1 m_page1;
    CPBrushPage2 m_page2;
    CPBrushPage3 m_page3;
    HWND m_hPreview = nullptr;
    HWND m_hLabel = nullptr;
    WA* m_pPreview = nullptr;      // one reference held
    WA* m_pBackground = nullptr;   // one reference held
    int m_nLastDabRow = 0;
    CPaintBrushTool* m_pTool;

    enum : int { kPreviewId = 4096, kHelpContext = 37 };

protected:
    LRESULT OnHelpHitTest(WPARAM, LPARAM) { return kHelpContext; }
    void PostNcDestroy() override { delete this; }
    static void PreviewPoint(int x, int y, void* sheet);
    DECLARE_MESSAGE_MAP()
};

class CPropertyFrame : public CMiniFrameWnd {
public:
    // A hidden frame with its sheet for `tool`, owned by `pane`; null when it cannot be made.
    static CPropertyFrame* Open(CPaintBrushTool* tool, CBrushProPane* pane);
    // Points the sheet and its pages at `tool` and shows its values.
    void Refresh(CPaintBrushTool* tool);

    CPaintBrushTool* m_pTool = nullptr;
    CBrushProPane* m_pPane = nullptr;
    CPBrushPropertySheet* m_pSheet = nullptr;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnClose();
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    DECLARE_MESSAGE_MAP()
};
