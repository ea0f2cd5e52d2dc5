// The art module through a host written from the published interface: every entry point
// with its dialog, settings section and defaults; the entries without a dialog leave the
// parameter block alone; a first run without a block; cancel and abort; a preview that
// leaves the host's output alone; stored settings that would divide by zero; a host that
// delivers late.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "qdtest.h"
#include "testhost.h"

using filtertest::HostOptions;
using filtertest::Image;
using filtertest::ModuleCopy;
using filtertest::Pattern;
using filtertest::TestHost;

namespace {

// Drives the real module through its entry points and checks what it leaves behind: the parameter
// block, the settings file, the dialog's controls and the output image. All tests but the resource
// one load a ModuleCopy with settings of their own in a temporary directory and run it against a
// TestHost. The block is ten 32-bit values whose last one decides whether a run opens the dialog.
// A modal dialog holds up the call that opened it, so a test arms its ModalAnswerer before the run
// and puts checks on the open dialog into the answer callback.
const uint32_t kSig = pub::FourCC("TEST");

// Settings of a module that knows its host (row 5, "Unknown host": the host's requests are
// answered on its next call) or, with `row` 0, a host that advances at once.
std::string Ini(int row = 5, uint32_t sig = kSig, const std::string& more = "")
{
    // The signature is written as a signed number, so one with the top bit set would appear
    // negative. Text in `more` follows the PREVIEW section and therefore has to begin with a
    // section header of its own.
    return "[Host]\r\nHostnum=" + std::to_string(row) + "\r\nHostsign=" + std::to_string(int32_t(sig)) +
           "\r\n[PREVIEW]\r\nSHOW=1\r\n" + more;
}

int32_t* Block(TestHost& host)
{
    // Null as long as the host holds no block. The pointer leads into the block itself, so tests
    // that need the old values copy them and fetch the pointer again after a run.
    return host.parameters() ? static_cast<int32_t*>(host.parameters()->data) : nullptr;
}

// A block of the host's own, as a host keeps one between runs.
void KeepBlock(TestHost& host, std::vector<int32_t> values)
{
    // Short lists are filled up with zeros, which also sets the show-dialog flag at index 9 to 0:
    // {30} would run without a dialog. Ten values of 4 bytes make the 40 bytes below.
    values.resize(10, 0);
    host.parameters() = host.record().handleProcs->newHandle(40);
    memcpy(host.parameters()->data, values.data(), 40);
}

// What one entry point is expected to show and store. An entry with a null caption also has a null
// section and no defaults.
struct Want {
    const char* entry;
    const char* caption;  // null: no dialog
    const char* section;
    // In the order Param1, Param2 and so on, which is both the block's order and the numbering of
    // the keys in the settings section.
    std::vector<int> defaults;
};

const Want kFilters[] = {
    {"ENTRYPOINT", "3D Mosaic parameters", "3DMosaic", {16, 16, 4, 50, 0}},
    {"ENTRYPOINT1", "Automatic brush parameters", "AutoBrush", {10, 50, 4, 45, 25000, 0}},
    {"ENTRYPOINT2", nullptr, nullptr, {}},
    {"ENTRYPOINT3", "Emboss parameters", "Emboss", {0}},
    {"ENTRYPOINT4", "Engrave parameters", "Engrave", {50}},
    {"ENTRYPOINT5", "Facetted glass parameters", "FGlass", {15}},
    {"ENTRYPOINT6", "Graphic pen parameters", "GrPen", {45}},
    {"ENTRYPOINT7", nullptr, nullptr, {}},
    {"ENTRYPOINT8", "Oil paint parameters", "OilPaint", {10, 50, 4, 45, 25000, 0}},
    {"ENTRYPOINT9", "Note paper parameters", "NoteP", {50, 10, 10}},
    {"ENTRYPOINT10", nullptr, nullptr, {}},
    {"ENTRYPOINT11", nullptr, nullptr, {}},
    {"ENTRYPOINT12", nullptr, nullptr, {}},
    {"ENTRYPOINT13", "Relief parameters", "Relief", {50, 10}},
    {"ENTRYPOINT14", "Scatter parameters", "Scat", {10}},
    {"ENTRYPOINT15", "Strokes parameters", "Strokes", {50}},
    {"ENTRYPOINT16", "Buttonize parameters", "Buttonz", {10, 0}},
};

TEST(ArtModule, EveryEntryWithItsDialogSectionAndDefaults)
{
    qdtest::TempDir dir;
    ModuleCopy mod(dir.path(), "ZENBOR_A.8bf", Ini(), "ZENBOR.8bf");
    ASSERT_TRUE(mod.loaded());
    for (const Want& w : kFilters) {
        SCOPED_TRACE(w.entry);
        pub::EntryFn entry = mod.Entry(w.entry);
        ASSERT_NE(entry, nullptr);
        HostOptions opt;
        opt.hostSig = kSig;
        TestHost host(Pattern(64, 48, 3), opt);
        // The parameter call is made on its own first, so the fresh block can be read before a
        // dialog changes it.
        ASSERT_EQ(host.Call(entry, 1), 0);
        int32_t* block = Block(host);
        if (!w.caption) {
            EXPECT_EQ(block, nullptr) << "no dialog, no block";
        } else {
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(host.parameters()->tag, 0x464F544Fu);
            // Values past the listed defaults must be 0: 3D Mosaic lists five, so block[5] and
            // block[6] are checked against 0.
            for (int i = 0; i < 7; ++i)
                EXPECT_EQ(block[i], i < int(w.defaults.size()) ? w.defaults[size_t(i)] : 0) << "Param" << i + 1;
            EXPECT_EQ(block[9], 1) << "show-dialog flag";
        }
        // Set up before the run, which does not return until its dialog has been closed.
        qdtest::ModalAnswerer answerer;
        answerer.Answer(IDOK);
        EXPECT_EQ(host.Run(entry, false), 0);
        if (w.caption) {
            ASSERT_EQ(answerer.shown().size(), 1u);
            EXPECT_EQ(answerer.shown()[0].caption, w.caption);
            // The block is fetched anew because the run may have changed it. With the flag at 0,
            // the next run on this block goes ahead without asking.
            EXPECT_EQ(Block(host)[9], 0) << "cleared by OK";
            // The fallback of -1 tells a missing key from a stored 0, which matters for Emboss,
            // whose default is 0. OK must write the values even though nothing was moved.
            for (size_t i = 0; i < w.defaults.size(); ++i)
                EXPECT_EQ(mod.IniInt(w.section, ("Param" + std::to_string(i + 1)).c_str(), -1), w.defaults[i]);
            EXPECT_GT(host.displays, 0) << "the preview was shown";
        } else {
            EXPECT_TRUE(answerer.shown().empty());
        }
        // Holds for the entries without a dialog too, so a run that returns 0 without painting
        // does not pass.
        EXPECT_FALSE(host.output() == host.source()) << "the filter changed the image";
    }
}

TEST(ArtModule, EntriesWithoutADialogLeaveTheBlockAlone)
{
    qdtest::TempDir dir;
    ModuleCopy mod(dir.path(), "ZENBOR_B.8bf", Ini(), "ZENBOR.8bf");
    for (const char* name : {"ENTRYPOINT2", "ENTRYPOINT7", "ENTRYPOINT10", "ENTRYPOINT11", "ENTRYPOINT12"}) {
        SCOPED_TRACE(name);
        HostOptions opt;
        opt.hostSig = kSig;
        TestHost host(Pattern(20, 16, 3), opt);
        // The 7 and the flag of 1 are values a module could be tempted to act on or clear. No
        // answerer is armed, as the set flag must not open a dialog here.
        KeepBlock(host, {7, 0, 0, 0, 0, 0, 0, 0, 0, 1});
        pub::Handle* kept = host.parameters();
        // A copy of the ten values, since Block points into the live memory that the run could
        // alter.
        std::vector<int32_t> before(Block(host), Block(host) + 10);
        EXPECT_EQ(host.Run(mod.Entry(name), true), 0);
        // The handle is compared as well as the contents, so swapping in a new block with equal
        // values also fails.
        EXPECT_EQ(host.parameters(), kept);
        EXPECT_EQ(std::vector<int32_t>(Block(host), Block(host) + 10), before);
    }
}

TEST(ArtModule, ARunWithoutABlockIsAFirstRun)
{
    qdtest::TempDir dir;
    ModuleCopy mod(dir.path(), "ZENBOR_C.8bf", Ini(), "ZENBOR.8bf");
    HostOptions opt;
    opt.hostSig = kSig;
    // No KeepBlock and no parameter call: the run itself has to create the block, fill in the
    // defaults and open the dialog.
    TestHost host(Pattern(30, 20, 3), opt);
    qdtest::ModalAnswerer answerer;
    answerer.Answer([](HWND box) {
        // 15 is the default of "FGlass" in kFilters; the same number must end up in the block
        // after OK.
        EXPECT_EQ(SendDlgItemMessageA(box, 1001, TBM_GETPOS, 0, 0), 15) << "the default size";
        return IDOK;
    });
    EXPECT_EQ(host.Run(mod.Entry("ENTRYPOINT5"), false), 0);
    EXPECT_EQ(answerer.shown().size(), 1u);
    ASSERT_NE(Block(host), nullptr);
    EXPECT_EQ(Block(host)[0], 15);
}

TEST(ArtModule, CancelAndAbortEndWithMinus128)
{
    qdtest::TempDir dir;
    ModuleCopy mod(dir.path(), "ZENBOR_D.8bf", Ini(), "ZENBOR.8bf");
    {
        HostOptions opt;
        opt.hostSig = kSig;
        TestHost host(Pattern(30, 20, 3), opt);
        qdtest::ModalAnswerer answerer;
        answerer.Answer(IDCANCEL);
        EXPECT_EQ(host.Run(mod.Entry("ENTRYPOINT3"), true), -128);
        // Cancelling must leave the image untouched, not merely return the code.
        EXPECT_TRUE(host.output() == host.source());
    }
    // An abort during the run: Emboss with a kept block (no dialog), and Oil paint.
    for (const char* name : {"ENTRYPOINT3", "ENTRYPOINT8"}) {
        HostOptions opt;
        opt.hostSig = kSig;
        // The abort is tied to progress, so it strikes after the filter has started working and
        // not at its first call.
        opt.abortAtProgress = 3;
        TestHost host(Pattern(60, 40, 3), opt);
        // One block serves both entries: Emboss has a single parameter and Oil paint six. The
        // closing 0 keeps the dialog away, so -128 can't come from a cancelled dialog.
        KeepBlock(host, {30, 50, 4, 45, 25000, 0, 0, 10, 10, 0});
        EXPECT_EQ(host.Run(mod.Entry(name), false), -128) << name;
    }
}

TEST(ArtModule, ThePreviewLeavesTheHostsOutputAlone)
{
    qdtest::TempDir dir;
    // Row 0 stands for a host that advances at once, so the rows asked for are in the record while
    // the dialog is still open.
    ModuleCopy mod(dir.path(), "ZENBOR_E.8bf", Ini(0, pub::FourCC("8BIM")), "ZENBOR.8bf");
    HostOptions opt;
    opt.hostSig = pub::FourCC("8BIM");
    const Image source = Pattern(240, 200, 3);
    TestHost host(source, opt);
    // The closing 1 opens the dialog although the host already has a block.
    KeepBlock(host, {6, 50, 4, 45, 25000, 0, 0, 10, 10, 1});
    // Set at the end of the callback. If the dialog is not shown, or there is no output tile, it
    // stays false and the last check fails.
    bool checked = false;
    qdtest::ModalAnswerer answerer;
    answerer.Answer([&](HWND box) {
        // RDW_UPDATENOW paints before the call returns, so the preview has been drawn when the
        // checks below read it.
        RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        // The crop of the preview is out (the middle 180 x 180); its output tile still
        // holds the starting pixels although the preview shows painted ones.
        pub::Record& r = host.record();
        // The crop is centred: (240 - 180) / 2 = 30 columns from the left and (200 - 180) / 2 = 10
        // rows from the top.
        EXPECT_EQ(r.outRect.left, 30);
        EXPECT_EQ(r.outRect.top, 10);
        EXPECT_EQ(r.outRect.right - r.outRect.left, 180);
        const auto* out = static_cast<const uint8_t*>(r.outData);
        if (!out)
            return IDOK;
        // Compared row by row because the tile's rows may be longer than the 180 * 3 = 540 bytes
        // of pixels. The loop stops at the first row that differs.
        bool same = true;
        for (int y = 0; y < 180 && same; ++y)
            same = memcmp(out + y * r.outRowBytes, source.Px(30, 10 + y), 180 * 3) == 0;
        EXPECT_TRUE(same);
        EXPECT_GT(host.displays, 0);
        // The crop's top row, 540 bytes. It is enough that this row of the shown preview differs
        // from the source.
        const std::vector<uint8_t> crop(source.Px(30, 10), source.Px(30, 10) + 180 * 3);
        EXPECT_NE(std::vector<uint8_t>(host.lastShown.begin(), host.lastShown.begin() + 180 * 3), crop)
            << "the preview shows the brush";
        checked = true;
        return IDOK;
    });
    EXPECT_EQ(host.Run(mod.Entry("ENTRYPOINT1"), false), 0);
    EXPECT_TRUE(checked);
}

TEST(ArtModule, StoredSettingsOutOfRangeAreLimited)
{
    // A tile height of 0 in the settings file, and zeros in a block the host kept.
    qdtest::TempDir dir;
    // Param1 and Param2 lie below what the dialog accepts and Param3 above it; Param4 and Param5
    // are not in the file.
    ModuleCopy mod(dir.path(), "ZENBOR_F.8bf", Ini(5, kSig, "[3DMosaic]\r\nParam1=0\r\nParam2=0\r\nParam3=99\r\n"),
                   "ZENBOR.8bf");
    {
        HostOptions opt;
        opt.hostSig = kSig;
        TestHost host(Pattern(40, 30, 3), opt);
        qdtest::ModalAnswerer answerer;
        answerer.Answer([](HWND box) {
            // The sliders must stand at limited values, 2 and 8, although the file holds 0 and 99.
            EXPECT_EQ(SendDlgItemMessageA(box, 1002, TBM_GETPOS, 0, 0), 2);
            EXPECT_EQ(SendDlgItemMessageA(box, 1004, TBM_GETPOS, 0, 0), 8);
            return IDOK;
        });
        EXPECT_EQ(host.Run(mod.Entry("ENTRYPOINT"), true), 0);
        // OK writes the limited value back, so the 0 in the file is replaced by 2.
        EXPECT_EQ(mod.IniInt("3DMosaic", "Param2", -1), 2);
    }
    {
        HostOptions opt;
        opt.hostSig = kSig;
        TestHost host(Pattern(40, 30, 3), opt);
        // With the flag at 0 no dialog opens, so the limits have to be applied on this path as
        // well and not just by the sliders.
        KeepBlock(host, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        EXPECT_EQ(host.Run(mod.Entry("ENTRYPOINT"), false), 0);
        EXPECT_FALSE(host.output() == host.source());
    }
}

TEST(ArtModule, LateHostGivesTheSameImage)
{
    // Row 5 never calls the host's advanceState (rows come with the next Continue); row 0
    // uses it. Relief (a centred window) and Strokes (the previous output row).
    for (const char* name : {"ENTRYPOINT13", "ENTRYPOINT15", "ENTRYPOINT7"}) {
        SCOPED_TRACE(name);
        qdtest::TempDir dir;
        // Two copies under different names, so each can have its own host row in its settings
        // while both live in one directory.
        ModuleCopy late(dir.path(), "ZENBOR_G.8bf", Ini(5), "ZENBOR.8bf");
        ModuleCopy now(dir.path(), "ZENBOR_H.8bf", Ini(0, pub::FourCC("8BIM")), "ZENBOR.8bf");
        HostOptions a, b;
        a.hostSig = kSig;
        // This host offers no advanceState, so the run can finish only if the module returns and
        // waits for the next Continue.
        a.advanceState = false;
        b.hostSig = pub::FourCC("8BIM");
        TestHost h1(Pattern(33, 21, 3), a), h2(Pattern(33, 21, 3), b);
        // The same values serve all three entries: Relief takes 60 and 5, Strokes only 60, and
        // ENTRYPOINT7 has no parameters. The flag of 0 keeps dialogs out of the count of Continue
        // calls.
        KeepBlock(h1, {60, 5, 0, 0, 0, 0, 0, 10, 10, 0});
        KeepBlock(h2, {60, 5, 0, 0, 0, 0, 0, 10, 10, 0});
        EXPECT_EQ(h1.Run(late.Entry(name), false), 0);
        EXPECT_EQ(h2.Run(now.Entry(name), false), 0);
        EXPECT_TRUE(h1.output() == h2.output());
        // The image is 21 rows high, so one row per call needs at least 21 calls.
        EXPECT_GE(h1.continues, 21) << "one row per Continue";
        EXPECT_EQ(h1.advances, 0);
        // Shows that the second module really took the other path; otherwise equal images would
        // prove nothing about late delivery.
        EXPECT_GT(h2.advances, 0);
    }
}

RECT PlaceOf(HWND box, int id)
{
    RECT r{};
    GetWindowRect(GetDlgItem(box, id), &r);
    // Turns screen coordinates into the dialog's client coordinates, so places can be compared
    // wherever the dialog stands. The RECT is passed as its two corner points, hence the count of
    // 2.
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&r), 2);
    return r;
}
bool Shown(HWND box, int id)
{
    // IsWindowVisible also looks at the parents, so this is true only while the dialog itself is
    // visible.
    return IsWindowVisible(GetDlgItem(box, id)) != FALSE;
}

