// The distortion module through a host written from the published interface: the frame's
// selector dispatch, the parameter handle it makes, the host detection and its dialog,
// the settings file, and a filter run with its dialog answered, in a host that answers at
// once and in one that answers on its next call.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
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

// Diruda through its dialog: a drag on the preview sets the drag and the anchor in per
// mille of the preview, and the run pulls the picture; a drag near an edge is limited to
// half the room left; Reset takes the drag back.
TEST(FilterModule, DirudaDraggedOnThePreview)
{
    qdtest::TempDir dir;
    ModuleCopy mod(dir.path(), "DIRUDA_G.8bf", HostIni(7, pub::FourCC("TEST")));
    pub::EntryFn entry = mod.Entry("ENTRYPOINT1");
    ASSERT_NE(entry, nullptr);
    const Image src = Pattern(90, 60, 3, 2);
    struct Case {
        int fromX, toX;   // from and to, relative to the preview's centre or right edge
        bool reset;
    };
    RECT rc{};
    int drawn = 0;
    auto dragIn = [&](bool nearRight, int toRight, bool reset) {
        return [&, nearRight, toRight, reset](HWND box) {
            HWND preview = GetDlgItem(box, 1006);
            GetClientRect(preview, &rc);
            const int y = rc.bottom / 2;
            const POINT from{nearRight ? rc.right - 10 : rc.right / 2, y};
            const POINT to{nearRight ? rc.right - 2 : rc.right / 2 + toRight, y};
            qdtest::Drag(preview, from, {{(from.x + to.x) / 2, y}, to});
            qdtest::PumpUntilIdle();
            qdtest::Pixels px = qdtest::CaptureClient(preview);
            drawn = int(px.rgb.size());
            if (reset)
                qdtest::PressButton(box, 1021);
            return IDOK;
        };
    };
    {
        TestHost host(src);
        qdtest::ModalAnswerer answerer;
        answerer.Answer(dragIn(false, 30, false));
        EXPECT_EQ(host.Run(entry), 0);
        const int W = rc.right;  // the preview is the picture's width (wider than high)
        EXPECT_EQ(W, 420 + 3);
        EXPECT_EQ(Block(host, 0), 30 * 1000 / (W));
        EXPECT_EQ(Block(host, 2), (W / 2) * 1000 / W);
        EXPECT_EQ(Block(host, 1), 0);
        EXPECT_FALSE(host.output() == src);
        EXPECT_GT(drawn, 0);
    }
    {
        TestHost host(src);
        qdtest::ModalAnswerer answerer;
        answerer.Answer(dragIn(true, 0, false));
        EXPECT_EQ(host.Run(entry), 0);
        const int M = rc.right - 1, A = rc.right - 10;
        EXPECT_EQ(Block(host, 0), ((M - A) / 2) * 1000 / rc.right) << "at most half the room left";
    }
    {
        TestHost host(src);
        qdtest::ModalAnswerer answerer;
        answerer.Answer(dragIn(false, 30, true));
        EXPECT_EQ(host.Run(entry), 0);
        EXPECT_EQ(Block(host, 0), 0);
        EXPECT_EQ(Block(host, 2), 500);
        EXPECT_TRUE(host.output() == src) << "Reset: no distortion";
    }
}

