// The brush option panes at each interface level, driven through their controls with
// real notifications, and the custom brushes they keep in the program's brush file.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "brush_panes.h"
#include "brush_props.h"
#include "paint_brush_tool.h"
#include "painthost.h"
#include "pane_rules.h"
#include "qdtest.h"
#include "dravel_res.h"

namespace {

using brush::BrushValues;

// A size is snapped down to the nearest entry of the list 2, 10, 20, 30, 40, 50. So 29 becomes 20
// and 99 becomes 50, while 0 to 9 end at 2 because there is no smaller entry. A negative size
// passes through unchanged.
TEST(PaneRules, SizeListSnapping)
{
    const int sizes[][2] = {{0, 2}, {9, 2}, {10, 10}, {15, 10}, {29, 20}, {45, 40}, {50, 50}, {99, 50}, {-4, -4}};
    for (const auto& c : sizes) {
        BrushValues v;
        v.size = c[0];
        // Type and paper start at values the size pane does not offer, so the checks below show
        // that they are really replaced.
        v.type = 4;
        v.paper = 3;
        brush::ApplySizePaneStart(&v);
        EXPECT_EQ(v.size, c[1]) << c[0];
        EXPECT_EQ(v.type, 1);
        EXPECT_EQ(v.edge, 10);
        EXPECT_EQ(v.paper, 0);
    }
}

TEST(PaneRules, PresetsAndPapers)
{
    struct Case {
        int preset, type, edge, angleVar, adabtVar, vvar, logic;
    } cases[] = {
        {0, 1, 10, 0, 0, 0, 0}, {1, 12, 0, 2, 1, 0, 0}, {2, 7, 0, 0, 0, 0, 0},
        {3, 11, 10, 1, 1, 0, 0}, {4, 1, 10, 0, 0, 0, 3}, {5, 15, 0, 1, 1, 40, 0},
    };
    // Each preset is applied to a brush and then recognised again from its values. PresetIndexOf
    // must therefore be able to tell the six apart by the fields that ApplyPreset sets.
    for (const Case& c : cases) {
        BrushValues v;
        // Leftovers of an earlier brush: a preset has to clear the hue variation and overwrite the
        // logic, not just add its own settings. Only preset 4 ends with a logic other than 0.
        v.hvar = 50;
        v.logic = 6;
        brush::ApplyPreset(&v, c.preset);
        EXPECT_EQ(v.type, c.type) << c.preset;
        EXPECT_EQ(v.edge, c.edge) << c.preset;
        EXPECT_EQ(v.angleVar, c.angleVar) << c.preset;
        EXPECT_EQ(v.adabtVar, c.adabtVar) << c.preset;
        EXPECT_EQ(v.vvar, c.vvar) << c.preset;
        EXPECT_EQ(v.logic, c.logic) << c.preset;
        EXPECT_EQ(v.hvar, 0) << c.preset;
        EXPECT_EQ(brush::PresetIndexOf(v), c.preset) << c.preset;
    }
    // Position in the paper list against the paper number the brush stores. The two differ from
    // position 2 on, so code must convert between them and not use a list index as a paper.
    const int papers[] = {0, 1, 5, 7, 2, 9, 10, 13};
    for (int i = 0; i < brush::kPaperPresets; ++i) {
        EXPECT_EQ(brush::PaperOfPreset(i), papers[i]);
        EXPECT_EQ(brush::PaperPresetIndexOf(papers[i]), i);
    }
    // A paper that is in no preset falls back to index 0, the same answer as for paper 0.
    EXPECT_EQ(brush::PaperPresetIndexOf(3), 0);
    // Typed numbers are limited to 1 to 99 for the size and 0 to 99 for the edge. A negative
    // number goes to the upper limit, not the lower one: -3 gives 99.
    EXPECT_EQ(brush::SizeFromEdit(150), 99);
    EXPECT_EQ(brush::SizeFromEdit(0), 1);
    EXPECT_EQ(brush::SizeFromEdit(-3), 99);
    EXPECT_EQ(brush::EdgeFromEdit(-5), 99);
    EXPECT_EQ(brush::EdgeFromEdit(0), 0);
}

// Builds a real tool at a chosen interface level and works the pane it puts into the shared
// Host(). Make has to run before any of the control helpers, since they address the pane window it
// records.
class BrushPanes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host outlives a single test, so settings left in its profile would otherwise reach
        // the next tool.
        Host().profile.clear();
        brushFile = CBrushProPane::ProgramBrushFile();
        DeleteFileA(brushFile.c_str());
    }
    void TearDown() override
    {
        // The tool goes first: destroying it can make its pane write the brush file, which would
        // leave a file behind if the deletion came earlier.
        tool.reset();
        DeleteFileA(brushFile.c_str());
    }
    // The level must be set before the tool is built, because the constructor already creates the
    // matching pane. A test that calls this again resets the old tool first; otherwise the new
    // tool would be constructed while the old one still exists. A failed ASSERT here leaves only
    // this helper, not the calling test.
    void Make(int level)
    {
        Host().level = level;
        tool = std::make_unique<CPaintBrushTool>("PAINTBRUSH", ID_TOOL_BRUSH, 10);
        ASSERT_NE(Host().pane, nullptr);
        pane = Host().pane->m_hWnd;
        ASSERT_NE(pane, nullptr);
    }
    // CB_SETCURSEL changes the selection without telling the parent, so the CBN_SELCHANGE a user's
    // choice would cause is sent separately.
    void Select(int id, int index)
    {
        ::SendDlgItemMessageA(pane, id, CB_SETCURSEL, WPARAM(index), 0);
        ::SendMessageA(pane, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(::GetDlgItem(pane, id)));
    }
    void Type(int id, const char* text)
    {
        ::SetDlgItemTextA(pane, id, text);   // the edit notifies its parent with EN_CHANGE
        qdtest::PumpUntilIdle();
    }
    // The buffer starts empty, so an index outside the list gives an empty string instead of stray
    // bytes.
    std::string ItemText(int id, int index)
    {
        char text[128] = "";
        ::SendDlgItemMessageA(pane, id, CB_GETLBTEXT, WPARAM(index), LPARAM(text));
        return text;
    }
    // A click as the button sends it (posted), carried out before the next step.
    void Click(int id)
    {
        qdtest::PressButton(pane, id);
        qdtest::PumpUntilIdle();
    }
    int Count(int id) { return int(::SendDlgItemMessageA(pane, id, CB_GETCOUNT, 0, 0)); }

    std::unique_ptr<CPaintBrushTool> tool;
    // Belongs to the current tool's pane and is stale after tool.reset() until the next Make.
    HWND pane = nullptr;
    // The path the professional pane itself uses, so tests can prepare the file before Make and
    // inspect it after the tool is gone.
    std::string brushFile;
};

