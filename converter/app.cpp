// CConverterApp: start-up and exit of the batch converter.
#include "app.h"

#include "autoproxy.h"
#include "fwole.h"
#include "qdctl.h"
#include "quillet_dlg.h"
#include "resource.h"

namespace {
// The program's class factories.
COleObjectFactory* const kFactories[] = {&CQuilletDlgAutoProxy::factory};
}  // namespace

CConverterApp::CConverterApp() = default;

BOOL CConverterApp::InitInstance()
{
    if (!AfxOleInit()) {
        AfxMessageBox(IDS_OLE_INIT_FAILED);
        return FALSE;
    }
    SetRegistryKey("Quend Soft\\QNBatchConverter");
    Enable3dControls();
    InitControlLibrary();

    CCommandLineInfo command;
    ParseCommandLine(command);
    if (command.m_bRunEmbedded || command.m_bRunAutomated) {
        // Started for a client: it, not the user, decides when the program ends.
        AfxOleSetUserCtrl(FALSE);
        for (COleObjectFactory* f : kFactories)
            f->Register();
    } else {
        for (COleObjectFactory* f : kFactories)
            f->UpdateRegistry();
    }

    {
        CQuilletDlg dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();
        TermControlLibrary();
        m_pMainWnd = nullptr;
    }
    return FALSE;
}

int CConverterApp::ExitInstance()
{
    AfxOleTerm();
    return CWinApp::ExitInstance();
}
