// The selection tools, the magic wand, the smart selection and the fill tool in a real
// image view: mouse messages make the selections (clipped to the image, added and
// subtracted with the keys, a click deselects and a double click gives it back), the
// rectangle's and ellipse's status texts count rows as the pointer's position does, the
// lasso stops at its point limit with a warning, the wand selects one connected region,
// and the fill tool fills a region or a selection as one undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "doc_host.h"
#include "dravel_res.h"
#include "fill_tool.h"
#include "image_helpers.h"
#include "magic_wand.h"
#include "number_field_typing.h"
#include "painthost.h"
#include "qdtest.h"
#include "ruler_plan.h"
#include "select_tools.h"
#include "smart_select.h"

namespace {

WA* SolidImage(int w, int h, BYTE r, BYTE g, BYTE b)
{
    WA* image = NewImageFromBits(WA_KIND_TRUE, w, h, nullptr);
    for (int y = 0; image && y < h; ++y) {
        BYTE* row = image->RowBits(y);
        for (int x = 0; x < w; ++x)
            row[x * 3] = b, row[x * 3 + 1] = g, row[x * 3 + 2] = r;
    }
    return image;
}

void SetRgb(WA* image, int x, int y, BYTE r, BYTE g, BYTE b)
{
    BYTE* p = image->RowBits(y) + x * 3;
    p[0] = b, p[1] = g, p[2] = r;
}

COLORREF Pixel(WA* image, int x, int y)
{
    const BYTE* p = image->RowBits(y) + x * 3;
    return RGB(p[2], p[1], p[0]);
}

bool In(LPFRG f, int x, int y) { return f && PointInFragment(f, POINT{x, y}); }

class SelectWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        Host().profile.clear();
        Host().rulers = FALSE;
        Host().edge = 0;
        Host().level = 2;
        Host().paint = RGB(0, 0, 0);
    }
    void TearDown() override
    {
        Drop();
        CloseAllWindows();
    }
    // The tool goes as the frame drops it when another is chosen.
    void Drop()
    {
        if (view)
            view->SetTool(nullptr);
        Host().tool = nullptr;
        tool.reset();
    }
    void Open(WA* image, int cw = 300, int ch = 300)
    {
        doc = OpenImageWindow(image, cw, ch);
        ASSERT_NE(doc, nullptr);
        view = ViewOf(doc);
        ASSERT_NE(view, nullptr);
        ::SetFocus(view->m_hWnd);
    }
    void Use(CSelect* t)
    {
        tool.reset(t);
        view->SetTool(t);
        Host().tool = t;
    }
    POINT ViewAt(int x, int y)
    {
        POINT v;
        ImagePointToView(POINT{x, y}, &v, view);
        return v;
    }
    // The pointer's position as the status bar shows it with the pointer at image point
    // (x, y); -1 for a text that does not read as one.
    POINT PointerStatus(int x, int y)
    {
        const POINT v = ViewAt(x, y);
        qdtest::MouseMove(view->m_hWnd, v.x, v.y, 0);
        qdtest::PumpUntilIdle();
        int px = -1, py = -1;
        EXPECT_EQ(2, sscanf(StatusPaneText().c_str(), "Coordinates of mouse pointer in image pixels: X = %d, Y = %d",
                            &px, &py))
            << StatusPaneText();
        return POINT{px, py};
    }
    void DragImage(POINT from, POINT to, WPARAM keys = 0)
    {
        const POINT a = ViewAt(from.x, from.y), b = ViewAt(to.x, to.y);
        qdtest::MouseDown(view->m_hWnd, a.x, a.y, MK_LBUTTON | keys);
        qdtest::MouseMove(view->m_hWnd, (a.x + b.x) / 2, (a.y + b.y) / 2, MK_LBUTTON | keys);
        qdtest::MouseMove(view->m_hWnd, b.x, b.y, MK_LBUTTON | keys);
        qdtest::MouseUp(view->m_hWnd, b.x, b.y, keys);
        qdtest::PumpUntilIdle();
    }
    void Click(int x, int y, WPARAM keys = 0)
    {
        const POINT v = ViewAt(x, y);
        qdtest::MouseDown(view->m_hWnd, v.x, v.y, MK_LBUTTON | keys);
        qdtest::MouseUp(view->m_hWnd, v.x, v.y, keys);
        qdtest::PumpUntilIdle();
    }
    void DoubleClick(int x, int y)
    {
        const POINT v = ViewAt(x, y);
        qdtest::MouseDown(view->m_hWnd, v.x, v.y);
        qdtest::MouseUp(view->m_hWnd, v.x, v.y);
        ::SendMessageA(view->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(v.x, v.y));
        qdtest::MouseUp(view->m_hWnd, v.x, v.y);
        qdtest::PumpUntilIdle();
    }

    CZenborDoc* doc = nullptr;
    CZenborView* view = nullptr;
    std::unique_ptr<CSelect> tool;
};

}  // namespace

