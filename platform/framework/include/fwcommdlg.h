// The common file and colour dialogs.
#pragma once

#include "fwdialog.h"

#include <commdlg.h>

class CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // `filter`: "Text (*.txt)|*.txt|All (*.*)|*.*||".
    explicit CFileDialog(BOOL openFileDialog, LPCSTR defExt = nullptr, LPCSTR fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         LPCSTR filter = nullptr, CWnd* parent = nullptr);
    INT_PTR DoModal() override;

    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }
    // Walk of the chosen files (several with OFN_ALLOWMULTISELECT).
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

    OPENFILENAMEA m_ofn{};
    BOOL m_bOpenFileDialog;

protected:
    std::string filter_;
    std::string defExt_;
    std::string title_;
    std::vector<char> file_;
};

class CColorDialog : public CDialog {
    DECLARE_DYNAMIC(CColorDialog)
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF c) { m_cc.rgbResult = c; m_cc.Flags |= CC_RGBINIT; }
    static COLORREF* GetSavedCustomColors();

    CHOOSECOLORA m_cc{};
};

// The print dialog (or, with printSetupOnly, the printer set-up dialog). The caller's
// device mode and names handles in m_pd are used and updated in place.
class CPrintDialog : public CDialog {
    DECLARE_DYNAMIC(CPrintDialog)
public:
    explicit CPrintDialog(BOOL printSetupOnly,
                          DWORD flags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                        PD_NOSELECTION,
                          CWnd* parent = nullptr);
    INT_PTR DoModal() override;
    // The default printer without showing anything (and its DC with PD_RETURNDC).
    BOOL GetDefaults();
    // The DC the dialog returned (owned by the caller from now on), null without one.
    HDC GetPrinterDC() const { return m_pd.hDC; }
    // A DC for the chosen device mode and names; null when they are missing.
    HDC CreatePrinterDC();
    CString GetDeviceName() const;
    int GetCopies() const;

    PRINTDLGA m_pd{};
};

// The page setup dialog with its page picture: a derived dialog draws the page's parts
// (WM_PSD_* messages) in OnDrawPage.
class CPageSetupDialog : public CDialog {
    DECLARE_DYNAMIC(CPageSetupDialog)
public:
    explicit CPageSetupDialog(DWORD flags = PSD_MARGINS | PSD_INWININIINTLMEASURE, CWnd* parent = nullptr);
    ~CPageSetupDialog() override;
    INT_PTR DoModal() override;
    // Margins and paper size as the dialog returns them (its unit).
    void GetMargins(LPRECT margins, LPRECT minMargins) const;
    CSize GetPaperSize() const { return CSize(m_psd.ptPaperSize.x, m_psd.ptPaperSize.y); }
    CString GetDeviceName() const;
    // One part of the page picture: `message` is WM_PSD_PAGESETUPDLG .. WM_PSD_YAFULLPAGERECT,
    // drawn into `dc` inside `rect`. Nonzero when drawn (the dialog then draws nothing of it).
    virtual UINT OnDrawPage(CDC* dc, UINT message, LPRECT rect);
    // The page picture's hook (the dialog running now answers through OnDrawPage).
    static UINT_PTR CALLBACK PaintHook(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);

    PAGESETUPDLGA m_psd{};
};
