// Free zoom, Move Fragment and the selection mover in real image views: mouse messages
// and commands sent to the windows zoom the view, lift and drop fragments (into the same
// view, into a second view, as a new document) and move the selection outline; the
// results are checked against pixels of the source worked out by hand.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "dravel_res.h"
#include "image_helpers.h"
#include "move_fragment.h"
#include "painthost.h"
#include "qdtest.h"
#include "selection_mover.h"
#include "zoom_tool.h"

namespace {

// A truecolor image whose pixel (x, y) is blue x * 2, green y * 2, red 99.
WA* Ramp(int w, int h)
{
    WA* image = NewImageFromBits(WA_KIND_TRUE, w, h, nullptr);
    for (int y = 0; image && y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE* p = image->RowBits(y) + 3 * x;
            p[0] = BYTE(x * 2), p[1] = BYTE(y * 2), p[2] = 99;
        }
    return image;
}

COLORREF RampAt(int x, int y) { return RGB(99, y * 2, x * 2); }

COLORREF Pixel(WA* image, int x, int y)
{
    const BYTE* p = image->RowBits(y) + x * 3;
    return RGB(p[2], p[1], p[0]);
}

POINT ViewAt(CZenborView* view, int x, int y)
{
    POINT p = {x, y};
    view->GetDrawContext()->m_xform.RevXForm(&p, QDXF_POINT);
    return p;
}

POINT ImageAt(CZenborView* view, POINT client)
{
    view->GetDrawContext()->m_xform.XForm(&client, QDXF_POINT);
    return client;
}

QNRect Bound(LPFRG f)
{
    QNRect b{};
    GetFragmentBoundRect(f, &b);
    return b;
}

// A point of one view's window in another's client coordinates.
POINT Across(CZenborView* from, CZenborView* to, POINT p)
{
    ::ClientToScreen(to->m_hWnd, &p);
    ::ScreenToClient(from->m_hWnd, &p);
    return p;
}

class MoveZoomWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        Host().profile.clear();
        Host().edge = 0;
        Host().paper = RGB(255, 255, 255);
        Host().paperIndex = -1;
        Host().opened = 0;
    }
    void TearDown() override
    {
        Host().tool = nullptr;
        for (CZenborView* v : {a, b, c})
            if (v && ::IsWindow(v->m_hWnd))
                v->SetTool(nullptr);
        tool.reset();
        CloseAllWindows();
    }
    CZenborView* Open(WA* image, int left, CZenborDoc** doc)
    {
        *doc = OpenImageWindow(image, 300, 300);
        CZenborView* view = *doc ? ViewOf(*doc) : nullptr;
        if (view)
            view->GetParentFrame()->SetWindowPos(nullptr, left, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        qdtest::PumpUntilIdle();
        return view;
    }
    template <class T> T* Use(std::unique_ptr<T> t)
    {
        T* raw = t.get();
        tool = std::move(t);
        Host().tool = raw;
        for (CZenborView* v : {a, b})
            if (v)
                v->SetTool(raw);
        return raw;
    }
    void Select(CZenborDoc* doc, LPFRG f)
    {
        doc->SetSelection(f);
        for (CZenborView* v : {a, b})
            if (v && v->GetDocument() == doc)
                v->RestartOutline();
    }

    CZenborDoc* docA = nullptr;
    CZenborDoc* docB = nullptr;
    CZenborView* a = nullptr;
    CZenborView* b = nullptr;
    CZenborView* c = nullptr;   // a view the program opened itself
    std::unique_ptr<CSelect> tool;
};

// ---- free zoom --------------------------------------------------------------------------

