// dravel's application object and main frame started inside this test program (which
// carries the program's resources): toolbars at each interface level, images from the
// TWAIN library, the capture program's clipboard hand-over and dropped files, File New,
// the New image dialog, the progress box and the Tip of the Day.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "app.h"
#include "app_rules.h"
#include "bars.h"
#include "doc_commands.h"
#include "dravel_res.h"
#include "icon_combo.h"
#include "image_helpers.h"
#include "ioxfer32.h"
#include "launch.h"
#include "lumbro.h"
#include "mainfrm.h"
#include "new_image_dlg.h"
#include "qdtest.h"
#include "qdwa.h"
#include "quend_child_frm.h"
#include "select.h"
#include "site.h"
#include "startup_fixtures.h"
#include "startwnd.h"
#include "zenbor_doc.h"
#include "zenbor_view.h"

namespace {

// Drives the real application object and main frame inside the test process and checks windows,
// menus, documents and settings. The tests share this one instance: App() starts it on first use,
// so a test has to put back the level, colours, fragments and documents it changes. Commands go in
// as window messages, PumpUntilIdle lets their effects settle, and a ModalAnswerer is set up
// beforehand because a modal box holds up the sending call. The first test expects the splash
// picture and so has to run before a key press has closed it.
CZenborApp g_app;
bool g_started = false;

using startup::OwnIni;

// Set-up runs once: g_started is set before the work begins, so a failed start is not tried again
// by the next test. The settings, the plug-in folder and its ini entry are prepared before
// InitInstance, so that the application starts with them in place.
CZenborApp& App()
{
    if (!g_started) {
        g_started = true;
        startup::FreshInProcessSettings();
        // The plug-in folder holds the plug-in host's test filter (when it is built).
        std::string plugins = qdtest::BinDir() + "\\startup-plugins";
        CreateDirectoryA(plugins.c_str(), nullptr);
        // The result is not checked: without the built filter the folder just stays empty, and the
        // plug-in menu test looks for the copied file before it expects a category.
        CopyFileA((qdtest::BinDir() + "\\plugin_testfilter.8bf").c_str(),
                  (plugins + "\\plugin_testfilter.8bf").c_str(), FALSE);
        // Removes a file left by an earlier run, so the start does not depend on what that run
        // found.
        DeleteFileA((qdtest::BinDir() + "\\Plugindb.dat").c_str());
        WritePrivateProfileStringA("PLUGIN_DIR", "dir", plugins.c_str(), OwnIni().c_str());
        // Stands in for the program's entry point: the empty command line means a start without a
        // file, which is what brings up the splash picture.
        g_app.InitModule(GetModuleHandleA(nullptr), const_cast<LPSTR>(""), SW_SHOWNORMAL);
        EXPECT_TRUE(g_app.InitInstance());
        qdtest::PumpUntilIdle();
    }
    return g_app;
}

// Starts the application first, since there is no main frame to return before that.
CMainFrame* Frame()
{
    App();
    return TheMainFrame();
}

int DocumentCount() { return App().GetOpenDocumentCount(); }

// Walks the template's list to its end; tests that open one image after another rely on the newest
// being last. Returns null when no document is open.
CZenborDoc* LastDocument()
{
    CZenborDoc* last = nullptr;
    POSITION dp = App().m_pDocTemplate->GetFirstDocPosition();
    while (dp)
        last = dynamic_cast<CZenborDoc*>(App().m_pDocTemplate->GetNextDoc(dp));
    return last;
}

// Pumps after closing so that the windows are really gone before a test counts documents or opens
// new ones.
void CloseAll()
{
    App().CloseAllDocuments(FALSE);
    qdtest::PumpUntilIdle();
}

// CommandToIndex gives a negative index for an id the bar does not carry.
bool HasButton(CToolBar& bar, UINT id) { return bar.CommandToIndex(id) >= 0; }

void SaveShot(const std::string& name) { startup::SaveWindowShot(Frame()->m_hWnd, name); }

TEST(StartupApp, StartsWithEveryBarAndNoImageWindow)
{
    CMainFrame* frame = Frame();
    ASSERT_NE(nullptr, frame);
    // Started without a file: the splash picture stays until a key or button is pressed.
    ASSERT_NE(nullptr, CSplashWnd::Current());
    EXPECT_TRUE(IsWindowVisible(CSplashWnd::Current()->m_hWnd));
    SaveShot("splash.bmp");
    // The key press goes straight into PreTranslateMessage instead of through the queue. Shift
    // closes the splash picture without starting a command of its own.
    MSG press{frame->m_hWnd, WM_KEYDOWN, VK_SHIFT, 0, 0, {0, 0}};
    App().PreTranslateMessage(&press);
    EXPECT_EQ(nullptr, CSplashWnd::Current());
    // The paint brush is the first tool.
    ASSERT_NE(nullptr, frame->m_pTool);
    EXPECT_TRUE(frame->m_wndBrushBar.GetToolBarCtrl().IsButtonChecked(ID_TOOL_BRUSH));
    char title[256] = {};
    GetWindowTextA(frame->m_hWnd, title, sizeof title);
    EXPECT_STREQ("Corvane Collection: Vazuduv v.2.0", title);
    EXPECT_EQ(0, DocumentCount());
    // An MDI client without a child window means that no image window was opened at the start.
    EXPECT_EQ(nullptr, GetWindow(frame->m_hWndMDIClient, GW_CHILD));
    for (CControlBar* bar : {static_cast<CControlBar*>(&frame->m_wndToolBar),
                             static_cast<CControlBar*>(&frame->m_wndSelectorBar),
                             static_cast<CControlBar*>(&frame->m_wndBrushBar),
                             static_cast<CControlBar*>(&frame->m_wndStatusBar),
                             static_cast<CControlBar*>(&frame->m_wndColorBar),
                             static_cast<CControlBar*>(&frame->m_wndAttribBar)})
        EXPECT_TRUE(bar->IsVisible()) << bar->GetDlgCtrlID();
    // Unlike the six bars checked above, this one starts hidden.
    EXPECT_FALSE(frame->m_wndBrushParamBar.IsVisible());
    char text[64] = {};
    GetWindowTextA(frame->m_wndSelectorBar.m_hWnd, text, sizeof text);
    EXPECT_STREQ("Selector Bar", text);
    GetWindowTextA(frame->m_wndToolBar.m_hWnd, text, sizeof text);
    EXPECT_STREQ("Tool Bar", text);
    GetWindowTextA(frame->m_wndBrushBar.m_hWnd, text, sizeof text);
    EXPECT_STREQ("Brush Bar", text);
    GetWindowTextA(frame->m_wndColorBar.m_hWnd, text, sizeof text);
    EXPECT_STREQ("Color Bar", text);
    GetDlgItemTextA(frame->m_wndAttribBar.m_hWnd, IDC_NO_ATTRIBUTES, text, sizeof text);
    EXPECT_STREQ("No attributes are available!", text);
    // The paper swatch shows the default paper colour.
    EXPECT_EQ(RGB(255, 255, 255), COLORREF(frame->m_wndColorBar.SendDlgItemMessage(IDC_PAPER_SWATCH, WM_USER + 1)));
    // Context help over the bars answers each bar's topic.
    EXPECT_EQ(26, frame->m_wndToolBar.SendMessage(WM_HELPHITTEST));
    EXPECT_EQ(27, frame->m_wndSelectorBar.SendMessage(WM_HELPHITTEST));
    EXPECT_EQ(29, frame->m_wndBrushBar.SendMessage(WM_HELPHITTEST));
    EXPECT_EQ(31, frame->m_wndAttribBar.SendMessage(WM_HELPHITTEST));
    EXPECT_EQ(32, frame->m_wndStatusBar.SendMessage(WM_HELPHITTEST));
    EXPECT_EQ(33, frame->m_wndColorBar.SendMessage(WM_HELPHITTEST));
}

TEST(StartupApp, ToolbarsCarryTheButtonsOfEachInterfaceLevel)
{
    CMainFrame* frame = Frame();
    const UINT mainIds[] = {57600, 57601, 57603, 57607, 57634, 57637, 32812, 57643, 32911, 32786, 32787, 32784, 57669};
    const UINT selectorAlways[] = {32790, 32791, 32792, 32931, 32823, 32830, 32919, 32930, 32793};
    const UINT toolsAlways[] = {32894, 32884, 32875, 32876, 32906, 32877, 32885, 32878, 32881, 32882, 32883, 32886};
    // These brush bar buttons are expected at levels 1 and 2 and must be missing at level 0.
    const UINT levelZeroMissing[] = {32892, 32880, 32890, 32889};
    // Only the presence of a tool is compared after each reload, not its identity.
    const bool toolBefore = frame->m_pTool != nullptr;
    // Goes through both button sizes at all three levels, six reloads in all; pictures are saved
    // for the large size alone.
    for (int large = 1; large >= 0; --large) {
        for (int level = 0; level <= 2; ++level) {
            App().m_nInterfaceLevel = level;
            App().m_bLargeButtons = large;
            frame->ReloadToolBars();
            qdtest::PumpUntilIdle();
            SCOPED_TRACE("level " + std::to_string(level) + " large " + std::to_string(large));
            for (UINT id : mainIds)
                EXPECT_TRUE(HasButton(frame->m_wndToolBar, id)) << id;
            for (UINT id : selectorAlways)
                EXPECT_TRUE(HasButton(frame->m_wndSelectorBar, id)) << id;
            for (UINT id : toolsAlways)
                EXPECT_TRUE(HasButton(frame->m_wndBrushBar, id)) << id;
            // These three ids must not show up on the selector bar at any level or size.
            for (UINT id : {32959u, 32960u, 32961u})
                EXPECT_FALSE(HasButton(frame->m_wndSelectorBar, id)) << id;
            for (UINT id : levelZeroMissing)
                EXPECT_EQ(level != 0, HasButton(frame->m_wndBrushBar, id)) << id;
            // This button belongs to the highest level alone.
            EXPECT_EQ(level == 2, HasButton(frame->m_wndSelectorBar, 32923));
            // The brush bar answers with a help topic of its own at level 0, as it carries fewer
            // buttons there.
            EXPECT_EQ(level == 0 ? 28 : 29, frame->m_wndBrushBar.SendMessage(WM_HELPHITTEST));
            EXPECT_EQ(toolBefore, frame->m_pTool != nullptr);   // the current tool is kept
            if (large)
                SaveShot("level" + std::to_string(level) + ".bmp");
        }
    }
    // Later tests count on large buttons and level 2, so both are set again before the last
    // reload.
    App().m_bLargeButtons = TRUE;
    App().m_nInterfaceLevel = 2;
    frame->ReloadToolBars();
}

TEST(StartupApp, EdgeHidingDegreePutsItsImageOnTheButton)
{
    CMainFrame* frame = Frame();
    CToolBarCtrl& ctrl = frame->m_wndSelectorBar.GetToolBarCtrl();
    const int degrees[] = {5, 10, 20, 0, 7};
    // The expected image for each degree: 5, 10 and 20 have slots 1, 2 and 3, while 0 and a degree
    // without a picture, such as 7, use slot 0. The degree itself is stored unchanged in each
    // case.
    const int slots[] = {1, 2, 3, 0, 0};
    for (int i = 0; i < 5; ++i) {
        App().SetEdgeHidingDegree(degrees[i]);
        TBBUTTON b{};
        ASSERT_TRUE(ctrl.GetButton(ctrl.CommandToIndex(ID_EDGE_HIDING), &b));
        EXPECT_EQ(App().m_nEdgeImages[slots[i]], b.iBitmap) << degrees[i];
        EXPECT_EQ(degrees[i], App().m_nEdgeDegree);
    }
    // If the images were all the same, the loop above would pass without proving anything.
    EXPECT_NE(App().m_nEdgeImages[0], App().m_nEdgeImages[3]);
    App().SetEdgeHidingDegree(0);
}

TEST(StartupApp, TwainImagesOpenUntitledDocuments)
{
    CloseAll();
    HWND main = Frame()->m_hWnd;
    // The handle goes to the program with the message; the test does not free it afterwards.
    HGLOBAL dib = startup::SolidPackedDib(40, 30, 0, 128, 255);
    EXPECT_EQ(1, SendMessageA(main, WM_TWAIN_DIB, WPARAM(dib), 0));
    qdtest::PumpUntilIdle();
    ASSERT_EQ(1, DocumentCount());
    CZenborDoc* doc = LastDocument();
    ASSERT_NE(nullptr, doc);
    EXPECT_TRUE(doc->GetPathName().IsEmpty());
    ASSERT_NE(nullptr, doc->Image());
    EXPECT_EQ(40, doc->Image()->m_nWidth);

    WA* image = NewImageWithPalette(16, 12, 9, nullptr);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(1, SendMessageA(main, WM_TWAIN_IMAGE, WPARAM(image), 16));
    qdtest::PumpUntilIdle();
    EXPECT_EQ(2, DocumentCount());
    // The same pointer is expected: the document takes over the image that was sent and does not
    // make a copy.
    EXPECT_EQ(image, LastDocument()->Image());

    // A null handle or image opens nothing.
    EXPECT_EQ(1, SendMessageA(main, WM_TWAIN_DIB, 0, 0));
    EXPECT_EQ(1, SendMessageA(main, WM_TWAIN_IMAGE, 0, 16));
    // Both messages are still answered with 1, but the count stays at the two documents opened
    // above.
    EXPECT_EQ(2, DocumentCount());
    SaveShot("twain-images.bmp");
    CloseAll();
}

TEST(StartupApp, CaptureHandOverThroughTheClipboardOpensAnUntitledDocument)
{
    CloseAll();
    HWND main = Frame()->m_hWnd;
    ASSERT_TRUE(OpenClipboard(main));
    EmptyClipboard();
    // After SetClipboardData the system owns the handle, so the test must not free it.
    SetClipboardData(CF_DIB, startup::SolidPackedDib(25, 20, 255, 0, 0));
    CloseClipboard();
    SendMessageA(main, WM_COMMAND, MAKEWPARAM(57637, 0), 0);
    qdtest::PumpUntilIdle();
    ASSERT_EQ(1, DocumentCount());
    CZenborDoc* doc = LastDocument();
    ASSERT_NE(nullptr, doc->Image());
    // Width and height differ, so a swap of the two would be noticed.
    EXPECT_EQ(25, doc->Image()->m_nWidth);
    EXPECT_EQ(20, doc->Image()->m_nHeight);
    CloseAll();
}

TEST(StartupApp, PasteAsNewImageTakesTheKeptSelectionWhileItsMarkerIsOnTheClipboard)
{
    CloseAll();
    HWND main = Frame()->m_hWnd;
    // The selection starts away from the origin on purpose: only then do the checks for 0, 0
    // further down prove that the copy was moved.
    QNRect r{5, 4, 10, 8};
    App().m_pClipFragment = CreateEllipticFrg(&r, FALSE);
    ASSERT_TRUE(OpenClipboard(main));
    EmptyClipboard();
    SetClipboardData(CF_DIB, startup::SolidPackedDib(10, 8, 0, 0, 255));
    CloseClipboard();
    // The marker goes on last, because EmptyClipboard would remove one that was put there earlier.
    App().PutFragmentMarker();
    qdtest::SendCommand(main, ID_PASTE_AS_NEW);
    qdtest::PumpUntilIdle();
    ASSERT_EQ(1, DocumentCount());
    LPFRG selection = LastDocument()->m_pSelection;
    ASSERT_NE(nullptr, selection);
    EXPECT_NE(App().m_pClipFragment, selection);   // a copy, moved to the origin
    QNRect bounds{};
    ASSERT_TRUE(GetFragmentBoundRect(selection, &bounds));
    EXPECT_EQ(0, bounds.x);
    EXPECT_EQ(0, bounds.y);
    CloseAll();
    // Without the marker the picture comes alone.
    ASSERT_TRUE(OpenClipboard(main));
    // Emptying the clipboard takes the marker away while m_pClipFragment is still set, so the kept
    // fragment alone must not bring a selection.
    EmptyClipboard();
    SetClipboardData(CF_DIB, startup::SolidPackedDib(10, 8, 0, 0, 255));
    CloseClipboard();
    qdtest::SendCommand(main, ID_PASTE_AS_NEW);
    qdtest::PumpUntilIdle();
    ASSERT_EQ(1, DocumentCount());
    EXPECT_EQ(nullptr, LastDocument()->m_pSelection);
    CloseAll();
    // The test created this fragment, so it deletes it here and clears the pointer; otherwise a
    // later paste could pick up freed memory.
    DeleteFragment(App().m_pClipFragment);
    App().m_pClipFragment = nullptr;
}

TEST(StartupApp, PasteAsNewImageOfAnEllipticSelectionHasThePaperColourOutsideIt)
{
    CloseAll();
    HWND main = Frame()->m_hWnd;
    // Red paper against a blue picture makes it plain which of the two each pixel came from.
    App().m_nPaperR = 255, App().m_nPaperG = 0, App().m_nPaperB = 0;
    QNRect r{30, 20, 40, 30};   // where the selection was in the image it was copied from
    App().m_pClipFragment = CreateEllipticFrg(&r, FALSE);
    // Degree 0 asks for a hard edge and is checked pixel by pixel; degree 5 asks for a blended one
    // and is checked at a sample point.
    for (int degree : {0, 5}) {
        SCOPED_TRACE(degree);
        App().m_nEdgeDegree = degree;
        ASSERT_TRUE(OpenClipboard(main));
        EmptyClipboard();
        SetClipboardData(CF_DIB, startup::SolidPackedDib(40, 30, 0, 0, 255));
        CloseClipboard();
        App().PutFragmentMarker();
        qdtest::SendCommand(main, ID_PASTE_AS_NEW);
        qdtest::PumpUntilIdle();
        ASSERT_EQ(1, DocumentCount());
        CZenborDoc* doc = LastDocument();
        ASSERT_NE(nullptr, doc->m_pSelection);
        WA* image = doc->Image();
        ASSERT_NE(nullptr, image);
        ASSERT_EQ(40, image->m_nWidth);
        WAPIX pix(image, 0);
        // Reads one pixel as a COLORREF, so that it can be compared directly with RGB values.
        auto colour = [&](int x, int y) {
            BYTE red = 0, green = 0, blue = 0;
            pix.GetPixel(x, y, &red, &green, &blue);
            return RGB(red, green, blue);
        };
        // The corners of the bounding rectangle lie outside the ellipse and have to show the
        // paper; the centre at (20, 15) has to show the picture.
        EXPECT_EQ(RGB(255, 0, 0), colour(0, 0));
        EXPECT_EQ(RGB(255, 0, 0), colour(39, 29));
        EXPECT_EQ(RGB(0, 0, 255), colour(20, 15));
        if (degree == 0) {
            // Counts the mismatches over all 1200 pixels, so a wrong outline gives one failure
            // with a number instead of hundreds of messages.
            int wrong = 0;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x) {
                    const COLORREF want = PointInFragment(doc->m_pSelection, POINT{x, y}) ? RGB(0, 0, 255)
                                                                                           : RGB(255, 0, 0);
                    wrong += colour(x, y) != want;
                }
            EXPECT_EQ(0, wrong);
        } else {
            // Along the middle row the edge is blended from the paper into the picture.
            const COLORREF edge = colour(1, 15);
            EXPECT_NE(RGB(255, 0, 0), edge);
            EXPECT_NE(RGB(0, 0, 255), edge);
        }
        CloseAll();
    }
    // The degree and the paper colour belong to the shared application, so they go back to 0 and
    // white.
    App().m_nEdgeDegree = 0;
    App().m_nPaperR = App().m_nPaperG = App().m_nPaperB = 255;
    DeleteFragment(App().m_pClipFragment);
    App().m_pClipFragment = nullptr;
}

