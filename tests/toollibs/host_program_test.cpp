// The tool libraries in the test host program as a user meets them: started with a tool
// name, it shows that tool's pane (bitmap buttons of the control library included) beside
// its image, and Run applies the tool to the image shown.
#include <gtest/gtest.h>

#include "qdtest.h"

#include <string>
#include <vector>

namespace {

struct Search {
    std::string text;
    std::string cls;
    std::vector<HWND> found;
};

BOOL CALLBACK Collect(HWND wnd, LPARAM param)
{
    Search* s = reinterpret_cast<Search*>(param);
    char text[128] = {}, cls[64] = {};
    GetWindowTextA(wnd, text, sizeof text);
    GetClassNameA(wnd, cls, sizeof cls);
    if ((s->text.empty() || std::string(text).rfind(s->text, 0) == 0) && (s->cls.empty() || s->cls == cls))
        s->found.push_back(wnd);
    return TRUE;
}

// Windows under parent whose text starts with `text` and whose class is `cls` (either empty: any).
std::vector<HWND> Children(HWND parent, const std::string& text, const std::string& cls = "")
{
    Search s{text, cls, {}};
    EnumChildWindows(parent, Collect, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

HWND Child(HWND parent, const std::string& text, const std::string& cls = "")
{
    std::vector<HWND> all = Children(parent, text, cls);
    return all.empty() ? nullptr : all[0];
}

bool Checked(HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// The view of the other process as the screen shows it, once that process has repainted it.
qdtest::Pixels Screen(HWND view)
{
    RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    qdtest::PumpFor(300);
    RECT rc{};
    GetClientRect(view, &rc);
    POINT origin{0, 0};
    ClientToScreen(view, &origin);
    HDC screen = GetDC(nullptr);
    qdtest::Pixels px = qdtest::CaptureDC(screen, origin.x, origin.y, rc.right, rc.bottom);
    ReleaseDC(nullptr, screen);
    return px;
}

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
        pane = Child(main, "Flip", "#32770");
        buttons = pane ? Children(pane, "", "QD_CTLS32") : std::vector<HWND>{};
        return buttons.size() == 2;
    });
    HWND status = Child(main, "No ");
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

    HWND view = Child(main, "", "QdToolHostView");
    ASSERT_NE(view, nullptr);
    qdtest::Pixels before = Screen(view);
    ASSERT_FALSE(before.empty());
    // The test image: red falls and green rises to the right, blue rises upwards.
    EXPECT_EQ(before.at(0, 0), 0xFF00FFu);
    EXPECT_EQ(before.at(0, 159), 0xFF0000u);

    SendMessageA(Child(main, "&Run", "Button"), BM_CLICK, 0, 0);
    HWND result = nullptr;
    EXPECT_TRUE(qdtest::PumpUntil([&] { return (result = Child(main, "Result ")) != nullptr; }));
    char text[256] = {};
    if (result)
        GetWindowTextA(result, text, sizeof text);
    EXPECT_STREQ(text, "Result 0 ");
    view = Child(main, "", "QdToolHostView");
    ASSERT_NE(view, nullptr);
    qdtest::Pixels after = Screen(view);
    ASSERT_EQ(after.width, before.width);
    ASSERT_EQ(after.height, 160);
    for (int y : {0, 37, 159})
        for (int x : {0, 100, 255})
            EXPECT_EQ(after.at(x, y), before.at(x, 159 - y)) << x << "," << y;
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(host.Wait(10000), 0);
}

}  // namespace
