// The GIF and PNG options a run asks once, before its first file is written, and the
// CONVERT.INI file through which they reach the image-file library.
#pragma once

#include <string>
#include <vector>

#include "framework.h"

#include "option_rules.h"

// What the GIF and PNG options share: the run palette, the transparent entry and the
// palette's size, handed to the transparent-colour picker.
class CExportOptionsDlg : public CDialog {
public:
    PALETTEENTRY* m_pPalette = nullptr;
    int m_nTransIndex = 0;
    int m_nPaletteSize = 0;

protected:
    CExportOptionsDlg(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}
    // The transparent entry from the picker; FALSE when the user cancelled it.
    BOOL PickTransparentEntry();
};

class CGifOptionsDlg : public CExportOptionsDlg {
public:
    explicit CGifOptionsDlg(CWnd* parent = nullptr);

    BOOL m_bGif89a = TRUE;
    BOOL m_bInterlaced = FALSE;
    BOOL m_bTransparency = FALSE;

    quillet::GifChoice Choice() const;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    // "Select transparency color" is offered only with the GIF89a signature.
    void OnGif89a();
    DECLARE_MESSAGE_MAP()
};

class CPngOptionsDlg : public CExportOptionsDlg {
public:
    // The palette size is 2, 16, 256, or -1 for truecolor output.
    explicit CPngOptionsDlg(CWnd* parent = nullptr);

    int m_nRed = 0, m_nGreen = 0, m_nBlue = 0;
    int m_nFilter = 0;
    BOOL m_bInterlaced = FALSE;
    BOOL m_bTransparency = FALSE;

    quillet::PngChoice Choice() const;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};

// CONVERT.INI in the folder of the program file.
std::string ConvertIniPath();
// Writes the keys given; the other keys of the file stay as they were.
BOOL WriteConvertIni(const std::vector<quillet::IniEntry>& entries);
