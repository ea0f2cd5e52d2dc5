// A program built on the framework (its WinMain comes from the framework): a main window
// that ends the program when it closes. "fail" on the command line makes the start-up
// fail after the main window exists.
#include "framework.h"

namespace {

class CSampleWnd : public CWnd {
public:
    void PostNcDestroy() override { delete this; }
    void OnPaint()
    {
        CPaintDC dc(this);
        CRect r;
        GetClientRect(&r);
        dc.FillSolidRect(&r, RGB(40, 90, 160));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(255, 255, 255));
        dc.DrawText("Framework sample", &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    void OnExit() { DestroyWindow(); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSampleWnd, CWnd)
    ON_WM_PAINT()
    ON_COMMAND(ID_APP_EXIT, OnExit)
END_MESSAGE_MAP()

class CSampleApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        CCommandLineInfo info;
        ParseCommandLine(info);
        auto* wnd = new CSampleWnd;
        LPCSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadStandardCursor(IDC_ARROW));
        if (!wnd->CreateEx(0, cls, "Framework Sample", WS_OVERLAPPEDWINDOW, 20, 20, 320, 200, nullptr, nullptr)) {
            delete wnd;
            return FALSE;
        }
        m_pMainWnd = wnd;
        if (info.m_strFileName == "fail")
            return FALSE;
        wnd->ShowWindow(SW_SHOW);
        wnd->UpdateWindow();
        return TRUE;
    }
    int ExitInstance() override
    {
        // 40 + 1 when the main window is gone by now, as it must be.
        return CWinApp::ExitInstance() + 40 + (m_pMainWnd == nullptr ? 1 : 0);
    }
};

CSampleApp theApp;

}  // namespace
