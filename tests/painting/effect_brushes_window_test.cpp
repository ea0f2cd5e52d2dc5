// The water brush, the sharpening and smoothing brushes and the clone tool in a real image
// view: strokes sent as window messages change the expected pixels as one undo step, the
// refusals show their texts and leave the undo ring alone, settings from outside and typed
// values are kept to the panes' ranges, and the clone's cross-hair leaves no trace.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clone_tool.h"
#include "dravel_res.h"
#include "filter_brush_tool.h"
#include "image_helpers.h"
#include "painthost.h"
#include "qdtest.h"
#include "water_tool.h"

namespace {

const char kPalettedText[] =
    "Sorry, but this tool can't work with paletted images.\nUse Image-Convert commands to convert images to "
    "grayscale or truecolor type.\n(Truecolor prefered)";

// A truecolor image whose pixel (x, y) (rows counted upward) is fn(x, y) as 0xRRGGBB.
template <class Fn>
WA* TrueImage(int w, int h, Fn fn)
{
    WA* image = NewImageFromBits(WA_KIND_TRUE, w, h, nullptr);
    for (int y = 0; image && y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned c = fn(x, y);
            BYTE* p = image->RowBits(y) + x * 3;
            p[0] = BYTE(c), p[1] = BYTE(c >> 8), p[2] = BYTE(c >> 16);
        }
    return image;
}

WA* PalettedImage(int w, int h, BYTE index, BYTE red = 0)
{
    WA* image = NewImageFromBits(WA_KIND_PAL8, w, h, nullptr);
    for (int y = 0; image && y < h; ++y)
        memset(image->RowBits(y), index, size_t(image->m_nBytesPerRow));
    if (image && red) {
        PALETTEENTRY e = {red, 0, 0, 0};
        image->SetPaletteEntries(3, 1, &e);
    }
    return image;
}

unsigned Pixel(WA* image, int x, int y)
{
    const BYTE* p = image->RowBits(y) + x * 3;
    return unsigned(p[2]) << 16 | unsigned(p[1]) << 8 | p[0];
}

void SetShift(bool down)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

// The filter tools seen from the brushes: created, run and deleted, each run inverting the
// pixels of the image inside the ellipse inscribed in its rectangle.
struct FilterSpy : CHostServices {
    int created = 0, deleted = 0, runs = 0;
    std::vector<std::string> names, texts, formats;
    std::vector<RECT> rects;
    int token = 0;
    void* CreateNamedTool(const char* name) override
    {
        ++created;
        names.push_back(name);
        return &token;
    }
    void DeleteNamedTool(void* tool) override
    {
        if (tool == &token)
            ++deleted;
    }
    BOOL RunNamedToolInEllipse(void* tool, WA* image, const char* text, const char* format, const RECT& r,
                               int) override
    {
        if (tool != &token || !image)
            return FALSE;
        ++runs;
        texts.push_back(text);
        formats.push_back(format);
        rects.push_back(r);
        const int w = r.right - r.left, h = r.bottom - r.top;
        const int bytes = image->m_nKind == WA_KIND_TRUE ? 3 : 1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double u = (2.0 * x + 1 - w) / w, v = (2.0 * y + 1 - h) / h;
                if (u * u + v * v > 1.0)
                    continue;
                BYTE* p = image->RowBits(r.top + y) + (r.left + x) * bytes;
                for (int c = 0; c < bytes; ++c)
                    p[c] = BYTE(255 - p[c]);
            }
        return TRUE;
    }
};

