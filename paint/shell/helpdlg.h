// The help-aware dialog base of option panes and dialogs, and the New image dialog.
#pragma once

#include "framework.h"

class CHelpDialog : public CDialog {
    DECLARE_DYNAMIC(CHelpDialog)
public:
    CHelpDialog(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}
    ~CHelpDialog() override = default;

    int m_nHelpContext = 0;

    void OnHelp();
    LRESULT OnHelpHitTest(WPARAM, LPARAM);
    void OnLButtonDown(UINT flags, CPoint pt);
    void OnLButtonDblClk(UINT flags, CPoint pt);
    // Not in the map: derived dialogs that handle the release call it at the end.
    void OnLButtonUp(UINT flags, CPoint pt);
    BOOL OnHelpInfo(HELPINFO* info);
    void OnContextMenu(CWnd* wnd, CPoint pt);

protected:
    BOOL ParentIsAttribBar() const;
    // Passes a mouse message on to the attribute bar; FALSE when the parent is none.
    BOOL PassToBar(UINT message, UINT flags, CPoint pt);
    DECLARE_MESSAGE_MAP()
};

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

// The limits of the New image dialog: width and height 1 to 99999 (the entry taken as an
// unsigned number, so a negative one is large), the resolution 1 to 65535 (it is stored
// in 16 bits of the image).
int ClampNewImageSide(int entered);
int ClampNewImageResolution(int entered);