TEST_F(SelectWindow, RectangleSelectsClickDeselectsDoubleClickRestores)
{
    Open(SolidImage(60, 40, 255, 255, 255));
    Use(new CRectSelectTool());
    EXPECT_TRUE(Host().selectorButtons[ID_SELECT_RECT]);
    EXPECT_EQ(Host().paneTemplate, IDD_FRAGMENT_LOGIC);
    // The pointer's position at the rectangle's upper corner, as the status bar shows it.
    const POINT pointer = PointerStatus(10, 25);
    ASSERT_GE(pointer.y, 0);
    EXPECT_EQ(10, pointer.x);
    DragImage({10, 10}, {30, 25});
    LPFRG first = doc->m_pSelection;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetFragmentType(first), FRG_RECT);
    EXPECT_TRUE(In(first, 20, 18));
    EXPECT_FALSE(In(first, 5, 18));
    EXPECT_FALSE(In(first, 20, 30));
    EXPECT_EQ(doc->m_pPrevSelection, nullptr);
    // Rows count from the top as the pointer's position counts them.
    const std::string status = "Rectangle coordinates in image pixels: Upper left X - 10, Upper left Y - " +
                               std::to_string(pointer.y) + ", Width - 20, Height - 15";
    EXPECT_NE(StatusPaneText().find(status), std::string::npos) << StatusPaneText() << "\n" << status;

    Click(45, 5);
    EXPECT_EQ(doc->m_pSelection, nullptr);       // a click deselects
    EXPECT_EQ(doc->m_pPrevSelection, first);     // Undo Selection Changes has it
    qdtest::SendCommand(view->m_hWnd, ID_UNDO_SELECTION_CHANGES);
    qdtest::PumpUntilIdle();
    ASSERT_NE(doc->m_pSelection, nullptr);
    EXPECT_TRUE(In(doc->m_pSelection, 20, 18));

    LPFRG before = doc->m_pSelection;
    DoubleClick(45, 5);
    EXPECT_EQ(doc->m_pSelection, before);        // a double click leaves it as it was

    // Shift at the press adds; the pane's list follows and stays on "Add".
    DragImage({40, 5}, {55, 15}, MK_SHIFT);
    EXPECT_EQ(tool->m_nLogicMode, 1);
    EXPECT_EQ(tool->m_pPane->SendDlgItemMessage(IDC_LOGIC_LIST, CB_GETCURSEL), 1);
    EXPECT_EQ(GetFragmentType(doc->m_pSelection), FRG_COMPLEX);
    EXPECT_TRUE(In(doc->m_pSelection, 20, 18));
    EXPECT_TRUE(In(doc->m_pSelection, 50, 10));
    // Ctrl subtracts.
    DragImage({15, 12}, {25, 22}, MK_CONTROL);
    EXPECT_EQ(tool->m_nLogicMode, 2);
    EXPECT_FALSE(In(doc->m_pSelection, 20, 18));
    EXPECT_TRUE(In(doc->m_pSelection, 12, 11));
    EXPECT_TRUE(In(doc->m_pSelection, 50, 10));
}

