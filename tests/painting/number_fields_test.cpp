// The number fields of the tools' option panes and of the brush parameters, typed into
// with the keyboard as a user does (key presses through the system's input queue): every
// digit typed reaches the tool, the Up arrow steps the value taken, and the field has
// room for the widest value its arrows reach.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "airbrush_tool.h"
#include "brush_panes.h"
#include "brush_props.h"
#include "clone_tool.h"
#include "dravel_res.h"
#include "eraser_tool.h"
#include "filter_brush_tool.h"
#include "paint_brush_tool.h"
#include "painthost.h"
#include "number_field_typing.h"
#include "qdtest.h"
#include "shape_tools.h"
#include "text_tool.h"
#include "water_tool.h"

#include <commctrl.h>

namespace {

// A tool built by a test puts up its option pane, which the tests reach through Host().pane.
// Digits are then typed into one of its fields, mostly by numfield::TypeIntoField, which gets a
// callback reading the value straight from the tool, so the field's text and the tool's state are
// checked separately. The JPEG test has no tool: it shows the bare dialog template and reads the
// position of the arrows instead. The fixture owns the current tool, and its pane must be looked
// up after the tool exists.
class NumberFields : public ::testing::Test {
protected:
    void SetUp() override
    {
        Host().profile.clear();
        Host().level = 2;
    }
    // Runs after a failed ASSERT too, so a test that returns early does not leave its tool behind.
    void TearDown() override { tool.reset(); }
    HWND Pane() { return Host().pane ? Host().pane->m_hWnd : nullptr; }

