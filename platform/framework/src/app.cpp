// CWinApp: module start-up, the message loop with idle time, the message filter that
// brings modal loops to PreTranslateMessage, settings, cursors, help and message boxes.
#include "framework.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
// Keeps the application object in a module-wide pointer and drives the program through it. The
// constructor registers the object, AfxWinMain or AfxDllMain calls InitModule before InitInstance,
// and Run then pumps messages until GetMessageA reports the end. Messages from Run and, by way of
// a thread hook, from the system's modal loops meet in PreTranslateMessage. The profile calls use
// the registry while m_pszRegistryKey is set and an INI file otherwise. InitModule fills in the
// names that help, titles and INI settings rely on, so it has to come before their use.
CWinApp* g_app = nullptr;
// While this is null, AfxGetResourceHandle falls back to the instance handle. InitModule fills it
// only when it is still null, so a resource module chosen earlier stays in force.
HINSTANCE g_resources = nullptr;
// One hook serves the module: InitModule installs it only while this is null, and the object that
// did so removes it in its destructor.
HHOOK g_msgFilter = nullptr;

BOOL DefaultWinHelp(HWND wnd, LPCSTR file, UINT cmd, ULONG_PTR data)
{
    return ::WinHelpA(wnd, file, cmd, data);
}
// Never null, because AfxSetWinHelpHandler replaces a null handler with the default; AfxWinHelp
// therefore calls it without a check.
FwWinHelpFn g_winHelp = DefaultWinHelp;

// Modal loops of the system (dialog boxes, message boxes, menus) report each message
// here before they dispatch it.
LRESULT CALLBACK MsgFilterHook(int code, WPARAM wp, LPARAM lp)
{
    // A negative code must go straight to the next hook, as Windows requires of hook procedures.
    if (code >= 0 && g_app && lp) {
        BOOL consumed = FALSE;
        // The caller is system code, which C++ exceptions must not unwind through. Each handler
        // reports the error and leaves consumed at FALSE, so the message continues along the hook
        // chain.
        try {
            consumed = g_app->ProcessMessageFilter(code, reinterpret_cast<MSG*>(lp));
        } catch (CException* e) {
            e->ReportError(MB_ICONSTOP);
            e->Delete();
        } catch (const std::exception& e) {
            AfxReportBoundaryException(e.what());
        } catch (...) {
            AfxReportBoundaryException("?");
        }
        // A nonzero result tells the modal loop that the message is done with, so it is not
        // dispatched a second time.
        if (consumed)
            return 1;
    }
    return CallNextHookEx(g_msgFilter, code, wp, lp);
}

// The result comes from malloc, so it belongs with FreeString. A null input stays null, which lets
// InitModule tell a name that was not set from an empty one.
char* Dup(const char* s) { return s ? _strdup(s) : nullptr; }
// Clears the caller's pointer after the release, so a second call frees null, which does nothing.
void FreeString(LPCSTR& s)
{
    free(const_cast<char*>(s));
    s = nullptr;
}

std::string ModulePath(HINSTANCE inst)
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(inst, path, MAX_PATH);
    return path;
}

// Hex text of a binary value in an INI file.
std::string ToHex(const BYTE* data, UINT n)
{
    // The high half of a byte goes first: 0xA7 gives 'A' for 0xA and then '7'. GetProfileBinary
    // reads the pairs back in the same order.
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (UINT i = 0; i < n; ++i) {
        s += digits[data[i] >> 4];
        s += digits[data[i] & 15];
    }
    return s;
}
}  // namespace

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->GetMainWnd() : nullptr; }
// Until InitModule has stored the instance, this yields the handle of the process's executable,
// which in a DLL is not the DLL's own module.
HINSTANCE AfxGetInstanceHandle() { return g_app && g_app->m_hInstance ? g_app->m_hInstance : GetModuleHandleA(nullptr); }
HINSTANCE AfxGetResourceHandle() { return g_resources ? g_resources : AfxGetInstanceHandle(); }
void AfxSetResourceHandle(HINSTANCE resources) { g_resources = resources; }
LPCSTR AfxGetAppName() { return g_app && g_app->m_pszAppName ? g_app->m_pszAppName : ""; }

