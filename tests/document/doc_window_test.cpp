// The image window as a user meets it: centring, painting, zoom commands, the title,
// input reaching the tool, the pointer position in the status pane, undo commands and the
// Ruler units dialog, all through real window messages; the document's commands enabled
// as their table says.
#include <gtest/gtest.h>

#include <functional>

#include "doc_host.h"
#include "dravel_res.h"
#include "image_helpers.h"
#include "open_gesture.h"
#include "qdtest.h"
#include "quend_child_frm.h"
#include "ruler_plan.h"

namespace {

// The Host() object outlives a single test, so what one test sets there would be seen by the next.
// SetUp puts back the fields listed in it; a test that changes another one, such as colorBar, has
// to restore that itself before it ends.
class DocumentWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        Host().rulers = FALSE;
        Host().unit = 0;
        Host().tool = nullptr;
        Host().edge = 0;
        Host().status.clear();
    }
    void TearDown() override
    {
        // Windows go first, while the tool they may still point at exists; after that the host
        // drops its own pointer, because the tool member dies with the fixture.
        CloseAllWindows();
        Host().tool = nullptr;
    }
    CRecordingTool tool;   // outlives the windows that point at it
};

// Reads the live style bits, so it tells whether the bar is present at this moment. Windows sets
// and clears WS_HSCROLL and WS_VSCROLL as a bar is shown or hidden.
bool HasBar(HWND wnd, LONG style)
{
    return (GetWindowLongA(wnd, GWL_STYLE) & style) != 0;
}

TEST_F(DocumentWindow, SmallImageIsCentredWithoutBarsAndPaintedAsItIs)
{
    CZenborDoc* doc = OpenImageWindow(PatternImage(100, 100), 300, 200);
    ASSERT_NE(doc, nullptr);
    CZenborView* view = ViewOf(doc);
    RECT client;
    GetClientRect(view->m_hWnd, &client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);
    EXPECT_FALSE(HasBar(view->m_hWnd, WS_HSCROLL));
    EXPECT_FALSE(HasBar(view->m_hWnd, WS_VSCROLL));
    // Centring is expressed as a negative scroll position: (300 - 100) / 2 = 100 columns and (200
    // - 100) / 2 = 50 rows of margin give (-100, -50). Client pixel (100, 50) is therefore image
    // pixel (0, 0).
    EXPECT_EQ(view->GetDeviceScrollPosition(), CPoint(-100, -50));
    qdtest::Pixels px = qdtest::CaptureClient(view->m_hWnd);
    ASSERT_FALSE(px.empty());
    // Mismatches are counted instead of checked one by one, so a shifted picture gives one failure
    // and a saved bitmap, not ten thousand messages.
    int wrong = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            wrong += px.at(100 + x, 50 + y) != PatternAt(x, y);
    EXPECT_EQ(wrong, 0);
    if (wrong)
        qdtest::SaveBmp(px, "document_centred.bmp");
    // Outside the image: the grey hatch on white, never the image's blue.
    for (POINT p : {POINT{5, 5}, POINT{99, 49}, POINT{200, 150}, POINT{299, 199}})
        EXPECT_TRUE(px.at(p.x, p.y) == 0x808080 || px.at(p.x, p.y) == 0xFFFFFF) << p.x << "," << p.y;
    EXPECT_TRUE(std::string(doc->GetTitle()).find("(100%)") != std::string::npos) << doc->GetTitle();
}

