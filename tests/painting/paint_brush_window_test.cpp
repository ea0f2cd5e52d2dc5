// The paint brush in a real image view: press, move and release sent as window messages
// paint the expected pixels through the selection, take one undo snapshot, and Undo
// brings the image back; settings and pen pressure from outside are clamped.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "image_helpers.h"
#include "dravel_res.h"
#include "paint_brush_tool.h"
#include "painthost.h"
#include "qdtest.h"

namespace {

WA* WhiteImage(int w, int h)
{
    return FilledTrueImage(w, h, 255);
}

COLORREF Pixel(WA* image, int x, int y)
{
    return TruePixel(image, x, y);
}

class PaintBrushWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        Host().profile.clear();
        Host().pressure = 255;
        Host().edge = 0;
        Host().paint = RGB(0, 0, 0);
    }
    void TearDown() override
    {
        if (view)
            view->SetTool(nullptr);
        tool.reset();
        CloseAllWindows();
    }
    void Open(int w, int h)
    {
        doc = OpenImageWindow(WhiteImage(w, h), 300, 300);
        ASSERT_NE(doc, nullptr);
        view = ViewOf(doc);
        ASSERT_NE(view, nullptr);
    }
    void MakeTool(int size, int type = 0, int edge = 0)
    {
        Host().profile["PAINTBRUSH/BRUSHSIZE"] = size;
        Host().profile["PAINTBRUSH/BRUSHTYPE"] = type;
        Host().profile["PAINTBRUSH/BRUSHEDGE"] = edge;
        tool = std::make_unique<CPaintBrushTool>("PAINTBRUSH", ID_TOOL_BRUSH, 10);
        view->SetTool(tool.get());
    }
    POINT ViewAt(int x, int y) { return ViewPointOf(view, x, y); }
    // A stroke along image points, as the user drags it.
    void Stroke(const std::vector<POINT>& imagePoints) { StrokeInView(view, imagePoints); }

    CZenborDoc* doc = nullptr;
    CZenborView* view = nullptr;
    std::unique_ptr<CPaintBrushTool> tool;
};

TEST_F(PaintBrushWindow, StrokePaintsTakesOneSnapshotAndUndoes)
{
    Open(60, 40);
    MakeTool(5);
    EXPECT_TRUE(Host().buttons[ID_TOOL_BRUSH]);
    ASSERT_EQ(doc->Images().Entry(0), nullptr);
    Stroke({{10, 20}, {20, 20}, {30, 20}});

    // Dabs at 10..29 (the end point of the last move is not part of the line), 5 x 5 each.
    struct Expect {
        int x, y;
        COLORREF c;
    } table[] = {
        {8, 20, RGB(0, 0, 0)},  {10, 18, RGB(0, 0, 0)}, {20, 22, RGB(0, 0, 0)},
        {31, 20, RGB(0, 0, 0)}, {7, 20, RGB(255, 255, 255)}, {32, 20, RGB(255, 255, 255)},
        {20, 23, RGB(255, 255, 255)}, {20, 17, RGB(255, 255, 255)}, {0, 0, RGB(255, 255, 255)},
    };
    for (const Expect& e : table)
        EXPECT_EQ(Pixel(doc->Image(), e.x, e.y), e.c) << e.x << "," << e.y;
    ASSERT_NE(doc->Images().Entry(0), nullptr);
    EXPECT_EQ(doc->Images().Entry(1), nullptr);   // exactly one snapshot
    EXPECT_EQ(Pixel(doc->Images().Entry(0), 20, 20), RGB(255, 255, 255));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(tool->m_pWrite, nullptr);   // accessors closed at the release
    EXPECT_EQ(tool->m_pDabBuffer, nullptr);

    // The view shows the stroke: its dab rectangles were redrawn from the image.
    const POINT onStroke = ViewAt(20, 20), offStroke = ViewAt(20, 30);
    qdtest::Pixels shown = qdtest::CaptureClient(view->m_hWnd);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.at(onStroke.x, onStroke.y), 0x000000u);
    EXPECT_EQ(shown.at(offStroke.x, offStroke.y), 0xFFFFFFu);

    qdtest::SendCommand(view->m_hWnd, ID_EDIT_UNDO);
    qdtest::PumpUntilIdle();
    for (const Expect& e : table)
        EXPECT_EQ(Pixel(doc->Image(), e.x, e.y), RGB(255, 255, 255)) << e.x << "," << e.y;
}

