// The help-aware dialog base of option panes and dialogs: the Help button opens the
// dialog's help topic, WM_HELP and the context menu show a control's help, and mouse
// clicks in an option pane pass to the attribute bar that holds it.
#pragma once

#include "framework.h"

class CHelpDialog : public CDialog {
    DECLARE_DYNAMIC(CHelpDialog)
public:
    CHelpDialog(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}
    ~CHelpDialog() override = default;

    // The Help button's id in the dialogs' templates.
    enum { kHelpButton = 1307 };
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
