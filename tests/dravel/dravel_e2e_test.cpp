// dravel.exe as a user meets it: the real program started as a process from a folder of
// its own (its settings file beside it), driven from outside by window messages, its
// boxes and file dialogs answered from here, and the files it writes read back with the
// image library. Scanning from the test TWAIN source, a paint-brush stroke and Undo,
// Brightness/Contrast with its preview, Save As into another format, and the save question
// when a modified image is closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>
#include <commctrl.h>

#include "ioxfer32.h"
#include "qdtest.h"
#include "qdwa.h"

namespace {

const char* const kTitle = "Corvane Collection: Vazuduv v.2.0";
const UINT kAcquire = 32818, kTwainNative = 32822, kTwainMemory = 32821, kSaveAs = 57604, kUndo = 57643;
const int kPaneFirst = 0xE900;   // the view inside an image window

using Colour = uint32_t;   // 0xRRGGBB
using PixelFn = std::function<Colour(int x, int y)>;

// Writes a truecolor picture (pixels given top-down) through the image library, in the
// format of the path's extension.
bool WritePicture(const std::string& path, int w, int h, const PixelFn& at)
{
    WA* image = nullptr;
    try {
        image = new WA(WA_KIND_TRUE, w, h, static_cast<const BYTE*>(nullptr));
    } catch (...) {
        return false;
    }
    for (int y = 0; y < h; ++y) {
        BYTE* row = image->RowBits(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const Colour c = at(x, y);
            row[x * 3] = BYTE(c);
            row[x * 3 + 1] = BYTE(c >> 8);
            row[x * 3 + 2] = BYTE(c >> 16);
        }
    }
    const BOOL ok = SaveImageFile(nullptr, image, path.c_str(), nullptr, nullptr, nullptr, FALSE);
    image->Release();
    return ok != FALSE;
}

// An image file read back through the image library as truecolor, top-down.
struct Picture {
    int width = 0, height = 0;
    std::vector<Colour> px;
    Colour at(int x, int y) const { return px[size_t(y) * width + x]; }
};

Picture ReadBack(const std::string& path)
{
    Picture pic;
    char block[256] = {};
    WA* image = LoadImageFile(nullptr, path.c_str(), block, nullptr, WA_KIND_TRUE, nullptr, nullptr, FALSE);
    if (!image)
        return pic;
    pic.width = image->m_nWidth;
    pic.height = image->m_nHeight;
    for (int y = 0; y < pic.height; ++y) {
        const BYTE* row = image->RowBits(pic.height - 1 - y);
        for (int x = 0; x < pic.width; ++x)
            pic.px.push_back(Colour(row[x * 3 + 2]) << 16 | Colour(row[x * 3 + 1]) << 8 | row[x * 3]);
    }
    image->Release();
    return pic;
}

// The client area of a window of the program as the screen shows it.
qdtest::Pixels OnScreen(HWND wnd)
{
    RECT r{};
    GetClientRect(wnd, &r);
    POINT origin{0, 0};
    ClientToScreen(wnd, &origin);
    HDC screen = GetDC(nullptr);
    qdtest::Pixels px = qdtest::CaptureDC(screen, origin.x, origin.y, r.right, r.bottom);
    ReleaseDC(nullptr, screen);
    return px;
}

// Where the picture of one colour starts in a capture (its top-left pixel).
bool FindColour(const qdtest::Pixels& px, Colour c, POINT* at)
{
    for (int y = 0; y < px.height; ++y)
        for (int x = 0; x < px.width; ++x)
            if (px.at(x, y) == c) {
                *at = POINT{x, y};
                return true;
            }
    return false;
}

class DravelEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        exe_ = qdtest::CopyProgramTo("dravel.exe", dir_);
        ASSERT_FALSE(exe_.empty());
        ini_ = dir_.file("dravel.INI");
        Write("INTERFACE", "INTERFACE", "2");
        Write("MAINWNDPOS", "MAXIMIZED", "1");
        // A hard square paint brush of 5 pixels (type 0, edge 0) painting red.
        Write("PAINTBRUSH", "BRUSHSIZE", "5");
        Write("PAINTBRUSH", "BRUSHTYPE", "0");
        Write("PAINTBRUSH", "BRUSHEDGE", "0");
        Write("COLORS", "RPAINT", "255");
        Write("COLORS", "GPAINT", "0");
        Write("COLORS", "BPAINT", "0");
    }
    void TearDown() override
    {
        SetEnvironmentVariableA("QDTESTSRC_SCRIPT", nullptr);
        if (app_ && app_->handle() && WaitForSingleObject(app_->handle(), 0) == WAIT_TIMEOUT) {
            // A box left open by a failed step is answered so the program can end.
            if (main_) {
                PostMessageA(main_, WM_CLOSE, 0, 0);
                qdtest::PumpUntil([&] {
                    if (HWND box = qdtest::WaitForProcessDialog(app_->id(), 50))
                        PostMessageA(box, WM_COMMAND, IDNO, 0);
                    return WaitForSingleObject(app_->handle(), 0) == WAIT_OBJECT_0;
                }, 5000);
            }
            if (WaitForSingleObject(app_->handle(), 0) == WAIT_TIMEOUT)
                app_->Kill();
        }
    }
    void Write(const char* section, const char* key, const char* value)
    {
        WritePrivateProfileStringA(section, key, value, ini_.c_str());
    }
    // Starts the program, with a file when one is named; true when its main window shows.
    bool Start(const std::string& file = "")
    {
        app_ = std::make_unique<qdtest::Process>();
        if (!app_->Start(exe_, file.empty() ? "" : "\"" + file + "\"", dir_.path()))
            return false;
        main_ = qdtest::WaitForProcessWindow(app_->id(), kTitle, 30000);
        if (!main_)
            return false;
        client_ = FindWindowExA(main_, nullptr, "MDIClient", nullptr);
        return client_ != nullptr;
    }
    int Quit()
    {
        PostMessageA(main_, WM_CLOSE, 0, 0);
        return app_->Wait(30000);
    }
    int ImageWindows() const
    {
        int n = 0;
        for (HWND c = GetWindow(client_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (IsWindowVisible(c))
                ++n;
        return n;
    }
    HWND ActiveImageWindow() const { return HWND(SendMessageA(client_, WM_MDIGETACTIVE, 0, 0)); }
    bool WaitForImageWindows(int n, DWORD ms = 15000)
    {
        return qdtest::PumpUntil([&] { return ImageWindows() == n; }, ms);
    }
    std::string Caption(HWND wnd) const
    {
        char text[512] = {};
        GetWindowTextA(wnd, text, sizeof text);
        return text;
    }
    // A box of the program (message box or dialog), nullptr when none came.
    HWND Box(DWORD ms = 10000) { return qdtest::WaitForProcessDialog(app_->id(), ms); }
    bool NoBox(DWORD ms = 300) { return Box(ms) == nullptr; }
    void Answer(HWND box, int id) { PostMessageA(box, WM_COMMAND, id, 0); }
    bool Gone(HWND box, DWORD ms = 10000)
    {
        return qdtest::PumpUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, ms);
    }

    // File/Save As answered with `path`; `options` answers a box that follows (the format's
    // options), when one is expected. True when the file came and no box stays open.
    bool SaveAs(const std::string& path, int options = 0, qdtest::ShownBox* optionsBox = nullptr)
    {
        qdtest::PostCommand(main_, kSaveAs);
        HWND dlg = Box();
        if (!dlg)
            return false;
        // The file name box of the save dialog (a combo box with its edit, or a plain edit).
        if (!SetDlgItemTextA(dlg, 0x47C, path.c_str()) && !SetDlgItemTextA(dlg, 0x480, path.c_str()))
            return false;
        Answer(dlg, IDOK);
        if (!Gone(dlg))
            return false;
        if (options) {
            HWND box = Box();
            if (!box)
                return false;
            if (optionsBox)
                *optionsBox = qdtest::DescribeBox(box);
            Answer(box, options);
            Gone(box);
        }
        return qdtest::PumpUntil([&] { return qdtest::FileExists(path); }, 15000) && NoBox(500);
    }

    // The image view of the active image window and where the picture of colour `c`
    // starts in it.
    bool FindPicture(Colour c, HWND* view, POINT* origin)
    {
        *view = GetDlgItem(ActiveImageWindow(), kPaneFirst);
        if (!*view)
            return false;
        return qdtest::PumpUntil([&] { return FindColour(OnScreen(*view), c, origin); }, 5000);
    }
    void Shot(HWND wnd, const char* name)
    {
        if (GetFileAttributesA("Z:\\tmp\\e2e-shots") == INVALID_FILE_ATTRIBUTES)
            return;
        qdtest::PumpFor(300);
        RECT r, screenRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        GetWindowRect(wnd, &r);
        IntersectRect(&r, &r, &screenRect);   // a maximized frame reaches past the screen
        HDC screen = GetDC(nullptr);
        qdtest::Pixels px = qdtest::CaptureDC(screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
        ReleaseDC(nullptr, screen);
        if (!px.empty())
            qdtest::SaveBmp(px, std::string("Z:\\tmp\\e2e-shots\\") + name);
    }

    qdtest::TempDir dir_;
    std::string exe_, ini_;
    std::unique_ptr<qdtest::Process> app_;
    HWND main_ = nullptr, client_ = nullptr;
};

// ---- the splash window ----

// Top-level visible windows of a process other than `except`.
struct WindowSearch {
    DWORD pid;
    HWND except;
    std::vector<HWND> found;
};

BOOL CALLBACK OnTopLevelWindow(HWND w, LPARAM lp)
{
    auto* f = reinterpret_cast<WindowSearch*>(lp);
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == f->pid && w != f->except && IsWindowVisible(w))
        f->found.push_back(w);
    return TRUE;
}

std::vector<HWND> VisibleWindowsOf(DWORD pid, HWND except)
{
    WindowSearch find{pid, except, {}};
    EnumWindows(OnTopLevelWindow, LPARAM(&find));
    return find.found;
}

