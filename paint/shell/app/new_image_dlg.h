// The New image dialog: width, height and resolution of a new image (its limits are
// ClampNewImageSide and ClampNewImageResolution).
#pragma once

#include "helpdlg.h"

class CNewImageDlg : public CHelpDialog {
public:
    explicit CNewImageDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    int m_nHeight = 0;
    int m_nWidth = 0;
    int m_nResolution = 0;
    int m_nKind = 16;
};