TEST(ArtModule, BrushDialogFollowsTheKindOfBrush)
{
    qdtest::TempDir dir;
    ModuleCopy mod(dir.path(), "ZENBOR_J.8bf", Ini(), "ZENBOR.8bf");
    HostOptions opt;
    opt.hostSig = kSig;
    TestHost host(Pattern(90, 70, 3), opt);
    qdtest::ModalAnswerer answerer;
    answerer.Answer([](HWND box) {
        // Taken before any command is sent; the later checks compare against these starting
        // places.
        const RECT aspect = PlaceOf(box, 1002), angle = PlaceOf(box, 1006);
        EXPECT_TRUE(Shown(box, 1002));
        EXPECT_TRUE(Shown(box, 1004));
        RECT picker = PlaceOf(box, 1007);
        EXPECT_EQ(picker.right - picker.left, 33);
        EXPECT_EQ(picker.bottom - picker.top, 33);
        // A bitmap brush from the menu: aspect and edge go, the angle group takes the
        // aspect group's place.
        SendMessageA(box, WM_COMMAND, 25009, 0);
        EXPECT_FALSE(Shown(box, 1002));
        EXPECT_FALSE(Shown(box, 1008));
        EXPECT_FALSE(Shown(box, 1004));
        EXPECT_TRUE(Shown(box, 1006));
        EXPECT_EQ(PlaceOf(box, 1006).top, aspect.top);
        // Automatic angle hides the angle group.
        SendDlgItemMessageA(box, 1032, BM_CLICK, 0, 0);
        EXPECT_FALSE(Shown(box, 1006));
        EXPECT_FALSE(Shown(box, 1011));
        // Back to a generated brush: aspect and edge again, the angle group in its place.
        SendMessageA(box, WM_COMMAND, 25001, 0);
        EXPECT_TRUE(Shown(box, 1002));
        // The place can be checked although automatic angle is still ticked, since GetWindowRect
        // works on hidden windows too.
        EXPECT_EQ(PlaceOf(box, 1006).top, angle.top);
        // The last brush chosen is the one OK must store: Param5 holds the menu command's number,
        // 25008. Param6 becomes 1 through the click on automatic angle.
        SendMessageA(box, WM_COMMAND, 25008, 0);
        return IDOK;
    });
    EXPECT_EQ(host.Run(mod.Entry("ENTRYPOINT8"), true), 0);
    EXPECT_EQ(mod.IniInt("OilPaint", "Param5", 0), 25008);
    EXPECT_EQ(mod.IniInt("OilPaint", "Param6", 0), 1);
    // Both brushes have the same parameters and defaults, so a mix-up of sections would show here.
    // The fallback 0 means the key was not written; a stored default would read 25000.
    EXPECT_EQ(mod.IniInt("AutoBrush", "Param5", 0), 0) << "each filter keeps its own section";
    EXPECT_FALSE(host.output() == host.source());
}