TEST_F(DravelEndToEnd, SplashShowsThePictureUntilAKeyIsPressed)
{
    // The picture the program carries, read from the source tree.
    const char* source = getenv("QD_SOURCE_DIR");
    ASSERT_NE(nullptr, source);
    std::string picture = source;
    if (picture.rfind("/", 0) == 0)
        picture = "Z:" + picture;
    const Picture splash = ReadBack(picture + "\\paint\\shell\\app\\res\\splash.bmp");
    ASSERT_GT(splash.width, 0);

    ASSERT_TRUE(Start());
    std::vector<HWND> others;
    ASSERT_TRUE(qdtest::PumpUntil([&] { return (others = VisibleWindowsOf(app_->id(), main_)).size() == 1; }, 5000));
    HWND wnd = others[0];
    RECT r{};
    GetWindowRect(wnd, &r);
    EXPECT_EQ(splash.width, r.right - r.left);
    EXPECT_EQ(splash.height, r.bottom - r.top);
    EXPECT_EQ(GetWindow(wnd, GW_OWNER), main_);

    // Centred on the work area: the main window was not shown yet when its creation made it.
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ((work.left + work.right) / 2 - splash.width / 2, r.left);
    EXPECT_EQ((work.top + work.bottom) / 2 - splash.height / 2, r.top);

    // Without a window manager Wine stacks the main window's X window over the splash once
    // the display hands the main window the focus, and takes that order over for its own
    // windows (with no message to either window); on a desktop with a window manager the
    // owned splash stays above its owner. Raised from here, the splash must show the picture.
    // (On a slow or busy processor the program paints later: the splash is raised and the
    // screen read until it shows the picture or the time is up.)
    qdtest::PumpFor(500);
    size_t differing = size_t(-1);
    qdtest::PumpUntil([&] {
        SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        qdtest::PumpFor(300);
        HDC screen = GetDC(nullptr);
        const qdtest::Pixels shown = qdtest::CaptureDC(screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
        ReleaseDC(nullptr, screen);
        differing = size_t(-1);
        if (size_t(splash.width) * splash.height != shown.rgb.size())
            return false;
        differing = 0;
        for (int y = 0; y < splash.height; ++y)
            for (int x = 0; x < splash.width; ++x)
                differing += shown.at(x, y) != splash.at(x, y);
        return differing == 0;
    }, 5000);
    Shot(main_, "dravel-splash.bmp");
    EXPECT_EQ(0u, differing) << "pixels of the splash window that are not the picture";

    // A key press anywhere in the program closes it.
    PostMessageA(main_, WM_KEYDOWN, VK_SPACE, 1);
    EXPECT_TRUE(qdtest::PumpUntil([&] { return !IsWindow(wnd); }, 5000));
    EXPECT_EQ(0, Quit());
}

// ---- scanning ----

TEST_F(DravelEndToEnd, AcquireOpensAnUntitledDocumentWithTheScannedImage)
{
    const std::string script = dir_.file("scan.txt");
    const std::string text = "size 3 2\ntype 2\nbits 8 8 8\ndata FF000000FF000000FF 102030405060708090\n"
                             "closeafter 1\n";   // as a scanner whose window closes after the scan
    ASSERT_TRUE(qdtest::WriteFileBytes(script, std::vector<uint8_t>(text.begin(), text.end())));
    ASSERT_TRUE(SetEnvironmentVariableA("QDTESTSRC_SCRIPT", script.c_str()));
    ASSERT_TRUE(Start());
    ASSERT_EQ(0, ImageWindows());

    // Each transfer method of File/Twain Method (a packed bitmap or an image of the image
    // library reaches the main frame) ends in a new untitled image window.
    const struct {
        const char* name;
        UINT method;
    } methods[] = {{"native", kTwainNative}, {"thru-memory", kTwainMemory}};
    int windows = 0;
    for (const auto& m : methods) {
        SCOPED_TRACE(m.name);
        qdtest::PostCommand(main_, m.method);
        qdtest::PostCommand(main_, kAcquire);
        ASSERT_TRUE(WaitForImageWindows(++windows)) << "no new image window after File/Acquire";
        EXPECT_TRUE(NoBox());
        const std::string title = Caption(ActiveImageWindow());
        EXPECT_EQ(0u, title.find("QN Vazuduv")) << title;   // untitled: the document type's name

        const std::string saved = dir_.file(std::string("scan ") + m.name + ".png");
        ASSERT_TRUE(SaveAs(saved));
        const Picture pic = ReadBack(saved);
        ASSERT_EQ(3, pic.width);
        ASSERT_EQ(2, pic.height);
        EXPECT_EQ((std::vector<Colour>{0xFF0000, 0x00FF00, 0x0000FF, 0x102030, 0x405060, 0x708090}), pic.px);
    }
    EXPECT_EQ(0, Quit());
}

// ---- painting ----

const Colour kGround = 0x28A05A;   // the opened picture
const Colour kRed = 0xFF0000;      // the paint colour

// Image points of a stroke from (10,20) to (30,20) with a hard 5-pixel brush: painted and
// untouched, top-down.
struct Probe {
    int x, y;
    bool painted;
};
const Probe kStrokeProbes[] = {
    {10, 20, true}, {20, 20, true},  {29, 20, true},  {20, 18, true},  {20, 22, true},
    {3, 20, false}, {40, 20, false}, {20, 15, false}, {20, 25, false}, {0, 0, false},
};

TEST_F(DravelEndToEnd, BrushStrokePaintsOneUndoStepAndUndoRestores)
{
    const std::string file = dir_.file("green.bmp");
    ASSERT_TRUE(WritePicture(file, 60, 41, [](int, int) { return kGround; }));
    ASSERT_TRUE(Start(file));
    ASSERT_TRUE(WaitForImageWindows(1));
    HWND view = nullptr;
    POINT o{};
    ASSERT_TRUE(FindPicture(kGround, &view, &o)) << "the picture is not on the screen";

    qdtest::Drag(view, POINT{o.x + 10, o.y + 20}, {POINT{o.x + 20, o.y + 20}, POINT{o.x + 30, o.y + 20}});
    qdtest::PumpFor(300);
    EXPECT_TRUE(NoBox());

    // The view shows the stroke as soon as it is painted.
    const qdtest::Pixels shown = OnScreen(view);
    ASSERT_FALSE(shown.empty());
    for (const Probe& p : kStrokeProbes)
        EXPECT_EQ(p.painted ? kRed : kGround, shown.at(o.x + p.x, o.y + p.y)) << "view " << p.x << "," << p.y;
    Shot(main_, "dravel-brush-stroke.bmp");

    const std::string painted = dir_.file("painted.png");
    ASSERT_TRUE(SaveAs(painted));
    Picture pic = ReadBack(painted);
    ASSERT_EQ(60, pic.width);
    ASSERT_EQ(41, pic.height);
    for (const Probe& p : kStrokeProbes)
        EXPECT_EQ(p.painted ? kRed : kGround, pic.at(p.x, p.y)) << "file " << p.x << "," << p.y;

    // One Undo takes the whole stroke back: it was one step.
    qdtest::PostCommand(main_, kUndo);
    qdtest::PumpFor(300);
    const std::string undone = dir_.file("undone.png");
    ASSERT_TRUE(SaveAs(undone));
    pic = ReadBack(undone);
    ASSERT_EQ(60u * 41u, pic.px.size());
    EXPECT_EQ(std::vector<Colour>(pic.px.size(), kGround), pic.px);
    EXPECT_EQ(0, Quit());
}

TEST_F(DravelEndToEnd, AirbrushAndEraserStrokesAreOneUndoStepEach)
{
    // A square airbrush of 5 sprays 25 dots a dab; a hard square eraser of 5 puts the
    // paper colour (blue) back.
    Write("AIRBRUSH", "BRUSHSIZE", "5");
    Write("AIRBRUSH", "BRUSHTYPE", "0");
    Write("AIRBRUSH", "BRUSHEDGE", "99");
    Write("AIRBRUSH", "BRUSHPAPER", "0");
    Write("ERASEBRUSH", "BRUSHSIZE", "5");
    Write("ERASEBRUSH", "BRUSHTYPE", "0");
    Write("ERASEBRUSH", "BRUSHEDGE", "0");
    Write("ERASEBRUSH", "ERASETO", "1");
    Write("COLORS", "RPAPER", "0");
    Write("COLORS", "GPAPER", "0");
    Write("COLORS", "BPAPER", "255");
    const Colour kBlue = 0x0000FF;
    const UINT kAirbrush = 32877, kEraser = 32884;
    const std::string file = dir_.file("green.bmp");
    ASSERT_TRUE(WritePicture(file, 60, 41, [](int, int) { return kGround; }));
    ASSERT_TRUE(Start(file));
    ASSERT_TRUE(WaitForImageWindows(1));
    HWND view = nullptr;
    POINT o{};
    ASSERT_TRUE(FindPicture(kGround, &view, &o)) << "the picture is not on the screen";
    const auto stroke = [&] {
        qdtest::Drag(view, POINT{o.x + 10, o.y + 20}, {POINT{o.x + 20, o.y + 20}, POINT{o.x + 30, o.y + 20}});
        qdtest::PumpFor(300);
    };

    // Airbrush: red dots inside the band of the dabs (x 8..31, y 18..22), nothing else.
    qdtest::PostCommand(main_, kAirbrush);
    qdtest::PumpFor(300);
    stroke();
    EXPECT_TRUE(NoBox());
    const std::string sprayed = dir_.file("sprayed.png");
    ASSERT_TRUE(SaveAs(sprayed));
    Picture pic = ReadBack(sprayed);
    ASSERT_EQ(60u * 41u, pic.px.size());
    int dots = 0, stray = 0;
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 60; ++x) {
            const Colour c = pic.at(x, y);
            const bool band = x >= 8 && x <= 31 && y >= 18 && y <= 22;
            if (c == kRed)
                (band ? dots : stray) += 1;
            else
                EXPECT_EQ(kGround, c) << x << "," << y;
        }
    EXPECT_GT(dots, 40);
    EXPECT_EQ(0, stray);
    Shot(main_, "dravel-airbrush-stroke.bmp");

    // Eraser over it: the stroke's pixels take the paper colour.
    qdtest::PostCommand(main_, kEraser);
    qdtest::PumpFor(300);
    stroke();
    EXPECT_TRUE(NoBox());
    const std::string erased = dir_.file("erased.png");
    ASSERT_TRUE(SaveAs(erased));
    pic = ReadBack(erased);
    ASSERT_EQ(60u * 41u, pic.px.size());
    for (const Probe& p : kStrokeProbes)
        EXPECT_EQ(p.painted ? kBlue : kGround, pic.at(p.x, p.y)) << "erased " << p.x << "," << p.y;

    // Each stroke was one step: one Undo brings the dots back, a second the plain picture.
    qdtest::PostCommand(main_, kUndo);
    qdtest::PumpFor(300);
    const std::string undone = dir_.file("undone.png");
    ASSERT_TRUE(SaveAs(undone));
    EXPECT_EQ(ReadBack(sprayed).px, ReadBack(undone).px);
    qdtest::PostCommand(main_, kUndo);
    qdtest::PumpFor(300);
    const std::string plain = dir_.file("plain.png");
    ASSERT_TRUE(SaveAs(plain));
    EXPECT_EQ(std::vector<Colour>(60u * 41u, kGround), ReadBack(plain).px);
    EXPECT_EQ(0, Quit());
}

