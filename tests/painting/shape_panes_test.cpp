// The shape tools' panes at each interface level and the pen's paper pane, driven through
// their controls; styles and papers from the settings file are brought into range.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dravel_res.h"
#include "painthost.h"
#include "pen_tool.h"
#include "qdtest.h"
#include "shape_panes.h"
#include "shape_tools.h"

namespace {

class ShapePanes : public ::testing::Test {
protected:
    void SetUp() override { Host().profile.clear(); }
    void TearDown() override
    {
        tool.reset();
        Host().level = 2;
    }
    template <class Tool>
    Tool* Make(int level)
    {
        Host().level = level;
        auto* t = new Tool;
        tool.reset(t);
        pane = Host().pane ? Host().pane->m_hWnd : nullptr;
        return t;
    }
    void Select(int id, int index)
    {
        ::SendDlgItemMessageA(pane, id, CB_SETCURSEL, WPARAM(index), 0);
        ::SendMessageA(pane, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(::GetDlgItem(pane, id)));
    }
    void Click(int id)
    {
        qdtest::PressButton(pane, id);
        qdtest::PumpUntilIdle();
    }

    std::unique_ptr<CSelect> tool;
    HWND pane = nullptr;
};

TEST_F(ShapePanes, EachLevelShowsItsPaneAndTheStyleIsKept)
{
    const int templates[] = {247, 248, 186};
    for (int level = 0; level < 3; ++level) {
        Host().profile["RECT/STYLE"] = 2;
        CRectangleTool* rect = Make<CRectangleTool>(level);
        ASSERT_NE(pane, nullptr) << level;
        EXPECT_EQ(Host().paneTemplate, templates[level]) << level;
        EXPECT_TRUE(Host().buttons[ID_TOOL_RECT]);
        // Level 0 outlines every shape; level 1 offers style 2; level 2 keeps it.
        EXPECT_EQ(rect->m_nStyle, level == 0 ? 0 : 2) << level;
        tool.reset();
        EXPECT_EQ(Host().profile["RECT/STYLE"], level == 0 ? 0 : 2) << level;
        EXPECT_EQ(Host().pane, nullptr);
        EXPECT_FALSE(Host().buttons[ID_TOOL_RECT]);
    }
}

TEST_F(ShapePanes, StylesFromTheFileAreClampedAndLevel1DropsStyle3)
{
    const struct {
        int stored, level, expect;
    } cases[] = {{9, 2, 3}, {-4, 2, 0}, {3, 2, 3}, {3, 1, 0}, {1, 1, 1}};
    for (const auto& c : cases) {
        Host().profile["RECT/STYLE"] = c.stored;
        CEllipseTool* ellipse = Make<CEllipseTool>(c.level);
        EXPECT_EQ(ellipse->m_nStyle, c.expect) << c.stored << " at level " << c.level;
        tool.reset();
    }
}

TEST_F(ShapePanes, LevelPanesSetTheBrush)
{
    // Level 0: the rectangle with a hard square dab, the ellipse with a hard round one.
    Host().profile["RECT/BRUSHTYPE"] = 7;
    Host().profile["RECT/BRUSHEDGE"] = 40;
    CRectangleTool* rect = Make<CRectangleTool>(0);
    EXPECT_EQ(rect->m_brush.type, 0);
    EXPECT_EQ(rect->m_brush.edge, 0);
    tool.reset();
    CEllipseTool* ellipse = Make<CEllipseTool>(0);
    EXPECT_EQ(ellipse->m_brush.type, 1);
    EXPECT_EQ(ellipse->m_brush.edge, 0);
    tool.reset();

    // Level 1: the buttons give styles 0, 2 and 1, the paper list its presets.
    Host().profile["RECT/BRUSHPAPER"] = 5;   // "Canvas", preset 2
    CPolygonTool* poly = Make<CPolygonTool>(1);
    EXPECT_EQ(poly->m_brush.type, 0);
    EXPECT_EQ(poly->m_brush.paper, 5);
    EXPECT_EQ(::SendDlgItemMessageA(pane, IDC_BRUSH_PAPER, CB_GETCURSEL, 0, 0), 2);
    for (int id : {IDC_SHAPE_OUTLINED, IDC_SHAPE_FILL_PAPER, IDC_SHAPE_FILL_PAINT})
        EXPECT_NE(::SendDlgItemMessageA(pane, id, BM_GETIMAGE, IMAGE_BITMAP, 0), 0) << id;   // its picture
    const struct {
        int button, style;
    } buttons[] = {{IDC_SHAPE_FILL_PAINT, 1}, {IDC_SHAPE_FILL_PAPER, 2}, {IDC_SHAPE_OUTLINED, 0}};
    for (const auto& b : buttons) {
        // The automatic radio button checks itself, then tells the pane.
        ::CheckRadioButton(pane, IDC_SHAPE_OUTLINED, IDC_SHAPE_FILL_PAINT, b.button);
        Click(b.button);
        EXPECT_EQ(poly->m_nStyle, b.style) << b.button;
    }
    Select(IDC_BRUSH_PAPER, 4);   // "Old paint"
    EXPECT_EQ(poly->m_brush.paper, 2);
    tool.reset();

    // Level 2: the style list.
    rect = Make<CRectangleTool>(2);
    ASSERT_EQ(::SendDlgItemMessageA(pane, IDC_SHAPE_STYLE, CB_GETCOUNT, 0, 0), 4);
    char text[64] = "";
    ::SendDlgItemMessageA(pane, IDC_SHAPE_STYLE, CB_GETLBTEXT, 3, LPARAM(text));
    EXPECT_STREQ(text, "Filled by brush");
    Select(IDC_SHAPE_STYLE, 3);
    EXPECT_EQ(rect->m_nStyle, 3);
    tool.reset();
    EXPECT_EQ(Host().profile["RECT/STYLE"], 3);
}

// No blank buttons: every push button of the three tools' panes carries a text or a
// picture, and the level-2 pane offers no custom-brush list (the shapes keep no brush
// file, so a brush saved there would vanish at the next tool switch).
TEST_F(ShapePanes, EveryButtonShowsATextOrAPicture)
{
    for (int level = 0; level < 3; ++level)
        for (int shape = 0; shape < 3; ++shape) {
            if (shape == 0)
                Make<CRectangleTool>(level);
            else if (shape == 1)
                Make<CEllipseTool>(level);
            else
                Make<CPolygonTool>(level);
            ASSERT_NE(pane, nullptr);
            int buttons = 0;
            for (HWND c = ::GetWindow(pane, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
                char cls[32] = "", text[64] = "";
                ::GetClassNameA(c, cls, sizeof cls);
                if (_stricmp(cls, "Button") != 0 || !::IsWindowVisible(c))
                    continue;
                ++buttons;
                ::GetWindowTextA(c, text, sizeof text);
                const bool picture = (::GetWindowLongA(c, GWL_STYLE) & (BS_BITMAP | BS_ICON)) &&
                                     (::SendMessageA(c, BM_GETIMAGE, IMAGE_BITMAP, 0) ||
                                      ::SendMessageA(c, BM_GETIMAGE, IMAGE_ICON, 0));
                EXPECT_TRUE(text[0] || picture) << "level " << level << " shape " << shape << " button "
                                                << ::GetDlgCtrlID(c);
            }
            EXPECT_EQ(buttons, level == 0 ? 0 : level == 1 ? 3 : 1) << level << " " << shape;
            for (int id : {IDC_BRUSH_PREDEFINED, IDC_BRUSH_APPLY, IDC_BRUSH_SAVE, IDC_BRUSH_DELETE})
                EXPECT_EQ(::GetDlgItem(pane, id), nullptr) << level << " " << shape << " " << id;
            tool.reset();
        }
}

TEST_F(ShapePanes, PenPaperOnlyAtLevel2)
{
    Host().profile["PEN/PENPAPER"] = 4;
    CPenTool* pen = Make<CPenTool>(2);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(Host().paneTemplate, IDD_PEN_PAPER);
    EXPECT_EQ(pen->m_nPaper, 4);
    EXPECT_EQ(::SendDlgItemMessageA(pane, IDC_BRUSH_PAPER, CB_GETCOUNT, 0, 0), 15);
    EXPECT_EQ(::SendDlgItemMessageA(pane, IDC_BRUSH_PAPER, CB_GETCURSEL, 0, 0), 4);
    Select(IDC_BRUSH_PAPER, 1);
    EXPECT_EQ(pen->m_nPaper, 1);
    tool.reset();
    EXPECT_EQ(Host().profile["PEN/PENPAPER"], 1);
    EXPECT_FALSE(Host().buttons[ID_TOOL_PEN]);

    for (int level : {0, 1}) {
        Host().profile["PEN/PENPAPER"] = 6;
        pen = Make<CPenTool>(level);
        EXPECT_EQ(pane, nullptr) << level;
        EXPECT_EQ(pen->m_nPaper, 0) << level;
        tool.reset();
        EXPECT_EQ(Host().profile["PEN/PENPAPER"], 0) << level;
    }
}

}  // namespace