// Warp's dialog: the grid size comes from the settings, numbers outside 1..15 typed into an
// edit change nothing, a control point dragged on the preview moves (at most three
// quarters of a cell), and OK keeps the grid size in the block and the settings.
TEST(FilterModule, WarpGridDialog)
{
    qdtest::TempDir dir;
    ModuleCopy mod(dir.path(), "DIRUDA_H.8bf", HostIni(7, pub::FourCC("TEST")) + "[WARP]\r\nNUMX=3\r\nNUMY=2\r\n");
    pub::EntryFn entry = mod.Entry("ENTRYPOINT2");
    ASSERT_NE(entry, nullptr);
    const Image src = Pattern(90, 60, 3, 4);
    TestHost host(src);
    qdtest::ModalAnswerer answerer;
    int startX = 0, afterTyping[3] = {}, clientW = 0;
    answerer.Answer([&](HWND box) {
        startX = int(SendDlgItemMessageA(box, 1023, TBM_GETPOS, 0, 0));
        SetDlgItemTextA(box, 1019, "16");
        afterTyping[0] = int(SendDlgItemMessageA(box, 1023, TBM_GETPOS, 0, 0));
        SetDlgItemTextA(box, 1019, "0");
        afterTyping[1] = int(SendDlgItemMessageA(box, 1023, TBM_GETPOS, 0, 0));
        SetDlgItemTextA(box, 1019, "4");
        afterTyping[2] = int(SendDlgItemMessageA(box, 1023, TBM_GETPOS, 0, 0));
        HWND grid = GetDlgItem(box, 1006);
        RECT rc;
        GetClientRect(grid, &rc);
        clientW = rc.right;
        // Point (1, 0) of the 4 x 2 grid; then a drag far beyond its reach, which stops at
        // the last place within reach.
        const POINT p{2 * rc.right / 5, rc.bottom / 3};
        qdtest::Drag(grid, p, {{p.x + 5, p.y}, {p.x + 10, p.y}, {p.x + 300, p.y}});
        qdtest::PumpUntilIdle();
        return IDOK;
    });
    EXPECT_EQ(host.Run(entry), 0);
    EXPECT_EQ(startX, 3);
    EXPECT_EQ(afterTyping[0], 3);
    EXPECT_EQ(afterTyping[1], 3);
    EXPECT_EQ(afterTyping[2], 4);
    EXPECT_EQ(Block(host, 514), 4);
    EXPECT_EQ(Block(host, 515), 2);
    EXPECT_EQ(Block(host, 2 * 1), 10 * 1000 / 420) << "point (1, 0), per mille of the preview";
    EXPECT_EQ(Block(host, 0), 0);
    EXPECT_EQ(mod.IniInt("WARP", "NUMX", 0), 4);
    EXPECT_FALSE(host.output() == src);
    EXPECT_GT(clientW, 0);
}

// Every filter opens its dialog and runs on OK; every filter survives a kept block with
// values no dialog allows (each is limited to its range before the run).
TEST(FilterModule, EveryFilterRunsItsDialogAndSurvivesBadBlocks)
{
    const struct {
        const char* entry;
        const char* caption;
        int blockBytes, flag;
    } filters[] = {
        {"ENTRYPOINT1", "Diruda", 24, 5},          {"ENTRYPOINT2", "Warp", 2064, 513},
        {"ENTRYPOINT3", "Pinch", 28, 6},           {"ENTRYPOINT4", "Punch", 28, 6},
        {"ENTRYPOINT5", "Page curl", 28, 6},       {"ENTRYPOINT6", "Random deformations", 28, 6},
        {"ENTRYPOINT7", "Gravity", 28, 6},         {"ENTRYPOINT8", "Wind", 28, 6},
        {"ENTRYPOINT9", "Pixel storm", 28, 6},     {"ENTRYPOINT10", "Whirl", 28, 6},
        {"ENTRYPOINT11", "Wave", 28, 6},           {"ENTRYPOINT12", "Explosions", 28, 6},
        {"ENTRYPOINT13", "Collapses", 28, 6},      {"ENTRYPOINT14", "Perspective", 28, 6},
    };
    qdtest::TempDir dir;
    ModuleCopy mod(dir.path(), "DIRUDA_I.8bf", HostIni(7, pub::FourCC("TEST")));
    const Image src = Pattern(64, 48, 3, 9);
    for (const auto& f : filters) {
        pub::EntryFn entry = mod.Entry(f.entry);
        ASSERT_NE(entry, nullptr) << f.entry;
        TestHost host(src);
        {
            qdtest::ModalAnswerer answerer;
            answerer.Answer(IDOK);
            EXPECT_EQ(host.Run(entry), 0) << f.entry;
            ASSERT_EQ(answerer.shown().size(), 1u) << f.entry;
            EXPECT_EQ(answerer.shown()[0].caption, f.caption) << f.entry;
        }
        // The kept block with wild values and the flag clear: the run goes without a dialog.
        for (int32_t wild : {0x7FFFFFF0, -0x7FFFFFF0, 0}) {
            int32_t* b = static_cast<int32_t*>(host.parameters()->data);
            for (int i = 0; i < f.blockBytes / 4; ++i)
                b[i] = wild;
            b[f.flag] = 0;
            qdtest::ModalAnswerer answerer;
            EXPECT_EQ(host.Run(entry, false), 0) << f.entry << " " << wild;
            EXPECT_TRUE(answerer.shown().empty()) << f.entry;
        }
    }
}

