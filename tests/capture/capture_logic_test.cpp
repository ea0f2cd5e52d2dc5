// The hook library's and the capture program's rules without windows: hot-key matching,
// which key messages count, the band's label, the 16-bit halves of a picked area, the
// capture bitmap's layout and file header, the numbering of capture files and the
// stored settings' ranges.
#include <gtest/gtest.h>

#include <set>

#include "capture_core.h"
#include "pick_logic.h"

namespace {

using hestra::Band;
using hestra::HotKey;
using hestra::Modifiers;

TEST(HotKeyMatcher, RequiredModifiersMustBeDownAndOthersAreNotLookedAt)
{
    const unsigned F11 = 0x7A, F12 = 0x7B, F1 = 0x70;
    struct Case {
        HotKey key;
        Modifiers down;
        unsigned vk;
        bool fires;
    } cases[] = {
        {{false, false, true, 10}, {true, false, false}, F11, true},    // Ctrl+F11
        {{false, false, true, 10}, {false, false, false}, F11, false},  // Ctrl missing
        {{false, false, true, 10}, {true, true, true}, F11, true},      // extra Shift and Alt still match
        {{false, false, true, 10}, {true, false, false}, F12, false},   // another key
        {{false, false, false, 0}, {false, false, false}, F1, true},    // F1 alone
        {{false, false, false, 11}, {false, true, false}, F12, true},   // nothing required
        {{true, true, true, 10}, {true, true, false}, F11, false},      // Alt missing
        {{true, true, true, 10}, {true, false, true}, F11, false},      // Shift missing
        {{true, true, true, 10}, {true, true, true}, F11, true},
        {{true, false, false, 3}, {false, false, true}, 0x73, true},    // Alt+F4
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fires, hestra::HotKeyMatches(c.key, c.down, c.vk))
            << "alt " << c.key.alt << " shift " << c.key.shift << " ctrl " << c.key.ctrl << " index "
            << c.key.keyIndex << " vk " << c.vk;
}

TEST(HotKeyMatcher, KeyUpsAreIgnored)
{
    // The 9x hook: bit 31 of the keystroke flags set is a release.
    EXPECT_TRUE(hestra::KeystrokeIsDown(0x00570001));
    EXPECT_TRUE(hestra::KeystrokeIsDown(0x40570001));   // auto-repeat counts again
    EXPECT_FALSE(hestra::KeystrokeIsDown(0xC0570001));
    // The low-level hook: the two key-up messages are skipped, every other one counts.
    EXPECT_TRUE(hestra::LowLevelMessageCounts(0x100));   // WM_KEYDOWN
    EXPECT_TRUE(hestra::LowLevelMessageCounts(0x104));   // WM_SYSKEYDOWN
    EXPECT_FALSE(hestra::LowLevelMessageCounts(0x101));  // WM_KEYUP
    EXPECT_FALSE(hestra::LowLevelMessageCounts(0x105));  // WM_SYSKEYUP
}

TEST(MouseEvents, ClientAndNonClientMessagesCountAlike)
{
    using hestra::MouseEvent;
    struct Case {
        unsigned message;
        MouseEvent event;
    } cases[] = {{0x201, MouseEvent::ButtonDown}, {0xA1, MouseEvent::ButtonDown}, {0x202, MouseEvent::ButtonUp},
                 {0xA2, MouseEvent::ButtonUp},    {0x200, MouseEvent::Move},       {0xA0, MouseEvent::Move},
                 {0x204, MouseEvent::Other},      {0x20A, MouseEvent::Other}};
    for (const Case& c : cases)
        EXPECT_EQ(int(c.event), int(hestra::ClassifyMouse(c.message))) << std::hex << c.message;
}

TEST(BandLabel, OrderedWithTheReversedPairMovedOnePixelAndCentred)
{
    struct Case {
        Band drawn;
        Band label;
        const char* text;
        int x, y;   // origin of a 20x10 label
    } cases[] = {
        {{10, 20, 110, 70}, {10, 20, 110, 70}, "100x50", 50, 40},     // drawn down and right
        {{110, 70, 10, 20}, {9, 19, 109, 69}, "100x50", 49, 39},      // up and left: both shift
        {{110, 20, 10, 70}, {9, 20, 109, 70}, "100x50", 49, 40},      // left only
        {{10, 70, 110, 20}, {10, 19, 110, 69}, "100x50", 50, 39},     // up only
        {{5, 5, 5, 5}, {5, 5, 5, 5}, "0x0", -5, 0},                   // nothing dragged yet
        {{0, 0, 15, 7}, {0, 0, 15, 7}, "15x7", -2, -1},               // label wider than the band
    };
    for (const Case& c : cases) {
        Band got = hestra::LabelBand(c.drawn);
        EXPECT_TRUE(got == c.label) << got.left << "," << got.top << "," << got.right << "," << got.bottom;
        EXPECT_EQ(c.text, hestra::LabelText(got));
        int x = 0, y = 0;
        hestra::LabelOrigin(got, 20, 10, &x, &y);
        EXPECT_EQ(c.x, x) << c.text;
        EXPECT_EQ(c.y, y) << c.text;
    }
}

TEST(PickedArea, HalvesTravelIn16BitsAndComeBackSigned)
{
    EXPECT_EQ(0x00140010u, hestra::PackPair(16, 20));
    EXPECT_EQ(0xFFFBFFE2u, hestra::PackPair(-30, -5));
    struct Case {
        int left, top, right, bottom;
        olvex::Area area;
    } cases[] = {
        {10, 20, 110, 70, {10, 20, 110, 70}},
        {110, 70, 10, 20, {10, 20, 110, 70}},           // dragged up and left: put in order
        {-300, -40, -10, 60, {-300, -40, -10, 60}},     // a screen left of and above the primary
        {-10, 60, -300, -40, {-300, -40, -10, 60}},
        {32767, 0, -32768, 5, {-32768, 0, 32767, 5}},
    };
    for (const Case& c : cases) {
        olvex::Area a = olvex::AreaFromPick(hestra::PackPair(c.left, c.top), hestra::PackPair(c.right, c.bottom));
        EXPECT_EQ(c.area.left, a.left) << c.left;
        EXPECT_EQ(c.area.top, a.top) << c.top;
        EXPECT_EQ(c.area.right, a.right) << c.right;
        EXPECT_EQ(c.area.bottom, a.bottom) << c.bottom;
    }
    EXPECT_TRUE(olvex::AreaFromPick(hestra::PackPair(5, 5), hestra::PackPair(5, 90)).Empty());
    EXPECT_TRUE(olvex::AreaFromPick(0, 0).Empty());   // a click without a drag in a fresh record
    EXPECT_FALSE(olvex::AreaFromPick(hestra::PackPair(5, 5), hestra::PackPair(6, 6)).Empty());
}

TEST(CaptureBitmap, DepthRowsTableAndFileHeader)
{
    EXPECT_EQ(24, olvex::CaptureDepth(32));
    EXPECT_EQ(24, olvex::CaptureDepth(16));
    EXPECT_EQ(24, olvex::CaptureDepth(15));
    EXPECT_EQ(24, olvex::CaptureDepth(24));
    EXPECT_EQ(8, olvex::CaptureDepth(8));
    EXPECT_EQ(4, olvex::CaptureDepth(4));
    struct Case {
        int w, h, displayBits;
        uint32_t row, table, image, block, fileSize, bitsOffset;
    } cases[] = {
        {1280, 1024, 32, 3840, 0, 3840 * 1024, 40 + 3840 * 1024, 54 + 3840 * 1024, 54},
        {101, 3, 16, 304, 0, 912, 952, 966, 54},           // 303 bytes of pixels padded to 304
        {101, 3, 8, 104, 1024, 312, 1376, 1390, 1078},     // 256-entry colour table
        {7, 2, 1, 4, 8, 8, 56, 70, 62},
        {9, 1, 4, 8, 64, 8, 112, 126, 118},
    };
    for (const Case& c : cases) {
        olvex::CaptureLayout l;
        ASSERT_TRUE(olvex::MakeCaptureLayout(c.w, c.h, c.displayBits, &l)) << c.w;
        EXPECT_EQ(c.row, l.rowSize) << c.w << "x" << c.h << "x" << c.displayBits;
        EXPECT_EQ(c.table, l.tableSize) << c.displayBits;
        EXPECT_EQ(c.image, l.imageSize);
        EXPECT_EQ(c.block, l.blockSize);
        EXPECT_EQ(c.fileSize, l.FileSize());
        EXPECT_EQ(c.bitsOffset, l.BitsOffset());
    }
    olvex::CaptureLayout l;
    EXPECT_FALSE(olvex::MakeCaptureLayout(0, 10, 24, &l));
    EXPECT_FALSE(olvex::MakeCaptureLayout(10, -1, 24, &l));
    EXPECT_FALSE(olvex::MakeCaptureLayout(60000, 60000, 32, &l));   // beyond a 32-bit block
    EXPECT_EQ(3786, olvex::PixelsPerMetre(1280, 338));
    EXPECT_EQ(0, olvex::PixelsPerMetre(1280, 0));
}

TEST(CaptureFiles, NamesAndTheFirstFreeNumber)
{
    EXPECT_EQ("C:\\out\\CAP00005.BMP", olvex::CaptureFileName("C:\\out\\", 5, ".BMP"));
    EXPECT_EQ("C:\\out\\CAP89998.AVI", olvex::CaptureFileName("C:\\out\\", 89998, ".AVI"));
    EXPECT_EQ("CAP00012", olvex::CaptureFileName("", 12, ""));
    EXPECT_EQ("C:\\out\\", olvex::AsFolderPrefix("C:\\out"));
    EXPECT_EQ("C:\\out\\", olvex::AsFolderPrefix("C:\\out\\"));

    auto firstFree = [](std::set<int> present) {
        return olvex::FirstFreeNumber([&](int n) { return present.count(n) != 0; });
    };
    EXPECT_EQ(0, firstFree({}));
    EXPECT_EQ(5, firstFree({0, 1, 2, 3, 4}));
    EXPECT_EQ(1, firstFree({0, 2, 3}));   // the first gap, not the end of the run
    int asked = 0;
    EXPECT_EQ(-1, olvex::FirstFreeNumber([&](int n) { ++asked; return n < 89999; }));   // 89999 is too high
    EXPECT_EQ(89998, olvex::FirstFreeNumber([](int n) { return n < 89998; }));
    EXPECT_EQ(-1, olvex::FirstFreeNumber([](int) { return true; }));
    EXPECT_EQ(90000, asked);   // the search stops at the first free number
}

TEST(CaptureSettings, DefaultsAndRanges)
{
    struct Case {
        const olvex::IntSetting& setting;
        const char* key;
        int fallback;
        long long stored;
        int read;
    } cases[] = {
        {olvex::kWhat, "WHAT", 0, 2, 2},         {olvex::kWhat, "WHAT", 0, 3, 0},
        {olvex::kHow, "HOW", 0, 1, 1},           {olvex::kHow, "HOW", 0, -1, 0},
        {olvex::kMainHot, "MAINHOT", 10, 11, 11}, {olvex::kMainHot, "MAINHOT", 10, 12, 10},
        {olvex::kUseCtrl, "USECNTRL", 1, 0, 0},  {olvex::kUseAlt, "USEALT", 0, 1, 1},
        {olvex::kUseShift, "USESHIFT", 0, 1, 1}, {olvex::kIncCursor, "INCCURSOR", 0, 1, 1},
        {olvex::kSaveAs, "SAVEAS", 0, 2, 2},     {olvex::kSaveAs, "SAVEAS", 0, 3, 0},
        {olvex::kSpf, "SPF", 1, 999, 999},       {olvex::kSpf, "SPF", 1, 0, 1},
        {olvex::kSpf, "SPF", 1, 1000, 1},        {olvex::kSpf, "SPF", 1, 4294967295ll, 1},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.key, c.setting.key);
        EXPECT_EQ(c.fallback, c.setting.fallback) << c.key;
        EXPECT_EQ(c.read, olvex::SettingValue(c.setting, c.stored)) << c.key << " " << c.stored;
    }
}

TEST(PaintWindowSearch, ATitleThatContainsTheTextAnywhereCounts)
{
    const char* text = "Corvane Collection: Vazuduv";
    EXPECT_TRUE(olvex::TitleNamesPaintProgram("Corvane Collection: Vazuduv v.2.0", text));
    EXPECT_TRUE(olvex::TitleNamesPaintProgram("[x.bmp] - Corvane Collection: Vazuduv", text));
    EXPECT_FALSE(olvex::TitleNamesPaintProgram("corvane collection: vazuduv", text));   // case matters
    EXPECT_FALSE(olvex::TitleNamesPaintProgram("Corvane Collection", text));
    EXPECT_FALSE(olvex::TitleNamesPaintProgram("anything", ""));
}

}  // namespace