TEST_F(SelectWindow, BoxStatusYIsThePointersYAtTheUpperCornerWhicheverWayDragged)
{
    Open(SolidImage(60, 40, 255, 255, 255));
    // The box (10, 10)-(30, 25): its upper left corner is image point (10, 25).
    const int py = PointerStatus(10, 25).y;
    ASSERT_GE(py, 0);
    struct Case {
        bool ellipse;
        POINT from, to;
    } cases[] = {
        {true, {10, 10}, {30, 25}},
        {true, {30, 25}, {10, 10}},
        {true, {10, 25}, {30, 10}},
        {false, {30, 25}, {10, 10}},
    };
    for (const Case& c : cases) {
        Use(c.ellipse ? static_cast<CSelect*>(new CEllipseSelectTool()) : new CRectSelectTool());
        DragImage(c.from, c.to);
        const std::string status = std::string(c.ellipse ? "Ellipse bounding rectangle" : "Rectangle") +
                                   " coordinates in image pixels: Upper left X - 10, Upper left Y - " +
                                   std::to_string(py) + ", Width - 20, Height - 15";
        EXPECT_NE(StatusPaneText().find(status), std::string::npos)
            << StatusPaneText() << "\n" << status << "\nfrom " << c.from.x << "," << c.from.y;
        Drop();
    }
}

TEST_F(SelectWindow, StatusTextInTheRulerUnit)
{
    // 300 dots per inch: 30 pixels are 0.254 cm.
    Host().rulers = TRUE;
    Host().unit = RULER_CM;
    Open(PatternImage(100, 100));
    Use(new CEllipseSelectTool());
    DragImage({30, 50}, {60, 80});
    const std::string text = StatusPaneText();
    EXPECT_EQ(text.rfind("Ellipse bounding rectangle coordinates: Upper left X - 0.25", 0), 0u) << text;
    EXPECT_NE(text.find("Width - 0.25"), std::string::npos) << text;
}

TEST_F(SelectWindow, DragFromBesideASmallImageStopsAtTheRelease)
{
    // A 20 x 20 image centred in a 300 x 300 view: the press lies left of the image.
    Open(SolidImage(20, 20, 255, 255, 255));
    Use(new CRectSelectTool());
    const POINT inside = ViewAt(10, 10);
    const POINT beside{inside.x - 60, inside.y + 20};
    qdtest::MouseDown(view->m_hWnd, beside.x, beside.y);
    qdtest::MouseMove(view->m_hWnd, inside.x - 20, inside.y);
    qdtest::MouseMove(view->m_hWnd, inside.x, inside.y);
    qdtest::MouseUp(view->m_hWnd, inside.x, inside.y);
    qdtest::PumpUntilIdle();
    ASSERT_NE(doc->m_pSelection, nullptr);
    QNRect bound{};
    ASSERT_TRUE(GetFragmentBoundRect(doc->m_pSelection, &bound));
    EXPECT_EQ(bound.x, 0);
    EXPECT_GE(bound.x + bound.width, 10);
    EXPECT_LE(bound.x + bound.width, 11);   // not beyond the release point
    EXPECT_GE(bound.y, 0);
    EXPECT_LE(bound.y + bound.height, 20);
}

TEST_F(SelectWindow, EllipseAndLasso)
{
    Open(SolidImage(80, 60, 255, 255, 255));
    Use(new CEllipseSelectTool());
    DragImage({10, 10}, {50, 40});
    ASSERT_NE(doc->m_pSelection, nullptr);
    EXPECT_EQ(GetFragmentType(doc->m_pSelection), FRG_ELLIPSE);
    EXPECT_TRUE(In(doc->m_pSelection, 30, 25));
    EXPECT_FALSE(In(doc->m_pSelection, 11, 11));   // a corner of the box is outside
    Drop();
    EXPECT_FALSE(Host().selectorButtons[ID_SELECT_ELLIPSE]);

    Use(new CLassoSelectTool());
    // A triangle (10,10) -> (60,10) -> (35,50), pressed at its first corner.
    const POINT a = ViewAt(10, 10), b = ViewAt(60, 10), c = ViewAt(35, 50);
    qdtest::MouseDown(view->m_hWnd, a.x, a.y);
    for (POINT p : {a, b, c})
        qdtest::MouseMove(view->m_hWnd, p.x, p.y + (p.x == a.x ? 1 : 0));
    qdtest::MouseUp(view->m_hWnd, c.x, c.y);
    qdtest::PumpUntilIdle();
    ASSERT_NE(doc->m_pSelection, nullptr);
    EXPECT_EQ(GetFragmentType(doc->m_pSelection), FRG_POLYGON);
    EXPECT_EQ(GetPolygonFrgSize(doc->m_pSelection), 3);
    EXPECT_TRUE(In(doc->m_pSelection, 35, 20));
    EXPECT_FALSE(In(doc->m_pSelection, 12, 45));
    EXPECT_FALSE(In(doc->m_pSelection, 30, 25 + 30));
    // The ellipse before is the previous selection.
    ASSERT_NE(doc->m_pPrevSelection, nullptr);
    EXPECT_EQ(GetFragmentType(doc->m_pPrevSelection), FRG_ELLIPSE);
}