TEST_F(BrushPanes, EachLevelShowsItsPane)
{
    // Indexed by interface level.
    const int templates[] = {241, 242, 180};
    for (int level = 0; level < 3; ++level) {
        Make(level);
        EXPECT_EQ(Host().paneTemplate, templates[level]) << level;
        EXPECT_EQ(tool->m_pPane, Host().pane);
        tool.reset();
        EXPECT_EQ(Host().pane, nullptr);   // the bar shows nothing once the tool is gone
    }
}

TEST_F(BrushPanes, SizePaneAtLevel0)
{
    // The profile has to be filled before Make, as the tool takes its starting brush from it while
    // being built. Size 15 is then snapped to 10, and the stored type and paper give way to the
    // plain brush.
    Host().profile["PAINTBRUSH/BRUSHSIZE"] = 15;
    Host().profile["PAINTBRUSH/BRUSHTYPE"] = 4;
    Host().profile["PAINTBRUSH/BRUSHPAPER"] = 3;
    Make(0);
    EXPECT_EQ(tool->m_brush.size, 10);
    EXPECT_EQ(tool->m_brush.type, 1);
    EXPECT_EQ(tool->m_brush.edge, 10);
    EXPECT_EQ(tool->m_brush.paper, 0);
    ASSERT_EQ(Count(IDC_BRUSH_SIZE_LIST), 6);
    EXPECT_EQ(ItemText(IDC_BRUSH_SIZE_LIST, 0), "2 pixels");
    EXPECT_EQ(ItemText(IDC_BRUSH_SIZE_LIST, 5), "50 pixels");
    // Size 10 is the second entry, so the list opens on index 1; index 3 below is 30 pixels.
    EXPECT_EQ(::SendDlgItemMessageA(pane, IDC_BRUSH_SIZE_LIST, CB_GETCURSEL, 0, 0), 1);
    Select(IDC_BRUSH_SIZE_LIST, 3);
    EXPECT_EQ(tool->m_brush.size, 30);
}

