// CTransColorDlg: picks the transparent colour of a GIF or PNG file from the run palette:
// 48 swatches scrolled through the palette, and the entry's index.
#pragma once

#include "framework.h"

class CTransColorDlg : public CDialog {
public:
    explicit CTransColorDlg(CWnd* parent = nullptr);

    const PALETTEENTRY* m_pPalette = nullptr;
    int m_nIndex = 0;         // the entry chosen
    int m_nPaletteSize = 0;

    // The first entry the swatches show.
    int FirstShown() const { return first_; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    void OnSwatch(UINT id);
    void ShowEntries();

    int first_ = 0;
    DECLARE_MESSAGE_MAP()
};