class EffectBrushes : public ::testing::Test {
protected:
    void SetUp() override
    {
        Host().profile.clear();
        Host().pressure = 255;
        Host().edge = 0;
        Host().level = 2;
        SetShift(false);
    }
    void TearDown() override
    {
        SetShift(false);
        for (CZenborView* v : views)
            v->SetTool(nullptr);
        tool.reset();
        SetToolServices(&Host());
        CloseAllWindows();
    }
    CZenborDoc* Open(WA* image)
    {
        CZenborDoc* d = OpenImageWindow(image, 300, 300);
        EXPECT_NE(d, nullptr);
        if (!d)
            return nullptr;
        views.push_back(ViewOf(d));
        if (!doc) {
            doc = d;
            view = views.back();
        }
        return d;
    }
    template <class T>
    T* Use(std::unique_ptr<T> t)
    {
        T* raw = t.get();
        tool = std::move(t);
        for (CZenborView* v : views)
            v->SetTool(raw);
        return raw;
    }
    static POINT ViewAt(CZenborView* v, int x, int y)
    {
        POINT p;
        ImagePointToView(POINT{x, y}, &p, v);
        return p;
    }
    void Stroke(const std::vector<POINT>& imagePoints, CZenborView* in = nullptr)
    {
        in = in ? in : view;
        std::vector<POINT> path;
        for (size_t i = 1; i < imagePoints.size(); ++i)
            path.push_back(ViewAt(in, imagePoints[i].x, imagePoints[i].y));
        qdtest::Drag(in->m_hWnd, ViewAt(in, imagePoints[0].x, imagePoints[0].y), path);
        qdtest::PumpUntilIdle();
    }
    void ShiftClick(int x, int y, CZenborView* in = nullptr)
    {
        in = in ? in : view;
        SetShift(true);
        const POINT p = ViewAt(in, x, y);
        qdtest::MouseDown(in->m_hWnd, p.x, p.y);
        qdtest::MouseUp(in->m_hWnd, p.x, p.y);
        SetShift(false);
        qdtest::PumpUntilIdle();
    }
    // The tool goes before services set up by the test body do.
    void Finish()
    {
        for (CZenborView* v : views)
            v->SetTool(nullptr);
        tool.reset();
        SetToolServices(&Host());
    }
    // Exactly one undo step was taken.
    void ExpectOneUndoStep(CZenborDoc* d)
    {
        EXPECT_NE(d->Images().Entry(0), nullptr);
        EXPECT_EQ(d->Images().Entry(1), nullptr);
    }

    CZenborDoc* doc = nullptr;
    CZenborView* view = nullptr;
    std::vector<CZenborView*> views;
    std::unique_ptr<CSelect> tool;
};

// ---- water brush ----------------------------------------------------------------------

TEST_F(EffectBrushes, WaterDropCarriesColourIntoTheWhiteAsOneUndoStep)
{
    Open(TrueImage(80, 40, [](int x, int) { return x < 30 ? 0x000000u : 0xFFFFFFu; }));
    Host().profile["WATERBRUSH/BRUSHSIZE"] = 10;
    Host().profile["WATERBRUSH/BRUSHEDGE"] = 3;
    auto* water = Use(std::make_unique<CWaterBrushTool>());
    EXPECT_TRUE(Host().buttons[ID_TOOL_WATER]);
    Stroke({{24, 20}, {32, 20}, {40, 20}, {48, 20}});
    // Black carried into the white part, fading along the stroke; nothing off the stroke.
    const unsigned carried = Pixel(doc->Image(), 36, 20) & 0xFF;
    EXPECT_LT(carried, 200u);
    EXPECT_LT(Pixel(doc->Image(), 33, 20) & 0xFF, Pixel(doc->Image(), 50, 20) & 0xFF);
    EXPECT_EQ(Pixel(doc->Image(), 70, 20), 0xFFFFFFu);
    EXPECT_EQ(Pixel(doc->Image(), 40, 33), 0xFFFFFFu);
    ExpectOneUndoStep(doc);
    EXPECT_EQ(water->m_pWeights, nullptr);
    EXPECT_EQ(water->m_pWrite, nullptr);
    qdtest::SendCommand(view->m_hWnd, ID_EDIT_UNDO);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(Pixel(doc->Image(), 36, 20), 0xFFFFFFu);
}

// A 1-pixel drop pressed on black (x 10) and moved a pixel at a time into grey 90 (each move
// lays its dabs up to the pixel before the pointer): the press point is picked up once, so
// x 11 takes black and x 12 the average of black and the grey picked up at 11,
// (0 + 90) / 2 = 45 (with the press point picked up twice, (0 + 0 + 90) / 3 = 30).
TEST_F(EffectBrushes, WaterDropPicksUpThePressPointOnce)
{
    Open(TrueImage(40, 30, [](int x, int) { return x <= 10 ? 0x000000u : 0x5A5A5Au; }));
    Host().profile["WATERBRUSH/BRUSHSIZE"] = 1;
    Host().profile["WATERBRUSH/BRUSHEDGE"] = 5;
    Use(std::make_unique<CWaterBrushTool>());
    Stroke({{10, 15}, {11, 15}, {12, 15}, {13, 15}});
    EXPECT_EQ(Pixel(doc->Image(), 10, 15), 0x000000u);
    EXPECT_EQ(Pixel(doc->Image(), 11, 15), 0x000000u);
    EXPECT_EQ(Pixel(doc->Image(), 12, 15), 0x2D2D2Du);
    EXPECT_EQ(Pixel(doc->Image(), 13, 15), 0x5A5A5Au);
}

