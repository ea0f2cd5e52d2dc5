// The capture program's rules without windows: the layout of a capture bitmap and its file
// header, the capture file names and their numbering, the picked area, the movie's frame
// check, the stored settings with their ranges and the paint program's title test.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace olvex {

// ---- capture bitmap -------------------------------------------------------------------

// The depth of a capture: the display's, except that every depth above 8 other than 24
// becomes 24.
int CaptureDepth(int displayBits);

// Sizes of one capture block: info header, colour table, rows.
struct CaptureLayout {
    int width = 0;
    int height = 0;
    int depth = 0;
    uint32_t rowSize = 0;     // (width x depth + 31) / 32 x 4
    uint32_t tableSize = 0;   // 4 x 2^depth for depths up to 8, else 0
    uint32_t imageSize = 0;   // rowSize x height
    uint32_t blockSize = 0;   // 40 + tableSize + imageSize
    // The BMP file: 14-byte file header, then the block.
    uint32_t FileSize() const { return blockSize + 14; }
    uint32_t BitsOffset() const { return 54 + tableSize; }
};
// False for an empty size or one whose block would not fit in 32 bits.
bool MakeCaptureLayout(int width, int height, int displayBits, CaptureLayout* out);
// Resolution of the display in pixels per metre: pixels x 1000 / millimetres (0 when the
// size in millimetres is unknown).
int32_t PixelsPerMetre(int pixels, int millimetres);

// ---- files and numbers ----------------------------------------------------------------

constexpr int kNumberEnd = 99999;    // numbers are searched below this
constexpr int kUsableEnd = 89999;    // a free number must lie below this

// "<folder>CAP<nnnnn><extension>": the folder is a prefix that ends in a backslash.
std::string CaptureFileName(const std::string& folder, int number, const char* extension);
// The first number from 0 whose file does not exist, when it lies below kUsableEnd; -1
// otherwise.
int FirstFreeNumber(const std::function<bool(int)>& exists);
// A folder as the prefix of capture names: with a backslash at its end.
std::string AsFolderPrefix(const std::string& folder);

// ---- picked area ----------------------------------------------------------------------

struct Area {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};
// The area of a pick message: band left and top in wParam, right and bottom in lParam,
// 16 signed bits each, put in order.
Area AreaFromPick(uint32_t wParam, uint32_t lParam);

// ---- movie ----------------------------------------------------------------------------

// A frame goes into the open movie only when it has the movie's size.
bool FrameFitsMovie(int movieWidth, int movieHeight, int frameWidth, int frameHeight);

// ---- settings -------------------------------------------------------------------------

// One stored integer setting: registry key, default and allowed range.
struct IntSetting {
    const char* key;
    int fallback;
    int low;
    int high;
};
extern const IntSetting kHow;        // 0 hot key, 1 periodical
extern const IntSetting kIncCursor;
extern const IntSetting kMainHot;    // 0 = F1 ... 11 = F12
extern const IntSetting kUseAlt;
extern const IntSetting kUseCtrl;
extern const IntSetting kUseShift;
extern const IntSetting kSaveAs;     // 0 bitmaps, 1 movie, 2 the paint program
extern const IntSetting kSpf;        // seconds between captures
extern const IntSetting kWhat;       // 0 full screen, 1 window, 2 area
// A stored value outside its range gives the default.
int SettingValue(const IntSetting& setting, long long stored);

// ---- the paint program ----------------------------------------------------------------

// A window is the paint program's when its title contains the search text anywhere.
bool TitleNamesPaintProgram(const char* title, const char* searchText);

}  // namespace olvex
