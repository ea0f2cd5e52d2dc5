// A filter-module-like DLL built on the framework: its own application object, resources
// and settings file beside the module. The framework tests load it.
#include "framework.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class CModuleApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        // The settings file is the module's own path with ".INI".
        char path[MAX_PATH] = {};
        GetModuleFileNameA(m_hInstance, path, MAX_PATH);
        std::string ini = path;
        size_t dot = ini.rfind('.');
        ini = (dot == std::string::npos ? ini : ini.substr(0, dot)) + ".INI";
        free(const_cast<char*>(m_pszProfileName));
        m_pszProfileName = _strdup(ini.c_str());
        return CWinApp::InitInstance();
    }
};

CModuleApp theModuleApp;

class CLevelDlg : public CDialog {
public:
    CLevelDlg() : CDialog(300) {}
    int m_nLevel = 3;
protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, 3001, m_nLevel);
        DDV_MinMaxInt(dx, m_nLevel, 0, 10);
    }
};

void Copy(char* out, int size, const char* text)
{
    if (out && size > 0)
        lstrcpynA(out, text ? text : "", size);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    return AfxDllMain(module, reason);
}

// The module's application name, profile file, a string of its own resources, and whether
// its application object is the one the module sees.
extern "C" int WINAPI ModuleDescribe(char* appName, char* profile, char* greeting, int size)
{
    try {
        Copy(appName, size, AfxGetAppName());
        Copy(profile, size, AfxGetApp()->m_pszProfileName);
        CString s;
        s.LoadString(200);
        Copy(greeting, size, s);
        return AfxGetApp() == &theModuleApp && AfxGetInstanceHandle() == theModuleApp.m_hInstance;
    } catch (...) {
        return -1;
    }
}

extern "C" int WINAPI ModuleWriteSetting(int value)
{
    try {
        return theModuleApp.WriteProfileInt("PREVIEW", "SHOW", value) ? theModuleApp.GetProfileInt("PREVIEW", "SHOW", -1) : -1;
    } catch (...) {
        return -1;
    }
}

// Runs the module's dialog; the level entered, or -1 when cancelled.
extern "C" int WINAPI ModuleRunDialog()
{
    try {
        CLevelDlg dlg;
        return dlg.DoModal() == IDOK ? dlg.m_nLevel : -1;
    } catch (...) {
        return -2;
    }
}