TEST_F(EffectBrushes, SmearPushesTheRampAlongTheStroke)
{
    Open(TrueImage(80, 40, [](int x, int) { return unsigned(3 * x) * 0x010101u; }));
    Host().profile["WATERBRUSH/BRUSHSIZE"] = 10;
    Host().profile["WATERBRUSH/BRUSHEDGE"] = 5;
    Host().profile["WATERBRUSH/WATERTO"] = 1;
    auto* water = Use(std::make_unique<CWaterBrushTool>());
    Stroke({{20, 20}, {30, 20}, {40, 20}, {50, 20}});
    // Toward larger x the darker pixels from the left are pushed over the lighter ones.
    for (int x : {30, 35, 40})
        EXPECT_LT(Pixel(doc->Image(), x, 20) & 0xFF, unsigned(3 * x)) << x;
    EXPECT_EQ(Pixel(doc->Image(), 70, 20) & 0xFF, 210u);
    EXPECT_EQ(Pixel(doc->Image(), 35, 30) & 0xFF, 105u);
    ExpectOneUndoStep(doc);
    EXPECT_EQ(water->m_pSmearImage, nullptr);
    EXPECT_EQ(water->m_pAcross, nullptr);
    EXPECT_EQ(water->m_nSpacingDivisor, 5);
}

TEST_F(EffectBrushes, WaterRefusesPalettedImagesWithoutAnUndoStep)
{
    Open(PalettedImage(30, 30, 1));
    for (int type : {0, 1}) {
        Host().profile["WATERBRUSH/WATERTO"] = type;
        Use(std::make_unique<CWaterBrushTool>());
        qdtest::ModalAnswerer boxes;
        boxes.Answer(IDOK);
        Stroke({{15, 15}, {20, 15}});
        ASSERT_EQ(boxes.shown().size(), 1u) << type;
        EXPECT_EQ(boxes.TextOf(0), kPalettedText);
        EXPECT_EQ(doc->Images().Entry(0), nullptr);
        EXPECT_FALSE(doc->IsModified());
    }
}

TEST_F(EffectBrushes, WaterValuesAreKeptToThePaneRanges)
{
    Open(TrueImage(40, 40, [](int, int) { return 0xFFFFFFu; }));
    Host().profile["WATERBRUSH/BRUSHSIZE"] = 65536;
    Host().profile["WATERBRUSH/BRUSHEDGE"] = -3;
    Host().profile["WATERBRUSH/WATERTO"] = 9;
    auto* water = Use(std::make_unique<CWaterBrushTool>());
    EXPECT_EQ(water->m_water.size, 99);
    EXPECT_EQ(water->m_water.strength, 1);
    EXPECT_EQ(water->m_water.type, 1);
    // Typed into the professional pane: size 1..99, strength 1..10.
    ASSERT_NE(Host().pane, nullptr);
    ASSERT_EQ(Host().paneTemplate, IDD_WATER_PRO);
    struct Case {
        int id;
        const char* text;
        int size, strength;
    } cases[] = {
        {IDC_BRUSH_SIZE_EDIT, "65536", 99, 1}, {IDC_BRUSH_SIZE_EDIT, "0", 1, 1},
        {IDC_BRUSH_SIZE_EDIT, "37", 37, 1},    {IDC_BRUSH_EDGE_EDIT, "50", 37, 10},
        {IDC_BRUSH_EDGE_EDIT, "0", 37, 1},     {IDC_BRUSH_EDGE_EDIT, "4", 37, 4},
    };
    for (const Case& c : cases) {
        Host().pane->SetDlgItemText(c.id, c.text);
        qdtest::PumpUntilIdle();
        EXPECT_EQ(water->m_water.size, c.size) << c.text;
        EXPECT_EQ(water->m_water.strength, c.strength) << c.text;
    }
    Use(std::unique_ptr<CSelect>());
    EXPECT_EQ(Host().profile["WATERBRUSH/BRUSHSIZE"], 37);
    EXPECT_EQ(Host().profile["WATERBRUSH/BRUSHEDGE"], 4);
    EXPECT_FALSE(Host().buttons[ID_TOOL_WATER]);
}