TEST_F(DocumentWindow, ZoomCommandsKeepTheScrollPointAndTheTitleSuffixIsReplaced)
{
    CZenborDoc* doc = OpenImageWindow(PatternImage(640, 400), 320, 200);
    CZenborView* view = ViewOf(doc);
    std::string title = doc->GetTitle().GetString();
    // 640 x 400 is twice the 320 x 200 window in both directions, so it opens at one half. The
    // suffix with its leading space is 6 characters here and 7 for 100%, hence the two different
    // substr lengths.
    EXPECT_EQ(title.substr(title.size() - 6), " (50%)");
    qdtest::SendCommand(view->m_hWnd, 32779);   // Zoom In 2:1
    qdtest::PumpUntilIdle();
    EXPECT_EQ(view->m_sizeZoomed.cx, 1280);
    // (400, 300) lies within the scroll range both before and after the zoom change, so no
    // clamping hides the result: at half the scale the same image point is at (400 / 2, 300 / 2) =
    // (200, 150).
    view->OnScrollBy(CSize(400, 300));
    EXPECT_EQ(view->GetDeviceScrollPosition(), CPoint(400, 300));
    qdtest::SendCommand(view->m_hWnd, 32784);   // Actual Size
    qdtest::PumpUntilIdle();
    EXPECT_EQ(view->m_sizeZoomed.cx, 640);
    EXPECT_EQ(view->GetDeviceScrollPosition(), CPoint(200, 150));
    title = doc->GetTitle().GetString();
    EXPECT_EQ(title.substr(title.size() - 7), " (100%)");
    // First and last parenthesis being the same one proves that the old suffix was taken off
    // before the new one was added; a title like "x (50%) (100%)" would fail.
    EXPECT_EQ(title.find('('), title.rfind('(')) << title;
    // The picture follows: the top-left pixel shown is image pixel (200, 150).
    qdtest::Pixels px = qdtest::CaptureClient(view->m_hWnd);
    EXPECT_EQ(px.at(0, 0), PatternAt(200, 150));
    EXPECT_EQ(px.at(10, 20), PatternAt(210, 170));
}

TEST_F(DocumentWindow, ZoomBeyond32000PixelsIsRefusedWithTheMessage)
{
    // The width is picked to straddle the limit: 1001 x 32 = 32032 is over 32000, while 1001 x 16
    // = 16016 is under it.
    CZenborDoc* doc = OpenImageWindow(PatternImage(1001, 10), 300, 200);
    CZenborView* view = ViewOf(doc);
    const SIZE before = view->m_sizeZoomed;
    const std::string title = doc->GetTitle().GetString();
    // The answer has to be queued before the command is sent, because the message box is modal and
    // SendCommand does not come back until it is closed.
    qdtest::ModalAnswerer answers;
    answers.Answer(IDOK);
    qdtest::SendCommand(view->m_hWnd, 32783);   // 32:1
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, "Too big zoom ratio! Use Zoom Out command!");
    EXPECT_EQ(answers.shown()[0].caption, "QN Vazuduv v.2.0: Warning");
    // A refusal must leave both the zoomed size and the title as they were, and the 16:1 command
    // below shows that the view still accepts a zoom afterwards.
    EXPECT_EQ(view->m_sizeZoomed.cx, before.cx);
    EXPECT_EQ(std::string(doc->GetTitle()), title);
    qdtest::SendCommand(view->m_hWnd, 32782);   // 16:1 fits
    EXPECT_EQ(view->m_sizeZoomed.cx, 16016);
}

TEST_F(DocumentWindow, PressInTheGreyAreaReachesTheToolAndMovesAreClamped)
{
    // The tool is set in the host before the window opens and on the view afterwards, so both
    // refer to the same recorder.
    Host().tool = &tool;
    CZenborDoc* doc = OpenImageWindow(PatternImage(100, 100), 300, 200);
    CZenborView* view = ViewOf(doc);
    view->SetTool(&tool);
    qdtest::MouseDown(view->m_hWnd, 10, 10);
    qdtest::MouseMove(view->m_hWnd, 10, 10);
    qdtest::MouseMove(view->m_hWnd, 150, 100);
    qdtest::MouseMove(view->m_hWnd, 290, 190);
    qdtest::MouseUp(view->m_hWnd, 290, 190);
    qdtest::KeyDown(view->m_hWnd, 'A');
    // Moves are clamped to the image, which covers (100, 50) to (199, 149): (10, 10) becomes (100,
    // 50) and (290, 190) becomes (199, 149). Press and release keep their raw client coordinates.
    // The list begins with a clamped move that precedes the press.
    struct Want {
        const char* what;
        int x, y;
    } want[] = {{"move", 100, 50}, {"down", 10, 10}, {"move", 100, 50}, {"move", 150, 100}, {"move", 199, 149}, {"up", 290, 190},
                {"key", 'A', 0}};
    std::string got;
    for (const auto& e : tool.events)
        got += e.what + "(" + std::to_string(e.x) + "," + std::to_string(e.y) + ") ";
    // Stops the test on a wrong count, since the loop below indexes tool.events by the length of
    // the expected list and would otherwise read past its end.
    ASSERT_EQ(tool.events.size(), std::size(want)) << got;
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(tool.events[i].what, want[i].what) << i;
        EXPECT_EQ(tool.events[i].x, want[i].x) << i;
        EXPECT_EQ(tool.events[i].y, want[i].y) << i;
    }
    // A tool that takes outside points gets them unchanged.
    tool.events.clear();
    tool.outside = TRUE;
    qdtest::MouseMove(view->m_hWnd, 10, 10);
    ASSERT_EQ(tool.events.size(), 1u);
    EXPECT_EQ(tool.events[0].x, 10);
}

