// The airbrush and the eraser in a real image view: strokes sent as window messages paint
// as one undo step (or, erasing the last action, as none), "Nothing to erase!!!" when the
// undo ring holds nothing that fits, the panes at each level and settings from outside.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "airbrush_tool.h"
#include "dravel_res.h"
#include "eraser_tool.h"
#include "image_helpers.h"
#include "painthost.h"
#include "qdtest.h"

namespace {

class SprayEraseWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        Host().profile.clear();
        Host().pressure = 255;
        Host().edge = 0;
        Host().level = 2;
        Host().paint = RGB(0, 0, 0);
        Host().paper = RGB(255, 255, 255);
    }
    void TearDown() override
    {
        if (view)
            view->SetTool(nullptr);
        tool.reset();
        CloseAllWindows();
    }
    void Open(WA* image)
    {
        doc = OpenImageWindow(image, 300, 300);
        ASSERT_NE(doc, nullptr);
        view = ViewOf(doc);
        ASSERT_NE(view, nullptr);
    }
    template <class Tool>
    Tool* Make()
    {
        auto t = std::make_unique<Tool>();
        Tool* raw = t.get();
        tool = std::move(t);
        if (view)
            view->SetTool(raw);
        return raw;
    }
    void Drop()
    {
        if (view)
            view->SetTool(nullptr);
        tool.reset();
    }
    POINT ViewAt(int x, int y) { return ViewPointOf(view, x, y); }
    // A stroke along image points, as the user drags it.
    void Stroke(const std::vector<POINT>& imagePoints) { StrokeInView(view, imagePoints); }
    HWND Pane() { return Host().pane ? Host().pane->m_hWnd : nullptr; }
    void Select(int id, int index)
    {
        ::SendDlgItemMessageA(Pane(), id, CB_SETCURSEL, WPARAM(index), 0);
        ::SendMessageA(Pane(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(::GetDlgItem(Pane(), id)));
    }
    int Selected(int id) { return int(::SendDlgItemMessageA(Pane(), id, CB_GETCURSEL, 0, 0)); }

    CZenborDoc* doc = nullptr;
    CZenborView* view = nullptr;
    std::unique_ptr<CSelect> tool;
};

// ---- airbrush ----------------------------------------------------------------------------

TEST_F(SprayEraseWindow, AirbrushStrokeSpraysInsideItsBandAsOneUndoStep)
{
    Open(FilledTrueImage(60, 40, 255));
    Host().profile["AIRBRUSH/BRUSHSIZE"] = 10;
    Host().profile["AIRBRUSH/BRUSHEDGE"] = 99;   // as many dots as the square has pixels
    CAirbrushTool* air = Make<CAirbrushTool>();
    EXPECT_TRUE(Host().buttons[ID_TOOL_AIR]);
    EXPECT_EQ(Host().paneTemplate, IDD_AIR_PRO);
    Stroke({{10, 20}, {20, 20}, {30, 20}});
    EXPECT_EQ(air->m_nDots, 100);
    SaveShot(HostFrame()->m_hWnd, "airbrush-stroke.bmp");

    // Dots land only in the squares around the line's points (x 5..33, y 15..24).
    WA* img = doc->Image();
    int inside = 0, outside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            const bool dot = TruePixel(img, x, y) == RGB(0, 0, 0);
            const bool band = x >= 5 && x <= 33 && y >= 15 && y <= 24;
            (band ? inside : outside) += dot ? 1 : 0;
            if (!dot) {
                EXPECT_EQ(TruePixel(img, x, y), RGB(255, 255, 255)) << x << "," << y;   // no blends without a selection
            }
        }
    EXPECT_GT(inside, 150);
    EXPECT_EQ(outside, 0);
    ASSERT_NE(doc->Images().Entry(0), nullptr);
    EXPECT_EQ(doc->Images().Entry(1), nullptr);
    EXPECT_EQ(air->m_pWrite, nullptr);

    qdtest::SendCommand(view->m_hWnd, ID_EDIT_UNDO);
    qdtest::PumpUntilIdle();
    for (int y = 15; y < 25; ++y)
        for (int x = 5; x < 34; ++x)
            ASSERT_EQ(TruePixel(doc->Image(), x, y), RGB(255, 255, 255)) << x << "," << y;
}