// Cloning from another image whose window closes in the middle of a stroke: the stroke
// goes on from the image the tool still holds; the next press drops the source.
TEST_F(EffectBrushes, CloneSourceWindowClosingMidStroke)
{
    CZenborDoc* source = Open(TrueImage(60, 40, [](int, int) { return 0x00FF00u; }));
    CZenborDoc* target = Open(TrueImage(60, 40, [](int, int) { return 0xFFFFFFu; }));
    ASSERT_TRUE(source && target);
    Host().profile["CLONE/BRUSHSIZE"] = 5;
    auto* clone = Use(std::make_unique<CCloneTool>());
    CZenborView* sourceView = views[0];
    CZenborView* targetView = views[1];
    ShiftClick(20, 20, sourceView);
    const POINT press = ViewAt(targetView, 20, 20), move = ViewAt(targetView, 30, 20);
    qdtest::MouseDown(targetView->m_hWnd, press.x, press.y);
    qdtest::PumpUntilIdle();
    sourceView->SetTool(nullptr);
    ::SendMessageA(::GetParent(sourceView->m_hWnd), WM_CLOSE, 0, 0);
    qdtest::PumpUntilIdle();
    views.erase(views.begin());
    qdtest::MouseMove(targetView->m_hWnd, move.x, move.y);
    qdtest::MouseUp(targetView->m_hWnd, move.x, move.y);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(Pixel(target->Image(), 25, 20), 0x00FF00u);
    EXPECT_EQ(clone->m_pWrite, nullptr);
    Stroke({{40, 20}, {45, 20}}, targetView);
    EXPECT_EQ(clone->m_bSourceSet, 0);
    EXPECT_EQ(Pixel(target->Image(), 42, 20), 0xFFFFFFu);
}

// What each level's pane does to the stored values when it opens, and the clone's style.
TEST_F(EffectBrushes, PanesOfTheLevelsSetTheirFixedValues)
{
    Open(TrueImage(20, 20, [](int, int) { return 0u; }));
    struct Case {
        int level, size, strength, type;   // stored
        int paneTemplate, wantSize, wantStrength, wantType;
    } cases[] = {
        {0, 37, 8, 1, IDD_WATER_SIZE, 30, 3, 0},    // simple: water drop, strength 3
        {1, 55, 8, 1, IDD_WATER_TYPE, 50, 3, 1},    // intermediate: the type stays
        {2, 55, 8, 1, IDD_WATER_PRO, 55, 8, 1},
    };
    for (const Case& c : cases) {
        Host().level = c.level;
        Host().profile["WATERBRUSH/BRUSHSIZE"] = c.size;
        Host().profile["WATERBRUSH/BRUSHEDGE"] = c.strength;
        Host().profile["WATERBRUSH/WATERTO"] = c.type;
        auto* water = Use(std::make_unique<CWaterBrushTool>());
        EXPECT_EQ(Host().paneTemplate, c.paneTemplate) << c.level;
        EXPECT_EQ(water->m_water.size, c.wantSize) << c.level;
        EXPECT_EQ(water->m_water.strength, c.wantStrength) << c.level;
        EXPECT_EQ(water->m_water.type, c.wantType) << c.level;
        Use(std::unique_ptr<CSelect>());
    }
    // The clone: "Common" at level 1 whatever was stored; at level 2 the style list sets it.
    Host().profile["CLONE/STYLE"] = 1;
    Host().level = 1;
    auto* clone = Use(std::make_unique<CCloneTool>());
    EXPECT_EQ(Host().paneTemplate, IDD_CLONE_TYPE);
    EXPECT_EQ(clone->m_nStyle, 0);
    Use(std::unique_ptr<CSelect>());
    EXPECT_EQ(Host().profile["CLONE/STYLE"], 0);
    Host().level = 2;
    clone = Use(std::make_unique<CCloneTool>());
    ASSERT_EQ(Host().paneTemplate, IDD_CLONE_PRO);
    HWND list = GetDlgItem(Host().pane->m_hWnd, IDC_CLONE_STYLE);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), 2);
    const char* const styles[] = {"Common", "Artistic"};
    for (int i = 0; i < 2; ++i) {
        char text[32] = "";
        SendMessageA(list, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        EXPECT_STREQ(text, styles[i]);
    }
    SendMessageA(list, CB_SETCURSEL, 1, 0);
    SendMessageA(Host().pane->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_CLONE_STYLE, CBN_SELCHANGE), LPARAM(list));
    EXPECT_EQ(clone->m_nStyle, 1);
}