TEST_F(DocumentWindow, StatusPaneShowsThePositionInTheRulerUnit)
{
    // The numbers follow from 300 dots per inch: 30 / 300 = 0.100 and 20 / 300 = 0.067 inches,
    // times 2.54 gives 0.25 and 0.17 cm. Without rulers the text is in pixels.
    struct Case {
        BOOL rulers;
        int unit;
        const char* inside;
    } cases[] = {
        {FALSE, 0, "Coordinates of mouse pointer in image pixels: X = 30, Y = 20 "},
        {TRUE, RULER_CM, "Coordinates of mouse pointer in cm: X = 0.25, Y = 0.17"},
        {TRUE, RULER_PIXEL, "Coordinates of mouse pointer in image pixels: X = 30, Y = 20 "},
        {TRUE, RULER_INCH, "Coordinates of mouse pointer in inches: X = 0.100, Y = 0.067"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inside);
        Host().rulers = c.rulers;
        Host().unit = c.unit;
        CZenborDoc* doc = OpenImageWindow(PatternImage(100, 100), 300, 200);
        CZenborView* view = ViewOf(doc);
        qdtest::PumpUntilIdle();
        // Image pixel (30, 20 from the top) wherever the view now lies in its frame.
        POINT p = {30, 100 - 1 - 20};
        view->GetDrawContext()->m_xform.RevXForm(&p, QDXF_POINT);
        qdtest::MouseMove(view->m_hWnd, p.x, p.y, 0);
        EXPECT_EQ(StatusPaneText(), c.inside);
        // Column 100 is the first one past the image and must empty the pane, while column 99
        // below is still inside and must fill it. The pair pins the right edge to the exact pixel.
        POINT right = {100, 50};
        view->GetDrawContext()->m_xform.RevXForm(&right, QDXF_POINT);
        qdtest::MouseMove(view->m_hWnd, right.x, right.y, 0);
        EXPECT_EQ(StatusPaneText(), "");
        POINT last = {99, 50};
        view->GetDrawContext()->m_xform.RevXForm(&last, QDXF_POINT);
        qdtest::MouseMove(view->m_hWnd, last.x, last.y, 0);
        EXPECT_NE(StatusPaneText(), "");
        CQuendChildFrm* frame = DYNAMIC_DOWNCAST(CQuendChildFrm, view->GetParentFrame());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->AreRulersShown(), c.rulers);
        // Each case needs a new window, because the rulers and the unit are set in the host before
        // the window is opened.
        CloseAllWindows();
    }
}