// With the first settings (size 10, density 50) a dab is 2 dots: a press sprays at most 2
// pixels and holding the button still sprays nothing more; only moves make dabs.
TEST_F(SprayEraseWindow, AirbrushSpraysTwoDotsADabAndNothingWhileHeldStill)
{
    Open(FilledTrueImage(60, 40, 255));
    CAirbrushTool* air = Make<CAirbrushTool>();
    auto painted = [&] {
        int n = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                n += TruePixel(doc->Image(), x, y) != RGB(255, 255, 255);
        return n;
    };
    const POINT at = ViewAt(30, 20);
    qdtest::MouseDown(view->m_hWnd, at.x, at.y);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(air->m_nDots, 2);
    const int afterPress = painted();
    EXPECT_GE(afterPress, 1);
    EXPECT_LE(afterPress, 2);
    qdtest::PumpFor(1500);   // held still
    EXPECT_EQ(afterPress, painted());
    qdtest::MouseUp(view->m_hWnd, at.x, at.y);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(afterPress, painted());
}

TEST_F(SprayEraseWindow, AirbrushPanesForceSnapAndWriteBack)
{
    // Level 0: round, density 50, no paper, as soon as the pane opens; written back so.
    Host().level = 0;
    Host().profile["AIRBRUSH/BRUSHSIZE"] = 37;
    Host().profile["AIRBRUSH/BRUSHTYPE"] = 0;
    Host().profile["AIRBRUSH/BRUSHEDGE"] = 12;
    Host().profile["AIRBRUSH/BRUSHPAPER"] = 4;
    Host().profile["AIRBRUSH/ANGLE"] = 33;
    CAirbrushTool* air = Make<CAirbrushTool>();
    EXPECT_EQ(Host().paneTemplate, IDD_AIR_SIZE);
    EXPECT_EQ(Selected(IDC_BRUSH_SIZE_LIST), 3);
    Select(IDC_BRUSH_SIZE_LIST, 5);
    EXPECT_EQ(air->m_nSize, 50);
    Drop();
    EXPECT_EQ(Host().profile["AIRBRUSH/BRUSHSIZE"], 50);
    EXPECT_EQ(Host().profile["AIRBRUSH/BRUSHTYPE"], 1);
    EXPECT_EQ(Host().profile["AIRBRUSH/BRUSHEDGE"], 50);
    EXPECT_EQ(Host().profile["AIRBRUSH/BRUSHPAPER"], 0);
    EXPECT_EQ(Host().profile["AIRBRUSH/ANGLE"], 33);   // custom values are carried
    EXPECT_FALSE(Host().buttons[ID_TOOL_AIR]);

    // Level 1: densities snap to the list; papers map through the presets.
    Host().level = 1;
    const int densities[][3] = {{40, 1, 50}, {74, 1, 50}, {75, 2, 90}, {30, 0, 5}};
    for (const auto& d : densities) {
        Host().profile["AIRBRUSH/BRUSHEDGE"] = d[0];
        Host().profile["AIRBRUSH/BRUSHPAPER"] = 7;
        air = Make<CAirbrushTool>();
        EXPECT_EQ(Host().paneTemplate, IDD_AIR_DENSITY);
        EXPECT_EQ(Selected(IDC_AIR_DENSITY), d[1]) << d[0];
        EXPECT_EQ(air->m_nDensity, d[2]) << d[0];
        EXPECT_EQ(Selected(IDC_BRUSH_PAPER), 3);   // "Crackles"
        SaveShot(HostFrame()->m_hWnd, "airbrush-level1.bmp");
        Drop();
    }
    air = Make<CAirbrushTool>();
    Select(IDC_AIR_DENSITY, 0);
    Select(IDC_BRUSH_PAPER, 4);
    EXPECT_EQ(air->m_nDensity, 5);
    EXPECT_EQ(air->m_nPaper, 2);   // "Old paint"
    Drop();

    // Level 2: the edits clamp as they are typed; the lists set shape and paper.
    Host().level = 2;
    air = Make<CAirbrushTool>();
    ::SetDlgItemTextA(Pane(), IDC_BRUSH_SIZE_EDIT, "150");
    EXPECT_EQ(air->m_nSize, 99);
    ::SetDlgItemTextA(Pane(), IDC_BRUSH_SIZE_EDIT, "");
    EXPECT_EQ(air->m_nSize, 1);
    ::SetDlgItemTextA(Pane(), IDC_BRUSH_EDGE_EDIT, "-4");
    EXPECT_EQ(air->m_nDensity, 99);
    Select(IDC_BRUSH_TYPE, 1);
    Select(IDC_BRUSH_PAPER, 14);
    EXPECT_EQ(air->m_nShape, 1);
    EXPECT_EQ(air->m_nPaper, 14);
    char text[32] = "";
    ::SendDlgItemMessageA(Pane(), IDC_BRUSH_TYPE, CB_GETLBTEXT, 1, LPARAM(text));
    EXPECT_STREQ(text, "Round");
}

