// The real dravel.exe started as a process from a folder of its own (its settings file
// and the marker programs beside it; the suite's DLLs found through PATH) and driven by
// window messages: start with and without a file, the settings rules at start and exit,
// the hand-over to a running copy, and the menu items of the batch converter and the
// capture program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qdtest.h"
#include "startup_fixtures.h"

namespace {

const char* const kTitle = "Corvane Collection: Vazuduv v.2.0";

class Dravel : public ::testing::Test {
protected:
    void SetUp() override
    {
        exe_ = qdtest::CopyProgramTo("dravel.exe", dir_);
        ASSERT_FALSE(exe_.empty());
        ini_ = dir_.file("dravel.INI");
        Write("INTERFACE", "INTERFACE", "2");
    }
    void TearDown() override
    {
        for (auto* p : {&second_, &first_})
            if (p->handle() && WaitForSingleObject(p->handle(), 0) == WAIT_TIMEOUT)
                p->Kill();
    }
    void Write(const char* section, const char* key, const char* value)
    {
        WritePrivateProfileStringA(section, key, value, ini_.c_str());
    }
    HWND Start(qdtest::Process& p, const std::string& args = "")
    {
        if (!p.Start(exe_, args, dir_.path()))
            return nullptr;
        return qdtest::WaitForProcessWindow(p.id(), kTitle, 30000);
    }
    int Close(qdtest::Process& p, HWND main)
    {
        PostMessageA(main, WM_CLOSE, 0, 0);
        return p.Wait(30000);
    }
    static HWND MdiClient(HWND main) { return FindWindowExA(main, nullptr, "MDIClient", nullptr); }
    static int ChildCount(HWND client)
    {
        int n = 0;
        for (HWND c = GetWindow(client, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (IsWindowVisible(c))
                ++n;
        return n;
    }
    static void Shot(HWND main, const char* name) { startup::SaveWindowShot(main, name); }
    qdtest::TempDir dir_;
    std::string exe_, ini_;
    qdtest::Process first_, second_;
};

TEST_F(Dravel, StartsWithoutImageWindowAndWritesItsSettingsAtExit)
{
    Write("MAINWNDPOS", "MAXIMIZED", "0");
    Write("MAINWNDPOS", "XSIZE", "0");   // no saved size: maximized
    Write("RULER", "UNIT", "7");
    Write("SMOOTH_EDGE", "step", "10");
    Write("COLORS", "RPAPER", "200");
    HWND main = Start(first_);
    ASSERT_NE(nullptr, main);
    qdtest::PumpFor(1000);
    EXPECT_TRUE(IsZoomed(main));
    HWND client = MdiClient(main);
    ASSERT_NE(nullptr, client);
    EXPECT_EQ(0, ChildCount(client));
    Shot(main, "start-no-file.bmp");
    EXPECT_EQ(0, Close(first_, main));

    using startup::IniInt;
    EXPECT_EQ(1, IniInt(ini_, "MAINWNDPOS", "MAXIMIZED"));
    EXPECT_NE(-12345, IniInt(ini_, "MAINWNDPOS", "XPOS"));
    EXPECT_GT(IniInt(ini_, "MAINWNDPOS", "XSIZE"), 0);
    EXPECT_GT(IniInt(ini_, "MAINWNDPOS", "YSIZE"), 0);
    EXPECT_EQ(0, IniInt(ini_, "RULER", "UNIT"));
    EXPECT_EQ(0, IniInt(ini_, "RULER", "SHOW"));
    EXPECT_EQ(10, IniInt(ini_, "SMOOTH_EDGE", "step"));
    EXPECT_EQ(200, IniInt(ini_, "COLORS", "RPAPER"));
    EXPECT_EQ(255, IniInt(ini_, "COLORS", "GPAPER"));
    EXPECT_EQ(0, IniInt(ini_, "COLORS", "RPAINT"));
    EXPECT_EQ(2, IniInt(ini_, "INTERFACE", "INTERFACE"));
    EXPECT_EQ(1, IniInt(ini_, "INTERFACE", "BUTTONS"));
    EXPECT_EQ(0, IniInt(ini_, "INTERFACE", "FLATBUTTONS"));
}

TEST_F(Dravel, SavedWindowPlacementRulesAtStart)
{
    struct Case {
        const char* x;
        const char* y;
        const char* size;
        bool zoomed;
        int left, top;   // where a window that is not maximized opens, and is saved
    } cases[] = {
        {"40", "30", "640", false, 40, 30},
        {"5000", "30", "640", true, 0, 0},
        {"-5000", "30", "640", false, 0, 30},      // nothing of it on the screen: moved onto it
        {"40", "-5000", "640", false, 40, 0},
        {"40", "30", "-640", true, 0, 0},          // a negative size is no saved size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x) + "," + c.y + " width " + c.size);
        Write("MAINWNDPOS", "MAXIMIZED", "0");
        Write("MAINWNDPOS", "XPOS", c.x);
        Write("MAINWNDPOS", "YPOS", c.y);
        Write("MAINWNDPOS", "XSIZE", c.size);
        Write("MAINWNDPOS", "YSIZE", "480");
        qdtest::Process p;
        HWND main = Start(p);
        ASSERT_NE(nullptr, main);
        qdtest::PumpFor(500);
        EXPECT_EQ(c.zoomed, IsZoomed(main) != FALSE);
        if (!c.zoomed) {
            RECT r;
            GetWindowRect(main, &r);
            EXPECT_EQ(c.left, r.left);
            EXPECT_EQ(c.top, r.top);
            EXPECT_EQ(640, r.right - r.left);
        }
        EXPECT_EQ(0, Close(p, main));
        if (!c.zoomed) {
            EXPECT_EQ(0, startup::IniInt(ini_, "MAINWNDPOS", "MAXIMIZED"));
            EXPECT_EQ(c.left, startup::IniInt(ini_, "MAINWNDPOS", "XPOS"));
            EXPECT_EQ(c.top, startup::IniInt(ini_, "MAINWNDPOS", "YPOS"));
        }
    }
}

// Damaged values are clamped when read: the program works with valid ones and writes
// those back.
TEST_F(Dravel, HostileSettingsAreReadBackClamped)
{
    struct Value {
        const char* section;
        const char* key;
        const char* written;
        int readBack;
    } values[] = {
        {"COLORS", "RPAINT", "-1", 0},
        {"COLORS", "GPAINT", "2147483648", 255},
        {"COLORS", "BPAINT", "-2147483648", 0},
        {"COLORS", "RPAPER", "abc", 0},
        {"COLORS", "GPAPER", "999999999999", 255},
        {"COLORS", "BPAPER", "300", 255},
        {"INTERFACE", "INTERFACE", "7", 2},
        {"INTERFACE", "BUTTONS", "5", 1},
        {"INTERFACE", "FLATBUTTONS", "-3", 1},
        {"RULER", "SHOW", "9", 1},
        {"RULER", "UNIT", "-4", 0},
        {"MAINWNDPOS", "MAXIMIZED", "12", 1},
        {"SMOOTH_EDGE", "step", "2147483647", 0},
    };
    for (const Value& v : values)
        Write(v.section, v.key, v.written);
    HWND main = Start(first_);
    ASSERT_NE(nullptr, main);
    qdtest::PumpFor(500);
    EXPECT_TRUE(IsZoomed(main));
    EXPECT_EQ(0, Close(first_, main));
    for (const Value& v : values)
        EXPECT_EQ(v.readBack, startup::IniInt(ini_, v.section, v.key)) << v.section << "/" << v.key << " " << v.written;
}

// The bars' layout is kept in the settings file under sections of a fixed name: the
// program folder copied elsewhere with its settings starts with the layout it left.
TEST_F(Dravel, BarLayoutStaysWithTheSettingsFileWhenTheFolderMoves)
{
    const int kStatusBar = 59393;   // View > Status Bar, and the bar's window id
    HWND main = Start(first_);
    ASSERT_NE(nullptr, main);
    ASSERT_TRUE(IsWindowVisible(GetDlgItem(main, kStatusBar)));
    PostMessageA(main, WM_COMMAND, kStatusBar, 0);
    ASSERT_TRUE(qdtest::PumpUntil([&] { return !IsWindowVisible(GetDlgItem(main, kStatusBar)); }, 5000));
    EXPECT_EQ(0, Close(first_, main));

    qdtest::TempDir moved;
    const std::string exe = qdtest::CopyProgramTo("dravel.exe", moved);
    ASSERT_FALSE(exe.empty());
    ASSERT_TRUE(CopyFileA(ini_.c_str(), moved.file("dravel.INI").c_str(), FALSE));
    ASSERT_TRUE(second_.Start(exe, "", moved.path()));
    main = qdtest::WaitForProcessWindow(second_.id(), kTitle, 30000);
    ASSERT_NE(nullptr, main);
    qdtest::PumpFor(500);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(main, kStatusBar)));
    EXPECT_EQ(0, Close(second_, main));