TEST_F(PaintBrushWindow, InvertedEllipsePaintsOnlyOutside)
{
    for (int edge : {0, 10}) {
        Open(100, 100);
        Host().edge = edge;
        QNRect r = {20, 20, 60, 60};
        doc->SetSelection(CreateEllipticFrg(&r, TRUE));
        doc->UpdateSelectionMask(FALSE);
        MakeTool(99);
        Stroke({{10, 50}, {50, 50}, {90, 50}});
        WA* img = doc->Image();
        EXPECT_EQ(Pixel(img, 50, 50), RGB(255, 255, 255)) << "edge " << edge;   // inside: untouched
        EXPECT_EQ(Pixel(img, 50, 35), RGB(255, 255, 255)) << "edge " << edge;
        EXPECT_EQ(Pixel(img, 5, 50), RGB(0, 0, 0)) << "edge " << edge;          // outside the rectangle
        EXPECT_EQ(Pixel(img, 50, 95), RGB(0, 0, 0)) << "edge " << edge;
        // Inside the ellipse's rectangle but outside the ellipse.
        if (edge == 0)
            EXPECT_EQ(Pixel(img, 21, 21), RGB(0, 0, 0));
        else
            EXPECT_LT(GetRValue(Pixel(img, 21, 21)), 128);
        view->SetTool(nullptr);
        tool.reset();
        CloseAllWindows();
    }
}

TEST_F(PaintBrushWindow, SettingsFromOutsideAreClamped)
{
    Open(40, 40);
    Host().profile["PAINTBRUSH/BRUSHSIZE"] = -7;
    Host().profile["PAINTBRUSH/BRUSHEDGE"] = 100000;
    Host().profile["PAINTBRUSH/BRUSHTYPE"] = 9999;
    Host().profile["PAINTBRUSH/BRUSHPAPER"] = -3;
    Host().profile["PAINTBRUSH/ANGLE"] = -30;
    Host().profile["PAINTBRUSH/ANGLEVAR"] = 40;
    tool = std::make_unique<CPaintBrushTool>("PAINTBRUSH", ID_TOOL_BRUSH, 10);
    view->SetTool(tool.get());
    EXPECT_EQ(tool->m_brush.size, 1);
    EXPECT_EQ(tool->m_brush.edge, 99);
    EXPECT_EQ(tool->m_brush.type, 15);
    EXPECT_EQ(tool->m_brush.paper, 0);
    EXPECT_EQ(tool->m_brush.angle, 330);
    EXPECT_EQ(tool->m_brush.angleVar, 2);
    // A pane may write anything; the press brings it back into range before the dab is built.
    tool->m_brush.size = 100000;
    Stroke({{20, 20}, {25, 20}});
    EXPECT_EQ(tool->m_brush.size, 99);
    view->SetTool(nullptr);
    tool.reset();
    EXPECT_EQ(Host().profile["PAINTBRUSH/BRUSHSIZE"], 99);
    EXPECT_EQ(Host().profile["PAINTBRUSH/BRUSHEDGE"], 99);
    EXPECT_FALSE(Host().buttons[ID_TOOL_BRUSH]);
}

