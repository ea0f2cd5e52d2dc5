// The test program's application object.
#include "fwtest_app.h"

static CTestApp theApp;

BOOL CTestApp::PreTranslateMessage(MSG* msg)
{
    // The message is recorded before the base class call, so it is kept even if that call consumes
    // it.
    if (watched && msg->message == watched)
        seen.push_back(*msg);
    return CWinApp::PreTranslateMessage(msg);
}

BOOL CTestApp::OnIdle(LONG count)
{
    ++idleCalls;
    return CWinApp::OnIdle(count);
}

CTestApp& TestApp()
{
    // InitModule runs on the first call only; later callers share the same object.
    static bool ready = false;
    if (!ready) {
        theApp.InitModule(GetModuleHandleA(nullptr), const_cast<LPSTR>(""), SW_SHOWNORMAL);
        ready = true;
    }
    return theApp;
}
