// The airbrush: sprays the paint colour as scattered single pixels inside the dab square
// (or its disc), thinned by a paper texture and weighted by the selection; and its option
// panes for the three interface levels.
#pragma once

#include <cstdint>

#include "brush_tool.h"
#include "dravel_res.h"
#include "helpdlg.h"
#include "icon_combo.h"

class CAirbrushTool : public CBrushTool {
public:
    CAirbrushTool();
    ~CAirbrushTool() override;

    void OnLButtonDown(UINT flags, int x, int y, CZenborView* view) override;
    BOOL PaintDab() override;

    int m_nDots = 1;
    int m_nDisc2 = 0;
    int m_nShapes = 2;
    int m_nSize = 10;      // BRUSHSIZE
    int m_nShape = 0;      // BRUSHTYPE: 0 square, otherwise round
    int m_nPaper = 0;      // BRUSHPAPER
    int m_nDensity = 50;   // BRUSHEDGE
    // The custom-brush values of the section, carried from reading to writing.
    brush::BrushValues m_custom;
    brush::ByteView m_texture;

    // The generator of every airbrush's dots in the program.
    static std::uint32_t s_random;
};

// Level 0: "Spread &size:".
class CAirbrushSizePane : public CHelpDialog {
public:
    explicit CAirbrushSizePane(CAirbrushTool* tool, UINT templateId = IDD_AIR_SIZE);
    BOOL OnInitDialog() override;
    CAirbrushTool* m_pTool;
    int m_bInitialised = 0;
    CSizeCombo m_sizeList;

protected:
    bool Ready() const { return m_bInitialised && m_pTool; }
    virtual void SaveToTool();
    void OnListChange();
    DECLARE_MESSAGE_MAP()
};

// Level 1: density, size and paper presets.
class CAirbrushDensityPane : public CAirbrushSizePane {
public:
    explicit CAirbrushDensityPane(CAirbrushTool* tool);
    BOOL OnInitDialog() override;
    CDensityCombo m_densityList;
    CPaperPresetCombo m_paperList;

protected:
    void SaveToTool() override;
    DECLARE_MESSAGE_MAP()
};

// Level 2: shape, size, opacity (the density) and paper.
class CAirbrushProPane : public CHelpDialog {
public:
    explicit CAirbrushProPane(CAirbrushTool* tool);
    BOOL OnInitDialog() override;
    CAirbrushTool* m_pTool;
    int m_bInitialised = 0;
    CBrushTypeCombo m_shapeList;
    CPaperCombo m_paperList;

protected:
    bool Ready() const { return m_bInitialised && m_pTool; }
    void OnSizeEdit();
    void OnOpacityEdit();
    void OnShapeChange();
    void OnPaperChange();
    DECLARE_MESSAGE_MAP()
};
