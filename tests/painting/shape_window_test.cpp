// The line, curve, shape, pen and colour picker tools in a real image view: mouse
// messages to the view lay the figures, the rubber band leaves the window as it found
// it, Esc during a fill gives the image back exactly, image commands, Undo and closing the
// window during an open gesture end it soundly, and the picker takes its colours from the
// image.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dravel_res.h"
#include "image_helpers.h"
#include "painthost.h"
#include "pen_tool.h"
#include "qdtest.h"
#include "shape_tools.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

WA* FilledImage(int kind, int w, int h, BYTE value)
{
    WA* image = NewImageFromBits(kind, w, h, nullptr);
    for (int y = 0; image && y < h; ++y)
        memset(image->RowBits(y), value, size_t(image->m_nBytesPerRow));
    return image;
}

COLORREF Pixel(WA* image, int x, int y)
{
    const BYTE* p = image->RowBits(y) + x * 3;
    return RGB(p[2], p[1], p[0]);
}

std::vector<BYTE> Bytes(WA* image)
{
    std::vector<BYTE> out;
    for (int y = 0; y < image->m_nHeight; ++y)
        out.insert(out.end(), image->RowBits(y), image->RowBits(y) + image->m_nBytesPerRow);
    return out;
}

// The client area as the screen shows it now, without repainting it first (a rubber band
// drawn on the window's DC is seen).
qdtest::Pixels Shown(HWND wnd)
{
    RECT rc{};
    ::GetClientRect(wnd, &rc);
    HDC dc = ::GetDC(wnd);
    qdtest::Pixels px = qdtest::CaptureDC(dc, 0, 0, rc.right, rc.bottom);
    ::ReleaseDC(wnd, dc);
    return px;
}

void DoubleClick(HWND wnd, POINT p)
{
    qdtest::MouseDown(wnd, p.x, p.y);
    qdtest::MouseUp(wnd, p.x, p.y);
    ::SendMessageA(wnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    qdtest::MouseUp(wnd, p.x, p.y);
}

class ShapeWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        Host().profile.clear();
        Host().level = 2;
        Host().edge = 0;
        Host().paint = kBlack;
        Host().paper = kWhite;
        Host().paintIndex = Host().paperIndex = -1;
        Host().progress.clear();
        Host().cancelAt = -1000;
    }
    void TearDown() override
    {
        Close();
        // The next tests of the program find the host as they expect it.
        Host().paint = kBlack;
        Host().paper = kWhite;
        Host().paintIndex = Host().paperIndex = -1;
        Host().barKind = Host().barCount = 0;
        Host().cancelAt = -1000;
    }
    void Close()
    {
        if (view)
            view->SetTool(nullptr);
        tool.reset();
        CloseAllWindows();
        view = nullptr;
        doc = nullptr;
    }
    void Open(WA* image)
    {
        doc = OpenImageWindow(image, 300, 300);
        ASSERT_NE(doc, nullptr);
        view = ViewOf(doc);
        ASSERT_NE(view, nullptr);
    }
    template <class Tool>
    Tool* Use(int size, const char* section = "PAINTBRUSH", int style = 0)
    {
        Host().profile[std::string(section) + "/BRUSHSIZE"] = size;
        Host().profile[std::string(section) + "/BRUSHTYPE"] = 0;
        Host().profile[std::string(section) + "/BRUSHEDGE"] = 0;
        Host().profile["RECT/STYLE"] = style;
        auto* t = new Tool;
        tool.reset(t);
        view->SetTool(t);
        return t;
    }
    POINT ViewAt(int x, int y)
    {
        POINT v;
        ImagePointToView(POINT{x, y}, &v, view);
        return v;
    }
    void Drag(const std::vector<POINT>& imagePoints, WPARAM keys = 0)
    {
        const POINT from = ViewAt(imagePoints[0].x, imagePoints[0].y);
        qdtest::MouseDown(view->m_hWnd, from.x, from.y, MK_LBUTTON | keys);
        POINT last = from;
        for (size_t i = 1; i < imagePoints.size(); ++i) {
            last = ViewAt(imagePoints[i].x, imagePoints[i].y);
            qdtest::MouseMove(view->m_hWnd, last.x, last.y, MK_LBUTTON | keys);
        }
        qdtest::MouseUp(view->m_hWnd, last.x, last.y, keys);
        qdtest::PumpUntilIdle();
    }
    // A click at each image point, the pointer moved there first (a polygon's vertices).
    void ClickAt(const std::vector<POINT>& imagePoints)
    {
        for (POINT i : imagePoints) {
            const POINT p = ViewAt(i.x, i.y);
            qdtest::MouseMove(view->m_hWnd, p.x, p.y, 0);
            qdtest::MouseDown(view->m_hWnd, p.x, p.y);
            qdtest::MouseUp(view->m_hWnd, p.x, p.y);
        }
    }
    int UndoImages() const
    {
        int n = 0;
        while (doc->Images().Entry(n))
            ++n;
        return n;
    }

    CZenborDoc* doc = nullptr;
    CZenborView* view = nullptr;
    std::unique_ptr<CSelect> tool;
};

