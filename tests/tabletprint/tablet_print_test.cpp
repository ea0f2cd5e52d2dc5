// dravel's tablet pen, full-screen window and printing, with the application object and
// main frame started inside this test program. The tablet is the test machine's library
// beside this program, scripted before and during the run; strokes are sent to the view
// as mouse messages and the image's pixels read back; printed pages go into memory DCs
// of a chosen page size and resolution, and their pixels are checked against margins and
// the fitting worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app.h"
#include "dravel_res.h"
#include "image_helpers.h"
#include "mainfrm.h"
#include "print_image.h"
#include "qdtest.h"
#include "qdwa.h"
#include "qdwintab_control.h"
#include "startup_fixtures.h"
#include "tool_my.h"
#include "tool_table.h"
#include "zenbor_doc.h"
#include "zenbor_view.h"

namespace {

// ---- the tablet library beside the test, driven through its control functions ----

struct Tablet {
    HMODULE module = nullptr;
    decltype(&QdTabletReset) reset = nullptr;
    decltype(&QdTabletSetPresent) setPresent = nullptr;
    decltype(&QdTabletSetPressureAxis) setAxis = nullptr;
    decltype(&QdTabletSetCursor) setCursor = nullptr;
    decltype(&QdTabletSetPen) setPen = nullptr;
    decltype(&QdTabletSetProximity) setProximity = nullptr;
    decltype(&QdTabletSendInfoChange) sendInfoChange = nullptr;
    decltype(&QdTabletGetState) getState = nullptr;

    bool Load()
    {
        // The program loads the library by its full path in its own folder; loaded first
        // here, both get the same module.
        module = LoadLibraryExA((qdtest::BinDir() + "\\WINTAB32.DLL").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!module)
            return false;
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(
                reinterpret_cast<void*>(GetProcAddress(module, name)));
            return fn != nullptr;
        };
        return get(reset, "QdTabletReset") && get(setPresent, "QdTabletSetPresent") &&
               get(setAxis, "QdTabletSetPressureAxis") && get(setCursor, "QdTabletSetCursor") &&
               get(setPen, "QdTabletSetPen") && get(setProximity, "QdTabletSetProximity") &&
               get(sendInfoChange, "QdTabletSendInfoChange") && get(getState, "QdTabletGetState");
    }
    QdTabletState State() const
    {
        QdTabletState s{};
        getState(&s);
        return s;
    }
};

Tablet g_tablet;
bool g_tabletLoaded = false;
const UINT kStylus = 1, kEraserEnd = 2;

void ScriptTablet()
{
    g_tablet.reset();
    g_tablet.setPresent(TRUE);
    g_tablet.setAxis(0, 1023);
    const BYTE map[3] = {0, 1, 2};
    g_tablet.setCursor(kStylus, "Pressure Stylus", 0, map, 3, 0, 0);
    g_tablet.setCursor(kEraserEnd, "Pressure Stylus Eraser", 0, map, 3, 0, 0);
}

// ---- the application ----

CZenborApp g_app;
bool g_started = false;

CZenborApp& App()
{
    if (!g_started) {
        g_started = true;
        g_tabletLoaded = g_tablet.Load();
        if (g_tabletLoaded)
            ScriptTablet();
        startup::FreshInProcessSettings();
        g_app.InitModule(GetModuleHandleA(nullptr), const_cast<LPSTR>(""), SW_SHOWNORMAL);
        EXPECT_TRUE(g_app.InitInstance());
        qdtest::PumpUntilIdle();
        // A key closes the splash picture.
        MSG press{FwHwnd(g_app.m_pMainWnd), WM_KEYDOWN, VK_SHIFT, 0, 0, {0, 0}};
        g_app.PreTranslateMessage(&press);
        qdtest::PumpUntilIdle();
    }
    return g_app;
}

CMainFrame* Frame()
{
    App();
    return TheMainFrame();
}

void CloseAll()
{
    App().CloseAllDocuments(FALSE);
    qdtest::PumpUntilIdle();
}

using Colour = uint32_t;   // 0xRRGGBB

