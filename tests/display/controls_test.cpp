// The control class QD_CTLS32 of Qdctl32c.dll as the panes and the converter's dialogs use
// it: colour swatches set and read by message, painted and greyed when disabled, bitmap
// check buttons toggled by clicks and the space bar, and a dialog of 48 swatches.
#include <gtest/gtest.h>

#include "qdctl.h"
#include "qdtest.h"

#include <cstdlib>
#include <vector>

namespace {

// Drives real QD_CTLS32 windows with messages and simulated input, then checks their replies,
// their pixels and the WM_COMMAND messages their parent receives. The fixture starts the control
// library before it makes a window and records each notification as a Command, in order of
// arrival. Tests pump the message queue before they count these records, and the list is not
// cleared within a test, so the counts add up. The last test builds a dialog template in memory
// instead, lets its dialog procedure colour the swatches and reads them back while the dialog is
// open.
struct Command {
    WORD id, code;
    HWND from;
};

class ControlsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(InitControlLibrary());
        parent_ = std::make_unique<qdtest::TestWindow>(
            [this](HWND, UINT msg, WPARAM wp, LPARAM lp, bool& handled) -> LRESULT {
                if (msg == WM_COMMAND) {
                    commands_.push_back({LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp)});
                    handled = true;
                }
                return 0;
            },
            300, 200);
    }
    void TearDown() override
    {
        // The parent goes first and takes its child controls with it, because Windows does not
        // unregister a class that still has windows.
        parent_.reset();
        EXPECT_TRUE(TermControlLibrary());
    }
    HWND Create(const char* text, int id, int w = 40, int h = 30)
    {
        // For a child window the menu argument carries the control id. The fixed position (10, 10)
        // means that two controls alive at once overlap.
        return CreateWindowExA(0, QD_CTLS32_CLASS, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, w, h,
                               parent_->hwnd(), reinterpret_cast<HMENU>(INT_PTR(id)), GetModuleHandleA(nullptr),
                               nullptr);
    }
    std::unique_ptr<qdtest::TestWindow> parent_;
    std::vector<Command> commands_;
};

}  // namespace

TEST_F(ControlsTest, SwatchKeepsAndShowsItsColourAndGreysWhenDisabled)
{
    HWND sw = Create("", 106);
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(SendMessageA(sw, QDCTL_SETCOLOR, 0, RGB(200, 30, 60)), 0);
    EXPECT_EQ(COLORREF(SendMessageA(sw, QDCTL_GETCOLOR, 0, 0)), RGB(200, 30, 60));
    qdtest::Pixels px = qdtest::CaptureClient(sw);
    // Captured pixels read 0xRRGGBB while a COLORREF has red in its low byte, so RGB(200, 30, 60)
    // is expected as 0xC81E3C. At the default size of 40 x 30, (20, 15) is the middle and column
    // 39 the last.
    EXPECT_EQ(px.at(20, 15), 0xC81E3Cu) << "the colour fills the inside";
    EXPECT_EQ(px.at(0, 15), 0x808080u) << "sunken frame: dark left edge";
    EXPECT_EQ(px.at(39, 15), 0xFFFFFFu) << "sunken frame: white right edge";

    EnableWindow(sw, FALSE);
    px = qdtest::CaptureClient(sw);
    EXPECT_EQ(px.at(20, 15), 0xC0C0C0u) << "disabled: grey whatever the colour";
    // Disabling changes only the painting; the stored colour is still reported.
    EXPECT_EQ(COLORREF(SendMessageA(sw, QDCTL_GETCOLOR, 0, 0)), RGB(200, 30, 60));
    EnableWindow(sw, TRUE);
    px = qdtest::CaptureClient(sw);
    EXPECT_EQ(px.at(20, 15), 0xC81E3Cu) << "the colour comes back when enabled";
}