TEST_F(ShapeWindow, LineLaysDabsUpToItsEndAndShiftConstrains)
{
    Open(FilledImage(WA_KIND_TRUE, 60, 60, 255));
    CLineTool* line = Use<CLineTool>(5);
    EXPECT_TRUE(Host().buttons[ID_TOOL_LINE]);
    // From (0, 10) to (11, 10): dabs centred on x = 0 .. 10 cover columns up to 12.
    Drag({{0, 10}, {6, 10}, {11, 10}});
    WA* img = doc->Image();
    for (int x = 0; x <= 12; ++x)
        EXPECT_EQ(Pixel(img, x, 10), kBlack) << x;
    EXPECT_EQ(Pixel(img, 13, 10), kWhite);
    EXPECT_EQ(Pixel(img, 5, 8), kBlack);
    EXPECT_EQ(Pixel(img, 5, 12), kBlack);
    EXPECT_EQ(Pixel(img, 5, 7), kWhite);
    EXPECT_EQ(Pixel(img, 5, 13), kWhite);
    EXPECT_EQ(UndoImages(), 1);
    EXPECT_EQ(line->m_pWrite, nullptr);

    Drag({{10, 25}, {15, 55}}, MK_SHIFT);
    // With Shift a drag to (15, 55) becomes the vertical to (10, 55): dabs on 25 .. 54.
    EXPECT_EQ(Pixel(img, 10, 50), kBlack);
    EXPECT_EQ(Pixel(img, 10, 56), kBlack);
    EXPECT_EQ(Pixel(img, 10, 57), kWhite);
    EXPECT_EQ(Pixel(img, 15, 50), kWhite);
    EXPECT_EQ(UndoImages(), 2);

    // A click without a move lays nothing but still takes its undo image.
    const std::vector<BYTE> before = Bytes(img);
    Drag({{40, 40}, {40, 40}});
    EXPECT_EQ(Bytes(doc->Image()), before);
    EXPECT_EQ(UndoImages(), 3);
}

TEST_F(ShapeWindow, TwoGestureCurvePushesOneUndoImage)
{
    Open(FilledImage(WA_KIND_TRUE, 80, 80, 255));
    CCurveTool* curve = Use<CCurveTool>(3);
    const std::vector<BYTE> before = Bytes(doc->Image());
    // The chord from (10, 30) to (50, 30).
    Drag({{10, 30}, {30, 30}, {50, 30}});
    EXPECT_EQ(curve->m_nPhase, 1);
    EXPECT_EQ(Bytes(doc->Image()), before);   // nothing laid between the gestures
    EXPECT_EQ(UndoImages(), 1);
    EXPECT_NE(curve->m_pWrite, nullptr);      // the stroke stays open
    // A move without the button between the gestures does nothing.
    const POINT free = ViewAt(70, 70);
    qdtest::MouseMove(view->m_hWnd, free.x, free.y, 0);
    // Bent through (30, 10): the arc about (30, 50) passes (30, 50 - 40 / sqrt 2) = (30, 22).
    Drag({{30, 20}, {30, 10}});
    EXPECT_EQ(curve->m_nPhase, 0);
    EXPECT_EQ(UndoImages(), 1);
    WA* img = doc->Image();
    EXPECT_EQ(Pixel(img, 30, 22), kBlack);
    EXPECT_EQ(Pixel(img, 10, 30), kBlack);   // its ends
    EXPECT_EQ(Pixel(img, 49, 30), kBlack);
    EXPECT_EQ(Pixel(img, 30, 30), kWhite);   // not the chord
    EXPECT_EQ(Pixel(img, 30, 12), kWhite);   // nor the control point
    EXPECT_EQ(curve->m_pWrite, nullptr);

    // Another tool chosen between the two gestures: the curve is dropped, nothing laid.
    Drag({{10, 60}, {50, 60}});
    const std::vector<BYTE> open = Bytes(doc->Image());
    EXPECT_EQ(::GetCapture(), view->m_hWnd);
    Use<CLineTool>(3);
    EXPECT_NE(::GetCapture(), view->m_hWnd);
    EXPECT_EQ(Bytes(doc->Image()), open);
    EXPECT_EQ(UndoImages(), 2);
}