TEST(ArtModule, PenPickerFollowsTheSlider)
{
    qdtest::TempDir dir;
    ModuleCopy mod(dir.path(), "ZENBOR_K.8bf", Ini(), "ZENBOR.8bf");
    HostOptions opt;
    opt.hostSig = kSig;
    TestHost host(Pattern(40, 30, 3), opt);
    qdtest::ModalAnswerer answerer;
    answerer.Answer([](HWND box) {
        HWND picker = GetDlgItem(box, 1022);
        // The picker keeps its angle in its extra window bytes at offset 4; 45 is the default of
        // "GrPen".
        EXPECT_EQ(GetWindowLongA(picker, 4), 45);
        SendDlgItemMessageA(box, 1001, TBM_SETPOS, TRUE, 120);
        // TBM_SETPOS moves the thumb without telling the parent, so the scroll message that a
        // user's drag would cause is sent by hand, with the position in its high word.
        SendMessageA(box, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 120), LPARAM(GetDlgItem(box, 1001)));
        EXPECT_EQ(GetWindowLongA(picker, 4), 120);
        char label[16] = {};
        GetDlgItemTextA(box, 1010, label, sizeof label);
        EXPECT_STREQ(label, "120");
        return IDOK;
    });
    EXPECT_EQ(host.Run(mod.Entry("ENTRYPOINT6"), true), 0);
    EXPECT_EQ(mod.IniInt("GrPen", "Param1", 0), 120);
}

