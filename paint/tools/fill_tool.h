// The fill tool: a click fills the selection (or the whole image) or the connected area of
// colours similar to the clicked one, limited to the selection. Truecolor and grey images
// are filled by an outside fill tool run by name; paletted and black-and-white images get
// the paint colour's index here.
#pragma once

#include "helpdlg.h"
#include "icon_combo.h"
#include "magic_wand.h"
#include "tool_my.h"

class CFillTool : public CToolMy {
public:
    CFillTool();
    ~CFillTool() override;

    void OnLButtonDown(UINT flags, int x, int y, CZenborView* view) override;
    void OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view) override;
    void OnColorChanged() override;

    // The solid fill of paletted and black-and-white images inside `fragment` (null: the
    // whole image).
    void FillIndexed(LPFRG fragment, CZenborView* view);

    SimilarColorParams m_params = {1, 5, 0, 7};
    int m_nWhat = 0;        // WHAT: 0 the selection, 1..5 similar colours by match mode
    int m_nType = 0;        // TYPE: 0..9
    int m_nSize = 16;       // SIZE: 1..16
    int m_nDepth = 100;     // DEPTH: 1..100
    int m_nTolerance = 10;  // TOLERANCE: 1..99
};

// Level 1: "Selection" or "Colors", and a tolerance from a list.
class CFillPane : public CHelpDialog {
public:
    explicit CFillPane(CFillTool* tool) : CHelpDialog(IDD_FILL), m_pTool(tool) {}
    BOOL OnInitDialog() override;

    CFillTool* m_pTool;
    int m_bInitialised = 0;
    int m_nMatchPos = 0;
    int m_nTolerancePos = 0;
    CFillAreaCombo m_match;
    CFillToleranceCombo m_tolerance;

protected:
    void OnListChange();
    void ShowTolerance();
    DECLARE_MESSAGE_MAP()
};

// Level 2: match mode, tolerance, fill type, depth, size and the pattern's picture.
class CFillProPane : public CHelpDialog {
public:
    explicit CFillProPane(CFillTool* tool) : CHelpDialog(IDD_FILL_PRO), m_pTool(tool) {}
    BOOL OnInitDialog() override;
    void UpdateThumbnail();

    CFillTool* m_pTool;
    int m_bInitialised = 0;

protected:
    void OnMatchChange();
    void OnTypeChange();
    void OnToleranceEdit();
    void OnDepthEdit();
    void OnSizeEdit();
    void ShowTypeControls();
    DECLARE_MESSAGE_MAP()
};