// A truecolor image whose pixel (x, y), y counted from the top, is `at(x, y)`.
template <class Fn>
WA* MakeImage(int w, int h, Fn at)
{
    WA* image = NewImageFromBits(WA_KIND_TRUE, w, h, nullptr);
    for (int y = 0; image && y < h; ++y) {
        BYTE* row = image->RowBits(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const Colour c = at(x, y);
            row[x * 3] = BYTE(c), row[x * 3 + 1] = BYTE(c >> 8), row[x * 3 + 2] = BYTE(c >> 16);
        }
    }
    return image;
}

// A pixel at a tool's image point (rows counted upward, as the tools count them).
Colour PixelAt(WA* image, int x, int y)
{
    const BYTE* p = image->RowBits(y) + x * 3;
    return Colour(p[2]) << 16 | Colour(p[1]) << 8 | p[0];
}

// Opens an image window for the image (its reference passes to the document) and returns
// its view.
CZenborView* OpenImage(WA* image)
{
    App().OpenImageDocument(nullptr, image, nullptr);
    qdtest::PumpUntilIdle();
    CZenborDoc* last = nullptr;
    POSITION dp = App().m_pDocTemplate->GetFirstDocPosition();
    while (dp)
        last = dynamic_cast<CZenborDoc*>(App().m_pDocTemplate->GetNextDoc(dp));
    if (!last)
        return nullptr;
    POSITION vp = last->GetFirstViewPosition();
    return static_cast<CZenborView*>(last->GetNextView(vp));
}

POINT ViewAt(CZenborView* view, int x, int y)
{
    POINT v;
    ImagePointToView(POINT{x, y}, &v, view);
    return v;
}

// WM_COMMAND messages the main frame receives while the recorder lives.
class CommandRecorder {
public:
    CommandRecorder()
    {
        current_ = this;
        hook_ = SetWindowsHookExA(WH_CALLWNDPROC, Proc, nullptr, GetCurrentThreadId());
    }
    ~CommandRecorder()
    {
        UnhookWindowsHookEx(hook_);
        current_ = nullptr;
    }
    std::vector<UINT> ids;

private:
    static LRESULT CALLBACK Proc(int code, WPARAM w, LPARAM l)
    {
        const auto* m = reinterpret_cast<const CWPSTRUCT*>(l);
        if (code >= 0 && current_ && m->message == WM_COMMAND && m->hwnd == Frame()->m_hWnd)
            current_->ids.push_back(LOWORD(m->wParam));
        return CallNextHookEx(nullptr, code, w, l);
    }
    static CommandRecorder* current_;
    HHOOK hook_ = nullptr;
};
CommandRecorder* CommandRecorder::current_ = nullptr;

// Pictures of what a test showed, kept in /tmp/tablet-print-shots for looking at (only
// when that folder exists).
void Shot(const qdtest::Pixels& px, const std::string& name)
{
    if (GetFileAttributesA("Z:\\tmp\\tablet-print-shots") != INVALID_FILE_ATTRIBUTES)
        qdtest::SaveBmp(px, "Z:\\tmp\\tablet-print-shots\\" + name);
}

// ---- tablet ----

class TabletPen : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        ASSERT_TRUE(g_tabletLoaded) << "the test machine's WINTAB32.DLL did not load beside the test";
    }
    void TearDown() override
    {
        if (g_tabletLoaded)
            g_tablet.setProximity(FALSE);
        CloseAll();
    }
};