// The water, sharpening and smoothing brushes in the program: each stroke goes through
// the real registered filters (sharpen, smooth) or the water brush's carried colour, is
// one undo step, and changes only the band it passed over.
TEST_F(DravelEndToEnd, WaterSharpenAndSmoothStrokesAreOneUndoStepEach)
{
    const Colour dark = 0x202020, light = 0xE0E0E0;
    Write("SHARP", "BRUSHSIZE", "9");
    Write("SMOOTH", "BRUSHSIZE", "9");
    Write("WATERBRUSH", "BRUSHSIZE", "10");
    Write("WATERBRUSH", "BRUSHEDGE", "3");
    // The registered filters come from the named-tools library beside the program.
    ASSERT_FALSE(qdtest::CopyProgramTo("Qdnamed.dll", dir_).empty());
    const std::string file = dir_.file("edge.bmp");
    ASSERT_TRUE(WritePicture(file, 60, 60, [&](int x, int) { return x < 30 ? dark : light; }));
    ASSERT_TRUE(Start(file));
    ASSERT_TRUE(WaitForImageWindows(1));
    HWND view = nullptr;
    POINT o{};
    ASSERT_TRUE(FindPicture(dark, &view, &o)) << "the picture is not on the screen";
    const UINT kSharpenTool = 32889, kSmoothTool = 32890, kWaterTool = 32906;
    // Rows (top-down) of the three strokes across the edge.
    const struct {
        UINT tool;
        int row;
    } strokes[] = {{kSharpenTool, 10}, {kSmoothTool, 30}, {kWaterTool, 48}};
    for (const auto& s : strokes) {
        qdtest::PostCommand(main_, s.tool);
        qdtest::PumpFor(200);
        qdtest::Drag(view, POINT{o.x + 20, o.y + s.row}, {POINT{o.x + 30, o.y + s.row}, POINT{o.x + 40, o.y + s.row}});
        qdtest::PumpFor(300);
        EXPECT_TRUE(NoBox()) << s.tool;
    }
    Shot(main_, "dravel-effect-brushes.bmp");

    const std::string painted = dir_.file("effects.png");
    ASSERT_TRUE(SaveAs(painted));
    Picture pic = ReadBack(painted);
    ASSERT_EQ(60u * 60u, pic.px.size());
    auto grey = [&](int x, int y) { return int(pic.at(x, y) & 0xFF); };
    // Sharpening: more contrast across the edge; smoothing: values between the two sides.
    EXPECT_TRUE(grey(29, 10) < 0x20 || grey(30, 10) > 0xE0) << grey(29, 10) << " " << grey(30, 10);
    EXPECT_GT(grey(29, 30), 0x20);
    EXPECT_LT(grey(30, 30), 0xE0);
    // Water: the dark colour carried into the light side.
    EXPECT_LT(grey(34, 48), 0xE0);
    // Away from the strokes nothing changed.
    for (int y : {0, 20, 40, 59})
        for (int x : {0, 29, 30, 59})
            EXPECT_EQ(pic.at(x, y), x < 30 ? dark : light) << x << "," << y;

    // Three strokes, three undo steps: one Undo takes back the water stroke only.
    qdtest::PostCommand(main_, kUndo);
    qdtest::PumpFor(300);
    const std::string once = dir_.file("once.png");
    ASSERT_TRUE(SaveAs(once));
    pic = ReadBack(once);
    ASSERT_EQ(60u * 60u, pic.px.size());
    EXPECT_EQ(pic.at(34, 48), light);
    EXPECT_GT(grey(29, 30), 0x20);
    for (int i = 0; i < 2; ++i) {
        qdtest::PostCommand(main_, kUndo);
        qdtest::PumpFor(300);
    }
    const std::string undone = dir_.file("undone3.png");
    ASSERT_TRUE(SaveAs(undone));
    pic = ReadBack(undone);
    ASSERT_EQ(60u * 60u, pic.px.size());
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(pic.at(x, y), x < 30 ? dark : light) << x << "," << y;
    EXPECT_EQ(0, Quit());
}

// ---- the text tool ----

TEST_F(DravelEndToEnd, TextTypedWithASoftShadowIsOneUndoStep)
{
    const Colour ground = 0xFFFFF0;
    Write("TEXT", "FONTSIZE", "24");
    Write("TEXT", "BOLD", "1");
    Write("TEXT", "SHADOWSHIFTX", "3");
    Write("TEXT", "SHADOWSHIFTY", "-3");
    Write("TEXT", "SHADOWSMOOTH", "50");
    // At the professional level the shadow takes the paper colour.
    Write("COLORS", "RPAPER", "0");
    Write("COLORS", "GPAPER", "0");
    Write("COLORS", "BPAPER", "160");
    const std::string file = dir_.file("ivory.bmp");
    ASSERT_TRUE(WritePicture(file, 240, 90, [&](int, int) { return ground; }));
    ASSERT_TRUE(Start(file));
    ASSERT_TRUE(WaitForImageWindows(1));
    HWND view = nullptr;
    POINT o{};
    ASSERT_TRUE(FindPicture(ground, &view, &o)) << "the picture is not on the screen";

    // Keys before any click do nothing; then a click and the keys of "text".
    qdtest::PostCommand(main_, 32881);
    qdtest::PumpFor(300);
    for (UINT k : {'Q', 'Z'})
        qdtest::KeyPress(view, k);
    qdtest::MouseDown(view, o.x + 20, o.y + 20);
    qdtest::MouseUp(view, o.x + 20, o.y + 20);
    qdtest::PumpFor(200);
    for (UINT k : {'T', 'E', 'X', 'T'})
        qdtest::KeyPress(view, k);
    qdtest::PumpFor(400);
    EXPECT_TRUE(NoBox());
    Shot(main_, "dravel-text.bmp");

    const std::string typed = dir_.file("typed.png");
    ASSERT_TRUE(SaveAs(typed));
    Picture pic = ReadBack(typed);
    ASSERT_EQ(240, pic.width);
    ASSERT_EQ(90, pic.height);
    // Red letters from the clicked point on (none above or left of it) and a blue shadow
    // mostly right of and below them; the blur's faint edge reaches further.
    int red = 0, shadow = 0;
    long redX = 0, redY = 0, shadowX = 0, shadowY = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 240; ++x) {
            const Colour c = pic.at(x, y);
            const int r = int(c >> 16), g = int((c >> 8) & 255), b = int(c & 255);
            if (c == ground)
                continue;
            if (r > 200 && g < 60 && b < 60) {
                ++red, redX += x, redY += y;
                if (x < 20 || y < 18)
                    ADD_FAILURE() << "letter at " << x << "," << y;
            } else if (b > r + 40 && b > g + 40) {
                ++shadow, shadowX += x, shadowY += y;
            }
        }
    ASSERT_GT(red, 40);
    ASSERT_GT(shadow, 40);
    EXPECT_GT(shadowX / shadow, redX / red);
    EXPECT_GT(shadowY / shadow, redY / red);

    // One Undo takes the text back whole.
    qdtest::PostCommand(main_, kUndo);
    qdtest::PumpFor(300);
    const std::string undone = dir_.file("untyped.png");
    ASSERT_TRUE(SaveAs(undone));
    pic = ReadBack(undone);
    ASSERT_EQ(240u * 90u, pic.px.size());
    EXPECT_EQ(std::vector<Colour>(pic.px.size(), ground), pic.px);
    EXPECT_EQ(0, Quit());
}

// ---- free zoom ----

TEST_F(DravelEndToEnd, FreeZoomByClickRightClickAndDrag)
{
    const std::string file = dir_.file("zoom.bmp");
    ASSERT_TRUE(WritePicture(file, 60, 41, [](int, int) { return kGround; }));
    ASSERT_TRUE(Start(file));
    ASSERT_TRUE(WaitForImageWindows(1));
    HWND view = nullptr;
    POINT o{};
    ASSERT_TRUE(FindPicture(kGround, &view, &o));
    HWND frame = ActiveImageWindow();
    auto zoomed = [&](const char* percent) {
        return qdtest::PumpUntil([&] { return Caption(frame).find(percent) != std::string::npos; }, 5000);
    };
    ASSERT_TRUE(zoomed("(100%)")) << Caption(frame);
    qdtest::PostCommand(main_, 32786);   // Free zoom
    qdtest::PumpFor(300);
    qdtest::MouseDown(view, o.x + 30, o.y + 20);
    qdtest::MouseUp(view, o.x + 30, o.y + 20);
    EXPECT_TRUE(zoomed("(200%)")) << Caption(frame);
    Shot(main_, "dravel-free-zoom.bmp");
    // A right click zooms out again, a 9 x 9 drag counts as a click.
    qdtest::MouseDown(view, 40, 40, MK_RBUTTON, true);
    qdtest::MouseUp(view, 40, 40, 0, true);
    EXPECT_TRUE(zoomed("(100%)")) << Caption(frame);
    ASSERT_TRUE(FindPicture(kGround, &view, &o));
    qdtest::Drag(view, POINT{o.x + 20, o.y + 10}, {POINT{o.x + 29, o.y + 19}});
    EXPECT_TRUE(zoomed("(200%)")) << Caption(frame);
    EXPECT_TRUE(NoBox());
    EXPECT_EQ(0, Quit());
}

// ---- line, curve and shape tools ----

// The colour bar's two swatches, 1089 and 1090 (1090 is also an id of other bars' controls).
BOOL CALLBACK FindSwatch(HWND w, LPARAM lp)
{
    auto* found = reinterpret_cast<HWND*>(lp);
    if (GetDlgCtrlID(w) == 1089)
        found[0] = w;
    else if (GetDlgCtrlID(w) == 1090 && GetDlgItem(GetParent(w), 1089))
        found[1] = w;
    return TRUE;
}

TEST_F(DravelEndToEnd, LineCurveAndFilledEllipseFromTheBrushBar)
{
    const UINT kLine = 32878, kCurve = 32880, kEllipse = 32883;
    Write("RECT", "BRUSHSIZE", "5");
    Write("RECT", "BRUSHTYPE", "0");
    Write("RECT", "BRUSHEDGE", "0");
    Write("RECT", "STYLE", "1");   // filled by the paint colour
    const std::string file = dir_.file("ground.bmp");
    ASSERT_TRUE(WritePicture(file, 200, 150, [](int, int) { return kGround; }));
    ASSERT_TRUE(Start(file));
    ASSERT_TRUE(WaitForImageWindows(1));
    HWND view = nullptr;
    POINT o{};
    ASSERT_TRUE(FindPicture(kGround, &view, &o)) << "the picture is not on the screen";
    auto at = [&](int x, int y) { return POINT{o.x + x, o.y + y}; };

    qdtest::PostCommand(main_, kLine);
    qdtest::PumpFor(200);
    qdtest::Drag(view, at(20, 20), {at(100, 25), at(180, 20)});
    qdtest::PostCommand(main_, kCurve);
    qdtest::PumpFor(200);
    qdtest::Drag(view, at(20, 60), {at(100, 60), at(180, 60)});   // the chord
    qdtest::Drag(view, at(100, 60), {at(100, 40), at(100, 30)});  // bent through (100, 30)
    qdtest::PostCommand(main_, kEllipse);
    qdtest::PumpFor(200);
    qdtest::Drag(view, at(40, 90), {at(100, 110), at(160, 140)});
    qdtest::PumpFor(300);
    EXPECT_TRUE(NoBox());
    Shot(main_, "dravel-line-curve-ellipse.bmp");

    // The curve's ellipse is centred on (100, 90): at its middle it passes (100, 47.6).
    const struct {
        int x, y;
        bool painted;
    } probes[] = {{21, 20, true},  {100, 20, true},  {178, 20, true},  {100, 24, false}, {100, 48, true},
                  {100, 60, false}, {20, 60, true},  {100, 115, true}, {45, 95, false}, {155, 135, false},
                  {40, 115, true},  {38, 115, false}};
    // The colour picker: a left click takes the ground as the paint colour, a right click
    // on the line the red as the paper colour; the colour bar's swatches show them.
    const UINT kPicker = 32894;
    qdtest::PostCommand(main_, kPicker);
    qdtest::PumpFor(200);
    const POINT ground = at(100, 80), onLine = at(100, 20);
    qdtest::MouseDown(view, ground.x, ground.y);
    qdtest::MouseUp(view, ground.x, ground.y);
    qdtest::MouseDown(view, onLine.x, onLine.y, MK_RBUTTON, true);
    qdtest::MouseUp(view, onLine.x, onLine.y, 0, true);
    qdtest::PumpFor(300);
    EXPECT_TRUE(NoBox());   // no context menu either
    HWND swatches[2] = {};
    EnumChildWindows(main_, FindSwatch, LPARAM(swatches));
    const HWND paintSwatch = swatches[0], paperSwatch = swatches[1];
    ASSERT_NE(paintSwatch, nullptr);
    ASSERT_NE(paperSwatch, nullptr);
    auto swatch = [](HWND w) {
        const COLORREF c = COLORREF(SendMessageA(w, WM_USER + 1, 0, 0));
        return Colour(GetRValue(c)) << 16 | Colour(GetGValue(c)) << 8 | GetBValue(c);
    };
    EXPECT_EQ(swatch(paintSwatch), kGround);
    EXPECT_EQ(swatch(paperSwatch), kRed);

    const std::string saved = dir_.file("figures.png");
    ASSERT_TRUE(SaveAs(saved));
    const Picture pic = ReadBack(saved);
    ASSERT_EQ(200, pic.width);
    for (const auto& p : probes)
        EXPECT_EQ(p.painted ? kRed : kGround, pic.at(p.x, p.y)) << p.x << "," << p.y;
    EXPECT_EQ(0, Quit());
}