TEST_F(SelectWindow, LassoStopsAt1025PointsWithAWarningPerStep)
{
    Open(SolidImage(100, 100, 255, 255, 255), 400, 400);
    Use(new CLassoSelectTool());
    qdtest::ModalAnswerer answers;
    for (int i = 0; i < 2; ++i)
        answers.Answer(IDOK);
    const POINT start = ViewAt(50, 50);
    qdtest::MouseDown(view->m_hWnd, start.x, start.y);
    for (int i = 0; i < 1027; ++i) {
        // A zigzag of distinct consecutive points inside the image.
        const POINT p = ViewAt(10 + (i % 80), 10 + (i / 80) * 6 + (i % 2));
        qdtest::MouseMove(view->m_hWnd, p.x, p.y);
    }
    qdtest::MouseUp(view->m_hWnd, start.x, start.y);
    qdtest::PumpUntilIdle();
    ASSERT_EQ(answers.shown().size(), 2u);   // steps 1026 and 1027
    EXPECT_EQ(answers.unexpected(), 0);
    for (const qdtest::ShownBox& box : answers.shown())
        EXPECT_EQ(box.text, "Too many polygon points selected!");
    ASSERT_NE(doc->m_pSelection, nullptr);
    EXPECT_EQ(GetPolygonFrgSize(doc->m_pSelection), 1025);
}

TEST_F(SelectWindow, MagicWandSelectsOneConnectedRegionAndShowsItsOutline)
{
    // Grey background; two red squares (one 9 levels off) and a blue bar between them.
    WA* image = SolidImage(90, 60, 128, 128, 128);
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 40; ++x)
            SetRgb(image, x, y, 200, 20, 20);
    for (int y = 10; y < 40; ++y)
        for (int x = 50; x < 80; ++x)
            SetRgb(image, x, y, 209, 20, 20);
    Open(image);
    Host().profile["MAGICWAND/TOLERANCE"] = 10;
    Host().profile["MAGICWAND/MODE"] = 0;
    Use(new CMagicWandTool());
    EXPECT_TRUE(Host().selectorButtons[ID_SELECT_WAND]);
    Click(20, 20);
    LPFRG sel = doc->m_pSelection;
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(GetFragmentType(sel), FRG_MASK);
    EXPECT_TRUE(In(sel, 10, 10));
    EXPECT_TRUE(In(sel, 39, 39));
    EXPECT_FALSE(In(sel, 40, 20));
    EXPECT_FALSE(In(sel, 60, 20));   // similar but not connected
    EXPECT_FALSE(In(sel, 5, 5));

    // Shift adds the other square, which is similar to its own seed.
    Click(60, 20, MK_SHIFT);
    EXPECT_TRUE(In(doc->m_pSelection, 60, 20));
    EXPECT_TRUE(In(doc->m_pSelection, 20, 20));
    EXPECT_FALSE(In(doc->m_pSelection, 45, 20));

    // The animated outline runs while the view has the focus.
    ::SetFocus(view->m_hWnd);
    EXPECT_EQ(::GetFocus(), view->m_hWnd);
    // The marks come with the timer's steps; a repaint in between may show the image
    // alone for a moment, so the window is read until a step shows.
    const POINT edge = ViewAt(25, 9);   // just beside the lower edge of the first square
    int marks = 0;
    qdtest::PumpUntil(
        [&] {
            qdtest::Pixels shown = qdtest::CaptureClient(view->m_hWnd);
            marks = 0;
            for (int dy = -2; dy <= 2 && !shown.empty(); ++dy)
                for (int dx = -8; dx <= 8; ++dx) {
                    const uint32_t px = shown.at(edge.x + dx, edge.y + dy);
                    marks += px != 0x808080u && px != 0xC81414u;
                }
            return marks > 0;
        },
        3000);
    if (const char* dir = std::getenv("QD_SHOT_DIR"))
        qdtest::SaveWindowPicture(HostFrame()->m_hWnd, std::string(dir) + "/magic_wand_frame.bmp");
    EXPECT_GT(marks, 0) << "no outline drawn near the region's edge";
    if (const char* dir = std::getenv("QD_SHOT_DIR"))
        qdtest::SaveWindowPicture(view->m_hWnd, std::string(dir) + "/magic_wand.bmp");

    // The settings go back as the pane left them (100 in the edit is kept as 100).
    CMagicWandPane* pane = static_cast<CMagicWandPane*>(tool->m_pPane);
    pane->SetDlgItemInt(IDC_WAND_TOLERANCE, 150, FALSE);
    EXPECT_EQ(static_cast<CMagicWandTool*>(tool.get())->m_nTolerance, 100);
    Drop();
    EXPECT_EQ(Host().profile["MAGICWAND/TOLERANCE"], 100);
}

