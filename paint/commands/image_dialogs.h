// The small dialogs of the Image menu: Resize, Rotate and Flip collect a command's values,
// Image Info shows what the document holds.
#pragma once

#include "doc_edit.h"
#include "framework.h"
#include "helpdlg.h"

// Width, height and horizontal resolution: set before DoModal, replaced on OK (width and
// height within 1..99999, the resolution within 1..65535). Keep aspect ratio keeps the
// proportion of the size the dialog opened with.
class CResizeDlg : public CDialog {
public:
    explicit CResizeDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nResolution = 0;

protected:
    void OnWidthDone();
    void OnHeightDone();
    DECLARE_MESSAGE_MAP()
};

// The angle in whole degrees, -360..360; it opens with the last confirmed angle (the
// "Rotate" section of the settings, through the tool interface).
class CRotateDlg : public CDialog {
public:
    explicit CRotateDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    int m_nAngle = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// Left to right and top to bottom mirroring, 0 or 1 each; at least one stays checked.
class CFlipDlg : public CDialog {
public:
    explicit CFlipDlg(CWnd* parent = nullptr);

    int m_nHorizontal = 1;
    int m_nVertical = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnHorizontal();
    void OnVertical();
    DECLARE_MESSAGE_MAP()
};

// The document's file, image kind, size and resolution, and its selection's kind and place.
class CImageInfoDlg : public CHelpDialog {
public:
    explicit CImageInfoDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    CDocEdit* m_pDocument = nullptr;
};
