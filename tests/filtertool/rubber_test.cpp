// The distortion module through the filter tool gives the pixels that the plug-in host
// gives when it is driven as the paint program's plug-in command drives it (the module's
// dialog shown, the receiver holding the starting image, the selection's mask placed at
// its rectangle, the result merged through it). This test program is copied into a folder
// of its own, with a registry file there that names a plug-in folder holding the module,
// and runs the probe below from there.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "filtertool_fixture.h"
#include "memimage.h"
#include "plugin.h"
#include "qdctl.h"
#include "qdfrg.h"

namespace {

using namespace filtertest;

const char kMarker[] = "rubber-probe";
const char kCategory[] = "Corvane Collection: Diruda";

TEST(FilterToolRubber, GivesThePixelsOfThePluginHostsOwnRun)
{
    const std::string bin = qdtest::BinDir();
    if (qdtest::FileExists(bin + "\\" + kMarker))
        GTEST_SKIP() << "this is the probe's own folder";
    if (!qdtest::FileExists(bin + "\\DIRUDA.8bf"))
        GTEST_SKIP() << "the distortion module is not part of this build";
    qdtest::TempDir dir;
    const std::string program = qdtest::CopyProgramTo("filtertool_tests.exe", dir);
    ASSERT_FALSE(program.empty());
    const std::string plugins = dir.file("plugins");
    ASSERT_TRUE(CreateDirectoryA(plugins.c_str(), nullptr));
    ASSERT_TRUE(CopyFileA((bin + "\\DIRUDA.8bf").c_str(), (plugins + "\\DIRUDA.8bf").c_str(), FALSE));
    // The module knows its host already (no host selection), and Perspective tilts.
    const std::string ini = "[Host]\r\nHostnum=7\r\nHostsign=" + std::to_string(int32_t(PIFourCC("TORV"))) +
                            "\r\n[Perspective]\r\nVertical=160\r\nHorizontal=100\r\n";
    ASSERT_TRUE(qdtest::WriteFileBytes(plugins + "\\DIRUDA.INI", std::vector<uint8_t>(ini.begin(), ini.end())));
    ASSERT_TRUE(qdtest::WriteFileBytes(dir.file("Plugindb.dat"), RegistryFile(plugins, {})));
    ASSERT_TRUE(qdtest::WriteFileBytes(dir.file(kMarker), {}));
    qdtest::Process probe;
    ASSERT_TRUE(probe.Start(program, "--gtest_filter=FilterToolRubberProbe.Run", dir.path()));
    EXPECT_EQ(probe.Wait(120000), 0);
}

// The id of a filter of the category, 0 when there is none.
int FilterId(const char* category, const char* name)
{
    for (PIPOSITION c = PIGetFirstPluginCatgPosition(); c;) {
        int index = -1;
        const char* catg = PIGetNextPluginCatg(&c, &index);
        if (!catg || strcmp(catg, category) != 0)
            continue;
        PIPOSITION p = PIGetFirstPluginPosition();
        int id = 0;
        while (const char* n = PIGetNextPluginName(&p, index, &id))
            if (strcmp(n, name) == 0)
                return id;
    }
    return 0;
}

class FilterToolRubberProbe : public ToolTest {
protected:
    void SetUp() override
    {
        if (!qdtest::FileExists(qdtest::BinDir() + "\\" + kMarker))
            GTEST_SKIP() << "run by GivesThePixelsOfThePluginHostsOwnRun";
        StartSite();
        // Copied away from the output folder, the program finds no tool library beside itself.
        HMODULE plugin = GetModuleHandleA("plugin.dll");
        char path[MAX_PATH] = {};
        GetModuleFileNameA(plugin, path, MAX_PATH);
        ASSERT_EQ(QNAddToolLibrary(site(), path), QN_OK) << ErrorText();
    }
};

TEST_F(FilterToolRubberProbe, Run)
{
    QNINST tool = Create();  // starts plug-in support from the registry file beside the program
    ASSERT_NE(tool, nullptr);
    HWND pane = ShowPane(tool);
    ASSERT_NE(pane, nullptr);
    const int w = 48, h = 36;
    const COLORREF paint = RGB(0, 0, 0), paper = RGB(255, 255, 255);
    struct Case {
        const char* filter;
        bool rectangle;
    };
    for (const Case& c : {Case{"Perspective...", false}, Case{"Whirl...", false}, Case{"Perspective...", true}}) {
        SCOPED_TRACE(std::string(c.filter) + (c.rectangle ? " in a rectangle" : ""));
        const int id = FilterId(kCategory, c.filter);
        ASSERT_GT(id, 0);
        const QNRect box{7, 5, 30, 22};  // columns 7..36, rows 5..26 counted bottom-up

        // The plug-in host's own run, as the paint program's command makes it.
        MemImage source(16, w, h);
        source.Fill([](int x, int y) { return uint32_t((x * 5) | (y * 7) << 8 | ((x + y) * 3) << 16); });
        MemImage result = source;
        MemImage mask = c.rectangle ? MemImage(8, box.width, box.height) : MemImage(8, w, h);
        for (int r = 0; r < mask.height(); ++r)
            memset(mask.row(r), 255, size_t(mask.width()));
        int kept = -1;
        {
            qdtest::ModalAnswerer dialog;
            dialog.Answer(IDOK);
            ASSERT_EQ(PIExecutePlugin(host_->mainWindow(), id, 2, paper, paint, &result, source.supplier(),
                                      c.rectangle ? box.x : 0, c.rectangle ? box.y : 0, mask.supplier(), nullptr,
                                      nullptr, &kept),
                      0);
            ASSERT_EQ(dialog.shown().size(), 1u) << "the filter's dialog alone";
        }
        ASSERT_EQ(kept, 1);
        ASSERT_FALSE(result.SamePixels(source)) << "the filter changes the picture";

        // The same through the tool, its dialog shown once.
        Choose(pane, kCategory, c.filter);
        Click(pane, kSetOnce);
        ImageRef image(new WA(WA_KIND_TRUE, w, h, static_cast<const PALETTEENTRY*>(nullptr)));
        for (int r = 0; r < h; ++r)
            memcpy(image->RowBits(r), source.row(r), size_t(w) * 3);
        LPFRG selection = c.rectangle ? CreateRectFrg(&box, FALSE) : nullptr;
        {
            qdtest::ModalAnswerer dialog;
            dialog.Answer(IDOK);
            ASSERT_EQ(Run(tool, image.get(), selection), QN_OK) << ErrorText();
            EXPECT_EQ(dialog.shown().size(), 1u);
        }
        if (selection)
            DeleteFragment(selection);
        // The host's result merged through the selection: inside it the filtered pixels,
        // outside the starting ones.
        int wrong = 0;
        for (int r = 0; r < h && wrong < 5; ++r)
            for (int x = 0; x < w && wrong < 5; ++x) {
                const bool inside = !c.rectangle || (x >= box.x && x < box.x + box.width && r >= box.y &&
                                                     r < box.y + box.height);
                const uint8_t* want = (inside ? result.row(r) : source.row(r)) + 3 * x;
                const uint8_t* got = image->RowBits(r) + 3 * x;
                if (memcmp(want, got, 3) != 0) {
                    ++wrong;
                    ADD_FAILURE() << "pixel " << x << ", row " << r;
                }
            }
    }
}

}  // namespace