// Returns the handler that was in force, so a caller can put it back later. Passing null brings
// back the default.
FwWinHelpFn AfxSetWinHelpHandler(FwWinHelpFn handler)
{
    FwWinHelpFn old = g_winHelp;
    g_winHelp = handler ? handler : DefaultWinHelp;
    return old;
}

BOOL AfxWinHelp(HWND wnd, LPCSTR helpFile, UINT cmd, ULONG_PTR data)
{
    return g_winHelp(wnd, helpFile, cmd, data);
}

void FwDeleteTempGdi();

// Objects in the temporary maps end here, and idle time calls this, so a pointer to one must not
// be kept across a return to the message loop.
void AfxDeleteTempMaps()
{
    CWnd::DeleteTempMap();
    CMenu::DeleteTempMap();
    FwDeleteTempGdi();
}

// The name is copied because the destructor frees it. With a null name the member stays null and
// InitModule picks one. The object must exist before AfxWinMain runs, which in practice means a
// global object.
CWinApp::CWinApp(LPCSTR appName)
{
    m_pszAppName = Dup(appName);
    g_app = this;
}

CWinApp::~CWinApp()
{
    // Both tests are needed: another object may have installed the hook, or AfxDllMain may have
    // removed it already and cleared the handle.
    if (ownsFilter_ && g_msgFilter) {
        UnhookWindowsHookEx(g_msgFilter);
        g_msgFilter = nullptr;
    }
    // These five members are released with free(), so whatever is assigned to them elsewhere has
    // to come from _strdup or malloc, never from a literal.
    FreeString(m_pszAppName);
    FreeString(m_pszExeName);
    FreeString(m_pszHelpFilePath);
    FreeString(m_pszProfileName);
    FreeString(m_pszRegistryKey);
    if (g_app == this)
        g_app = nullptr;
}

// Derives the default names from the module's path and leaves any name that is already set. For
// C:\Apps\Demo.exe the title is Demo, the help file C:\Apps\Demo.HLP and the profile Demo.INI.
BOOL CWinApp::InitModule(HINSTANCE instance, LPSTR cmdLine, int cmdShow)
{
    m_hInstance = instance;
    if (!g_resources)
        g_resources = instance;
    m_lpCmdLine = cmdLine;
    m_nCmdShow = cmdShow;

    std::string path = ModulePath(instance);
    size_t slash = path.find_last_of("\\/");
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = file.rfind('.');
    std::string title = dot == std::string::npos ? file : file.substr(0, dot);
    if (!m_pszExeName)
        m_pszExeName = Dup(title.c_str());
    if (!m_pszAppName) {
        // The string resource wins over the file's title, and the lookup uses the resource handle,
        // which is why g_resources is set first.
        CString name;
        m_pszAppName = Dup(name.LoadString(AFX_IDS_APP_TITLE) ? name.GetString() : title.c_str());
    }
    if (!m_pszHelpFilePath) {
        size_t pathDot = path.rfind('.');
        // A dot counts as the start of an extension only after the last slash. In C:\v1.2\tool the
        // dot is at 5 and the slash at 7, so nothing is cut and the result is C:\v1.2\tool.HLP.
        std::string help = (pathDot != std::string::npos && pathDot > (slash == std::string::npos ? 0 : slash))
                               ? path.substr(0, pathDot) : path;
        help += ".HLP";
        m_pszHelpFilePath = Dup(help.c_str());
    }
    // The name carries no folder, and the INI functions of Windows look for such a file in the
    // Windows directory.
    if (!m_pszProfileName)
        m_pszProfileName = Dup((title + ".INI").c_str());
    if (!g_msgFilter) {
        // The hook is limited to the calling thread, so InitModule must run on the thread that
        // owns the windows. No module handle is needed for a procedure inside the same process.
        g_msgFilter = SetWindowsHookExA(WH_MSGFILTER, MsgFilterHook, nullptr, GetCurrentThreadId());
        ownsFilter_ = true;
    }
    return TRUE;
}

// After WM_QUIT, wParam of the last message holds the code given to PostQuitMessage, and that
// becomes the program's exit code.
int CWinApp::ExitInstance()
{
    AfxDeleteTempMaps();
    return int(m_msgCur.wParam);
}

