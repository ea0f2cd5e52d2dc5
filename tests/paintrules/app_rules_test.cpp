// dravel's start-up rules that need no window: settings rules, the zoom title, the tips
// reader and the New image limits.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "app_rules.h"
#include "qdtest.h"
#include "view_geometry.h"

namespace {

// The stored flag alone is enough for a maximized start. In the other rows it is 0, and each row
// expecting 1 spoils just one of the four numbers, so a failure points at a single condition.
TEST(StartupRules, MainWindowStartsMaximizedForMissingSizeOrOffScreenPosition)
{
    struct Case {
        BOOL stored;
        int x, y, w, h;
        BOOL expected;
    } cases[] = {
        {0, 10, 10, 600, 400, 0},      // a normal saved window
        {1, 10, 10, 600, 400, 1},      // saved maximized
        {0, 10, 10, 0, 400, 1},        // no width
        {0, 10, 10, 600, 0, 1},        // no height
        {0, 1280, 10, 600, 400, 1},    // left at the screen width
        {0, 10, 1024, 600, 400, 1},    // top at the screen height
        {0, 1279, 1023, 600, 400, 0},  // just inside
        {0, 10, 10, -600, 400, 1},     // a negative size is no saved size
        {0, 10, 10, 600, INT_MIN, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, StartMaximized(c.stored, c.x, c.y, c.w, c.h, 1280, 1024))
            << c.x << "," << c.y << " " << c.w << "x" << c.h;
}

// Each axis is corrected by itself, and a window that still shows in part stays put. At x -639 a
// width of 640 ends at 1, inside the screen. At -640 it ends at 0 and the window moves to x 0.
// Past the far side it is pulled back by its own size: 1280 - 640 = 640 across, 1024 - 480 = 544
// down.
TEST(StartupRules, WindowWithNoPartOnTheScreenIsMovedOntoIt)
{
    const RECT screen = {0, 0, 1280, 1024};
    struct Case {
        int x, y, w, h;
        int ex, ey;
    } cases[] = {
        {40, 30, 640, 480, 40, 30},                  // on the screen
        {-5000, 30, 640, 480, 0, 30},                // far left
        {-639, 30, 640, 480, -639, 30},              // one column still shows
        {-640, 30, 640, 480, 0, 30},                 // just gone
        {40, -5000, 640, 480, 40, 0},                // far above
        {-5000, -5000, 640, 480, 0, 0},
        {5000, 30, 640, 480, 640, 30},               // far right: its right edge on the screen's
        {40, 3000, 640, 480, 40, 544},               // far below
        {INT_MIN, INT_MIN, INT_MAX, 480, 0, 0},      // sums that overflow an int
        {INT_MIN, 30, 4000, 480, 0, 30},             // wider than the screen: at its left
        {-5000, 30, -10, 480, 0, 30},
    };
    for (const Case& c : cases) {
        // PlaceOnScreen writes through its pointers, so it gets copies and the failure message can
        // still print the starting position.
        int x = c.x, y = c.y;
        PlaceOnScreen(&x, &y, c.w, c.h, screen);
        EXPECT_EQ(c.ex, x) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_EQ(c.ey, y) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
    // A screen that does not start at 0 (a monitor left of the main one).
    int x = -5000, y = 10;
    // The RECT holds edges, so 1280 is the right edge and not a width. The window ends at -5000 +
    // 300 = -4700, left of -1920, and must land on that edge rather than on 0.
    PlaceOnScreen(&x, &y, 300, 200, RECT{-1920, 0, 1280, 1024});
    EXPECT_EQ(-1920, x);
    EXPECT_EQ(10, y);
}

TEST(StartupRules, SettingsAreClampedToTheirRanges)
{
    // One input runs through three rules: colour is held to 0..255, level to -1..2, and a flag
    // turns any nonzero value into 1. That is why -1 gives flag 1, where a clamp to 0..1 would
    // give 0.
    struct Case {
        int in, colour, level, flag;
    } cases[] = {
        {0, 0, 0, 0},        {1, 1, 1, 1},       {2, 2, 2, 1},      {3, 3, 2, 1},
        {7, 7, 2, 1},        {-1, 0, -1, 1},     {-2, 0, -1, 1},    {255, 255, 2, 1},
        {256, 255, 2, 1},    {INT_MAX, 255, 2, 1}, {INT_MIN, 0, -1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.colour, ValidColourChannel(c.in)) << c.in;
        EXPECT_EQ(c.level, ValidInterfaceLevel(c.in)) << c.in;
        EXPECT_EQ(c.flag, ValidFlag(c.in)) << c.in;
    }
}

// A unit out of range falls back to 0 and not to the nearest valid one: 4 gives 0, not 3.
TEST(StartupRules, RulerUnitOutsideZeroToThreeReadsAsZero)
{
    // The arrays pair up by index and the loop takes its length from the first, so a value added
    // to one needs its partner in the other.
    const int in[] = {-1, 0, 1, 2, 3, 4, 7};
    const int out[] = {0, 0, 1, 2, 3, 0, 0};
    for (size_t i = 0; i < sizeof in / sizeof in[0]; ++i)
        EXPECT_EQ(out[i], ValidRulerUnit(in[i])) << in[i];
}

TEST(StartupRules, EdgeDegreeIsOneOfTheFourOrZero)
{
    // The near misses 4, 6, 19 and 21 show that nothing is rounded to a neighbouring degree, and
    // -5 and -20 that the sign counts.
    const int in[] = {0, 5, 10, 20, 1, 4, 6, 15, 19, 21, -5, -20, INT_MAX, INT_MIN};
    const int out[] = {0, 5, 10, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < sizeof in / sizeof in[0]; ++i)
        EXPECT_EQ(out[i], ValidEdgeDegree(in[i])) << in[i];
}

TEST(StartupRules, PluginFolderFromSetting)
{
    // A bare name is joined to the program folder, which brings its own trailing backslash. A path
    // with a drive stands alone, and an empty setting stays empty instead of becoming the program
    // folder.
    EXPECT_EQ("C:\\prog\\Filters", PluginFolder("C:\\prog\\", "Filters"));
    EXPECT_EQ("D:\\plug-ins", PluginFolder("C:\\prog\\", "D:\\plug-ins"));
    EXPECT_EQ("", PluginFolder("C:\\prog\\", ""));
    EXPECT_EQ("C:\\Program Files\\QN\\DRAVEL.INI", SettingsPathFor("C:\\Program Files\\QN\\DRAVEL.EXE"));
    // Only the last dot starts the extension; cutting at the first would give C:\a.INI. The file
    // name keeps its case.
    EXPECT_EQ("C:\\a.b\\dravel.INI", SettingsPathFor("C:\\a.b\\dravel.exe"));
}

TEST(ZoomTitle, OnlyTheZoomSuffixTheProgramAddedIsReplaced)
{
    // A suffix counts only with both digits and a percent sign inside the parentheses, so (2),
    // (draft) and (%) stay part of the name.
    EXPECT_EQ("scan (2).bmp (100%)", TitleWithZoom("scan (2).bmp", 100));
    EXPECT_EQ("scan (2).bmp (50%)", TitleWithZoom("scan (2).bmp (100%)", 50));
    EXPECT_EQ("note (draft) (200%)", TitleWithZoom("note (draft)", 200));
    EXPECT_EQ("a (%) (25%)", TitleWithZoom("a (%)", 25));
}

class TipsReader : public ::testing::Test {
protected:
    // The caller must close the returned stream. A second call in the same test overwrites the
    // same file, so the earlier stream is closed first.
    FILE* Open(const char* text)
    {
        path_ = dir_.file("tips.txt");
        FILE* f = fopen(path_.c_str(), "w");
        fputs(text, f);
        // Closing flushes the text, so the stream opened next reads all of it.
        fclose(f);
        return fopen(path_.c_str(), "r");
    }
    qdtest::TempDir dir_;
    std::string path_;
};

TEST_F(TipsReader, SkipsCommentsAndWrapsAround)
{
    // Lines that start with a semicolon, a tab or a space are skipped, as are empty ones. The
    // third read passes the trailing comment, reaches the end and starts again at the top.
    FILE* f = Open("; comment\nFirst tip\n\n\tindented\n second\nSecond tip\n; trailing comment\n");
    std::string tip;
    const char* expected[] = {"First tip\n", "Second tip\n", "First tip\n", "Second tip\n"};
    for (const char* e : expected) {
        ASSERT_TRUE(ReadNextTip(f, tip, nullptr));
        EXPECT_EQ(e, tip);
    }
    fclose(f);
}

TEST_F(TipsReader, FileWithoutTipEndsInsteadOfLooping)
{
    FILE* f = Open("; only\n; comments\n\n");
    // Starts non-empty so that the check below proves a failed read clears the tip.
    std::string tip = "x";
    EXPECT_FALSE(ReadNextTip(f, tip, nullptr));
    EXPECT_EQ("", tip);
    fclose(f);
    f = Open("");
    EXPECT_FALSE(ReadNextTip(f, tip, nullptr));
    fclose(f);
}

TEST(NewImageLimits, SidesAndResolutionAreClamped)
{
    // Zero rises to 1, but -3 lands on the upper limits, 99999 and 65535, like a number that is
    // too large.
    struct Case {
        int in, side, resolution;
    } cases[] = {
        {0, 1, 1}, {1, 1, 1}, {640, 640, 640}, {99999, 99999, 65535}, {100000, 99999, 65535},
        {65535, 65535, 65535}, {-3, 99999, 65535},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.side, ClampNewImageSide(c.in)) << c.in;
        EXPECT_EQ(c.resolution, ClampNewImageResolution(c.in)) << c.in;
    }
}

}  // namespace