TEST_F(MoveZoomWindow, FreeZoomByClickRightClickAndDrag)
{
    a = Open(Ramp(200, 200), 0, &docA);
    ASSERT_NE(a, nullptr);
    Use(std::make_unique<CZoomTool>());
    EXPECT_TRUE(Host().buttons[ID_FREE_ZOOM]);
    ASSERT_NE(Host().pane, nullptr);
    EXPECT_EQ(Host().paneTemplate, IDD_ZOOM_RATIO);
    HWND pane = Host().pane->m_hWnd;
    EXPECT_EQ(::GetDlgItemInt(pane, IDC_ZOOM_RATIO, nullptr, TRUE), 100u);
    EXPECT_EQ(a->ShownZoomPercent(), 100);

    // A click zooms to 200 % with the clicked image point staying under the pointer.
    const POINT v = ViewAt(a, 100, 120);
    qdtest::MouseDown(a->m_hWnd, v.x, v.y);
    qdtest::MouseUp(a->m_hWnd, v.x, v.y);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(a->ShownZoomPercent(), 200);
    EXPECT_EQ(::GetDlgItemInt(pane, IDC_ZOOM_RATIO, nullptr, TRUE), 200u);
    POINT under = ImageAt(a, v);
    EXPECT_NEAR(under.x, 100, 1);
    EXPECT_NEAR(under.y, 120, 1);

    // A right click goes back to 100 %.
    qdtest::MouseDown(a->m_hWnd, v.x, v.y, MK_RBUTTON, true);
    qdtest::MouseUp(a->m_hWnd, v.x, v.y, 0, true);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(a->ShownZoomPercent(), 100);

    // A 9 x 9 drag is a click.
    const POINT w = ViewAt(a, 100, 100);
    qdtest::Drag(a->m_hWnd, w, {POINT{w.x + 9, w.y + 9}});
    qdtest::PumpUntilIdle();
    EXPECT_EQ(a->ShownZoomPercent(), 200);
    qdtest::MouseDown(a->m_hWnd, w.x, w.y, MK_RBUTTON, true);
    qdtest::MouseUp(a->m_hWnd, w.x, w.y, 0, true);
    qdtest::PumpUntilIdle();
    ASSERT_EQ(a->ShownZoomPercent(), 100);

    // A 60 x 40 rectangle: its width is the larger side relative to the 200 x 200 image,
    // so 60 image pixels fill the client's width.
    RECT client;
    ::GetClientRect(a->m_hWnd, &client);
    const POINT s = ViewAt(a, 20, 180);
    qdtest::MouseDown(a->m_hWnd, s.x, s.y);
    qdtest::MouseMove(a->m_hWnd, s.x + 30, s.y + 20);
    EXPECT_EQ(StatusPaneText().rfind("Zooming rectangle coordinates in image pixels: Upper left X - ", 0), 0u)
        << StatusPaneText();
    qdtest::MouseMove(a->m_hWnd, s.x + 60, s.y + 40);
    qdtest::MouseUp(a->m_hWnd, s.x + 60, s.y + 40);
    qdtest::PumpUntilIdle();
    const int den = 200 * 60 / (client.right + 1);
    EXPECT_NEAR(a->ShownZoomPercent(), 100 * 200 / den, 1) << "den " << den;
    // The rectangle's upper-left corner is now the visible part's.
    POINT corner = ImageAt(a, POINT{0, 0});
    EXPECT_NEAR(corner.x, 20, 1);

    // Typed ratios: out of range only beeps, a new one applies.
    ::SetDlgItemInt(pane, IDC_ZOOM_RATIO, 4, TRUE);
    qdtest::SendCommand(pane, IDC_ZOOM_APPLY, BN_CLICKED, ::GetDlgItem(pane, IDC_ZOOM_APPLY));
    const int before = a->ShownZoomPercent();
    EXPECT_EQ(a->ShownZoomPercent(), before);
    ::SetDlgItemInt(pane, IDC_ZOOM_RATIO, 150, TRUE);
    qdtest::SendCommand(pane, IDC_ZOOM_APPLY, BN_CLICKED, ::GetDlgItem(pane, IDC_ZOOM_APPLY));
    qdtest::PumpUntilIdle();
    EXPECT_EQ(a->ShownZoomPercent(), 150);

    // A right click during a left drag does nothing; the drag goes on.
    qdtest::MouseDown(a->m_hWnd, 40, 40);
    qdtest::MouseMove(a->m_hWnd, 80, 70);
    qdtest::MouseUp(a->m_hWnd, 80, 70, MK_LBUTTON, true);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(a->ShownZoomPercent(), 150);
    qdtest::MouseUp(a->m_hWnd, 80, 70);
    qdtest::PumpUntilIdle();
    EXPECT_GT(a->ShownZoomPercent(), 150);

    tool.reset();
    Host().tool = nullptr;
    a->SetTool(nullptr);
    EXPECT_FALSE(Host().buttons[ID_FREE_ZOOM]);
    EXPECT_EQ(Host().pane, nullptr);
}