BOOL CWinApp::PumpMessage()
{
    BOOL got = GetMessageA(&m_msgCur, nullptr, 0, 0);
    // GetMessageA returns 0 for WM_QUIT and -1 on failure. Both end the loop; testing for zero
    // alone would keep it spinning on an error.
    if (got == 0 || got == -1)
        return FALSE;
    // A message that PreTranslateMessage consumed, such as an accelerator key, must be neither
    // translated nor dispatched.
    if (!PreTranslateMessage(&m_msgCur)) {
        TranslateMessage(&m_msgCur);
        DispatchMessageA(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinApp::IsIdleMessage(MSG* msg)
{
    // Painting and the caret's blink come by themselves: they do not start idle time.
    return msg->message != WM_PAINT && msg->message != 0x0118;
}

// Alternates between idle work while the queue is empty and pumping while it is not. With OnIdle
// as written here, an idle period makes two calls: count 0 returns TRUE, count 1 returns FALSE,
// and then PumpMessage blocks until a message comes.
int CWinApp::Run()
{
    BOOL idle = TRUE;
    LONG idleCount = 0;
    for (;;) {
        MSG peek;
        // PM_NOREMOVE leaves the message in the queue for PumpMessage, so peeking never loses one.
        while (idle && !PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++))
                idle = FALSE;
        }
        do {
            if (!PumpMessage())
                return ExitInstance();
            // A message that counts as activity starts a new idle round at 0, so the command state
            // is refreshed after it.
            if (IsIdleMessage(&m_msgCur)) {
                idle = TRUE;
                idleCount = 0;
            }
        } while (PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinApp::OnIdle(LONG count)
{
    // The first round updates the user interface, but only for a visible main window; the second
    // drops temporary objects. Splitting them lets a message that arrives in between be handled
    // sooner.
    if (count <= 0) {
        if (CWnd* main = GetMainWnd()) {
            if (main->m_hWnd && main->IsWindowVisible()) {
                main->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
                main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
            }
        }
    } else if (count == 1) {
        AfxDeleteTempMaps();
    }
    // TRUE asks for another call. Count 0 gives TRUE and count 1 gives FALSE, which ends the idle
    // period.
    return count < 1;
}

BOOL CWinApp::PreTranslateMessage(MSG* msg)
{
    // A message posted to the thread has no window, so there is no chain of parents to walk.
    if (!msg->hwnd)
        return FALSE;
    CWnd* main = GetMainWnd();
    return CWnd::WalkPreTranslateTree(main ? main->m_hWnd : nullptr, msg);
}

// Uses the same route as PumpMessage, so dialogs and menus run by the system see the same key
// handling as the main loop.
BOOL CWinApp::ProcessMessageFilter(int code, MSG* msg)
{
    if (code < 0 || !msg)
        return FALSE;
    return PreTranslateMessage(msg);
}

// ---- command line ----------------------------------------------------------------------

void CCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL)
{
    if (flag) {
        // The comparison takes the whole word and ignores case: PT and pt match, while "pt" is not
        // mistaken for "p".
        if (lstrcmpiA(param, "pt") == 0) {
            m_nShellCommand = FilePrintTo;
        } else if (lstrcmpiA(param, "p") == 0) {
            m_nShellCommand = FilePrint;
        } else if (lstrcmpiA(param, "dde") == 0) {
            m_nShellCommand = FileDDE;
        } else if (lstrcmpiA(param, "Embedding") == 0) {
            m_bRunEmbedded = TRUE;
            m_bShowSplash = FALSE;
        } else if (lstrcmpiA(param, "Automation") == 0) {
            m_bRunAutomated = TRUE;
            m_bShowSplash = FALSE;
        } else if (lstrcmpiA(param, "Unregister") == 0 || lstrcmpiA(param, "Unregserver") == 0) {
            m_nShellCommand = AppUnregister;
        } else if (lstrcmpiA(param, "nologo") == 0) {
            m_bShowSplash = FALSE;
        }
        return;
    }
    if (m_strFileName.IsEmpty()) {
        m_strFileName = param;
        // A command set by an earlier flag stays: "/p a.txt" keeps FilePrint, while "a.txt" alone
        // turns FileNew into FileOpen.
        if (m_nShellCommand == FileNew)
            m_nShellCommand = FileOpen;
        // Arguments after the file name matter only for FilePrintTo, where they fill printer,
        // driver and port in that order. "/pt a.txt P D L" gives printer P, driver D and port L;
        // further ones are dropped.
        m_bShowSplash = FALSE;
    } else if (m_nShellCommand == FilePrintTo) {
        if (m_strPrinterName.IsEmpty())
            m_strPrinterName = param;
        else if (m_strDriverName.IsEmpty())
            m_strDriverName = param;
        else if (m_strPortName.IsEmpty())
            m_strPortName = param;
    }
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info)
{
    // Arguments separated by blanks; double quotes group (and are removed).
    std::vector<std::string> args;
    // WinMain's command line leaves out the program's name, so the first argument found is already
    // a real one.
    const char* p = m_lpCmdLine ? m_lpCmdLine : "";
    while (*p) {
        while (*p == ' ' || *p == '\t')
            ++p;
        // Blanks at the end of the line would otherwise add an empty argument.
        if (!*p)
            break;
        std::string arg;
        bool quoted = false;
        // Blanks end an argument only outside quotes, and an unclosed quote runs to the end of the
        // line. The text /p "my file.txt" gives "/p" and "my file.txt".
        for (; *p && (quoted || (*p != ' ' && *p != '\t')); ++p) {
            if (*p == '"')
                quoted = !quoted;
            else
                arg += *p;
        }
        args.push_back(arg);
    }
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Quotes are gone by now, so a quoted argument that begins with a dash or slash counts as
        // a flag too.
        bool flag = !a.empty() && (a[0] == '-' || a[0] == '/');
        info.ParseParam(flag ? a.c_str() + 1 : a.c_str(), flag, i + 1 == args.size());
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info)
{
    // FALSE means that the command was not carried out here. Printing, DDE and unregistering all
    // end in the default branch, so a program that supports them has to act on them itself.
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNothing:
        return TRUE;
    case CCommandLineInfo::FileNew:
        // Documents answer File New; with none the command does nothing.
        OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr);
        return TRUE;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName) != nullptr;
    default:
        return FALSE;
    }
}

