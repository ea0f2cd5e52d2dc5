// The art module in the paint program: dravel.exe started as a process with the module in
// its plug-in folder registers the module's seventeen filters in the module's category (the
// registry file it writes at exit is read back here), and its Effects menu, opened from the
// keyboard, shows them (looked at on a screenshot when Z:\tmp\zenbor-shots exists).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "photo.h"
#include "qdtest.h"

namespace {

const char kTitle[] = "Corvane Collection: Vazuduv v.2.0";

struct Registered {
    std::string category, entry;
};

// The filters of a registry file (Plugindb.dat), by name.
std::map<std::string, Registered> ReadRegistry(const std::string& path)
{
    std::map<std::string, Registered> out;
    const std::vector<uint8_t> f = qdtest::ReadFileBytes(path);
    auto u32 = [&](size_t at) {
        return at + 4 <= f.size() ? uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 |
                                        uint32_t(f[at + 3]) << 24
                                  : 0u;
    };
    if (f.size() < 24 || memcmp(&f[2], "BDIP", 4) != 0)
        return out;
    const uint32_t table = u32(16), count = u32(table);
    auto text = [&](size_t at, size_t n) { return std::string(reinterpret_cast<const char*>(&f[at]), strnlen(reinterpret_cast<const char*>(&f[at]), n)); };
    for (uint32_t i = 0; i < count; ++i) {
        const size_t rec = table + 4 + size_t(i) * 1206;
        if (rec + 1206 > f.size())
            break;
        out[text(rec + 396, 256)] = Registered{text(rec + 268, 128), text(rec + 654, 260)};
    }
    return out;
}

void Key(HWND wnd, UINT vk)
{
    PostMessageA(wnd, WM_KEYDOWN, vk, 1);
    PostMessageA(wnd, WM_KEYUP, vk, 0xC0000001);
    qdtest::PumpFor(300);
}

void Shot(const std::string& name)
{
    if (GetFileAttributesA("Z:\\tmp\\zenbor-shots") == INVALID_FILE_ATTRIBUTES)
        return;
    HDC screen = GetDC(nullptr);
    const qdtest::Pixels px =
        qdtest::CaptureDC(screen, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    ReleaseDC(nullptr, screen);
    qdtest::SaveBmp(px, "Z:\\tmp\\zenbor-shots\\" + name);
}

TEST(ZenborInDravel, TheEffectsMenuCarriesTheModulesCategory)
{
    qdtest::TempDir dir;
    const std::string exe = qdtest::CopyProgramTo("dravel.exe", dir);
    ASSERT_FALSE(exe.empty());
    const std::string plugins = dir.file("plugins");
    ASSERT_TRUE(CreateDirectoryA(plugins.c_str(), nullptr));
    ASSERT_TRUE(CopyFileA((qdtest::BinDir() + "\\ZENBOR.8bf").c_str(), (plugins + "\\ZENBOR.8bf").c_str(), FALSE));
    const std::string ini = dir.file("dravel.INI");
    WritePrivateProfileStringA("PLUGIN_DIR", "dir", plugins.c_str(), ini.c_str());
    WritePrivateProfileStringA("INTERFACE", "INTERFACE", "2", ini.c_str());
    WritePrivateProfileStringA("MAINWNDPOS", "MAXIMIZED", "1", ini.c_str());
    qdtest::Pixels photo;
    photo.width = 320;
    photo.height = 240;
    for (int y = 0; y < photo.height; ++y)
        for (int x = 0; x < photo.width; ++x)
            photo.rgb.push_back(zenbortest::PhotoAt(x, y, photo.width, photo.height));
    const std::string picture = dir.file("photo.bmp");
    ASSERT_TRUE(qdtest::SaveBmp(photo, picture));

    qdtest::Process app;
    ASSERT_TRUE(app.Start(exe, "\"" + picture + "\"", dir.path()));
    HWND main = qdtest::WaitForProcessWindow(app.id(), kTitle, 30000);
    ASSERT_NE(main, nullptr);
    HWND client = FindWindowExA(main, nullptr, "MDIClient", nullptr);
    ASSERT_TRUE(qdtest::PumpUntil([&] { return GetWindow(client, GW_CHILD) != nullptr; }, 15000));
    qdtest::PumpFor(500);

    // Effects from the keyboard (its E is Edit's too: two to the left of Rovuvaze, past Web);
    // its last item is the category, opened to the right.
    PostMessageA(main, WM_SYSCOMMAND, SC_KEYMENU, 'r');
    qdtest::PumpFor(500);
    Key(main, VK_LEFT);
    Key(main, VK_LEFT);
    Key(main, VK_UP);
    Key(main, VK_RIGHT);
    Shot("dravel-effects-menu.bmp");
    Key(main, VK_ESCAPE);
    Key(main, VK_ESCAPE);
    Key(main, VK_ESCAPE);

    PostMessageA(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(app.Wait(30000), 0);

    // The registry the program wrote at exit: every filter of the module, in its category,
    // behind its entry point.
    const std::map<std::string, Registered> registered = ReadRegistry(dir.file("Plugindb.dat"));
    const std::map<std::string, std::string> want = {
        {"3D Mosaic...", "ENTRYPOINT"},      {"Automatic brush...", "ENTRYPOINT1"},
        {"Texture: Canvas", "ENTRYPOINT2"},  {"Emboss...", "ENTRYPOINT3"},
        {"Engrave...", "ENTRYPOINT4"},       {"Facetted glass...", "ENTRYPOINT5"},
        {"Graphic pen...", "ENTRYPOINT6"},   {"Local contrast", "ENTRYPOINT7"},
        {"Oil paint...", "ENTRYPOINT8"},     {"Note paper...", "ENTRYPOINT9"},
        {"Texture: Old", "ENTRYPOINT10"},    {"Texture: Padd", "ENTRYPOINT11"},
        {"Texture: Mosaic", "ENTRYPOINT12"}, {"Relief...", "ENTRYPOINT13"},
        {"Scatter...", "ENTRYPOINT14"},      {"Strokes...", "ENTRYPOINT15"},
        {"Buttonize...", "ENTRYPOINT16"},
    };
    EXPECT_EQ(registered.size(), want.size());
    for (const auto& w : want) {
        auto it = registered.find(w.first);
        ASSERT_NE(it, registered.end()) << w.first;
        EXPECT_EQ(it->second.category, "Corvane Collection: Zenbor") << w.first;
        EXPECT_EQ(it->second.entry, w.second) << w.first;
    }
}

}  // namespace