TEST_F(SprayEraseWindow, SettingsFromOutsideAreClampedToThePanes)
{
    Host().level = 3;   // no pane: the values stay as read
    Host().profile["AIRBRUSH/BRUSHSIZE"] = 65536;
    Host().profile["AIRBRUSH/BRUSHTYPE"] = 7;
    Host().profile["AIRBRUSH/BRUSHEDGE"] = -20;
    Host().profile["AIRBRUSH/BRUSHPAPER"] = 99;
    // The custom-brush values the airbrush carries: each into the range its pane offers.
    const struct {
        const char* key;
        int stored;
        int brush::BrushValues::*field;
        int read;
    } custom[] = {
        {"HVAR", 150, &brush::BrushValues::hvar, 100},      {"VVAR", -5, &brush::BrushValues::vvar, 0},
        {"SVAR", 101, &brush::BrushValues::svar, 100},      {"RVAR", -1, &brush::BrushValues::rvar, 0},
        {"GVAR", 1000, &brush::BrushValues::gvar, 100},     {"BVAR", -100, &brush::BrushValues::bvar, 0},
        {"SIZEVAR", 200, &brush::BrushValues::sizeVar, 100}, {"ANGLEVAR", 3, &brush::BrushValues::angleVar, 2},
        {"ADABTVAR", -1, &brush::BrushValues::adabtVar, 0}, {"ANGLE", -90, &brush::BrushValues::angle, 270},
        {"LOGIC", 9, &brush::BrushValues::logic, 6},
    };
    for (const auto& c : custom)
        Host().profile[std::string("AIRBRUSH/") + c.key] = c.stored;
    CAirbrushTool* air = Make<CAirbrushTool>();
    EXPECT_EQ(Host().pane, nullptr);
    EXPECT_EQ(air->m_nSize, 99);
    EXPECT_EQ(air->m_nShape, 1);
    EXPECT_EQ(air->m_nDensity, 0);
    EXPECT_EQ(air->m_nPaper, 14);
    for (const auto& c : custom)
        EXPECT_EQ(air->m_custom.*c.field, c.read) << c.key;
    Drop();
    // Written back as read.
    for (const auto& c : custom)
        EXPECT_EQ(Host().profile[std::string("AIRBRUSH/") + c.key], c.read) << c.key;
    Host().profile["ERASEBRUSH/BRUSHSIZE"] = 0;
    Host().profile["ERASEBRUSH/BRUSHTYPE"] = -1;
    Host().profile["ERASEBRUSH/BRUSHEDGE"] = 500;
    Host().profile["ERASEBRUSH/ERASETO"] = 9;
    CEraserTool* eraser = Make<CEraserTool>();
    EXPECT_EQ(eraser->m_nSize, 1);
    EXPECT_EQ(eraser->m_nShape, 0);
    EXPECT_EQ(eraser->m_nEdge, 99);
    EXPECT_EQ(eraser->m_nMode, 4);
}

// ---- eraser ------------------------------------------------------------------------------