TEST(StartupApp, PasteAsNewImageFillsWithThePaperIndexForEveryPalettedKind)
{
    CloseAll();
    HWND main = Frame()->m_hWnd;
    App().m_nEdgeDegree = 0;
    QNRect r{7, 3, 20, 12};
    App().m_pClipFragment = CreateEllipticFrg(&r, FALSE);
    // paperIndex is what the application holds and paper is the pixel value expected from it. Only
    // the bits that fit the kind count: 0x19 gives 9 with four bits, and 0x109 gives 9 with eight.
    struct Case {
        int kind, picture, paperIndex, paper;
    } const cases[] = {
        {WA_KIND_BW, 1, 0, 0}, {WA_KIND_PAL4, 5, 0x19, 9}, {WA_KIND_PAL8, 7, 0x109, 9}, {WA_KIND_GRAY, 7, 200, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        App().m_nPaperIndex = c.paperIndex;
        WA* picture = new WA(c.kind, 20, 12, static_cast<const BYTE*>(nullptr));
        {
            // The inner block ends the pixel access before the image is turned into a DIB.
            WAPIX out(picture, 1);
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 20; ++x)
                    out.SetPixel(x, y, BYTE(c.picture), 0, 0);
        }
        const RECT whole{0, 0, 20, 12};
        HGLOBAL dib = ImageToPackedDIB(picture, &whole);
        // The packed DIB is a block of its own, so the source image can go before the paste.
        picture->Release();
        ASSERT_NE(nullptr, dib);
        ASSERT_TRUE(OpenClipboard(main));
        EmptyClipboard();
        SetClipboardData(CF_DIB, dib);
        CloseClipboard();
        App().PutFragmentMarker();
        {
            // Paletted pictures open with the program's note on their colour count.
            qdtest::ModalAnswerer answers;
            qdtest::SendCommand(main, ID_PASTE_AS_NEW);
            qdtest::PumpUntilIdle();
            // Three of the four cases expect one box; the grey picture opens without any.
            EXPECT_EQ(c.kind == WA_KIND_GRAY ? 0u : 1u, answers.shown().size());
        }
        ASSERT_EQ(1, DocumentCount());
        CZenborDoc* doc = LastDocument();
        ASSERT_NE(nullptr, doc->m_pSelection);
        ASSERT_NE(nullptr, doc->Image());
        WAPIX pix(doc->Image(), 0);
        int wrong = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x) {
                BYTE a = 0, b = 0, k = 0;
                pix.GetPixel(x, y, &a, &b, &k);
                // For these kinds the first value read is the index or level; the other two are
                // not used. Inside the ellipse it has to be the picture's value and outside it the
                // paper's.
                wrong += a != (PointInFragment(doc->m_pSelection, POINT{x, y}) ? c.picture : c.paper);
            }
        EXPECT_EQ(0, wrong);
        BYTE corner = 0, b = 0, k = 0;
        pix.GetPixel(0, 0, &corner, &b, &k);
        EXPECT_EQ(c.paper, corner);
        CloseAll();
    }
    // Sets the paper index to -1 again, so the values tried here do not reach later tests.
    App().m_nPaperIndex = -1;
    DeleteFragment(App().m_pClipFragment);
    App().m_pClipFragment = nullptr;
}