TEST_F(PaintBrushWindow, PenPressureClamped)
{
    struct Case {
        int pressure;
        BYTE expect;   // red of the painted pixel, paint black on white
    } cases[] = {{1000, 0}, {255, 0}, {-5, 255}, {0, 255}, {128, 127}};
    for (const Case& c : cases) {
        Open(20, 20);
        Host().pressure = c.pressure;
        MakeTool(3);
        Stroke({{10, 10}, {10, 10}});
        EXPECT_EQ(GetRValue(Pixel(doc->Image(), 10, 10)), c.expect) << "pressure " << c.pressure;
        view->SetTool(nullptr);
        tool.reset();
        CloseAllWindows();
    }
}

TEST_F(PaintBrushWindow, StrokeDirectionAngleSkipsThePressDab)
{
    Open(60, 40);
    MakeTool(9);
    tool->m_brush.angleVar = 1;
    Stroke({{30, 20}, {30, 20}});
    EXPECT_EQ(Pixel(doc->Image(), 30, 20), RGB(255, 255, 255));   // the press alone paints nothing
    Stroke({{10, 20}, {40, 20}});
    EXPECT_EQ(Pixel(doc->Image(), 25, 20), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(doc->Image(), 7, 20), RGB(0, 0, 0));          // the dab at 11
    EXPECT_EQ(Pixel(doc->Image(), 6, 20), RGB(255, 255, 255));    // the press dab at 10 is skipped
}

TEST_F(PaintBrushWindow, PalettedImageGetsThePaintIndex)
{
    WA* image = NewImageFromBits(WA_KIND_PAL8, 30, 30, nullptr);
    ASSERT_NE(image, nullptr);
    for (int y = 0; y < 30; ++y)
        memset(image->RowBits(y), 1, size_t(image->m_nBytesPerRow));
    doc = OpenImageWindow(image, 300, 300);
    ASSERT_NE(doc, nullptr);
    view = ViewOf(doc);
    Host().paintIndex = 7;
    MakeTool(5);
    Stroke({{15, 15}, {15, 15}});
    Host().paintIndex = -1;
    EXPECT_EQ(doc->Image()->RowBits(15)[15], 7);
    EXPECT_EQ(doc->Image()->RowBits(15)[13], 7);
    EXPECT_EQ(doc->Image()->RowBits(15)[18], 1);
}

struct OpenMenu {
    int items = -1;
    std::string first;
};
OpenMenu g_menu;

// Looks at the popup menu the right-click opened and closes it, as a user would.
void CALLBACK CloseOpenMenu(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND popup = FindWindowA("#32768", nullptr);
    if (!popup || !IsWindowVisible(popup))
        return;
    HMENU menu = HMENU(SendMessageA(popup, MN_GETHMENU, 0, 0));
    g_menu.items = GetMenuItemCount(menu);
    char text[64] = "";
    GetMenuStringA(menu, 0, text, sizeof text, MF_BYPOSITION);
    g_menu.first = text;
    KillTimer(nullptr, id);
    EndMenu();
}

TEST_F(PaintBrushWindow, RightClickShowsTheImageMenu)
{
    Open(40, 40);
    MakeTool(5);
    g_menu = OpenMenu();
    UINT_PTR timer = SetTimer(nullptr, 0, 50, CloseOpenMenu);
    POINT screen = ViewAt(20, 20);
    ClientToScreen(view->m_hWnd, &screen);
    SendMessageA(view->m_hWnd, WM_CONTEXTMENU, WPARAM(view->m_hWnd), MAKELPARAM(screen.x, screen.y));
    KillTimer(nullptr, timer);
    EXPECT_EQ(g_menu.items, 16);
    EXPECT_EQ(g_menu.first, "&Undo\tCtrl+Z");
}

