// The option panes of the paint brush, line and curve tools: the size list (level 0),
// presets with size and paper (level 1) and the full settings with custom brushes
// (level 2). Panes write straight into their tool's brush values; a change takes effect
// at the tool's next press.
#pragma once

#include <string>

#include "custom_brush.h"
#include "dravel_res.h"
#include "helpdlg.h"
#include "icon_combo.h"

class CPaintBrushTool;
class CPropertyFrame;

class CBrushSizePane : public CHelpDialog {
public:
    CBrushSizePane(CPaintBrushTool* tool, UINT templateId = IDD_BRUSH_SIZE);
    BOOL OnInitDialog() override;

    CPaintBrushTool* m_pTool;
    CPaintBrushTool* m_pToolCopy = nullptr;
    int m_bInitialised = 0;
    int m_nSizeIndex = 0;
    CSizeCombo m_sizeList;

protected:
    bool Ready() const { return m_bInitialised && m_pToolCopy; }
    void OnSizeChange();
    // Reads the lists into the tool (the saving direction of the data exchange).
    virtual void SaveToTool();
    DECLARE_MESSAGE_MAP()
};

class CBrushTypePane : public CBrushSizePane {
public:
    explicit CBrushTypePane(CPaintBrushTool* tool, UINT templateId = IDD_BRUSH_TYPE);
    BOOL OnInitDialog() override;

    int m_nPresetIndex = 0;
    int m_nPaperIndex = 0;
    CBrushPresetCombo m_presetList;
    CPaperPresetCombo m_paperList;

protected:
    void SaveToTool() override;
    void OnListChange();
    DECLARE_MESSAGE_MAP()
};

class CBrushProPane : public CHelpDialog {
public:
    explicit CBrushProPane(CPaintBrushTool* tool, UINT templateId = IDD_BRUSH_PRO);
    ~CBrushProPane() override;
    BOOL OnInitDialog() override;

    CPaintBrushTool* m_pTool;
    CPaintBrushTool* m_pToolCopy = nullptr;
    int m_bInitialised = 0;
    HBITMAP m_hApply = nullptr;
    HBITMAP m_hDelete = nullptr;
    std::string m_strBrushFile;
    CustomBrushList m_brushes;
    CBrushTypeCombo m_typeList;
    CPaperCombo m_paperList;
    CCustomBrushCombo m_brushList;
    // The file was read completely (or did not exist): only then is it written back, so
    // that a damaged file's brushes are never overwritten with the part that was read.
    bool m_bWriteBack = false;
    // The brush parameters window, made at the first click on "More..." (the frame deletes
    // itself when its window goes; the handle tells whether it still exists).
    CPropertyFrame* m_pFrame = nullptr;
    HWND m_hFrame = nullptr;
    CPropertyFrame* Frame() const { return m_hFrame && ::IsWindow(m_hFrame) ? m_pFrame : nullptr; }

    // The custom-brush file of this program.
    static std::string ProgramBrushFile();

protected:
    bool Ready() const { return m_bInitialised && m_pToolCopy; }
    void OnSizeEdit();
    void OnEdgeEdit();
    void OnTypeChange();
    void OnPaperChange();
    void OnApply();
    void OnSave();
    void OnDelete();
    void OnMore();
    void SaveBrushFile();
    DECLARE_MESSAGE_MAP()
};

// "Brush name": the name of a new custom brush, at most 64 characters.
class CBrushNameDlg : public CHelpDialog {
public:
    explicit CBrushNameDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    CString m_strName;
};
