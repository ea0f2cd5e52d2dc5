// The text tool's option panes: the font, size and style controls they share, and per
// interface level the shadow switched off (simple), a list of three shadows
// (intermediate) or the shadow's shift and edge (professional). Every change reaches the
// tool at once through CText::ApplyPaneSettings.
#pragma once

#include "font_combos.h"
#include "helpdlg.h"
#include "icon_combo.h"

class CText;

class CTextPane : public CHelpDialog {
public:
    CTextPane(CText* tool, UINT templateId);
    BOOL OnInitDialog() override;

    CText* m_pTool;
    CFontNameCombo m_fontList;
    CFontSizeSampleCombo m_sizeList;

protected:
    // The level's own start, after the shared one.
    virtual void InitLevel() {}
    // Heights of the owner-drawn lists of the simple and intermediate panes.
    void SetListHeights();
    bool Ready() const { return m_bReady && m_pTool; }
    void TakeSelectedFont();
    void ShowFontSize();
    void OnFontChange();
    void OnSizeChange();
    void OnSizePicked();
    void OnSizeDropDown();
    void OnBold();
    void OnItalic();
    void OnUnderline();
    bool m_bReady = false;
    DECLARE_MESSAGE_MAP()
};

class CTextPaneSimple : public CTextPane {
public:
    explicit CTextPaneSimple(CText* tool);

protected:
    void InitLevel() override;
};

class CTextPaneShadow : public CTextPane {
public:
    explicit CTextPaneShadow(CText* tool);

    CTextPaneCombo m_shadowList;
    int m_nShadow = 0;   // 0 "No", 1 "Sharp", 2 "Smooth"

protected:
    void InitLevel() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnShadowChange();
    DECLARE_MESSAGE_MAP()
};

class CTextPaneFull : public CTextPane {
public:
    explicit CTextPaneFull(CText* tool);

protected:
    void InitLevel() override;
    void OnShiftChange();
    void OnEdgeChange();
    DECLARE_MESSAGE_MAP()
};
