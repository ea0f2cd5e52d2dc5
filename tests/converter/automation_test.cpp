// The real quillet.exe with an automation client: a start by the user writes the class's
// registry entries; the client program creates "Quillet.Application", which starts the
// converter for it; a conversion is run in the converter's window while the client holds
// the object; Close then only hides the window, and the converter ends when the client
// lets the object go.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>
#include <vector>

#include "classes_key.h"
#include "qdtest.h"

namespace {

const char* const kTitle = "QN Batch Converter v.1.0";
const char* const kSettings = "Software\\Quend Soft\\QNBatchConverter\\QN Batch Converter\\SETTINGS";

std::vector<std::string> Lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::string text;
    for (uint8_t b : qdtest::ReadFileBytes(path))
        if (b != '\r')
            text += char(b);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// A 24-bit BMP file of one row of two pixels (blue, green, red bytes each).
std::vector<uint8_t> Bmp2x1(const std::vector<uint8_t>& bgr)
{
    std::vector<uint8_t> f(62, 0);
    auto u32 = [&](size_t at, uint32_t v) { memcpy(&f[at], &v, 4); };
    f[0] = 'B';
    f[1] = 'M';
    u32(2, 62);
    u32(10, 54);
    u32(14, 40);
    u32(18, 2);
    u32(22, 1);
    f[26] = 1;
    f[28] = 24;
    u32(34, 8);
    memcpy(&f[54], bgr.data(), 6);
    return f;
}

struct DialogSearch {
    DWORD process;
    HWND except, found;
};

// Window enumeration callbacks are stdcall functions (a lambda does not convert on i686).
BOOL CALLBACK FindOtherDialog(HWND wnd, LPARAM lp)
{
    auto* s = reinterpret_cast<DialogSearch*>(lp);
    DWORD owner = 0;
    GetWindowThreadProcessId(wnd, &owner);
    char cls[16] = {};
    GetClassNameA(wnd, cls, sizeof cls);
    if (owner == s->process && wnd != s->except && IsWindowVisible(wnd) && strcmp(cls, "#32770") == 0) {
        s->found = wnd;
        return FALSE;
    }
    return TRUE;
}

// A visible dialog of the process other than `except`, null after the time-out.
HWND WaitForOtherDialog(DWORD process, HWND except, DWORD timeoutMs)
{
    DialogSearch search{process, except, nullptr};
    qdtest::PumpUntil(
        [&] {
            EnumWindows(FindOtherDialog, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        timeoutMs);
    return search.found;
}

// Ends what a failed test would leave running: the client waiting for its release, the
// converter it started (which shares the test's output).
class Leftovers {
public:
    ~Leftovers()
    {
        if (release)
            SetEvent(release);
        if (server && WaitForSingleObject(server, qdtest::ScaledTimeout(5000)) == WAIT_TIMEOUT)
            TerminateProcess(server, 1);
        for (HANDLE h : {server, ready, release})
            if (h)
                CloseHandle(h);
    }
    HANDLE server = nullptr, ready = nullptr, release = nullptr;
};

// The server's dialogs belong to another process: text goes in by WM_SETTEXT, strings for
// the folder browser are written into that process.
class RemoteText {
public:
    RemoteText(HANDLE process, const std::string& text) : process_(process)
    {
        at_ = VirtualAllocEx(process, nullptr, text.size() + 1, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (at_)
            WriteProcessMemory(process, at_, text.c_str(), text.size() + 1, nullptr);
    }
    ~RemoteText()
    {
        if (at_)
            VirtualFreeEx(process_, at_, 0, MEM_RELEASE);
    }
    RemoteText(const RemoteText&) = delete;
    RemoteText& operator=(const RemoteText&) = delete;
    LPARAM get() const { return LPARAM(at_); }

private:
    HANDLE process_;
    void* at_ = nullptr;
};

TEST(QuilletAutomation, AClientCreatesTheConverterWhichRunsAndOnlyHidesUntilTheClientLetsGo)
{
    const std::string exe = qdtest::BinDir() + "\\quillet.exe";
    // A start by the user writes the automation class's registry entries.
    {
        qdtest::Process user;
        ASSERT_TRUE(user.Start(exe));
        HWND main = qdtest::WaitForProcessWindow(user.id(), kTitle, 30000);
        ASSERT_NE(nullptr, main);
        PostMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(0, user.Wait(30000));
    }
    const std::string clsid = ClassesValue("Quillet.Application\\CLSID");
    EXPECT_EQ("{CE4AB6DE-0C27-481E-AF90-96FD4A8FFA62}", clsid);
    EXPECT_EQ("Quillet.Application", ClassesValue("CLSID\\" + clsid + "\\ProgID"));
    EXPECT_EQ("\"" + exe + "\" /Automation", ClassesValue("CLSID\\" + clsid + "\\LocalServer32"));

    qdtest::TempDir in, out;
    const std::string picture = in.file("pic.bmp");
    // A 2 x 1 picture, 24 bits: blue, red.
    ASSERT_TRUE(qdtest::WriteFileBytes(picture, Bmp2x1({255, 0, 0, 0, 0, 255})));
    RegSetKeyValueA(HKEY_CURRENT_USER, kSettings, "OUTPUTPATH", REG_SZ, (out.path() + "\\").c_str(),
                    DWORD(out.path().size() + 2));
    DWORD bmp = 0, truecolor = 24;
    RegSetKeyValueA(HKEY_CURRENT_USER, kSettings, "CONVERTTO", REG_DWORD, &bmp, sizeof bmp);
    RegSetKeyValueA(HKEY_CURRENT_USER, kSettings, "PALNUMCOLORS", REG_DWORD, &truecolor, sizeof truecolor);

    Leftovers left;
    HANDLE ready = left.ready = CreateEventA(nullptr, TRUE, FALSE, "QuilletClientReady");
    HANDLE release = left.release = CreateEventA(nullptr, TRUE, FALSE, "QuilletClientRelease");
    const std::string results = out.file("client.txt");
    qdtest::Process client;
    ASSERT_TRUE(client.Start(qdtest::BinDir() + "\\quillet_client.exe",
                             "\"" + results + "\" QuilletClientReady QuilletClientRelease"));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ready, qdtest::ScaledTimeout(60000)));
    const std::vector<std::string> seen = Lines(results);
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ("progid 0x00000000", seen[0]);
    EXPECT_EQ("create 0x00000000", seen[1]);
    EXPECT_EQ("typeinfo 0x00000000 0", seen[2]);      // no type information,
    EXPECT_EQ("names 0x80020006", seen[3]);           // no members: DISP_E_UNKNOWNNAME

    // The converter the client started, with its window.
    HWND main = nullptr;
    ASSERT_TRUE(qdtest::PumpUntil([&] { return (main = FindWindowA(nullptr, kTitle)) != nullptr; }, 30000));
    DWORD serverId = 0;
    GetWindowThreadProcessId(main, &serverId);
    HANDLE server = left.server = OpenProcess(
        SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_TERMINATE, FALSE,
        serverId);
    ASSERT_NE(nullptr, server);

    // A conversion in its window: the file added through the open dialog, then Convert.
    PostMessageA(main, WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED), LPARAM(GetDlgItem(main, 1003)));
    HWND open = WaitForOtherDialog(serverId, main, 20000);
    ASSERT_NE(nullptr, open);
    HWND field = GetDlgItem(open, 0x47c) ? GetDlgItem(open, 0x47c) : GetDlgItem(open, 0x480);
    ASSERT_NE(nullptr, field);
    SendMessageA(field, WM_SETTEXT, 0, LPARAM(picture.c_str()));
    PostMessageA(open, WM_COMMAND, IDOK, 0);
    HWND list = GetDlgItem(main, 1015);
    ASSERT_TRUE(qdtest::PumpUntil([&] { return SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) == 1; }, 20000));