TEST_F(BrushPanes, PresetPaneAtLevel1)
{
    Host().profile["PAINTBRUSH/BRUSHTYPE"] = 4;
    Host().profile["PAINTBRUSH/BRUSHSIZE"] = 20;
    Make(1);
    EXPECT_EQ(ItemText(IDC_BRUSH_TYPE, 0), "Brush");   // type 4 shows as the first preset
    EXPECT_EQ(tool->m_brush.type, 1);
    EXPECT_EQ(tool->m_brush.edge, 10);
    ASSERT_EQ(Count(IDC_BRUSH_TYPE), 6);
    ASSERT_EQ(Count(IDC_BRUSH_PAPER), 8);
    // The effects of both lists add up: preset 5 sets type 15 with its variations, and paper
    // position 5 is translated to paper 9. The size from the profile stays at 20 because neither
    // choice touches it.
    Select(IDC_BRUSH_TYPE, 5);    // "Oil"
    Select(IDC_BRUSH_PAPER, 5);   // "Marble"
    EXPECT_EQ(tool->m_brush.type, 15);
    EXPECT_EQ(tool->m_brush.vvar, 40);
    EXPECT_EQ(tool->m_brush.svar, 40);
    EXPECT_EQ(tool->m_brush.angleVar, 1);
    EXPECT_EQ(tool->m_brush.paper, 9);
    EXPECT_EQ(tool->m_brush.size, 20);
}

// Here the type and paper lists hold the full tables, and a list index is the stored value itself,
// without the preset conversion of the level below.
TEST_F(BrushPanes, ProfessionalPaneEditsAndLists)
{
    Make(2);
    ASSERT_EQ(Count(IDC_BRUSH_TYPE), 16);
    ASSERT_EQ(Count(IDC_BRUSH_PAPER), 15);
    for (int button : {IDC_BRUSH_APPLY, IDC_BRUSH_DELETE})
        EXPECT_NE(::SendDlgItemMessageA(pane, button, BM_GETIMAGE, IMAGE_BITMAP, 0), 0) << button;
    EXPECT_EQ(ItemText(IDC_BRUSH_PAPER, 14), "Wood");
    struct Edit {
        int id;
        const char* text;
        // A pointer to member lets one loop check the size and the edge. The entries run in order
        // on the same pane, so each one replaces the value left by the one before.
        int BrushValues::*field;
        int expect;
    } edits[] = {
        {IDC_BRUSH_SIZE_EDIT, "150", &BrushValues::size, 99}, {IDC_BRUSH_SIZE_EDIT, "0", &BrushValues::size, 1},
        {IDC_BRUSH_SIZE_EDIT, "37", &BrushValues::size, 37},  {IDC_BRUSH_EDGE_EDIT, "-5", &BrushValues::edge, 99},
        {IDC_BRUSH_EDGE_EDIT, "25", &BrushValues::edge, 25},
    };
    for (const Edit& e : edits) {
        Type(e.id, e.text);
        EXPECT_EQ(tool->m_brush.*e.field, e.expect) << e.text;
    }
    Select(IDC_BRUSH_TYPE, 6);
    EXPECT_EQ(tool->m_brush.type, 6);
    Select(IDC_BRUSH_PAPER, 3);
    EXPECT_EQ(tool->m_brush.paper, 3);
}

