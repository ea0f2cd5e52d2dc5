// The filter tool in the test host program as a user meets it: the program, copied into a
// folder with a registry file that lists a plug-in folder, shows the tool's pane with the
// installed filters by category; a filter chosen there and Run filter the image shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "filtertool_fixture.h"
#include "hostprogram.h"
#include "qdtest.h"

namespace {

TEST(FilterToolHostProgram, ThePaneListsTheInstalledFiltersAndRunFiltersTheImage)
{
    const std::string bin = qdtest::BinDir();
    qdtest::TempDir dir;
    const std::string program = qdtest::CopyProgramTo("qdtoolhost.exe", dir);
    ASSERT_FALSE(program.empty());
    const std::string plugins = dir.file("plugins");
    ASSERT_TRUE(CreateDirectoryA(plugins.c_str(), nullptr));
    for (const char* m : {"plugin_testfilter.8bf", "fixture_three.8bf"})
        ASSERT_TRUE(CopyFileA((bin + "\\" + m).c_str(), (plugins + "\\" + m).c_str(), FALSE)) << m;
    // The registry file beside the program names the folder; its modules are read at the
    // tool's first start.
    ASSERT_TRUE(qdtest::WriteFileBytes(dir.file("Plugindb.dat"), filtertest::RegistryFile(plugins, {})));

    qdtest::Process host;
    ASSERT_TRUE(host.Start(program, "-l \"" + bin + "\\plugin.dll\" PlugInFilters", dir.path()));
    HWND main = qdtest::WaitForProcessWindow(host.id(), "Tool host");
    ASSERT_NE(main, nullptr);
    HWND pane = nullptr, categories = nullptr, filters = nullptr;
    qdtest::PumpUntil([&] {
        pane = qdtest::ChildWindow(main, "Plug-In Filters", "#32770");
        categories = pane ? qdtest::ChildWindow(pane, "", "ComboBox") : nullptr;
        filters = pane ? qdtest::ChildWindow(pane, "", "ListBox") : nullptr;
        return categories && filters;
    });
    ASSERT_EQ(qdtest::ChildWindow(main, "No "), nullptr) << "the host could not show the tool";
    ASSERT_NE(categories, nullptr) << "the tool's pane";
    ASSERT_NE(filters, nullptr);

    std::vector<std::string> shown = filtertest::ListItems(categories, true);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"Blurs", "Test", "Tones"}));
    const std::vector<std::string> all = filtertest::ListItems(categories, true);
    const auto test = std::find(all.begin(), all.end(), "Test");
    ASSERT_NE(test, all.end());
    SendMessageA(categories, CB_SETCURSEL, WPARAM(test - all.begin()), 0);
    SendMessageA(pane, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(categories), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(categories));
    EXPECT_EQ(filtertest::ListItems(filters, false), (std::vector<std::string>{"Test Filter"}));
    EXPECT_EQ(SendMessageA(filters, LB_GETCURSEL, 0, 0), 0);

    HWND view = qdtest::ChildWindow(main, "", "QdToolHostView");
    ASSERT_NE(view, nullptr);
    const qdtest::Pixels before = qdtest::CaptureOnScreen(view);
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(toolhost::PressRun(main), "Result 0 ");
    // The test filter inverts the whole image (no selection).
    const qdtest::Pixels after = qdtest::CaptureOnScreen(qdtest::ChildWindow(main, "", "QdToolHostView"));
    ASSERT_EQ(after.width, before.width);
    ASSERT_EQ(after.height, before.height);
    for (int y : {0, 37, 159})
        for (int x : {0, 100, 255})
            EXPECT_EQ(after.at(x, y), before.at(x, y) ^ 0xFFFFFFu) << x << "," << y;
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(host.Wait(10000), 0);
}

}  // namespace
