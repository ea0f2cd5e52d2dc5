// plugin.dll's run with a selection mask placed partly or wholly off the image, as a
// caller of its exported run may pass it: the module is given the mask's part on the
// image, every filter of both modules ends, and a mask with nothing on the image runs
// nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "../plugin/filterscript.h"
#include "../plugin/memimage.h"
#include "plugin.h"
#include "plugin_menu.h"
#include "qdtest.h"

namespace {

// A run that keeps reporting progress without end is cancelled here, so that it fails
// instead of holding the test.
const int kProgressLimit = 20000;
int g_reports = 0;
int Progress(int kind, long, long)
{
    if (kind == 1)
        ++g_reports;
    return g_reports >= kProgressLimit ? 1 : 0;
}

struct Placement {
    const char* what;
    int originX, originY;  // the mask's left column and its bottom row counted from the bottom
    int width, height;
    PIRect onImage;        // its part on the image (top, left, bottom, right, rows from the top)
};

// A 40 x 30 image.
const int W = 40, H = 30;
const Placement kPlaces[] = {
    {"above and left", -6, 18, 16, 20, {0, 0, 12, 10}},
    {"below and right", 30, -5, 20, 15, {20, 30, 30, 40}},
    {"over every edge", -3, -4, 50, 40, {0, 0, 30, 40}},
    {"wholly right", 45, 0, 10, 10, {0, 0, 0, 0}},
    {"wholly above", 5, 31, 10, 10, {0, 0, 0, 0}},
};

bool Inside(const PIRect& r, int x, int y)
{
    return y >= r.top && y < r.bottom && x >= r.left && x < r.right;
}

class MaskPastTheImage : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new qdtest::TempDir;
        const std::string folder = dir_->path();
        ASSERT_TRUE(CopyFileA((qdtest::BinDir() + "\\plugin_testfilter.8bf").c_str(),
                              (folder + "\\plugin_testfilter.8bf").c_str(), FALSE));
        // The modules know their host already (each table's "Unknown host" row): no host
        // selection dialog.
        ASSERT_TRUE(filtertest::CopyModuleWithHostChosen(folder, "DIRUDA.8bf", 7));
        ASSERT_TRUE(filtertest::CopyModuleWithHostChosen(folder, "ZENBOR.8bf", 5));
        const std::string registry = dir_->file("Plugindb.dat");
        const tagPIINITDATA init = {registry.c_str(), folder.c_str()};
        ASSERT_TRUE(PIInitPluginSupport(&init));
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    static int Run(int id, MemImage& result, MemImage& source, const Placement& p)
    {
        MemImage mask(8, p.width, p.height);
        mask.Fill([](int, int) { return 255u; });
        int kept = -1;
        g_reports = 0;
        return PIExecutePlugin(GetDesktopWindow(), id, 2, RGB(255, 255, 255), RGB(0, 0, 0), &result,
                               source.supplier(), p.originX, p.originY, mask.supplier(), Progress, nullptr, &kept);
    }
    static MemImage Source()
    {
        MemImage s(16, W, H);
        s.Fill([](int x, int y) { return uint32_t(x * 6 + y * 700 + 0x304050); });
        return s;
    }
    static qdtest::TempDir* dir_;
};
qdtest::TempDir* MaskPastTheImage::dir_ = nullptr;

// The module sees the mask's part on the image as its filter rectangle and inverts exactly
// that; a mask with nothing on the image is refused before the module is called.
TEST_F(MaskPastTheImage, TheModuleIsGivenTheMasksPartOnTheImage)
{
    int id = -1;
    for (const auto& f : filtertest::PluginsOfCategory("Test"))
        if (f.first == "Test Filter")
            id = f.second;
    ASSERT_GT(id, 0);
    HMODULE module = LoadLibraryA(dir_->file("plugin_testfilter.8bf").c_str());
    ASSERT_NE(module, nullptr);
    auto setScript = reinterpret_cast<TFSetScriptProc>(GetProcAddress(module, "TFSetScript"));
    auto getLog = reinterpret_cast<TFGetLogProc>(GetProcAddress(module, "TFGetLog"));
    for (const Placement& p : kPlaces) {
        SCOPED_TRACE(p.what);
        TFScript script;
        script.bandRows = 4;
        setScript(&script);
        MemImage source = Source(), result = source;
        const bool nothing = p.onImage.bottom == 0;
        EXPECT_EQ(Run(id, result, source, p), nothing ? PI_RUN_UNSUPPORTED : PI_RUN_DONE);
        TFLog log{};
        getLog(&log);
        if (nothing) {
            EXPECT_EQ(log.calls[PI_SEL_START], 0) << "the module was not started";
        } else {
            FilterRecord seen;
            memcpy(&seen, log.recordAtStart, sizeof seen);
            EXPECT_EQ(seen.filterRect.top, p.onImage.top);
            EXPECT_EQ(seen.filterRect.left, p.onImage.left);
            EXPECT_EQ(seen.filterRect.bottom, p.onImage.bottom);
            EXPECT_EQ(seen.filterRect.right, p.onImage.right);
        }
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                ASSERT_EQ(result.At(x, y), Inside(p.onImage, x, y) ? ~source.At(x, y) & 0xFFFFFF : source.At(x, y))
                    << x << "," << y;
    }
    FreeLibrary(module);
}

// Every filter of both modules, their dialogs confirmed, ends with result 0 on each mask
// that reaches past the image and changes nothing outside the mask's part on the image.
TEST_F(MaskPastTheImage, EveryFilterOfBothModulesEnds)
{
    for (const char* category : {"Corvane Collection: Diruda", "Corvane Collection: Zenbor"}) {
        const auto filters = filtertest::PluginsOfCategory(category);
        ASSERT_GE(filters.size(), 14u) << category;
        for (const auto& f : filters)
            for (const Placement& p : kPlaces) {
                if (p.onImage.bottom == 0)
                    continue;
                SCOPED_TRACE(f.first + ", " + p.what);
                MemImage source = Source(), result = source;
                qdtest::ModalAnswerer answerer;
                answerer.Answer(IDOK);
                EXPECT_EQ(Run(f.second, result, source, p), PI_RUN_DONE);
                EXPECT_LT(g_reports, kProgressLimit);
                int outside = 0;
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x)
                        outside += !Inside(p.onImage, x, y) && result.At(x, y) != source.At(x, y);
                EXPECT_EQ(outside, 0) << "pixels changed outside the mask's part on the image";
            }
    }
}

}  // namespace