TEST_F(SprayEraseWindow, EraserToBackgroundStrokeIsOneUndoStep)
{
    Open(FilledTrueImage(60, 40, 0));
    Host().profile["ERASEBRUSH/BRUSHSIZE"] = 5;
    Host().profile["ERASEBRUSH/ERASETO"] = 1;
    CEraserTool* eraser = Make<CEraserTool>();
    EXPECT_TRUE(Host().buttons[ID_TOOL_ERASER]);
    EXPECT_EQ(Host().paneTemplate, IDD_ERASER_PRO);
    Stroke({{10, 20}, {20, 20}, {30, 20}});
    SaveShot(HostFrame()->m_hWnd, "eraser-stroke.bmp");
    const struct {
        int x, y;
        COLORREF c;
    } table[] = {
        {8, 20, RGB(255, 255, 255)}, {20, 18, RGB(255, 255, 255)}, {31, 22, RGB(255, 255, 255)},
        {7, 20, RGB(0, 0, 0)},       {32, 20, RGB(0, 0, 0)},       {20, 23, RGB(0, 0, 0)},
    };
    for (const auto& e : table)
        EXPECT_EQ(TruePixel(doc->Image(), e.x, e.y), e.c) << e.x << "," << e.y;
    ASSERT_NE(doc->Images().Entry(0), nullptr);
    EXPECT_EQ(doc->Images().Entry(1), nullptr);
    EXPECT_EQ(TruePixel(doc->Images().Entry(0), 20, 20), RGB(0, 0, 0));
    EXPECT_EQ(eraser->m_pWeights, nullptr);   // freed with the stroke
    EXPECT_EQ(eraser->m_pDabBuffer, nullptr);

    // The view shows it.
    const POINT on = ViewAt(20, 20);
    qdtest::Pixels shown = qdtest::CaptureClient(view->m_hWnd);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.at(on.x, on.y), 0xFFFFFFu);

    qdtest::SendCommand(view->m_hWnd, ID_EDIT_UNDO);
    qdtest::PumpUntilIdle();
    for (const auto& e : table)
        EXPECT_EQ(TruePixel(doc->Image(), e.x, e.y), RGB(0, 0, 0)) << e.x << "," << e.y;
}

TEST_F(SprayEraseWindow, EraseLastActionReadsTheNewestUndoImageOnlyWhenItFits)
{
    // The last action made a black image white: erasing it brings black back where the
    // eraser passes, and pushes nothing.
    Open(FilledTrueImage(40, 30, 255));
    Host().profile["ERASEBRUSH/BRUSHSIZE"] = 3;
    Host().profile["ERASEBRUSH/ERASETO"] = 0;
    CEraserTool* eraser = Make<CEraserTool>();

    // A fresh image has nothing to erase from.
    {
        qdtest::ModalAnswerer answers;
        answers.Answer(IDOK);
        Stroke({{10, 10}, {20, 10}});
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.TextOf(0), "Nothing to erase!!!");
        EXPECT_EQ(answers.shown()[0].caption, "Painting Tests");
    }
    EXPECT_EQ(doc->Images().Entry(0), nullptr);
    EXPECT_EQ(TruePixel(doc->Image(), 15, 10), RGB(255, 255, 255));
    EXPECT_EQ(eraser->m_bTracking, 0);
    EXPECT_EQ(eraser->m_pDabBuffer, nullptr);

    // Newest undo images of another size or kind are not read.
    WA* other[] = {FilledTrueImage(41, 30, 0), FilledTrueImage(40, 29, 0), NewImageFromBits(WA_KIND_GRAY, 40, 30, nullptr)};
    for (WA* image : other) {
        doc->PushUndo(image);
        qdtest::ModalAnswerer answers;
        answers.Answer(IDOK);
        Stroke({{10, 10}, {20, 10}});
        ASSERT_EQ(answers.shown().size(), 1u) << image->m_nWidth << "x" << image->m_nHeight;
        EXPECT_EQ(answers.TextOf(0), "Nothing to erase!!!");
        EXPECT_EQ(doc->Images().Entry(0), image);
        EXPECT_EQ(TruePixel(doc->Image(), 15, 10), RGB(255, 255, 255));
    }

    WA* before = FilledTrueImage(40, 30, 0);
    doc->PushUndo(before);
    {
        qdtest::ModalAnswerer answers;
        Stroke({{10, 10}, {20, 10}});
        EXPECT_TRUE(answers.shown().empty());
    }
    EXPECT_EQ(TruePixel(doc->Image(), 15, 10), RGB(0, 0, 0));
    EXPECT_EQ(TruePixel(doc->Image(), 9, 11), RGB(0, 0, 0));
    EXPECT_EQ(TruePixel(doc->Image(), 15, 12), RGB(255, 255, 255));
    EXPECT_EQ(doc->Images().Entry(0), before);   // nothing pushed
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(SprayEraseWindow, EraserPenPressureOnAPalettedImage)
{
    // 255 * 128 / 255 = 128 is not above half: a full dab at pressure 128 changes nothing.
    for (int pressure : {128, 129}) {
        WA* image = NewImageFromBits(WA_KIND_PAL8, 20, 20, nullptr);
        ASSERT_NE(image, nullptr);
        for (int y = 0; y < 20; ++y)
            memset(image->RowBits(y), 3, size_t(image->m_nBytesPerRow));
        Open(image);
        Host().pressure = pressure;
        Host().paintIndex = 1;
        Host().paperIndex = 7;
        Host().profile["ERASEBRUSH/BRUSHSIZE"] = 3;
        Host().profile["ERASEBRUSH/ERASETO"] = 1;
        Make<CEraserTool>();
        Stroke({{10, 10}, {10, 10}});
        EXPECT_EQ(doc->Image()->RowBits(10)[10], pressure > 128 ? 7 : 3) << pressure;
        EXPECT_EQ(doc->Image()->RowBits(10)[12], 3) << pressure;
        Drop();
        CloseAllWindows();
        view = nullptr;
    }
    Host().paintIndex = Host().paperIndex = -1;
}