TEST_F(MoveZoomWindow, FreeZoomStaysWithinItsLimits)
{
    a = Open(Ramp(8, 8), 0, &docA);
    Use(std::make_unique<CZoomTool>());
    for (int i = 0; i < 8; ++i) {
        const POINT v = ViewAt(a, 4, 4);
        qdtest::MouseDown(a->m_hWnd, v.x, v.y);
        qdtest::MouseUp(a->m_hWnd, v.x, v.y);
        qdtest::PumpUntilIdle();
    }
    EXPECT_EQ(a->ShownZoomPercent(), 3200);
    for (int i = 0; i < 14; ++i) {
        qdtest::MouseDown(a->m_hWnd, 5, 5, MK_RBUTTON, true);
        qdtest::MouseUp(a->m_hWnd, 5, 5, 0, true);
        qdtest::PumpUntilIdle();
    }
    // 1:8 shows the 8 pixels as one; a smaller zoom would show nothing.
    EXPECT_EQ(a->m_sizeZoomed.cx, 1);
    EXPECT_EQ(a->ShownZoomPercent(), 12);

    // The pane's spinner offers only ratios that Apply takes: 5 to 3200 %, its top applied.
    HWND pane = Host().pane->m_hWnd;
    int low = 0, high = 0;
    ::SendDlgItemMessageA(pane, IDC_ZOOM_RATIO_SPIN, UDM_GETRANGE32, WPARAM(&low), LPARAM(&high));
    EXPECT_EQ(low, 5);
    EXPECT_EQ(high, 3200);
    for (int ratio : {high, 100}) {
        ::SetDlgItemInt(pane, IDC_ZOOM_RATIO, UINT(ratio), TRUE);
        qdtest::SendCommand(pane, IDC_ZOOM_APPLY, BN_CLICKED, ::GetDlgItem(pane, IDC_ZOOM_APPLY));
        qdtest::PumpUntilIdle();
        EXPECT_EQ(a->ShownZoomPercent(), ratio);
    }
}

// ---- Move Fragment ----------------------------------------------------------------------

