// hestra.dll loaded into the test program: its shared records read by name against the
// published layout, its hook procedures called with crafted records, and the low-level
// hooks installed for real and fed through SendInput.
#include <gtest/gtest.h>

#include "capture_fixtures.h"
#include "qdtest.h"

namespace {

constexpr UINT kHotKey = WM_USER + 2001;     // 0xBD1
constexpr UINT kSelected = WM_USER + 2002;   // 0xBD2

typedef BOOL(WINAPI* SetKeysFn)(HWND, BOOL, BOOL, BOOL, int);
typedef BOOL(WINAPI* SetMouseFn)(HWND, int);

uint32_t Pack(int low, int high) { return (uint32_t(low) & 0xFFFF) | ((uint32_t(high) & 0xFFFF) << 16); }

std::string TempFile(const char* name)
{
    char folder[MAX_PATH] = "";
    GetTempPathA(sizeof folder, folder);
    return std::string(folder) + name;
}

class Hestra : public ::testing::Test {
protected:
    void SetUp() override
    {
        lib_ = LoadLibraryA((qdtest::BinDir() + "\\hestra.dll").c_str());
        ASSERT_NE(nullptr, lib_);
        setKeys_ = reinterpret_cast<SetKeysFn>(GetProcAddress(lib_, "SetMyHookParams"));
        setMouse_ = reinterpret_cast<SetMouseFn>(GetProcAddress(lib_, "SetMyMouseHookParams"));
        keyboard_ = reinterpret_cast<HOOKPROC>(GetProcAddress(lib_, "KeyboardProc"));
        keyboardLL_ = reinterpret_cast<HOOKPROC>(GetProcAddress(lib_, "KeyboardProcLL"));
        mouse_ = reinterpret_cast<HOOKPROC>(GetProcAddress(lib_, "MouseProc"));
        mouseLL_ = reinterpret_cast<HOOKPROC>(GetProcAddress(lib_, "MouseProcLL"));
        ASSERT_TRUE(setKeys_ && setMouse_ && keyboard_ && keyboardLL_ && mouse_ && mouseLL_);
    }
    void TearDown() override
    {
        if (lib_)
            FreeLibrary(lib_);
    }
    LRESULT LowKey(UINT message, DWORD vk, int code = 0)
    {
        KBDLLHOOKSTRUCT k{};
        k.vkCode = vk;
        return keyboardLL_(code, message, reinterpret_cast<LPARAM>(&k));
    }
    LRESULT LowMouse(UINT message, POINT pt)
    {
        MSLLHOOKSTRUCT m{};
        m.pt = pt;
        return mouseLL_(0, message, reinterpret_cast<LPARAM>(&m));
    }
    LRESULT OldMouse(UINT message, POINT pt)
    {
        MOUSEHOOKSTRUCT m{};
        m.pt = pt;
        return mouse_(0, message, reinterpret_cast<LPARAM>(&m));
    }
    // Drawing on a window reaches the X screen when Wine flushes the window's surface.
    static uint32_t ScreenPixel(POINT p)
    {
        GdiFlush();
        qdtest::PumpFor(60);
        HDC screen = GetDC(nullptr);
        qdtest::Pixels px = qdtest::CaptureDC(screen, p.x, p.y, 1, 1);
        ReleaseDC(nullptr, screen);
        return px.empty() ? 0xFFFFFFFFu : px.at(0, 0);
    }

