// The text tool's rules without windows: size texts of the font size lists (twentieths of
// a point), the settings' ranges, and editing the line of text at its caret.
#pragma once

#include <cstddef>
#include <string>

namespace text {

// Size lists work in twentieths of a point (twips); the panes take 1 to 1638 points.
constexpr int kTwipsPerPoint = 20;
constexpr int kMinTwips = 20;
constexpr int kMaxTwips = 32760;

// The list text of a size: empty for a negative size; whole points as "%ld", an odd
// number of half points with one decimal ("10.5").
void FormatSize(long twips, char* out, size_t outSize);
// A size text read as points: twips (truncated, 0 for a negative number); -1 for an empty
// text, -2 for one that is no number. Blanks and tabs around the number are allowed.
int ParseSize(const char* text);
// A size of the lists the panes accept (1 to 1638 points).
inline bool IsListedSize(int twips) { return twips >= kMinTwips && twips <= kMaxTwips; }

// The TEXT section of the settings, brought into the panes' ranges: size 1..1638 points,
// styles 0 or 1, shadow shifts -99..99, smoothing 0..99.
struct Settings {
    int size = 10;
    int italic = 0, bold = 0, underlined = 0;
    int shiftX = 0, shiftY = 0;
    int smooth = 0;
};
void ClampSettings(Settings* s);
inline int ClampShift(int v) { return v < -99 ? -99 : v > 99 ? 99 : v; }
// The smoothing field: anything not below 100, and any negative value, gives 99.
inline int SmoothFromField(int v) { return v < 0 || v >= 100 ? 99 : v; }

// Virtual keys the editor acts on.
enum Key : unsigned {
    kKeyEnd = 0x23, kKeyHome = 0x24, kKeyLeft = 0x25, kKeyRight = 0x27, kKeyInsert = 0x2D, kKeyDelete = 0x2E
};

// One typed character at the caret: Backspace removes the one before it, other control
// characters and 127 are ignored, anything else is inserted.
void InsertChar(std::string* line, int* caret, unsigned char ch);

// What the caller has to do besides the edit.
enum class EditResult { none, copy };
// An editing key: Home and End to the start and the end, Left and Right by one, Delete
// the character after the caret, Shift+Insert inserts the first line of `clipboard`
// (null: none) before the caret, Ctrl+Insert asks for the text to be copied.
EditResult EditKey(std::string* line, int* caret, unsigned key, bool shift, bool ctrl, const char* clipboard);
// A clipboard text up to its first line break ("\n", then "\r").
std::string FirstLine(const char* text);

}  // namespace text