// Opens nothing, so with this version ProcessShellCommand returns FALSE for FileOpen.
CDocument* CWinApp::OpenDocumentFile(LPCSTR) { return nullptr; }

// ---- settings --------------------------------------------------------------------------

void CWinApp::SetRegistryKey(LPCSTR company)
{
    // A key that is set moves all profile calls to the registry. The profile name is then part of
    // a key path and no longer a file name, hence the application's name without .INI.
    FreeString(m_pszRegistryKey);
    m_pszRegistryKey = Dup(company);
    FreeString(m_pszProfileName);
    m_pszProfileName = Dup(m_pszAppName ? m_pszAppName : "");
}

void CWinApp::SetRegistryKey(UINT companyStringId)
{
    CString s;
    s.LoadString(companyStringId);
    SetRegistryKey(s);
}

// The caller owns the returned key and must close it. Vendor and Demo give
// HKEY_CURRENT_USER\Software\Vendor\Demo. The key is created when absent, so even a read can leave
// an empty key behind.
HKEY CWinApp::GetAppRegistryKey()
{
    if (!m_pszRegistryKey || !m_pszProfileName)
        return nullptr;
    std::string path = std::string("Software\\") + m_pszRegistryKey + "\\" + m_pszProfileName;
    HKEY key = nullptr;
    DWORD disp = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_WRITE, nullptr, &key, &disp) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

HKEY CWinApp::GetSectionKey(LPCSTR section)
{
    HKEY app = GetAppRegistryKey();
    if (!app)
        return nullptr;
    HKEY key = nullptr;
    DWORD disp = 0;
    LONG rc = RegCreateKeyExA(app, section, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                              nullptr, &key, &disp);
    // The section key stays valid without its parent, so the parent is closed before the result is
    // looked at and no path leaks it.
    RegCloseKey(app);
    return rc == ERROR_SUCCESS ? key : nullptr;
}