TEST(StartupApp, DroppedFilesBlockOpensTheFile)
{
    CloseAll();
    qdtest::TempDir dir;
    // The blank and the brackets in the name check that the path comes through the drop block
    // unchanged.
    std::string path = dir.file("dropped (2).bmp");
    ASSERT_TRUE(qdtest::WriteFileBytes(path, startup::SolidBmp(33, 17, 0, 255, 0)));
    HGLOBAL block = MakeDropFiles(path.c_str());
    ASSERT_NE(nullptr, block);
    // In-process: across two processes Wine does not marshal WM_DROPFILES, so the hand-
    // over's receiving side is checked here and the sending side in the program tests.
    SendMessageA(Frame()->m_hWnd, WM_DROPFILES, WPARAM(block), 0);
    qdtest::PumpUntilIdle();
    ASSERT_EQ(1, DocumentCount());
    CZenborDoc* doc = LastDocument();
    // Compared without regard to case, since Windows file names do not depend on it.
    EXPECT_STRCASEEQ(path.c_str(), doc->GetPathName().GetString());
    ASSERT_NE(nullptr, doc->Image());
    EXPECT_EQ(33, doc->Image()->m_nWidth);
    CloseAll();
}

TEST(StartupApp, FileNewAtLevelZeroAsksNothingAndFillsWithThePaperColour)
{
    CloseAll();
    App().m_nInterfaceLevel = 0;
    App().m_nPaperR = 255, App().m_nPaperG = 0, App().m_nPaperB = 0;
    App().m_nNewWidth = 30;
    App().m_nNewHeight = 20;
    {
        qdtest::ModalAnswerer answers;
        qdtest::SendCommand(Frame()->m_hWnd, ID_FILE_NEW_IMAGE);
        qdtest::PumpUntilIdle();
        // At level 0 the command works from the stored width and height, so neither a dialog nor
        // any other box may appear.
        EXPECT_EQ(0u, answers.shown().size());
        EXPECT_EQ(0, answers.unexpected());
    }
    ASSERT_EQ(1, DocumentCount());
    WA* image = LastDocument()->Image();
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(30, image->m_nWidth);
    EXPECT_EQ(20, image->m_nHeight);
    // The resolution packs two 16-bit halves, 300 in the low word and 300 in the high word, which
    // makes 0x012C012C.
    EXPECT_EQ(DWORD(300 | (300 << 16)), image->m_dwDPI);
    WAPIX pix(image, 0);
    // Two opposite corners and the centre stand for the whole area; (29, 19) is the last pixel of
    // a 30 x 20 image.
    for (POINT p : {POINT{0, 0}, POINT{29, 19}, POINT{15, 10}}) {
        BYTE r = 0, g = 0, b = 0;
        pix.GetPixel(p.x, p.y, &r, &g, &b);
        EXPECT_EQ(255, r);
        EXPECT_EQ(0, g);
        EXPECT_EQ(0, b);
    }
    // A new image has not been saved anywhere, so it counts as modified from the start.
    EXPECT_TRUE(LastDocument()->IsModified());
    App().m_nPaperR = App().m_nPaperG = App().m_nPaperB = 255;
    App().m_nInterfaceLevel = 2;
    CloseAll();
}

TEST(StartupApp, NewImageDialogClampsItsValuesAndCancelMakesNothing)
{
    CloseAll();
    App().m_nInterfaceLevel = 2;
    // Fills in the dialog, accepts it, and returns the text of the box that followed, or an empty
    // string when the dialog was the only one. The second answer is queued in any case and may
    // stay unused.
    auto run = [](const char* w, const char* h, const char* r) {
        qdtest::ModalAnswerer answers;
        answers.Answer([=](HWND box) {
            SetDlgItemTextA(box, IDC_NEW_WIDTH, w);
            SetDlgItemTextA(box, IDC_NEW_HEIGHT, h);
            SetDlgItemTextA(box, IDC_NEW_RESOLUTION, r);
            return IDOK;
        });
        answers.Answer(IDOK);   // a picture too large for memory is reported, not made
        qdtest::SendCommand(Frame()->m_hWnd, ID_FILE_NEW_IMAGE);
        qdtest::PumpUntilIdle();
        EXPECT_GE(answers.shown().size(), 1u);
        if (!answers.shown().empty()) {
            EXPECT_EQ("New image", answers.shown()[0].caption);
        }
        // Entry 0 is the dialog itself, so a message about memory would be entry 1.
        return answers.shown().size() > 1 ? answers.shown()[1].text : std::string();
    };
    // A width of 0 is raised to 1, and a resolution of -3 ends up at the upper limit 65535, not
    // the lower one.
    EXPECT_EQ("", run("0", "40", "-3"));
    EXPECT_EQ(1, App().m_nNewWidth);
    EXPECT_EQ(40, App().m_nNewHeight);
    EXPECT_EQ(65535, App().m_nNewResolution);
    ASSERT_EQ(1, DocumentCount());
    // 65535 in both halves of the packed resolution gives 0xFFFFFFFF.
    EXPECT_EQ(DWORD(0xFFFFFFFF), LastDocument()->Image()->m_dwDPI);
    CloseAll();
    // 100000 is cut to 99999, a height of -3 also becomes 99999, and a resolution of 0 becomes 1.
    // Whether such an image can be made depends on the machine, so both outcomes are accepted and
    // only the message text is fixed.
    std::string box = run("100000", "-3", "0");
    EXPECT_EQ(99999, App().m_nNewWidth);
    EXPECT_EQ(99999, App().m_nNewHeight);
    EXPECT_EQ(1, App().m_nNewResolution);
    if (!box.empty()) {
        EXPECT_EQ("No memory to complete this operation!", box);
    }
    CloseAll();
    // Known values are stored first, so that the check after Cancel can tell that the dialog wrote
    // nothing back.
    App().m_nNewWidth = 64;
    App().m_nNewHeight = 48;
    {
        qdtest::ModalAnswerer answers;
        answers.Answer(IDCANCEL);
        qdtest::SendCommand(Frame()->m_hWnd, ID_FILE_NEW_IMAGE);
        qdtest::PumpUntilIdle();
        EXPECT_EQ(1u, answers.shown().size());
    }
    EXPECT_EQ(0, DocumentCount());
    EXPECT_EQ(64, App().m_nNewWidth);
}