TEST_F(SprayEraseWindow, EraserPanes)
{
    // Level 0 forces "To background", a hard round dab; a size of 50 selects the sixth item.
    Host().level = 0;
    Host().profile["ERASEBRUSH/BRUSHSIZE"] = 50;
    Host().profile["ERASEBRUSH/ERASETO"] = 3;
    Host().profile["ERASEBRUSH/BRUSHEDGE"] = 30;
    CEraserTool* eraser = Make<CEraserTool>();
    EXPECT_EQ(Host().paneTemplate, IDD_ERASER_SIZE);
    EXPECT_EQ(Selected(IDC_BRUSH_SIZE_LIST), 5);
    EXPECT_EQ(eraser->m_nMode, 1);
    EXPECT_EQ(eraser->m_nEdge, 0);
    EXPECT_EQ(eraser->m_nShape, 1);
    Select(IDC_BRUSH_SIZE_LIST, 0);
    EXPECT_EQ(eraser->m_nSize, 2);
    Drop();
    EXPECT_EQ(Host().profile["ERASEBRUSH/ERASETO"], 1);

    // Level 1: the modes in their list order; the size list as at level 0.
    Host().level = 1;
    Host().profile["ERASEBRUSH/ERASETO"] = 4;
    eraser = Make<CEraserTool>();
    EXPECT_EQ(Host().paneTemplate, IDD_ERASER_MODE);
    const char* modes[] = {"Last action", "To background", "To foreground", "Foreground to background",
                           "Background to foreground"};
    for (int i = 0; i < 5; ++i) {
        char text[64] = "";
        ::SendDlgItemMessageA(Pane(), IDC_ERASE_MODE, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        EXPECT_STREQ(text, modes[i]);
    }
    EXPECT_EQ(Selected(IDC_ERASE_MODE), 4);
    SaveShot(HostFrame()->m_hWnd, "eraser-level1.bmp");
    Select(IDC_ERASE_MODE, 3);
    EXPECT_EQ(eraser->m_nMode, 3);
    Drop();

    // Level 2: edits clamp; the type list gives the shape.
    Host().level = 2;
    eraser = Make<CEraserTool>();
    ::SetDlgItemTextA(Pane(), IDC_BRUSH_SIZE_EDIT, "0");
    EXPECT_EQ(eraser->m_nSize, 1);
    ::SetDlgItemTextA(Pane(), IDC_BRUSH_EDGE_EDIT, "120");
    EXPECT_EQ(eraser->m_nEdge, 99);
    Select(IDC_BRUSH_TYPE, 0);
    EXPECT_EQ(eraser->m_nShape, 0);
    Select(IDC_ERASE_MODE, 2);
    EXPECT_EQ(eraser->m_nMode, 2);
}

}  // namespace