    // No section is named by a path.
    char names[8192] = {};
    GetPrivateProfileSectionNamesA(names, sizeof names, moved.file("dravel.INI").c_str());
    for (const char* n = names; *n; n += strlen(n) + 1)
        EXPECT_EQ(nullptr, strchr(n, ':')) << n;
}

TEST_F(Dravel, StartsWithTheNamedFileAndHandsALaterFileToTheRunningCopy)
{
    std::string image = dir_.file("first picture.bmp");
    ASSERT_TRUE(qdtest::WriteFileBytes(image, startup::SolidBmp(64, 48, 0, 0, 255)));
    HWND main = Start(first_, "\"" + image + "\"");
    ASSERT_NE(nullptr, main);
    HWND client = MdiClient(main);
    ASSERT_TRUE(qdtest::PumpUntil([&] { return ChildCount(client) == 1; }, 15000));
    char title[256] = {};
    GetWindowTextA(GetWindow(client, GW_CHILD), title, sizeof title);
    EXPECT_NE(nullptr, strstr(title, "first picture.bmp")) << title;
    Shot(main, "start-with-file.bmp");

    // A second copy with a file finds the running one by its title, sends it the file as
    // WM_DROPFILES and ends without a window of its own; the running copy opens the file
    // beside its first image and shows no box.
    std::string other = dir_.file("second.bmp");
    ASSERT_TRUE(qdtest::WriteFileBytes(other, startup::SolidBmp(8, 8, 9, 9, 9)));
    ASSERT_TRUE(second_.Start(exe_, "\"" + other + "\"", dir_.path()));
    HWND box = nullptr;
    ASSERT_TRUE(qdtest::PumpUntil([&] {
        // A message box (not the reading progress) is a failure.
        HWND shown = qdtest::WaitForProcessDialog(first_.id(), 50);
        if (shown && GetDlgItem(shown, 0xFFFF)) {
            box = shown;
            return true;
        }
        return WaitForSingleObject(second_.handle(), 0) == WAIT_OBJECT_0 && ChildCount(client) == 2;
    }, 30000));
    if (box) {
        ADD_FAILURE() << "the running copy showed \"" << qdtest::DescribeBox(box).text << "\"";
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    bool secondOpen = false;
    for (HWND c = GetWindow(client, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        GetWindowTextA(c, title, sizeof title);
        secondOpen = secondOpen || strstr(title, "second.bmp") != nullptr;
    }
    EXPECT_TRUE(secondOpen);
    EXPECT_NE(0, IsWindow(main));
    EXPECT_EQ(0, second_.Wait(1000));
    EXPECT_EQ(nullptr, qdtest::WaitForProcessWindow(second_.id(), kTitle, 100));
    EXPECT_EQ(nullptr, qdtest::WaitForProcessWindow(second_.id(), kTitle, 100));
    EXPECT_EQ(0, Close(first_, main));
}

// A file named on the command line that cannot be opened is said in a box; after it the
// program goes on, empty, as when started without a file.
TEST_F(Dravel, StartsEmptyAfterTheMessageOfAFileItCannotOpen)
{
    std::vector<uint8_t> damaged = startup::SolidBmp(64, 48, 0, 0, 255);
    damaged.resize(40);   // the header cut inside the bitmap's description
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;   // none: the file is not there
        bool write;
    } cases[] = {
        {"damaged.bmp", damaged, true},
        {"not a picture.bmp", std::vector<uint8_t>(300, 'x'), true},
        {"missing.bmp", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir_.file(c.name);
        if (c.write) {
            ASSERT_TRUE(qdtest::WriteFileBytes(file, c.bytes));
        }
        qdtest::Process p;
        ASSERT_TRUE(p.Start(exe_, "\"" + file + "\"", dir_.path()));
        // A message box (the reading's progress box comes first).
        HWND box = nullptr;
        qdtest::PumpUntil([&] {
            HWND shown = qdtest::WaitForProcessDialog(p.id(), 50);
            box = shown && GetDlgItem(shown, 0xFFFF) ? shown : nullptr;
            return box != nullptr;
        }, 30000);
        ASSERT_NE(nullptr, box);
        const qdtest::ShownBox shown = qdtest::DescribeBox(box);
        EXPECT_NE(std::string::npos, shown.text.find(c.name)) << shown.text;
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        HWND main = qdtest::WaitForProcessWindow(p.id(), kTitle, 30000);
        if (!main)
            p.Kill();
        ASSERT_NE(nullptr, main) << "ended after \"" << shown.text << "\"";
        qdtest::PumpFor(500);
        EXPECT_EQ(0, ChildCount(MdiClient(main)));
        EXPECT_EQ(nullptr, qdtest::WaitForProcessDialog(p.id(), 300));
        EXPECT_EQ(0, Close(p, main));
    }
}

TEST_F(Dravel, FirstRunAsksForTheInterfaceLevelWithItsNote)
{
    Write("INTERFACE", "INTERFACE", nullptr);
    ASSERT_TRUE(first_.Start(exe_, "", dir_.path()));
    HWND box = qdtest::WaitForProcessDialog(first_.id(), 30000);
    ASSERT_NE(nullptr, box);
    char caption[64] = {};
    GetWindowTextA(box, caption, sizeof caption);
    EXPECT_STREQ("Select interface", caption);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(box, 1150)));
    EXPECT_EQ(BST_CHECKED, SendMessageA(GetDlgItem(box, 1075), BM_GETCHECK, 0, 0));
    PostMessageA(box, WM_COMMAND, IDCANCEL, 0);   // Esc keeps the intermediate level
    HWND main = qdtest::WaitForProcessWindow(first_.id(), kTitle, 30000);
    ASSERT_NE(nullptr, main);
    EXPECT_EQ(0, Close(first_, main));
    EXPECT_EQ(1, startup::IniInt(ini_, "INTERFACE", "INTERFACE"));
}

// The first run's question has no owner, so the main window can be closed while it is
// open: the program ends normally, with the level preset in the question.
TEST_F(Dravel, ClosedWhileTheFirstRunQuestionIsOpenEndsNormally)
{
    Write("INTERFACE", "INTERFACE", nullptr);
    ASSERT_TRUE(first_.Start(exe_, "", dir_.path()));
    HWND box = qdtest::WaitForProcessDialog(first_.id(), 30000);
    ASSERT_NE(nullptr, box);
    HWND main = qdtest::WaitForProcessWindow(first_.id(), kTitle, 30000);
    ASSERT_NE(nullptr, main);
    PostMessageA(main, WM_CLOSE, 0, 0);
    qdtest::PumpFor(1000);
    if (IsWindow(box))
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(0, first_.Wait(30000));
    EXPECT_EQ(1, startup::IniInt(ini_, "INTERFACE", "INTERFACE"));
}

// The tips file that ships beside the program gives the Tip of the Day its tips.
TEST_F(Dravel, TipOfTheDayReadsTheShippedTips)
{
    const std::string shipped = qdtest::BinDir() + "\\..\\product\\tips.txt";
    ASSERT_TRUE(qdtest::FileExists(shipped)) << shipped;
    ASSERT_TRUE(CopyFileA(shipped.c_str(), dir_.file("tips.txt").c_str(), FALSE));
    HWND main = Start(first_);
    ASSERT_NE(nullptr, main);
    PostMessageA(main, WM_COMMAND, 207, 0);   // Help > Tip of the Day
    HWND box = qdtest::WaitForProcessDialog(first_.id(), 30000);
    ASSERT_NE(nullptr, box);
    char caption[64] = {}, tip[1024] = {};
    GetWindowTextA(box, caption, sizeof caption);
    EXPECT_STREQ("Tip of the Day", caption);
    GetDlgItemTextA(box, 1004, tip, sizeof tip);
    EXPECT_GT(strlen(tip), 20u) << tip;
    EXPECT_EQ(nullptr, strstr(tip, "does not exist")) << tip;
    EXPECT_NE(';', tip[0]);
    Shot(box, "tip-of-the-day.bmp");
    PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(0, Close(first_, main));
}

// The .htm files of the prefix open with the stand-in page program while it lives; the
// association before it comes back afterwards.
class PageProgramForHtm {
public:
    PageProgramForHtm()
    {
        LONG size = sizeof old_;
        had_ = RegQueryValueA(HKEY_CLASSES_ROOT, ".htm", old_, &size) == ERROR_SUCCESS;
        const std::string command = "\"" + qdtest::BinDir() + "\\pageprog.exe\" \"%1\"";
        RegSetValueA(HKEY_CLASSES_ROOT, ".htm", REG_SZ, "QdTestPage", 0);
        RegSetValueA(HKEY_CLASSES_ROOT, "QdTestPage\\shell\\open\\command", REG_SZ, command.c_str(), 0);
    }
    ~PageProgramForHtm()
    {
        if (had_)
            RegSetValueA(HKEY_CLASSES_ROOT, ".htm", REG_SZ, old_, 0);
        else
            RegDeleteKeyA(HKEY_CLASSES_ROOT, ".htm");
        RegDeleteKeyA(HKEY_CLASSES_ROOT, "QdTestPage\\shell\\open\\command");
        RegDeleteKeyA(HKEY_CLASSES_ROOT, "QdTestPage\\shell\\open");
        RegDeleteKeyA(HKEY_CLASSES_ROOT, "QdTestPage\\shell");
        RegDeleteKeyA(HKEY_CLASSES_ROOT, "QdTestPage");
    }

private:
    char old_[256] = {};
    bool had_ = false;
};

// Help > Home Page: the page that ships beside the program is started in the program that
// shows .htm files, named by its full path.
TEST_F(Dravel, HomePageOpensTheShippedPageInThePageProgram)
{
    const std::string shipped = qdtest::BinDir() + "\\..\\product\\quend.htm";
    ASSERT_TRUE(qdtest::FileExists(shipped)) << shipped;
    const std::string page = dir_.file("quend.htm");
    ASSERT_TRUE(CopyFileA(shipped.c_str(), page.c_str(), FALSE));
    const std::string log = dir_.file("page.log");
    SetEnvironmentVariableA("QD_PAGE_LOG", log.c_str());
    PageProgramForHtm association;
    HWND main = Start(first_);
    ASSERT_NE(nullptr, main);
    PostMessageA(main, WM_COMMAND, 41482, 0);   // Help > Home Page
    EXPECT_TRUE(qdtest::PumpUntil([&] { return qdtest::FileExists(log); }, 15000))
        << "no page program started";
    qdtest::PumpFor(300);
    const std::vector<uint8_t> bytes = qdtest::ReadFileBytes(log);
    const std::string line(bytes.begin(), bytes.end());
    EXPECT_NE(std::string::npos, line.find("pageprog.exe")) << line;
    EXPECT_NE(std::string::npos, line.find("\"" + page + "\"")) << line;
    EXPECT_EQ(0, Close(first_, main));
    SetEnvironmentVariableA("QD_PAGE_LOG", nullptr);
}

}  // namespace