TEST_F(ShapeWindow, RubberBandLeavesTheWindowAsItWas)
{
    Open(FilledImage(WA_KIND_TRUE, 60, 60, 255));
    Use<CRectangleTool>(5, "RECT");
    const HWND wnd = view->m_hWnd;
    const qdtest::Pixels before = qdtest::CaptureClient(wnd);
    ASSERT_FALSE(before.empty());
    const POINT a = ViewAt(10, 10), b = ViewAt(40, 30), c = ViewAt(20, 50);
    qdtest::MouseDown(wnd, a.x, a.y);
    qdtest::MouseMove(wnd, b.x, b.y);
    const qdtest::Pixels atB = Shown(wnd);
    EXPECT_FALSE(atB.rgb == before.rgb);   // the band is shown
    qdtest::MouseMove(wnd, c.x, c.y);
    qdtest::MouseMove(wnd, b.x, b.y);
    EXPECT_TRUE(Shown(wnd).rgb == atB.rgb);   // the band to c was erased
    // Released at its start: no shape, and the band is gone.
    qdtest::MouseUp(wnd, a.x, a.y);
    qdtest::PumpUntilIdle();
    EXPECT_TRUE(Shown(wnd).rgb == before.rgb);
    EXPECT_EQ(Pixel(doc->Image(), 10, 20), kWhite);
    EXPECT_EQ(UndoImages(), 1);

    // The line's band: erased by the redraw after the line is laid, which is all the
    // window shows afterwards.
    Use<CLineTool>(1);
    qdtest::MouseDown(wnd, a.x, a.y);
    qdtest::MouseMove(wnd, c.x, c.y);
    qdtest::MouseMove(wnd, b.x, b.y);
    qdtest::MouseUp(wnd, b.x, b.y);
    qdtest::PumpUntilIdle();
    const qdtest::Pixels after = qdtest::CaptureClient(wnd);
    const POINT mid = ViewAt(15, 30);   // on the band to c only
    EXPECT_EQ(after.at(mid.x, mid.y), 0xFFFFFFu);
    EXPECT_EQ(Pixel(doc->Image(), 15, 30), kWhite);
    EXPECT_EQ(Pixel(doc->Image(), 25, 20), kBlack);   // on the line to b

    // The curve's bend: moving the control point away and back shows the same arc.
    Use<CCurveTool>(1);
    const qdtest::Pixels clean = qdtest::CaptureClient(wnd);
    qdtest::MouseDown(wnd, a.x, a.y);
    qdtest::MouseMove(wnd, b.x, b.y);
    qdtest::MouseUp(wnd, b.x, b.y);
    qdtest::MouseDown(wnd, c.x, c.y);
    const qdtest::Pixels arcAtC = Shown(wnd);
    EXPECT_FALSE(arcAtC.rgb == clean.rgb);
    const POINT d = ViewAt(50, 5);
    qdtest::MouseMove(wnd, d.x, d.y);
    EXPECT_FALSE(Shown(wnd).rgb == arcAtC.rgb);
    qdtest::MouseMove(wnd, c.x, c.y);
    EXPECT_TRUE(Shown(wnd).rgb == arcAtC.rgb);
    qdtest::MouseUp(wnd, c.x, c.y);
    qdtest::PumpUntilIdle();
}