    std::unique_ptr<CSelect> tool;
};

// Gives default-constructible tools the signature that Field::make wants; the paint brush takes
// arguments and so needs a lambda.
template <class Tool>
std::unique_ptr<CSelect> Make()
{
    return std::make_unique<Tool>();
}

TEST_F(NumberFields, EveryDigitTypedIntoAPaneReachesTheTool)
{
    // `taken` downcasts without a check, so in each row it must name the type that `make` builds.
    struct Field {
        const char* name;
        std::function<std::unique_ptr<CSelect>()> make;
        int id;
        const char* typed;
        int expected;
        std::function<int(CSelect*)> taken;
    };
    // Two digits tell a complete entry from a partial one: had only the first key of "40" arrived,
    // the tool would hold 4. The negative shift also covers the minus sign, and Up takes it from
    // -25 to -24.
    const Field fields[] = {
        {"brush size", [] { return std::make_unique<CPaintBrushTool>("PAINTBRUSH", ID_TOOL_BRUSH, 10); },
         IDC_BRUSH_SIZE_EDIT, "40", 40, [](CSelect* t) { return static_cast<CPaintBrushTool*>(t)->m_brush.size; }},
        {"brush edge", [] { return std::make_unique<CPaintBrushTool>("PAINTBRUSH", ID_TOOL_BRUSH, 10); },
         IDC_BRUSH_EDGE_EDIT, "25", 25, [](CSelect* t) { return static_cast<CPaintBrushTool*>(t)->m_brush.edge; }},
        {"eraser size", Make<CEraserTool>, IDC_BRUSH_SIZE_EDIT, "37", 37,
         [](CSelect* t) { return static_cast<CEraserTool*>(t)->m_nSize; }},
        {"eraser edge", Make<CEraserTool>, IDC_BRUSH_EDGE_EDIT, "12", 12,
         [](CSelect* t) { return static_cast<CEraserTool*>(t)->m_nEdge; }},
        {"airbrush size", Make<CAirbrushTool>, IDC_BRUSH_SIZE_EDIT, "64", 64,
         [](CSelect* t) { return static_cast<CAirbrushTool*>(t)->m_nSize; }},
        {"airbrush density", Make<CAirbrushTool>, IDC_BRUSH_EDGE_EDIT, "85", 85,
         [](CSelect* t) { return static_cast<CAirbrushTool*>(t)->m_nDensity; }},
        {"water size", Make<CWaterBrushTool>, IDC_BRUSH_SIZE_EDIT, "23", 23,
         [](CSelect* t) { return static_cast<CWaterBrushTool*>(t)->m_water.size; }},
        {"sharpen size", Make<CSharpenTool>, IDC_BRUSH_SIZE_EDIT, "48", 48,
         [](CSelect* t) { return static_cast<CSharpenTool*>(t)->m_nSize; }},
        {"smooth size", Make<CSmoothTool>, IDC_BRUSH_SIZE_EDIT, "31", 31,
         [](CSelect* t) { return static_cast<CSmoothTool*>(t)->m_nSize; }},
        {"clone size", Make<CCloneTool>, IDC_BRUSH_SIZE_EDIT, "52", 52,
         [](CSelect* t) { return static_cast<CCloneTool*>(t)->m_brush.size; }},
        {"rectangle size", Make<CRectangleTool>, IDC_BRUSH_SIZE_EDIT, "45", 45,
         [](CSelect* t) { return static_cast<CRectangleTool*>(t)->m_brush.size; }},
        {"text shadow x", Make<CText>, IDC_TEXT_SHIFT_X, "-25", -25,
         [](CSelect* t) { return static_cast<CText*>(t)->m_nShadowX; }},
        {"text shadow y", Make<CText>, IDC_TEXT_SHIFT_Y, "17", 17,
         [](CSelect* t) { return static_cast<CText*>(t)->m_nShadowY; }},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        tool = f.make();
        ASSERT_NE(Pane(), nullptr);
        CSelect* t = tool.get();
        // For the first row the tool must hold 40, then 41 after Up, and still 41 once the focus
        // has left. A failed ASSERT in the helper returns only from the helper, so the remaining
        // rows still run.
        numfield::TypeIntoField(Pane(), f.id, f.typed, f.expected, [&] { return f.taken(t); });
        // Destroys this tool before the next is made; a plain assignment would build the new one
        // while the old one still existed.
        tool.reset();
    }
}

TEST_F(NumberFields, BrushParametersTakeEveryDigitTyped)
{
    auto brush = std::make_unique<CPaintBrushTool>("PAINTBRUSH", ID_TOOL_BRUSH, 10);
    // Taken before the move empties `brush`; the callbacks need the concrete type to reach
    // m_brush.
    CPaintBrushTool* b = brush.get();
    tool = std::move(brush);
    HWND pane = Pane();
    ASSERT_NE(pane, nullptr);
    ::CheckDlgButton(pane, IDC_BRUSH_MORE, BST_CHECKED);
    // CheckDlgButton only sets the mark and sends the pane no click, so the button is pressed as
    // well.
    qdtest::PressButton(pane, IDC_BRUSH_MORE);
    qdtest::PumpUntilIdle();
    CPBrushPropertySheet* sheet = static_cast<CBrushProPane*>(Host().pane)->Frame()->m_pSheet;
    ASSERT_NE(sheet, nullptr);
    HWND colours = sheet->m_page1.m_hWnd;
    ASSERT_NE(colours, nullptr);
    numfield::TypeIntoField(colours, IDC_HUE_VAR, "60", 60, [&] { return b->m_brush.hvar; });
    numfield::TypeIntoField(colours, IDC_SATURATION_VAR, "15", 15, [&] { return b->m_brush.svar; });
    // A property page gets its window when it is first shown, so the second page is activated
    // before its handle is read.
    sheet->SetActivePage(1);
    HWND angles = sheet->m_page2.m_hWnd;
    ASSERT_NE(angles, nullptr);
    numfield::TypeIntoField(angles, IDC_ANGLE, "270", 270, [&] { return b->m_brush.angle; });
    const char* dir = getenv("QD_SHOT_DIR");
    if (dir && *dir) {
        // Back to the first page, so that the picture shows the colour fields typed into earlier.
        sheet->SetActivePage(0);
        qdtest::PumpFor(200);
        qdtest::SaveWindowPicture(::GetDesktopWindow(), std::string(dir) + "\\brush-parameters-typed.bmp");
    }
}

// Handles no message, so the dialog runs on its template alone and the test has to set the arrows'
// range itself.
INT_PTR CALLBACK QuietDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The JPEG dialog's quality field as the program carries it: "100" fits beside its arrows
// and three digits can be typed.
TEST_F(NumberFields, JpegQualityTakesThreeDigits)
{
    // Loaded as data: the dialog template can be read, but none of the program's code runs.
    HMODULE program = ::LoadLibraryExA((qdtest::BinDir() + "\\dravel.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr);
    // The arrows' window class must be registered before the dialog that contains them is created.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    HWND dlg = ::CreateDialogParamA(program, MAKEINTRESOURCEA(IDD_PREPARE_JPEG), nullptr, QuietDialog, 0);
    ASSERT_NE(dlg, nullptr);
    ::ShowWindow(dlg, SW_SHOW);
    HWND spin = ::GetDlgItem(dlg, IDC_JPEG_SPIN);
    ::SendMessageA(spin, UDM_SETRANGE32, 0, 100);   // as the dialog sets it
    numfield::TypeIntoField(dlg, IDC_JPEG_QUALITY, "85", 85, [&] { return int(::SendMessageA(spin, UDM_GETPOS32, 0, 0)); });
    // From 99 the Up arrow steps to 100, the top of the range, so the field ends up holding three
    // digits.
    numfield::TypeIntoField(dlg, IDC_JPEG_QUALITY, "99", 99, [&] { return int(::SendMessageA(spin, UDM_GETPOS32, 0, 0)); });
    ::DestroyWindow(dlg);
    ::FreeLibrary(program);
}

TEST_F(NumberFields, BrushPaneShowsATwoDigitSizeTyped)
{
    tool = std::make_unique<CPaintBrushTool>("PAINTBRUSH", ID_TOOL_BRUSH, 10);
    HWND edit = ::GetDlgItem(Pane(), IDC_BRUSH_SIZE_EDIT);
    ASSERT_NE(edit, nullptr);
    // Typed here without TypeIntoField, which would press Up and move the focus away; the view is
    // checked while the field still holds "40".
    qdtest::FocusControl(edit);
    ::SendMessageA(edit, EM_SETSEL, 0, -1);
    qdtest::TypeKeys("40");
    // The whole number is in view: the first character shown is the first digit.
    EXPECT_EQ(LOWORD(::SendMessageA(edit, EM_CHARFROMPOS, 0, MAKELPARAM(3, 3))), 0);
    EXPECT_EQ(numfield::Text(edit), "40");
    const char* dir = getenv("QD_SHOT_DIR");
    if (dir && *dir)
        qdtest::SaveWindowPicture(::GetDesktopWindow(), std::string(dir) + "\\brush-pane-size-40.bmp");
}

}  // namespace
