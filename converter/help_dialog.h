// CQuilletHelpDialog: the base of the converter's dialogs whose controls have context help:
// WM_HELP, and the context menu over a control, open the control's topic in the program's
// help file; controls without a help id get nothing.
#pragma once

#include "framework.h"

class CQuilletHelpDialog : public CDialog {
    DECLARE_DYNAMIC(CQuilletHelpDialog)
public:
    // `helpIds`: pairs (control id, help id) ended by 0, as the dialog resource gives them.
    CQuilletHelpDialog(UINT templateId, const DWORD* helpIds, CWnd* parent);

protected:
    BOOL OnInitDialog() override;
    BOOL OnHelpInfo(HELPINFO* info);
    void OnContextMenu(CWnd* wnd, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    const DWORD* helpIds_;
};