TEST_F(ControlsTest, SwatchClickTakesTheFocusAndNotifiesTheParent)
{
    HWND sw = Create("", 1005);
    qdtest::MouseDown(sw, 5, 5);
    qdtest::MouseUp(sw, 5, 5);
    qdtest::PumpUntilIdle();
    ASSERT_EQ(commands_.size(), size_t(1));
    EXPECT_EQ(commands_[0].id, 1005);
    EXPECT_EQ(commands_[0].code, BN_CLICKED);
    EXPECT_EQ(commands_[0].from, sw);
    EXPECT_EQ(GetFocus(), sw);
    // A press released outside the control is no click.
    qdtest::MouseDown(sw, 5, 5);
    // (100, 100) lies outside the 40 x 30 control, so the count must stay at the one command of
    // the first click.
    qdtest::MouseMove(sw, 100, 100);
    qdtest::MouseUp(sw, 100, 100);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(commands_.size(), size_t(1));
}

TEST_F(ControlsTest, BitmapButtonTogglesItsCheckOnClickAndSpace)
{
    HWND b = Create("ib_both_x#Horizontal#Horizontal", 101, 24, 24);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    qdtest::MouseDown(b, 12, 12);
    qdtest::MouseUp(b, 12, 12);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_CHECKED);
    ASSERT_EQ(commands_.size(), size_t(1));
    EXPECT_EQ(commands_[0].id, 101);
    EXPECT_EQ(commands_[0].code, BN_CLICKED);

    // The space bar acts as a full click: it turns the check off again and brings the second
    // command.
    qdtest::KeyPress(b, VK_SPACE);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(commands_.size(), size_t(2));

    SendMessageA(b, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(commands_.size(), size_t(2)) << "setting the check is no click";
}

TEST_F(ControlsTest, BitmapButtonShowsItsPictureSunkenWhenChecked)
{
    // The library's own pictures for the keys the panes use; an unknown key shows the text.
    for (const char* text : {"ib_preview#Preview on/off#Preview on/off", "ib_both_x#Horizontal#Horizontal",
                             "ib_both_y#Vertical#Vertical"}) {
        SCOPED_TRACE(text);
        HWND b = Create(text, 102, 24, 24);
        qdtest::Pixels up = qdtest::CaptureClient(b);
        // The pictures are black and navy shapes on the button face.
        int dark = 0;
        // Counting over the whole capture and asking for more than 8 dark pixels proves that a
        // picture was drawn without fixing its exact shape.
        for (uint32_t p : up.rgb)
            dark += p == 0x000000 || p == 0x000080;
        EXPECT_GT(dark, 8) << "the picture shows";
        EXPECT_EQ(up.at(0, 0), 0xFFFFFFu & up.at(0, 0));
        SendMessageA(b, BM_SETCHECK, BST_CHECKED, 0);
        qdtest::Pixels down = qdtest::CaptureClient(b);
        EXPECT_NE(up.at(0, 0), down.at(0, 0)) << "the frame turns from raised to sunken";
        EXPECT_NE(up.rgb, down.rgb);
        // The next button gets the same id and place, so this one has to go first.
        DestroyWindow(b);
    }
    HWND b = Create("no_such_key#Go#", 103, 40, 24);
    qdtest::Pixels px = qdtest::CaptureClient(b);
    int dark = 0;
    for (uint32_t p : px.rgb)
        dark += p == 0x000000;
    EXPECT_GT(dark, 3) << "the caption is drawn";
}

TEST_F(ControlsTest, DisabledButtonIgnoresClicks)
{
    HWND b = Create("ib_both_y#Vertical#Vertical", 102, 24, 24);
    EnableWindow(b, FALSE);
    // A disabled window gets no mouse or keyboard input from Windows, but a sent message still
    // reaches it, so the control itself has to refuse BM_CLICK.
    SendMessageA(b, BM_CLICK, 0, 0);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_TRUE(commands_.empty());
}