TEST_F(SelectWindow, SmartSelectionTracesAndClosesAPolygon)
{
    // Dark below row 20, light above: clicks along row 22 trace the step (the samples
    // across the line reach rows 25 down to 19 with the width of 5).
    WA* image = SolidImage(80, 50, 220, 220, 220);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x)
            SetRgb(image, x, y, 20, 20, 20);
    Open(image);
    Host().profile["SMARTSEL/WIDTH"] = 3;   // used as 5
    Use(new CSmartSelectTool());
    auto* smart = static_cast<CSmartSelectTool*>(tool.get());
    EXPECT_EQ(smart->m_nWidth, 5);
    Click(10, 22);
    EXPECT_EQ(smart->m_outline.size(), 1u);
    Click(60, 22);
    ASSERT_GT(smart->m_outline.size(), 40u);
    EXPECT_EQ(smart->m_outline.back().y, 19);   // on the dark side of the step
    Click(60, 40);
    DoubleClick(10, 40);
    EXPECT_EQ(smart->m_bTracing, 0);
    EXPECT_TRUE(smart->m_outline.empty());
    ASSERT_NE(doc->m_pSelection, nullptr);
    EXPECT_EQ(GetFragmentType(doc->m_pSelection), FRG_POLYGON);
    EXPECT_TRUE(In(doc->m_pSelection, 35, 28));
    EXPECT_FALSE(In(doc->m_pSelection, 35, 10));

    // A double click right after the first click gives the selection back.
    LPFRG before = doc->m_pSelection;
    Click(30, 30);
    EXPECT_EQ(doc->m_pSelection, nullptr);
    ::SendMessageA(view->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(ViewAt(30, 30).x, ViewAt(30, 30).y));
    qdtest::PumpUntilIdle();
    EXPECT_EQ(doc->m_pSelection, before);

    // An outline left open ends when something replaces or releases the image under it.
    Click(20, 30);
    Click(40, 30);
    ASSERT_EQ(smart->m_bTracing, 1);
    CSelect::AbortOpenGesture(doc->Image());
    EXPECT_EQ(smart->m_bTracing, 0);
    EXPECT_TRUE(smart->m_outline.empty());
    EXPECT_EQ(::GetCapture(), nullptr);
}