TEST_F(BrushPanes, CustomBrushesSavedAppliedAndKept)
{
    Make(2);
    Select(IDC_BRUSH_TYPE, 3);
    Type(IDC_BRUSH_EDGE_EDIT, "30");
    // Set directly on the tool, since the logic radios are in the parameters window, which this
    // test does not open.
    tool->m_brush.logic = 2;
    {
        // The answerer must exist before the click: saving opens a modal box, and without an
        // answer waiting the click would not return.
        qdtest::ModalAnswerer answers;
        answers.Answer([](HWND box) {
            ::SetDlgItemTextA(box, IDC_BRUSH_NAME, "Soft ellipse");
            return IDOK;
        });
        Click(IDC_BRUSH_SAVE);
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].caption, "Brush name");
    }
    ASSERT_EQ(Count(IDC_BRUSH_PREDEFINED), 1);
    EXPECT_EQ(ItemText(IDC_BRUSH_PREDEFINED, 0), "Soft ellipse");
    tool.reset();   // the pane writes the brush file

    CustomBrushList stored;
    ASSERT_EQ(ReadCustomBrushFile(brushFile, &stored), BrushFileStatus::ok);
    ASSERT_EQ(stored.size(), 1u);
    // The stored values leave out the size, so the type is slot 0, the edge slot 2 and the logic
    // slot 16.
    EXPECT_EQ(stored[0]->m_values[0], 3);    // type
    EXPECT_EQ(stored[0]->m_values[2], 30);   // edge
    EXPECT_EQ(stored[0]->m_values[16], 2);   // logic

    // A new tool reads it back; applying it restores everything but the size.
    Make(2);
    ASSERT_EQ(Count(IDC_BRUSH_PREDEFINED), 1);
    // Type, size and logic are moved away from the saved brush first. Otherwise the checks after
    // applying would pass even if nothing had been restored.
    Select(IDC_BRUSH_TYPE, 0);
    Type(IDC_BRUSH_SIZE_EDIT, "44");
    tool->m_brush.logic = 0;
    Click(IDC_BRUSH_APPLY);
    EXPECT_EQ(tool->m_brush.type, 3);
    EXPECT_EQ(tool->m_brush.edge, 30);
    EXPECT_EQ(tool->m_brush.logic, 2);
    EXPECT_EQ(tool->m_brush.size, 44);
    // Applying must also bring the controls into line with the brush, not only the values in the
    // tool.
    EXPECT_EQ(::SendDlgItemMessageA(pane, IDC_BRUSH_TYPE, CB_GETCURSEL, 0, 0), 3);

    // Deleting the last brush still leads to a written file: it reads back as ok with no entries,
    // not as missing.
    Click(IDC_BRUSH_DELETE);
    EXPECT_EQ(Count(IDC_BRUSH_PREDEFINED), 0);
    tool.reset();
    CustomBrushList none;
    EXPECT_EQ(ReadCustomBrushFile(brushFile, &none), BrushFileStatus::ok);
    EXPECT_TRUE(none.empty());
}

// A pane that could read only part of its file must leave that file alone. Writing back its
// shortened list would destroy whatever lies behind the damage.
TEST_F(BrushPanes, DamagedBrushFileIsNeverOverwritten)
{
    CustomBrushList list;
    for (const char* name : {"one", "two"}) {
        list.push_back(std::make_unique<CCustomBrushParams>());
        list.back()->m_strName = CString(name);
    }
    ASSERT_EQ(WriteCustomBrushFile(brushFile, list), BrushFileStatus::ok);
    const std::vector<uint8_t> good = qdtest::ReadFileBytes(brushFile);
    // Offset of the second brush's tag: 2 bytes of count, 24 of tag and class record, 4 for the
    // name "one" with its length byte, and 68 for 17 values of 4 bytes, together 98.
    const size_t secondTag = 2 + 24 + 4 + 68;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int offered;   // the brushes read before the damage
    } cases[] = {
        {"second brush cut short", std::vector<uint8_t>(good.begin(), good.end() - 5), 1},
        {"back-reference in place of the second brush", [&] {
             auto b = good;
             // Tag 2, low byte first, refers to the first brush, as the class record took index 1
             // in the archive. Following it would put the same object into the list twice.
             b[secondTag] = 2, b[secondTag + 1] = 0;
             return b;
         }(), 1},
        {"count damaged to 1", [&] { auto b = good; b[0] = 1; return b; }(), 1},
        {"count damaged to 0", [&] { auto b = good; b[0] = 0; return b; }(), 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(qdtest::WriteFileBytes(brushFile, c.bytes));
        Make(2);
        EXPECT_EQ(Count(IDC_BRUSH_PREDEFINED), c.offered) << c.what;   // what could be read is offered
        // Where a brush was offered, this changes the list in memory, so a wrongly permitted write
        // would show up as different bytes.
        Click(IDC_BRUSH_DELETE);
        tool.reset();   // a pane that read its file completely would write it now
        EXPECT_EQ(qdtest::ReadFileBytes(brushFile), c.bytes) << c.what;
    }
}

