// CWinApp: the one application object of a program or module: start-up, the message loop
// with idle time, message pre-translation for every loop, settings, cursors, help and the
// framework's message boxes.
#pragma once

#include "fwwnd.h"

class CDocument;

// What the command line asks for.
class CCommandLineInfo : public CObject {
public:
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppUnregister, FileNothing = -1 };
    CCommandLineInfo() = default;
    // One parameter: `flag` when it followed "-" or "/" (given without it); `last` for the last.
    virtual void ParseParam(const char* param, BOOL flag, BOOL last);

    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    int m_nShellCommand = FileNew;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;
};

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCSTR appName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // ---- start-up, loop and exit ----
    virtual BOOL InitApplication() { return TRUE; }
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance();
    virtual int Run();
    // Called while the queue is empty; `count` counts calls since the last message.
    // TRUE asks for more idle time.
    virtual BOOL OnIdle(LONG count);
    // Every message any loop of this program takes from the queue passes here first (the
    // framework's own loop, modal dialogs, message boxes and menus); TRUE consumes it.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Called by the message filter of modal loops; by default PreTranslateMessage.
    virtual BOOL ProcessMessageFilter(int code, MSG* msg);
    virtual BOOL PumpMessage();
    virtual BOOL IsIdleMessage(MSG* msg);
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }

    // ---- the command line and documents (documents: see the frame classes) ----
    void ParseCommandLine(CCommandLineInfo& info);
    virtual BOOL ProcessShellCommand(CCommandLineInfo& info);
    virtual CDocument* OpenDocumentFile(LPCSTR path);
    virtual BOOL SaveAllModified() { return TRUE; }

    // ---- settings: an INI file (m_pszProfileName), or the registry after SetRegistryKey ----
    void SetRegistryKey(LPCSTR company);
    void SetRegistryKey(UINT companyStringId);
    UINT GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue);
    BOOL WriteProfileInt(LPCSTR section, LPCSTR entry, int value);
    CString GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue = nullptr);
    BOOL WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value);
    // Binary values (hex text in an INI file); the caller frees *data with delete[].
    BOOL GetProfileBinary(LPCSTR section, LPCSTR entry, LPBYTE* data, UINT* bytes);
    BOOL WriteProfileBinary(LPCSTR section, LPCSTR entry, LPBYTE data, UINT bytes);
    // HKEY_CURRENT_USER\Software\<company>\<application>, opened or created (0 when none).
    HKEY GetAppRegistryKey();
    HKEY GetSectionKey(LPCSTR section);

    // ---- resources, cursors and help ----
    HCURSOR LoadCursor(UINT id) const;
    HCURSOR LoadCursor(LPCSTR name) const;
    HCURSOR LoadStandardCursor(LPCSTR id) const { return ::LoadCursorA(nullptr, id); }
    HCURSOR LoadOEMCursor(UINT id) const { return ::LoadCursorA(nullptr, MAKEINTRESOURCEA(id)); }
    HICON LoadIcon(UINT id) const;
    HICON LoadIcon(LPCSTR name) const;
    HICON LoadStandardIcon(LPCSTR id) const { return ::LoadIconA(nullptr, id); }
    void BeginWaitCursor() { DoWaitCursor(1); }
    void EndWaitCursor() { DoWaitCursor(-1); }
    // +1 shows the wait cursor, -1 ends one, 0 shows it again while any is active.
    virtual void DoWaitCursor(int code);
    virtual void WinHelp(DWORD_PTR data, UINT cmd = HELP_CONTEXT);
    // Kept for the programs that ask for the 3-D look; the controls have it already.
    BOOL Enable3dControls() { return TRUE; }
    BOOL Enable3dControlsStatic() { return TRUE; }
    virtual int DoMessageBox(LPCSTR prompt, UINT type, UINT helpId);

    // ---- members ----
    HINSTANCE m_hInstance = nullptr;
    HINSTANCE m_hPrevInstance = nullptr;
    LPSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    LPCSTR m_pszAppName = nullptr;      // malloc'ed (free() it when replacing it)
    LPCSTR m_pszExeName = nullptr;      // malloc'ed
    LPCSTR m_pszHelpFilePath = nullptr; // malloc'ed
    LPCSTR m_pszProfileName = nullptr;  // malloc'ed; a program may point it at its own
                                        // buffer after free(), and clear it before exit
    LPCSTR m_pszRegistryKey = nullptr;  // malloc'ed
    CWnd* m_pMainWnd = nullptr;
    CWnd* m_pActiveWnd = nullptr;
    MSG m_msgCur{};
    int m_nWaitCursorCount = 0;
    HCURSOR m_hcurWaitCursorRestore = nullptr;

    // Sets the module, command line and names; the framework's WinMain and DLL entry call it.
    BOOL InitModule(HINSTANCE instance, LPSTR cmdLine, int cmdShow);

private:
    bool ownsFilter_ = false;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE resources);
LPCSTR AfxGetAppName();

// The framework's message boxes: owner is the active window of the program (or its main
// window), caption the application's name.
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT stringId, UINT type = MB_OK, UINT helpId = UINT(-1));

// The framework's start of a program (WinMain calls it) and of a module: a module's
// DllMain calls AfxDllMain so that its application object has the module's instance,
// resources and profile.
int AfxWinMain(HINSTANCE instance, HINSTANCE prev, LPSTR cmdLine, int cmdShow);
BOOL AfxDllMain(HINSTANCE module, DWORD reason);

// Help goes through one function that tests can replace (returns the previous one).
typedef BOOL (*FwWinHelpFn)(HWND wnd, LPCSTR helpFile, UINT cmd, ULONG_PTR data);
FwWinHelpFn AfxSetWinHelpHandler(FwWinHelpFn handler);
BOOL AfxWinHelp(HWND wnd, LPCSTR helpFile, UINT cmd, ULONG_PTR data);

// Deletes the temporary objects handed out by FromHandle (done in idle time).
void AfxDeleteTempMaps();

// The wait cursor for the lifetime of the object.
class CWaitCursor {
public:
    CWaitCursor() { AfxGetApp()->BeginWaitCursor(); }
    ~CWaitCursor() { AfxGetApp()->EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore() { AfxGetApp()->DoWaitCursor(0); }
};

// Sent to the main window and its descendants in idle time: bars update their items.
#define WM_IDLEUPDATECMDUI 0x0363
// Context-help mode asks the window under the cursor for its help id with this message.
#define WM_HELPHITTEST 0x0366

// Standard command ids of the framework and its two string ids.
#include "fwids.h"
