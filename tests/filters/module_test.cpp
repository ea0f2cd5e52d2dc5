// The distortion module through a host written from the published interface: the frame's
// selector dispatch, the parameter handle it makes, the host detection and its dialog,
// the settings file, and a filter run with its dialog answered, in a host that answers at
// once and in one that answers on its next call.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "qdtest.h"
#include "testhost.h"

using filtertest::HostOptions;
using filtertest::Image;
using filtertest::ModuleCopy;
using filtertest::Pattern;
using filtertest::TestHost;

namespace {

std::string HostIni(int row, uint32_t sig)
{
    return "[Host]\r\nHostnum=" + std::to_string(row) + "\r\nHostsign=" + std::to_string(int32_t(sig)) + "\r\n";
}

std::string ComboText(HWND combo, int i)
{
    char text[128] = {};
    SendMessageA(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
    return text;
}

int Block(TestHost& host, int i)
{
    return static_cast<int32_t*>(host.parameters()->data)[i];
}

}  // namespace

TEST(FilterModule, SelectorsAndTheParameterHandle)
{
    qdtest::TempDir dir;
    ModuleCopy mod(dir.path(), "DIRUDA_A.8bf", HostIni(7, pub::FourCC("TEST")));
    ASSERT_TRUE(mod.loaded());
    pub::EntryFn entry = mod.Entry("ENTRYPOINT14");
    ASSERT_NE(entry, nullptr);
    TestHost host(Pattern(8, 8, 3));

    EXPECT_EQ(host.Call(entry, 7), -30100);
    EXPECT_EQ(host.Call(entry, -1), -30100);
    // About of an entry other than the first does nothing and answers 0, not the last result.
    EXPECT_EQ(host.Call(entry, 0), 0);

    // Parameters on a null handle: the module's own {data, tag} block of 28 bytes.
    ASSERT_EQ(host.parameters(), nullptr);
    EXPECT_EQ(host.Call(entry, 1), 0);
    pub::Handle* h = host.parameters();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->tag, 0x464F544Fu);
    EXPECT_EQ(memcmp(&h->tag, "OTOF", 4), 0);
    ASSERT_NE(h->data, nullptr);
    EXPECT_GE(GlobalSize(GlobalHandle(h->data)), SIZE_T(28));
    EXPECT_EQ(Block(host, 6), 1) << "show-dialog flag";
    EXPECT_EQ(Block(host, 0), 0) << "a new block is zero-filled";

    // On a handle that is there only the flag is set; the values stay.
    static_cast<int32_t*>(h->data)[0] = 123;
    static_cast<int32_t*>(h->data)[6] = 0;
    EXPECT_EQ(host.Call(entry, 1), 0);
    EXPECT_EQ(host.parameters(), h);
    EXPECT_EQ(Block(host, 0), 123);
    EXPECT_EQ(Block(host, 6), 1);
}

// The first run asks for the host and stores the choice; the same host is not asked again;
// another host is told about first.
TEST(FilterModule, HostDetectionAndTheSettingsFile)
{
    qdtest::TempDir dir;
    ModuleCopy mod(dir.path(), "DIRUDA_B.8bf");
    ASSERT_TRUE(mod.loaded());
    pub::EntryFn entry = mod.Entry("ENTRYPOINT14");
    HostOptions opt;
    opt.hostSig = pub::FourCC("TEST");
    TestHost host(Pattern(8, 8, 3), opt);
    ASSERT_EQ(host.Call(entry, 1), 0);
    {
        qdtest::ModalAnswerer answerer;
        std::vector<std::string> names;
        int preselected = -1;
        answerer.Answer([&](HWND box) {
            HWND combo = GetDlgItem(box, 1014);
            for (int i = 0; i < int(SendMessageA(combo, CB_GETCOUNT, 0, 0)); ++i)
                names.push_back(ComboText(combo, i));
            preselected = int(SendMessageA(combo, CB_GETCURSEL, 0, 0));
            SendMessageA(combo, CB_SETCURSEL, 5, 0);
            return IDOK;
        });
        EXPECT_EQ(host.Call(entry, 2), 0);
        ASSERT_EQ(answerer.shown().size(), 1u);
        EXPECT_EQ(answerer.shown()[0].caption, "Host application selection");
        ASSERT_EQ(names.size(), 8u);
        EXPECT_EQ(names[0], "Adobe Photoshop v.3.05");
        EXPECT_EQ(names[2], "Corel PHOTO-PAINT v.6.0");
        EXPECT_EQ(names[7], "Unknown host");
        EXPECT_EQ(preselected, 7) << "an unknown signature preselects the last row";
    }
    EXPECT_EQ(mod.IniInt("Host", "Hostnum", -1), 5);
    EXPECT_EQ(mod.IniInt("Host", "Hostsign", 0), int(pub::FourCC("TEST")));
    EXPECT_EQ(host.record().bufferSpace, 0);
    {
        qdtest::ModalAnswerer answerer;
        EXPECT_EQ(host.Call(entry, 2), 0);
        EXPECT_TRUE(answerer.shown().empty()) << "the same host is not asked again";
    }
    // Another host: the change box, then the dialog with that host's row ('8BIM' -> row 0).
    host.record().hostSig = pub::FourCC("8BIM");
    {
        qdtest::ModalAnswerer answerer;
        int preselected = -1;
        answerer.Answer(IDOK).Answer([&](HWND box) {
            preselected = int(SendDlgItemMessageA(box, 1014, CB_GETCURSEL, 0, 0));
            return IDOK;
        });
        EXPECT_EQ(host.Call(entry, 2), 0);
        ASSERT_EQ(answerer.shown().size(), 2u);
        EXPECT_EQ(answerer.shown()[0].text, "Host application was changed!");
        EXPECT_EQ(answerer.shown()[0].caption, "Dadude Dodu-re d.1.1");
        EXPECT_EQ(preselected, 0);
    }
    EXPECT_EQ(mod.IniInt("Host", "Hostnum", -1), 0);
    EXPECT_EQ(mod.IniInt("Host", "Hostsign", 0), int(pub::FourCC("8BIM")));
}