// Random deformations: Erosion has sixteen sizes; choosing it holds the size to 16 and
// relabels the field.
TEST(FilterModule, RandomDeformationsErosionSizes)
{
    qdtest::TempDir dir;
    ModuleCopy mod(dir.path(), "DIRUDA_J.8bf", HostIni(7, pub::FourCC("TEST")) + "[Rnddeformations]\r\nSize=50\r\n");
    TestHost host(Pattern(40, 40, 3));
    qdtest::ModalAnswerer answerer;
    std::string label;
    int size = 0, high = 0;
    answerer.Answer([&](HWND box) {
        SendDlgItemMessageA(box, 1007, CB_SETCURSEL, 1, 0);
        SendMessageA(box, WM_COMMAND, MAKEWPARAM(1007, CBN_SELCHANGE), LPARAM(GetDlgItem(box, 1007)));
        char text[64] = {};
        GetDlgItemTextA(box, 1075, text, sizeof text);
        label = text;
        size = int(SendDlgItemMessageA(box, 1078, TBM_GETPOS, 0, 0));
        high = int(SendDlgItemMessageA(box, 1078, TBM_GETRANGEMAX, 0, 0));
        return IDOK;
    });
    EXPECT_EQ(host.Run(mod.Entry("ENTRYPOINT6")), 0);
    EXPECT_EQ(label, "&Size (1...16):");
    EXPECT_EQ(size, 16);
    EXPECT_EQ(high, 16);
    EXPECT_EQ(Block(host, 1), 16);
    EXPECT_EQ(Block(host, 2), 1);
    EXPECT_EQ(mod.IniInt("Rnddeformations", "Type", -1), 1);
}

// In the host of row 2 the preview comes as the whole filter rectangle in one request and
// is sampled down; in a host without a display procedure the preview shows the placeholder.
TEST(FilterModule, PreviewBuildersAndThePlaceholder)
{
    qdtest::TempDir dir;
    ModuleCopy whole(dir.path(), "DIRUDA_K.8bf",
                     HostIni(2, 0x018E6FDBu) + "[Perspective]\r\nVertical=100\r\nHorizontal=100\r\n");
    const Image src = Pattern(70, 30, 3, 5);
    {
        HostOptions opt;
        opt.hostSig = 0x018E6FDBu;
        TestHost host(src, opt);
        qdtest::ModalAnswerer answerer;
        answerer.Answer(IDOK);
        EXPECT_EQ(host.Run(whole.Entry("ENTRYPOINT14")), 0);
        ASSERT_EQ(host.lastMap.bounds.right, 160);
        const int height = 30 * 160 / 70;
        ASSERT_EQ(host.lastMap.bounds.bottom, height);
        // Preview pixel (j, i) is filter pixel (j W / width, i (H - 1) / height).
        for (int i : {0, 7, height - 1})
            for (int j : {0, 33, 159}) {
                const uint8_t* shown = &host.lastShown[(size_t(i) * 160 + j) * 3];
                const uint8_t* expected = src.Px(j * 70 / 160, i * 29 / height);
                EXPECT_EQ(memcmp(shown, expected, 3), 0) << i << "," << j;
            }
        EXPECT_TRUE(host.output() == src);
    }
    ModuleCopy plain(dir.path(), "DIRUDA_L.8bf", HostIni(7, pub::FourCC("TEST")));
    HostOptions noDisplay;
    noDisplay.display = false;
    TestHost host(src, noDisplay);
    qdtest::ModalAnswerer answerer;
    int colours = 0;
    answerer.Answer([&](HWND box) {
        qdtest::PumpUntilIdle();
        const qdtest::Pixels px = qdtest::CaptureClient(GetDlgItem(box, 1006));
        std::vector<uint32_t> seen;
        for (uint32_t c : px.rgb)
            if (std::find(seen.begin(), seen.end(), c) == seen.end())
                seen.push_back(c);
        colours = int(seen.size());
        return IDCANCEL;
    });
    EXPECT_EQ(host.Run(plain.Entry("ENTRYPOINT14")), 1);
    EXPECT_GE(colours, 2) << "the placeholder text over the preview area";
}