TEST_F(TabletPen, ContextOpenedAtStartWithTheProgramsPacket)
{
    EXPECT_TRUE(App().m_bTabletUsable);
    EXPECT_NE(nullptr, App().m_hWintab);
    const QdTabletState s = g_tablet.State();
    EXPECT_EQ(1, s.opened);
    EXPECT_EQ(Frame()->m_hWnd, s.owner);
    char name[64];
    snprintf(name, sizeof name, "Dravel %x", unsigned(reinterpret_cast<UINT_PTR>(GetModuleHandleA(nullptr))));
    EXPECT_STREQ(name, s.lastOpened.lcName);
    EXPECT_EQ(0x5E0u, s.lastOpened.lcPktData);   // cursor, buttons, x, y, normal pressure
    EXPECT_EQ(0x5E0u, s.lastOpened.lcMoveMask);
    EXPECT_EQ(0u, s.lastOpened.lcPktMode);
    EXPECT_EQ(s.lastOpened.lcBtnDnMask, s.lastOpened.lcBtnUpMask);
    EXPECT_EQ(0, s.lastOpened.lcOutOrgX);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), s.lastOpened.lcOutExtX);
    EXPECT_EQ(-GetSystemMetrics(SM_CYSCREEN), s.lastOpened.lcOutExtY);   // y grows downwards
    EXPECT_EQ(1, s.queueSize);
    // Without a packet in the queue the last pressure stays (0 before any packet).
    App().m_bTabletPacket = FALSE;
    EXPECT_EQ(0, App().GetPenPressure());
}

TEST_F(TabletPen, PressureOfThePenShowsInTheStroke)
{
    App().m_nPaintR = App().m_nPaintG = App().m_nPaintB = 0;
    CZenborView* view = OpenImage(MakeImage(80, 60, [](int, int) { return Colour(0xFFFFFF); }));
    ASSERT_NE(nullptr, view);
    qdtest::SendCommand(Frame()->m_hWnd, ID_TOOL_BRUSH);
    ASSERT_NE(nullptr, view->m_pTool);
    // The pen comes near: its first packet introduces the cursor (that event only does that).
    g_tablet.setPen(kStylus, 0, 0, 0, 0);
    qdtest::MouseMove(view->m_hWnd, ViewAt(view, 5, 5).x, ViewAt(view, 5, 5).y, 0);
    struct Case {
        UINT pressure;
        int y;
        Colour expected;   // paint black on white: 255 - pressure x 255 / 1023 in each channel
    } cases[] = {{1023, 10, 0x000000}, {512, 25, 0x808080}, {256, 40, 0xC0C0C0}, {0, 52, 0xFFFFFF}};
    for (const Case& c : cases) {
        // One dab: pressed and released in place.
        g_tablet.setPen(kStylus, 1, 0, 0, c.pressure);
        qdtest::Drag(view->m_hWnd, ViewAt(view, 40, c.y), {ViewAt(view, 40, c.y)});
        qdtest::PumpUntilIdle();
        EXPECT_EQ(c.expected, PixelAt(view->GetDocument()->Image(), 40, c.y)) << "pressure " << c.pressure;
        EXPECT_EQ(0xFFFFFFu, PixelAt(view->GetDocument()->Image(), 40, c.y + 7));
    }
    Shot(qdtest::CaptureClient(view->m_hWnd), "pressure-dabs.bmp");
}

TEST_F(TabletPen, EraserEndSwitchesToTheEraserAndBack)
{
    CZenborView* view = OpenImage(MakeImage(80, 60, [](int, int) { return Colour(0xFFFFFF); }));
    ASSERT_NE(nullptr, view);
    qdtest::SendCommand(Frame()->m_hWnd, ID_TOOL_BRUSH);
    g_tablet.setPen(kStylus, 0, 0, 0, 1023);
    const POINT at = ViewAt(view, 30, 30);
    qdtest::MouseMove(view->m_hWnd, at.x, at.y, 0);   // the stylus is the range cursor now

    CommandRecorder recorder;
    // Turned over and pressed (the press is the first packet of that end): the press
    // switches the tool and paints nothing.
    auto penDown = [&] { SendMessageA(view->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y)); };
    g_tablet.setPen(kEraserEnd, 1, 0, 0, 1023);
    penDown();
    qdtest::PumpUntilIdle();
    ASSERT_EQ(std::vector<UINT>{ID_TOOL_ERASER}, recorder.ids);
    EXPECT_EQ(0xFFFFFFu, PixelAt(view->GetDocument()->Image(), 30, 30));
    if (FindToolCommand(ID_TOOL_ERASER)->make) {
        EXPECT_TRUE(Frame()->m_wndBrushBar.GetToolBarCtrl().IsButtonChecked(ID_TOOL_ERASER));
    }
    // Further packets of the same end switch nothing.
    qdtest::MouseMove(view->m_hWnd, at.x + 1, at.y, 0);
    EXPECT_EQ(1u, recorder.ids.size());

    // Turned back: the paint brush returns, and that event does not paint either.
    g_tablet.setPen(kStylus, 1, 0, 0, 1023);
    penDown();
    qdtest::PumpUntilIdle();
    ASSERT_EQ((std::vector<UINT>{ID_TOOL_ERASER, ID_TOOL_BRUSH}), recorder.ids);
    EXPECT_TRUE(Frame()->m_wndBrushBar.GetToolBarCtrl().IsButtonChecked(ID_TOOL_BRUSH));
    EXPECT_EQ(0xFFFFFFu, PixelAt(view->GetDocument()->Image(), 30, 30));
    // The next press paints with the brush.
    qdtest::MouseDown(view->m_hWnd, at.x, at.y);
    qdtest::MouseUp(view->m_hWnd, at.x, at.y);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(0x000000u, PixelAt(view->GetDocument()->Image(), 30, 30));
    EXPECT_EQ(2u, recorder.ids.size());
}

