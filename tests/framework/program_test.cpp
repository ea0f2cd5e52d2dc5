// A program on the framework runs, shows its main window and ends with it; a failed
// start-up destroys the main window and still runs the exit.
#include <gtest/gtest.h>

#include "qdtest.h"

using namespace qdtest;

TEST(Program, RunsUntilItsMainWindowCloses)
{
    Process p;
    ASSERT_TRUE(p.Start(BinDir() + "\\fwsample.exe"));
    HWND main = WaitForProcessWindow(p.id(), "Framework Sample");
    ASSERT_NE(main, nullptr);
    Pixels px = CaptureClient(main);
    ASSERT_FALSE(px.empty());
    EXPECT_EQ(px.at(5, 5), 0x285AA0u);
    PostMessageA(main, WM_COMMAND, 0xE141, 0);   // ID_APP_EXIT
    EXPECT_EQ(p.Wait(10000), 41);
}

TEST(Program, FailedStartUpDestroysTheMainWindowAndRunsTheExit)
{
    Process p;
    ASSERT_TRUE(p.Start(BinDir() + "\\fwsample.exe", "fail"));
    EXPECT_EQ(p.Wait(10000), 41);
}
