// The Prepare JPEG dialog: the image compressed at a chosen quality (progressive and with
// optimized coding when asked), decompressed at once and shown beside the original in two
// linked panes with the compressed size, and saved as a JPEG file.
#pragma once

#include <memory>

#include "preview_dlg.h"
#include "win/image_ref.h"

class CPrepareJpegDlg : public CPreviewDialog {
public:
    CPrepareJpegDlg(int flatButtons, CWnd* parent = nullptr);
    ~CPrepareJpegDlg() override;

    // The document's image: the dialog works on copies of its own (paletted images as
    // truecolor or grey, the forms a JPEG holds).
    BOOL SetImage(WA* image);
    BOOL OnInitDialog() override;
    // Save As; the dialog stays open.
    void OnOK() override;

    // Compresses the source, shows the decompressed result and its size.
    void Preview();
    // The compressed size of the last preview, in bytes.
    long long CompressedSize() const { return m_nCompressed; }
    // Writes the source as a JPEG file at the settings; false (file removed) on failure.
    bool WriteJpeg(const char* path);

    BOOL m_bProgressive = FALSE;
    BOOL m_bOptimize = FALSE;
    BOOL m_bPreview = TRUE;
    int m_nQuality = 70;
    win::ImageRef m_source, m_after;
    BOOL m_bExchanged = FALSE;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnQualityChange();
    void OnOption();
    void OnPreviewBox();
    DECLARE_MESSAGE_MAP()

private:
    bool m_bSettingQuality = false;
    long long m_nCompressed = 0;
};