// Clicks round a dark ellipse on a light ground, each piece shorter than the search strip
// is wide: the traced outline keeps to the ellipse's edge all the way round, not to the
// straight lines between the clicks.
TEST_F(SelectWindow, SmartSelectionFollowsACurvedOutline)
{
    const double cx = 100, cy = 79.5, rx = 70, ry = 50;   // rows 0..159: the same either way up
    auto inside = [&](double x, double y) {
        return (x - cx) * (x - cx) / (rx * rx) + (y - cy) * (y - cy) / (ry * ry) <= 1;
    };
    WA* image = SolidImage(200, 160, 220, 220, 220);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 200; ++x)
            if (inside(x, y))
                SetRgb(image, x, y, 20, 20, 20);
    Open(image, 320, 260);
    Use(new CSmartSelectTool());   // the first settings: a strip 15 pixels either side
    auto* smart = static_cast<CSmartSelectTool*>(tool.get());
    ASSERT_EQ(smart->m_nWidth, 15);
    // How far a point lies from the edge, along the ray from the centre.
    auto offEdge = [&](double x, double y) {
        const double dx = x - cx, dy = y - cy, r = std::sqrt(dx * dx + dy * dy);
        const double k = std::sqrt(dx * dx / (rx * rx) + dy * dy / (ry * ry));
        return k > 0 ? std::fabs(r - r / k) : 0.0;
    };
    const double pi = std::acos(-1.0);
    size_t worst = 0;
    double worstOff = 0;
    for (int k = 0; k <= 8; ++k) {
        const double a = 2 * pi * (k % 8) / 8;
        Click(int(std::lround(cx + rx * std::cos(a))), int(std::lround(cy + ry * std::sin(a))));
    }
    ASSERT_GT(smart->m_outline.size(), 300u);
    for (size_t i = 0; i < smart->m_outline.size(); ++i) {
        const double off = offEdge(smart->m_outline[i].x, smart->m_outline[i].y);
        if (off > worstOff)
            worstOff = off, worst = i;
    }
    EXPECT_LE(worstOff, 3.0) << "point " << worst << " (" << smart->m_outline[worst].x << ","
                             << smart->m_outline[worst].y << ") lies " << worstOff << " pixels off the edge";
    SaveShot(HostFrame()->m_hWnd, "smart-selection-ellipse.bmp");
    DoubleClick(smart->m_outline.back().x, smart->m_outline.back().y);
    ASSERT_NE(doc->m_pSelection, nullptr);
    EXPECT_TRUE(In(doc->m_pSelection, 100, 80));
    EXPECT_FALSE(In(doc->m_pSelection, 10, 10));
}

TEST_F(SelectWindow, FillToolFillsTheClickedRegionAsOneUndoStep)
{
    ASSERT_NE(HostSite(), nullptr);
    // White inside a black frame, white outside it.
    WA* image = SolidImage(50, 40, 255, 255, 255);
    for (int y = 5; y < 35; ++y)
        for (int x = 5; x < 45; ++x)
            if (x == 5 || x == 44 || y == 5 || y == 34)
                SetRgb(image, x, y, 0, 0, 0);
    Open(image);
    Host().level = 0;
    Host().edge = 3;
    Host().paint = RGB(0, 0, 255);
    Use(new CFillTool());
    EXPECT_TRUE(Host().buttons[ID_TOOL_FILL]);
    Click(20, 20);
    WA* img = doc->Image();
    EXPECT_EQ(Pixel(img, 20, 20), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(img, 6, 6), RGB(0, 0, 255));      // hard edge up to the frame
    EXPECT_EQ(Pixel(img, 5, 20), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(img, 2, 2), RGB(255, 255, 255));  // outside the frame: not connected
    EXPECT_EQ(doc->m_pSelection, nullptr);            // the selection is given back
    EXPECT_EQ(Host().edge, 3);                        // and the edge hiding degree
    qdtest::SendCommand(view->m_hWnd, ID_EDIT_UNDO);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(Pixel(doc->Image(), 20, 20), RGB(255, 255, 255));
    Drop();
    EXPECT_EQ(Host().profile["FILL/TOLERANCE"], 1);   // level 0's values are written back
}

TEST_F(SelectWindow, IndexedFillInsideAnEllipseAndOutsideAnInvertedOne)
{
    PALETTEENTRY palette[256] = {};
    for (int i = 0; i < 16; ++i)
        palette[i] = PALETTEENTRY{BYTE(i * 16), BYTE(i * 16), BYTE(i * 16), 0};
    for (BOOL inverted : {FALSE, TRUE}) {
        WA* image = NewImageWithPalette(WA_KIND_PAL4, 40, 30, palette);
        ASSERT_NE(image, nullptr);
        for (int y = 0; y < 30; ++y)
            memset(image->RowBits(y), 0x11, size_t(image->m_nBytesPerRow));   // index 1
        Open(image);
        QNRect box{8, 6, 24, 16};   // centre (20, 14), radii 12 and 8
        doc->SetSelection(CreateEllipticFrg(&box, inverted));
        Host().level = 1;
        Host().profile["FILL/WHAT"] = 0;
        Host().profile["FILL/TYPE"] = 0;
        Use(new CFillTool());
        Host().paintIndex = 9;
        Click(20, 14);
        WA* img = doc->Image();
        auto index = [&](int x, int y) { return (img->RowBits(y)[x / 2] >> ((x & 1) ? 0 : 4)) & 15; };
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const double dx = (x + 0.5 - 20) / 12, dy = (y + 0.5 - 14) / 8;
                const double d = std::sqrt(dx * dx + dy * dy);
                if (std::fabs(d - 1) < 0.2)
                    continue;   // the rim is the fragment library's to decide
                const bool inside = d < 1;
                EXPECT_EQ(index(x, y), inside != (inverted != FALSE) ? 9 : 1) << x << "," << y << " inv " << inverted;
            }
        // One snapshot on the undo ring; Undo brings index 1 back.
        ASSERT_NE(doc->Images().Entry(0), nullptr);
        EXPECT_EQ(doc->Images().Entry(1), nullptr);
        qdtest::SendCommand(view->m_hWnd, ID_EDIT_UNDO);
        qdtest::PumpUntilIdle();
        img = doc->Image();
        EXPECT_EQ(index(20, 14), 1);
        EXPECT_EQ(index(1, 1), 1);
        Drop();
        CloseAllWindows();
        view = nullptr;
    }
}