// The three level buttons form one group: a click on any of them checks it alone, and
// OK stores the level of the clicked one, whatever level the box opened with.
TEST(StartupApp, SelectInterfaceStoresTheClickedLevel)
{
    App();
    const int buttons[3] = {IDC_LEVEL_SIMPLE, IDC_LEVEL_MEDIUM, IDC_LEVEL_PRO};
    // Tries all nine pairs of starting and clicked level, including a click on the level that is
    // already set.
    for (int from = 0; from < 3; ++from) {
        for (int to = 0; to < 3; ++to) {
            SCOPED_TRACE("from level " + std::to_string(from) + " to " + std::to_string(to));
            App().m_nInterfaceLevel = from;
            int checkedAfterClick = 0;
            qdtest::ModalAnswerer answers;
            answers.Answer([&](HWND box) {
                SendMessageA(GetDlgItem(box, buttons[to]), BM_CLICK, 0, 0);
                qdtest::PumpUntilIdle();
                // Counts the checked buttons while the box is still open; a count above one would
                // mean that the buttons do not act as one group.
                for (int id : buttons)
                    checkedAfterClick += SendMessageA(GetDlgItem(box, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
                return IDOK;
            });
            qdtest::SendCommand(Frame()->m_hWnd, ID_INTERFACE_LEVEL);
            qdtest::PumpUntilIdle();
            ASSERT_EQ(1u, answers.shown().size());
            EXPECT_EQ("Select interface", answers.shown()[0].caption);
            EXPECT_EQ(1, checkedAfterClick);
            EXPECT_EQ(to, App().m_nInterfaceLevel);
        }
    }
    App().m_nInterfaceLevel = 2;
    // The loop changes the level many times, so the bars are rebuilt to match the level that is
    // put back.
    Frame()->ReloadToolBars();
}

// A level chosen in the Interface dialog that offers no button for the current tool leaves
// the paint brush current (its button checked, the views holding it); a tool the level keeps
// stays.
TEST(StartupApp, LevelWithoutTheCurrentToolsButtonFallsBackToThePaintBrush)
{
    CloseAll();
    CMainFrame* frame = Frame();
    App().OpenImageDocument(nullptr, NewImageWithPalette(16, 50, 40, nullptr), nullptr);
    qdtest::PumpUntilIdle();
    // Each case names the tool made current, the level chosen, and the tool expected afterwards.
    // The wand falls back at levels 0 and 1, the clone tool at level 0 but not at 1, and the
    // eraser stays even at level 0.
    const struct Case {
        UINT tool;
        int level;
        UINT current;
    } cases[] = {
        {ID_TOOL_CLONE, 0, ID_TOOL_BRUSH},   {ID_TOOL_CURVE, 0, ID_TOOL_BRUSH},
        {ID_TOOL_SHARPEN, 0, ID_TOOL_BRUSH}, {ID_TOOL_SMOOTH, 0, ID_TOOL_BRUSH},
        {ID_SELECT_WAND, 0, ID_TOOL_BRUSH},  {ID_SELECT_WAND, 1, ID_TOOL_BRUSH},
        {ID_TOOL_CLONE, 1, ID_TOOL_CLONE},   {ID_TOOL_ERASER, 0, ID_TOOL_ERASER},
    };
    const int buttons[3] = {IDC_LEVEL_SIMPLE, IDC_LEVEL_MEDIUM, IDC_LEVEL_PRO};
    for (const Case& c : cases) {
        SCOPED_TRACE("tool " + std::to_string(c.tool) + " to level " + std::to_string(c.level));
        // Every case starts from level 2, where the tool about to be selected has its button.
        App().m_nInterfaceLevel = 2;
        frame->ReloadToolBars();
        qdtest::SendCommand(frame->m_hWnd, c.tool);
        qdtest::PumpUntilIdle();
        ASSERT_NE(nullptr, frame->m_pTool);
        qdtest::ModalAnswerer answers;
        answers.Answer([&](HWND box) {
            SendMessageA(GetDlgItem(box, buttons[c.level]), BM_CLICK, 0, 0);
            return IDOK;
        });
        qdtest::SendCommand(frame->m_hWnd, ID_INTERFACE_LEVEL);
        qdtest::PumpUntilIdle();
        ASSERT_EQ(1u, answers.shown().size());
        EXPECT_EQ(c.level, App().m_nInterfaceLevel);
        ASSERT_NE(nullptr, frame->m_pTool);
        CToolBar& bar = c.current == ID_SELECT_WAND ? static_cast<CToolBar&>(frame->m_wndSelectorBar)
                                                    : static_cast<CToolBar&>(frame->m_wndBrushBar);
        EXPECT_TRUE(bar.GetToolBarCtrl().IsButtonChecked(c.current));
        POSITION vp = LastDocument()->GetFirstViewPosition();
        auto* view = static_cast<CZenborView*>(LastDocument()->GetNextView(vp));
        // The view keeps a tool pointer of its own, and it has to follow the frame's; after a
        // change of tool the old pointer would be stale.
        EXPECT_EQ(frame->m_pTool, view->m_pTool);
    }
    // Leaves no tool current, so the next test does not inherit the one from the last case.
    frame->DropToolOrCommitPaste();
    App().m_nInterfaceLevel = 2;
    frame->ReloadToolBars();
    CloseAll();
}

// A tool that opens an image window through the site hands its reference to the document,
// as File New does: with a reference of the test's own kept besides, the image holds one
// more while the window is open and only the test's once it is closed.
TEST(StartupApp, SiteOpenImageWindowHandsTheCallersReferenceToTheDocument)
{
    CloseAll();
    App();
    ASSERT_NE(nullptr, ToolSiteHost());
    WA* byNew = nullptr;
    WA* bySite = NewImageWithPalette(16, 30, 20, nullptr);
    bySite->AddRef();   // the test's own
    App().m_nInterfaceLevel = 0;   // File New without its dialog
    qdtest::SendCommand(Frame()->m_hWnd, ID_FILE_NEW_IMAGE);
    qdtest::PumpUntilIdle();
    App().m_nInterfaceLevel = 2;
    if (CZenborDoc* doc = LastDocument()) {
        byNew = doc->Image();
        // Taken once the document already holds the image, so byNew carries one extra reference
        // just as bySite does and the two counts can be compared.
        byNew->AddRef();
    }
    ASSERT_NE(nullptr, byNew);
    HWND view = ToolSiteHost()->OpenImageDocument(nullptr, bySite);
    qdtest::PumpUntilIdle();
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(LastDocument()->Image(), bySite);
    // Comparing with File New avoids fixing how many references an open window holds; the two ways
    // of opening only have to agree.
    EXPECT_EQ(byNew->m_nRefCount, bySite->m_nRefCount);
    CloseAll();
    // With the windows closed the test's own reference is the last one on each image, and the two
    // Release calls below give it up.
    EXPECT_EQ(1, byNew->m_nRefCount);
    EXPECT_EQ(1, bySite->m_nRefCount);
    byNew->Release();
    bySite->Release();
}

// Boxes the program opens over its main window appear centred on it.
TEST(StartupApp, DialogsOpenCentredOnTheMainWindow)
{
    App();
    CloseAll();
    App().m_nInterfaceLevel = 2;
    CMainFrame* frame = Frame();
    // A maximised or minimised frame would not take the position set next, so it is restored
    // first.
    frame->ShowWindow(SW_RESTORE);
    frame->SetWindowPos(nullptr, 40, 30, 1000, 760, SWP_NOZORDER);
    qdtest::PumpUntilIdle();
    // The rectangle is read back after pumping, so the comparison uses where the frame really is
    // and not what was asked for.
    RECT main;
    GetWindowRect(frame->m_hWnd, &main);
    const struct {
        UINT command;
        const char* caption;
    } boxes[] = {
        {ID_FILE_NEW_IMAGE, "New image"},
        {ID_FILE_OPEN, "Open image"},
        {ID_RULER_UNITS, "Ruler units"},
        {ID_TIP_OF_THE_DAY, "Tip of the Day"},
        {ID_INTERFACE_LEVEL, "Select interface"},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.caption);
        RECT box{};
        qdtest::ModalAnswerer answers;
        // The box is measured inside the answer, while it is open; after IDCANCEL there is no
        // window left to ask.
        answers.Answer([&](HWND w) {
            GetWindowRect(w, &box);
            return IDCANCEL;
        });
        qdtest::SendCommand(frame->m_hWnd, b.command);
        qdtest::PumpUntilIdle();
        ASSERT_EQ(1u, answers.shown().size());
        EXPECT_EQ(b.caption, answers.shown()[0].caption);
        // Compares the middle points. Two pixels of play allow for the rounding when an odd size
        // is halved.
        EXPECT_NEAR((main.left + main.right) / 2, (box.left + box.right) / 2, 2);
        EXPECT_NEAR((main.top + main.bottom) / 2, (box.top + box.bottom) / 2, 2);
    }
    // A look at one of them.
    {
        qdtest::ModalAnswerer answers;
        answers.Answer([&](HWND) {
            SaveShot("centred-new-image.bmp");
            return IDCANCEL;
        });
        qdtest::SendCommand(frame->m_hWnd, ID_FILE_NEW_IMAGE);
        qdtest::PumpUntilIdle();
    }
}

// ---- what a new user meets: menus, keys, image windows --------------------------------

HMENU Popup(HMENU bar, const char* text)
{
    for (int i = 0, n = GetMenuItemCount(bar); i < n; ++i) {
        char t[64] = {};
        GetMenuStringA(bar, UINT(i), t, sizeof t, MF_BYPOSITION);
        // The text has to match exactly, with the ampersand of the access key, so "&View" is found
        // and "View" is not. Null comes back when nothing matches, and callers assert on it.
        if (strcmp(t, text) == 0)
            return GetSubMenu(bar, i);
    }
    return nullptr;
}

// A missing item gives a text of its own, so a failed comparison says that the item is absent and
// not just empty.
std::string ItemText(HMENU menu, UINT id)
{
    char t[128] = {};
    if (!GetMenuStringA(menu, id, t, sizeof t, MF_BYCOMMAND))
        return "(missing)";
    return t;
}

// Gives the document's first view, or null when it has none.
CZenborView* ViewOf(CZenborDoc* doc)
{
    POSITION vp = doc->GetFirstViewPosition();
    return vp ? static_cast<CZenborView*>(doc->GetNextView(vp)) : nullptr;
}

// Menu items as the menus open them (WM_INITMENUPOPUP runs the enable rules).
bool ItemEnabled(HMENU popup, UINT id)
{
    SendMessageA(Frame()->m_hWnd, WM_INITMENUPOPUP, WPARAM(popup), 0);
    // For an id the popup does not contain, GetMenuState returns -1, which has every bit set, so a
    // missing item is reported as not enabled.
    return !(GetMenuState(popup, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
}

// Sends the idle update by hand, so the button state is current without waiting for the message
// loop. TRUE asks for buttons without a handler to be disabled.
bool ButtonEnabled(CToolBar& bar, UINT id)
{
    SendMessageA(bar.m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
    return SendMessageA(bar.m_hWnd, TB_ISBUTTONENABLED, id, 0) != 0;
}

TEST(StartupFirstUse, ImageMenusCarryZoomImitationAndTheirTextsAndKeys)
{
    CloseAll();
    App().OpenImageDocument(nullptr, NewImageWithPalette(16, 50, 40, nullptr), nullptr);
    qdtest::PumpUntilIdle();
    HMENU bar = GetMenu(Frame()->m_hWnd);
    HMENU view = Popup(bar, "&View");
    HMENU edit = Popup(bar, "&Edit");
    ASSERT_NE(nullptr, view);
    ASSERT_NE(nullptr, edit);
    // The texts are compared as stored, with the access key marks and with the tab before the
    // shortcut.
    const struct {
        HMENU menu;
        UINT id;
        const char* text;
    } items[] = {
        {view, ID_ZOOM_IN_FIRST, "2:1"},      {view, ID_ZOOM_IN_LAST, "32:1"},
        {view, ID_ZOOM_OUT_FIRST, "1:2"},     {view, ID_ZOOM_OUT_LAST, "1:32"},
        {view, ID_IMITATE_BW, "Imitate &black&&white screen"},
        {view, ID_IMITATE_16, "Imitate 1&6-colors screen"},
        {view, ID_IMITATE_256, "Imitate 2&56 colors screen"},
        {view, ID_BEST_VIEW, "Restore &Best View"},
        {edit, ID_REDO, "&Redo\tCtrl+Y"},     {edit, ID_PASTE_IN_SELECTION, "Paste In &Selection"},
    };
    for (const auto& it : items)
        EXPECT_EQ(it.text, ItemText(it.menu, it.id)) << it.id;
    EXPECT_NE(nullptr, Popup(view, "Zoom &In"));
    EXPECT_NE(nullptr, Popup(view, "Zoom &Out"));

    // Zoom in and out through the menu's commands.
    CZenborView* v = ViewOf(LastDocument());
    ASSERT_NE(nullptr, v);
    // Expected sizes for the 50 x 40 image: 2:1 gives 100 x 80, the next command 4:1 gives 200 x
    // 160, 1:2 gives 25 x 20, and actual size returns to 50 x 40. Each step starts from the
    // image's own size, not from the zoom before it.
    const struct {
        UINT id;
        LONG cx, cy;
    } zooms[] = {{ID_ZOOM_IN_FIRST, 100, 80}, {ID_ZOOM_IN_FIRST + 1, 200, 160}, {ID_ZOOM_OUT_FIRST, 25, 20},
                 {ID_ACTUAL_SIZE, 50, 40}};
    for (const auto& z : zooms) {
        qdtest::SendCommand(Frame()->m_hWnd, z.id);
        qdtest::PumpUntilIdle();
        EXPECT_EQ(z.cx, v->m_sizeZoomed.cx) << z.id;
        EXPECT_EQ(z.cy, v->m_sizeZoomed.cy) << z.id;
    }

    // The keys the menus name and the extra ones of undo and copy.
    HACCEL keys = LoadAcceleratorsA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_ZENBORTYPE));
    ASSERT_NE(nullptr, keys);
    ACCEL table[64];
    const int n = CopyAcceleratorTableA(keys, table, 64);
    // Finds the command of a key with exactly these modifiers: a Ctrl+Shift entry does not match a
    // plain Ctrl question. FNOINVERT is masked out because it does not change which keys are
    // pressed. Returns 0 when there is no such entry.
    auto command = [&](BYTE mods, WORD key) -> int {
        for (int i = 0; i < n; ++i)
            if ((table[i].fVirt & ~FNOINVERT) == (FVIRTKEY | mods) && table[i].key == key)
                return table[i].cmd;
        return 0;
    };
    EXPECT_EQ(ID_REDO, command(FCONTROL, 'Y'));
    EXPECT_EQ(ID_EDIT_UNDO, command(FCONTROL, 'Z'));
    EXPECT_EQ(ID_EDIT_UNDO, command(FALT, VK_BACK));
    EXPECT_EQ(ID_EDIT_COPY, command(FCONTROL, 'C'));
    EXPECT_EQ(ID_EDIT_COPY, command(FCONTROL, VK_INSERT));

    // Undo All's status-bar prompt.
    CString prompt;
    prompt.LoadString(ID_UNDO_ALL);
    // Compares the 21 characters up to and including the line feed, which ends the status-bar part
    // of the prompt; what follows it is left open.
    EXPECT_EQ(0, strncmp(prompt.GetString(), "Load last saved copy\n", 21)) << prompt.GetString();
    CloseAll();
}

TEST(StartupFirstUse, CommandsWithoutWorkAreDisabledAndButtonsFollowTheirMenuItems)
{
    CloseAll();
    CMainFrame* frame = Frame();
    // No image: neither Redo nor Actual Size has anyone to do them.
    EXPECT_FALSE(ButtonEnabled(frame->m_wndToolBar, ID_REDO));
    EXPECT_FALSE(ButtonEnabled(frame->m_wndToolBar, ID_ACTUAL_SIZE));
    App().OpenImageDocument(nullptr, NewImageWithPalette(16, 50, 40, nullptr), nullptr);
    qdtest::PumpUntilIdle();
    HMENU bar = GetMenu(frame->m_hWnd);
    HMENU file = Popup(bar, "&File");
    HMENU view = Popup(bar, "&View");
    ASSERT_NE(nullptr, file);
    ASSERT_NE(nullptr, view);
    // Printing has its handler in the view: live with an image open.
    EXPECT_TRUE(ItemEnabled(file, ID_FILE_PRINT));
    EXPECT_TRUE(ButtonEnabled(frame->m_wndToolBar, ID_FILE_PRINT));
    EXPECT_TRUE(ItemEnabled(view, ID_ACTUAL_SIZE));
    EXPECT_TRUE(ButtonEnabled(frame->m_wndToolBar, ID_ACTUAL_SIZE));
    // Every item of the image's menus that shows enabled has someone to carry it out.
    for (int i = 0, n = GetMenuItemCount(bar); i < n; ++i) {
        HMENU popup = GetSubMenu(bar, i);
        SendMessageA(frame->m_hWnd, WM_INITMENUPOPUP, WPARAM(popup), 0);
        for (int j = 0, m = GetMenuItemCount(popup); j < m; ++j) {
            UINT id = GetMenuItemID(popup, j);
            // Leaves out separators (id 0), entries with a submenu (id -1), the list of open
            // windows and everything that shows disabled.
            if (id == 0 || id == UINT(-1) || id >= AFX_IDM_FIRST_MDICHILD || (GetMenuState(popup, UINT(j), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)))
                continue;
            // Passing the info structure makes OnCmdMsg look up the handler without running it, so
            // the sweep does not open dialogs or print.
            FwCmdHandlerInfo info{};
            EXPECT_TRUE(frame->OnCmdMsg(id, CN_COMMAND, nullptr, &info)) << "item " << id << " has no handler";
        }
    }
    CloseAll();
}

// The image's menus and their submenus, opened as a user opens them: no item that shows
// enabled ends in the document's handler that does nothing.
void SweepForDeadItems(CMainFrame* frame, CZenborDoc* doc, HMENU popup, const std::string& path)
{
    // The popup's enable rules have to run first, or the states read below would be those of an
    // earlier opening.
    SendMessageA(frame->m_hWnd, WM_INITMENUPOPUP, WPARAM(popup), 0);
    for (int j = 0, m = GetMenuItemCount(popup); j < m; ++j) {
        char text[128] = {};
        GetMenuStringA(popup, UINT(j), text, sizeof text, MF_BYPOSITION);
        if (HMENU sub = GetSubMenu(popup, j)) {
            // Goes down into the submenu with its text added to the path, such as "&View > Zoom
            // &In", so a failure names the place in the menus.
            SweepForDeadItems(frame, doc, sub, path + " > " + text);
            continue;
        }
        UINT id = GetMenuItemID(popup, j);
        if (id == 0 || id == UINT(-1) || id >= AFX_IDM_FIRST_MDICHILD ||
            (GetMenuState(popup, UINT(j), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)))
            continue;
        FwCmdHandlerInfo info{};
        frame->OnCmdMsg(id, CN_COMMAND, nullptr, &info);
        const DocCommand* command = FindDocCommand(id);
        // An item counts as dead when three things hold together: the document is the target
        // found, the id is in the command table, and its entry runs Swallow. A handler in the view
        // or the frame passes.
        EXPECT_FALSE(info.pTarget == doc && command && command->run == &Swallow)
            << path << " > " << text << " (" << id << ") is enabled and does nothing";
    }
}

TEST(StartupFirstUse, NoEnabledImageMenuItemDoesNothing)
{
    CloseAll();
    CMainFrame* frame = Frame();
    App().OpenImageDocument(nullptr, NewImageWithPalette(16, 50, 40, nullptr), nullptr);
    qdtest::PumpUntilIdle();
    HMENU bar = GetMenu(frame->m_hWnd);
    for (int i = 0, n = GetMenuItemCount(bar); i < n; ++i) {
        char text[64] = {};
        GetMenuStringA(bar, UINT(i), text, sizeof text, MF_BYPOSITION);
        if (HMENU popup = GetSubMenu(bar, i))
            SweepForDeadItems(frame, LastDocument(), popup, text);
    }
    CloseAll();
}

TEST(StartupFirstUse, SmallIconsKeepsTheCurrentToolAndItsPane)
{
    CloseAll();
    CMainFrame* frame = Frame();
    App().OpenImageDocument(nullptr, NewImageWithPalette(16, 50, 40, nullptr), nullptr);
    qdtest::PumpUntilIdle();
    qdtest::SendCommand(frame->m_hWnd, ID_TOOL_BRUSH);
    qdtest::PumpUntilIdle();
    ASSERT_NE(nullptr, frame->m_pTool);
    // The starting size is remembered, because the command switches between the two sizes and two
    // rounds must end where they began.
    const BOOL large = App().m_bLargeButtons;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "to small icons" : "back");
        qdtest::SendCommand(frame->m_hWnd, ID_SMALL_ICONS);
        qdtest::PumpUntilIdle();
        EXPECT_EQ(round == 0 ? !large : large, App().m_bLargeButtons);
        ASSERT_NE(nullptr, frame->m_pTool);
        EXPECT_TRUE(frame->m_wndBrushBar.GetToolBarCtrl().IsButtonChecked(ID_TOOL_BRUSH));
        // Rebuilding the bars must not take away the tool's pane; an empty attribute bar would
        // mean that the tool was dropped on the way.
        EXPECT_NE(nullptr, frame->m_wndAttribBar.Pane());
        EXPECT_EQ(frame->m_pTool, ViewOf(LastDocument())->m_pTool);
        // The bars stay docked inside the frame.
        RECT fr, sr;
        GetWindowRect(frame->m_hWnd, &fr);
        GetWindowRect(frame->m_wndSelectorBar.m_hWnd, &sr);
        EXPECT_TRUE(IsWindowVisible(frame->m_wndSelectorBar.m_hWnd));
        EXPECT_TRUE(sr.left >= fr.left && sr.right <= fr.right && sr.top >= fr.top && sr.bottom <= fr.bottom);
        RECT tr;   // ... right after the toolbar, on its row
        GetWindowRect(frame->m_wndToolBar.m_hWnd, &tr);
        EXPECT_EQ(tr.top, sr.top);
        // The selector bar starts where the toolbar ends, give or take 4 pixels for the borders.
        EXPECT_NEAR(tr.right, sr.left, 4);
        SaveShot(round == 0 ? "small-icons.bmp" : "large-icons.bmp");
    }
    EXPECT_EQ(large, App().m_bLargeButtons);
    CloseAll();
}