// Every dialog of the module is there in English and in Russian.
TEST(FilterModule, DialogsInEnglishAndRussian)
{
    HMODULE module = LoadLibraryExA((qdtest::BinDir() + "\\DIRUDA.8bf").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    const WORD english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), russian = MAKELANGID(LANG_RUSSIAN, SUBLANG_NEUTRAL);
    for (int id : {140, 142, 163, 165, 166, 167, 170, 171, 172, 173, 174, 175, 176, 177}) {
        EXPECT_NE(FindResourceExA(module, MAKEINTRESOURCEA(5), MAKEINTRESOURCEA(id), english), nullptr) << id;
        EXPECT_NE(FindResourceExA(module, MAKEINTRESOURCEA(5), MAKEINTRESOURCEA(id), russian), nullptr) << id;
    }
    // String blocks (16 strings each) of the module's texts.
    for (int block : {1, 2, 3, 65, 66, 3585})
        EXPECT_NE(FindResourceExA(module, MAKEINTRESOURCEA(6), MAKEINTRESOURCEA(block), russian), nullptr) << block;
    FreeLibrary(module);
}

// A filter rectangle that reaches past the image (a host that passes a selection's bounds
// as they are): every filter of both modules works on the part on the image and ends with
// result 0, leaving every pixel outside that part alone; one wholly off the image changes
// nothing. A filter that looped for ever would meet the abort the host answers after
// `kLimit` progress reports and fail instead.
TEST(FilterModule, EveryFilterEndsOnARectangleReachingPastTheImage)
{
    const int kLimit = 20000;
    const int W = 40, H = 30;
    struct Module {
        const char* file;
        const char* copy;
        int hostRow;  // the module's "Unknown host" row
        std::vector<std::string> entries;
    };
    std::vector<std::string> rubber, art = {"ENTRYPOINT"};
    for (int i = 1; i <= 14; ++i)
        rubber.push_back("ENTRYPOINT" + std::to_string(i));
    for (int i = 1; i <= 16; ++i)
        art.push_back("ENTRYPOINT" + std::to_string(i));
    const Module modules[] = {{"DIRUDA.8bf", "DIRUDA_P.8bf", 7, rubber}, {"ZENBOR.8bf", "ZENBOR_P.8bf", 5, art}};
    struct Place {
        const char* what;
        pub::Rect16 rect;     // top, left, bottom, right
        pub::Rect16 onImage;  // its part on the image
    };
    const Place places[] = {
        {"above and left", {-8, -6, 12, 16}, {0, 0, 12, 16}},
        {"below and right", {14, 22, 44, 52}, {14, 22, 30, 40}},
        {"every side", {-3, -4, 35, 47}, {0, 0, 30, 40}},
        {"wholly below", {34, 2, 50, 20}, {0, 0, 0, 0}},
    };
    const Image src = Pattern(W, H, 3, 4);
    qdtest::TempDir dir;
    for (const Module& m : modules) {
        ModuleCopy mod(dir.path(), m.copy, HostIni(m.hostRow, pub::FourCC("TEST")), m.file);
        ASSERT_TRUE(mod.loaded()) << m.file;
        for (const std::string& name : m.entries) {
            pub::EntryFn entry = mod.Entry(name.c_str());
            ASSERT_NE(entry, nullptr) << m.file << " " << name;
            for (const Place& p : places) {
                SCOPED_TRACE(std::string(m.file) + " " + name + ", " + p.what);
                HostOptions o;
                o.filterRect = p.rect;
                o.abortAtProgress = kLimit;
                TestHost host(src, o);
                qdtest::ModalAnswerer answerer;
                answerer.Answer(IDOK).Answer(IDOK);
                EXPECT_EQ(host.Run(entry), 0);
                EXPECT_LT(host.progressReports, kLimit);
                const pub::Rect16& r = p.onImage;
                int outside = 0;
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x)
                        if (!(y >= r.top && y < r.bottom && x >= r.left && x < r.right))
                            outside += memcmp(host.output().Px(x, y), src.Px(x, y), 3) != 0;
                EXPECT_EQ(outside, 0) << "pixels changed outside the rectangle's part on the image";
            }
        }
    }
}
