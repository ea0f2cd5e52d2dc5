/*
 * Works out sizes, names, areas and checked settings as plain arithmetic and string work, and
 * reads no window, file or registry itself. Callers hand in what they found: display depths,
 * packed pick coordinates, stored numbers, or a function that tells whether a number is taken.
 * Apart from the constant settings table nothing is kept between calls, so they may come in any
 * order.
 */
#include "capture_core.h"

#include <cstdio>
#include <cstring>

#include "pick_logic.h"

namespace olvex {

int CaptureDepth(int displayBits) { return displayBits > 8 && displayBits != 24 ? 24 : displayBits; }

bool MakeCaptureLayout(int width, int height, int displayBits, CaptureLayout* out)
{
    if (width <= 0 || height <= 0)
        return false;
    CaptureLayout l;
    l.width = width;
    l.height = height;
    l.depth = CaptureDepth(displayBits);
    if (l.depth <= 0)
        return false;
    // Rows are padded to four bytes: 101 pixels at 24 bits are 2424 bits, which gives 76 words or
    // 304 bytes. The 64-bit arithmetic keeps large sizes from wrapping before the check below.
    const uint64_t row = (uint64_t(width) * uint64_t(l.depth) + 31) / 32 * 4;
    const uint64_t image = row * uint64_t(height);
    const uint64_t table = l.depth <= 8 ? 4ull << l.depth : 0;
    const uint64_t block = 40 + table + image;
    // The 14 bytes of file header are counted too, so FileSize() cannot overflow.
    if (block + 14 > 0xFFFFFFFFull)
        return false;
    l.rowSize = uint32_t(row);
    l.tableSize = uint32_t(table);
    l.imageSize = uint32_t(image);
    l.blockSize = uint32_t(block);
    *out = l;
    return true;
}

int32_t PixelsPerMetre(int pixels, int millimetres)
{
    return millimetres > 0 ? int32_t(int64_t(pixels) * 1000 / millimetres) : 0;
}

std::string CaptureFileName(const std::string& folder, int number, const char* extension)
{
    char name[32];
    std::snprintf(name, sizeof name, "CAP%05d%s", number, extension ? extension : "");
    return folder + name;
}

int FirstFreeNumber(const std::function<bool(int)>& exists)
{
    // Gaps are filled first: with 0, 1 and 3 taken the result is 2.
    int n = 0;
    while (n < kNumberEnd && exists(n))
        ++n;
    return n < kUsableEnd ? n : -1;
}

std::string AsFolderPrefix(const std::string& folder)
{
    if (folder.empty() || folder.back() == '\\')
        return folder;
    return folder + "\\";
}

Area AreaFromPick(uint32_t wParam, uint32_t lParam)
{
    const int x1 = hestra::LowHalf(wParam), y1 = hestra::HighHalf(wParam);
    const int x2 = hestra::LowHalf(lParam), y2 = hestra::HighHalf(lParam);
    Area a;
    a.left = x1 < x2 ? x1 : x2;
    a.right = x1 < x2 ? x2 : x1;
    a.top = y1 < y2 ? y1 : y2;
    a.bottom = y1 < y2 ? y2 : y1;
    return a;
}

bool FrameFitsMovie(int movieWidth, int movieHeight, int frameWidth, int frameHeight)
{
    return movieWidth == frameWidth && movieHeight == frameHeight;
}

const IntSetting kHow{"HOW", 0, 0, 1};
const IntSetting kIncCursor{"INCCURSOR", 0, 0, 1};
const IntSetting kMainHot{"MAINHOT", 10, 0, 11};
const IntSetting kUseAlt{"USEALT", 0, 0, 1};
const IntSetting kUseCtrl{"USECNTRL", 1, 0, 1};
const IntSetting kUseShift{"USESHIFT", 0, 0, 1};
const IntSetting kSaveAs{"SAVEAS", 0, 0, 2};
const IntSetting kSpf{"SPF", 1, 1, 999};
const IntSetting kWhat{"WHAT", 0, 0, 2};

int SettingValue(const IntSetting& s, long long stored)
{
    // The comparison comes before the narrowing to int, so a huge value cannot wrap into the
    // range. Nothing is clamped: 1000 for kSpf gives 1, not 999.
    return stored < s.low || stored > s.high ? s.fallback : int(stored);
}

bool TitleNamesPaintProgram(const char* title, const char* searchText)
{
    // strstr finds an empty text in every title, so an empty search text is refused first.
    return title && searchText && *searchText && std::strstr(title, searchText) != nullptr;
}

}  // namespace olvex