TEST_F(DocumentWindow, RulersShowTheScaleAroundTheCentredImage)
{
    Host().rulers = TRUE;
    Host().unit = RULER_PIXEL;
    CZenborDoc* doc = OpenImageWindow(PatternImage(100, 100, WAPackDPI(72, 72)), 300, 200);
    CZenborView* view = ViewOf(doc);
    CQuendChildFrm* frame = DYNAMIC_DOWNCAST(CQuendChildFrm, view->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    qdtest::PumpUntilIdle();
    RECT vr;
    GetWindowRect(view->m_hWnd, &vr);
    // The view's corner is converted to frame coordinates: the two ruler strips take 15 pixels
    // each, one at the left and one at the top, so the view begins at (15, 15).
    POINT tl = {vr.left, vr.top};
    ScreenToClient(frame->m_hWnd, &tl);
    EXPECT_EQ(tl.x, 15);
    EXPECT_EQ(tl.y, 15);
    qdtest::Pixels px = qdtest::CaptureClient(frame->m_hWnd);
    ASSERT_FALSE(px.empty());
    // The horizontal strip: grey left of the image, a labelled tick at its left edge.
    const POINT origin = {view->GetDeviceScrollPosition().x, 0};
    const int start = 15 - origin.x + (px.width > 0 ? 0 : 0);
    EXPECT_EQ(px.at(start - 10, 3), 0x969696u);
    EXPECT_EQ(px.at(start, 13), 0x000000u);        // the 0 tick runs the strip
    EXPECT_EQ(px.at(start + 2, 13), 0xFFFFFFu);
    EXPECT_EQ(px.at(start + 5, 14), 0x000000u);    // a minor tick every 5 pixels
}

TEST_F(DocumentWindow, UndoRedoAndUndoAllThroughTheCommands)
{
    qdtest::TempDir dir;
    const std::string path = dir.file("undo.bmp");
    WA* original = PatternImage(40, 30);
    // Undo All at the end reloads from disk, so the untouched picture has to be in the file before
    // any change is made to the document.
    ASSERT_TRUE(SaveImageFile(nullptr, original, path.c_str(), nullptr, nullptr, nullptr, FALSE));
    CZenborDoc* doc = OpenImageWindow(original, 200, 200);
    doc->SetPathName(path.c_str(), FALSE);
    CZenborView* view = ViewOf(doc);
    // Two commands, the second one changing the size.
    doc->PushUndo(doc->Image());
    doc->SetImage(PatternImage(40, 30, WAPackDPI(96, 96)));
    // The first two images are both 40 x 30, so size cannot tell them apart. The changed byte and
    // the 96 dpi mark the second one; 300 dpi marks the original.
    doc->Image()->RowBits(0)[0] = 7;
    doc->PushUndo(doc->Image());
    doc->SetImage(PatternImage(80, 60));
    doc->SetModifiedFlag(TRUE);
    view->FitToImage();
    qdtest::SendCommand(view->m_hWnd, 57643);   // Undo: back to 40 x 30, refitted
    EXPECT_EQ(doc->Image()->m_nWidth, 40);
    EXPECT_EQ(doc->Image()->RowBits(0)[0], 7);
    EXPECT_EQ(view->m_sizeZoomed.cx, 40);
    qdtest::SendCommand(view->m_hWnd, 57643);
    EXPECT_EQ(doc->Image()->m_dwDPI, WAPackDPI(300, 300));
    // The position counts steps back from the newest state, which is -1: two undos take it to 1, a
    // third changes nothing, and two redos bring it back to -1.
    EXPECT_EQ(doc->m_images.m_nUndoPos, 1);
    qdtest::SendCommand(view->m_hWnd, 57643);   // nothing more to undo
    EXPECT_EQ(doc->m_images.m_nUndoPos, 1);
    qdtest::SendCommand(view->m_hWnd, 32911);   // Redo
    EXPECT_EQ(doc->Image()->RowBits(0)[0], 7);
    qdtest::SendCommand(view->m_hWnd, 32911);
    EXPECT_EQ(doc->Image()->m_nWidth, 80);
    EXPECT_EQ(doc->m_images.m_nUndoPos, -1);
    // Undo All reads the file again: no undo, no redo, not modified.
    qdtest::SendCommand(view->m_hWnd, 32789);
    EXPECT_EQ(doc->Image()->m_nWidth, 40);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(doc->m_images.CanUndo());
    EXPECT_FALSE(doc->m_images.CanRedo());
    qdtest::Pixels px = qdtest::CaptureClient(view->m_hWnd);
    // The 40 x 30 image is centred again, so the position is negative and its negation is the
    // client point of image pixel (0, 0). The pixel checked proves that the reloaded file is also
    // what is painted.
    const CPoint pos = view->GetDeviceScrollPosition();
    EXPECT_EQ(px.at(-pos.x + 5, -pos.y + 6), PatternAt(5, 6));
}

TEST_F(DocumentWindow, ADocumentWithoutAnImageLeavesTheGestureOnAnotherImageOpen)
{
    // Counts how often its gesture is aborted. Its address is the owner handed to OpenGesture,
    // which is what Abort gets back and what IsGestureOpen looks up.
    struct Gesture {
        int aborts = 0;
        static void Abort(void* owner) { ++static_cast<Gesture*>(owner)->aborts; }
    } gesture;
    CZenborDoc* a = OpenImageWindow(PatternImage(40, 30), 200, 200);
    ASSERT_NE(a, nullptr);
    // Gives document a one step to undo, needed by the UndoStep call at the end, which must end
    // the gesture.
    a->PushUndo(NewImageCopy(a->Image()));
    OpenGesture(&gesture, a->Image(), Gesture::Abort);

    // Every path where a document ends the gesture on its image, taken by a document that
    // has none yet: table commands, a ranged command, undo and redo, and its close.
    auto* b = new CZenborDoc;
    ASSERT_EQ(b->Image(), nullptr);
    // Builds a step that sends the command straight through the document's routing, as there is no
    // window to send it to. The TRUE result shows that a handler ran, so a path cannot pass merely
    // because nothing took the command.
    auto command = [b](UINT id) {
        return [b, id] { EXPECT_TRUE(b->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)) << id; };
    };
    const struct {
        const char* path;
        std::function<void()> run;
    } paths[] = {
        {"Close command", command(ID_FILE_CLOSE)},
        {"Undo command", command(ID_EDIT_UNDO)},
        {"plug-in filter", command(ID_PLUGIN_FIRST)},
        {"undo step", [b] { b->UndoStep(); }},
        {"redo step", [b] { b->RedoStep(); }},
        {"closing", [b] { b->OnCloseDocument(); }},   // deletes b: the last one
    };
    for (const auto& p : paths) {
        p.run();
        EXPECT_EQ(gesture.aborts, 0) << p.path;
        EXPECT_TRUE(IsGestureOpen(&gesture)) << p.path;
        // Opens the gesture again and clears the count, so a path that wrongly ends it fails alone
        // and does not make the following ones fail too.
        OpenGesture(&gesture, a->Image(), Gesture::Abort);
        gesture.aborts = 0;
    }

    // The gesture's own document still ends it, once.
    a->UndoStep();
    EXPECT_EQ(gesture.aborts, 1);
    EXPECT_FALSE(IsGestureOpen(&gesture));
    // The gesture is a local variable, so it is closed before it goes out of scope, even if the
    // expectations above failed.
    CloseGesture(&gesture);
}

