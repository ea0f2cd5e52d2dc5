// The Prepare GIF and Prepare PNG dialog: the image reduced to a chosen colour depth with
// a standard or optimized palette, with or without dithering, shown before and after in
// two linked panes with the compressed size; one transparent colour picked from the after
// pane or the selection made transparent; saved as a GIF or PNG file.
#pragma once

#include <memory>
#include <string>

#include "color_swatch.h"
#include "preview_dlg.h"
#include "qddth32.h"
#include "win/image_ref.h"

class CPrepareGifDlg : public CPreviewDialog {
public:
    // templateId: IDD_PREPARE_GIF or IDD_PREPARE_PNG.
    CPrepareGifDlg(int templateId, int flatButtons, CWnd* parent = nullptr);
    ~CPrepareGifDlg() override;

    BOOL SetImage(WA* image);
    void SetSelection(LPFRG selection) { m_pSelection = selection; }
    BOOL OnInitDialog() override;
    void OnOK() override;   // Save As; the dialog stays open

    bool IsPng() const;
    // The chosen entry's target bits per pixel (1, 4, 8 or 24).
    int Target() const;
    void ApplyColorDepth();
    // Writers (the selection is marked on a copy of the after image); false on failure, the
    // partial file removed and "File write Error!" shown.
    bool WriteGif(const char* path);
    bool WritePng(const char* path);
    long long EstimateSize();

    int m_nDepth = 0;
    int m_nTemplate;
    int m_nStdPal = 0;
    BOOL m_bDither = TRUE;
    BOOL m_bUseTrans = TRUE;
    BOOL m_bPreview = TRUE;
    BOOL m_bInterlace = FALSE;
    LPFRG m_pSelection = nullptr;
    BOOL m_bSelTrans = FALSE;
    win::ImageRef m_source, m_after;
    BOOL m_bExchanged = FALSE;
    int m_nTransIndex = -1;
    COLORREF m_crTrans = 0x00FF0000;
    PALETTEENTRY m_palette[256] = {};
    CColorSwatchButton m_swatch;   // the transparent colour

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnRecomputeOption();
    void OnDepthChange();
    void OnUseTransChange();
    void OnSelTransChange();
    void OnInterlace();
    void OnPreviewBox();
    void OnPick();
    void OnLButtonUp(UINT flags, CPoint pt);
    DECLARE_MESSAGE_MAP()

private:
    void SetOverlay();
    void SetAfter(WA* image);
    bool Dither(int target);
    // The after image with the selection made transparent (a copy), or the after image
    // itself; the index declared transparent (-1 none).
    win::ImageRef MarkedAfter(int& transparent, bool forEstimate);
    std::string SettingsSection() const;

    HWND m_hPrevCapture = nullptr;
    BOOL m_bPicking = FALSE;
    HCURSOR m_hPickCursor = nullptr;
    HCURSOR m_hPrevCursor = nullptr;
};