// Perspective with both settings 100 copies the image exactly, in a host that answers at
// once (row 0) and in one that answers on its next call (row 7); the dialog's preview is
// shown through the host's display procedure.
TEST(FilterModule, PerspectiveRunThroughTheDialog)
{
    for (bool advance : {true, false}) {
        qdtest::TempDir dir;
        const std::string name = advance ? "DIRUDA_C.8bf" : "DIRUDA_D.8bf";
        const uint32_t sig = advance ? pub::FourCC("8BIM") : pub::FourCC("TEST");
        ModuleCopy mod(dir.path(), name,
                       HostIni(advance ? 0 : 7, sig) + "[Perspective]\r\nVertical=100\r\nHorizontal=100\r\n");
        ASSERT_TRUE(mod.loaded());
        HostOptions opt;
        opt.hostSig = sig;
        opt.advanceState = advance;
        const Image src = Pattern(37, 23, 3, 1);
        TestHost host(src, opt);
        qdtest::ModalAnswerer answerer;
        std::string caption;
        answerer.Answer([&](HWND box) {
            char text[64] = {};
            GetWindowTextA(box, text, sizeof text);
            caption = text;
            EXPECT_EQ(GetDlgItemInt(box, 1019, nullptr, TRUE), 0u);
            EXPECT_EQ(SendDlgItemMessageA(box, 1017, TBM_GETPOS, 0, 0), 100);
            return IDOK;
        });
        EXPECT_EQ(host.Run(mod.Entry("ENTRYPOINT14")), 0) << advance;
        EXPECT_EQ(caption, "Perspective");
        EXPECT_TRUE(host.output() == src) << advance;
        EXPECT_GT(host.displays, 0);
        // The preview: 160 pixels wide, rows of the down-sampled picture.
        EXPECT_EQ(host.lastMap.bounds.right, 160);
        EXPECT_EQ(host.lastMap.bounds.bottom, 23 * 160 / 37);
        EXPECT_EQ(host.lastMap.colBytes, 3);
        ASSERT_FALSE(host.lastShown.empty());
        EXPECT_EQ(host.lastShown[0], src.Px(0, 0)[0]);
        EXPECT_EQ(Block(host, 6), 0) << "the confirmed dialog clears the flag";
        if (!advance) {
            EXPECT_GT(host.continues, 23) << "each preview row arrives on its own call";
        }
    }
}

TEST(FilterModule, CancelLeavesTheImageAndAnswersOne)
{
    qdtest::TempDir dir;
    ModuleCopy mod(dir.path(), "DIRUDA_E.8bf", HostIni(7, pub::FourCC("TEST")) + "[Perspective]\r\nVertical=150\r\n");
    const Image src = Pattern(20, 20, 3);
    TestHost host(src);
    qdtest::ModalAnswerer answerer;
    answerer.Answer(IDCANCEL);
    EXPECT_EQ(host.Run(mod.Entry("ENTRYPOINT14")), 1);
    EXPECT_TRUE(host.output() == src);
    EXPECT_EQ(host.selectors.back(), 5) << "Finish follows";
}

// A host that never calls Parameters (and keeps no block) gets a first run: defaults and
// the dialog; a run with the flag cleared and stored values shows no dialog.
TEST(FilterModule, NoParameterBlockRunsAsAFirstRun)
{
    qdtest::TempDir dir;
    ModuleCopy mod(dir.path(), "DIRUDA_F.8bf", HostIni(7, pub::FourCC("TEST")));
    const Image src = Pattern(30, 30, 1);
    TestHost host(src);
    {
        qdtest::ModalAnswerer answerer;
        answerer.Answer(IDOK);
        EXPECT_EQ(host.Run(mod.Entry("ENTRYPOINT14"), false), 0);
        ASSERT_EQ(answerer.shown().size(), 1u);
        EXPECT_EQ(answerer.shown()[0].caption, "Perspective");
    }
    EXPECT_TRUE(host.output() == src) << "defaults 100/100";
    // The kept block with the flag clear and a stored setting out of range: no dialog, and
    // the value is limited to the slider's range (1..199) before the run.
    static_cast<int32_t*>(host.parameters()->data)[0] = 5000;
    {
        qdtest::ModalAnswerer answerer;
        EXPECT_EQ(host.Run(mod.Entry("ENTRYPOINT14"), false), 0);
        EXPECT_TRUE(answerer.shown().empty());
    }
    EXPECT_EQ(Block(host, 0), 199);
    EXPECT_FALSE(host.output() == src);
}