namespace {
// A dialog of 48 swatches 1003..1050 from a template in memory, as the converter's
// transparent-colour dialog has them.
std::vector<WORD> SwatchDialogTemplate()
{
    std::vector<WORD> t;
    // Each item must start on a DWORD boundary, which is an even count of WORDs. The header below
    // comes to 50 words, so the first item needs no padding.
    auto align = [&] { if (t.size() % 2) t.push_back(0); };
    auto dword = [&](DWORD v) { t.push_back(LOWORD(v)); t.push_back(HIWORD(v)); };
    // Widens each char to one UTF-16 unit, which is right for ASCII only. An empty string becomes
    // a single zero word.
    auto str = [&](const char* s) { while (*s) t.push_back(WORD(*s++)); t.push_back(0); };
    // DS_SETFONT makes the point size and face name after the title part of the header; without it
    // they would be read as the first item.
    dword(DS_MODALFRAME | WS_POPUP | WS_CAPTION | DS_SETFONT);
    dword(0);
    // The item count must match the number of items the loop below appends.
    t.push_back(48);
    t.push_back(0); t.push_back(0); t.push_back(200); t.push_back(120);
    // Two zero words stand for no menu and the standard dialog class.
    t.push_back(0); t.push_back(0);
    str("Select transparent color");
    t.push_back(8); str("MS Shell Dlg");
    for (int i = 0; i < 48; ++i) {
        align();
        dword(WS_CHILD | WS_VISIBLE);
        dword(0);
        // Lays out 8 columns by 6 rows in dialog units: item 47 is in column 7, row 5, at (145,
        // 85).
        t.push_back(WORD(5 + (i % 8) * 20)); t.push_back(WORD(5 + (i / 8) * 16));
        t.push_back(16); t.push_back(12);
        t.push_back(WORD(1003 + i));
        str(QD_CTLS32_CLASS);
        str("");
        t.push_back(0);
    }
    return t;
}

INT_PTR CALLBACK SwatchDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        // The colours are set before the dialog is shown, so the first painting already has them.
        for (int i = 0; i < 48; ++i)
            SendDlgItemMessageA(dlg, 1003 + i, WM_USER, 0, RGB(i * 5, 255 - i * 5, i));
        return TRUE;
    }
    if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
        // The button id becomes the return value of DialogBoxIndirectParamA, which the test
        // compares with IDOK.
        EndDialog(dlg, LOWORD(wp));
        return TRUE;
    }
    return FALSE;
}
}  // namespace

TEST_F(ControlsTest, FortyEightSwatchesOfADialogTemplateShowTheirColours)
{
    std::vector<WORD> tmpl = SwatchDialogTemplate();
    std::vector<COLORREF> seen;
    qdtest::ModalAnswerer answers;
    // The answer is registered beforehand because the dialog call below does not return until the
    // dialog has ended.
    answers.Answer([&](HWND dlg) {
        for (int i = 0; i < 48; ++i) {
            HWND sw = GetDlgItem(dlg, 1003 + i);
            char cls[32] = {};
            GetClassNameA(sw, cls, sizeof cls);
            EXPECT_STREQ(cls, QD_CTLS32_CLASS);
            seen.push_back(COLORREF(SendMessageA(sw, WM_USER + 1, 0, 0)));
        }
        // Dialog units scale with the font, so the middle is taken from the captured size.
        qdtest::Pixels px = qdtest::CaptureClient(GetDlgItem(dlg, 1003 + 47));
        EXPECT_EQ(px.at(px.width / 2, px.height / 2), 0xEB142Fu) << "swatch 47 painted RGB(235, 20, 47)";
        return IDOK;
    });
    INT_PTR r = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), reinterpret_cast<DLGTEMPLATE*>(tmpl.data()),
                                        parent_->hwnd(), SwatchDialogProc, 0);
    EXPECT_EQ(r, IDOK);
    // Stops here if the callback did not run or ended early, since the loop indexes all 48
    // entries.
    ASSERT_EQ(seen.size(), size_t(48));
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(seen[i], RGB(i * 5, 255 - i * 5, i));
}