// A style from the settings file outside the list reads as the nearest item, which the
// professional pane then shows selected.
TEST_F(EffectBrushes, CloneStyleFromOutsideIsKeptToTheList)
{
    Open(TrueImage(20, 20, [](int, int) { return 0u; }));
    const int cases[][2] = {{7, 1}, {-3, 0}, {1, 1}};
    for (const auto& c : cases) {
        Host().profile["CLONE/STYLE"] = c[0];
        auto* clone = Use(std::make_unique<CCloneTool>());
        EXPECT_EQ(clone->m_nStyle, c[1]) << c[0];
        ASSERT_EQ(Host().paneTemplate, IDD_CLONE_PRO);
        EXPECT_EQ(Host().pane->SendDlgItemMessage(IDC_CLONE_STYLE, CB_GETCURSEL), c[1]) << c[0];
        Use(std::unique_ptr<CSelect>());
        EXPECT_EQ(Host().profile["CLONE/STYLE"], c[1]) << c[0];
    }
}

// ---- sharpening and smoothing brushes ---------------------------------------------------

// Two dabs (the press at 20 and one at 21; the line's end point takes none): the sharpening brush filters the image of the
// press each time, the smoothing brush the live image, so where both dabs' circles meet
// the spy's inversion shows once or cancels out.
TEST_F(EffectBrushes, SharpenAndSmoothFilterEachDabThroughOneToolPerStroke)
{
    struct Case {
        bool smooth;
        int more;
        const char* name;
        const char* text;
        unsigned overlap;   // pixel (20, 20), in both circles
    } cases[] = {
        {false, 0, "sharp_filt", "3,3,0,0", 155},
        {false, 1, "heavysharp_filt", "3,3,0,0", 155},
        {true, 0, "smooth_simp", "3,3,0,0", 100},
        {true, 1, "smooth_simp", "9,9,0,0", 100},
    };
    for (const Case& c : cases) {
        FilterSpy spy;
        spy.profile[c.smooth ? "SMOOTH/BRUSHSIZE" : "SHARP/BRUSHSIZE"] = 9;
        spy.profile[c.smooth ? "SMOOTH/HEAVY" : "SHARP/HEAVY"] = c.more;
        SetToolServices(&spy);
        Open(TrueImage(60, 40, [](int, int) { return 0x646464u; }));
        if (c.smooth)
            Use(std::make_unique<CSmoothTool>());
        else
            Use(std::make_unique<CSharpenTool>());
        Stroke({{20, 20}, {22, 20}});
        EXPECT_EQ(spy.created, 1) << c.name;
        EXPECT_EQ(spy.deleted, 1) << c.name;
        ASSERT_EQ(spy.runs, 2) << c.name;
        EXPECT_EQ(spy.names[0], c.name);
        EXPECT_EQ(spy.texts[1], c.text);
        EXPECT_EQ(spy.formats[0], "%d,%d,%d,%d");
        EXPECT_EQ(spy.rects[0].right, 9);
        WA* img = doc->Image();
        EXPECT_EQ(Pixel(img, 20, 20) & 0xFF, c.overlap) << c.name;
        EXPECT_EQ(Pixel(img, 25, 20) & 0xFF, 155u) << c.name;   // only the second circle
        EXPECT_EQ(Pixel(img, 16, 16) & 0xFF, 100u) << c.name;   // the first square's corner
        EXPECT_EQ(Pixel(img, 40, 20) & 0xFF, 100u) << c.name;
        ExpectOneUndoStep(doc);
        Finish();
        CloseAllWindows();
        views.clear();
        doc = nullptr;
    }
}

TEST_F(EffectBrushes, FilterBrushesRefusePalettedImagesAndFitSmallImages)
{
    FilterSpy spy;
    spy.profile["SHARP/BRUSHSIZE"] = 20;
    SetToolServices(&spy);
    Open(PalettedImage(30, 30, 1));
    Use(std::make_unique<CSharpenTool>());
    {
        qdtest::ModalAnswerer boxes;
        boxes.Answer(IDOK);
        Stroke({{15, 15}, {16, 15}});
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.TextOf(0), kPalettedText);
    }
    EXPECT_EQ(doc->Images().Entry(0), nullptr);
    EXPECT_EQ(spy.created, 0);

    // An image smaller than the brush: the square is the whole image, nothing beyond it.
    CZenborDoc* small = Open(TrueImage(8, 6, [](int, int) { return 0x646464u; }));
    ASSERT_NE(small, nullptr);
    views.back()->SetTool(tool.get());
    Stroke({{4, 3}, {4, 3}}, views.back());
    ASSERT_GE(spy.runs, 1);
    EXPECT_EQ(spy.rects[0].right, 8);
    EXPECT_EQ(spy.rects[0].bottom, 6);
    EXPECT_EQ(Pixel(small->Image(), 4, 3) & 0xFF, 155u);
    EXPECT_EQ(Pixel(small->Image(), 0, 0) & 0xFF, 100u);
    ExpectOneUndoStep(small);
    EXPECT_EQ(spy.deleted, spy.created);
    Finish();
}

