// The Hue/Saturation dialog: hue, saturation and lightness shifts for all colours (Master)
// or for one of six hue ranges, previewed in the document's live image; each range's
// swatch and a sample colour show the result; settings saved to and loaded from ".hs"
// files.
#pragma once

#include <memory>

#include "adjust_dialog_base.h"
#include "color_swatch.h"
#include "hue_sat_rows.h"

class CHueSaturationDlg : public CAdjustDialog {
public:
    explicit CHueSaturationDlg(COLORREF sample, CWnd* parent = nullptr);

    BOOL SetImage(WA* image, LPFRG fragment, int degree, ADJUSTNOTIFYPROC notify, CDocEdit* document);
    void AdjustPixel(int* red, int* green, int* blue) const;
    void BuildTables(BOOL reset);
    void UpdateSwatches(BOOL reset);
    void SelectRange(int buttonId);

    BOOL OnInitDialog() override;

    BOOL m_bUpdates = FALSE;
    int m_nRange = 0;
    COLORREF m_crBase[6];
    COLORREF m_crSample;
    HueSatSetting m_settings[kHueRanges] = {};
    std::unique_ptr<HueSatTables> m_tables;
    CColorSwatchButton m_swatches[6];
    CColorSwatchButton m_sample;
    int m_nHueMin = -180, m_nHueMax = 180;   // the current range's hue reach

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnRangeButton(UINT id);
    void OnEditChange(UINT id);
    void OnEditKillFocus(UINT id);
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    void OnReset();
    void OnLoad();
    void OnSave();
    void ShowAdjustment() override;
    DECLARE_MESSAGE_MAP()

private:
    // The trackbars and edits show the current range's values.
    void FillControls();
    void SetSlider(int id, int value);
    // The current range's setting an edit shows, with its range.
    int& FieldValue(UINT id, int* low, int* high);
    // The setting takes the value; the slider, the swatches and the preview follow.
    void TakeFieldValue(UINT id, int value);
};