TEST_F(TabletPen, ConfigurationChangeReadsTheRangesAgain)
{
    g_tablet.setAxis(0, 1023);
    g_tablet.setPen(kStylus, 0, 0, 0, 1023);
    App().m_bTabletPacket = FALSE;
    EXPECT_EQ(255, App().GetPenPressure());
    // The device now reports a longer axis: the ranges read for the cursor stay until the
    // tablet says its configuration changed.
    g_tablet.setAxis(0, 2047);
    EXPECT_EQ(255, App().GetPenPressure());
    g_tablet.sendInfoChange();
    EXPECT_EQ(127, App().GetPenPressure());   // 1023 x 255 / 2047
    EXPECT_EQ(1, SendMessageA(Frame()->m_hWnd, WT_INFOCHANGE, 0, 0));
    // A device that reports an empty range presses fully.
    g_tablet.setAxis(300, 300);
    g_tablet.sendInfoChange();
    EXPECT_EQ(255, App().GetPenPressure());
    g_tablet.setAxis(0, 1023);
    g_tablet.sendInfoChange();
}

// ---- full-screen window ----

struct FullScreenSearch {
    std::string cls;
    HWND found = nullptr;
};

BOOL CALLBACK FindFullScreen(HWND wnd, LPARAM p)
{
    auto* f = reinterpret_cast<FullScreenSearch*>(p);
    char cls[256] = {};
    GetClassNameA(wnd, cls, sizeof cls);
    if (f->cls == cls && IsWindowVisible(wnd)) {
        f->found = wnd;
        return FALSE;
    }
    return TRUE;
}

HWND FullScreenWindow()
{
    FullScreenSearch find{App().m_pszFullScreenClass ? App().m_pszFullScreenClass : ""};
    EnumThreadWindows(GetCurrentThreadId(), FindFullScreen, LPARAM(&find));
    return find.found;
}

// Red top half, blue bottom half.
WA* TwoBandImage(int w, int h)
{
    return MakeImage(w, h, [h](int, int y) { return y < h / 2 ? Colour(0xFF0000) : Colour(0x0000FF); });
}