    PostMessageA(main, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(main, IDOK)));
    HWND browser = WaitForOtherDialog(serverId, main, 20000);
    ASSERT_NE(nullptr, browser);
    qdtest::PumpFor(300);
    {
        // It opens on the output folder; Wine's browser now and then needs telling again.
        RemoteText folder(server, out.path());
        HWND tree = FindWindowExA(browser, nullptr, "SysTreeView32", nullptr);
        for (int i = 0; i < 5 && !SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0); ++i)
            SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, folder.get());
        PostMessageA(browser, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(qdtest::PumpUntil([&] { return qdtest::FileExists(out.file("pic.BMP")); }, 20000));
    }
    std::vector<uint8_t> written = qdtest::ReadFileBytes(out.file("pic.BMP"));
    ASSERT_GE(written.size(), 60u);
    EXPECT_EQ(255, written[54]);   // blue first, as the picture had it
    EXPECT_EQ(255, written[59]);   // then red

    // Close only hides the window while the client holds the converter.
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(qdtest::PumpUntil([&] { return !IsWindowVisible(main); }, 10000));
    qdtest::PumpFor(500);
    EXPECT_TRUE(IsWindow(main));
    EXPECT_EQ(DWORD(WAIT_TIMEOUT), WaitForSingleObject(server, 0));

    // The client lets go: the converter ends.
    SetEvent(release);
    EXPECT_EQ(0, client.Wait(30000));
    EXPECT_EQ(DWORD(WAIT_OBJECT_0), WaitForSingleObject(server, qdtest::ScaledTimeout(30000)));
    const std::vector<std::string> after = Lines(results);
    ASSERT_GE(after.size(), 5u);
    EXPECT_EQ("release 0", after[4]);
}

}  // namespace