TEST_F(EffectBrushes, FilterBrushSizeIsKeptToItsRange)
{
    Open(TrueImage(20, 20, [](int, int) { return 0u; }));
    Host().profile["SMOOTH/BRUSHSIZE"] = 500;
    Host().profile["SMOOTH/HEAVY"] = 7;
    auto* smooth = Use(std::make_unique<CSmoothTool>());
    EXPECT_EQ(smooth->m_nSize, 99);
    EXPECT_EQ(smooth->m_bMore, 1);
    ASSERT_EQ(Host().paneTemplate, IDD_SMOOTH_PRO);
    const struct {
        const char* text;
        int size;
    } cases[] = {{"0", 1}, {"150", 99}, {"", 1}, {"-4", 99}, {"33", 33}};
    for (const auto& c : cases) {
        Host().pane->SetDlgItemText(IDC_BRUSH_SIZE_EDIT, c.text);
        qdtest::PumpUntilIdle();
        EXPECT_EQ(smooth->m_nSize, c.size) << c.text;
    }
}

// ---- clone ------------------------------------------------------------------------------

TEST_F(EffectBrushes, CloneNeedsASourceAndKeepsItsOffsetAcrossStrokes)
{
    // Red where 40 <= x < 60 and at the left edge (x < 5), white elsewhere.
    Open(TrueImage(200, 100, [](int x, int) { return (x >= 40 && x < 60) || x < 5 ? 0xFF0000u : 0xFFFFFFu; }));
    Host().profile["CLONE/BRUSHSIZE"] = 5;
    auto* clone = Use(std::make_unique<CCloneTool>());
    {
        qdtest::ModalAnswerer boxes;
        boxes.Answer(IDOK);
        Stroke({{150, 60}, {155, 60}});
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.TextOf(0), "You must specify a clone source by clicking on the image with the shift key down!");
    }
    EXPECT_EQ(doc->Images().Entry(0), nullptr);

    ShiftClick(50, 60);
    EXPECT_EQ(clone->m_bSourceSet, 1);
    EXPECT_EQ(doc->Images().Entry(0), nullptr);   // marking takes no snapshot
    Stroke({{150, 60}, {160, 60}});
    EXPECT_EQ(clone->m_ptImageOffset.x, -100);
    EXPECT_EQ(clone->m_ptImageOffset.y, 0);
    const POINT a = ViewAt(view, 50, 60), b = ViewAt(view, 150, 60);
    EXPECT_EQ(clone->m_ptViewOffset.x, a.x - b.x);
    EXPECT_EQ(clone->m_ptViewOffset.y, 0);
    EXPECT_EQ(Pixel(doc->Image(), 155, 60), 0xFF0000u);
    EXPECT_EQ(Pixel(doc->Image(), 155, 70), 0xFFFFFFu);
    ExpectOneUndoStep(doc);
    EXPECT_EQ(clone->m_pWrite, nullptr);
    // A second stroke elsewhere reads 100 pixels to its left again (a new offset from
    // this press would read from x = 50 on).
    Stroke({{130, 30}, {150, 30}});
    EXPECT_EQ(clone->m_ptImageOffset.x, -100);
    EXPECT_EQ(Pixel(doc->Image(), 134, 30), 0xFFFFFFu);
    EXPECT_EQ(Pixel(doc->Image(), 145, 30), 0xFF0000u);
    // Near the left edge: target pixels whose source lies left of the image keep theirs.
    ShiftClick(2, 80);
    Stroke({{150, 80}, {150, 80}});
    EXPECT_EQ(Pixel(doc->Image(), 150, 80), 0xFF0000u);
    Stroke({{103, 80}, {103, 80}});   // reads 101 - 148 .. 105 - 148
    EXPECT_EQ(Pixel(doc->Image(), 101, 80), 0xFFFFFFu);
    Stroke({{3, 80}, {3, 80}});
    EXPECT_EQ(Pixel(doc->Image(), 1, 80), 0xFF0000u);
    EXPECT_EQ(clone->m_pWrite, nullptr);
}