// ---- adjustments ----

TEST_F(DravelEndToEnd, BrightnessPreviewOkAndCancelAsTheUserDoesThem)
{
    const auto pattern = [](int x, int y) -> Colour { return Colour(x * 20) << 16 | Colour(y * 30) << 8 | 200; };
    const std::string file = dir_.file("pattern.bmp");
    ASSERT_TRUE(WritePicture(file, 9, 7, pattern));
    ASSERT_TRUE(Start(file));
    ASSERT_TRUE(WaitForImageWindows(1));
    const UINT kBrightnessContrast = 32939;
    const int kPreview = 1227, kBrightness = 1272;

    // Cancel after a preview: nothing changes, nothing to undo.
    qdtest::PostCommand(main_, kBrightnessContrast);
    HWND box = Box();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ("Brightness/Contrast", Caption(box));
    SendMessageA(GetDlgItem(box, kPreview), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(box, WM_COMMAND, MAKEWPARAM(kPreview, BN_CLICKED), LPARAM(GetDlgItem(box, kPreview)));
    SetDlgItemTextA(box, kBrightness, "-40");
    Answer(box, IDCANCEL);
    ASSERT_TRUE(Gone(box));
    const std::string cancelled = dir_.file("cancelled.png");
    ASSERT_TRUE(SaveAs(cancelled));
    Picture pic = ReadBack(cancelled);
    ASSERT_EQ(63u, pic.px.size());
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(pattern(x, y), pic.at(x, y)) << x << "," << y;

    // Brightness 50 with the preview off: OK applies it; each channel rises by 127, cut at 255.
    qdtest::PostCommand(main_, kBrightnessContrast);
    box = Box();
    ASSERT_NE(nullptr, box);
    SetDlgItemTextA(box, kBrightness, "50");
    Answer(box, IDOK);
    ASSERT_TRUE(Gone(box));
    const std::string brighter = dir_.file("brighter.png");
    ASSERT_TRUE(SaveAs(brighter));
    pic = ReadBack(brighter);
    ASSERT_EQ(63u, pic.px.size());
    const auto up = [](Colour c, int shift) { return std::min<Colour>(255, (c >> shift & 0xFF) + 127) << shift; };
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
            const Colour c = pattern(x, y);
            ASSERT_EQ(up(c, 16) | up(c, 8) | up(c, 0), pic.at(x, y)) << x << "," << y;
        }

    // One Undo brings the picture back.
    qdtest::PostCommand(main_, kUndo);
    qdtest::PumpFor(300);
    const std::string undone = dir_.file("undone.png");
    ASSERT_TRUE(SaveAs(undone));
    pic = ReadBack(undone);
    ASSERT_EQ(63u, pic.px.size());
    EXPECT_EQ(pattern(4, 3), pic.at(4, 3));
    EXPECT_EQ(pattern(8, 6), pic.at(8, 6));
    EXPECT_EQ(0, Quit());
}

// ---- saving ----

TEST_F(DravelEndToEnd, SaveAsAnotherFormatKeepsThePixels)
{
    auto pattern = [](int x, int y) -> Colour { return Colour(x * 20) << 16 | Colour(y * 30) << 8 | Colour((x + y) * 9); };
    const std::string file = dir_.file("pattern.bmp");
    ASSERT_TRUE(WritePicture(file, 9, 7, pattern));
    ASSERT_TRUE(Start(file));
    ASSERT_TRUE(WaitForImageWindows(1));

    // Each format as the user picks it by the name's extension; JPEG asks its options
    // (answered with the proposed quality) and may move each channel a little.
    const struct {
        const char* name;
        int optionsAnswer;
        std::string optionsCaption;
        int tolerance;
    } formats[] = {{"pattern copy.png", 0, "", 0}, {"pattern copy.jpg", IDOK, "JPEG options", 24}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.name);
        const std::string target = dir_.file(f.name);
        qdtest::ShownBox options;
        ASSERT_TRUE(SaveAs(target, f.optionsAnswer, &options));
        EXPECT_EQ(f.optionsCaption, options.caption);
        EXPECT_NE(std::string::npos, Caption(ActiveImageWindow()).find(f.name)) << Caption(ActiveImageWindow());
        const Picture pic = ReadBack(target);
        ASSERT_EQ(9, pic.width);
        ASSERT_EQ(7, pic.height);
        int worst = 0;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x)
                for (int shift : {0, 8, 16}) {
                    const int want = int(pattern(x, y) >> shift & 0xFF), got = int(pic.at(x, y) >> shift & 0xFF);
                    worst = std::max(worst, std::abs(want - got));
                }
        EXPECT_LE(worst, f.tolerance);
    }
    EXPECT_EQ(0, Quit());
}

// What ImageMagick makes of an image file: its type, size and pixels (red, green, blue
// bytes from the top row). Run on the X side through Wine's start /unix; empty when it
// could not be run.
struct Decoded {
    std::string identify;
    std::vector<uint8_t> rgb;
};

std::string UnixPathOf(const std::string& path)
{
    using ToUnix = char*(CDECL*)(LPCWSTR);
    const auto toUnix = reinterpret_cast<ToUnix>(GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_unix_file_name"));
    wchar_t wide[MAX_PATH];
    if (!toUnix || !MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH))
        return "";
    char* unix = toUnix(wide);
    if (!unix)
        return "";
    std::string out = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return out;
}

Decoded DecodeWithImageMagick(const qdtest::TempDir& dir, const std::string& file)
{
    Decoded d;
    const std::string script = dir.file("decode.sh"), done = dir.file("identify.txt"), rgb = dir.file("pixels.rgb");
    DeleteFileA(done.c_str());
    const std::string text = "#!/bin/sh\nPATH=/usr/local/bin:/usr/bin:/bin\n"
                             "identify -format '%[type] %wx%h' \"$1\" > \"$2.part\"\n"
                             "convert \"$1\" -depth 8 rgb:\"$3\"\nmv \"$2.part\" \"$2\"\n";
    if (!qdtest::WriteFileBytes(script, std::vector<uint8_t>(text.begin(), text.end())))
        return d;
    const std::string args = "/unix /bin/sh \"" + UnixPathOf(script) + "\" \"" + UnixPathOf(file) + "\" \"" +
                             UnixPathOf(done) + "\" \"" + UnixPathOf(rgb) + "\"";
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    qdtest::Process run;
    if (!run.Start(std::string(system) + "\\start.exe", args))
        return d;
    run.Wait(30000);
    if (!qdtest::PumpUntil([&] { return qdtest::FileExists(done); }, 30000))
        return d;
    const std::vector<uint8_t> id = qdtest::ReadFileBytes(done);
    d.identify.assign(id.begin(), id.end());
    d.rgb = qdtest::ReadFileBytes(rgb);
    return d;
}

TEST_F(DravelEndToEnd, TruecolorSavedAsGifIsConvertedForTheFileAfterAQuestion)
{
    // Six colours in bands, opened from a truecolor PNG.
    static const Colour kBands[6] = {0xFF0000, 0x00A000, 0x0000FF, 0xFFFF00, 0x141414, 0xFAFAFA};
    auto bands = [](int x, int y) { return kBands[(x / 4 + y / 3) % 6]; };
    const std::string file = dir_.file("shapes.png"), gif = dir_.file("shapes.gif");
    ASSERT_TRUE(WritePicture(file, 24, 15, bands));
    ASSERT_TRUE(Start(file));
    ASSERT_TRUE(WaitForImageWindows(1));
    const std::string question = "The image in the file " + gif +
                                 " initially had 8-bit paletted type (256 colors only).\nThe image on the screen has "
                                 "24-bit truecolor type (16 millions colors).\nConvert image to the initial file "
                                 "format before saving?\n(Note! If you select Yes, colors in the saved image may by "
                                 "differ from colors in the image on screen!)";
    auto lower = [](std::string s) {
        for (char& c : s)
            c = char(tolower(static_cast<unsigned char>(c)));
        return s;
    };
    // Save As shapes.gif: the question names the new file. No saves nothing and the
    // refusal names the new file too.
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "yes" : "no");
        qdtest::PostCommand(main_, kSaveAs);
        HWND dlg = Box();
        ASSERT_NE(dlg, nullptr);
        ASSERT_TRUE(SetDlgItemTextA(dlg, 0x47C, gif.c_str()) || SetDlgItemTextA(dlg, 0x480, gif.c_str()));
        Answer(dlg, IDOK);
        ASSERT_TRUE(Gone(dlg));
        HWND ask = Box();
        ASSERT_NE(ask, nullptr);
        const qdtest::ShownBox shown = qdtest::DescribeBox(ask);
        EXPECT_EQ(shown.caption, "Save image");
        EXPECT_EQ(lower(shown.text), lower(question));
        if (answer == IDYES)
            Shot(main_, "truecolor-as-gif-question.bmp");
        Answer(ask, answer);
        ASSERT_TRUE(Gone(ask));
        if (answer == IDNO) {
            HWND refused = Box();
            ASSERT_NE(refused, nullptr);
            EXPECT_EQ(lower(qdtest::DescribeBox(refused).text),
                      lower("This image cannot be saved as \"" + gif + "\": a GIF file holds at most 256 colors."));
            Answer(refused, IDOK);
            ASSERT_TRUE(Gone(refused));
            EXPECT_FALSE(qdtest::FileExists(gif));
            EXPECT_NE(std::string::npos, Caption(ActiveImageWindow()).find("shapes.png"));
        }
    }
    ASSERT_TRUE(qdtest::PumpUntil([&] { return qdtest::FileExists(gif); }, 15000));
    ASSERT_TRUE(NoBox(500));
    EXPECT_NE(std::string::npos, Caption(ActiveImageWindow()).find("shapes.gif")) << Caption(ActiveImageWindow());

    // Read by another decoder: a paletted picture of exactly the six colours.
    const Decoded decoded = DecodeWithImageMagick(dir_, gif);
    EXPECT_EQ(decoded.identify, "Palette 24x15");
    ASSERT_EQ(decoded.rgb.size(), size_t(24 * 15 * 3));
    int wrong = 0;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 24; ++x) {
            const uint8_t* p = &decoded.rgb[size_t(y * 24 + x) * 3];
            wrong += (Colour(p[0]) << 16 | Colour(p[1]) << 8 | p[2]) != bands(x, y);
        }
    EXPECT_EQ(wrong, 0);

    // The window keeps its truecolor image: saved again as PNG it is truecolor.
    const std::string png = dir_.file("shapes again.png");
    ASSERT_TRUE(SaveAs(png));
    WA* again = LoadImageFile(nullptr, png.c_str(), nullptr, nullptr, 0xffff, nullptr, nullptr, FALSE);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_nKind, WA_KIND_TRUE);
    again->Release();
    EXPECT_EQ(0, Quit());
}

