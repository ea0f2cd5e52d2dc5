// The main frame's dialog bars (titled "Color Bar" once they exist) and the attribute bar
// that shows the current tool's option pane: the base every option pane knows its bar by.
#pragma once

#include "docview.h"

// A bar's title from the string table (nothing when the string is missing).
void SetWindowTitleFromString(CWnd* wnd, UINT id);

class CDialogBarMy : public CDialogBar {
    DECLARE_DYNAMIC(CDialogBarMy)
public:
    // The dialog bar, titled "Color Bar" once it exists.
    BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT id);
    LRESULT OnHelpHitTest(WPARAM, LPARAM);
protected:
    DECLARE_MESSAGE_MAP()
};

class CAttribBar : public CDialogBarMy {
    DECLARE_DYNAMIC(CAttribBar)
public:
    CAttribBar() = default;
    // Shows `pane` (created from `templateId` as a child of the bar), or with null takes
    // the shown pane away and shows "No attributes are available!".
    void SetPane(CDialog* pane, UINT templateId);
    CDialog* Pane() const { return m_pPane; }
    // -1 when `pt` (bar client coordinates) lies on the shown pane, 1 otherwise.
    int PaneHitTest(CPoint pt) const;

    void OnLButtonDown(UINT flags, CPoint pt);
    void OnLButtonDblClk(UINT flags, CPoint pt);
    void OnDestroy();

    CDialog* m_pPane = nullptr;
protected:
    // Shows "No attributes are available!" whole, the bar as wide as the text needs.
    void ShowNote();
    // Help context 31 (the other dialog bars answer 33).
    LRESULT OnHelpHitTest(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};