TEST_F(ShapeWindow, FillsPerKindAndStyle)
{
    Host().paint = RGB(200, 0, 0);
    Host().paper = RGB(0, 0, 200);
    struct Case {
        int command, style;
        COLORREF centre, edge, corner;
    } cases[] = {
        // Box (10, 10)-(30, 20) with a 3 x 3 brush: edge = the middle of its left side,
        // corner = the box's corner, outside the ellipse.
        {ID_TOOL_RECT, 0, kWhite, RGB(200, 0, 0), RGB(200, 0, 0)},
        {ID_TOOL_RECT, 1, RGB(200, 0, 0), RGB(200, 0, 0), RGB(200, 0, 0)},
        {ID_TOOL_RECT, 2, RGB(0, 0, 200), RGB(200, 0, 0), RGB(200, 0, 0)},
        {ID_TOOL_ELLIPSE, 0, kWhite, RGB(200, 0, 0), kWhite},
        {ID_TOOL_ELLIPSE, 1, RGB(200, 0, 0), RGB(200, 0, 0), kWhite},
        {ID_TOOL_ELLIPSE, 2, RGB(0, 0, 200), RGB(200, 0, 0), kWhite},
    };
    for (const Case& c : cases) {
        Open(FilledImage(WA_KIND_TRUE, 60, 40, 255));
        if (c.command == ID_TOOL_RECT)
            Use<CRectangleTool>(3, "RECT", c.style);
        else
            Use<CEllipseTool>(3, "RECT", c.style);
        Drag({{10, 10}, {20, 15}, {30, 20}});
        WA* img = doc->Image();
        const std::string what = std::to_string(c.command) + " style " + std::to_string(c.style);
        EXPECT_EQ(Pixel(img, 20, 15), c.centre) << what;
        EXPECT_EQ(Pixel(img, 10, 15), c.edge) << what;
        EXPECT_EQ(Pixel(img, 10, 10), c.corner) << what;
        EXPECT_EQ(Pixel(img, 5, 5), kWhite) << what;
        // Style 1 has no outline: nothing outside the box.
        EXPECT_EQ(Pixel(img, 9, 15), c.style == 1 ? kWhite : RGB(200, 0, 0)) << what;
        EXPECT_EQ(UndoImages(), 1) << what;
        EXPECT_EQ(Host().progress.empty(), c.style == 0) << what;
        Host().progress.clear();
        Close();
    }
}

TEST_F(ShapeWindow, RowsOfDabsAndPalettedFill)
{
    // Style 3 with a one-pixel brush: a row of dabs on every row inside the box, one
    // column in from each side; the ellipse keeps them inside itself.
    Open(FilledImage(WA_KIND_TRUE, 100, 100, 255));
    Use<CRectangleTool>(1, "RECT", kStyleBrush);
    Drag({{10, 10}, {50, 50}, {80, 80}});
    WA* img = doc->Image();
    for (POINT p : {POINT{45, 45}, POINT{11, 11}, POINT{79, 79}, POINT{10, 40}})
        EXPECT_EQ(Pixel(img, p.x, p.y), kBlack) << p.x << "," << p.y;
    EXPECT_EQ(Pixel(img, 81, 45), kWhite);
    EXPECT_FALSE(Host().progress.empty());
    Close();
    Open(FilledImage(WA_KIND_TRUE, 100, 100, 255));
    Use<CEllipseTool>(1, "RECT", kStyleBrush);
    Drag({{10, 10}, {50, 50}, {80, 80}});
    img = doc->Image();
    EXPECT_EQ(Pixel(img, 45, 45), kBlack);
    EXPECT_EQ(Pixel(img, 45, 78), kBlack);
    EXPECT_EQ(Pixel(img, 13, 13), kWhite);   // in the box, outside the ellipse
    Close();

    // A paletted image: the fill sets the paint index, and only fully selected pixels.
    Open(FilledImage(WA_KIND_PAL8, 40, 40, 0));
    Host().paintIndex = 7;
    Use<CRectangleTool>(1, "RECT", kStyleForeground);
    QNRect r = {15, 15, 10, 10};
    doc->SetSelection(CreateRectFrg(&r, FALSE));
    doc->UpdateSelectionMask(FALSE);
    Drag({{5, 5}, {20, 20}, {35, 35}});
    img = doc->Image();
    EXPECT_EQ(img->RowBits(20)[20], 7);
    EXPECT_EQ(img->RowBits(10)[10], 0);   // in the box, not in the selection
}