TEST_F(DravelEndToEnd, ClosingAModifiedImageAsksAndCancelKeepsIt)
{
    // After a Cancel, which keeps the painted image open, the question answered Yes writes
    // the stroke into the file and No leaves the file as it was; both close the window.
    const struct {
        int answer;
        bool saved;
    } cases[] = {{IDYES, true}, {IDNO, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer == IDYES ? "Yes" : "No");
        const std::string file = dir_.file(c.saved ? "keep me.bmp" : "leave me.bmp");
        ASSERT_TRUE(WritePicture(file, 60, 41, [](int, int) { return kGround; }));
        const std::vector<uint8_t> original = qdtest::ReadFileBytes(file);
        ASSERT_TRUE(Start(file));
        ASSERT_TRUE(WaitForImageWindows(1));
        HWND view = nullptr;
        POINT o{};
        ASSERT_TRUE(FindPicture(kGround, &view, &o));
        qdtest::Drag(view, POINT{o.x + 10, o.y + 20}, {POINT{o.x + 30, o.y + 20}});
        qdtest::PumpFor(300);

        // The window's close box (File/Close is answered by an image window with nothing).
        HWND child = ActiveImageWindow();
        PostMessageA(child, WM_SYSCOMMAND, SC_CLOSE, 0);
        HWND box = Box();
        ASSERT_NE(nullptr, box);
        const qdtest::ShownBox shown = qdtest::DescribeBox(box);
        EXPECT_EQ("Save changes to " + file + "?", shown.text);
        Answer(box, IDCANCEL);
        ASSERT_TRUE(Gone(box));
        qdtest::PumpFor(300);
        EXPECT_EQ(1, ImageWindows());
        EXPECT_TRUE(IsWindow(child));
        EXPECT_TRUE(NoBox());
        EXPECT_EQ(original, qdtest::ReadFileBytes(file));

        PostMessageA(child, WM_SYSCOMMAND, SC_CLOSE, 0);
        box = Box();
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(shown.text, qdtest::DescribeBox(box).text);
        Answer(box, c.answer);
        EXPECT_TRUE(WaitForImageWindows(0));
        EXPECT_TRUE(NoBox());
        const Picture pic = ReadBack(file);
        ASSERT_EQ(60u * 41u, pic.px.size());
        EXPECT_EQ(c.saved ? kRed : kGround, pic.at(20, 20));
        EXPECT_EQ(kGround, pic.at(20, 30));
        if (!c.saved) {
            EXPECT_EQ(original, qdtest::ReadFileBytes(file));
        }
        EXPECT_EQ(0, Quit());
    }
}

// Puts a packed bitmap on the clipboard as another program does: the 40-byte header of
// w x h at `bits` bits per pixel, then `rest` bytes (colour table or masks, rows) that `fill`
// writes. False when the clipboard did not take it.
bool PutPackedBitmap(int w, int h, int bits, DWORD compression, size_t rest, const std::function<void(uint8_t*)>& fill)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + rest);
    auto* p = static_cast<uint8_t*>(GlobalLock(block));
    BITMAPINFOHEADER bih = {};
    bih.biSize = 40;
    bih.biWidth = w;
    bih.biHeight = h;
    bih.biPlanes = 1;
    bih.biBitCount = WORD(bits);
    bih.biCompression = compression;
    bih.biClrUsed = bits <= 8 ? 1u << bits : 0;
    memcpy(p, &bih, 40);
    fill(p + 40);
    GlobalUnlock(block);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(block);
        return false;
    }
    EmptyClipboard();
    const bool put = SetClipboardData(CF_DIB, block) != nullptr;
    CloseClipboard();
    if (!put)
        GlobalFree(block);
    return put;
}

// Closes posted again and again to image windows while their save question is up (as a
// user clicking the close box of a window whose question is hidden, or a program closing
// windows): each document asks once, its box answered No closes it once, and the program
// goes on.
TEST_F(DravelEndToEnd, AFloodOfClosesAsksAndClosesEachImageOnce)
{
    ASSERT_TRUE(Start());
    // A 24-bit picture on the clipboard, pasted three times: three untitled, modified
    // images.
    const size_t rows = 28 * 5;
    ASSERT_TRUE(PutPackedBitmap(9, 5, 24, BI_RGB, rows, [&](uint8_t* p) { memset(p, 0x60, rows); }));
    for (int n = 1; n <= 3; ++n) {
        qdtest::PostCommand(main_, 57637);
        ASSERT_TRUE(WaitForImageWindows(n));
    }
    qdtest::PumpFor(500);
    ASSERT_TRUE(WaitForImageWindows(3));
    std::vector<HWND> windows;
    for (HWND c = GetWindow(client_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (IsWindowVisible(c))
            windows.push_back(c);
    ASSERT_EQ(3u, windows.size());

    auto questionsUp = [&] {
        std::vector<HWND> boxes;
        for (HWND wnd : VisibleWindowsOf(app_->id(), main_)) {
            char cls[32] = {};
            GetClassNameA(wnd, cls, sizeof cls);
            if (!strcmp(cls, "#32770"))
                boxes.push_back(wnd);
        }
        return boxes;
    };
    std::vector<std::string> asked;
    for (HWND child : windows) {
        SCOPED_TRACE(Caption(child));
        for (int i = 0; i < 5; ++i)
            PostMessageA(child, WM_CLOSE, 0, 0);
        HWND box = Box();
        ASSERT_NE(nullptr, box);
        // More closes while the question is up, then time for all of them to arrive.
        for (int i = 0; i < 5; ++i)
            PostMessageA(child, WM_CLOSE, 0, 0);
        qdtest::PumpFor(700);
        ASSERT_EQ(WAIT_TIMEOUT, WaitForSingleObject(app_->handle(), 0)) << "the program ended";
        const std::vector<HWND> up = questionsUp();
        EXPECT_EQ(1u, up.size());
        for (HWND b : up)
            asked.push_back(qdtest::DescribeBox(b).text);
        for (HWND b : up)
            Answer(b, IDNO);
        EXPECT_TRUE(qdtest::PumpUntil([&] { return !IsWindow(child); }, 10000));
        qdtest::PumpFor(500);
        ASSERT_EQ(WAIT_TIMEOUT, WaitForSingleObject(app_->handle(), 0)) << "the program ended";
        EXPECT_TRUE(questionsUp().empty());
        for (HWND b : questionsUp())
            Answer(b, IDNO);
    }
    EXPECT_EQ(0, ImageWindows());
    ASSERT_EQ(3u, asked.size());
    for (const std::string& text : asked)
        EXPECT_EQ(0u, text.find("Save changes to ")) << text;
    EXPECT_NE(asked[0], asked[1]);
    EXPECT_NE(asked[1], asked[2]);
    EXPECT_NE(asked[0], asked[2]);
    EXPECT_TRUE(NoBox());
    EXPECT_EQ(0, Quit());
}

// ---- the clipboard, between this process and the program ----

// The CF_DIB on the clipboard as colours, top-down, read with plain clipboard calls (24-bit
// and paletted bitmaps of 1, 4 and 8 bits).
Picture ReadClipboardPicture(UINT format = CF_DIB)
{
    Picture pic;
    if (!OpenClipboard(nullptr))
        return pic;
    HANDLE h = GetClipboardData(format);
    const auto* p = h ? static_cast<const uint8_t*>(GlobalLock(h)) : nullptr;
    if (p) {
        BITMAPINFOHEADER bih;
        memcpy(&bih, p, sizeof bih);
        const int bits = bih.biBitCount;
        const int entries = bits <= 8 ? (bih.biClrUsed ? int(bih.biClrUsed) : 1 << bits) : 0;
        const uint8_t* rows = p + bih.biSize + 4 * entries;
        const size_t stride = (size_t(bih.biWidth) * bits + 31) / 32 * 4;
        pic.width = bih.biWidth;
        pic.height = bih.biHeight;
        for (int y = 0; y < pic.height; ++y) {
            const uint8_t* row = rows + size_t(pic.height - 1 - y) * stride;
            for (int x = 0; x < pic.width; ++x) {
                if (bits == 24) {
                    pic.px.push_back(Colour(row[3 * x + 2]) << 16 | Colour(row[3 * x + 1]) << 8 | row[3 * x]);
                } else {
                    const int bit = x * bits, i = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
                    const uint8_t* e = p + bih.biSize + 4 * i;
                    pic.px.push_back(Colour(e[2]) << 16 | Colour(e[1]) << 8 | e[0]);
                }
            }
        }
        GlobalUnlock(h);
    }
    CloseClipboard();
    return pic;
}

TEST_F(DravelEndToEnd, CopyPutsTheWholeImageForAnotherProgram)
{
    auto pattern = [](int x, int y) -> Colour { return Colour(x * 11) << 16 | Colour(y * 13) << 8 | Colour(200 - x - y); };
    const std::string file = dir_.file("copy me.bmp");
    ASSERT_TRUE(WritePicture(file, 23, 17, pattern));
    ASSERT_TRUE(Start(file));
    ASSERT_TRUE(WaitForImageWindows(1));
    // Something else of this process's on the clipboard first.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    qdtest::SendCommand(main_, 57634);   // Copy
    ASSERT_TRUE(qdtest::PumpUntil([] { return IsClipboardFormatAvailable(CF_DIB) != FALSE; }, 5000));
    // Without a selection only the picture: no mask, no marker of a kept selection.
    EXPECT_FALSE(IsClipboardFormatAvailable(RegisterClipboardFormatA("QN_MASK8G")));
    EXPECT_FALSE(IsClipboardFormatAvailable(RegisterClipboardFormatA("QN_LPFRG")));
    const Picture pic = ReadClipboardPicture();
    ASSERT_EQ(23, pic.width);
    ASSERT_EQ(17, pic.height);
    int wrong = 0;
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x)
            wrong += pic.at(x, y) != pattern(x, y);
    EXPECT_EQ(0, wrong);
    EXPECT_EQ(0, Quit());
}

// The selection tools in the program itself: the Selector Bar's commands make the tools,
// the wand's click selects one region and the rectangle's drag a rectangle; Copy then puts
// the selection's picture (the wand's mask spans the image) and its mask on the clipboard.
TEST_F(DravelEndToEnd, WandAndRectangleSelectWhatCopyThenTakes)
{
    const Colour kOther = 0x3050C0;
    const std::string file = dir_.file("halves.bmp");
    ASSERT_TRUE(WritePicture(file, 40, 30, [&](int x, int) { return x < 24 ? kGround : kOther; }));
    ASSERT_TRUE(Start(file));
    ASSERT_TRUE(WaitForImageWindows(1));
    HWND view = nullptr;
    POINT o{};
    ASSERT_TRUE(FindPicture(kGround, &view, &o));

    struct Step {
        const char* name;
        UINT command;
        POINT from, to;   // picture pixels, from the top-left
        int width, height;
        Colour colour;
    } steps[] = {
        {"wand", 32923, {30, 10}, {30, 10}, 40, 30, kOther},
        {"rectangle", 32790, {4, 5}, {14, 12}, 10, 7, kGround},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        qdtest::PostCommand(main_, st.command);
        qdtest::PumpFor(200);
        if (st.from.x == st.to.x && st.from.y == st.to.y) {
            qdtest::MouseDown(view, o.x + st.from.x, o.y + st.from.y);
            qdtest::MouseUp(view, o.x + st.from.x, o.y + st.from.y);
        } else {
            qdtest::Drag(view, POINT{o.x + st.from.x, o.y + st.from.y},
                         {POINT{o.x + (st.from.x + st.to.x) / 2, o.y + st.from.y}, POINT{o.x + st.to.x, o.y + st.to.y}});
        }
        qdtest::PumpFor(300);
        EXPECT_TRUE(NoBox());
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        CloseClipboard();
        qdtest::SendCommand(main_, 57634);   // Copy
        ASSERT_TRUE(qdtest::PumpUntil([] { return IsClipboardFormatAvailable(CF_DIB) != FALSE; }, 5000));
        EXPECT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormatA("QN_MASK8G")));
        const Picture pic = ReadClipboardPicture();
        EXPECT_EQ(st.width, pic.width);
        EXPECT_EQ(st.height, pic.height);
        const Picture mask = ReadClipboardPicture(RegisterClipboardFormatA("QN_MASK8G"));
        ASSERT_EQ(pic.width, mask.width);
        ASSERT_EQ(pic.height, mask.height);
        // Inside the selection the mask is white and the picture the selected colour.
        int selected = 0, wrong = 0;
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x)
                if (mask.at(x, y) == 0xFFFFFF) {
                    ++selected;
                    wrong += pic.at(x, y) != st.colour;
                }
        EXPECT_EQ(st.command == 32923 ? 16 * 30 : 10 * 7, selected);
        EXPECT_EQ(0, wrong);
    }
    Shot(main_, "dravel-rect-selection.bmp");
    EXPECT_EQ(0, Quit());
}