TEST(FullScreen, ShowsTheImageOnBlackMovesByTenthsAndOutlivesTheDocument)
{
    CloseAll();
    CZenborView* view = OpenImage(TwoBandImage(200, 100));
    ASSERT_NE(nullptr, view);
    qdtest::SendCommand(view->m_hWnd, ID_VIEW_FULL_SCREEN);
    qdtest::PumpUntilIdle();
    HWND wnd = FullScreenWindow();
    ASSERT_NE(nullptr, wnd);
    RECT client{};
    GetClientRect(wnd, &client);
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(sw, client.right);
    EXPECT_EQ(sh, client.bottom);
    int ox = (sw - 200) / 2, oy = (sh - 100) / 2;
    auto expectImageAt = [&](int x0, int y0, const char* when) {
        SCOPED_TRACE(when);
        const qdtest::Pixels px = qdtest::CaptureClient(wnd);
        ASSERT_FALSE(px.empty());
        EXPECT_EQ(0xFF0000u, px.at(x0, y0));
        EXPECT_EQ(0xFF0000u, px.at(x0 + 199, y0 + 49));
        EXPECT_EQ(0x0000FFu, px.at(x0 + 199, y0 + 50));
        EXPECT_EQ(0x0000FFu, px.at(x0, y0 + 99));
        EXPECT_EQ(0x000000u, px.at(x0 - 1, y0));
        EXPECT_EQ(0x000000u, px.at(x0 + 200, y0 + 99));
        EXPECT_EQ(0x000000u, px.at(x0, y0 - 1));
        EXPECT_EQ(0x000000u, px.at(x0, y0 + 100));
        EXPECT_EQ(0x000000u, px.at(0, 0));
    };
    expectImageAt(ox, oy, "centred");
    Shot(qdtest::CaptureClient(wnd), "fullscreen.bmp");
    qdtest::KeyDown(wnd, VK_RIGHT);
    qdtest::KeyDown(wnd, VK_UP);
    qdtest::PumpUntilIdle();
    ASSERT_TRUE(IsWindow(wnd));
    ox += 20, oy -= 10;
    expectImageAt(ox, oy, "moved right and up by a tenth");

    // The document closes underneath: the window keeps its own reference on the image.
    CloseAll();
    ASSERT_EQ(0, App().GetOpenDocumentCount());
    ASSERT_TRUE(IsWindow(wnd));
    expectImageAt(ox, oy, "after the document closed");

    qdtest::KeyDown(wnd, 'A');
    qdtest::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(wnd));

    // A click closes it too; an image wider than the desktop starts left of its edge.
    view = OpenImage(TwoBandImage(sw + 120, 40));
    ASSERT_NE(nullptr, view);
    qdtest::SendCommand(view->m_hWnd, ID_VIEW_FULL_SCREEN);
    wnd = FullScreenWindow();
    ASSERT_NE(nullptr, wnd);
    const qdtest::Pixels px = qdtest::CaptureClient(wnd);
    ASSERT_FALSE(px.empty());
    EXPECT_EQ(0xFF0000u, px.at(0, (sh - 40) / 2));   // offset -60: the image covers the left edge
    EXPECT_EQ(0xFF0000u, px.at(sw - 1, (sh - 40) / 2));
    qdtest::MouseDown(wnd, 10, 10);
    qdtest::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(wnd));
    CloseAll();
}

// ---- printing ----

