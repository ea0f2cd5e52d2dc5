// The rules of the converter's dialogs and of a run's steps that need no window: the
// palette options' lists, the transparent-colour picker's scrolling and index, the keys
// CONVERT.INI receives, the overwrite answers and the progress cursor's frame.
#pragma once

#include <string>
#include <vector>

namespace quillet {

// ---- Palette options -----------------------------------------------------------------

// The two lists of the palette options dialog: "Maximum number of colors" (0: 2 colours,
// 1: 16, 2: 256, 3: truecolor) and the palette type list filled for it.
struct PaletteChoice {
    int coloursIndex = -1;
    int typeIndex = -1;
};
// The lists' selections for the stored colour count and palette type.
PaletteChoice ChoiceFromSettings(int colourCount, int paletteType);

// The palette type list for a colours index.
struct TypeList {
    bool enableType = false;    // label and list
    bool enableDither = false;
    std::vector<int> entries;   // string ids, in order
    int typeIndex = -1;         // the selection, adjusted to the entries offered
};
// String ids of the palette type entries.
enum : int {
    kIdsStandard256 = 101,  // "Corvane Standard (6x6x6)"
    kIdsStandard16 = 102,   // "Corvane Standard (2x2x2)"
    kIdsWeb = 103,          // "WEB palette"
    kIdsOptimized = 105,    // "Optimized for all files"
};
TypeList TypeListFor(int coloursIndex, int typeIndex);

// The stored values after OK; the palette type stays for truecolor (and for a colours
// index outside the list).
void SettingsFromChoice(const PaletteChoice& choice, int& colourCount, int& paletteType);

// What the target format takes: JPEG holds only truecolor, GIF at most 256 colours, the
// others every count.
enum class FormatColours { Any, TruecolorOnly, PalettedOnly };
FormatColours ColoursOfFormat(const std::string& extension);
// The stored colour count the format takes: the count itself when it does; JPEG truecolor;
// GIF 256 colours in place of truecolor.
int ColourCountFor(FormatColours format, int colourCount);

// ---- Select transparent color ----------------------------------------------------------

constexpr int kSwatches = 48;
// The scroll range's end for a palette of `size` entries; 0 (no scrolling) up to 48 entries.
int PickerScrollMax(int size);
// Scroll codes as the system numbers them.
enum ScrollCode : int { kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4 };
// The new first entry shown for a scroll request, held within 0..max; other codes keep it.
int PickerScroll(int code, int current, int thumb, int max);
// The typed index held within the palette: 0 when negative, size - 1 when larger.
int ClampTransparentIndex(long long typed, int size);

// ---- CONVERT.INI -------------------------------------------------------------------------

struct IniEntry {
    const char* section;
    const char* key;
    std::string value;
};
struct GifChoice {
    bool gif89a = true;
    bool interlaced = false;
    bool transparency = false;
    int index = 0;
};
struct PngChoice {
    int paletteSize = -1;  // -1 (or 0) for truecolor output
    bool interlaced = false;
    int filter = 0;        // 0 Adaptive, 1 None, 2 Sub, 3 Up, 4 Average, 5 Paeth
    bool transparency = false;
    int index = 0;
    int red = 0, green = 0, blue = 0;
};
// The keys written after the GIF or PNG options of a run. Without transparency its keys
// are written as 0, so that an earlier run's transparent colour does not come back.
std::vector<IniEntry> GifIniEntries(const GifChoice& gif);
std::vector<IniEntry> PngIniEntries(const PngChoice& png);

// ---- Run steps ---------------------------------------------------------------------------

// The overwrite query's buttons.
enum OverwriteAnswer : int { kOverwriteYes = 1, kOverwriteCancel = 2, kOverwriteYesToAll = 3, kOverwriteNo = 7 };
struct OverwriteStep {
    bool write = true;        // go on with the file
    bool cancelRun = false;   // end the run
    bool stopAsking = false;  // no more questions in this run
};
OverwriteStep OnOverwriteAnswer(int answer);

// Frames of the progress cursor and the one shown at a position of the total.
constexpr int kProgressFrames = 9;
int ProgressFrame(long long position, long long total);

}  // namespace quillet