namespace {
// Owns a registry key for the length of one profile call.
struct RegKey {
    HKEY key;
    explicit RegKey(HKEY k) : key(k) {}
    ~RegKey() { if (key) RegCloseKey(key); }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
};
}  // namespace

UINT CWinApp::GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue)
{
    // A value of another type, or one too large for a DWORD, counts as absent. A negative number
    // keeps its bits: -5 is stored as 0xFFFFFFFB and becomes -5 again when the caller converts the
    // result to int.
    if (m_pszRegistryKey) {
        RegKey key(GetSectionKey(section));
        if (!key.key)
            return UINT(defaultValue);
        DWORD value = 0, type = 0, size = sizeof value;
        if (RegQueryValueExA(key.key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
            type != REG_DWORD)
            return UINT(defaultValue);
        return value;
    }
    if (!m_pszProfileName)
        return UINT(defaultValue);
    // Read as text and parse ourselves, so negative values come back as written.
    char buf[64] = {};
    GetPrivateProfileStringA(section, entry, "", buf, sizeof buf, m_pszProfileName);
    const char* p = buf;
    while (*p == ' ' || *p == '\t')
        ++p;
    // A blank or absent entry gives the default, but text without a leading number gives 0.
    // "12abc" gives 12 and "abc" gives 0.
    if (!*p)
        return UINT(defaultValue);
    char* end = nullptr;
    long v = strtol(p, &end, 10);
    if (end == p)
        return 0;
    return UINT(int(v));
}

BOOL CWinApp::WriteProfileInt(LPCSTR section, LPCSTR entry, int value)
{
    if (m_pszRegistryKey) {
        RegKey key(GetSectionKey(section));
        if (!key.key)
            return FALSE;
        DWORD v = DWORD(value);
        return RegSetValueExA(key.key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v) == ERROR_SUCCESS;
    }
    // Room enough for the longest int: -2147483648 takes 11 characters and the terminator.
    char buf[16];
    snprintf(buf, sizeof buf, "%d", value);
    return WriteProfileString(section, entry, buf);
}

CString CWinApp::GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue)
{
    // A null default is treated as empty text, so every path below can build a string from it.
    if (!defaultValue)
        defaultValue = "";
    if (m_pszRegistryKey) {
        RegKey key(GetSectionKey(section));
        if (!key.key)
            return CString(defaultValue);
        DWORD type = 0, size = 0;
        // The first query fetches type and size, the second the data. If the value grows in
        // between, the second one fails and the default is returned.
        if (RegQueryValueExA(key.key, entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
            return CString(defaultValue);
        // The registry may hold text without a closing zero; the extra zero byte ends it in that
        // case.
        std::vector<char> buf(size + 1, 0);
        if (RegQueryValueExA(key.key, entry, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size) != ERROR_SUCCESS)
            return CString(defaultValue);
        return CString(buf.data());
    }
    if (!m_pszProfileName)
        return CString(defaultValue);
    // The INI functions cut long values to the buffer: grow it until the value fits.
    for (DWORD size = 256;; size *= 2) {
        std::vector<char> buf(size, 0);
        DWORD n = GetPrivateProfileStringA(section, entry, defaultValue, buf.data(), size, m_pszProfileName);
        // A cut value returns size - 1, so a shorter result proves that it fitted. A value of
        // exactly 255 characters is read again with 512. The limit of 1048576 bytes stops the
        // growth, and the text is then returned as it is.
        if (n < size - 1 || size >= (1u << 20))
            return CString(buf.data());
    }
}

// A null entry deletes the whole section and a null value deletes the entry. The INI function
// follows the same convention, so both stores behave alike for the caller.
BOOL CWinApp::WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value)
{
    if (m_pszRegistryKey) {
        if (!entry) {
            RegKey app(GetAppRegistryKey());
            return app.key && RegDeleteKeyA(app.key, section) == ERROR_SUCCESS;
        }
        RegKey key(GetSectionKey(section));
        if (!key.key)
            return FALSE;
        if (!value)
            return RegDeleteValueA(key.key, entry) == ERROR_SUCCESS;
        // The length includes the closing zero, as REG_SZ data should.
        return RegSetValueExA(key.key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                              DWORD(strlen(value) + 1)) == ERROR_SUCCESS;
    }
    // Without a profile name the system would write into its own INI file.
    if (!m_pszProfileName)
        return FALSE;
    return WritePrivateProfileStringA(section, entry, value, m_pszProfileName);
}

// On success the caller owns *data and releases it with delete[]; on failure *data is null and
// *bytes is 0. In the INI form the bytes are text of two hex digits each.
BOOL CWinApp::GetProfileBinary(LPCSTR section, LPCSTR entry, LPBYTE* data, UINT* bytes)
{
    *data = nullptr;
    *bytes = 0;
    if (m_pszRegistryKey) {
        RegKey key(GetSectionKey(section));
        if (!key.key)
            return FALSE;
        DWORD type = 0, size = 0;
        if (RegQueryValueExA(key.key, entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_BINARY)
            return FALSE;
        // At least one byte is allocated, so an empty registry value succeeds with a non-null
        // pointer and a count of 0.
        std::unique_ptr<BYTE[]> buf(new BYTE[size ? size : 1]);
        if (RegQueryValueExA(key.key, entry, nullptr, &type, buf.get(), &size) != ERROR_SUCCESS)
            return FALSE;
        *data = buf.release();
        *bytes = size;
        return TRUE;
    }
    CString hex = GetProfileString(section, entry, "");
    int n = hex.GetLength();
    // Absent and empty text look the same here, and an odd length cannot be made of whole bytes;
    // both fail.
    if (n == 0 || n % 2)
        return FALSE;
    std::unique_ptr<BYTE[]> buf(new BYTE[size_t(n / 2)]);
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (int i = 0; i < n / 2; ++i) {
        int hi = nibble(hex[2 * i]), lo = nibble(hex[2 * i + 1]);
        // One bad digit rejects the whole value; the unique_ptr frees the partly filled buffer.
        if (hi < 0 || lo < 0)
            return FALSE;
        // "1F" gives 1 * 16 + 15 = 31.
        buf[size_t(i)] = BYTE(hi * 16 + lo);
    }
    *data = buf.release();
    *bytes = UINT(n / 2);
    return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCSTR section, LPCSTR entry, LPBYTE data, UINT bytes)
{
    if (m_pszRegistryKey) {
        RegKey key(GetSectionKey(section));
        return key.key && RegSetValueExA(key.key, entry, 0, REG_BINARY, data, bytes) == ERROR_SUCCESS;
    }
    return WriteProfileString(section, entry, ToHex(data, bytes).c_str());
}

// ---- resources, cursors, help, message boxes -------------------------------------------

HCURSOR CWinApp::LoadCursor(UINT id) const { return ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id)); }
// Cursors and icons loaded this way are shared by the system, so callers must not destroy them.
HCURSOR CWinApp::LoadCursor(LPCSTR name) const { return ::LoadCursorA(AfxGetResourceHandle(), name); }
HICON CWinApp::LoadIcon(UINT id) const { return ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id)); }
HICON CWinApp::LoadIcon(LPCSTR name) const { return ::LoadIconA(AfxGetResourceHandle(), name); }