TEST(ArtModule, DialogsAndStringsInEnglishAndRussian)
{
    // Loaded as a data file: the resources can be read but no code of the module runs.
    HMODULE res = LoadLibraryExA((qdtest::BinDir() + "\\ZENBOR.8bf").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(res, nullptr);
    for (WORD lang : {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), MAKELANGID(LANG_RUSSIAN, SUBLANG_NEUTRAL)}) {
        // Type 5 is RT_DIALOG; type 6, used further down, is RT_STRING.
        for (int id : {140, 142, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154})
            EXPECT_NE(FindResourceExA(res, MAKEINTRESOURCEA(5), MAKEINTRESOURCEA(id), lang), nullptr)
                << "dialog " << id << " language " << lang;
        // String blocks 1 (string 1, Oil paint's title) and 2 (strings 16 to 18, the frame's).
        for (int block : {1, 2})
            EXPECT_NE(FindResourceExA(res, MAKEINTRESOURCEA(6), MAKEINTRESOURCEA(block), lang), nullptr)
                << "strings " << block << " language " << lang;
    }
    FreeLibrary(res);
}

TEST(ArtModule, AboutOfTheFirstEntryShowsTheAboutBox)
{
    qdtest::TempDir dir;
    ModuleCopy mod(dir.path(), "ZENBOR_I.8bf", Ini(), "ZENBOR.8bf");
    TestHost host(Pattern(8, 8, 3));
    qdtest::ModalAnswerer answerer;
    answerer.Answer(IDOK);
    // Selector 0 is the about call. It needs neither a parameter block nor a host signature.
    host.Call(mod.Entry("ENTRYPOINT"), 0);
    ASSERT_EQ(answerer.shown().size(), 1u);
    EXPECT_NE(answerer.shown()[0].text.find("Vellura Plug-in v.1.1"), std::string::npos);
    EXPECT_EQ(host.Call(mod.Entry("ENTRYPOINT3"), 0), 0);
    // The list of shown dialogs keeps growing across calls, so a count that is still 1 means the
    // second call opened none.
    EXPECT_EQ(answerer.shown().size(), 1u) << "other entries show nothing";
}

}  // namespace
