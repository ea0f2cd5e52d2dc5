// CPaletteOptionsDlg: the colour count, palette type and dithering of the conversion,
// edited on a copy of the main dialog's palette block.
#pragma once

#include "framework.h"

#include "help_dialog.h"
#include "option_rules.h"
#include "quillet_dlg.h"

class CPaletteOptionsDlg : public CQuilletHelpDialog {
public:
    explicit CPaletteOptionsDlg(CWnd* parent = nullptr);

    CComboBox m_wndType;
    BOOL m_bDither = FALSE;
    int m_nColors = -1;   // list 1007: 0 two colours, 1 sixteen, 2 256, 3 truecolor
    int m_nType = -1;     // list 1008, as filled for the colours
    QuilletPaletteBlock m_block{};
    // What the target format takes: the colour counts it refuses are not offered.
    quillet::FormatColours m_format = quillet::FormatColours::Any;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnColorsChange();
    // Fills the type list for the colours chosen and enables what applies to them.
    void FillTypeList();

    DECLARE_MESSAGE_MAP()
};