TEST(StartupFirstUse, WindowMenuListsImagesByTitleAndAMaximisedOneNamesItOnce)
{
    CloseAll();
    qdtest::TempDir dir;
    // The files are opened one after the other, which fixes their numbers in the menu: rose is 1
    // and tulip is 2.
    for (const char* name : {"rose.bmp", "tulip.bmp"}) {
        std::string path = dir.file(name);
        ASSERT_TRUE(qdtest::WriteFileBytes(path, startup::SolidBmp(40, 30, 200, 20, 20)));
        ASSERT_NE(nullptr, App().OpenDocumentFile(path.c_str()));
        qdtest::PumpUntilIdle();
    }
    CMainFrame* frame = Frame();
    HMENU window = Popup(GetMenu(frame->m_hWnd), "&Window");
    ASSERT_NE(nullptr, window);
    std::vector<std::string> listed;
    for (int i = 0, n = GetMenuItemCount(window); i < n; ++i) {
        UINT id = GetMenuItemID(window, i);
        // Picks out the entries for open windows by their id range, which leaves out the menu's
        // fixed items.
        if (id >= AFX_IDM_FIRST_MDICHILD && id < AFX_IDM_FIRST_MDICHILD + 10)
            listed.push_back(ItemText(window, id));
    }
    ASSERT_EQ(2u, listed.size());
    // find has to return 0, so the number and the name begin the entry; anything the title carries
    // after the name is allowed.
    EXPECT_EQ(0u, listed[0].find("&1 rose.bmp")) << listed[0];
    EXPECT_EQ(0u, listed[1].find("&2 tulip.bmp")) << listed[1];

    CMDIChildWnd* child = frame->MDIGetActive();
    ASSERT_NE(nullptr, child);
    child->MDIMaximize();
    qdtest::PumpUntilIdle();
    // The frame's title is brought up to date during idle work, so the update is sent before the
    // title is read.
    SendMessageA(frame->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
    char title[512] = {};
    GetWindowTextA(frame->m_hWnd, title, sizeof title);
    std::string t(title);
    size_t first = t.find("tulip.bmp");
    ASSERT_NE(std::string::npos, first) << t;
    // A second search behind the first hit must find nothing: the maximised image may be named
    // once only.
    EXPECT_EQ(std::string::npos, t.find("tulip.bmp", first + 1)) << t;
    EXPECT_EQ(0u, t.find("Corvane Collection: Vazuduv v.2.0")) << t;
    child->MDIRestore();
    qdtest::PumpUntilIdle();
    CloseAll();
}

// A PNG without a resolution chunk opens at the default 72 dots per inch, so the rulers
// have a scale: one inch is 72 image pixels and the ruler strip carries ticks.
TEST(StartupFirstUse, RulersOfAnImageWithoutResolution)
{
    CloseAll();
    qdtest::TempDir dir;
    std::string path = dir.file("web.png");
    {
        WAPtr image(NewImageWithPalette(16, 200, 120, nullptr));
        ASSERT_TRUE(image);
        // With a resolution of 0 the saved file should carry no resolution chunk, and the search
        // below makes sure of that before the test relies on it.
        image->SetDPI(0);
        ASSERT_TRUE(SaveImageFile(nullptr, image.get(), path.c_str(), nullptr, nullptr, nullptr, FALSE));
    }
    std::vector<uint8_t> bytes = qdtest::ReadFileBytes(path);
    // Looks for the four bytes of the chunk name; the -1 leaves out the terminating null of the
    // string literal.
    ASSERT_EQ(bytes.end(), std::search(bytes.begin(), bytes.end(), std::begin("pHYs"), std::end("pHYs") - 1));
    const int unit = App().m_nRulerUnit;
    App().m_nRulerUnit = 1;   // inches
    if (!App().m_bShowRulers)
        qdtest::SendCommand(Frame()->m_hWnd, ID_RULERS);
    CZenborDoc* doc = dynamic_cast<CZenborDoc*>(App().OpenDocumentFile(path.c_str()));
    ASSERT_NE(nullptr, doc);
    qdtest::PumpUntilIdle();
    // The file has no resolution, so this value comes from the default applied on opening.
    EXPECT_EQ(WAPackDPI(72, 72), doc->Image()->m_dwDPI);
    auto* child = DYNAMIC_DOWNCAST(CQuendChildFrm, ViewOf(doc)->GetParentFrame());
    ASSERT_NE(nullptr, child);
    EXPECT_TRUE(child->AreRulersShown());
    double x = 0, y = 0;
    // At 72 dots per inch the position (72, 144) reads as 1.0 and 2.0 inches. The two directions
    // differ, so a swap would show.
    child->FormatPosition(72, 144, &x, &y, nullptr, nullptr);
    EXPECT_NEAR(1.0, x, 1e-9);
    EXPECT_NEAR(2.0, y, 1e-9);
    qdtest::Pixels px = qdtest::CaptureClient(child->m_hWnd);
    ASSERT_FALSE(px.empty());
    const int thick = child->RulerThickness();
    // Counts dark pixels in the strip of the top ruler. The columns start at the ruler's thickness
    // to leave out the corner where the two rulers meet.
    int dark = 0;
    for (int yy = 0; yy < thick; ++yy)
        for (int xx = thick; xx < px.width; ++xx)
            dark += (px.at(xx, yy) & 0xFF) < 0x40;
    EXPECT_GT(dark, 10) << "the top ruler shows no ticks";
    SaveShot("rulers-72dpi.bmp");
    qdtest::SendCommand(Frame()->m_hWnd, ID_RULERS);
    App().m_nRulerUnit = unit;
    CloseAll();
}


// Recognises the box by its two controls and not by its title, and ignores hidden ones. TRUE keeps
// the enumeration going, so a second box would be counted as well.
BOOL CALLBACK CountProgressBox(HWND w, LPARAM p)
{
    if (GetDlgItem(w, IDC_PROGRESS_BAR) && GetDlgItem(w, IDC_PROGRESS_TEXT) && IsWindowVisible(w))
        ++*reinterpret_cast<int*>(p);
    return TRUE;
}

int CountProgressBoxes()
{
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountProgressBox, LPARAM(&count));
    return count;
}