TEST_F(SelectWindow, FillPanesReadTheirControlsIntoTheTool)
{
    ASSERT_NE(HostSite(), nullptr);
    Open(SolidImage(40, 30, 255, 255, 255));
    // Level 2: a rainbow shows depth and the picture but not the size.
    Host().level = 2;
    Host().profile["FILL/TYPE"] = 4;
    Host().profile["FILL/WHAT"] = 0;
    Host().profile["FILL/DEPTH"] = 500;   // out of range in the file: brought back
    Use(new CFillTool());
    auto* fill = static_cast<CFillTool*>(tool.get());
    EXPECT_EQ(fill->m_nDepth, 100);
    ASSERT_NE(tool->m_pPane, nullptr);
    ASSERT_NE(tool->m_pPane->m_hWnd, nullptr);
    EXPECT_EQ(Host().paneTemplate, IDD_FILL_PRO);
    CWnd* pane = tool->m_pPane;
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(pane->m_hWnd, IDC_FILL_DEPTH)));
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(pane->m_hWnd, IDC_FILL_THUMB)));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(pane->m_hWnd, IDC_FILL_SIZE)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(pane->m_hWnd, IDC_FILL_TOLERANCE)));   // "None"
    struct Edit {
        int id;
        const char* text;
        int CFillTool::*field;
        int expect;
    } edits[] = {
        {IDC_FILL_TOLERANCE, "0", &CFillTool::m_nTolerance, 1},
        {IDC_FILL_TOLERANCE, "150", &CFillTool::m_nTolerance, 99},
        {IDC_FILL_TOLERANCE, "37", &CFillTool::m_nTolerance, 37},
        {IDC_FILL_DEPTH, "0", &CFillTool::m_nDepth, 1},
        {IDC_FILL_DEPTH, "120", &CFillTool::m_nDepth, 99},
        {IDC_FILL_SIZE, "40", &CFillTool::m_nSize, 16},
        {IDC_FILL_SIZE, "0", &CFillTool::m_nSize, 1},
    };
    for (const Edit& e : edits) {
        ::SetDlgItemTextA(pane->m_hWnd, e.id, e.text);
        EXPECT_EQ(fill->*e.field, e.expect) << e.id << " " << e.text;
    }
    Drop();

    // Level 1: "Selection"/"Colors" and a snapped tolerance; the tolerance list shows only
    // for "Colors".
    Host().level = 1;
    Host().profile["FILL/WHAT"] = 3;
    Host().profile["FILL/TOLERANCE"] = 37;
    Use(new CFillTool());
    fill = static_cast<CFillTool*>(tool.get());
    ASSERT_NE(tool->m_pPane->m_hWnd, nullptr);
    EXPECT_EQ(fill->m_nWhat, 1);
    EXPECT_EQ(fill->m_nTolerance, 30);
    EXPECT_EQ(fill->m_nType, 0);
    HWND tolerance = ::GetDlgItem(tool->m_pPane->m_hWnd, IDC_FILL_TOLERANCE);
    EXPECT_EQ(::SendMessageA(tolerance, CB_GETCURSEL, 0, 0), 2);
    EXPECT_TRUE(::IsWindowVisible(tolerance));
    ::SendDlgItemMessageA(tool->m_pPane->m_hWnd, IDC_FILL_MATCH, CB_SETCURSEL, 0, 0);
    ::SendMessageA(tool->m_pPane->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_FILL_MATCH, CBN_SELCHANGE),
                   LPARAM(::GetDlgItem(tool->m_pPane->m_hWnd, IDC_FILL_MATCH)));
    EXPECT_EQ(fill->m_nWhat, 0);
    EXPECT_FALSE(::IsWindowVisible(tolerance));
}