// Counts nested requests: a positive code begins one, a negative code ends one, and 0 shows the
// wait cursor again while the count is above 0.
void CWinApp::DoWaitCursor(int code)
{
    m_nWaitCursorCount += code;
    if (m_nWaitCursorCount > 0) {
        HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));   // IDC_WAIT
        // Only the step from 0 to 1 saves the old cursor. For calls +1, +1, -1, -1 the second
        // would otherwise save the wait cursor itself, and the last could not bring the original
        // back.
        if (code > 0 && m_nWaitCursorCount == 1)
            m_hcurWaitCursorRestore = previous;
    } else {
        // An end without a begin would leave -1, and the next begin would then only reach 0 and
        // show no wait cursor.
        m_nWaitCursorCount = 0;
        ::SetCursor(m_hcurWaitCursorRestore ? m_hcurWaitCursorRestore
                                            : ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)));   // IDC_ARROW
    }
}

void CWinApp::WinHelp(DWORD_PTR data, UINT cmd)
{
    CWnd* main = GetMainWnd();
    AfxWinHelp(main ? main->m_hWnd : nullptr, m_pszHelpFilePath, cmd, data);
}

int CWinApp::DoMessageBox(LPCSTR prompt, UINT type, UINT)
{
    // Owned by the window the user works in: the active window of this thread, else the
    // main window's last active pop-up.
    HWND owner = ::GetActiveWindow();
    CWnd* main = GetMainWnd();
    if (!owner && main && main->m_hWnd)
        owner = ::GetLastActivePopup(main->m_hWnd);
    // Adds an icon only when the caller chose none: MB_YESNO gets the question mark and MB_OK the
    // exclamation mark, while types such as MB_RETRYCANCEL stay without one.
    if ((type & MB_ICONMASK) == 0) {
        switch (type & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL: type |= MB_ICONEXCLAMATION; break;
        case MB_YESNO:
        case MB_YESNOCANCEL: type |= MB_ICONQUESTION; break;
        default: break;
        }
    }
    return ::MessageBoxA(owner, prompt, m_pszAppName ? m_pszAppName : "", type);
}