TEST(StartupApp, ProgressBoxOpenedTwiceKeepsOneBoxAndEscCancels)
{
    App();
    strcpy(App().m_szProgressText, "Reading file...");
    // A position of -1 opens the box; the second such call must find the first box and not add
    // another.
    EXPECT_EQ(1, ShowProgress(&App(), -1, 0));
    EXPECT_EQ(1, ShowProgress(&App(), -1, 0));
    EXPECT_EQ(1, CountProgressBoxes());
    EXPECT_EQ(1, ShowProgress(&App(), 50, 100));
    // 20 queued messages with the release of Esc as the 18th: the first step removes 17
    // and does not see it; the next one does and closes the box.
    for (int i = 0; i < 20; ++i)
        PostMessageA(Frame()->m_hWnd, i == 17 ? WM_KEYUP : WM_NULL, i == 17 ? VK_ESCAPE : 0, 0);
    EXPECT_EQ(1, ShowProgress(&App(), 60, 100));
    // 0 tells the caller to stop the work. The release of Esc is the 18th message, so the step
    // before, which took 17, still returned 1.
    EXPECT_EQ(0, ShowProgress(&App(), 70, 100));
    EXPECT_EQ(0, CountProgressBoxes());
    MSG m;
    // Empties the queue, so that leftover messages do not reach the next test.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    App().m_bProgressEnabled = FALSE;
    // With progress switched off the call still returns 1, so the work goes on, but no box
    // appears.
    EXPECT_EQ(1, ShowProgress(&App(), -1, 0));
    EXPECT_EQ(0, CountProgressBoxes());
    App().m_bProgressEnabled = TRUE;
    App().m_szProgressText[0] = 0;
}

BOOL CALLBACK FindProgressBox(HWND w, LPARAM p)
{
    if (GetDlgItem(w, IDC_PROGRESS_TEXT) && IsWindowVisible(w))
        *reinterpret_cast<HWND*>(p) = w;
    return TRUE;
}

// While the work runs, windows wait to be painted; the escape check must still find the
// release of Esc behind them and the box must show its text.
TEST(StartupApp, ProgressBoxPaintsItsTextAndSeesEscBehindPendingPaints)
{
    App();
    strcpy(App().m_szProgressText, "Reading file...");
    ::InvalidateRect(Frame()->m_hWnd, nullptr, TRUE);
    EXPECT_EQ(1, ShowProgress(&App(), -1, 0));
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindProgressBox, LPARAM(&box));
    ASSERT_TRUE(box);
    RECT pending;
    // No update area may be left even though the test has not pumped messages, which means that
    // the box painted itself within the call.
    EXPECT_FALSE(GetUpdateRect(GetDlgItem(box, IDC_PROGRESS_TEXT), &pending, FALSE));
    EXPECT_FALSE(GetUpdateRect(box, &pending, FALSE));
    // A burst of calls moves the bar at most every few tens of milliseconds (each move
    // repaints it); a call after a pause shows the position.
    int moves = 0;
    // Counts how often the bar's position really changes, not how often it is asked to.
    LRESULT shown = 0;
    const DWORD start = GetTickCount();
    for (int percent = 1; percent < 50; ++percent) {
        EXPECT_EQ(1, ShowProgress(&App(), percent, 100));
        const LRESULT now = SendDlgItemMessageA(box, IDC_PROGRESS_BAR, PBM_GETPOS, 0, 0);
        moves += now != shown;
        shown = now;
    }
    // The limit follows the time the burst took: 100 ms allow 100 / 40 + 2 = 4 moves. A slow
    // machine therefore gets more moves and does not fail.
    EXPECT_LE(moves, int((GetTickCount() - start) / 40) + 2);
    // Waits longer than the 40 ms used in the limit above, so the next call is free to move the
    // bar.
    Sleep(60);
    EXPECT_EQ(1, ShowProgress(&App(), 49, 100));
    EXPECT_EQ(49, SendDlgItemMessageA(box, IDC_PROGRESS_BAR, PBM_GETPOS, 0, 0));
    // The end is shown at once, however soon after the last move.
    EXPECT_EQ(1, ShowProgress(&App(), 100, 100));
    EXPECT_EQ(100, SendDlgItemMessageA(box, IDC_PROGRESS_BAR, PBM_GETPOS, 0, 0));
    // The main window still has a paint pending from the start of the test, and the release of Esc
    // has to be found all the same.
    PostMessageA(Frame()->m_hWnd, WM_KEYUP, VK_ESCAPE, 0);
    EXPECT_EQ(0, ShowProgress(&App(), 50, 100));
    EXPECT_EQ(0, CountProgressBoxes());
    ::ValidateRect(Frame()->m_hWnd, nullptr);
    App().m_szProgressText[0] = 0;
}

TEST(StartupApp, TipOfTheDayReadsTheTipsFileWithCommentsWrapAndTimeStamp)
{
    App();
    std::string tips = qdtest::BinDir() + "\\tips.txt";
    ASSERT_TRUE(qdtest::WriteFileBytes(tips, std::vector<uint8_t>{}));
    {
        std::string text = "; the tips\nTip one\n\n;comment\nTip two\n; after the last\n";
        ASSERT_TRUE(qdtest::WriteFileBytes(tips, std::vector<uint8_t>(text.begin(), text.end())));
    }
    // A null key deletes the whole section, so the test begins as on the very first opening,
    // without a file position or a time stamp.
    WritePrivateProfileStringA("Tip", nullptr, nullptr, App().m_szIniPath);
    // Line ends at the end of the shown text are cut off, so the result can be compared with the
    // bare line of the file.
    auto readTip = [](HWND box) {
        char t[256] = {};
        GetDlgItemTextA(box, IDC_TIP_TEXT, t, sizeof t);
        std::string s(t);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        return s;
    };
    std::vector<std::string> seen;
    {
        qdtest::ModalAnswerer answers;
        // Reads the first tip and then the one after each press of the button. With two tips in
        // the file, the third reading has to be the first tip again.
        answers.Answer([&](HWND box) {
            seen.push_back(readTip(box));
            for (int i = 0; i < 2; ++i) {
                qdtest::PressButton(box, IDC_TIP_NEXT);
                qdtest::PumpUntilIdle();
                seen.push_back(readTip(box));
            }
            return IDCANCEL;   // Esc: StartUp is not written
        });
        qdtest::SendCommand(Frame()->m_hWnd, ID_TIP_OF_THE_DAY);
        qdtest::PumpUntilIdle();
        ASSERT_EQ(1u, answers.shown().size());
        EXPECT_EQ("Tip of the Day", answers.shown()[0].caption);
    }
    EXPECT_EQ((std::vector<std::string>{"Tip one", "Tip two", "Tip one"}), seen);
    // -1 is the default handed in, so getting it back means that the entry was not written.
    EXPECT_EQ(-1, startup::IniInt(App().m_szIniPath, "Tip", "StartUp", -1));
    EXPECT_GT(startup::IniInt(App().m_szIniPath, "Tip", "FilePos", 0), 0);

    // The next opening goes on behind the tip last shown; closing with the box cleared
    // writes StartUp = 1.
    seen.clear();
    {
        qdtest::ModalAnswerer answers;
        answers.Answer([&](HWND box) {
            seen.push_back(readTip(box));
            CheckDlgButton(box, IDC_TIP_STARTUP, BST_UNCHECKED);
            return IDOK;
        });
        qdtest::SendCommand(Frame()->m_hWnd, ID_TIP_OF_THE_DAY);
        qdtest::PumpUntilIdle();
    }
    // The last tip shown was "Tip one", reached by wrapping round, so reading goes on with the
    // second.
    EXPECT_EQ((std::vector<std::string>{"Tip two"}), seen);
    EXPECT_EQ(1, startup::IniInt(App().m_szIniPath, "Tip", "StartUp", -1));

    // A changed time stamp starts again at the first tip.
    WritePrivateProfileStringA("Tip", "TimeStamp", "Mon Jan  1 00:00:00 1990", App().m_szIniPath);
    seen.clear();
    {
        qdtest::ModalAnswerer answers;
        answers.Answer([&](HWND box) {
            seen.push_back(readTip(box));
            return IDCANCEL;
        });
        qdtest::SendCommand(Frame()->m_hWnd, ID_TIP_OF_THE_DAY);
        qdtest::PumpUntilIdle();
    }
    // The stored position would have led elsewhere, but a time stamp that does not fit the file
    // makes it count for nothing.
    EXPECT_EQ((std::vector<std::string>{"Tip one"}), seen);

    // A file without any tip shows nothing and does not hang.
    {
        std::string text = "; nothing\n\n";
        ASSERT_TRUE(qdtest::WriteFileBytes(tips, std::vector<uint8_t>(text.begin(), text.end())));
        qdtest::ModalAnswerer answers;
        answers.Answer(IDCANCEL);
        qdtest::SendCommand(Frame()->m_hWnd, ID_TIP_OF_THE_DAY);
        qdtest::PumpUntilIdle();
        // The box still opens when the file holds comments and blank lines alone; the search for a
        // tip has to give up after going round.
        EXPECT_EQ(1u, answers.shown().size());
    }
    DeleteFileA(tips.c_str());
    {
        qdtest::ModalAnswerer answers;
        answers.Answer([&](HWND box) {
            seen.assign(1, readTip(box));
            // Without a file there is nothing to go on to, so the button for the next tip is
            // disabled.
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(box, IDC_TIP_NEXT)));
            return IDCANCEL;
        });
        qdtest::SendCommand(Frame()->m_hWnd, ID_TIP_OF_THE_DAY);
        qdtest::PumpUntilIdle();
    }
    EXPECT_EQ("Tips file does not exist in the prescribed directory", seen[0]);
}