TEST_F(ShapeWindow, EscDuringAFillRestoresTheImageExactly)
{
    for (int command : {ID_TOOL_RECT, ID_TOOL_ELLIPSE, ID_TOOL_POLYGON}) {
        WA* image = FilledImage(WA_KIND_TRUE, 60, 60, 0);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 180; ++x)
                image->RowBits(y)[x] = BYTE(x * 7 + y * 13);
        Open(image);
        const std::vector<BYTE> before = Bytes(doc->Image());
        Host().cancelAt = 5;
        if (command == ID_TOOL_RECT) {
            Use<CRectangleTool>(5, "RECT", kStyleForeground);
            Drag({{10, 10}, {30, 30}, {50, 40}});
        } else if (command == ID_TOOL_ELLIPSE) {
            Use<CEllipseTool>(5, "RECT", kStyleBackground);
            Drag({{10, 10}, {30, 30}, {50, 40}});
        } else {
            Use<CPolygonTool>(5, "RECT", kStyleForeground);
            const HWND wnd = view->m_hWnd;
            for (POINT p : {ViewAt(10, 10), ViewAt(50, 10), ViewAt(30, 50)}) {
                qdtest::MouseDown(wnd, p.x, p.y);
                qdtest::MouseUp(wnd, p.x, p.y);
                qdtest::MouseMove(wnd, p.x + 1, p.y, 0);
            }
            DoubleClick(wnd, ViewAt(30, 50));
            qdtest::PumpUntilIdle();
        }
        const std::string what = std::to_string(command);
        EXPECT_EQ(Bytes(doc->Image()), before) << what;
        ASSERT_GE(Host().progress.size(), 6u) << what;
        EXPECT_EQ(Host().progress[0], -1) << what;   // the box opened, then rows 0..5
        EXPECT_EQ(Host().progress.back(), 5) << what;
        EXPECT_EQ(UndoImages(), 1) << what;
        EXPECT_EQ(static_cast<CBrushTool*>(tool.get())->m_pWrite, nullptr) << what;
        Host().progress.clear();
        Close();
    }
}

TEST_F(ShapeWindow, PolygonByClicksAndDoubleClick)
{
    Open(FilledImage(WA_KIND_TRUE, 60, 60, 255));
    CPolygonTool* poly = Use<CPolygonTool>(1, "RECT", kStyleForeground);
    const HWND wnd = view->m_hWnd;
    const std::vector<POINT> corners = {ViewAt(10, 10), ViewAt(50, 10), ViewAt(50, 50), ViewAt(10, 50)};
    for (const POINT& p : corners) {
        qdtest::MouseMove(wnd, p.x, p.y, 0);   // the last edge follows the pointer
        qdtest::MouseDown(wnd, p.x, p.y);
        qdtest::MouseUp(wnd, p.x, p.y);
    }
    EXPECT_FALSE(poly->m_xs.empty());
    EXPECT_EQ(Pixel(doc->Image(), 30, 30), kWhite);   // nothing laid before the double click
    DoubleClick(wnd, corners.back());
    qdtest::PumpUntilIdle();
    WA* img = doc->Image();
    EXPECT_EQ(Pixel(img, 30, 30), kBlack);   // filled
    EXPECT_EQ(Pixel(img, 10, 30), kBlack);   // outlined (style 1 of the polygon has one)
    EXPECT_EQ(Pixel(img, 30, 50), kBlack);
    EXPECT_EQ(Pixel(img, 55, 30), kWhite);
    EXPECT_TRUE(poly->m_xs.empty());
    EXPECT_EQ(UndoImages(), 1);

    // A double click outside the view's client area lays nothing.
    const std::vector<BYTE> before = Bytes(img);
    qdtest::MouseDown(wnd, corners[0].x, corners[0].y);
    qdtest::MouseUp(wnd, corners[0].x, corners[0].y);
    qdtest::MouseMove(wnd, corners[2].x, corners[2].y, 0);
    DoubleClick(wnd, POINT{-20, -20});
    qdtest::PumpUntilIdle();
    EXPECT_EQ(Bytes(doc->Image()), before);
    EXPECT_TRUE(poly->m_xs.empty());
    EXPECT_EQ(poly->m_pWrite, nullptr);

    // Dragging adds vertices freehand; the release adds none.
    const POINT f0 = ViewAt(5, 5), f1 = ViewAt(8, 6), f2 = ViewAt(12, 9);
    qdtest::MouseDown(wnd, f0.x, f0.y);
    const size_t pressed = poly->m_xs.size();
    qdtest::MouseMove(wnd, f1.x, f1.y);
    qdtest::MouseMove(wnd, f2.x, f2.y);
    EXPECT_EQ(poly->m_xs.size(), pressed + 2);
    qdtest::MouseUp(wnd, f2.x, f2.y);
    EXPECT_EQ(poly->m_xs.size(), pressed + 2);
    EXPECT_EQ(poly->m_xs.back(), f2.x);
    DoubleClick(wnd, f2);
    qdtest::PumpUntilIdle();
    EXPECT_TRUE(poly->m_xs.empty());
    EXPECT_EQ(UndoImages(), 3);   // one per polygon, the discarded one's included
}