int AfxMessageBox(LPCSTR text, UINT type, UINT helpId)
{
    // Goes through the application object for owner, title and icon; without one, a plain box with
    // an empty title is shown.
    if (CWinApp* app = AfxGetApp())
        return app->DoMessageBox(text, type, helpId);
    return ::MessageBoxA(::GetActiveWindow(), text, "", type);
}

int AfxMessageBox(UINT stringId, UINT type, UINT helpId)
{
    CString text;
    text.LoadString(stringId);
    // A help ID of -1 stands for "not given", and the string's own ID is used in its place.
    return AfxMessageBox(text, type, helpId == UINT(-1) ? stringId : helpId);
}

// ---- program and module entry ----------------------------------------------------------

int AfxWinMain(HINSTANCE instance, HINSTANCE prev, LPSTR cmdLine, int cmdShow)
{
    // The application object registered itself during static construction; without one there is
    // nothing to run.
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    int result = -1;
    try {
        app->m_hPrevInstance = prev;
        // The order matters: InitInstance may rely on the names and handles set by InitModule. The
        // first step to return FALSE skips the rest, and a main window that already exists is
        // destroyed before ExitInstance.
        if (!app->InitModule(instance, cmdLine, cmdShow) || !app->InitApplication() || !app->InitInstance()) {
            if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
                app->m_pMainWnd->DestroyWindow();
            return app->ExitInstance();
        }
        result = app->Run();
    } catch (CException* e) {
        e->ReportError(MB_ICONSTOP);
        e->Delete();
    } catch (const std::exception& e) {
        AfxReportBoundaryException(e.what());
    }
    // Still -1 when an exception ended start-up or the loop.
    return result;
}

BOOL AfxDllMain(HINSTANCE module, DWORD reason)
{
    CWinApp* app = AfxGetApp();
    // Nothing may leave a module's entry point.
    try {
        if (reason == DLL_PROCESS_ATTACH) {
            // Set without a test, so that resources come from this DLL and not from the executable
            // that loads it.
            g_resources = module;
            if (!app)
                return TRUE;
            app->InitModule(module, const_cast<LPSTR>(""), SW_SHOWNORMAL);
            // FALSE from here makes the loading of the DLL fail.
            return app->InitInstance();
        }
        if (reason == DLL_PROCESS_DETACH) {
            if (app)
                app->ExitInstance();
            // Also covers a module without an application object, for which ExitInstance was not
            // called.
            AfxDeleteTempMaps();
            // The hook procedure lies in this module, so the hook must go before the code is
            // unmapped. Clearing the handle keeps the destructor of CWinApp from removing it
            // again.
            if (g_msgFilter) {
                UnhookWindowsHookEx(g_msgFilter);
                g_msgFilter = nullptr;
            }
        }
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    } catch (...) {
        return FALSE;
    }
    return TRUE;
}

// The program's entry: WinMain lives beside the application object, so every program that
// has one links it.
extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE prev, LPSTR cmdLine, int cmdShow)
{
    return AfxWinMain(instance, prev, cmdLine, cmdShow);
}