// The press gives the mouse capture back, so a stroke can stay open without its release;
// Undo ends it first (its accessors closed) and then takes it back.
TEST_F(EffectBrushes, CloneStrokeLeftOpenIsEndedByUndo)
{
    Open(TrueImage(100, 60, [](int x, int) { return x < 20 ? 0x0000FFu : 0xFFFFFFu; }));
    Host().profile["CLONE/BRUSHSIZE"] = 5;
    auto* clone = Use(std::make_unique<CCloneTool>());
    ShiftClick(10, 30);
    const POINT at = ViewAt(view, 60, 30);
    qdtest::MouseDown(view->m_hWnd, at.x, at.y);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(GetCapture(), nullptr);
    ASSERT_NE(clone->m_pWrite, nullptr);
    EXPECT_EQ(Pixel(doc->Image(), 60, 30), 0x0000FFu);
    qdtest::SendCommand(view->m_hWnd, ID_EDIT_UNDO);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(clone->m_pWrite, nullptr);
    EXPECT_EQ(Pixel(doc->Image(), 60, 30), 0xFFFFFFu);
    // The next stroke works as before, with the offset it fixed.
    Stroke({{65, 30}, {65, 30}});
    EXPECT_EQ(Pixel(doc->Image(), 65, 30), 0x0000FFu);
    EXPECT_EQ(clone->m_pWrite, nullptr);
}

// A stroke whose release never came is ended by the next press, a painting press or a
// Shift press that marks a new source: each stroke is one undo step of its own, and once
// the press is handled no accessor of the old stroke stays open and nothing holds the
// mouse capture.
TEST_F(EffectBrushes, CloneStrokeLeftOpenIsEndedByTheNextPress)
{
    Open(TrueImage(100, 60, [](int x, int) { return x < 20 ? 0x0000FFu : 0xFFFFFFu; }));
    Host().profile["CLONE/BRUSHSIZE"] = 5;
    auto* clone = Use(std::make_unique<CCloneTool>());
    ShiftClick(10, 30);
    const auto press = [&](int x, int y) {
        const POINT at = ViewAt(view, x, y);
        qdtest::MouseDown(view->m_hWnd, at.x, at.y);
        qdtest::PumpUntilIdle();
    };
    const auto expectClosed = [&](const char* after) {
        EXPECT_EQ(GetCapture(), nullptr) << after;
        EXPECT_EQ(clone->m_pWrite, nullptr) << after;
        EXPECT_EQ(clone->m_pRead, nullptr) << after;
    };
    press(60, 30);
    ASSERT_NE(clone->m_pWrite, nullptr);
    ExpectOneUndoStep(doc);
    // A painting press: the open stroke ends, the new one is a second step.
    Stroke({{65, 40}, {65, 40}});
    expectClosed("painting press");
    EXPECT_EQ(Pixel(doc->Image(), 60, 30), 0x0000FFu);
    EXPECT_EQ(Pixel(doc->Image(), 65, 40), 0x0000FFu);
    ASSERT_NE(doc->Images().Entry(1), nullptr);
    EXPECT_EQ(doc->Images().Entry(2), nullptr);
    // A Shift press: the open stroke ends at the press itself, before any release.
    press(60, 50);
    ASSERT_NE(clone->m_pWrite, nullptr);
    SetShift(true);
    press(80, 10);
    expectClosed("Shift press");
    SetShift(false);
    const POINT up = ViewAt(view, 80, 10);
    qdtest::MouseUp(view->m_hWnd, up.x, up.y);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(clone->m_bSourceSet, 1);
    ASSERT_NE(doc->Images().Entry(2), nullptr);
    EXPECT_EQ(doc->Images().Entry(3), nullptr);
    // Undo takes the strokes back one at a time, the latest first.
    const struct {
        int x, y;
    } strokes[] = {{60, 50}, {65, 40}, {60, 30}};
    for (size_t i = 0; i < 3; ++i) {
        qdtest::SendCommand(view->m_hWnd, ID_EDIT_UNDO);
        qdtest::PumpUntilIdle();
        for (size_t j = 0; j < 3; ++j)
            EXPECT_EQ(Pixel(doc->Image(), strokes[j].x, strokes[j].y), j <= i ? 0xFFFFFFu : 0x0000FFu)
                << "undo " << i << ", stroke at " << strokes[j].x << "," << strokes[j].y;
    }
}