TEST_F(BrushPanes, BrushParametersWindow)
{
    Make(2);
    ::CheckDlgButton(pane, IDC_BRUSH_MORE, BST_CHECKED);
    // CheckDlgButton alters only the check mark; the pane reacts to the click that follows.
    Click(IDC_BRUSH_MORE);
    HWND frame = FindWindowA(nullptr, "Brush parameters");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(IsWindowVisible(frame));
    // The cast holds only because Make(2) builds the professional pane.
    auto* panel = static_cast<CBrushProPane*>(Host().pane);
    CPBrushPropertySheet* sheet = panel->Frame()->m_pSheet;
    ASSERT_NE(sheet, nullptr);

    // The preview shows two strokes of the brush (paint black) on the spectrum.
    ASSERT_NE(sheet->m_hPreview, nullptr);
    WA* preview = sheet->m_pPreview;
    ASSERT_NE(preview, nullptr);
    // The strokes start in row s at the middle column, with 3 bytes to a pixel. The same position
    // is sampled in the preview and in the untouched background.
    const int s = tool->m_brush.size, W = preview->m_nWidth;
    const BYTE* start = preview->RowBits(s) + (W / 2) * 3;   // the first dab of both walks
    EXPECT_EQ(start[0] + start[1] + start[2], 0);
    const BYTE* spectrum = sheet->m_pBackground->RowBits(s) + (W / 2) * 3;
    // The background must not be black at this point, or the black pixel above would prove
    // nothing.
    EXPECT_NE(spectrum[0] + spectrum[1] + spectrum[2], 0);
    // The preview paints with the real tool, so it has to leave the tool as it was before a
    // stroke: no dab buffer, and the first dab still to come.
    EXPECT_EQ(tool->m_pDabBuffer, nullptr);   // the preview frees what it built
    EXPECT_EQ(tool->m_bFirstDabPending, 1);
    ::SendMessageA(sheet->m_hWnd, WM_COMMAND, MAKEWPARAM(CPBrushPropertySheet::kPreviewId, 1),
                   LPARAM(sheet->m_hPreview));
    EXPECT_NE(sheet->m_pPreview, preview);   // a click paints a new preview
    SaveShot(frame, "brush-parameters.bmp");

    // Colours: a variation above 100 is stored as 100.
    HWND colours = sheet->m_page1.m_hWnd;
    ASSERT_NE(colours, nullptr);
    ::SetDlgItemTextA(colours, IDC_HUE_VAR, "150");
    ::SetDlgItemTextA(colours, IDC_VALUE_VAR, "30");
    EXPECT_EQ(tool->m_brush.hvar, 100);
    EXPECT_EQ(tool->m_brush.vvar, 30);

    // Angles: 370 is stored as 10; a variation mode hides the angle.
    sheet->SetActivePage(1);
    // Read after the page is activated, since a property page normally gets its window when it is
    // first shown.
    HWND angles = sheet->m_page2.m_hWnd;
    ASSERT_NE(angles, nullptr);
    ::SetDlgItemTextA(angles, IDC_ANGLE, "370");
    EXPECT_EQ(tool->m_brush.angle, 10);
    ::CheckRadioButton(angles, IDC_ANGLE_RANDOM, IDC_ANGLE_DIRECTION, IDC_ANGLE_DIRECTION);
    ::CheckDlgButton(angles, IDC_ANGLE_NONE, BST_UNCHECKED);
    ::SendMessageA(angles, WM_COMMAND, MAKEWPARAM(IDC_ANGLE_DIRECTION, BN_CLICKED), 0);
    EXPECT_EQ(tool->m_brush.angleVar, 1);
    EXPECT_FALSE(IsWindowVisible(::GetDlgItem(angles, IDC_ANGLE)));

    // Logic: each radio sets its mode.
    sheet->SetActivePage(2);
    HWND logic = sheet->m_page3.m_hWnd;
    ASSERT_NE(logic, nullptr);
    // The position in this table is the logic value the brush stores.
    const int radios[7] = {IDC_LOGIC_NORMAL, IDC_LOGIC_DARKER, IDC_LOGIC_LIGHTER, IDC_LOGIC_COLOR,
                           IDC_LOGIC_VALUE, IDC_LOGIC_HUE, IDC_LOGIC_SATURATION};
    // Counting down makes each click change the value and leaves the brush on normal logic.
    for (int mode = 6; mode >= 0; --mode) {
        ::SendMessageA(logic, WM_COMMAND, MAKEWPARAM(radios[mode], BN_CLICKED), 0);
        EXPECT_EQ(tool->m_brush.logic, mode);
    }

    // A page value changes the preview at the next click: black paints only where the
    // spectrum is darker than black when the logic is "If lighter", which is nowhere.
    ::SendMessageA(logic, WM_COMMAND, MAKEWPARAM(IDC_LOGIC_LIGHTER, BN_CLICKED), 0);
    ::SendMessageA(sheet->m_hWnd, WM_COMMAND, MAKEWPARAM(CPBrushPropertySheet::kPreviewId, 1),
                   LPARAM(sheet->m_hPreview));
    // Fetched again because the click replaced the preview; the earlier start pointer belongs to
    // the old one. The spectrum pointer still serves, as it points into the background.
    const BYTE* unpainted = sheet->m_pPreview->RowBits(s) + (W / 2) * 3;
    EXPECT_EQ(memcmp(unpainted, spectrum, 3), 0);
    ::SendMessageA(logic, WM_COMMAND, MAKEWPARAM(IDC_LOGIC_NORMAL, BN_CLICKED), 0);
    ::SendMessageA(sheet->m_hWnd, WM_COMMAND, MAKEWPARAM(CPBrushPropertySheet::kPreviewId, 1),
                   LPARAM(sheet->m_hPreview));
    const BYTE* painted = sheet->m_pPreview->RowBits(s) + (W / 2) * 3;   // in a varied colour
    // The hue and value variations set earlier still apply, so the dab need not be pure black. It
    // is only required to differ from the background.
    EXPECT_NE(memcmp(painted, spectrum, 3), 0);

    // Pages 120 pixels wide with the preview beside them; each answers its help topic.
    RECT page;
    ::GetClientRect(logic, &page);
    EXPECT_EQ(page.right, 120);
    const HWND helped[] = {colours, angles, logic, sheet->m_hWnd};
    // Topics 34 to 36 belong to the pages in their order, 37 to the sheet.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(::SendMessageA(helped[i], WM_HELPHITTEST, 0, 0), 34 + i);

    // The close box hides the window and unchecks "More..."; checking it shows it again
    // with the page it showed.
    ::SendMessageA(frame, WM_CLOSE, 0, 0);
    // Closing only hides the frame. The handles taken above stay usable, which the comparisons
    // after reopening rely on; the window goes when the tool does.
    EXPECT_FALSE(IsWindowVisible(frame));
    EXPECT_EQ(::IsDlgButtonChecked(pane, IDC_BRUSH_MORE), BST_UNCHECKED);
    ::CheckDlgButton(pane, IDC_BRUSH_MORE, BST_CHECKED);
    Click(IDC_BRUSH_MORE);
    EXPECT_EQ(FindWindowA(nullptr, "Brush parameters"), frame);
    EXPECT_TRUE(IsWindowVisible(frame));
    EXPECT_EQ(panel->Frame()->m_pSheet, sheet);   // made once
    EXPECT_EQ(sheet->GetActiveIndex(), 2);
    EXPECT_TRUE(IsWindowVisible(logic));
    EXPECT_FALSE(IsWindowVisible(colours));
    EXPECT_EQ(tool->m_brush.logic, 0);
    tool.reset();
    EXPECT_FALSE(IsWindow(frame));
}

TEST_F(BrushPanes, WriteFailureIsReported)
{
    CustomBrushList list;
    list.push_back(std::make_unique<CCustomBrushParams>());
    list.back()->m_strName = CString("kept");
    ASSERT_EQ(WriteCustomBrushFile(brushFile, list), BrushFileStatus::ok);
    const std::vector<uint8_t> before = qdtest::ReadFileBytes(brushFile);
    // The pane must read the file before it is locked: only a complete read allows the write that
    // is meant to fail here.
    Make(2);
    // Another program holds the file open without sharing: it cannot be replaced.
    HANDLE lock = CreateFileA(brushFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    // Ready before the reset, because the message box appears while the tool is being destroyed.
    // No edit is needed to trigger the write.
    qdtest::ModalAnswerer answers;
    answers.Answer(IDOK);
    tool.reset();
    // Released before the comparison, as the lock would also keep the test from reading the file,
    // and TearDown from deleting it.
    CloseHandle(lock);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.TextOf(0), "The custom brushes could not be saved to " + brushFile + ".");
    EXPECT_EQ(qdtest::ReadFileBytes(brushFile), before);
}

}  // namespace