// Every digit typed with the keyboard into the fill, wand and smart selection panes reaches
// the tool; the arrows step the value taken.
TEST_F(SelectWindow, NumberFieldsTakeEveryDigitTyped)
{
    ASSERT_NE(HostSite(), nullptr);
    Open(SolidImage(40, 30, 255, 255, 255));
    Host().level = 2;
    Host().profile["FILL/TYPE"] = 1;   // a pattern: tolerance, depth and size all shown
    Host().profile["FILL/WHAT"] = 1;
    Use(new CFillTool());
    auto* fill = static_cast<CFillTool*>(tool.get());
    HWND pane = tool->m_pPane->m_hWnd;
    {
        SCOPED_TRACE("fill");
        numfield::TypeIntoField(pane, IDC_FILL_TOLERANCE, "45", 45, [&] { return fill->m_nTolerance; });
        numfield::TypeIntoField(pane, IDC_FILL_DEPTH, "75", 75, [&] { return fill->m_nDepth; });
        numfield::TypeIntoField(pane, IDC_FILL_SIZE, "12", 12, [&] { return fill->m_nSize; });
    }
    Drop();
    Use(new CMagicWandTool());
    auto* wand = static_cast<CMagicWandTool*>(tool.get());
    {
        SCOPED_TRACE("wand");
        numfield::TypeIntoField(tool->m_pPane->m_hWnd, IDC_WAND_TOLERANCE, "64", 64, [&] { return wand->m_nTolerance; });
    }
    Drop();
    Use(new CSmartSelectTool());
    auto* smart = static_cast<CSmartSelectTool*>(tool.get());
    {
        SCOPED_TRACE("smart selection");
        numfield::TypeIntoField(
            tool->m_pPane->m_hWnd, IDC_SMART_DEVIATION, "25", 25, [&] { return smart->m_nWidth; }, false);
    }
    Drop();
}

// With the settings a first start shows (depth 100), picking a rainbow fills with every
// hue, not one colour.
TEST_F(SelectWindow, RainbowWithTheFirstSettingsRunsThroughTheHues)
{
    ASSERT_NE(HostSite(), nullptr);
    Open(SolidImage(40, 60, 255, 255, 255));
    Host().level = 2;
    Use(new CFillTool());
    auto* fill = static_cast<CFillTool*>(tool.get());
    HWND pane = tool->m_pPane->m_hWnd;
    ::SendDlgItemMessageA(pane, IDC_FILL_TYPE, CB_SETCURSEL, 4, 0);   // "Rainbow vertical"
    ::SendMessageA(pane, WM_COMMAND, MAKEWPARAM(IDC_FILL_TYPE, CBN_SELCHANGE), LPARAM(::GetDlgItem(pane, IDC_FILL_TYPE)));
    ASSERT_EQ(fill->m_nType, 4);
    char depth[16] = "";
    ::GetDlgItemTextA(pane, IDC_FILL_DEPTH, depth, sizeof depth);
    EXPECT_EQ(std::to_string(fill->m_nDepth), depth);   // the pane shows what the fill uses
    Click(20, 30);
    std::vector<COLORREF> column;
    for (int y = 0; y < 60; ++y)
        column.push_back(Pixel(doc->Image(), 20, y));
    std::sort(column.begin(), column.end());
    const size_t kinds = size_t(std::unique(column.begin(), column.end()) - column.begin());
    EXPECT_GT(kinds, 20u);
    // Reds, greens and blues all appear down the column.
    bool red = false, green = false, blue = false;
    for (int y = 0; y < 60; ++y) {
        const COLORREF c = Pixel(doc->Image(), 20, y);
        red |= GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80;
        green |= GetGValue(c) > 200 && GetRValue(c) < 80 && GetBValue(c) < 80;
        blue |= GetBValue(c) > 200 && GetRValue(c) < 80 && GetGValue(c) < 80;
    }
    EXPECT_TRUE(red && green && blue);
    Drop();
}