TEST_F(ShapeWindow, ImageCommandDuringAnOpenGestureEndsIt)
{
    for (int which = 0; which < 2; ++which) {
        Open(FilledImage(WA_KIND_TRUE, 60, 60, 255));
        CFigureTool* figure;
        const HWND wnd = view->m_hWnd;
        if (which == 0) {
            figure = Use<CCurveTool>(3);
            Drag({{10, 30}, {50, 30}});   // the curve waits for its second gesture
        } else {
            figure = Use<CPolygonTool>(3, "RECT", kStyleForeground);
            const POINT p = ViewAt(10, 10), q = ViewAt(50, 10);
            qdtest::MouseDown(wnd, p.x, p.y);
            qdtest::MouseUp(wnd, p.x, p.y);
            qdtest::MouseMove(wnd, q.x, q.y, 0);
            qdtest::MouseDown(wnd, q.x, q.y);
            qdtest::MouseUp(wnd, q.x, q.y);
        }
        ASSERT_NE(figure->m_pWrite, nullptr);
        qdtest::SendCommand(wnd, ID_NEGATIVE);
        qdtest::PumpUntilIdle();
        const std::string what = which == 0 ? "curve" : "polygon";
        EXPECT_EQ(figure->m_pWrite, nullptr) << what;   // the gesture was ended first
        WA* img = doc->Image();
        ASSERT_NE(img, nullptr) << what;
        EXPECT_EQ(Pixel(img, 30, 45), kBlack) << what;   // the whole image negated
        // The tool goes on with a new figure on the negated image.
        if (which == 0) {
            Host().paint = RGB(200, 0, 0);
            Drag({{10, 5}, {50, 5}});
            Drag({{30, 5}, {30, 1}});
            EXPECT_EQ(Pixel(doc->Image(), 10, 5), RGB(200, 0, 0)) << what;
            EXPECT_EQ(UndoImages(), 3) << what;   // the curve's, the command's, the new curve's
        } else {
            const POINT r = ViewAt(30, 50);
            qdtest::MouseMove(wnd, r.x, r.y, 0);   // nothing open: nothing happens
            DoubleClick(wnd, r);                     // starts a new polygon
            qdtest::PumpUntilIdle();
            DoubleClick(wnd, r);
            qdtest::PumpUntilIdle();
        }
        EXPECT_EQ(figure->m_pWrite, nullptr) << what;
        Close();
    }
}

