// The base of the web preparation dialogs: the two linked before/after panes over the
// dialog's placeholders and the four pane buttons above them.
#pragma once

#include <memory>
#include <string>

#include "helpdlg.h"
#include "preview_wnd.h"

class CPreviewDialog : public CHelpDialog {
public:
    CPreviewDialog(UINT templateId, int flatButtons, CWnd* parent);

    // The document's file ("" when it has none): Save As opens in its folder.
    void SetPicturePath(const std::string& path) { m_strPicturePath = path; }

    std::unique_ptr<CPreviewWnd> m_pBefore, m_pAfter;
    int m_nFlatButtons = 0;
    std::string m_strPicturePath;

protected:
    // Creates the panes (before and after images, view reset, linked to the dialog) and
    // puts the bitmaps on the pane buttons, flat with the flat-buttons setting.
    void CreatePanes(WA* beforeImage, WA* afterImage);
    void OnZoomIn();
    void OnZoomOut();
    void OnActual();
    void OnCentre();
    void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
