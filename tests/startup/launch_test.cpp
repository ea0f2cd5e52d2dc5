// dravel's start-up around other programs and windows: the hand-over block and the search
// for a running copy, starting the programs beside it, the picture menu's table and the
// palette thumbnail's click mapping.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <string>

#include "bars.h"
#include "launch.h"
#include "qdtest.h"
#include "wndclasses.h"

namespace {

TEST(StartupHandOver, DroppedFilesBlockIsSizedToItsPathAndLaidOutByteForByte)
{
    const char* path = "C:\\images\\scan (2).bmp";
    HGLOBAL block = MakeDropFiles(path);
    ASSERT_NE(nullptr, block);
    const size_t expectedSize = 20 + strlen(path) + 2;
    EXPECT_EQ(expectedSize, GlobalSize(block));
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(block));
    const DWORD header[5] = {20, 0, 0, 0, 0};
    EXPECT_EQ(0, memcmp(p, header, 20));
    EXPECT_STREQ(path, reinterpret_cast<const char*>(p + 20));
    EXPECT_EQ(0, p[20 + strlen(path)]);
    EXPECT_EQ(0, p[20 + strlen(path) + 1]);
    GlobalUnlock(block);
    // The shell reads the same block as one file.
    char back[MAX_PATH] = {};
    EXPECT_EQ(1u, DragQueryFileA(HDROP(block), 0xFFFFFFFF, nullptr, 0));
    DragQueryFileA(HDROP(block), 0, back, MAX_PATH);
    EXPECT_STREQ(path, back);
    GlobalFree(block);

    // A path longer than the old fixed block still fits.
    std::string longPath = "C:\\" + std::string(400, 'x') + ".bmp";
    block = MakeDropFiles(longPath.c_str());
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(20 + longPath.size() + 2, GlobalSize(block));
    GlobalFree(block);
    EXPECT_EQ(nullptr, MakeDropFiles(""));
}

TEST(StartupHandOver, RunningCopyIsFoundByTitlePrefixOnly)
{
    qdtest::TestWindow inner;
    SetWindowTextA(inner.hwnd(), "Image - Rules Probe: Vazuduv");
    EXPECT_EQ(nullptr, FindInstanceWindow("Rules Probe: Vazuduv"));
    qdtest::TestWindow running;
    SetWindowTextA(running.hwnd(), "Rules Probe: Vazuduv - [scan.bmp]");
    EXPECT_EQ(running.hwnd(), FindInstanceWindow("Rules Probe: Vazuduv"));
}

TEST(StartupPrograms, ProgramInAFolderWithASpaceIsStartedByItsFullPath)
{
    // "<dir>\\a b\\QUILLET.EXE" beside a planted "<dir>\\a.exe": a command line that is not
    // quoted would start the planted one.
    qdtest::TempDir dir;
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    std::string tool = std::string(system) + "\\hostname.exe";
    std::string folder = dir.file("a b");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    std::string target = folder + "\\QUILLET.EXE";
    ASSERT_TRUE(CopyFileA(tool.c_str(), target.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(tool.c_str(), dir.file("a.exe").c_str(), FALSE));
    DWORD id = 0;
    ASSERT_TRUE(StartProgramFile(target, "", &id));
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, id);
    ASSERT_NE(nullptr, process);
    char image[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    ASSERT_TRUE(QueryFullProcessImageNameA(process, 0, image, &size));
    EXPECT_STRCASEEQ(target.c_str(), image);
    WaitForSingleObject(process, 10000);
    CloseHandle(process);
    EXPECT_FALSE(StartProgramFile(dir.file("missing.exe"), ""));
}

TEST(PictureMenu, TableGrowsByFourAndFindsTheLaterOfTwoItems)
{
    CMyMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    const WORD capacities[] = {4, 4, 4, 4, 8, 8, 8, 8, 12};
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(menu.AppendItem(MF_OWNERDRAW, UINT(100 + i), 0));
        EXPECT_EQ(capacities[i], menu.Capacity());
    }
    EXPECT_EQ(9, menu.Count());
    EXPECT_TRUE(menu.AppendItem(MF_SEPARATOR, 0, 0));
    EXPECT_EQ(9, menu.Count());
    ASSERT_TRUE(menu.AppendItem(MF_OWNERDRAW, 102, 0));
    EXPECT_EQ(9, menu.FindItem(102));
    CBitmap a, b;
    EXPECT_TRUE(menu.SetItemBitmaps(102, MF_BYCOMMAND, &a, &b));
    EXPECT_EQ(&a, menu.Items()[9].normal);
    EXPECT_EQ(nullptr, menu.Items()[2].normal);
    EXPECT_FALSE(menu.SetItemBitmaps(10, MF_BYPOSITION, &a, &b));
    EXPECT_FALSE(menu.SetItemBitmaps(999, MF_BYCOMMAND, &a, &b));
}

TEST(PaletteThumbnail, ClickIsMappedThroughTheFitBeforePicking)
{
    // A 16 x 1 palette strip shown in a 100 x 40 thumbnail: the strip fills the width
    // and is centred vertically; a click at the right end picks the last entry.
    POINT p = ThumbPointToImage(100, 40, 16, 1, POINT{97, 20});
    EXPECT_EQ(15, p.x);
    EXPECT_EQ(0, p.y);
    p = ThumbPointToImage(100, 40, 16, 1, POINT{3, 20});
    EXPECT_EQ(0, p.x);
    // A tall image: a click at the top edge picks from the top row (bottom-up row h - 1).
    p = ThumbPointToImage(40, 100, 10, 50, POINT{20, 2});
    EXPECT_EQ(49, p.y);
    p = ThumbPointToImage(40, 100, 10, 50, POINT{20, 97});
    EXPECT_EQ(0, p.y);
}

}  // namespace