TEST_F(ShapeWindow, UndoDuringAnOpenFigureEndsItAndGivesBackTheImageBeforeIt)
{
    for (int which = 0; which < 2; ++which) {
        const std::string what = which == 0 ? "curve" : "polygon";
        Open(FilledImage(WA_KIND_TRUE, 60, 60, 255));
        const HWND wnd = view->m_hWnd;
        // A line first: Undo must take back the open figure only, not the line too.
        Use<CLineTool>(3);
        Drag({{5, 55}, {50, 55}});
        const std::vector<BYTE> withLine = Bytes(doc->Image());
        CFigureTool* figure;
        if (which == 0) {
            figure = Use<CCurveTool>(3);
            Drag({{10, 30}, {50, 30}});   // the chord: the curve waits for its bend
        } else {
            figure = Use<CPolygonTool>(3, "RECT", kStyleForeground);
            ClickAt({{10, 10}, {50, 10}});
        }
        ASSERT_NE(figure->m_pWrite, nullptr) << what;
        ASSERT_EQ(::GetCapture(), wnd) << what;
        EXPECT_EQ(UndoImages(), 2) << what;

        qdtest::SendCommand(wnd, ID_EDIT_UNDO);
        qdtest::PumpUntilIdle();
        EXPECT_EQ(figure->m_pWrite, nullptr) << what;   // the stroke was ended first
        EXPECT_EQ(figure->m_pRead, nullptr) << what;
        EXPECT_NE(::GetCapture(), wnd) << what;
        EXPECT_EQ(Bytes(doc->Image()), withLine) << what;
        if (which == 0)
            EXPECT_EQ(static_cast<CCurveTool*>(figure)->m_nPhase, 0);
        else
            EXPECT_TRUE(static_cast<CPolygonTool*>(figure)->m_xs.empty());

        // The next figure is laid whole.
        if (which == 0) {
            Drag({{10, 30}, {50, 30}});
            Drag({{30, 20}, {30, 10}});
            EXPECT_EQ(Pixel(doc->Image(), 30, 22), kBlack) << what;   // on the arc
        } else {
            ClickAt({{10, 10}, {50, 10}, {30, 45}});
            DoubleClick(wnd, ViewAt(30, 45));
            qdtest::PumpUntilIdle();
            EXPECT_EQ(Pixel(doc->Image(), 30, 20), kBlack) << what;   // inside the triangle
        }
        EXPECT_EQ(Pixel(doc->Image(), 20, 55), kBlack) << what;        // the line stays
        EXPECT_EQ(figure->m_pWrite, nullptr) << what;
        EXPECT_NE(::GetCapture(), wnd) << what;
        Close();
    }
}

TEST_F(ShapeWindow, ClosingTheWindowDuringAPolygonEndsIt)
{
    Open(FilledImage(WA_KIND_TRUE, 60, 60, 255));
    CPolygonTool* poly = Use<CPolygonTool>(3, "RECT", kStyleForeground);
    HWND wnd = view->m_hWnd;
    ClickAt({{10, 10}, {50, 10}});
    ASSERT_NE(poly->m_pWrite, nullptr);
    CloseAllWindows();
    view = nullptr;
    doc = nullptr;
    EXPECT_FALSE(::IsWindow(wnd));
    EXPECT_EQ(poly->m_pWrite, nullptr);
    EXPECT_EQ(poly->m_pRead, nullptr);
    EXPECT_TRUE(poly->m_xs.empty());
    EXPECT_EQ(::GetCapture(), nullptr);

    // The same tool lays a polygon in the next window.
    Open(FilledImage(WA_KIND_TRUE, 60, 60, 255));
    view->SetTool(poly);
    wnd = view->m_hWnd;
    ClickAt({{10, 10}, {50, 10}, {30, 45}});
    DoubleClick(wnd, ViewAt(30, 45));
    qdtest::PumpUntilIdle();
    EXPECT_EQ(Pixel(doc->Image(), 30, 20), kBlack);
    EXPECT_EQ(Pixel(doc->Image(), 5, 50), kWhite);
    EXPECT_EQ(UndoImages(), 1);
    EXPECT_EQ(poly->m_pWrite, nullptr);
}

