// Small fixtures of the start-up tests: BMP files and packed bitmaps of one colour, and
// INI reading.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qdtest.h"

namespace startup {

// A 24-bit bottom-up BMP file of one colour.
inline std::vector<uint8_t> SolidBmp(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    const int row = (w * 3 + 3) & ~3;
    std::vector<uint8_t> f(54 + size_t(row) * h, 0);
    auto put32 = [&](size_t at, uint32_t v) { memcpy(&f[at], &v, 4); };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, uint32_t(f.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    f[26] = 1;
    f[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t at = 54 + size_t(y) * row + size_t(x) * 3;
            f[at] = b;
            f[at + 1] = g;
            f[at + 2] = r;
        }
    return f;
}

// The same picture as a packed bitmap in a movable global block.
inline HGLOBAL SolidPackedDib(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> file = SolidBmp(w, h, r, g, b);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, file.size() - 14);
    memcpy(GlobalLock(block), file.data() + 14, file.size() - 14);
    GlobalUnlock(block);
    return block;
}

// The settings file of a test program that starts dravel's application inside itself: the
// program's path with ".INI".
inline std::string OwnIni()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path);
    return s.substr(0, s.find_last_of('.')) + ".INI";
}

// A fresh settings file for such a start: interface level 2 and a main window of
// 1000 x 760 that is not maximised.
inline void FreshInProcessSettings()
{
    const std::string ini = OwnIni();
    DeleteFileA(ini.c_str());
    WritePrivateProfileStringA("INTERFACE", "INTERFACE", "2", ini.c_str());
    WritePrivateProfileStringA("MAINWNDPOS", "MAXIMIZED", "0", ini.c_str());
    WritePrivateProfileStringA("MAINWNDPOS", "XSIZE", "1000", ini.c_str());
    WritePrivateProfileStringA("MAINWNDPOS", "YSIZE", "760", ini.c_str());
}

inline int IniInt(const std::string& ini, const char* section, const char* key, int def = -12345)
{
    return int(GetPrivateProfileIntA(section, key, def, ini.c_str()));
}

inline std::string IniText(const std::string& path)
{
    std::string text;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        fclose(f);
    }
    return text;
}

// The window as it is on the screen, kept as a BMP in /tmp/startup-shots for looking at
// (only when that folder exists).
inline void SaveWindowShot(HWND wnd, const std::string& name)
{
    if (GetFileAttributesA("Z:\\tmp\\startup-shots") == INVALID_FILE_ATTRIBUTES)
        return;
    qdtest::PumpFor(300);
    qdtest::SaveWindowPicture(wnd, "Z:\\tmp\\startup-shots\\" + name);
}

}  // namespace startup
