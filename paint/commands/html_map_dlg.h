// The HTML Map dialog: the text of a client-side image map for the image, one rectangular
// area for the whole image or a rectangular selection, one per run of each row for any
// other selection; the map's name and reference are edited, the text copied or saved.
#pragma once

#include <string>
#include <vector>

#include "helpdlg.h"
#include "qdfrg.h"
#include "web_prep.h"

// The fragment's shape as 8-bit coverage rows (bottom-up) over a rectangle of the image;
// `invert` turns it into the outside. False when the mask cannot be made.
bool SelectionMaskOver(LPFRG fragment, const QNRect& rect, bool invert, std::vector<uint8_t>& mask);

class CHtmlMapDlg : public CHelpDialog {
public:
    explicit CHtmlMapDlg(CWnd* parent = nullptr);
    ~CHtmlMapDlg() override;

    // The image's size and the document's selection (null: none), before DoModal.
    void SetSelection(int width, int height, LPFRG fragment);
    // The document's file ("" when it has none): Save As opens in its folder.
    void SetPicturePath(const std::string& path) { m_strPicturePath = path; }
    BOOL OnInitDialog() override;

    // The text as it stands (also what Copy and Save As take).
    const CString& MapText() const { return m_strMapText; }

    web::Rect m_rcMap;
    CString m_strMapName;
    CString m_strRefName;
    std::string m_strPicturePath;
    BOOL m_bInitialising = TRUE;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void BuildMapText();
    // The name or the reference was edited: the text follows at once.
    void OnFieldChange();
    void OnCopy();
    void OnSaveAs();
    DECLARE_MESSAGE_MAP()

private:
    // The mask of a selection that is not one rectangle: 8-bit rows bottom-up over the map
    // rectangle (empty for a rectangle).
    std::vector<uint8_t> m_mask;
    int m_nMaskWidth = 0, m_nMaskHeight = 0;
    CEdit m_edText;
    CString m_strMapText;
};