TEST(BrushResources, EveryShapeAndPaperLoads)
{
    Host();   // the host's settings, not the program's
    for (int type = 6; type < brush::kBrushTypes; ++type) {
        brush::ByteView v = LoadBitmapBytes(ShapeBitmapId(type));
        EXPECT_EQ(v.width, 32) << type;
        EXPECT_EQ(v.height, 32) << type;
    }
    for (int paper = 1; paper < brush::kPapers; ++paper) {
        brush::ByteView v = LoadBitmapBytes(PaperBitmapId(paper));
        ASSERT_FALSE(v.empty()) << paper;
        EXPECT_GE(v.width, 8) << paper;
        EXPECT_LE(v.height, 256) << paper;
    }
    EXPECT_TRUE(LoadBitmapBytes(PaperBitmapId(0)).empty());
    CPaintBrushTool tool("PAINTBRUSH", ID_TOOL_CLONE, 5);
    EXPECT_NE(tool.m_hCursor, nullptr);
    EXPECT_TRUE(tool.OnSetCursor(nullptr, HTCLIENT, WM_MOUSEMOVE));
    EXPECT_TRUE(LoadBitmapBytes(ShapeBitmapId(5)).empty());
}

TEST_F(PaintBrushWindow, LatticePaperLeavesItsLinesUnpainted)
{
    Open(40, 40);
    MakeTool(30);
    tool->m_brush.paper = 8;   // "Lattice": lines every 8 pixels where nothing is painted
    Stroke({{20, 20}, {20, 20}});
    WA* img = doc->Image();
    EXPECT_EQ(Pixel(img, 16, 16), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(img, 17, 19), RGB(0, 0, 0));
}

// Reserves address space in blocks down to `minBlock` bytes until no block that large can
// be had, and keeps it until released; smaller allocations still work.
class AddressSpaceFiller {
public:
    explicit AddressSpaceFiller(size_t minBlock)
    {
        for (size_t size = size_t(1) << 30; size >= minBlock;) {
            if (void* p = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS))
                blocks_.push_back(p);
            else
                size /= 2;
        }
    }
    ~AddressSpaceFiller() { Release(); }
    void Release()
    {
        for (void* p : blocks_)
            VirtualFree(p, 0, MEM_RELEASE);
        blocks_.clear();
    }
    size_t count() const { return blocks_.size(); }

private:
    std::vector<void*> blocks_;
};

// A large image in a 32-bit process whose address space is nearly full: the press cannot
// take its undo copy, so the user gets the out-of-memory warning and the image, the undo
// ring and the modified flag stay as they were; with the memory back the same stroke paints.
TEST_F(PaintBrushWindow, UndoCopyThatDoesNotFitIsReported)
{
    if (sizeof(void*) != 4)
        GTEST_SKIP() << "only a 32-bit process runs out of address space";
    const int w = 8000, h = 6000;   // 144 MB of pixels
    Open(w, h);
    MakeTool(5);
    doc->SetModifiedFlag(FALSE);
    const POINT at{w / 2, h / 2};
    // The view shows the whole image in 300 pixels, so the stroke's points fall on one view
    // pixel: the pixel painted is the one under that view pixel.
    POINT painted;
    ViewPointToImage(ViewAt(at.x, at.y), &painted, view);
    {
        AddressSpaceFiller filler(64u << 20);
        ASSERT_GT(filler.count(), 0u);
        qdtest::ModalAnswerer boxes;
        boxes.Answer(IDOK);
        Stroke({at, {at.x + 10, at.y}, {at.x + 20, at.y}});
        filler.Release();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].caption, "QN Vazuduv v.2.0: Warning");
        EXPECT_EQ(boxes.shown()[0].text, "No memory to complete this operation!");
    }
    EXPECT_EQ(Pixel(doc->Image(), painted.x, painted.y), RGB(255, 255, 255));
    EXPECT_EQ(doc->Images().Entry(0), nullptr);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(tool->m_pWrite, nullptr);

    qdtest::ModalAnswerer none;
    Stroke({at, {at.x + 10, at.y}, {at.x + 20, at.y}});
    EXPECT_TRUE(none.shown().empty());
    EXPECT_EQ(Pixel(doc->Image(), painted.x, painted.y), RGB(0, 0, 0));
    EXPECT_NE(doc->Images().Entry(0), nullptr);
}

}  // namespace