TEST(StartupApp, HelpMenuGetsTheTipItemOnceAndPluginMenuIsAttachedOnce)
{
    CloseAll();
    CMainFrame* frame = Frame();
    HMENU bar = GetMenu(frame->m_hWnd);
    // The message is sent twice because the item is added while it is handled; the second time
    // must not add another.
    SendMessageA(frame->m_hWnd, WM_INITMENU, WPARAM(bar), 0);
    SendMessageA(frame->m_hWnd, WM_INITMENU, WPARAM(bar), 0);
    int help = GetMenuItemCount(bar) - 1;
    HMENU helpMenu = GetSubMenu(bar, help);
    char text[64] = {};
    GetMenuStringA(helpMenu, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ("Ti&p of the Day...", text);
    EXPECT_EQ(ID_TIP_OF_THE_DAY, int(GetMenuItemID(helpMenu, 0)));
    // GetMenuItemID gives 0 for a separator.
    EXPECT_EQ(0u, GetMenuItemID(helpMenu, 1));   // the separator
    GetMenuStringA(helpMenu, 2, text, sizeof text, MF_BYPOSITION);
    EXPECT_STRNE("Ti&p of the Day...", text);
    EXPECT_FALSE(frame->m_bPluginMenu);

    WA* image = NewImageWithPalette(16, 10, 10, nullptr);
    App().OpenImageDocument(nullptr, image, nullptr);
    qdtest::PumpUntilIdle();
    // The menu is fetched again, because opening an image gives the frame a different menu bar and
    // the old handle would be the wrong one.
    bar = GetMenu(frame->m_hWnd);
    SendMessageA(frame->m_hWnd, WM_INITMENU, WPARAM(bar), 0);
    EXPECT_TRUE(frame->m_bPluginMenu);
    HMENU effects = GetSubMenu(bar, 4);
    GetMenuStringA(bar, 4, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ("&Effects", text);
    // The number of items after the first opening is the measure; a second WM_INITMENU must leave
    // it unchanged.
    int items = GetMenuItemCount(effects);
    SendMessageA(frame->m_hWnd, WM_INITMENU, WPARAM(bar), 0);
    EXPECT_EQ(items, GetMenuItemCount(effects));
    if (qdtest::FileExists(qdtest::BinDir() + "\\startup-plugins\\plugin_testfilter.8bf")) {
        // Behind the menu's own items (the last is Edge Hiding Degree): a separator, then the
        // category popups numbered from 4000.
        EXPECT_TRUE(App().m_bPluginsReady);
        int own = 0;
        // Searches for the menu's last own item. If it were missing, own would reach items and the
        // assertion below would fail instead of reading past the end.
        while (own < items && GetMenuItemID(effects, own) != UINT(ID_EDGE_HIDING))
            ++own;
        // Three places are needed from own on: the item itself, the separator behind it and the
        // first category.
        ASSERT_LE(own + 3, items);
        EXPECT_EQ(0u, GetMenuItemID(effects, own + 1));
        HMENU category = GetSubMenu(effects, own + 2);
        ASSERT_NE(nullptr, category);
        EXPECT_EQ(4000u, GetMenuItemID(category, 0));
    }
    SaveShot("with-image.bmp");
    CloseAll();
}

TEST(StartupApp, ToolCommandChecksItsButtonAndMakesItsToolOnce)
{
    CloseAll();
    CMainFrame* frame = Frame();
    // Without a current tool the command further down really has to make one; with the brush
    // already current it would change nothing.
    frame->DropToolOrCommitPaste();   // no tool current
    ASSERT_EQ(nullptr, frame->m_pTool);
    App().OpenImageDocument(nullptr, NewImageWithPalette(16, 50, 40, nullptr), nullptr);
    qdtest::PumpUntilIdle();
    qdtest::SendCommand(frame->m_hWnd, ID_TOOL_BRUSH);
    qdtest::PumpUntilIdle();
    CSelect* tool = frame->m_pTool;
    ASSERT_NE(nullptr, tool);
    EXPECT_TRUE(frame->m_wndBrushBar.GetToolBarCtrl().IsButtonChecked(ID_TOOL_BRUSH));
    EXPECT_NE(nullptr, frame->m_wndAttribBar.Pane());
    POSITION vp = LastDocument()->GetFirstViewPosition();
    auto* view = static_cast<CZenborView*>(LastDocument()->GetNextView(vp));
    EXPECT_EQ(tool, view->m_pTool);
    // The pane sits in the attribute bar at (4, 4), the bar as wide as the pane + 8; the
    // pane answers context help with its own topic and its help button asks for it.
    auto* pane = dynamic_cast<CHelpDialog*>(frame->m_wndAttribBar.Pane());
    ASSERT_NE(nullptr, pane);
    RECT pr, br;
    GetWindowRect(pane->m_hWnd, &pr);
    // Turns the two corners from screen into attribute bar coordinates; the 2 makes the rectangle
    // count as two points.
    MapWindowPoints(nullptr, frame->m_wndAttribBar.m_hWnd, reinterpret_cast<POINT*>(&pr), 2);
    EXPECT_EQ(4, pr.left);
    EXPECT_EQ(4, pr.top);
    GetClientRect(frame->m_wndAttribBar.m_hWnd, &br);
    RECT pc;
    GetClientRect(pane->m_hWnd, &pc);
    // The 8 is the margin of 4 on the left, checked above, and as much again on the right.
    EXPECT_EQ(pc.right + 8, br.right);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(frame->m_wndAttribBar.m_hWnd, IDC_NO_ATTRIBUTES)));
    EXPECT_EQ(-1, frame->m_wndAttribBar.PaneHitTest(CPoint(6, 6)));
    EXPECT_EQ(pane->m_nHelpContext, pane->SendMessage(WM_HELPHITTEST));
    // Static, because a lambda that is used as a plain function pointer cannot capture a local
    // variable. It is cleared first in case the test runs more than once.
    static std::vector<std::pair<UINT, ULONG_PTR>> helpCalls;
    helpCalls.clear();
    FwWinHelpFn old = AfxSetWinHelpHandler([](HWND, LPCSTR, UINT cmd, ULONG_PTR data) -> BOOL {
        helpCalls.emplace_back(cmd, data);
        return TRUE;
    });
    pane->SendMessage(WM_COMMAND, ID_HELP);
    // The old handler goes back before the assertions, so a failing one cannot leave the recorder
    // installed.
    AfxSetWinHelpHandler(old);
    ASSERT_EQ(1u, helpCalls.size());
    EXPECT_EQ(UINT(HELP_CONTEXT), helpCalls[0].first);
    EXPECT_EQ(ULONG_PTR(pane->m_nHelpContext), helpCalls[0].second);
    // The command of the current tool changes nothing.
    qdtest::SendCommand(frame->m_hWnd, ID_TOOL_BRUSH);
    // The same pointer has to be there still: the tool was neither replaced nor dropped.
    EXPECT_EQ(tool, frame->m_pTool);
    SaveShot("paint-brush.bmp");
    frame->DropToolOrCommitPaste();
    EXPECT_EQ(nullptr, frame->m_pTool);
    // Dropping the tool has to reach the view's pointer, the pane and the button as well, and the
    // note about missing attributes comes back.
    EXPECT_EQ(nullptr, view->m_pTool);
    EXPECT_EQ(nullptr, frame->m_wndAttribBar.Pane());
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(frame->m_wndAttribBar.m_hWnd, IDC_NO_ATTRIBUTES)));
    EXPECT_FALSE(frame->m_wndBrushBar.GetToolBarCtrl().IsButtonChecked(ID_TOOL_BRUSH));
    CloseAll();
}

// A tool without options (the colour picker) shows the note "No attributes are
// available!" whole inside the attribute bar, whichever pane the bar showed before.
TEST(StartupApp, AToolWithoutOptionsShowsTheWholeNote)
{
    CloseAll();
    CMainFrame* frame = Frame();
    App().OpenImageDocument(nullptr, NewImageWithPalette(16, 50, 40, nullptr), nullptr);
    qdtest::PumpUntilIdle();
    HWND bar = frame->m_wndAttribBar.m_hWnd, note = GetDlgItem(bar, IDC_NO_ATTRIBUTES);
    ASSERT_NE(nullptr, note);
    // Counts the turns in which a pane was really shown before the picker took over.
    int panes = 0;
    // Three levels with six tools make 18 turns; those without a pane are passed over, since they
    // have nothing for the note to replace.
    for (int level = 0; level <= 2; ++level)
    for (UINT before : {ID_TOOL_BRUSH, ID_TOOL_FILL, ID_TOOL_LINE, ID_TOOL_TEXT, ID_TOOL_RECT, ID_TOOL_AIR}) {
        SCOPED_TRACE("level " + std::to_string(level) + ", tool " + std::to_string(before));
        App().m_nInterfaceLevel = level;
        qdtest::SendCommand(frame->m_hWnd, before);
        qdtest::PumpUntilIdle();
        if (!frame->m_wndAttribBar.Pane())
            continue;   // no options at this level either
        ++panes;
        qdtest::SendCommand(frame->m_hWnd, ID_TOOL_PICKER);
        qdtest::PumpUntilIdle();
        EXPECT_EQ(nullptr, frame->m_wndAttribBar.Pane());
        EXPECT_TRUE(IsWindowVisible(note));
        std::string why;
        EXPECT_TRUE(qdtest::TextFitsControl(note, &why)) << why;
        RECT n, b, shown;
        GetWindowRect(note, &n);
        MapWindowPoints(nullptr, bar, reinterpret_cast<POINT*>(&n), 2);
        GetClientRect(bar, &b);
        IntersectRect(&shown, &n, &b);
        // The part of the note inside the bar has to be as large as the note itself, which shows
        // that no side is cut off.
        EXPECT_TRUE(EqualRect(&shown, &n)) << "the note reaches past the bar: note " << n.left << ".." << n.right
                                           << ", bar 0.." << b.right;
    }
    App().m_nInterfaceLevel = 2;
    // More than 12 of the 18 turns must have had a pane, or the loop would have passed with hardly
    // anything checked.
    EXPECT_GT(panes, 12);
    SaveShot("picker-note.bmp");
    CloseAll();
}

