// The application object: its loop and idle time, the end with the main window, the
// command line, settings in an INI file and in the registry, help, the wait cursor and
// the framework's message boxes.
#include <gtest/gtest.h>

#include "fwtest_app.h"
#include "fwtest_res.h"
#include "qdtest.h"

#include <cstdlib>
#include <string>

using namespace qdtest;

namespace {
// Exercises the application object that TestApp() returns, from its message loop to its profile
// storage. The tests work on shared state, so those that replace the command line, profile name or
// help handler put the old one back before they end. Small helpers stand in for a program around
// it: CEndingMain ends the loop from a timer, ProfileScope swaps the profile name, RecordHelp
// captures help calls and CModelessDlg counts OK presses.
constexpr UINT kMarker = WM_APP + 40;

class CEndingMain : public CWnd {
public:
    // Killing the timer first keeps a second tick from posting another marker. The marker is
    // posted before DestroyWindow so that it is already queued when the end of the main window
    // stops the loop; the test expects to see it exactly once.
    void OnTimer(UINT_PTR) { KillTimer(1); PostThreadMessageA(GetCurrentThreadId(), kMarker, 0, 0); DestroyWindow(); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CEndingMain, CWnd)
    ON_WM_TIMER()
END_MESSAGE_MAP()

// Replaces the application's profile name for one test and puts it back.
class ProfileScope {
public:
    explicit ProfileScope(const std::string& name) : app_(TestApp()), old_(app_.m_pszProfileName)
    {
        // The name is a heap copy that the destructor frees, while the old pointer is just kept
        // and put back. Code inside the scope must not replace m_pszProfileName, since the
        // destructor frees whatever it holds by then.
        app_.m_pszProfileName = _strdup(name.c_str());
    }
    ~ProfileScope()
    {
        free(const_cast<char*>(app_.m_pszProfileName));
        app_.m_pszProfileName = old_;
    }
private:
    CTestApp& app_;
    LPCSTR old_;
};
}  // namespace

TEST(App, RunGivesIdleTimeAndEndsWithTheMainWindow)
{
    CTestApp& app = TestApp();
    CEndingMain main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
    app.m_pMainWnd = &main;
    app.watched = kMarker;
    app.seen.clear();
    app.idleCalls = 0;
    // The 30 ms before the tick leave the queue empty for a while, which gives Run the chance to
    // make the idle calls counted below.
    main.SetTimer(1, 30);
    int code = app.Run();
    app.watched = 0;
    EXPECT_EQ(code, 0);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(main.m_hWnd, nullptr);
    EXPECT_GE(app.idleCalls, 2);
    EXPECT_EQ(app.seen.size(), 1u);   // the loop's messages pass PreTranslateMessage
}

TEST(App, CommandLineRecord)
{
    CTestApp& app = TestApp();
    struct Case {
        const char* line;
        int command;
        const char* file;
        BOOL splash;
        BOOL embedded;
    };
    // The splash stays on for an empty line and for /dde; a file to open or print, -Embedding and
    // /nologo turn it off. The quoted path shows that the quotes are removed and the blanks inside
    // kept.
    const Case cases[] = {
        {"", CCommandLineInfo::FileNew, "", TRUE, FALSE},
        {"scan.bmp", CCommandLineInfo::FileOpen, "scan.bmp", FALSE, FALSE},
        {"\"C:\\My Images\\a b.bmp\"", CCommandLineInfo::FileOpen, "C:\\My Images\\a b.bmp", FALSE, FALSE},
        {"/p x.bmp", CCommandLineInfo::FilePrint, "x.bmp", FALSE, FALSE},
        {"-Embedding", CCommandLineInfo::FileNew, "", FALSE, TRUE},
        {"/nologo", CCommandLineInfo::FileNew, "", FALSE, FALSE},
        {"/dde", CCommandLineInfo::FileDDE, "", TRUE, FALSE},
    };
    LPSTR saved = app.m_lpCmdLine;
    for (const Case& c : cases) {
        // m_lpCmdLine points into this local copy, which dies at the end of each pass, so the
        // saved pointer has to go back after the loop.
        std::string line = c.line;
        app.m_lpCmdLine = &line[0];
        CCommandLineInfo info;
        app.ParseCommandLine(info);
        EXPECT_EQ(info.m_nShellCommand, c.command) << c.line;
        EXPECT_EQ(info.m_strFileName, c.file) << c.line;
        EXPECT_EQ(info.m_bShowSplash, c.splash) << c.line;
        EXPECT_EQ(info.m_bRunEmbedded, c.embedded) << c.line;
    }
    app.m_lpCmdLine = saved;
    CCommandLineInfo nothing;
    nothing.m_nShellCommand = CCommandLineInfo::FileNothing;
    EXPECT_TRUE(app.ProcessShellCommand(nothing));
    CCommandLineInfo open;
    open.m_nShellCommand = CCommandLineInfo::FileOpen;
    open.m_strFileName = "none.bmp";
    EXPECT_FALSE(app.ProcessShellCommand(open));   // no documents: nothing opens
}

TEST(App, ProfileInIniFileKeepsIntegersAsDecimalText)
{
    CTestApp& app = TestApp();
    TempDir dir;
    std::string ini = dir.file("DRAVEL.INI");
    ProfileScope scope(ini);
    EXPECT_EQ(int(app.GetProfileInt("SETTINGS", "MISSING", -7)), -7);
    EXPECT_TRUE(app.WriteProfileInt("SETTINGS", "BRUSHSIZE", 25));
    EXPECT_TRUE(app.WriteProfileInt("SETTINGS", "OFFSET", -12));
    EXPECT_TRUE(app.WriteProfileString("SETTINGS", "DEFPATH", "C:\\Images"));
    EXPECT_EQ(int(app.GetProfileInt("SETTINGS", "BRUSHSIZE", 0)), 25);
    EXPECT_EQ(int(app.GetProfileInt("SETTINGS", "OFFSET", 0)), -12);
    EXPECT_EQ(app.GetProfileString("SETTINGS", "DEFPATH"), "C:\\Images");
    EXPECT_EQ(app.GetProfileString("SETTINGS", "NONE", "dflt"), "dflt");
    // The zero byte at the front would end a plain C string at once, so the blob comes back whole
    // only if it is stored with its length or encoded.
    BYTE blob[] = {0x00, 0x7F, 0xFF, 0x10};
    EXPECT_TRUE(app.WriteProfileBinary("BARS", "STATE", blob, sizeof blob));
    LPBYTE back = nullptr;
    UINT n = 0;
    ASSERT_TRUE(app.GetProfileBinary("BARS", "STATE", &back, &n));
    ASSERT_EQ(n, sizeof blob);
    EXPECT_EQ(memcmp(back, blob, n), 0);
    // The buffer from GetProfileBinary belongs to the caller and is released with delete[].
    delete[] back;
    std::vector<uint8_t> bytes = ReadFileBytes(ini);
    std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("BRUSHSIZE=25"), std::string::npos);
    EXPECT_NE(text.find("OFFSET=-12"), std::string::npos);
    // A long value comes back whole.
    std::string longValue(3000, 'x');
    app.WriteProfileString("SETTINGS", "LONG", longValue.c_str());
    EXPECT_EQ(app.GetProfileString("SETTINGS", "LONG").GetLength(), 3000);
}