TEST_F(DocumentWindow, CommandsAreEnabledByTheDocumentsTableAndAnIdWithoutAnEntryIsDisabled)
{
    CZenborDoc* doc = OpenImageWindow(PatternImage(40, 30), 200, 200);
    ASSERT_NE(doc, nullptr);
    CZenborView* view = ViewOf(doc);
    struct Item {
        UINT id;
        bool before, after;   // enabled with a fresh untitled image; after an undo step, a selection and a path
    } items[] = {
        {ID_EDIT_UNDO, false, true},
        {ID_REDO, false, false},
        {ID_UNDO_ALL, false, true},
        {ID_INVERT_SELECTION, false, true},
        {ID_UNDO_SELECTION_CHANGES, false, true},
        {ID_FILE_SAVE, false, true},
        {ID_FILE_SAVE_AS, true, true},
        {ID_FILE_CLOSE, true, true},      // swallowed by the document, so enabled
        {ID_LIGHTER, true, true},         // a truecolor image takes the value commands
        {ID_RESIZE, true, true},
        {0x7F00, false, false},           // no entry in the table: nobody handles it
    };
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    for (const Item& item : items)
        menu.AppendMenu(MF_STRING, item.id, "item");
    // GetMenuState returns all bits set for an id that is not in the menu, which would read as
    // disabled. The lambda therefore depends on the items having been appended above, where
    // MF_STRING alone leaves them enabled.
    auto enabled = [&](UINT id) { return !(menu.GetMenuState(id, MF_BYCOMMAND) & (MF_DISABLED | MF_GRAYED)); };

    AfxUpdateMenuCmdUI(&menu, view, TRUE);
    for (const Item& item : items)
        EXPECT_EQ(item.before, enabled(item.id)) << item.id;

    // Gives the commands something to work on: an undo step, a selection, a previous selection and
    // a path. Nothing has been undone, so Redo stays disabled. The path is only set; no file is
    // opened here.
    doc->PushUndo(NewImageCopy(doc->Image()));
    QNRect r = {5, 5, 10, 10};
    doc->SetSelection(CreateRectFrg(&r, FALSE));
    doc->SetPreviousSelection(CreateRectFrg(&r, TRUE));
    doc->SetPathName("C:\\nowhere\\image.bmp", FALSE);
    doc->SetModifiedFlag(TRUE);
    AfxUpdateMenuCmdUI(&menu, view, TRUE);
    for (const Item& item : items)
        EXPECT_EQ(item.after, enabled(item.id)) << item.id;
    // By default a modified MFC document asks about saving when its window is closed, and TearDown
    // has no answer ready for that question.
    doc->SetModifiedFlag(FALSE);
}