TEST_F(DravelEndToEnd, APicturePutByAnotherProgramPastesAsANewImage)
{
    ASSERT_TRUE(Start());
    // A 4-bit picture of 10 x 6 with its own palette, built here byte by byte: the left
    // half index 3 (dark red), the right half index 9 (light green).
    const Colour red = 0x800000, green = 0x80FF80;
    const int w = 10, h = 6;
    const size_t stride = 8;
    ASSERT_TRUE(PutPackedBitmap(w, h, 4, BI_RGB, 16 * 4 + stride * h, [&](uint8_t* p) {
        const Colour table[2][2] = {{3, red}, {9, green}};
        for (const auto& e : table) {
            p[4 * e[0]] = uint8_t(e[1]);
            p[1 + 4 * e[0]] = uint8_t(e[1] >> 8);
            p[2 + 4 * e[0]] = uint8_t(e[1] >> 16);
        }
        for (int r = 0; r < h; ++r)
            memcpy(p + 64 + r * stride, "\x33\x33\x39\x99\x99", 5);
    }));

    qdtest::PostCommand(main_, 57637);   // Paste As New Image (the capture program's hand-over too)
    // A 16-colour picture: the program offers to convert it; kept as it is.
    HWND ask = Box();
    ASSERT_NE(ask, nullptr);
    Answer(ask, IDNO);
    ASSERT_TRUE(WaitForImageWindows(1));
    HWND view = nullptr;
    POINT origin{};
    ASSERT_TRUE(FindPicture(red, &view, &origin));
    const qdtest::Pixels px = OnScreen(view);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(px.at(origin.x + x, origin.y + y), x < 5 ? red : green) << x << "," << y;
    Shot(main_, "clipboard-paste.bmp");
    // The new image is untitled and modified: closing it asks, answered No.
    PostMessageA(main_, WM_CLOSE, 0, 0);
    if (HWND box = Box())
        Answer(box, IDNO);
    EXPECT_EQ(0, app_->Wait(30000));
}

// 32-bit packed bitmaps, as the X side of the desktop offers its pictures: plain rows (the
// fourth byte unused or opaque) and rows described by colour masks, in both orders. Each
// opens as a new image with the colours it holds.
TEST_F(DravelEndToEnd, ThirtyTwoBitPicturesPasteAsNewImages)
{
    ASSERT_TRUE(Start());
    const struct {
        const char* name;
        uint32_t compression;
        uint32_t masks[3];   // red, green, blue
        uint8_t fourth;
    } cases[] = {
        {"plain rows", BI_RGB, {0, 0, 0}, 0},
        {"plain rows, opaque", BI_RGB, {0, 0, 0}, 0xFF},
        {"bit fields", BI_BITFIELDS, {0x00FF0000, 0x0000FF00, 0x000000FF}, 0},
        {"bit fields, red low", BI_BITFIELDS, {0x000000FF, 0x0000FF00, 0x00FF0000}, 0},
    };
    // 7 x 3: the left three columns one colour, the rest another; the bottom row a third.
    const Colour left = 0xC02010, right = 0x20A0E0, bottom = 0x406080;
    const int w = 7, h = 3;
    int images = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t masks = c.compression == BI_BITFIELDS ? 12 : 0;
        auto put = [&](uint8_t* at, Colour colour) {
            const uint32_t r = colour >> 16, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
            uint32_t v = uint32_t(c.fourth) << 24;
            if (c.compression == BI_BITFIELDS)
                v = (c.masks[0] == 0xFF ? r : r << 16) | g << 8 | (c.masks[2] == 0xFF ? b : b << 16);
            else
                v |= r << 16 | g << 8 | b;
            memcpy(at, &v, 4);
        };
        ASSERT_TRUE(PutPackedBitmap(w, h, 32, c.compression, masks + 4 * w * h, [&](uint8_t* p) {
            memcpy(p, c.masks, masks);
            for (int y = 0; y < h; ++y)   // bottom-up rows
                for (int x = 0; x < w; ++x)
                    put(p + masks + 4 * (y * w + x), y == 0 ? bottom : x < 3 ? left : right);
        }));

        qdtest::PostCommand(main_, 57637);
        ASSERT_TRUE(WaitForImageWindows(++images));
        EXPECT_TRUE(NoBox());
        HWND view = nullptr;
        POINT origin{};
        ASSERT_TRUE(FindPicture(left, &view, &origin));
        const qdtest::Pixels px = OnScreen(view);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(y == h - 1 ? bottom : x < 3 ? left : right, px.at(origin.x + x, origin.y + y)) << x << "," << y;
    }
    PostMessageA(main_, WM_CLOSE, 0, 0);
    qdtest::PumpUntil([&] {
        if (HWND box = qdtest::WaitForProcessDialog(app_->id(), 50))
            Answer(box, IDNO);
        return WaitForSingleObject(app_->handle(), 0) == WAIT_OBJECT_0;
    }, 30000);
    EXPECT_EQ(0, app_->Wait(1000));
}

// ---- the Web menu ----

// A value the program writes into its settings file once a dialog is gone.
std::string StoredSetting(const std::string& ini, const char* section, const char* key)
{
    char stored[64] = {};
    qdtest::PumpUntil([&] {
        GetPrivateProfileStringA(section, key, "", stored, sizeof stored, ini.c_str());
        return stored[0] != 0;
    }, 3000);
    return stored;
}

// The program started on one picture file, a dialog of the Web menu opened over it.
class WebDialogs : public DravelEndToEnd {
protected:
    HWND OpenOver(UINT command, const char* name, int w, int h, const PixelFn& at, const char* caption)
    {
        const std::string file = dir_.file(name);
        if (!WritePicture(file, w, h, at) || !Start(file) || !WaitForImageWindows(1))
            return nullptr;
        qdtest::PostCommand(main_, command);
        HWND dlg = Box();
        EXPECT_TRUE(dlg && Caption(dlg) == caption) << Caption(dlg);
        return dlg;
    }
};

std::string ControlText(HWND dlg, int id)
{
    char text[4096] = {};
    GetDlgItemTextA(dlg, id, text, sizeof text);
    return text;
}

// Answers the save box a dialog of the program opened with `path`; true when the file came.
bool AnswerSaveBox(DWORD pid, HWND dialog, const std::string& path)
{
    HWND save = nullptr;
    if (!qdtest::PumpUntil([&] {
            save = qdtest::WaitForProcessDialog(pid, 100);
            return save && save != dialog;
        }, 10000))
        return false;
    if (!SetDlgItemTextA(save, 0x47C, path.c_str()) && !SetDlgItemTextA(save, 0x480, path.c_str()))
        return false;
    PostMessageA(save, WM_COMMAND, IDOK, 0);
    if (!qdtest::PumpUntil([&] { return !IsWindow(save) || !IsWindowVisible(save); }, 10000))
        return false;
    if (!qdtest::PumpUntil([&] { return qdtest::FileExists(path); }, 10000))
        return false;
    qdtest::PumpFor(500);
    return true;
}

std::string ClipboardText()
{
    std::string text;
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(h))) {
            text = p;
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return text;
}