// A white page of a printer: a memory DC over a top-down 32-bit DIB.
class Page {
public:
    Page(int w, int h) : w_(w), h_(h)
    {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        dc_ = CreateCompatibleDC(nullptr);
        bmp_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        old_ = SelectObject(dc_, bmp_);
        memset(bits_, 0xFF, size_t(w) * h * 4);
    }
    ~Page()
    {
        SelectObject(dc_, old_);
        DeleteObject(bmp_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    Colour at(int x, int y) const
    {
        GdiFlush();
        return bits_[size_t(y) * w_ + x] & 0xFFFFFF;
    }

private:
    int w_, h_;
    HDC dc_ = nullptr;
    HBITMAP bmp_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
};

HGLOBAL WholeImageDib(CZenborView* view)
{
    WA* image = view->GetDocument()->Image();
    const RECT whole{0, 0, image->m_nWidth, image->m_nHeight};
    return ImageToPackedDIB(image, &whole);
}

TEST(Printing, PageKeepsTheMarginsAndFitsTheImage)
{
    CloseAll();
    CZenborView* view = OpenImage(TwoBandImage(300, 150));
    ASSERT_NE(nullptr, view);
    // A letter page at 100 pixels per inch; margins in hundredths of a millimetre: an inch
    // left and right, half an inch top and bottom, a quarter inch of each the printer's.
    view->m_rectMargins = RECT{2540, 1270, 2540, 1270};
    view->m_rectMinMargins = RECT{635, 635, 635, 635};
    view->m_hPrintDIB.reset(WholeImageDib(view));
    Page page(850, 1100);
    PrintPageMetrics m;
    m.dpiX = m.dpiY = 100;
    m.pageWidth = 850;
    m.pageHeight = 1100;
    RECT fitted{};
    ASSERT_TRUE(view->PrintPage(page.dc(), m, &fitted));
    // Printable (75, 25, 775, 1075); the 2:1 image fills its width, 350 high, centred.
    EXPECT_EQ(75, fitted.left);
    EXPECT_EQ(375, fitted.top);
    EXPECT_EQ(775, fitted.right);
    EXPECT_EQ(725, fitted.bottom);
    struct Probe {
        int x, y;
        Colour c;
    } probes[] = {
        {75, 376, 0xFF0000}, {774, 376, 0xFF0000}, {74, 376, 0xFFFFFF}, {775, 376, 0xFFFFFF},
        {400, 375, 0xFF0000}, {400, 374, 0xFFFFFF}, {400, 724, 0x0000FF}, {400, 725, 0xFFFFFF},
        {400, 548, 0xFF0000}, {400, 551, 0x0000FF},   // the image's top prints at the top
    };
    for (const Probe& p : probes)
        EXPECT_EQ(p.c, page.at(p.x, p.y)) << p.x << "," << p.y;
    Shot(qdtest::CaptureDC(page.dc(), 0, 0, 850, 1100), "printed-page.bmp");

    // Margins equal to the printer's own: the whole printable page.
    view->m_rectMargins = view->m_rectMinMargins;
    Page full(850, 1100);
    ASSERT_TRUE(view->PrintPage(full.dc(), m, &fitted));
    EXPECT_EQ(0, fitted.left);
    EXPECT_EQ(850, fitted.right);
    EXPECT_EQ(425, fitted.bottom - fitted.top);

    // Without the print bitmap: the memory message, nothing printed.
    view->m_hPrintDIB.reset();
    Page blank(850, 1100);
    qdtest::ModalAnswerer boxes;
    boxes.Answer(IDOK);
    EXPECT_FALSE(view->PrintPage(blank.dc(), m, &fitted));
    ASSERT_EQ(1u, boxes.shown().size());
    EXPECT_EQ("No memory to complete this operation!", boxes.TextOf(0));
    EXPECT_EQ(0xFFFFFFu, blank.at(425, 550));
    CloseAll();
}

TEST(Printing, LargeImagePrintsInBandsDownToItsLastRow)
{
    CloseAll();
    // 2000 x 2005 truecolor (12 MB of pixels): red, its bottom five rows green.
    CZenborView* view =
        OpenImage(MakeImage(2000, 2005, [](int, int y) { return y >= 2000 ? Colour(0x00FF00) : Colour(0xFF0000); }));
    ASSERT_NE(nullptr, view);
    view->m_rectMargins = view->m_rectMinMargins = RECT{0, 0, 0, 0};
    view->m_hPrintDIB.reset(WholeImageDib(view));
    Page page(1000, 1100);
    PrintPageMetrics m;
    m.dpiX = m.dpiY = 100;
    m.pageWidth = 1000;
    m.pageHeight = 1100;
    RECT fitted{};
    ASSERT_TRUE(view->PrintPage(page.dc(), m, &fitted));
    EXPECT_EQ(49, fitted.top);   // 1002 rows high, centred
    EXPECT_EQ(1051, fitted.bottom);
    EXPECT_EQ(0xFFFFFFu, page.at(500, 48));
    EXPECT_EQ(0xFF0000u, page.at(500, 49));
    // No blank strip between the bands, and the image's last rows at the bottom.
    for (int y = 49; y < 1048; ++y)
        if (page.at(500, y) != 0xFF0000u) {
            ADD_FAILURE() << "row " << y << " is " << std::hex << page.at(500, y);
            break;
        }
    EXPECT_EQ(0x00FF00u, page.at(500, 1050));
    EXPECT_EQ(0xFFFFFFu, page.at(500, 1051));
    CloseAll();
}

TEST(Printing, PageSetupShowsTheImageInThePagePicture)
{
    CloseAll();
    CZenborView* view = OpenImage(TwoBandImage(200, 100));
    ASSERT_NE(nullptr, view);
    CPageSetupDlg dlg(view);
    EXPECT_TRUE(dlg.m_psd.Flags & PSD_MARGINS);
    EXPECT_TRUE(dlg.m_psd.Flags & PSD_INHUNDREDTHSOFMILLIMETERS);
    ASSERT_NE(nullptr, dlg.m_hDIB.get());
    Page page(200, 200);
    CDC dc;
    dc.Attach(page.dc());
    RECT text{20, 20, 180, 120};
    EXPECT_EQ(1u, dlg.OnDrawPage(&dc, WM_PSD_GREEKTEXTRECT, &text));
    RECT full{0, 0, 200, 200};
    EXPECT_EQ(0u, dlg.OnDrawPage(&dc, WM_PSD_FULLPAGERECT, &full));   // the dialog's own drawing
    dc.Detach();
    // 200 x 100 into 160 x 100: full width, 80 high from y 30.
    EXPECT_EQ(0xFF0000u, page.at(20, 30));
    EXPECT_EQ(0xFF0000u, page.at(179, 69));
    EXPECT_EQ(0x0000FFu, page.at(100, 70));
    EXPECT_EQ(0x0000FFu, page.at(100, 109));
    EXPECT_EQ(0xFFFFFFu, page.at(100, 29));
    EXPECT_EQ(0xFFFFFFu, page.at(100, 110));
    EXPECT_EQ(0xFFFFFFu, page.at(19, 50));
    CloseAll();
}

TEST(Printing, EndOfPrintingRestoresTheWindowAndFreesTheBitmap)
{
    CloseAll();
    CZenborView* view = OpenImage(TwoBandImage(40, 20));
    ASSERT_NE(nullptr, view);
    CFrameWnd* frame = view->GetParentFrame();
    frame->ShowWindow(SW_MAXIMIZE);
    qdtest::PumpUntilIdle();
    ASSERT_TRUE(IsZoomed(frame->m_hWnd));
    view->m_hPrintDIB.reset(WholeImageDib(view));
    view->OnEndPrinting(nullptr, nullptr);
    qdtest::PumpUntilIdle();
    EXPECT_FALSE(IsZoomed(frame->m_hWnd));
    EXPECT_FALSE(IsIconic(frame->m_hWnd));
    EXPECT_EQ(nullptr, view->m_hPrintDIB.get());
    CloseAll();
}

TEST(Printing, WithoutAPrinterPrintAndPreviewSayWhyAndChangeNothing)
{
    CloseAll();
    CZenborView* view = OpenImage(TwoBandImage(40, 20));
    ASSERT_NE(nullptr, view);
    CDocApp* app = AfxGetDocApp();
    if (app->GetPrinterDeviceDefaults(nullptr))
        GTEST_SKIP() << "this machine has a printer";
    CFrameWnd* frame = view->GetParentFrame();
    {
        qdtest::ModalAnswerer boxes;
        boxes.Answer(IDOK);
        qdtest::SendCommand(view->m_hWnd, ID_FILE_PRINT_PREVIEW);
        qdtest::PumpUntilIdle();
        ASSERT_EQ(1u, boxes.shown().size());
        EXPECT_EQ("No printer is installed. Install a printer and choose it in Print Setup.", boxes.TextOf(0));
    }
    EXPECT_EQ(nullptr, CPrintPreviewWnd::Current());
    EXPECT_FALSE(IsIconic(frame->m_hWnd));   // minimised for the preview, and back
    EXPECT_EQ(nullptr, view->m_hPrintDIB.get());
    {
        // The print dialog finds no printer; whatever the system says is answered.
        qdtest::ModalAnswerer boxes;
        qdtest::SendCommand(view->m_hWnd, ID_FILE_PRINT);
        qdtest::PumpUntilIdle();
    }
    EXPECT_EQ(nullptr, view->m_hPrintDIB.get());
    EXPECT_EQ(1, App().GetOpenDocumentCount());
    CloseAll();
}

}  // namespace
