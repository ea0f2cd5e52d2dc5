// The option panes of the water brush, the sharpening and smoothing brushes and the clone
// tool. Each writes straight into its tool; a change takes effect at the tool's next press.
#pragma once

#include "brush_panes.h"
#include "helpdlg.h"

class CWaterBrushTool;
class CFilterBrushTool;
class CCloneTool;

// Water brush, simple level: the size list (water drop, strength 3).
class CWaterSizePane : public CHelpDialog {
public:
    explicit CWaterSizePane(CWaterBrushTool* tool, UINT templateId = IDD_WATER_SIZE);
    BOOL OnInitDialog() override;

    CWaterBrushTool* m_pTool;
    CWaterBrushTool* m_pToolCopy = nullptr;
    int m_bInitialised = 0;
    CSizeCombo m_sizeList;

protected:
    bool Ready() const { return m_bInitialised && m_pToolCopy; }
    void InitSizeList();
    int m_nSizeItem = 0;   // the size list's item for the snapped size
    void OnSizeChange();
    DECLARE_MESSAGE_MAP()
};

// Water brush, intermediate level: the type and size lists (strength 3).
class CWaterTypePane : public CWaterSizePane {
public:
    explicit CWaterTypePane(CWaterBrushTool* tool);
    BOOL OnInitDialog() override;
    CWaterTypeCombo m_typeList;

protected:
    void OnTypeChange();
    DECLARE_MESSAGE_MAP()
};

// Water brush, professional level: type, size 1..99 and strength 1..10.
class CWaterProPane : public CHelpDialog {
public:
    explicit CWaterProPane(CWaterBrushTool* tool);
    BOOL OnInitDialog() override;

    CWaterBrushTool* m_pTool;
    CWaterBrushTool* m_pToolCopy = nullptr;
    int m_bInitialised = 0;

protected:
    bool Ready() const { return m_bInitialised && m_pToolCopy; }
    void OnSizeEdit();
    void OnStrengthEdit();
    void OnTypeChange();
    DECLARE_MESSAGE_MAP()
};

// Sharpening and smoothing brushes, simple and intermediate levels: the size list and the
// "more" check box.
class CFilterSizePane : public CHelpDialog {
public:
    explicit CFilterSizePane(CFilterBrushTool* tool);
    BOOL OnInitDialog() override;

    CFilterBrushTool* m_pTool;
    CFilterBrushTool* m_pToolCopy = nullptr;
    int m_bInitialised = 0;
    CSizeCombo m_sizeList;

protected:
    bool Ready() const { return m_bInitialised && m_pToolCopy; }
    void OnSizeChange();
    void OnMore();
    DECLARE_MESSAGE_MAP()
};

// ... professional level: the size 1..99 as an edit with a spin button and the check box.
class CFilterProPane : public CHelpDialog {
public:
    explicit CFilterProPane(CFilterBrushTool* tool);
    BOOL OnInitDialog() override;

    CFilterBrushTool* m_pTool;
    CFilterBrushTool* m_pToolCopy = nullptr;
    int m_bInitialised = 0;

protected:
    bool Ready() const { return m_bInitialised && m_pToolCopy; }
    void OnSizeEdit();
    void OnMore();
    DECLARE_MESSAGE_MAP()
};

// The clone at the intermediate level: the brush type pane; the style is always "Common".
class CCloneTypePane : public CBrushTypePane {
public:
    explicit CCloneTypePane(CCloneTool* tool);
    BOOL OnInitDialog() override;
    CCloneTool* m_pClone;
};

// The clone at the professional level: the brush's professional pane and the style list.
class CCloneProPane : public CBrushProPane {
public:
    explicit CCloneProPane(CCloneTool* tool);
    BOOL OnInitDialog() override;
    CCloneTool* m_pClone;

protected:
    void OnStyleChange();
    DECLARE_MESSAGE_MAP()
};

// The size of the sharpening and smoothing brushes' edit: 0 (or no number) becomes 1,
// negative values and values above 99 become 99.
int FilterSizeFromEdit(BOOL readable, int entered);
