// The two adjustment dialogs that map every colour byte through one 256-entry table:
// Brightness/Contrast (the table from two percentages) and Smart Tune (one of seven tone
// tables). Both preview in the document's live image through their processor; OK leaves
// the adjustment in the image, Cancel restores it.
#pragma once

#include <vector>

#include "adjust_processor.h"
#include "helpdlg.h"

// What both dialogs share: the processor, the Preview check box, the preview through the
// table, and OK and Cancel.
class CTableAdjustDlg : public CHelpDialog {
public:
    CTableAdjustDlg(UINT templateId, CWnd* parent);
    ~CTableAdjustDlg() override;

    // FALSE when the image or the callback is null or there is no processor.
    BOOL SetImage(WA* image, LPFRG fragment, int degree, ADJUSTNOTIFYPROC notify, CDocEdit* document);
    // Shows the table in the image (or restores the image when the preview is off).
    void Preview();

    void OnOK() override;
    void OnCancel() override;
    void OnPreviewCheck();

    BOOL m_bPreview = FALSE;
    CAdjustProcessor* m_pProcessor = nullptr;
    BOOL m_bPreviewShown = FALSE;
    BYTE m_table[256];

protected:
    // While a slider's thumb is dragged, previews recompute only what the views show; the
    // whole region follows when the drag ends, and at OK.
    BOOL m_bTracking = FALSE;
    CDocEdit* m_pDocument = nullptr;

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
