// CQuilletDlgAutoProxy: made by its class factory for an automation client; it keeps the
// program running (the application lock) and ties itself to the main dialog.
#include "autoproxy.h"

#include "quillet_dlg.h"

// {1ADAA997-C214-41C1-AE25-43F09B9E5923}
const IID IID_IQuillet = {0x1adaa997, 0xc214, 0x41c1, {0xae, 0x25, 0x43, 0xf0, 0x9b, 0x9e, 0x59, 0x23}};

IMPLEMENT_DYNCREATE(CQuilletDlgAutoProxy, CCmdTarget)

// {CE4AB6DE-0C27-481E-AF90-96FD4A8FFA62}; each client gets a program instance of its own.
IMPLEMENT_OLECREATE2(CQuilletDlgAutoProxy, "Quillet.Application", 0xce4ab6de, 0x0c27, 0x481e, 0xaf, 0x90, 0x96,
                     0xfd, 0x4a, 0x8f, 0xfa, 0x62)

BEGIN_INTERFACE_MAP(CQuilletDlgAutoProxy, CCmdTarget)
    INTERFACE_PART(CQuilletDlgAutoProxy, IID_IQuillet, Dispatch)
END_INTERFACE_MAP()

CQuilletDlgAutoProxy::CQuilletDlgAutoProxy()
{
    EnableAutomation();
    AfxOleLockApp();
    m_pDialog = dynamic_cast<CQuilletDlg*>(AfxGetMainWnd());
    if (m_pDialog)
        m_pDialog->m_pAutoProxy = this;
}

CQuilletDlgAutoProxy::~CQuilletDlgAutoProxy()
{
    // The dialog outlives its client: it must not keep hiding for a proxy that is gone.
    if (m_pDialog)
        m_pDialog->m_pAutoProxy = nullptr;
    AfxOleUnlockApp();
}
