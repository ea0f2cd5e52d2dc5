// The test host program as a user meets it: started with the fixture library and a tool
// name, it shows the tool's pane and runs the tool on its image when Run is pressed.
#include <gtest/gtest.h>

#include "qdtest.h"

#include <string>

namespace {

struct Found {
    DWORD process;
    const char* text;
    HWND wnd;
};

BOOL CALLBACK FindChild(HWND wnd, LPARAM param)
{
    Found* f = reinterpret_cast<Found*>(param);
    char text[128] = {};
    GetWindowTextA(wnd, text, sizeof text);
    if (std::string(text).find(f->text) == 0) {
        f->wnd = wnd;
        return FALSE;
    }
    return TRUE;
}

HWND Child(HWND parent, const char* textPrefix)
{
    Found f{0, textPrefix, nullptr};
    EnumChildWindows(parent, FindChild, reinterpret_cast<LPARAM>(&f));
    return f.wnd;
}

TEST(ToolHostProgram, ShowsThePaneAndRunsTheTool)
{
    qdtest::Process host;
    ASSERT_TRUE(host.Start(qdtest::BinDir() + "\\qdtoolhost.exe", "-l qdtoolfix.dll Fixture_InPlace",
                           qdtest::BinDir()));
    HWND main = qdtest::WaitForProcessWindow(host.id(), "Tool host");
    ASSERT_NE(main, nullptr);
    HWND quiet = nullptr, run = nullptr;
    qdtest::PumpUntil([&] {
        quiet = Child(main, "&Quiet");
        run = Child(main, "&Run");
        return quiet && run;
    });
    ASSERT_NE(quiet, nullptr) << "the fixture's pane";
    EXPECT_GT(GetDlgCtrlID(quiet), 1000) << "live ids carry the pane's shift";
    ASSERT_NE(run, nullptr);
    SendMessageA(run, BM_CLICK, 0, 0);
    HWND status = nullptr;
    EXPECT_TRUE(qdtest::PumpUntil([&] { return (status = Child(main, "Result ")) != nullptr; }));
    char text[256] = {};
    if (status)
        GetWindowTextA(status, text, sizeof text);
    EXPECT_STREQ(text, "Result 0 ");
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(host.Wait(10000), 0);
}

}  // namespace
