// The two adjustment dialogs that map every colour byte through one 256-entry table:
// Brightness/Contrast (the table from two percentages) and Smart Tune (one of seven tone
// tables). Both preview in the document's live image through their processor; OK leaves
// the adjustment in the image, Cancel restores it.
#pragma once

#include <vector>

#include "adjust_dialog_base.h"

// What both dialogs add to the shared base: the table, and its preview through the rows.
class CTableAdjustDlg : public CAdjustDialog {
public:
    CTableAdjustDlg(UINT templateId, CWnd* parent);

    void OnOK() override;

    BYTE m_table[256];

protected:
    void ShowAdjustment() override;
    void PreviewRestored() override { m_bShownWhole = FALSE; }

    // While a slider's thumb is dragged, previews recompute only what the views show; the
    // whole region follows when the drag ends, and at OK.
    BOOL m_bTracking = FALSE;

private:
    // The table by pairs of samples, for the row passes.
    std::vector<uint16_t> m_pairs;
    // The table the image shows and whether it shows it everywhere.
    BYTE m_shownTable[256];
    BOOL m_bShownWhole = FALSE;
};

class CBrightnessContrastDlg : public CTableAdjustDlg {
public:
    explicit CBrightnessContrastDlg(CWnd* parent = nullptr);

    void BuildTable();

    BOOL OnInitDialog() override;
    void OnBrightnessChange();
    void OnContrastChange();
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);

    int m_nBrightness = 0;
    int m_nContrast = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnEditChange(int slider, const int& value);
    BOOL m_bReady = FALSE;   // the controls are set up
    DECLARE_MESSAGE_MAP()
};

class CSmartTuneDlg : public CTableAdjustDlg {
public:
    explicit CSmartTuneDlg(CWnd* parent = nullptr);

    static void BuildToneTable(BYTE* table, const int control[5]);

    BOOL OnInitDialog() override;
    void OnMethodChange();

    BYTE m_tones[7][256];
    int m_nMethod = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void SelectTable();
    DECLARE_MESSAGE_MAP()
};