TEST_F(DocumentWindow, RulerUnitsDialogActsAsOneChoice)
{
    Host();
    CRulerUnitsDlg dlg;
    dlg.m_nUnit = 1;
    std::vector<int> checkedAtStart;
    qdtest::ModalAnswerer answers;
    // The buttons can be read only while the dialog exists, so the callback notes their states,
    // presses another one and returns the button that ends the dialog.
    answers.Answer([&](HWND box) {
        for (int id : {1313, 1074, 1075, 1076})
            checkedAtStart.push_back(IsDlgButtonChecked(box, id));
        qdtest::PressButton(box, 1075);
        return IDOK;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The unit is the zero-based place in the list 1313, 1074, 1075, 1076: unit 1 checks 1074, and
    // pressing 1075 gives unit 2. A single 1 in the list shows that the buttons exclude each
    // other.
    EXPECT_EQ(checkedAtStart, (std::vector<int>{0, 1, 0, 0}));
    EXPECT_EQ(dlg.m_nUnit, 2);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].caption, "Ruler units");
}

TEST_F(DocumentWindow, InvertAndUndoSelectionChangesCarryTheMaskAlong)
{
    Host().edge = 10;
    CZenborDoc* doc = OpenImageWindow(PatternImage(100, 100), 300, 200);
    CZenborView* view = ViewOf(doc);
    QNRect r = {10, 10, 40, 30};
    LPFRG rect = CreateRectFrg(&r, FALSE);
    doc->SetSelection(rect);
    ASSERT_NE(doc->m_pMaskImage, nullptr);
    // The same host edge of 10 gives different mask edges: 21, which is 2 x 10 + 1, for the plain
    // selection and 10 for the inverted one. That makes it visible that the mask is renewed with
    // each change of selection.
    EXPECT_EQ(doc->m_nMaskEdge, 21);
    EXPECT_EQ(doc->m_pMaskImage->m_nWidth, 40);
    qdtest::SendCommand(view->m_hWnd, 32919);   // Invert selection
    // Pointers are compared, not contents: the old selection object itself becomes the previous
    // one, and the undo below hands the very same object back.
    EXPECT_EQ(doc->m_pPrevSelection, rect);
    ASSERT_NE(doc->m_pSelection, rect);
    EXPECT_TRUE(IsFrgInverted(doc->m_pSelection));
    EXPECT_EQ(doc->m_nMaskEdge, 10);
    qdtest::SendCommand(view->m_hWnd, 32824);   // Undo Selection Changes
    EXPECT_EQ(doc->m_pSelection, rect);
    EXPECT_EQ(doc->m_pPrevSelection, nullptr);
    EXPECT_EQ(doc->m_nMaskEdge, 21);
    Host().edge = 0;
    // Changing the host's edge does not touch a mask already made; this call applies it, and an
    // edge of 0 leaves the document without a mask.
    doc->UpdateSelectionMask(FALSE);
    EXPECT_EQ(doc->m_pMaskImage, nullptr);
}

TEST_F(DocumentWindow, OutlineMarchesOnlyWhileTheViewHasTheFocus)
{
    CZenborDoc* doc = OpenImageWindow(PatternImage(100, 100), 300, 200);
    CZenborView* view = ViewOf(doc);
    QNRect r = {10, 10, 40, 30};
    doc->SetSelection(CreateRectFrg(&r, FALSE));
    view->RestartOutline();
    ::SetFocus(view->m_hWnd);
    const int start = view->m_outline.nPhase;
    qdtest::PumpFor(450);
    const int moved = view->m_outline.nPhase;
    // Only a lower bound, since timer messages may come late or be merged on a busy machine.
    // Standing still without the focus is checked exactly.
    EXPECT_GE(moved - start, 2);
    qdtest::TestWindow other;
    ::SetFocus(other.hwnd());
    // Makes sure the focus really moved; otherwise the check below would test the wrong situation.
    ASSERT_EQ(::GetFocus(), other.hwnd());
    qdtest::PumpFor(350);
    EXPECT_EQ(view->m_outline.nPhase, moved);
}