TEST(StartupApp, SizeListDrawsItsPictureThenTheTextSixPixelsRight)
{
    App();
    qdtest::TestWindow host;
    CSizeCombo combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                             CRect(0, 0, 200, 300), CWnd::FromHandle(host.hwnd()), 1143));
    combo.AddString("big");
    MEASUREITEMSTRUCT mi{};
    mi.itemHeight = 12;
    combo.MeasureItem(&mi);
    // The item has to be 32 pixels high, although the structure came in with 12.
    EXPECT_EQ(32u, mi.itemHeight);
    // Paint item 5 (bitmap 287: a black disc of radius 15 on white) into a white DIB.
    BITMAPINFO bi{};
    // The negative height makes the bitmap top-down, so row y starts at y * 120 in the pixel array
    // and px can index it directly.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 120, -40, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, dib);
    PatBlt(dc, 0, 0, 120, 40, WHITENESS);
    // The list needs six entries, so that item 5 has a text to draw.
    while (combo.GetCount() < 6)
        combo.AddString("big");
    DRAWITEMSTRUCT di{};
    di.CtlType = ODT_COMBOBOX;
    di.itemID = 5;
    di.itemAction = ODA_DRAWENTIRE;
    di.hDC = dc;
    di.rcItem = RECT{0, 0, 120, 32};
    combo.DrawItem(&di);
    // GDI may still hold back drawing calls; they must be finished before the bitmap's memory is
    // read directly.
    GdiFlush();
    auto px = [&](int x, int y) { return static_cast<const uint32_t*>(bits)[y * 120 + x] & 0xFFFFFF; };
    EXPECT_EQ(0x000000u, px(16, 16));       // the disc's centre
    EXPECT_EQ(0xFFFFFFu, px(1, 1));         // its corner
    int firstText = -1;
    // Goes column by column from the right edge of the picture and stops at the first column with
    // a pixel that is not white.
    for (int x = 32; x < 120 && firstText < 0; ++x)
        for (int y = 0; y < 32; ++y)
            if (px(x, y) != 0xFFFFFFu) {
                firstText = x;
                break;
            }
    // The text starts 6 pixels behind the 32 pixel picture, at 38. Up to 41 is accepted, because a
    // letter may begin a little inside its cell.
    EXPECT_GE(firstText, 32 + 6);
    EXPECT_LT(firstText, 32 + 6 + 4);
    // The old bitmap is selected back first, since a bitmap cannot be deleted while a device
    // context holds it.
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
}

TEST(StartupApp, CloseAllWindowsAsksOnceAndClosesOnYesKeepsOnCancel)
{
    CloseAll();
    // Images that were just made are unsaved, which is what leads to the question below.
    for (int i = 0; i < 2; ++i)
        App().OpenImageDocument(nullptr, NewImageWithPalette(16, 8, 8, nullptr), nullptr);
    qdtest::PumpUntilIdle();
    ASSERT_EQ(2, DocumentCount());
    {
        qdtest::ModalAnswerer answers;
        answers.Answer(IDCANCEL);
        qdtest::SendCommand(Frame()->m_hWnd, ID_CLOSE_ALL_WINDOWS);
        qdtest::PumpUntilIdle();
        ASSERT_EQ(1u, answers.shown().size());
        EXPECT_EQ("Close All Windows", answers.shown()[0].caption);
        EXPECT_EQ("Some images are new or have been modified.\n Are You sure You want to close them without saving ?",
                  answers.shown()[0].text);
    }
    EXPECT_EQ(2, DocumentCount());
    {
        qdtest::ModalAnswerer answers;
        answers.Answer(IDYES);
        qdtest::SendCommand(Frame()->m_hWnd, ID_CLOSE_ALL_WINDOWS);
        qdtest::PumpUntilIdle();
        // A single box means that Yes settles it for both images; no further question about saving
        // follows.
        EXPECT_EQ(1u, answers.shown().size());   // no question to save
    }
    EXPECT_EQ(0, DocumentCount());
}

TEST(StartupApp, DirectionDialAndSwatchPaintWhatTheyHold)
{
    App();
    qdtest::TestWindow host(nullptr, 200, 100);
    HWND dial = CreateWindowA("QdSfAngleClass", "", WS_CHILD | WS_VISIBLE, 0, 0, 41, 41, host.hwnd(), nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, dial);
    // The dial is 41 pixels wide, so its centre is (20, 20) and the sample points lie 10 pixels
    // from it. At 0 degrees red is on the right and blue on the left; at 90 degrees red is below
    // and blue above.
    struct Case {
        int degrees;
        POINT red, blue;
    } cases[] = {{0, {30, 20}, {10, 20}}, {90, {20, 30}, {20, 10}}};
    for (const Case& c : cases) {
        SendMessageA(dial, WM_USER + 100, 0, c.degrees);
        qdtest::Pixels px = qdtest::CaptureClient(dial);
        ASSERT_FALSE(px.empty());
        EXPECT_EQ(0xFF0000u, px.at(c.red.x, c.red.y)) << c.degrees;
        EXPECT_EQ(0x0000FFu, px.at(c.blue.x, c.blue.y)) << c.degrees;
    }
    HWND swatch = CreateWindowA("QdSfScCtl", "", WS_CHILD | WS_VISIBLE, 60, 0, 40, 30, host.hwnd(),
                                HMENU(INT_PTR(IDC_PAINT_SWATCH)), GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, swatch);
    // WM_USER sets the swatch's colour and WM_USER + 1 reads it back.
    SendMessageA(swatch, WM_USER, 0, LPARAM(RGB(10, 200, 30)));
    EXPECT_EQ(RGB(10, 200, 30), COLORREF(SendMessageA(swatch, WM_USER + 1, 0, 0)));
    // The captured picture has red in the high byte, so the values 10, 200 and 30 read as
    // 0x0AC81E; a COLORREF holds them the other way round.
    EXPECT_EQ(0x0AC81Eu, qdtest::CaptureClient(swatch).at(20, 15));
    EnableWindow(swatch, FALSE);
    EXPECT_EQ(0xC0C0C0u, qdtest::CaptureClient(swatch).at(20, 15));   // grey, colour kept
    EXPECT_EQ(RGB(10, 200, 30), COLORREF(SendMessageA(swatch, WM_USER + 1, 0, 0)));
    DestroyWindow(swatch);
    DestroyWindow(dial);
}

// Stands in for a menu item and records what an update handler decides. The initial -1 is neither
// TRUE nor FALSE, so it shows when a handler made no call at all.
class UpdateProbe : public CCmdUI {
public:
    void Enable(BOOL on) override { enabled = on; }
    void SetCheck(int check) override { checked = check; }
    BOOL enabled = -1;
    int checked = -1;
};

TEST(StartupApp, ConverterAndCaptureItemsAreEnabledOnlyWhileTheirProgramsExist)
{
    std::string quillet = qdtest::BinDir() + "\\quillet.exe", olvex = qdtest::BinDir() + "\\olvex.exe";
    // The test moves the real programs about, so it is skipped when either of them has not been
    // built.
    if (!qdtest::FileExists(quillet) || !qdtest::FileExists(olvex))
        GTEST_SKIP() << "the converter or the capture program is not built";
    // The real programs are moved away to see the items off, and back (under the names
    // the build gives them: the folder may tell names by case).
    std::string quilletAway = quillet + ".away", olvexAway = olvex + ".away";
    ASSERT_TRUE(MoveFileA(quillet.c_str(), quilletAway.c_str()));
    ASSERT_TRUE(MoveFileA(olvex.c_str(), olvexAway.c_str()));
    // Runs the update for one command through the main frame and returns its enabled and checked
    // state.
    auto state = [](UINT id) {
        UpdateProbe ui;
        ui.m_nID = id;
        ui.DoUpdate(Frame(), TRUE);
        return std::make_pair(ui.enabled, ui.checked);
    };
    // These are EXPECT checks, so a wrong state does not end the test before the programs are
    // moved back.
    EXPECT_FALSE(state(32956).first);
    EXPECT_FALSE(state(32958).first);
    EXPECT_FALSE(state(32957).first);
    ASSERT_TRUE(MoveFileA(quilletAway.c_str(), quillet.c_str()));
    ASSERT_TRUE(MoveFileA(olvexAway.c_str(), olvex.c_str()));
    EXPECT_TRUE(state(32956).first);
    EXPECT_TRUE(state(32958).first);
    EXPECT_EQ(std::make_pair(BOOL(TRUE), 1), state(32957));

    // The converter item starts the batch converter beside the program.
    qdtest::SendCommand(Frame()->m_hWnd, 32956);
    HWND converter = nullptr;
    // The program starts in a process of its own, so its window is awaited while messages are
    // pumped, for 20 seconds at most.
    EXPECT_TRUE(qdtest::PumpUntil([&] { return (converter = FindWindowA(nullptr, "QN Batch Converter v.1.0")) != nullptr; },
                                  20000));
    if (converter) {
        // The window belongs to another process; the close request is posted and its disappearance
        // awaited, so no converter is left running.
        PostMessageA(converter, WM_CLOSE, 0, 0);
        EXPECT_TRUE(qdtest::PumpUntil([&] { return !IsWindow(converter); }, 20000));
    }

    // The capture item starts the capture program (and minimises the paint program).
    qdtest::SendCommand(Frame()->m_hWnd, 32958);
    HWND capture = nullptr;
    EXPECT_TRUE(qdtest::PumpUntil([&] { return (capture = FindWindowA(nullptr, "QN Rovuvaze v.1.0")) != nullptr; }, 20000));
    EXPECT_TRUE(IsIconic(Frame()->m_hWnd));
    if (capture) {
        // The capture program is ended through its Cancel command instead of WM_CLOSE.
        PostMessageA(capture, WM_COMMAND, IDCANCEL, 0);
        EXPECT_TRUE(qdtest::PumpUntil([&] { return !IsWindow(capture); }, 20000));
    }
    // The main window was minimised for the capture; it is restored so that it does not stay that
    // way.
    SendMessageA(Frame()->m_hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
}

}  // namespace
