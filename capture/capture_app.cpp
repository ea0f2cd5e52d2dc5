// olvex.exe: the screen capture program. One modal dialog is the whole program; its
// settings live in the registry under the company key.
#include "framework.h"

#include "capture_dlg.h"

class CCaptureApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        SetRegistryKey("Quend Software");
        Enable3dControls();
        CCaptureDlg dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();
        // The dialog is gone with this scope; the program ends with it.
        m_pMainWnd = nullptr;
        return FALSE;
    }
};

CCaptureApp theApp;