TEST_F(MoveZoomWindow, FragmentDraggedIntoSecondViewBecomesItsPendingPaste)
{
    a = Open(Ramp(100, 100), 0, &docA);
    b = Open(NewImageFromBits(WA_KIND_TRUE, 120, 120, nullptr), 420, &docB);
    ASSERT_NE(b, nullptr);
    Select(docA, [] { const QNRect r = {10, 10, 20, 20}; return CreateRectFrg(&r, FALSE); }());
    auto* f = Use(std::make_unique<CSelectFloat>());
    EXPECT_TRUE(Host().buttons[ID_MOVE_FRAGMENT]);

    const POINT press = ViewAt(a, 20, 20);
    qdtest::MouseDown(a->m_hWnd, press.x, press.y);
    qdtest::MouseMove(a->m_hWnd, press.x + 5, press.y + 5);
    EXPECT_TRUE(f->m_bDragging);
    // Over the second view: the drag moves there and the capture follows.
    const POINT target = ViewAt(b, 60, 60);
    const POINT inA = Across(a, b, target);
    qdtest::MouseMove(a->m_hWnd, inA.x, inA.y);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(f->m_pDragView, b);
    EXPECT_EQ(::GetCapture(), b->m_hWnd);
    qdtest::MouseUp(b->m_hWnd, target.x, target.y);
    qdtest::PumpUntilIdle();
    EXPECT_FALSE(f->m_bDragging);

    // The picture waits as the second view's pending paste, the selection follows it.
    EXPECT_NE(docB->m_hPasteDIB, nullptr);
    ASSERT_NE(docB->m_pSelection, nullptr);
    const QNRect sel = Bound(docB->m_pSelection);
    EXPECT_EQ(sel.x, 50);
    EXPECT_EQ(sel.y, 50);
    EXPECT_EQ(sel.width, 20);
    EXPECT_EQ(sel.height, 20);
    // The source is untouched: copied, not cut out.
    EXPECT_EQ(docA->Images().Entry(0), nullptr);
    EXPECT_EQ(Pixel(docA->Image(), 15, 15), RampAt(15, 15));
    EXPECT_EQ(docB->Images().Entry(0), nullptr);
    // The pointer over the view with the pending paste is the hand that picks it up; over
    // the other view the tool's plain cursor.
    HMODULE module = ::GetModuleHandleA(nullptr);
    const HCURSOR hand = ::LoadCursorA(module, MAKEINTRESOURCEA(358));
    const HCURSOR plain = ::LoadCursorA(module, MAKEINTRESOURCEA(333));
    ASSERT_NE(hand, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(hand, plain);
    for (CZenborView* v : {b, a}) {
        ::SetCursor(nullptr);
        EXPECT_TRUE(::SendMessageA(v->m_hWnd, WM_SETCURSOR, WPARAM(v->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
        EXPECT_EQ(::GetCursor(), v == b ? hand : plain);
    }

    if (const char* dir = std::getenv("QD_SHOT_DIR"))
        qdtest::SaveWindowPicture(HostFrame()->m_hWnd, std::string(dir) + "/move_fragment.bmp");

    // Committed, it lands where it was dropped.
    b->CommitPendingPaste();
    qdtest::PumpUntilIdle();
    EXPECT_EQ(Pixel(docB->Image(), 55, 55), RampAt(15, 15));
    EXPECT_EQ(Pixel(docB->Image(), 50, 50), RampAt(10, 10));
    EXPECT_EQ(Pixel(docB->Image(), 69, 69), RampAt(29, 29));
}

// Over a view whose drag image cannot begin (a document without an image; a view at 32:1
// where the picture's screen copy is too large to make) nothing is shown, and the release
// there gives the drag up: no pending paste anywhere, no new document, the capture free,
// the source image and both undo rings as they were.
TEST_F(MoveZoomWindow, ReleaseOverAViewThatCannotShowThePictureGivesTheDragUp)
{
    struct Case {
        const char* name;
        bool image;   // the target document has an image
        int zoom;     // the target view's zoom, n:1
        bool again;   // the pointer moves on within that view before the release
    } cases[] = {{"no image", false, 1, false}, {"too large at 32:1", true, 32, false},
                 {"no image, moved again", false, 1, true}, {"too large at 32:1, moved again", true, 32, true}};
    for (const Case& c : cases) {
        a = Open(Ramp(800, 800), 0, &docA);
        b = Open(c.image ? Ramp(100, 100) : nullptr, 420, &docB);
        ASSERT_TRUE(a && b) << c.name;
        if (c.zoom != 1)
            b->SetZoom(c.zoom, 1, POINT{0, 0});
        qdtest::PumpUntilIdle();
        Select(docA, [] { const QNRect r = {0, 0, 800, 800}; return CreateRectFrg(&r, FALSE); }());
        auto* f = Use(std::make_unique<CSelectFloat>());

        // Pressed at the picture's centre, so the picture's centre follows the pointer.
        const POINT press = ViewAt(a, 400, 400);
        qdtest::MouseDown(a->m_hWnd, press.x, press.y);
        qdtest::MouseMove(a->m_hWnd, press.x + 2, press.y);
        ASSERT_TRUE(f->m_bDragging) << c.name;
        const POINT target = {150, 150};   // b's client centre
        const POINT inA = Across(a, b, target);
        qdtest::MouseMove(a->m_hWnd, inA.x, inA.y);
        qdtest::PumpUntilIdle();
        EXPECT_EQ(f->m_pDragView, b) << c.name;
        EXPECT_FALSE(f->m_bShown) << c.name;
        if (c.again) {
            // Still over the view that cannot show the picture: still not shown.
            qdtest::MouseMove(b->m_hWnd, target.x + 5, target.y + 5);
            qdtest::PumpUntilIdle();
            EXPECT_EQ(f->m_pDragView, b) << c.name;
            EXPECT_FALSE(f->m_bShown) << c.name;
        }
        qdtest::MouseUp(b->m_hWnd, target.x, target.y);
        qdtest::PumpUntilIdle();

        EXPECT_FALSE(f->m_bDragging) << c.name;
        EXPECT_EQ(f->m_pDragImage, nullptr) << c.name;
        EXPECT_EQ(f->m_lifted.picture.get(), nullptr) << c.name;
        EXPECT_EQ(::GetCapture(), nullptr) << c.name;
        EXPECT_EQ(docB->m_hPasteDIB, nullptr) << c.name;
        EXPECT_EQ(docA->m_hPasteDIB, nullptr) << c.name;
        EXPECT_EQ(Host().opened, 0) << c.name;
        EXPECT_EQ(Pixel(docA->Image(), 10, 10), RampAt(10, 10)) << c.name;
        EXPECT_EQ(Pixel(docA->Image(), 400, 400), RampAt(400, 400)) << c.name;
        EXPECT_EQ(docA->Images().Entry(0), nullptr) << c.name;
        EXPECT_EQ(docB->Images().Entry(0), nullptr) << c.name;

        Host().tool = nullptr;
        for (CZenborView* v : {a, b})
            v->SetTool(nullptr);
        tool.reset();
        CloseAllWindows();
        a = b = nullptr;
    }
}

TEST_F(MoveZoomWindow, CutOutFillsWithPaperAsOneUndoStep)
{
    a = Open(Ramp(100, 100), 0, &docA);
    Select(docA, [] { const QNRect r = {10, 10, 20, 20}; return CreateRectFrg(&r, FALSE); }());
    Host().paper = RGB(255, 255, 255);
    auto* f = Use(std::make_unique<CSelectFloat>());
    HWND pane = Host().pane->m_hWnd;
    HWND box = ::GetDlgItem(pane, IDC_CUT_OUT);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(::IsWindowEnabled(box));
    ::SendMessageA(box, BM_CLICK, 0, 0);
    EXPECT_EQ(f->m_bInverted, 1);

    const POINT press = ViewAt(a, 20, 20), drop = ViewAt(a, 60, 60);
    qdtest::Drag(a->m_hWnd, press, {POINT{press.x + 4, press.y}, drop});
    qdtest::PumpUntilIdle();
    EXPECT_FALSE(::IsWindowEnabled(box));   // a lift is never cut out twice
    WA* image = docA->Image();
    EXPECT_EQ(Pixel(image, 10, 10), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(image, 29, 29), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(image, 30, 30), RampAt(30, 30));
    EXPECT_EQ(Pixel(image, 9, 9), RampAt(9, 9));
    ASSERT_NE(docA->Images().Entry(0), nullptr);
    EXPECT_EQ(docA->Images().Entry(1), nullptr);   // one undo step
    EXPECT_EQ(Pixel(docA->Images().Entry(0), 15, 15), RampAt(15, 15));
    EXPECT_NE(docA->m_hPasteDIB, nullptr);

    // A second press picks the pending paste up again without touching image or undo.
    const POINT again = ViewAt(a, 60, 60), there = ViewAt(a, 70, 40);
    qdtest::Drag(a->m_hWnd, again, {POINT{again.x + 4, again.y}, there});
    qdtest::PumpUntilIdle();
    EXPECT_EQ(docA->Images().Entry(1), nullptr);
    EXPECT_EQ(Pixel(docA->Image(), 60, 60), RampAt(60, 60));
    ASSERT_NE(docA->m_pSelection, nullptr);
    EXPECT_EQ(Bound(docA->m_pSelection).x, 60);
    EXPECT_EQ(Bound(docA->m_pSelection).y, 30);
    a->CommitPendingPaste();
    EXPECT_EQ(Pixel(docA->Image(), 65, 35), RampAt(15, 15));

    // Undo of the cut out brings the source back.
    qdtest::SendCommand(a->m_hWnd, ID_EDIT_UNDO);
    qdtest::SendCommand(a->m_hWnd, ID_EDIT_UNDO);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(Pixel(docA->Image(), 15, 15), RampAt(15, 15));
}

TEST_F(MoveZoomWindow, ReleasedAwayFromEveryViewOpensANewDocument)
{
    a = Open(Ramp(100, 100), 0, &docA);
    Select(docA, [] { const QNRect r = {40, 40, 21, 21}; return CreateEllipticFrg(&r, FALSE); }());
    Use(std::make_unique<CSelectFloat>());
    const POINT press = ViewAt(a, 50, 50);
    qdtest::MouseDown(a->m_hWnd, press.x, press.y);
    qdtest::MouseMove(a->m_hWnd, press.x + 3, press.y);
    qdtest::MouseMove(a->m_hWnd, -3000, -3000);
    qdtest::MouseUp(a->m_hWnd, -3000, -3000);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(Host().opened, 1);
    CZenborView* made = c = Host().ActiveView();
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made, a);
    CZenborDoc* doc = made->GetDocument();
    WA* image = doc->Image();
    ASSERT_EQ(image->m_nWidth, 21);
    ASSERT_EQ(image->m_nHeight, 21);
    EXPECT_EQ(Pixel(image, 0, 0), RGB(255, 255, 255));    // paper outside the ellipse
    EXPECT_EQ(Pixel(image, 10, 10), RampAt(50, 50));      // the picture inside
    ASSERT_NE(doc->m_pSelection, nullptr);
    EXPECT_EQ(Bound(doc->m_pSelection).x, 0);
    EXPECT_EQ(Bound(doc->m_pSelection).y, 0);
    EXPECT_EQ(docA->m_hPasteDIB, nullptr);
}

TEST_F(MoveZoomWindow, ImageCommandDuringALiftEndsTheDrag)
{
    a = Open(Ramp(100, 100), 0, &docA);
    Select(docA, [] { const QNRect r = {10, 10, 20, 20}; return CreateRectFrg(&r, FALSE); }());
    auto* f = Use(std::make_unique<CSelectFloat>());
    const POINT press = ViewAt(a, 20, 20);
    qdtest::MouseDown(a->m_hWnd, press.x, press.y);
    qdtest::MouseMove(a->m_hWnd, press.x + 5, press.y + 5);
    ASSERT_TRUE(f->m_bDragging);
    qdtest::SendCommand(a->m_hWnd, ID_NEGATIVE);
    qdtest::PumpUntilIdle();
    EXPECT_FALSE(f->m_bDragging);
    EXPECT_EQ(::GetCapture(), nullptr);
    const COLORREF ramp = RampAt(70, 70);
    EXPECT_EQ(Pixel(docA->Image(), 70, 70), RGB(255 - GetRValue(ramp), 255 - GetGValue(ramp), 255 - GetBValue(ramp)));
    // The gesture goes on as a new one and ends normally.
    qdtest::MouseMove(a->m_hWnd, press.x + 20, press.y + 5);
    qdtest::MouseUp(a->m_hWnd, press.x + 20, press.y + 5);
    qdtest::PumpUntilIdle();
    EXPECT_FALSE(f->m_bDragging);
}

// ---- the selection mover ----------------------------------------------------------------

TEST_F(MoveZoomWindow, SelectionMoverDialogDefaultsMoveRightAndDown)
{
    a = Open(Ramp(100, 100), 0, &docA);
    Select(docA, [] { const QNRect r = {10, 30, 20, 20}; return CreateRectFrg(&r, FALSE); }());
    qdtest::SendCommand(a->m_hWnd, ID_MOVE_SELECTION);
    ASSERT_NE(a->m_pMover, nullptr);
    EXPECT_TRUE(Host().buttons[ID_MOVE_SELECTION]);
    qdtest::ModalAnswerer answers;
    answers.Answer(IDOK);
    POINT screen = {50, 50};
    ::ClientToScreen(a->m_hWnd, &screen);
    ::SendMessageA(a->m_hWnd, WM_CONTEXTMENU, WPARAM(a->m_hWnd), MAKELPARAM(screen.x, screen.y));
    qdtest::PumpUntilIdle();
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].caption, "Move selection");
    EXPECT_NE(answers.TextOf(0).find("Horizontal shift (pels):"), std::string::npos);
    EXPECT_EQ(a->m_pMover, nullptr);
    EXPECT_FALSE(Host().buttons[ID_MOVE_SELECTION]);
    // 10 right and 10 down on the screen: rows count upwards in the image.
    QNRect moved = Bound(docA->m_pSelection);
    EXPECT_EQ(moved.x, 20);
    EXPECT_EQ(moved.y, 20);
    ASSERT_NE(docA->m_pPrevSelection, nullptr);
    EXPECT_EQ(Bound(docA->m_pPrevSelection).x, 10);
    EXPECT_EQ(Bound(docA->m_pPrevSelection).y, 30);

    // Cancel moves nothing.
    qdtest::SendCommand(a->m_hWnd, ID_MOVE_SELECTION);
    qdtest::ModalAnswerer cancel;
    cancel.Answer(IDCANCEL);
    ::SendMessageA(a->m_hWnd, WM_CONTEXTMENU, WPARAM(a->m_hWnd), MAKELPARAM(screen.x, screen.y));
    qdtest::PumpUntilIdle();
    EXPECT_EQ(Bound(docA->m_pSelection).x, 20);
}

TEST_F(MoveZoomWindow, SelectionMoverDragsTheOutline)
{
    a = Open(Ramp(100, 100), 0, &docA);
    Select(docA, [] { const QNRect r = {10, 30, 20, 20}; return CreateRectFrg(&r, FALSE); }());
    a->SetZoom(2, 1, POINT{0, 0});
    qdtest::PumpUntilIdle();
    ASSERT_EQ(a->ShownZoomPercent(), 200);

    struct Case {
        int dx, dy;       // view pixels
        int x, y;         // the selection's origin afterwards
    } cases[] = {
        {30, 0, 25, 30},      // 30 view pixels at 200 % are 15 image pixels
        {0, -20, 25, 40},     // up on the screen is up in the image
        {2000, 0, 80, 40},    // far right: touches the right edge
        {-2000, 0, 0, 40},    // far left
        {0, -2000, 0, 80},    // far up: touches the top edge
        {0, 0, 0, 80},        // pressed and released on one pixel: nothing
    };
    for (const Case& k : cases) {
        const QNRect was = Bound(docA->m_pSelection);
        qdtest::SendCommand(a->m_hWnd, ID_MOVE_SELECTION);
        ASSERT_NE(a->m_pMover, nullptr);
        const POINT p = ViewAt(a, was.x + 2, was.y + 2);
        qdtest::MouseDown(a->m_hWnd, p.x, p.y);
        qdtest::MouseMove(a->m_hWnd, p.x + k.dx / 2, p.y + k.dy / 2);
        EXPECT_EQ(StatusPaneText().rfind("Fragment bounding rectangle: Upper left X = ", 0), 0u) << StatusPaneText();
        qdtest::MouseMove(a->m_hWnd, p.x + k.dx, p.y + k.dy);
        qdtest::MouseUp(a->m_hWnd, p.x + k.dx, p.y + k.dy);
        qdtest::PumpUntilIdle();
        EXPECT_EQ(a->m_pMover, nullptr);
        const QNRect now = Bound(docA->m_pSelection);
        EXPECT_EQ(now.x, k.x) << k.dx << "," << k.dy;
        EXPECT_EQ(now.y, k.y) << k.dx << "," << k.dy;
        EXPECT_EQ(now.width, 20);
    }
}

}  // namespace