TEST_F(ShapeWindow, PickerTakesColoursFromTheImage)
{
    WA* image = FilledImage(WA_KIND_TRUE, 40, 40, 255);
    BYTE* p = image->RowBits(20) + 10 * 3;
    p[0] = 30, p[1] = 20, p[2] = 10;   // red 10, green 20, blue 30
    Open(image);
    Host().paper = RGB(9, 9, 9);
    Use<CColorPickerTool>(1);
    EXPECT_TRUE(Host().buttons[ID_TOOL_PICKER]);
    const POINT at = ViewAt(10, 20);
    qdtest::MouseDown(view->m_hWnd, at.x, at.y);
    qdtest::MouseUp(view->m_hWnd, at.x, at.y);
    EXPECT_EQ(Host().paint, RGB(10, 20, 30));
    EXPECT_EQ(Host().paper, RGB(9, 9, 9));
    const POINT white = ViewAt(30, 30);
    qdtest::MouseUp(view->m_hWnd, white.x, white.y, 0, true);
    EXPECT_EQ(Host().paper, kWhite);
    EXPECT_EQ(Host().paint, RGB(10, 20, 30));
    EXPECT_EQ(doc->Images().Entry(0), nullptr);   // no undo image
    Close();

    // Paletted: the index, and the colour bar's entry of it.
    WA* pal = FilledImage(WA_KIND_PAL8, 40, 40, 0);
    pal->RowBits(5)[6] = 5;
    Open(pal);
    PALETTEENTRY bar[8] = {};
    for (int i = 0; i < 8; ++i)
        bar[i] = PALETTEENTRY{BYTE(i * 10), BYTE(i * 20), BYTE(i * 30), 0};
    Host().SetBarState(WA_KIND_PAL8, bar, 8, 0, 1);
    Use<CColorPickerTool>(1);
    const POINT q = ViewAt(6, 5);
    qdtest::MouseUp(view->m_hWnd, q.x, q.y, 0, true);
    EXPECT_EQ(Host().paperIndex, 5);
    EXPECT_EQ(Host().paintIndex, 0);
    EXPECT_EQ(Host().paper, RGB(50, 100, 150));
}

TEST_F(ShapeWindow, PenSetsPixelsToThePaintColour)
{
    Open(FilledImage(WA_KIND_TRUE, 40, 40, 255));
    Host().paint = RGB(1, 2, 3);
    Use<CPenTool>(1);
    EXPECT_TRUE(Host().buttons[ID_TOOL_PEN]);
    Drag({{5, 5}, {15, 5}, {15, 10}});
    WA* img = doc->Image();
    for (int x = 5; x <= 15; ++x)
        EXPECT_EQ(Pixel(img, x, 5), RGB(1, 2, 3)) << x;
    EXPECT_EQ(Pixel(img, 15, 9), RGB(1, 2, 3));
    EXPECT_EQ(Pixel(img, 15, 10), kWhite);   // the end of the last move is left out
    EXPECT_EQ(Pixel(img, 5, 6), kWhite);
    Close();

    // Through the "Bricks" paper a paletted image takes the index only where the texel
    // is below 192.
    Open(FilledImage(WA_KIND_PAL8, 64, 20, 0));
    Host().paintIndex = 3;
    Host().profile["PEN/PENPAPER"] = 1;
    Use<CPenTool>(1);
    Drag({{0, 10}, {63, 10}, {63, 11}});
    const brush::ByteView bricks = LoadBitmapBytes(PaperBitmapId(1));
    ASSERT_FALSE(bricks.empty());
    int set = 0;
    for (int x = 0; x < 63; ++x) {
        const int texel = bricks.bits[10 % bricks.height * bricks.stride + x % bricks.width];
        EXPECT_EQ(doc->Image()->RowBits(10)[x], texel < 192 ? 3 : 0) << x;
        set += texel < 192;
    }
    EXPECT_GT(set, 0);
    EXPECT_LT(set, 63);   // the texture shows
    Close();

    // A grey image takes the paint colour's blue.
    Open(FilledImage(WA_KIND_GRAY, 20, 20, 255));
    Host().paint = RGB(0, 0, 200);
    Host().profile["PEN/PENPAPER"] = 99;   // out of range: brought back to the last paper
    CPenTool* pen = Use<CPenTool>(1);
    EXPECT_EQ(pen->m_nPaper, brush::kPapers - 1);
    pen->m_nPaper = 0;   // the plain paper, so that the dab is the blue itself
    Drag({{3, 3}, {3, 3}});
    EXPECT_EQ(doc->Image()->RowBits(3)[3], 200);
}

}  // namespace