TEST_F(DocumentWindow, ScrollBarsStopAtTheLimitAndCentringFollowsTheSize)
{
    CZenborDoc* doc = OpenImageWindow(PatternImage(250, 180), 300, 200);
    CZenborView* view = ViewOf(doc);
    // The margins are (300 - 250) / 2 = 25 and (200 - 180) / 2 = 10. Once the zoomed image is
    // larger than the window, the position runs from 0 instead.
    EXPECT_EQ(view->GetDeviceScrollPosition(), CPoint(-25, -10));
    qdtest::SendCommand(view->m_hWnd, 32779);   // 2:1: 500 x 360, both bars
    EXPECT_TRUE(HasBar(view->m_hWnd, WS_HSCROLL));
    EXPECT_TRUE(HasBar(view->m_hWnd, WS_VSCROLL));
    SendMessageA(view->m_hWnd, WM_VSCROLL, SB_BOTTOM, 0);
    SendMessageA(view->m_hWnd, WM_HSCROLL, SB_BOTTOM, 0);
    RECT c;
    // Read after the zoom, because the bars take space from the client area and the furthest
    // position is the zoomed size less what remains visible.
    GetClientRect(view->m_hWnd, &c);
    EXPECT_EQ(view->GetDeviceScrollPosition(), CPoint(500 - c.right, 360 - c.bottom));
    SendMessageA(view->m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(view->GetDeviceScrollPosition().y, 360 - c.bottom);
    // The bottom-right image pixel sits in the bottom-right client corner.
    qdtest::Pixels px = qdtest::CaptureClient(view->m_hWnd);
    // At 2:1 the last zoomed pixel is (499, 359), and halving it gives image pixel (249, 179).
    EXPECT_EQ(px.at(c.right - 1, c.bottom - 1), PatternAt(249, 179));
    SendMessageA(view->m_hWnd, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(view->GetDeviceScrollPosition().y, 0);
}

TEST_F(DocumentWindow, ScreenImitationAndBestView)
{
    CZenborDoc* doc = OpenImageWindow(PatternImage(100, 100), 300, 200);
    CZenborView* view = ViewOf(doc);
    qdtest::SendCommand(view->m_hWnd, 32839);   // black and white
    EXPECT_TRUE(view->m_bImitateBW);
    qdtest::Pixels px = qdtest::CaptureClient(view->m_hWnd);
    int other = 0, white = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const uint32_t c = px.at(100 + x, 50 + y);
            // Counts pixels that are neither pure black nor pure white. The separate count of
            // white ones keeps an all-black picture from passing.
            other += c != 0 && c != 0xFFFFFF;
            white += c == 0xFFFFFF;
        }
    EXPECT_EQ(other, 0);
    EXPECT_GT(white, 0);
    qdtest::SendCommand(view->m_hWnd, 32841);   // 256 colours: the other flags go off
    EXPECT_FALSE(view->m_bImitateBW);
    EXPECT_TRUE(view->m_bImitate256);
    qdtest::SendCommand(view->m_hWnd, 32842);   // Restore Best View
    EXPECT_FALSE(view->m_bImitate256);
    px = qdtest::CaptureClient(view->m_hWnd);
    EXPECT_EQ(px.at(100 + 37, 50 + 61), PatternAt(37, 61));
}

TEST_F(DocumentWindow, CorrectWindowSizeShowsTheWholeZoomedImage)
{
    CZenborDoc* doc = OpenImageWindow(PatternImage(200, 150), 300, 200);
    CZenborView* view = ViewOf(doc);
    qdtest::SendCommand(view->m_hWnd, 32779);   // 2:1: 400 x 300 does not fit
    EXPECT_TRUE(HasBar(view->m_hWnd, WS_HSCROLL));
    qdtest::SendCommand(view->m_hWnd, 32787);
    qdtest::PumpUntilIdle();
    RECT c;
    GetClientRect(view->m_hWnd, &c);
    EXPECT_GE(c.right, 400);
    EXPECT_GE(c.bottom, 300);
    // The upper bound leaves room for one scroll bar's width plus a pixel, so a window that merely
    // became very large does not pass.
    EXPECT_LE(c.right, 400 + GetSystemMetrics(SM_CXVSCROLL) + 1);
    EXPECT_FALSE(HasBar(view->m_hWnd, WS_HSCROLL));
    EXPECT_FALSE(HasBar(view->m_hWnd, WS_VSCROLL));
}

// Stand-ins for the colour bar's thumbnail and swatches: they remember what they were sent.
LRESULT CALLBACK RecordingControl(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // A colour uses the low 24 bits, so bit 30 is free to mark that a message came: black is 0 and
    // would otherwise look like no message at all. Readers mask with 0xFFFFFF.
    if (msg == WM_USER)
        SetWindowLongPtrA(wnd, GWLP_USERDATA, LONG_PTR(lp) | (LONG_PTR(1) << 30));
    // Here wParam carries an image pointer; only its kind is kept, so nothing refers to the image
    // later. A null pointer leaves the stored value alone.
    if (msg == WM_USER + 101 && wp)
        SetWindowLongPtrA(wnd, GWLP_USERDATA, LONG_PTR(reinterpret_cast<WA*>(wp)->m_nKind));
    return DefWindowProcA(wnd, msg, wp, lp);
}

TEST_F(DocumentWindow, ColourBarTakesTheImagePaletteAndTheNearestColours)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = RecordingControl;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "QdDocTestControl";
    RegisterClassA(&wc);
    qdtest::TestWindow bar(nullptr, 200, 100, WS_POPUP);
    // For a child window the menu argument is the control id: 1088 is the thumbnail, 1089 the
    // paint swatch and 1090 the paper swatch.
    HWND thumb = CreateWindowA(wc.lpszClassName, "", WS_CHILD, 0, 0, 48, 30, bar.hwnd(), HMENU(1088), wc.hInstance, nullptr);
    HWND paintSwatch = CreateWindowA(wc.lpszClassName, "", WS_CHILD, 0, 40, 20, 20, bar.hwnd(), HMENU(1089), wc.hInstance, nullptr);
    HWND paperSwatch = CreateWindowA(wc.lpszClassName, "", WS_CHILD, 30, 40, 20, 20, bar.hwnd(), HMENU(1090), wc.hInstance, nullptr);
    Host().colorBar = bar.hwnd();
    Host().paint = RGB(250, 10, 10);
    Host().paper = RGB(20, 20, 200);
    Host().barKind = 0;
    PALETTEENTRY pal[256] = {};
    // Entry 3 differs from the paint colour (250, 10, 10) by 10 in each channel. Entry 7 differs
    // from the paper colour (20, 20, 200) by 20, 20 and 55.
    pal[3] = {240, 0, 0, 0};     // nearest to the paint colour
    pal[7] = {0, 0, 255, 0};     // nearest to the paper colour
    pal[9] = {240, 0, 0, 0};     // as near as entry 3: the first one wins
    for (int i = 10; i < 256; ++i)
        pal[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    WA* image = NewImageWithPalette(WA_KIND_PAL8, 20, 20, pal);
    OpenImageWindow(image, 200, 200);
    EXPECT_EQ(GetWindowLongPtrA(thumb, GWLP_USERDATA), WA_KIND_PAL8);
    EXPECT_EQ(Host().barKind, WA_KIND_PAL8);
    EXPECT_EQ(Host().barCount, 256);
    EXPECT_EQ(Host().paintIndex, 3);
    EXPECT_EQ(Host().paperIndex, 7);
    // The chosen colours themselves are replaced by the palette entries found, not just their
    // indexes, so they are colours the image can hold.
    EXPECT_EQ(Host().paint, RGB(240, 0, 0));
    EXPECT_EQ(Host().paper, RGB(0, 0, 255));
    EXPECT_EQ(GetWindowLongPtrA(paintSwatch, GWLP_USERDATA) & 0xFFFFFF, LONG_PTR(RGB(240, 0, 0)));
    EXPECT_EQ(GetWindowLongPtrA(paperSwatch, GWLP_USERDATA) & 0xFFFFFF, LONG_PTR(RGB(0, 0, 255)));
    CloseAllWindows();
    // A truecolor image: the spectrum, and no palette indexes.
    SetWindowLongPtrA(thumb, GWLP_USERDATA, 0);
    OpenImageWindow(PatternImage(20, 20), 200, 200);
    EXPECT_EQ(GetWindowLongPtrA(thumb, GWLP_USERDATA), WA_KIND_TRUE);
    EXPECT_EQ(Host().barKind, WA_KIND_TRUE);
    EXPECT_EQ(Host().paintIndex, -1);
    CloseAllWindows();
    // The bar window is destroyed when this function returns and SetUp does not reset this field,
    // so a later test would find a dead handle.
    Host().colorBar = nullptr;
}

}  // namespace
