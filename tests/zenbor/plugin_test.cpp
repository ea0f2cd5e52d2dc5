// The art module inside the suite's own host (plugin.dll): its seventeen entries
// registered in its category from its describing resources, every one run with its dialog
// answered, a run kept to the selection, and a cancel through the host's progress (the
// module's -128, which the host reports as cancelled).
#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "../plugin/memimage.h"
#include "photo.h"
#include "plugin.h"
#include "plugin_menu.h"
#include "qdtest.h"

namespace {

// The suite starts the host once on a temporary folder that holds a copy of the module; the tests
// then list its entries by category and run them by id through Run. A run works on memory images:
// a source, a result that starts as a copy of it, and a one-byte mask. The host calls back into
// Display and Progress, which reach the tests only through the globals g_displays, g_cancelAfter
// and g_reports, so a test that depends on one of these has to set it before its run.
const char kCategory[] = "Corvane Collection: Zenbor";


// Draws the module's preview into the dialog, as the paint program does.
int g_displays = 0;
void Display(const tagPIPIXELMAP* map)
{
    ++g_displays;
    if (!map || map->mode != 16 || !map->platformContext || !map->baseAddr)
        return;
    const int w = map->right - map->left, h = map->bottom - map->top;
    if (w <= 0 || h <= 0)
        return;
    // Bitmap rows are padded to a multiple of four bytes: w = 5 needs 15 bytes of colour and gets
    // a stride of 16.
    const int stride = (w * 3 + 3) & ~3;
    std::vector<uint8_t> bgr(size_t(stride) * h);
    const auto* base = static_cast<const uint8_t*>(map->baseAddr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* px = base + y * map->rowBytes + x * map->columnBytes;
            uint8_t* to = &bgr[size_t(y) * stride + size_t(x) * 3];
            // The map keeps the samples of a pixel planeBytes apart with red first, while a 24-bit
            // bitmap wants blue first, so the planes are read in reverse.
            to[0] = px[2 * map->planeBytes];
            to[1] = px[map->planeBytes];
            to[2] = px[0];
        }
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = w;
    // A negative height marks the bitmap as top-down, the order in which the rows were copied; a
    // positive one would draw the preview upside down.
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    SetDIBitsToDevice(static_cast<HDC>(map->platformContext), map->destColumn, map->destRow, DWORD(w), DWORD(h), 0,
                      0, 0, UINT(h), bgr.data(), &bmi, DIB_RGB_COLORS);
}

// Pictures of the dialogs and results, saved only when the folder Z:\tmp\zenbor-shots exists.
bool Shots() { return GetFileAttributesA("Z:\\tmp\\zenbor-shots") != INVALID_FILE_ATTRIBUTES; }
// Only letters and digits are kept, since filter names hold characters a file name may not:
// "Texture: Canvas" becomes TextureCanvas. The caller adds the extension.
std::string ShotName(const std::string& name)
{
    std::string file;
    for (char c : name)
        if (isalnum(static_cast<unsigned char>(c)))
            file += c;
    return "Z:\\tmp\\zenbor-shots\\" + file;
}
void ShotOfWindow(HWND wnd, const std::string& name)
{
    // The dialog is painted at once and its messages are pumped for a while, because the picture
    // is then read from the screen and not from the window.
    RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    qdtest::PumpFor(200);
    RECT r{};
    GetWindowRect(wnd, &r);
    HDC screen = GetDC(nullptr);
    const qdtest::Pixels px = qdtest::CaptureDC(screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
    ReleaseDC(nullptr, screen);
    qdtest::SaveBmp(px, ShotName(name) + "-dialog.bmp");
}
void ShotOfImage(const MemImage& m, const std::string& name)
{
    qdtest::Pixels px;
    px.width = m.width();
    px.height = m.height();
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x)
            px.rgb.push_back(m.At(x, y));
    qdtest::SaveBmp(px, ShotName(name) + ".bmp");
}

int g_cancelAfter = -1;  // the progress callback reports a cancel at this report
int g_reports = 0;
// Reports are counted only for kind 1 and only while g_cancelAfter is not negative. With
// g_cancelAfter = 5 the first four such reports return 0, and the fifth and all later ones return
// 1.
int Progress(int kind, long, long)
{
    if (kind == 1 && g_cancelAfter >= 0 && ++g_reports >= g_cancelAfter)
        return 1;
    return 0;
}

MemImage Photo(int w, int h)
{
    MemImage m(16, w, h);
    // Static, so that the lambda can read the size without capturing it and still converts to a
    // plain function pointer. Each call overwrites them.
    static int W, H;
    W = w;
    H = h;
    m.Fill([](int x, int y) { return zenbortest::PhotoAt(x, y, W, H); });
    return m;
}

// Every byte is 255, so the whole w x h rectangle counts as selected; a smaller selection is made
// with a smaller mask and an offset given to Run.
MemImage Mask(int w, int h)
{
    MemImage m(8, w, h);
    for (int r = 0; r < h; ++r)
        memset(m.row(r), 255, size_t(w));
    return m;
}

class ZenborInPlugin : public ::testing::Test {
protected:
    // The module has to be in the folder before the host is initialised with that folder. The
    // directory and database path are static because all tests share this one initialisation.
    static void SetUpTestSuite()
    {
        dir_ = new qdtest::TempDir;
        const std::string folder = dir_->path();
        // The host is known already: no host selection dialog in these runs.
        ASSERT_TRUE(filtertest::CopyModuleWithHostChosen(folder, "ZENBOR.8bf", 5));
        db_ = dir_->file("Plugindb.dat");
        tagPIINITDATA init = {db_.c_str(), folder.c_str()};
        ASSERT_TRUE(PIInitPluginSupport(&init));
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    // Ids come from the host's own list, so they are looked up by name; -1 means that the category
    // has no such entry.
    int Id(const std::string& name)
    {
        for (const auto& e : filtertest::PluginsOfCategory(kCategory))
            if (e.first == name)
                return e.second;
        return -1;
    }
    // x and y place the mask on the picture, with y counted from the bottom edge. The return value
    // is the host's: 0 for a finished run, 1 for a cancelled one.
    int Run(int id, MemImage& result, MemImage& source, MemImage& mask, int x = 0, int y = 0)
    {
        int kept = -1;
        return PIExecutePlugin(GetDesktopWindow(), id, 2, RGB(255, 255, 255), RGB(0, 0, 0), &result,
                               source.supplier(), x, y, mask.supplier(), Progress, Display, &kept);
    }

    static qdtest::TempDir* dir_;
    static std::string db_;
};
qdtest::TempDir* ZenborInPlugin::dir_ = nullptr;
std::string ZenborInPlugin::db_;

TEST_F(ZenborInPlugin, RegistersSeventeenFiltersInItsCategory)
{
    const auto filters = filtertest::PluginsOfCategory(kCategory);
    std::set<std::string> names;
    for (const auto& f : filters)
        names.insert(f.first);
    const std::set<std::string> want = {
        "3D Mosaic...",     "Automatic brush...", "Texture: Canvas", "Emboss...",        "Engrave...",
        "Facetted glass...", "Graphic pen...",    "Local contrast",  "Oil paint...",     "Note paper...",
        "Texture: Old",     "Texture: Padd",      "Texture: Mosaic", "Relief...",        "Scatter...",
        "Strokes...",       "Buttonize...",
    };
    EXPECT_EQ(names, want);
    // The set folds equal names together, so only this count would notice an entry registered
    // twice.
    EXPECT_EQ(filters.size(), 17u);
}

TEST_F(ZenborInPlugin, EveryFilterRunsWithItsDialog)
{
    const bool shots = Shots();
    const int w = shots ? 400 : 96, h = shots ? 300 : 72;
    if (shots)
        ShotOfImage(Photo(w, h), "original");
    for (const auto& f : filtertest::PluginsOfCategory(kCategory)) {
        SCOPED_TRACE(f.first);
        MemImage source = Photo(w, h), result = source, mask = Mask(w, h);
        qdtest::ModalAnswerer answerer;
        g_displays = 0;
        // The answer must be in place before Run, which does not return while a modal dialog is
        // open. The screenshot is taken inside the answer, while the dialog still exists.
        answerer.Answer([&](HWND box) {
            if (shots)
                ShotOfWindow(box, f.first);
            return IDOK;
        });
        g_cancelAfter = -1;
        EXPECT_EQ(Run(f.second, result, source, mask), 0);
        // Names with three dots belong to filters that ask for settings: these must show exactly
        // one dialog, the others none.
        const bool dialog = f.first.find("...") != std::string::npos;
        EXPECT_EQ(answerer.shown().size(), dialog ? 1u : 0u);
        if (dialog) {
            EXPECT_GT(g_displays, 0) << "the preview went to the host's display callback";
        }
        EXPECT_FALSE(result.SamePixels(source));
        if (shots)
            ShotOfImage(result, f.first);
    }
}

TEST_F(ZenborInPlugin, EmbossKeepsToTheSelection)
{
    MemImage source = Photo(60, 40), result = source;
    MemImage mask = Mask(20, 10);  // at x 10, 5 rows above the bottom
    qdtest::ModalAnswerer answerer;
    answerer.Answer(IDOK);
    EXPECT_EQ(Run(Id("Emboss..."), result, source, mask, 10, 5), 0);
    int changed = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            // The mask's bottom edge lies 5 rows above the picture's, so its rows run from 40 - 5
            // - 10 = 25 to 34, and its columns from 10 to 29.
            const bool inside = x >= 10 && x < 30 && y >= 25 && y < 35;
            if (!inside)
                ASSERT_EQ(result.At(x, y), source.At(x, y)) << x << "," << y;
            else
                changed += result.At(x, y) != source.At(x, y);
        }
    // The selection holds 20 x 10 = 200 pixels; some may come out with their old colour, so not
    // all are required to change.
    EXPECT_GT(changed, 150);
}

TEST_F(ZenborInPlugin, ACancelDuringOilPaintEndsTheRunCancelled)
{
    MemImage source = Photo(300, 200), result = source, mask = Mask(300, 200);
    qdtest::ModalAnswerer answerer;
    answerer.Answer(IDOK);
    g_cancelAfter = 5;
    g_reports = 0;
    EXPECT_EQ(Run(Id("Oil paint..."), result, source, mask), 1) << "cancelled";
    // The global outlives this test, so the cancel is switched off again for runs that follow.
    g_cancelAfter = -1;
    // Shows that the run got as far as the fifth report, so that the cancelled result comes with a
    // cancel from Progress.
    EXPECT_GE(g_reports, 5);
}

}  // namespace
