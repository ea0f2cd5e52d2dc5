// The distortion module inside the suite's own host (plugin.dll): registration from its
// describing resources, and filter runs with the module's dialogs answered.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "../plugin/memimage.h"
#include "plugin.h"
#include "plugin_menu.h"
#include "qdtest.h"

namespace {

// Counts callbacks that carry a map of mode 16. It is set back to zero just before the first run,
// so the check after that run sees its calls alone.
int g_displays = 0;
void Display(const tagPIPIXELMAP* map)
{
    if (map && map->mode == 16)
        ++g_displays;
}


// Gives the id of the first entry with this name, or -1. Callers assert an id above 0, so a filter
// that was not listed stops the test before a run is tried with -1.
int IdOf(const std::vector<std::pair<std::string, int>>& list, const std::string& name)
{
    for (const auto& e : list)
        if (e.first == name)
            return e.second;
    return -1;
}

}  // namespace

TEST(FilterInPluginHost, RegistersAndRunsWithItsDialogs)
{
    qdtest::TempDir dir;
    const std::string folder = dir.path();
    ASSERT_TRUE(CopyFileA((qdtest::BinDir() + "\\DIRUDA.8bf").c_str(), (folder + "\\DIRUDA.8bf").c_str(), FALSE));
    // There is no [Host] section here, which is why the first run has to ask for the host. The two
    // values of 100 are the setting at which the filter copies the picture unchanged.
    const std::string ini = "[Perspective]\r\nVertical=100\r\nHorizontal=100\r\n";
    ASSERT_TRUE(qdtest::WriteFileBytes(folder + "\\DIRUDA.INI", std::vector<uint8_t>(ini.begin(), ini.end())));
    const std::string db = dir.file("Plugindb.dat");
    tagPIINITDATA init = {db.c_str(), folder.c_str()};
    ASSERT_TRUE(PIInitPluginSupport(&init));
    const auto filters = filtertest::PluginsOfCategory("Corvane Collection: Diruda");
    const char* names[] = {"Diruda...", "Warp...", "Pinch...", "Punch...", "Page curl...", "Random deformations...",
                           "Gravity...", "Wind...", "Pixel storm...", "Whirl...", "Wave...", "Explosions...",
                           "Collapses...", "Perspective..."};
    // Has to stop the test on a wrong count, since the loop below indexes 14 entries.
    ASSERT_EQ(filters.size(), 14u);
    for (size_t i = 0; i < 14; ++i)
        EXPECT_EQ(filters[i].first, names[i]) << "in the order of the entry points";
    const int perspective = IdOf(filters, "Perspective...");
    ASSERT_GT(perspective, 0);

    MemImage source(16, 40, 30), result(16, 40, 30);
    // The x term reaches at most 39 * 5 = 195, less than the step of 900 between rows, so each
    // position is filled from a different value and a shifted pixel shows up.
    source.Fill([](int x, int y) { return uint32_t(x * 5 + y * 900 + 0x203040); });
    result = source;
    MemImage mask(8, 40, 30);
    for (int r = 0; r < 30; ++r)
        memset(mask.row(r), 255, 40);
    // Starts at a value the check below does not expect, so the 1 found there must have been
    // written by the run.
    int kept = -1;
    // First run in this host: the host selection dialog (the suite's host is not in the
    // table: "Unknown host"), then the filter's dialog.
    {
        // Answers are used up in the order they are queued: the first goes to the host selection,
        // the second to the filter's dialog. The block ends this answerer's life before the next
        // run sets up its own.
        qdtest::ModalAnswerer answerer;
        int preselected = -1;
        // The selected row can only be read while the box is open, so the answer picks it up
        // before it confirms.
        answerer.Answer([&](HWND box) {
            preselected = int(SendDlgItemMessageA(box, 1014, CB_GETCURSEL, 0, 0));
            return IDOK;
        });
        answerer.Answer(IDOK);
        g_displays = 0;
        EXPECT_EQ(PIExecutePlugin(GetDesktopWindow(), perspective, 2, 0, 0, &result, source.supplier(), 0, 0,
                                  mask.supplier(), nullptr, Display, &kept),
                  0);
        ASSERT_EQ(answerer.shown().size(), 2u);
        EXPECT_EQ(answerer.shown()[0].caption, "Host application selection");
        EXPECT_EQ(answerer.shown()[1].caption, "Perspective");
        EXPECT_EQ(preselected, 7);
        EXPECT_GT(g_displays, 0) << "the preview went through the host's display callback";
    }
    EXPECT_TRUE(result.SamePixels(source)) << "100/100 copies exactly";
    EXPECT_EQ(kept, 1);
    // The default of -1 tells a missing key from a stored row. The row saved is the one that was
    // preselected, because the box was confirmed untouched.
    EXPECT_EQ(int(GetPrivateProfileIntA("Host", "Hostnum", -1, (folder + "\\DIRUDA.INI").c_str())), 7);
    EXPECT_EQ(int(GetPrivateProfileIntA("Host", "Hostsign", 0, (folder + "\\DIRUDA.INI").c_str())),
              int(PIFourCC("TORV")));

    // A cancelled dialog: result 1 (cancelled), the image as it was.
    {
        qdtest::ModalAnswerer answerer;
        answerer.Answer([](HWND box) {
            // TBM_SETPOS moves the slider without notifying its parent, so the scroll message is
            // sent by hand. The dialog then holds a changed value when it is cancelled, and the
            // unchanged result shows that the value was dropped.
            SendDlgItemMessageA(box, 1017, TBM_SETPOS, TRUE, 180);
            SendMessageA(box, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 180), LPARAM(GetDlgItem(box, 1017)));
            return IDCANCEL;
        });
        EXPECT_EQ(PIExecutePlugin(GetDesktopWindow(), perspective, 2, 0, 0, &result, source.supplier(), 0, 0,
                                  mask.supplier(), nullptr, Display, &kept),
                  1);
        EXPECT_EQ(answerer.shown().size(), 1u) << "the host is known now";
    }
    EXPECT_TRUE(result.SamePixels(source));

    // A changed setting changes pixels.
    {
        qdtest::ModalAnswerer answerer;
        answerer.Answer([](HWND box) {
            SetDlgItemTextA(box, 1019, "60");
            // The edit and the slider differ by 100 here: 60 typed gives position 160, and 160 is
            // also what the settings file holds after the run.
            EXPECT_EQ(SendDlgItemMessageA(box, 1017, TBM_GETPOS, 0, 0), 160) << "the edit moves the slider";
            return IDOK;
        });
        EXPECT_EQ(PIExecutePlugin(GetDesktopWindow(), perspective, 2, 0, 0, &result, source.supplier(), 0, 0,
                                  mask.supplier(), nullptr, Display, &kept),
                  0);
    }
    EXPECT_FALSE(result.SamePixels(source));
    EXPECT_EQ(int(GetPrivateProfileIntA("Perspective", "Vertical", 0, (folder + "\\DIRUDA.INI").c_str())), 160);

    // Diruda: a drag on the preview pulls the picture; a cancelled dialog leaves it.
    const int diruda = IdOf(filters, "Diruda...");
    ASSERT_GT(diruda, 0);
    // The cancelled pass comes first, and each pass works on a fresh copy of the source, so
    // neither result depends on the other.
    for (bool confirm : {false, true}) {
        MemImage out = source;
        qdtest::ModalAnswerer answerer;
        answerer.Answer([confirm](HWND box) {
            HWND preview = GetDlgItem(box, 1006);
            RECT rc;
            GetClientRect(preview, &rc);
            // A client rectangle starts at 0,0, so half of right and bottom is the middle of the
            // preview. The drag starts there and passes through two points, ending 25 right and 10
            // down.
            const POINT from{rc.right / 2, rc.bottom / 2};
            qdtest::Drag(preview, from, {{from.x + 10, from.y + 5}, {from.x + 25, from.y + 10}});
            return confirm ? IDOK : IDCANCEL;
        });
        EXPECT_EQ(PIExecutePlugin(GetDesktopWindow(), diruda, 2, 0, 0, &out, source.supplier(), 0, 0, mask.supplier(),
                                  nullptr, Display, &kept),
                  confirm ? 0 : 1);
        EXPECT_EQ(out.SamePixels(source), !confirm) << confirm;
    }

    // Selector 7 through the module's entry point as the host binds it.
    HMODULE module = GetModuleHandleA((folder + "\\DIRUDA.8bf").c_str());
    // GetModuleHandleA neither loads a module nor takes a reference. A null here would mean the
    // host had unloaded it, and no FreeLibrary is owed for the handle.
    ASSERT_NE(module, nullptr) << "the host keeps the module loaded after a run";
    auto entry = reinterpret_cast<PIEntryProc>(GetProcAddress(module, "ENTRYPOINT14"));
    ASSERT_NE(entry, nullptr);
    FilterRecord record{};
    intptr_t data = 0;
    // Starts at 0, so the value checked below has to come from the module itself.
    int16_t rc = 0;
    entry(7, &record, &data, &rc);
    EXPECT_EQ(rc, -30100);
}