TEST_F(EffectBrushes, CloneRefusesOtherKindsAndPalettes)
{
    CZenborDoc* colour = Open(TrueImage(40, 40, [](int, int) { return 0xFF0000u; }));
    WA* greyImage = NewImageFromBits(WA_KIND_GRAY, 40, 40, nullptr);
    CZenborDoc* grey = Open(greyImage);
    CZenborDoc* palA = Open(PalettedImage(40, 40, 3, 10));
    CZenborDoc* palB = Open(PalettedImage(40, 40, 3, 20));
    ASSERT_TRUE(colour && grey && palA && palB);
    Use(std::make_unique<CCloneTool>());
    struct Case {
        CZenborView* source;
        CZenborView* target;
        CZenborDoc* targetDoc;
        const char* text;
    } cases[] = {
        {views[0], views[1], grey,
         "Sorry, but images has different types.\nUse Image-Convert commands to convert images to one type.\n"
         "(Truecolor prefered)"},
        {views[2], views[3], palB, "Sorry, but images has different palettes.\nUse Image-Convert to truecolor command."},
    };
    for (const Case& c : cases) {
        ShiftClick(20, 20, c.source);
        qdtest::ModalAnswerer boxes;
        boxes.Answer(IDOK);
        Stroke({{20, 20}, {25, 20}}, c.target);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.TextOf(0), c.text);
        EXPECT_EQ(c.targetDoc->Images().Entry(0), nullptr);
    }
    // Same palettes clone: palA onto a third image of its palette.
    CZenborDoc* palC = Open(PalettedImage(40, 40, 5, 10));
    ASSERT_NE(palC, nullptr);
    views.back()->SetTool(tool.get());
    ShiftClick(20, 20, views[2]);
    qdtest::ModalAnswerer none;
    Stroke({{20, 20}, {20, 20}}, views.back());
    EXPECT_TRUE(none.shown().empty());
    EXPECT_EQ(palC->Image()->RowBits(20)[20], 3);
}

TEST_F(EffectBrushes, ArtisticDabsAreFlatInTheColourAtTheirCentre)
{
    Open(TrueImage(120, 60, [](int x, int y) { return unsigned(x) << 16 | unsigned(y) << 8; }));
    Host().profile["CLONE/BRUSHSIZE"] = 20;
    Host().profile["CLONE/STYLE"] = 1;
    auto* clone = Use(std::make_unique<CCloneTool>());
    ASSERT_EQ(clone->m_nStyle, 1);
    ShiftClick(30, 30);
    Stroke({{90, 30}, {90, 30}});
    EXPECT_EQ(clone->m_nSpacingDivisor, 2);
    // One dab: 20 x 20 from (80, 20), all in the source colour at (30, 30).
    const unsigned expect = 30u << 16 | 30u << 8;
    for (int y = 20; y < 40; y += 3)
        for (int x = 80; x < 100; x += 3)
            EXPECT_EQ(Pixel(doc->Image(), x, y), expect) << x << "," << y;
    EXPECT_EQ(Pixel(doc->Image(), 79, 30), 79u << 16 | 30u << 8);
    EXPECT_EQ(Pixel(doc->Image(), 100, 30), 100u << 16 | 30u << 8);
    ExpectOneUndoStep(doc);
}

// The cross-hair is inverted on the view; a stroke near it gets it repainted away, one far
// from it erased by inverting it again: no trace stays where it was.
TEST_F(EffectBrushes, CloneCrossHairLeavesNoTrace)
{
    for (int distance : {10, 100}) {
        Open(TrueImage(200, 100, [](int, int) { return 0xFFFFFFu; }));
        Host().profile["CLONE/BRUSHSIZE"] = 5;
        Use(std::make_unique<CCloneTool>());
        ShiftClick(50, 60);
        const POINT mark = ViewAt(view, 50, 60);
        HDC dc = GetDC(view->m_hWnd);
        const COLORREF drawn = GetPixel(dc, mark.x + 5, mark.y);
        ReleaseDC(view->m_hWnd, dc);
        EXPECT_EQ(drawn, RGB(0, 0, 0)) << distance;   // the inverted white
        Stroke({{50 + distance, 60}, {56 + distance, 60}, {62 + distance, 60}});
        // The window as it is now, without repainting it first.
        RECT rc{};
        GetClientRect(view->m_hWnd, &rc);
        HDC now = GetDC(view->m_hWnd);
        const qdtest::Pixels shown = qdtest::CaptureDC(now, 0, 0, rc.right, rc.bottom);
        ReleaseDC(view->m_hWnd, now);
        ASSERT_FALSE(shown.empty());
        for (int dx = -9; dx <= 0; ++dx)
            EXPECT_EQ(shown.at(mark.x + dx, mark.y), 0xFFFFFFu) << distance << ": " << dx;
        if (distance == 100) {
            // The cross-hair now shows where the next dab reads from.
            const POINT at = ViewAt(view, 62, 60);
            EXPECT_EQ(shown.at(at.x + 5, at.y), 0x000000u);
        }
        Finish();
        CloseAllWindows();
        views.clear();
        doc = nullptr;
    }
}

}  // namespace
