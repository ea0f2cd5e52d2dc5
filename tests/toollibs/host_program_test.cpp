// The tool libraries in the test host program as a user meets them: started with a tool
// name, it shows that tool's pane (bitmap buttons of the control library included) beside
// its image, and Run applies the tool to the image shown.
#include <gtest/gtest.h>

#include "hostprogram.h"
#include "qdtest.h"

#include <string>
#include <vector>

namespace {

bool Checked(HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

TEST(ToolHostProgram, ShowsTheFlipPaneAndFlipsTheImage)
{
    // The host keeps the pane's directions in its settings; start from the defaults.
    WritePrivateProfileStringA("Flip", nullptr, nullptr, (qdtest::BinDir() + "\\qdtoolhost.INI").c_str());
    qdtest::Process host;
    ASSERT_TRUE(host.Start(qdtest::BinDir() + "\\qdtoolhost.exe", "Flip", qdtest::BinDir()));
    HWND main = qdtest::WaitForProcessWindow(host.id(), "Tool host");
    ASSERT_NE(main, nullptr);
    HWND pane = nullptr;
    std::vector<HWND> buttons;
    qdtest::PumpUntil([&] {
        pane = qdtest::ChildWindow(main, "Flip", "#32770");
        buttons = pane ? qdtest::ChildWindows(pane, "", "QD_CTLS32") : std::vector<HWND>{};
        return buttons.size() == 2;
    });
    HWND status = qdtest::ChildWindow(main, "No ");
    ASSERT_EQ(status, nullptr) << "the host reports: " << [&] {
        char text[400] = {};
        GetWindowTextA(status, text, sizeof text);
        return std::string(text);
    }();
    ASSERT_NE(pane, nullptr) << "the flip tool's pane";
    ASSERT_EQ(buttons.size(), 2u) << "Horizontal and Vertical";
    HWND horizontal = GetDlgCtrlID(buttons[0]) % 1000 == 101 ? buttons[0] : buttons[1];
    HWND vertical = horizontal == buttons[0] ? buttons[1] : buttons[0];
    EXPECT_TRUE(IsWindowVisible(horizontal));
    EXPECT_TRUE(Checked(horizontal));
    EXPECT_FALSE(Checked(vertical));

    // Unchecking the only direction turns the other one on: an upside-down flip.
    SendMessageA(horizontal, BM_CLICK, 0, 0);
    qdtest::PumpFor(100);
    EXPECT_FALSE(Checked(horizontal));
    EXPECT_TRUE(Checked(vertical));

    HWND view = qdtest::ChildWindow(main, "", "QdToolHostView");
    ASSERT_NE(view, nullptr);
    qdtest::Pixels before = qdtest::CaptureOnScreen(view);
    ASSERT_FALSE(before.empty());
    // The test image: red falls and green rises to the right, blue rises upwards.
    EXPECT_EQ(before.at(0, 0), 0xFF00FFu);
    EXPECT_EQ(before.at(0, 159), 0xFF0000u);

    EXPECT_EQ(toolhost::PressRun(main), "Result 0 ");
    view = qdtest::ChildWindow(main, "", "QdToolHostView");
    ASSERT_NE(view, nullptr);
    qdtest::Pixels after = qdtest::CaptureOnScreen(view);
    ASSERT_EQ(after.width, before.width);
    ASSERT_EQ(after.height, 160);
    for (int y : {0, 37, 159})
        for (int x : {0, 100, 255})
            EXPECT_EQ(after.at(x, y), before.at(x, 159 - y)) << x << "," << y;
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(host.Wait(10000), 0);
}

}  // namespace
