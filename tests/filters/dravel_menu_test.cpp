// The distortion module in the paint program: started from a folder of its own with the
// module in its plug-in folder, dravel lists the module's category with its fourteen
// filters at the end of the Effects menu (opened with the keyboard; the menu of another
// process cannot be read from here, so the registry file dravel writes at exit is read:
// its records are what the menu lists).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "qdtest.h"

namespace {

const char* const kTitle = "Corvane Collection: Vazuduv v.2.0";

// A 24-bit BMP of one colour.
std::vector<uint8_t> Bitmap(int w, int h)
{
    const int stride = (w * 3 + 3) / 4 * 4;
    std::vector<uint8_t> b(54 + size_t(stride) * h, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, uint32_t(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    b[26] = 1;
    b[28] = 24;
    put32(34, uint32_t(stride * h));
    for (size_t i = 54; i < b.size(); ++i)
        b[i] = uint8_t(i * 7);
    return b;
}

}  // namespace

TEST(FiltersInDravel, EffectsMenuListsTheModulesCategory)
{
    qdtest::TempDir dir;
    const std::string exe = qdtest::CopyProgramTo("dravel.exe", dir);
    ASSERT_FALSE(exe.empty());
    const std::string plugins = dir.file("plugins");
    ASSERT_TRUE(CreateDirectoryA(plugins.c_str(), nullptr));
    ASSERT_TRUE(CopyFileA((qdtest::BinDir() + "\\DIRUDA.8bf").c_str(), (plugins + "\\DIRUDA.8bf").c_str(), FALSE));
    const std::string ini = dir.file("dravel.INI");
    WritePrivateProfileStringA("INTERFACE", "INTERFACE", "2", ini.c_str());
    WritePrivateProfileStringA("PLUGIN_DIR", "dir", plugins.c_str(), ini.c_str());
    const std::string picture = dir.file("picture.bmp");
    ASSERT_TRUE(qdtest::WriteFileBytes(picture, Bitmap(40, 30)));

    qdtest::Process app;
    ASSERT_TRUE(app.Start(exe, "\"" + picture + "\"", dir.path()));
    HWND main = qdtest::WaitForProcessWindow(app.id(), kTitle, 30000);
    ASSERT_NE(main, nullptr);
    HWND client = FindWindowExA(main, nullptr, "MDIClient", nullptr);
    ASSERT_TRUE(qdtest::PumpUntil([&] { return client && GetWindow(client, GW_CHILD); }, 15000));
    qdtest::PumpFor(300);
    // Effects, its last item (the category) and its submenu, as a user opens them (Effects'
    // E is Edit's too: it lies two to the left of Rovuvaze, past Web).
    PostMessageA(main, WM_SYSCOMMAND, SC_KEYMENU, 'r');
    qdtest::PumpFor(500);
    for (UINT key : {UINT(VK_LEFT), UINT(VK_LEFT), UINT(VK_UP), UINT(VK_RIGHT)}) {
        PostMessageA(main, WM_KEYDOWN, key, 0);
        PostMessageA(main, WM_KEYUP, key, 0xC0000000);
        qdtest::PumpFor(400);
    }
    if (GetFileAttributesA("Z:\\tmp\\e2e-shots") != INVALID_FILE_ATTRIBUTES) {
        HDC screen = GetDC(nullptr);
        qdtest::Pixels px = qdtest::CaptureDC(screen, 0, 0, 1024, 768);
        ReleaseDC(nullptr, screen);
        qdtest::SaveBmp(px, "Z:\\tmp\\e2e-shots\\dravel-diruda-menu.bmp");
    }
    for (int i = 0; i < 3; ++i) {
        PostMessageA(main, WM_KEYDOWN, VK_ESCAPE, 0);
        qdtest::PumpFor(200);
    }
    PostMessageA(main, WM_CLOSE, 0, 0);
    qdtest::PumpUntil([&] {
        if (HWND box = qdtest::WaitForProcessDialog(app.id(), 50))
            PostMessageA(box, WM_COMMAND, IDNO, 0);
        return WaitForSingleObject(app.handle(), 0) == WAIT_OBJECT_0;
    }, 10000);
    if (WaitForSingleObject(app.handle(), 0) == WAIT_TIMEOUT)
        app.Kill();

    // The registry file: 20-byte header, the plug-in folder, then 1206-byte records with the
    // category at 268 and the filter name at 396.
    const std::vector<uint8_t> db = qdtest::ReadFileBytes(dir.file("Plugindb.dat"));
    ASSERT_GE(db.size(), 24u);
    uint32_t recordTable = 0, count = 0;
    memcpy(&recordTable, db.data() + 16, 4);
    ASSERT_LE(size_t(recordTable) + 4, db.size());
    memcpy(&count, db.data() + recordTable, 4);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = recordTable + 4 + size_t(i) * 1206;
        ASSERT_LE(at + 1206, db.size());
        const std::string category(reinterpret_cast<const char*>(db.data() + at + 268));
        if (category == "Corvane Collection: Diruda")
            names.emplace_back(reinterpret_cast<const char*>(db.data() + at + 396));
    }
    ASSERT_EQ(names.size(), 14u);
    EXPECT_EQ(names.front(), "Diruda...");
    EXPECT_EQ(names.back(), "Perspective...");
}
