// The Curves dialog: four tone curves (master, red, green, blue) edited in the curve
// window and previewed in the document's live image, each colour byte through its channel
// curve and then the master curve; eyedroppers for the black, grey and white points,
// automatic range, equalisation, smoothing, reset and restore, and the curve settings
// files (the last curves in gamma.dat beside the program, the user's ".gma" files).
#pragma once

#include <memory>
#include <string>

#include "adjust_dialog_base.h"
#include "curve_rows.h"
#include "curve_wnd.h"

// The eyedroppers' colour under a screen point (PickImageColor of the adjust commands).
typedef BOOL (*COLORPICKPROC)(COLORREF* colour, int screenX, int screenY, CDocEdit* document);

class CCurvesDlg : public CAdjustDialog {
public:
    explicit CCurvesDlg(CWnd* parent = nullptr);
    ~CCurvesDlg() override;

    BOOL SetImage(WA* image, LPFRG fragment, int degree, ADJUSTNOTIFYPROC notify, COLORPICKPROC pick,
                  CDocEdit* document);
    void ComputeHistogram();

    // gamma.dat beside the program.
    static std::string LastCurvesPath();
    void LoadLastCurves();
    void SaveLastCurves() const;

    BOOL OnInitDialog() override;

    COLORPICKPROC m_pfnPick = nullptr;
    CCurveWnd* m_pCurveWnd = nullptr;
    int m_nChannel = 0;
    BOOL m_bFreehand = FALSE;
    BOOL m_bFreehandEdited = TRUE;
    CurveSet m_curves;
    BOOL m_bPicking = FALSE;
    HWND m_hPrevCapture = nullptr;
    CurveSet m_startCurves;
    BOOL m_bHistogram = FALSE;
    struct HistogramBlock {
        CurveHistogram counts;
    };
    std::unique_ptr<HistogramBlock> m_histogram;
    int m_nPicker = 0;   // the eyedropper pressed

protected:
    LRESULT OnCurveChanged(WPARAM, LPARAM table);
    LRESULT OnCurvePosition(WPARAM, LPARAM where);
    void OnChannel(UINT id);
    void OnPointsMode();
    void OnFreehandMode();
    void OnSmooth();
    void OnHistogramButton();
    void OnAutoRange();
    void OnEqualize();
    void OnPicker(UINT id);
    void OnReset();
    void OnRestore();
    void OnLoad();
    void OnSave();
    void ShowAdjustment() override;
    void PreviewSwitched() override;
    void OnLButtonUp(UINT flags, CPoint pt);
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    bool Grey() const;
    uint8_t* Curve() { return m_curves[m_nChannel]; }
    int* Counts() { return m_histogram->counts[m_nChannel]; }
    // The current curve changed by the dialog: the window takes it.
    void CurveToWindow(BOOL updateNow);
    void PressOnly(int first, int last, int pressed);
    // The pixel pass; write: into the live image, else counts only.
    void Pass(bool write);
    HCURSOR m_hPickCursor = nullptr, m_hCursorBefore = nullptr;
};