    HMODULE lib_ = nullptr;
    SetKeysFn setKeys_ = nullptr;
    SetMouseFn setMouse_ = nullptr;
    HOOKPROC keyboard_ = nullptr, keyboardLL_ = nullptr, mouse_ = nullptr, mouseLL_ = nullptr;
};

TEST_F(Hestra, RecordsHoldTheirFieldsAtThePublishedOffsets)
{
    capfix::PaintedWindow target(100, 100, 200, 100);
    ASSERT_TRUE(setKeys_(target.hwnd(), TRUE, FALSE, TRUE, 7));
    std::vector<int32_t> keys = capfix::RecordWords("hook_map", 5);
    ASSERT_EQ(5u, keys.size());
    EXPECT_EQ(1, keys[0]);    // Alt required
    EXPECT_EQ(0, keys[1]);    // Shift
    EXPECT_EQ(1, keys[2]);    // Ctrl
    EXPECT_EQ(7, keys[3]);    // F8
    EXPECT_EQ(int32_t(uintptr_t(target.hwnd())), keys[4]);

    capfix::WriteRecordWord("mouse_hook_map", 2, 1);    // band drawn
    capfix::WriteRecordWord("mouse_hook_map", 10, 1);   // button down
    capfix::WriteRecordWord("mouse_hook_map", 11, 77);  // last framed window
    capfix::WriteRecordWord("mouse_hook_map", 3, 42);   // band left: kept
    ASSERT_TRUE(setMouse_(target.hwnd(), 1));
    std::vector<int32_t> mouse = capfix::RecordWords("mouse_hook_map", 13);
    ASSERT_EQ(13u, mouse.size());
    EXPECT_EQ(int32_t(uintptr_t(target.hwnd())), mouse[0]);
    EXPECT_EQ(1, mouse[1]);    // area mode
    EXPECT_EQ(0, mouse[2]);    // band drawn cleared
    EXPECT_EQ(42, mouse[3]);   // coordinates left as they are
    EXPECT_EQ(0, mouse[10]);   // button down cleared
    EXPECT_EQ(0, mouse[11]);   // last framed cleared
    EXPECT_NE(0, mouse[12]);   // the arrow's copy, to put back at the end of the pick
    // Finishing the pick puts the arrow back once and forgets the copy.
    POINT p = target.Screen(10, 10);
    EXPECT_EQ(1, LowMouse(WM_LBUTTONUP, p));
    EXPECT_EQ(0, capfix::RecordWords("mouse_hook_map", 13)[12]);
}

TEST_F(Hestra, KeyboardHooksPostTheHotKeyForKeyDownsOnly)
{
    capfix::PaintedWindow target(100, 100, 200, 100);
    ASSERT_TRUE(setKeys_(target.hwnd(), FALSE, FALSE, FALSE, 10));   // F11, no modifier required
    struct Case {
        const char* what;
        bool lowLevel;
        int code;
        UINT message;   // low level: the message; 9x: the keystroke flags
        DWORD vk;
        LRESULT result;
        size_t posts;
    } cases[] = {
        {"ll key down", true, 0, WM_KEYDOWN, VK_F11, 1, 1},
        {"ll sys key down", true, 0, WM_SYSKEYDOWN, VK_F11, 1, 1},
        {"ll key up", true, 0, WM_KEYUP, VK_F11, 0, 0},
        {"ll sys key up", true, 0, WM_SYSKEYUP, VK_F11, 0, 0},
        {"ll other key", true, 0, WM_KEYDOWN, VK_F12, 0, 0},
        {"ll negative code", true, -1, WM_KEYDOWN, VK_F11, 0, 0},
        {"9x down", false, 0, 0x00570001, VK_F11, 1, 1},
        {"9x repeat", false, 0, 0x40570001, VK_F11, 1, 1},
        {"9x up", false, 0, 0xC0570001, VK_F11, 0, 0},
        {"9x other key", false, 0, 0x00580001, VK_F10, 0, 0},
    };
    for (const Case& c : cases) {
        target.posted.clear();
        LRESULT r = c.lowLevel ? LowKey(c.message, c.vk, c.code) : keyboard_(c.code, c.vk, LPARAM(c.message));
        qdtest::PumpUntilIdle();
        EXPECT_EQ(c.result, r) << c.what;
        EXPECT_EQ(c.posts, target.Count(kHotKey)) << c.what;
        EXPECT_EQ(c.posts, target.posted.size()) << c.what;
    }
    // With Ctrl required and Ctrl up, F11 alone passes on.
    ASSERT_TRUE(setKeys_(target.hwnd(), FALSE, FALSE, TRUE, 10));
    target.posted.clear();
    EXPECT_EQ(0, LowKey(WM_KEYDOWN, VK_F11));
    qdtest::PumpUntilIdle();
    EXPECT_EQ(0u, target.posted.size());
}

TEST_F(Hestra, AreaDragDrawsTheBandAndPostsItAsDrawn)
{
    capfix::PaintedWindow target(100, 100, 300, 200);
    ASSERT_TRUE(setMouse_(target.hwnd(), 1));
    const POINT anchor = target.Screen(200, 150), mid = target.Screen(120, 100), end = target.Screen(60, 40);
    EXPECT_EQ(1, LowMouse(WM_LBUTTONDOWN, anchor));
    EXPECT_EQ(0, LowMouse(WM_MOUSEMOVE, mid));   // moves pass on
    EXPECT_EQ(0, LowMouse(WM_MOUSEMOVE, end));   // dragged up and to the left
    std::vector<int32_t> r = capfix::RecordWords("mouse_hook_map", 13);
    EXPECT_EQ(1, r[2]);
    EXPECT_EQ(anchor.x, r[3]);
    EXPECT_EQ(anchor.y, r[4]);
    EXPECT_EQ(end.x, r[5]);
    EXPECT_EQ(end.y, r[6]);
    EXPECT_EQ(anchor.x, r[8]);
    EXPECT_EQ(anchor.y, r[9]);
    EXPECT_EQ(1, r[10]);
    // The band is on the screen, inverted: the left half's colour at its corner is flipped.
    const uint32_t left = capfix::Rgb(capfix::kLeft);
    EXPECT_EQ(left ^ 0xFFFFFFu, ScreenPixel(end));
    EXPECT_EQ(1, LowMouse(WM_LBUTTONUP, end));
    EXPECT_EQ(left, ScreenPixel(end));   // removed before the message goes
    qdtest::PumpUntilIdle();
    ASSERT_EQ(1u, target.posted.size());
    EXPECT_EQ(kSelected, target.posted[0].message);
    EXPECT_EQ(Pack(anchor.x, anchor.y), uint32_t(target.posted[0].wp));   // unordered, as drawn
    EXPECT_EQ(Pack(end.x, end.y), uint32_t(target.posted[0].lp));
    EXPECT_EQ(0, capfix::RecordWords("mouse_hook_map", 13)[2]);

    // A click without a drag posts the band fields as they stand: the previous pick's.
    target.posted.clear();
    ASSERT_TRUE(setMouse_(target.hwnd(), 1));
    const POINT click = target.Screen(10, 10);
    EXPECT_EQ(1, LowMouse(WM_LBUTTONDOWN, click));
    EXPECT_EQ(1, LowMouse(WM_LBUTTONUP, click));
    qdtest::PumpUntilIdle();
    ASSERT_EQ(1u, target.posted.size());
    EXPECT_EQ(Pack(anchor.x, anchor.y), uint32_t(target.posted[0].wp));
    EXPECT_EQ(Pack(end.x, end.y), uint32_t(target.posted[0].lp));
}

TEST_F(Hestra, WindowPickFramesTheWindowUnderTheCursorAndPostsIt)
{
    capfix::PaintedWindow first(100, 100, 200, 120), second(400, 100, 200, 120);
    ASSERT_TRUE(setMouse_(first.hwnd(), 0));
    RECT a, b;
    GetWindowRect(first.hwnd(), &a);
    GetWindowRect(second.hwnd(), &b);
    // A point of the frame strip, 1 pixel in from the window's top-left corner of the client
    // side border (left strip, below the top strip).
    const POINT aStrip{a.left + 1, a.top + 40}, bStrip{b.left + 1, b.top + 40};
    const uint32_t aBefore = ScreenPixel(aStrip), bBefore = ScreenPixel(bStrip);
    // The 9x form swallows every event.
    EXPECT_EQ(1, OldMouse(WM_MOUSEMOVE, first.Screen(50, 50)));
    EXPECT_EQ(aBefore ^ 0xFFFFFFu, ScreenPixel(aStrip));
    EXPECT_EQ(1, OldMouse(WM_MOUSEMOVE, first.Screen(60, 70)));   // same window: no redraw
    EXPECT_EQ(aBefore ^ 0xFFFFFFu, ScreenPixel(aStrip));
    EXPECT_EQ(1, OldMouse(WM_NCMOUSEMOVE, second.Screen(50, 50)));
    EXPECT_EQ(aBefore, ScreenPixel(aStrip));   // old frame removed
    EXPECT_EQ(bBefore ^ 0xFFFFFFu, ScreenPixel(bStrip));
    EXPECT_EQ(1, OldMouse(WM_LBUTTONDOWN, second.Screen(50, 50)));
    EXPECT_EQ(1, OldMouse(WM_LBUTTONUP, second.Screen(50, 50)));
    EXPECT_EQ(bBefore, ScreenPixel(bStrip));
    qdtest::PumpUntilIdle();
    ASSERT_EQ(1u, first.posted.size());
    EXPECT_EQ(kSelected, first.posted[0].message);
    EXPECT_EQ(WPARAM(second.hwnd()), first.posted[0].wp);
    EXPECT_EQ(0, first.posted[0].lp);
    EXPECT_EQ(0, capfix::RecordWords("mouse_hook_map", 13)[11]);
}

TEST_F(Hestra, InstalledLowLevelHooksAnswerSendInput)
{
    capfix::PaintedWindow target(100, 100, 300, 200);
    ASSERT_TRUE(setKeys_(target.hwnd(), FALSE, FALSE, TRUE, 10));   // Ctrl+F11
    HHOOK keys = SetWindowsHookExA(WH_KEYBOARD_LL, keyboardLL_, lib_, 0);
    ASSERT_NE(nullptr, keys);
    capfix::CtrlKey(VK_F11);
    EXPECT_TRUE(qdtest::PumpUntil([&] { return target.Count(kHotKey) >= 1; }, 5000));
    qdtest::PumpFor(200);
    EXPECT_EQ(1u, target.Count(kHotKey));   // the key-up posts nothing
    capfix::Keys({{VK_F11, true}, {VK_F11, false}});
    qdtest::PumpFor(300);
    EXPECT_EQ(1u, target.Count(kHotKey));   // Ctrl was not down
    capfix::Keys({{VK_CONTROL, true}, {VK_SHIFT, true}, {VK_F11, true}, {VK_F11, false}, {VK_SHIFT, false},
                  {VK_CONTROL, false}});
    EXPECT_TRUE(qdtest::PumpUntil([&] { return target.Count(kHotKey) >= 2; }, 5000));   // Shift extra
    UnhookWindowsHookEx(keys);

    ASSERT_TRUE(setMouse_(target.hwnd(), 1));
    HHOOK mouse = SetWindowsHookExA(WH_MOUSE_LL, mouseLL_, lib_, 0);
    ASSERT_NE(nullptr, mouse);
    const POINT from = target.Screen(30, 20), via = target.Screen(100, 90), to = target.Screen(250, 160);
    capfix::MoveTo(from);
    qdtest::PumpFor(100);
    capfix::Press();
    qdtest::PumpFor(100);
    capfix::MoveTo(via);
    qdtest::PumpFor(100);
    capfix::MoveTo(to);
    qdtest::PumpFor(100);
    capfix::Release();
    EXPECT_TRUE(qdtest::PumpUntil([&] { return target.Count(kSelected) >= 1; }, 5000));
    UnhookWindowsHookEx(mouse);
    ASSERT_EQ(1u, target.Count(kSelected));
    const auto& sel = target.posted.back();
    EXPECT_EQ(Pack(from.x, from.y), uint32_t(sel.wp));
    EXPECT_EQ(Pack(to.x, to.y), uint32_t(sel.lp));
}

TEST_F(Hestra, AnotherProcessLoadingTheLibraryKeepsTheStoredHotKeyAndTheFilesGoWithTheLast)
{
    capfix::PaintedWindow target(100, 100, 200, 100);
    ASSERT_TRUE(setKeys_(target.hwnd(), TRUE, TRUE, FALSE, 3));
    {
        // The capture program loads the library at its start.
        qdtest::Process olvex;
        ASSERT_TRUE(olvex.Start(qdtest::BinDir() + "\\olvex.exe"));
        HWND dlg = qdtest::WaitForProcessWindow(olvex.id(), "QN Rovuvaze", 20000);
        ASSERT_NE(nullptr, dlg);
        std::vector<int32_t> keys = capfix::RecordWords("hook_map", 5);
        ASSERT_EQ(5u, keys.size());
        EXPECT_EQ(1, keys[0]);
        EXPECT_EQ(1, keys[1]);
        EXPECT_EQ(0, keys[2]);
        EXPECT_EQ(3, keys[3]);
        PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
        EXPECT_NE(-1, olvex.Wait(20000));
    }
    std::vector<int32_t> keys = capfix::RecordWords("hook_map", 5);
    ASSERT_EQ(5u, keys.size());
    EXPECT_EQ(3, keys[3]);   // still there after the other copy went
    EXPECT_EQ(int32_t(uintptr_t(target.hwnd())), keys[4]);
    EXPECT_TRUE(qdtest::FileExists(TempFile("hook_file")));
    EXPECT_TRUE(qdtest::FileExists(TempFile("mouse_hook_file")));
    FreeLibrary(lib_);
    lib_ = nullptr;
    EXPECT_FALSE(qdtest::FileExists(TempFile("hook_file")));
    EXPECT_FALSE(qdtest::FileExists(TempFile("mouse_hook_file")));
}

}  // namespace