TEST_F(WebDialogs, HtmlMapOfAWholeImageFollowsItsFieldsCopiesAndSaves)
{
    const UINT kHtmlMap = 32937;
    const int kText = 1008, kName = 1009, kRef = 1010, kCopy = 300, kSaveMap = 301;
    HWND dlg = OpenOver(kHtmlMap, "map.bmp", 100, 80, [](int, int) { return kGround; }, "HTML Map");
    ASSERT_NE(nullptr, dlg);
    EXPECT_EQ("MAP1", ControlText(dlg, kName));
    EXPECT_EQ("ref.htm", ControlText(dlg, kRef));
    EXPECT_EQ("<MAP NAME=\"MAP1\">\r\n<AREA SHAPE=\"RECT\" COORDS=\"0,0,100,80\" HREF=\"ref.htm\">\r\n</MAP>",
              ControlText(dlg, kText));
    Shot(dlg, "dravel-html-map.bmp");

    // Typing in the fields changes the text at once.
    SetDlgItemTextA(dlg, kName, "nav");
    SetDlgItemTextA(dlg, kRef, "index.htm");
    const std::string expected =
        "<MAP NAME=\"nav\">\r\n<AREA SHAPE=\"RECT\" COORDS=\"0,0,100,80\" HREF=\"index.htm\">\r\n</MAP>";
    EXPECT_TRUE(qdtest::PumpUntil([&] { return ControlText(dlg, kText) == expected; }, 3000))
        << ControlText(dlg, kText);

    // Copy with nothing selected takes the whole text.
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
    SendMessageA(GetDlgItem(dlg, kText), EM_SETSEL, 0, 0);
    // Sent, not posted: the program copies before this side opens the clipboard to look
    // (while the test held it open, the program's copy found it taken).
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(kCopy, BN_CLICKED), LPARAM(GetDlgItem(dlg, kCopy)));
    EXPECT_TRUE(qdtest::PumpUntil([&] { return ClipboardText() == expected; }, 3000)) << ClipboardText();

    // Save As writes the text as it stands, without a terminating zero; the dialog stays.
    const std::string saved = dir_.file("map.htm");
    PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(kSaveMap, BN_CLICKED), LPARAM(GetDlgItem(dlg, kSaveMap)));
    ASSERT_TRUE(AnswerSaveBox(app_->id(), dlg, saved));
    const std::vector<uint8_t> bytes = qdtest::ReadFileBytes(saved);
    EXPECT_EQ(expected, std::string(bytes.begin(), bytes.end()));
    EXPECT_TRUE(IsWindowVisible(dlg));

    // Close keeps the fields for the next time.
    Answer(dlg, IDOK);
    ASSERT_TRUE(Gone(dlg));
    EXPECT_EQ("nav", StoredSetting(ini_, "HTML_MAP", "MapName"));
    EXPECT_EQ("index.htm", StoredSetting(ini_, "HTML_MAP", "RefName"));
    PostMessageA(main_, WM_CLOSE, 0, 0);
    if (HWND box = Box(5000))
        Answer(box, IDNO);   // the map marked the document modified
    EXPECT_EQ(0, app_->Wait(30000));
}

// A photo-like picture: smooth colour gradients with a few soft round shapes.
Colour PhotoLike(int x, int y)
{
    int r = 60 + x * 150 / 600, g = 90 + y * 120 / 400, b = 200 - (x + y) * 120 / 1000;
    const struct {
        int cx, cy, rad, dr, dg, db;
    } spots[] = {{150, 120, 70, 120, -40, -60}, {420, 260, 110, -50, 80, 20}, {480, 90, 50, 40, 60, 80}};
    for (const auto& s : spots) {
        const int d2 = (x - s.cx) * (x - s.cx) + (y - s.cy) * (y - s.cy);
        if (d2 < s.rad * s.rad) {
            const int w = 256 - d2 * 256 / (s.rad * s.rad);
            r += s.dr * w / 256;
            g += s.dg * w / 256;
            b += s.db * w / 256;
        }
    }
    auto cut = [](int v) { return Colour(v < 0 ? 0 : v > 255 ? 255 : v); };
    return cut(r) << 16 | cut(g) << 8 | cut(b);
}

TEST_F(WebDialogs, PrepareJpegFollowsQualityZoomsPansAndSaves)
{
    const UINT kPrepareJpeg = 32934;
    const int kSlider = 1180, kQuality = 1181, kBeforeSize = 1171, kAfterSize = 1172, kZoomIn = 1175;
    HWND dlg = OpenOver(kPrepareJpeg, "photo.bmp", 600, 400, PhotoLike, "Prepare JPEG");
    ASSERT_NE(nullptr, dlg);
    HWND slider = GetDlgItem(dlg, kSlider);
    HWND before = GetDlgItem(dlg, 100), after = GetDlgItem(dlg, 101);
    ASSERT_TRUE(slider && before && after);
    EXPECT_EQ(70, SendMessageA(slider, TBM_GETPOS, 0, 0));
    EXPECT_EQ("70", ControlText(dlg, kQuality));
    EXPECT_EQ(" 703.125 KByte", ControlText(dlg, kBeforeSize));   // 1800 bytes a row, 400 rows
    const std::string at70 = ControlText(dlg, kAfterSize);
    EXPECT_NE(std::string::npos, at70.find("Byte")) << at70;
    Shot(dlg, "dravel-prepare-jpeg.bmp");

    // The slider moves the edit, the edit moves the slider; each recompresses.
    SendMessageA(slider, TBM_SETPOS, TRUE, 10);
    SendMessageA(dlg, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 10), LPARAM(slider));
    EXPECT_TRUE(qdtest::PumpUntil([&] { return ControlText(dlg, kQuality) == "10"; }, 3000));
    const std::string at10 = ControlText(dlg, kAfterSize);
    SetDlgItemTextA(dlg, kQuality, "95");
    EXPECT_TRUE(qdtest::PumpUntil([&] { return SendMessageA(slider, TBM_GETPOS, 0, 0) == 95; }, 3000));
    const std::string at95 = ControlText(dlg, kAfterSize);
    EXPECT_NE(at10, at95);
    EXPECT_NE(at70, at95);

    // A drag in one pane pans both.
    const qdtest::Pixels before0 = OnScreen(before), after0 = OnScreen(after);
    qdtest::Drag(before, POINT{100, 100}, {POINT{90, 95}, POINT{60, 80}, POINT{40, 70}});
    qdtest::PumpFor(300);
    const qdtest::Pixels before1 = OnScreen(before), after1 = OnScreen(after);
    EXPECT_NE(before0.rgb, before1.rgb) << "the dragged pane did not move";
    EXPECT_NE(after0.rgb, after1.rgb) << "the linked pane did not move";

    // Five Zoom Ins enlarge; a sixth changes nothing.
    qdtest::Pixels last = OnScreen(after), now;
    for (int i = 1; i <= 6; ++i) {
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(kZoomIn, BN_CLICKED), LPARAM(GetDlgItem(dlg, kZoomIn)));
        qdtest::PumpFor(200);
        now = OnScreen(after);
        if (i <= 5)
            EXPECT_NE(last.rgb, now.rgb) << "zoom in " << i;
        else
            EXPECT_EQ(last.rgb, now.rgb) << "a sixth zoom in changed the pane";
        last = now;
    }

    // Save As writes the image itself at 72 dots per inch, top row first; the settings go to
    // the settings file then.
    const std::string saved = dir_.file("photo.jpg");
    PostMessageA(dlg, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(AnswerSaveBox(app_->id(), dlg, saved));
    EXPECT_TRUE(IsWindowVisible(dlg));
    const std::vector<uint8_t> bytes = qdtest::ReadFileBytes(saved);
    ASSERT_GT(bytes.size(), 20u);
    EXPECT_EQ(0, memcmp(bytes.data() + 6, "JFIF", 4));
    EXPECT_EQ(1, bytes[13]);                          // dots per inch
    EXPECT_EQ(72, bytes[14] << 8 | bytes[15]);
    const Picture pic = ReadBack(saved);
    ASSERT_EQ(600, pic.width);
    ASSERT_EQ(400, pic.height);
    for (POINT p : {POINT{5, 5}, POINT{150, 120}, POINT{590, 390}}) {
        const Colour want = PhotoLike(p.x, p.y), got = pic.at(p.x, p.y);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((want >> shift) & 255), int((got >> shift) & 255), 12) << p.x << "," << p.y;
    }
    char stored[16] = {};
    GetPrivateProfileStringA("INTERNET", "JPGQUALITY", "", stored, sizeof stored, ini_.c_str());
    EXPECT_STREQ("95", stored);

    Answer(dlg, IDCANCEL);
    ASSERT_TRUE(Gone(dlg));
    EXPECT_TRUE(NoBox());
    EXPECT_EQ(0, Quit());
}

// An item of another process's combo box (asked for as wide text, which is what Wine
// passes between processes whole).
std::string ComboText(HWND combo, int i)
{
    wchar_t wide[256] = {};
    char text[256] = {};
    if (SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(i), 0) < 255)
        SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(wide));
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    return text;
}


void ChooseDepth(HWND dlg, int index)
{
    HWND list = GetDlgItem(dlg, 1188);
    SendMessageA(list, CB_SETCURSEL, WPARAM(index), 0);
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(1188, CBN_SELCHANGE), LPARAM(list));
}

void Click(HWND dlg, int id, bool check)
{
    SendDlgItemMessageA(dlg, id, BM_SETCHECK, check ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dlg, id)));
}

