// The Levels dialog: input and output levels and a gamma for the master channel and for
// red, green and blue, over a histogram of the selected pixels, previewed live in the
// image through the adjustment processor; its settings load from and save to .lvs files.
#pragma once

#include <memory>

#include "adjust_processor.h"
#include "helpdlg.h"
#include "level_controls.h"
#include "levels_rows.h"

// The colour under a screen point (red | green << 8 | blue << 16) in a view of the
// document; FALSE when there is none.
typedef BOOL (*PICKCOLORPROC)(COLORREF* colour, int screenX, int screenY, CDocEdit* document);

class CLevelsDlg : public CHelpDialog {
public:
    explicit CLevelsDlg(CWnd* parent = nullptr);
    ~CLevelsDlg() override;

    // Without an image or a notify routine, FALSE. Otherwise the processor takes the image,
    // the pick callback and the document are kept, and the full histogram is counted.
    BOOL SetImage(WA* image, LPFRG fragment, int degree, ADJUSTNOTIFYPROC notify, PICKCOLORPROC pick,
                  CDocEdit* document);

    const LevelsChannel& Channel(int i) const { return m_channels[i]; }
    int CurrentChannel() const { return m_nChannel; }
    double Gamma() const { return m_dGamma; }
    const LevelsCounts& Counts() const { return *m_pCounts; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnChannel(UINT id);
    void OnInBlackChange();
    void OnInWhiteChange();
    void OnOutBlackChange();
    void OnOutWhiteChange();
    void OnGammaChange();
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    LRESULT OnSliderNotify(WPARAM code, LPARAM record);
    void OnPreviewCheck();
    void OnReset();
    void OnLoad();
    void OnSave();
    void OnPicker(UINT id);
    void OnLButtonUp(UINT flags, CPoint pt);
    void OnCaptureChanged(CWnd* wnd);
    DECLARE_MESSAGE_MAP()

private:
    LevelsChannel& Current() { return m_channels[m_nChannel]; }
    bool Grey() const;
    // Shows the preview (or withdraws it when the preview is off).
    void Preview();
    // Counts every channel, or only the combined values.
    void ComputeHistogram(bool full);
    // The histogram window shows the current channel's counts.
    void ShowHistogram();
    // The shown gamma follows the exponent, at the edit's two decimals, and the exponent
    // follows the shown gamma.
    void SettleGamma();
    // Edits, trackbar and slider thumbs show the current channel.
    void ShowChannel();
    void SetEditText(int id, const char* text);
    void SetEditInt(int id, int value);
    void SetGammaEdit();
    // A typed level: FALSE while the edit holds no number in 0..255.
    bool ReadLevel(int id, int* value);
    // A typed level goes into the current channel through `set`.
    void OnLevelEdit(int id, void (*set)(LevelsChannel&, int));
    void ApplyPick(int picker, COLORREF colour);
    void EndPick();

    LevelsChannel m_channels[kLevelsChannels];
    int m_nChannel = kLevelsMaster;
    double m_dGamma = 1.0;
    BOOL m_bPreview = FALSE;
    BOOL m_bApplied = FALSE;
    BOOL m_bPicking = FALSE;
    int m_nPicker = 0;
    HWND m_hPrevCapture = nullptr;
    HCURSOR m_hPrevCursor = nullptr;
    struct DestroyCursorFn {
        void operator()(HCURSOR c) const noexcept { ::DestroyCursor(c); }
    };
    win::Owner<HCURSOR, DestroyCursorFn> m_pickCursor;
    std::unique_ptr<LevelsCounts> m_pCounts;
    CAdjustProcessor* m_pProcessor = nullptr;
    PICKCOLORPROC m_pfnPick = nullptr;
    CDocEdit* m_pDocument = nullptr;
    std::unique_ptr<CHistogramWnd> m_histogram;
    std::unique_ptr<CGradientBar> m_gradient;
    std::unique_ptr<CMultiThumbSlider> m_input, m_output;
    // The dialog is writing its own controls: their change notifications are its own.
    int m_nUpdating = 0;
    BOOL m_bReady = FALSE;
};
