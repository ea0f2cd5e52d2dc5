// Windows that greet the user: the splash picture (also the About box), the Select
// interface dialog and the Tip of the Day.
#pragma once

#include "framework.h"

#include <cstdio>

// Declares three windows with different lifetimes. The splash is a single heap object reached
// through static functions, and it deletes itself when its window goes. The level dialog takes
// m_nLevel and m_bShowNote before it opens and leaves the choice in m_nLevel after OK. The tip
// dialog owns its open file from constructor to destructor.
class CSplashWnd : public CWnd {
public:
    static void EnableSplashScreen(BOOL enable);
    static void ShowSplashScreen(CWnd* parent);
    static BOOL PreTranslateAppMessage(MSG* msg);
    static void HideSplashScreen();
    static CSplashWnd* Current();

    ~CSplashWnd() override;
    void PostNcDestroy() override { delete this; }
    int OnCreate(LPCREATESTRUCT cs);
    void OnPaint();

protected:
    CSplashWnd() = default;
    BOOL CreateSplash(CWnd* parent);
    HBITMAP m_hBitmap = nullptr;
    DECLARE_MESSAGE_MAP()
};

class CSelectInterfaceDlg : public CDialog {
public:
    explicit CSelectInterfaceDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    CButton m_btnSimple, m_btnMedium, m_btnPro;
    // Counted from IDC_LEVEL_SIMPLE, 0 to 2.
    int m_nLevel = 0;
    BOOL m_bShowNote = TRUE;
};

class CTipDlg : public CDialog {
public:
    explicit CTipDlg(CWnd* parent = nullptr);
    ~CTipDlg() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnNextTip();
    void OnPaint();
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
    void GetNextTipString(CString& out);

    BOOL m_bStartup = TRUE;
    CString m_strTip;
    // Null when the tip file could not be opened.
    FILE* m_pStream = nullptr;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()
};