TEST_F(WebDialogs, PrepareGifReducesDepthOnlyWithPreviewPicksAndSaves)
{
    const UINT kPrepareGif = 32935;
    const int kDepth = 1188, kStdPal = 1074, kDither = 1196, kPreview = 1179, kAfterSize = 1172, kPick = 1198;
    HWND dlg = OpenOver(kPrepareGif, "photo.bmp", 600, 400, PhotoLike, "Prepare GIF");
    ASSERT_NE(nullptr, dlg);
    HWND list = GetDlgItem(dlg, kDepth), after = GetDlgItem(dlg, 101);
    ASSERT_EQ(3, SendMessageA(list, CB_GETCOUNT, 0, 0));
    EXPECT_EQ("8 bit/pixel (256 colors)", ComboText(list, 0));
    EXPECT_EQ("1 bit/pixel (2 colors)", ComboText(list, 2));
    EXPECT_EQ(0, SendMessageA(list, CB_GETCURSEL, 0, 0));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, kStdPal)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, kDither)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 1102))) << "no selection to make transparent";
    qdtest::PumpFor(300);
    Shot(dlg, "dravel-prepare-gif.bmp");

    // With Preview on, a new depth reduces the after image and estimates its size again.
    const std::string size8 = ControlText(dlg, kAfterSize);
    const qdtest::Pixels shown8 = OnScreen(after);
    ChooseDepth(dlg, 1);
    qdtest::PumpFor(300);
    const std::string size4 = ControlText(dlg, kAfterSize);
    EXPECT_NE(size8, size4);
    EXPECT_NE(shown8.rgb, OnScreen(after).rgb);
    // With Preview off nothing changes until it is on again.
    Click(dlg, kPreview, false);
    const qdtest::Pixels shown4 = OnScreen(after);
    ChooseDepth(dlg, 2);
    qdtest::PumpFor(300);
    EXPECT_EQ(size4, ControlText(dlg, kAfterSize));
    EXPECT_EQ(shown4.rgb, OnScreen(after).rgb);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, kStdPal))) << "1 bit has no palette choice";
    Click(dlg, kPreview, true);
    ChooseDepth(dlg, 1);
    qdtest::PumpFor(300);

    // A pick on the after pane takes its colour's index as the transparent one.
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(kPick, BN_CLICKED), LPARAM(GetDlgItem(dlg, kPick)));
    RECT pane{};
    GetWindowRect(after, &pane);
    POINT at{(pane.left + pane.right) / 2, (pane.top + pane.bottom) / 2};
    ScreenToClient(dlg, &at);
    SendMessageA(dlg, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    // The swatch shows the picked colour (checked against the stored one below).
    qdtest::PumpFor(300);
    const qdtest::Pixels swatch = OnScreen(GetDlgItem(dlg, 1199));
    ASSERT_FALSE(swatch.empty());
    const uint32_t swatchShows = swatch.at(swatch.width / 2, swatch.height / 2);

    // Save As writes a GIF of at most 16 colours with the picture's size.
    const std::string saved = dir_.file("photo.gif");
    PostMessageA(dlg, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(AnswerSaveBox(app_->id(), dlg, saved));
    EXPECT_TRUE(IsWindowVisible(dlg));
    const std::vector<uint8_t> bytes = qdtest::ReadFileBytes(saved);
    ASSERT_GT(bytes.size(), 13u);
    EXPECT_EQ("GIF89a", std::string(bytes.begin(), bytes.begin() + 6));
    EXPECT_EQ(600, bytes[6] | bytes[7] << 8);
    EXPECT_EQ(400, bytes[8] | bytes[9] << 8);
    EXPECT_EQ(3, bytes[10] & 7) << "a global table of 16 entries";
    const Picture pic = ReadBack(saved);
    ASSERT_EQ(600, pic.width);

    Answer(dlg, IDCANCEL);
    ASSERT_TRUE(Gone(dlg));
    const std::string index = StoredSetting(ini_, "INTERNET_GIF", "TransIndex");
    EXPECT_GE(atoi(index.c_str()), 0) << "no colour was picked: " << index;
    EXPECT_LT(atoi(index.c_str()), 16);
    const unsigned trans = unsigned(strtoul(StoredSetting(ini_, "INTERNET_GIF", "ColorTrans").c_str(), nullptr, 10));
    EXPECT_EQ((trans & 0xFF) << 16 | (trans & 0xFF00) | (trans >> 16 & 0xFF), swatchShows);
    EXPECT_EQ(0, Quit());
}

TEST_F(WebDialogs, PreparePngOffersTruecolorFirstAndSavesItInterlaced)
{
    const UINT kPreparePng = 32936;
    const int kDepth = 1188, kStdPal = 1074, kInterlace = 1203;
    HWND dlg = OpenOver(kPreparePng, "photo.bmp", 600, 400, PhotoLike, "Prepare PNG");
    ASSERT_NE(nullptr, dlg);
    HWND list = GetDlgItem(dlg, kDepth);
    ASSERT_EQ(4, SendMessageA(list, CB_GETCOUNT, 0, 0));
    EXPECT_EQ("24 bit/pixel (Truecolor)", ComboText(list, 0));
    EXPECT_EQ(0, SendMessageA(list, CB_GETCURSEL, 0, 0));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, kStdPal)));
    qdtest::PumpFor(300);
    Shot(dlg, "dravel-prepare-png.bmp");
    Click(dlg, kInterlace, true);

    const std::string saved = dir_.file("photo.png");
    PostMessageA(dlg, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(AnswerSaveBox(app_->id(), dlg, saved));
    const std::vector<uint8_t> bytes = qdtest::ReadFileBytes(saved);
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(8, bytes[24]);   // IHDR: bit depth, colour type 2 (RGB), Adam7
    EXPECT_EQ(2, bytes[25]);
    EXPECT_EQ(1, bytes[28]);
    const Picture pic = ReadBack(saved);
    ASSERT_EQ(600, pic.width);
    ASSERT_EQ(400, pic.height);
    int wrong = 0;
    for (int y = 0; y < 400; y += 7)
        for (int x = 0; x < 600; x += 5)
            wrong += pic.at(x, y) != PhotoLike(x, y);
    EXPECT_EQ(0, wrong) << "truecolor is written as it is, top row first";
    Answer(dlg, IDCANCEL);
    ASSERT_TRUE(Gone(dlg));
    EXPECT_EQ("1", StoredSetting(ini_, "INTERNET_PNG", "Interlace"));
    EXPECT_EQ(0, Quit());
}

// Each Web dialog's Save As opens in the folder of the picture's file, not in the program's:
// a bare name typed into the save box lands beside the picture.
TEST_F(WebDialogs, SaveAsOpensInThePicturesFolder)
{
    const std::string pictures = dir_.file("pictures");
    ASSERT_TRUE(CreateDirectoryA(pictures.c_str(), nullptr));
    const std::string file = pictures + "\\scene.bmp";
    ASSERT_TRUE(WritePicture(file, 120, 90, PhotoLike));
    ASSERT_TRUE(Start(file));
    ASSERT_TRUE(WaitForImageWindows(1));
    const struct {
        UINT command;
        const char* caption;
        int saveButton, closeButton;
        const char* name;
    } dialogs[] = {{32934, "Prepare JPEG", IDOK, IDCANCEL, "web.jpg"},
                   {32935, "Prepare GIF", IDOK, IDCANCEL, "web.gif"},
                   {32936, "Prepare PNG", IDOK, IDCANCEL, "web.png"},
                   {32937, "HTML Map", 301, IDOK, "web.htm"}};
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.caption);
        qdtest::PostCommand(main_, d.command);
        HWND dlg = Box();
        ASSERT_TRUE(dlg && Caption(dlg) == d.caption) << Caption(dlg);
        PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(d.saveButton, BN_CLICKED), LPARAM(GetDlgItem(dlg, d.saveButton)));
        HWND save = nullptr;
        ASSERT_TRUE(qdtest::PumpUntil([&] {
            save = qdtest::WaitForProcessDialog(app_->id(), 100);
            return save && save != dlg;
        }, 10000));
        ASSERT_TRUE(SetDlgItemTextA(save, 0x47C, d.name) || SetDlgItemTextA(save, 0x480, d.name));
        PostMessageA(save, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(qdtest::PumpUntil([&] { return qdtest::FileExists(pictures + "\\" + d.name); }, 10000))
            << d.name << " is not beside the picture"
            << (qdtest::FileExists(dir_.file(d.name)) ? " (it went to the program's folder)" : "");
        ASSERT_TRUE(Gone(save));
        qdtest::PumpFor(300);
        Answer(dlg, d.closeButton);
        ASSERT_TRUE(Gone(dlg));
    }
    PostMessageA(main_, WM_CLOSE, 0, 0);
    if (HWND box = Box(5000))
        Answer(box, IDNO);   // the map marked the document modified
    EXPECT_EQ(0, app_->Wait(30000));
}

// What ImageMagick reads in a GIF: the colour-table entries it declares transparent and
// the alpha at given pixels (1 opaque, 0 transparent), -1 where it could not read.
struct GifAsRead {
    bool ok = false;
    std::vector<int> transparent;
    std::vector<double> alpha;
};

GifAsRead ReadGifWithImageMagick(const std::string& path, const std::vector<POINT>& points)
{
    GifAsRead r;
    const std::string file = "'" + qdtest::HostPath(path) + "'";
    bool ran = false;
    const std::string verbose = qdtest::RunHostCommand("identify-im6.q16 -verbose " + file, &ran);
    if (!ran)
        return r;
    // The colour table's lines: "  180: (255,0,0,0) #FF000000 ..." (red, green, blue, alpha).
    const size_t table = verbose.find("  Colormap:\n");
    if (table == std::string::npos)
        return r;
    size_t at = verbose.find('\n', table) + 1;
    for (;;) {
        const size_t end = verbose.find('\n', at);
        const std::string line = verbose.substr(at, end == std::string::npos ? std::string::npos : end - at);
        int index = 0, red = 0, green = 0, blue = 0;
        double alpha = 0;
        if (sscanf(line.c_str(), " %d: (%d,%d,%d,%lf)", &index, &red, &green, &blue, &alpha) != 5)
            break;
        if (alpha == 0)
            r.transparent.push_back(index);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    for (POINT p : points) {
        const std::string a = qdtest::RunHostCommand("convert-im6.q16 " + file + " -format '%[fx:p{" +
                                                     std::to_string(p.x) + "," + std::to_string(p.y) + "}.a]' info:");
        r.alpha.push_back(a.empty() ? -1 : atof(a.c_str()));
    }
    r.ok = true;
    return r;
}

// "Use transparent color" is on from the start; a colour picked with the mouse from the
// after pane (the pick button clicked, then the picture) becomes the written GIF's
// transparent index. Until a colour is picked the GIF declares none.
TEST_F(WebDialogs, TransparentColourPickedWithTheMouseIsTheSavedGifsTransparentIndex)
{
    const UINT kPrepareGif = 32935;
    const int kUseTrans = 1197, kPick = 1198, kSwatch = 1199;
    // Red on the left, blue on the right, a white band below: colours of the standard
    // 216-colour palette, so that dithering keeps them exact (red is entry 5 * 36 = 180).
    auto scene = [](int x, int y) -> Colour { return y >= 120 ? 0xFFFFFF : x < 100 ? 0xFF0000 : 0x0000FF; };
    HWND dlg = OpenOver(kPrepareGif, "flags.bmp", 200, 160, scene, "Prepare GIF");
    ASSERT_NE(nullptr, dlg);
    EXPECT_EQ(BST_CHECKED, SendDlgItemMessageA(dlg, kUseTrans, BM_GETCHECK, 0, 0));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, kPick)));
    const std::vector<POINT> probes{POINT{20, 20}, POINT{180, 20}, POINT{100, 150}};

    // Saved before any pick: no entry is transparent.
    const std::string plain = dir_.file("plain.gif");
    PostMessageA(dlg, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(AnswerSaveBox(app_->id(), dlg, plain));
    GifAsRead read = ReadGifWithImageMagick(plain, probes);
    ASSERT_TRUE(read.ok) << "ImageMagick did not read " << plain;
    EXPECT_TRUE(read.transparent.empty()) << "entry " << read.transparent.front();

    // The pick: the button and then the red of the after pane, with the mouse.
    HWND after = GetDlgItem(dlg, 101), pick = GetDlgItem(dlg, kPick);
    ASSERT_TRUE(after && pick);
    SetForegroundWindow(dlg);
    qdtest::PumpFor(300);
    RECT r{};
    GetWindowRect(pick, &r);
    qdtest::ClickOnScreen(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    POINT red{};
    ASSERT_TRUE(FindColour(OnScreen(after), 0xFF0000, &red)) << "no red in the after pane";
    POINT onScreen{red.x + 10, red.y + 10};
    ClientToScreen(after, &onScreen);
    qdtest::ClickOnScreen(onScreen);
    qdtest::PumpFor(300);
    const qdtest::Pixels swatch = OnScreen(GetDlgItem(dlg, kSwatch));
    ASSERT_FALSE(swatch.empty());
    EXPECT_EQ(0xFF0000u, swatch.at(swatch.width / 2, swatch.height / 2)) << "the swatch does not show the red";
    Shot(dlg, "dravel-prepare-gif-picked.bmp");

    // Saved after the pick: entry 180 is transparent, and with it the red and only the red.
    const std::string picked = dir_.file("picked.gif");
    PostMessageA(dlg, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(AnswerSaveBox(app_->id(), dlg, picked));
    read = ReadGifWithImageMagick(picked, probes);
    ASSERT_TRUE(read.ok) << "ImageMagick did not read " << picked;
    EXPECT_EQ(std::vector<int>{180}, read.transparent);
    EXPECT_EQ((std::vector<double>{0, 1, 1}), read.alpha) << "alpha of red, blue, white";

    Answer(dlg, IDCANCEL);
    ASSERT_TRUE(Gone(dlg));
    EXPECT_EQ("180", StoredSetting(ini_, "INTERNET_GIF", "TransIndex"));
    EXPECT_EQ(0, Quit());
}

}  // namespace