TEST(App, ProfileInTheRegistryAfterSetRegistryKey)
{
    CTestApp& app = TestApp();
    // A copy is saved, not the pointer, because SetRegistryKey is expected to set the name to
    // "Framework Tests". The end of the test frees the name found then and installs the copy,
    // which stays on the heap.
    LPCSTR savedProfile = _strdup(app.m_pszProfileName);
    app.SetRegistryKey("QdFw Test Company");
    EXPECT_STREQ(app.m_pszProfileName, "Framework Tests");
    EXPECT_TRUE(app.WriteProfileInt("SETTINGS", "Delay", 5));
    EXPECT_TRUE(app.WriteProfileString("SETTINGS", "Folder", "C:\\Caps\\"));
    EXPECT_EQ(int(app.GetProfileInt("SETTINGS", "Delay", 0)), 5);
    EXPECT_EQ(app.GetProfileString("SETTINGS", "Folder"), "C:\\Caps\\");
    EXPECT_EQ(int(app.GetProfileInt("SETTINGS", "Missing", 9)), 9);

    HKEY key = nullptr;
    // Reading past the framework shows the key path of company, application and section, and that
    // an integer is kept as a REG_DWORD, not as decimal text as in the INI file.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\QdFw Test Company\\Framework Tests\\SETTINGS", 0,
                            KEY_READ, &key), ERROR_SUCCESS);
    DWORD value = 0, type = 0, size = sizeof value;
    EXPECT_EQ(RegQueryValueExA(key, "Delay", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(value, 5u);
    RegCloseKey(key);
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\QdFw Test Company");

    free(const_cast<char*>(app.m_pszRegistryKey));
    // Cleared after the free so that later tests do not meet a dangling key.
    app.m_pszRegistryKey = nullptr;
    free(const_cast<char*>(app.m_pszProfileName));
    app.m_pszProfileName = savedProfile;
}

namespace {
struct HelpCall {
    HWND wnd;
    std::string file;
    UINT cmd;
    ULONG_PTR data;
};
std::vector<HelpCall> g_help;
BOOL RecordHelp(HWND wnd, LPCSTR file, UINT cmd, ULONG_PTR data)
{
    // A null file name is recorded as empty text, since a std::string must not be built from a
    // null pointer. Returning TRUE reports success without opening help.
    g_help.push_back({wnd, file ? file : "", cmd, data});
    return TRUE;
}
}  // namespace

TEST(App, HelpGoesThroughTheReplaceableSeam)
{
    CTestApp& app = TestApp();
    g_help.clear();
    FwWinHelpFn old = AfxSetWinHelpHandler(RecordHelp);
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Help", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    wnd.WinHelp(37);
    app.WinHelp(0, HELP_FINDER);
    // Restored before the first assertion on the calls, because a failing ASSERT leaves the test
    // at once and RecordHelp would stay installed for later tests.
    AfxSetWinHelpHandler(old);
    ASSERT_EQ(g_help.size(), 2u);
    EXPECT_EQ(g_help[0].cmd, UINT(HELP_CONTEXT));
    EXPECT_EQ(g_help[0].data, 37u);
    EXPECT_EQ(g_help[0].file, app.m_pszHelpFilePath);
    EXPECT_EQ(g_help[0].file.substr(g_help[0].file.size() - 4), ".HLP");
    EXPECT_EQ(g_help[1].cmd, UINT(HELP_FINDER));
}

TEST(App, WaitCursorIsCountedAndShownOverWindows)
{
    CTestApp& app = TestApp();
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Busy", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
    {
        // Each CWaitCursor adds one to the count and its destructor takes it off, so the count
        // goes 1, 2, 1, 0 through the two scopes.
        CWaitCursor wait;
        EXPECT_EQ(app.m_nWaitCursorCount, 1);
        {
            CWaitCursor nested;
            EXPECT_EQ(app.m_nWaitCursorCount, 2);
        }
        // The low word of the last argument is the hit-test code and the high word the mouse
        // message. TRUE tells the system that the cursor has been set, so it does not put the
        // window class's cursor over it.
        EXPECT_EQ(SendMessageA(wnd.m_hWnd, WM_SETCURSOR, WPARAM(wnd.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
        EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
    }
    EXPECT_EQ(app.m_nWaitCursorCount, 0);
}

TEST(App, FrameworkMessageBoxesFromTextsAndStringIds)
{
    TestApp();
    ModalAnswerer answers;
    // Answers are used in the order they are queued: Yes for the first box, OK for the second.
    answers.Answer(IDYES).Answer(IDOK);
    EXPECT_EQ(AfxMessageBox("Overwrite CAP00001.BMP?", MB_YESNO), IDYES);
    EXPECT_EQ(AfxMessageBox(IDS_GREETING), IDOK);
    ASSERT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(answers.TextOf(0), "Overwrite CAP00001.BMP?");
    EXPECT_EQ(answers.TextOf(1), "Greetings from the test program");
    EXPECT_EQ(answers.shown()[1].caption, "Framework Tests");
    CString s;
    AfxFormatString2(s, IDS_FORMAT, "a.bmp", "C:\\");
    EXPECT_EQ(s, "Open a.bmp from C:\\?");
}

namespace {
class CModelessDlg : public CDialog {
public:
    int oks = 0;
    // Counts the press and then lets the base class end the dialog, which the test sees as the
    // window being hidden.
    void OnOK() override { ++oks; CDialog::OnOK(); }
};
}  // namespace

TEST(App, ModelessDialogGetsItsKeysThroughPreTranslateMessage)
{
    CTestApp& app = TestApp();
    CModelessDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_HOST));
    ASSERT_TRUE(dlg.IsWindowVisible());
    HWND ok = ::GetDlgItem(dlg.m_hWnd, IDOK);
    ::SetFocus(ok);
    // The key goes to the OK button, not to the dialog, so the dialog acts on it only if
    // PreTranslateMessage turns Enter into an OK command.
    PostMessageA(ok, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    PostMessageA(ok, WM_KEYUP, VK_RETURN, 0xC01C0001);
    // The application's loop: each message goes through PreTranslateMessage first.
    MSG msg;
    DWORD until = GetTickCount() + 500;
    // The 500 ms limit makes a lost key fail the test instead of hanging it; the loop ends early
    // once OK has been counted.
    while (GetTickCount() < until && dlg.oks == 0) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // TRUE means the message has been dealt with, and dispatching it as well would deliver
            // the key a second time.
            if (!app.PreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        Sleep(5);
    }
    EXPECT_EQ(dlg.oks, 1);
    EXPECT_FALSE(dlg.IsWindowVisible());   // a modeless dialog's end hides it
    // OK has only hidden the window, so it is destroyed here, before the dialog object goes out of
    // scope.
    dlg.DestroyWindow();
}
