// The rules of the converter's dialogs and run steps (see option_rules.h).
#include "option_rules.h"

#include <string>

#include "naming.h"
#include "palettes.h"

namespace quillet {

// Translates between the stored palette settings, the positions in the dialogs' lists and the text
// of the INI keys, on plain values and with no state kept between calls. ChoiceFromSettings turns
// stored values into list positions, TypeListFor fits the type position to the entries offered,
// and SettingsFromChoice turns positions back into stored values, so these three must agree on the
// order of the entries. The remaining functions hold a number within its range or turn an answer
// or a set of options into what a run acts on.
PaletteChoice ChoiceFromSettings(int colourCount, int paletteType)
{
    PaletteChoice c;
    switch (colourCount) {
    case kTwoColours:
        c.coloursIndex = 0;
        break;
    case kSixteenColours:
        c.coloursIndex = 1;
        // Sixteen colours offer two types, so the optimized palette (stored as 2) sits at position
        // 1; a stored web type falls back to position 0.
        c.typeIndex = paletteType == kOptimizedPalette ? 1 : 0;
        break;
    case kManyColours:
        c.coloursIndex = 2;
        // With 256 colours the stored type equals the list position, 0 to 2; a value outside
        // becomes 0.
        c.typeIndex = paletteType >= kStandardPalette && paletteType <= kOptimizedPalette ? paletteType : 0;
        break;
    case kTrueColour:
        c.coloursIndex = 3;
        break;
    // An unknown count leaves both positions at -1, which selects nothing.
    default:
        break;
    }
    return c;
}

TypeList TypeListFor(int coloursIndex, int typeIndex)
{
    TypeList t;
    t.typeIndex = typeIndex;
    switch (coloursIndex) {
    case 0:
        t.enableDither = true;
        break;
    case 1:
        t.enableType = t.enableDither = true;
        t.entries = {kIdsStandard16, kIdsOptimized};
        // Position 2 exists in the list for 256 colours but not in this one of two entries.
        if (t.typeIndex == 2)
            t.typeIndex = 0;
        break;
    case 2:
        t.enableType = t.enableDither = true;
        t.entries = {kIdsStandard256, kIdsWeb, kIdsOptimized};
        break;
    default:
        break;
    }
    return t;
}

void SettingsFromChoice(const PaletteChoice& choice, int& colourCount, int& paletteType)
{
    switch (choice.coloursIndex) {
    case 0:
        colourCount = kTwoColours;
        break;
    case 1:
        colourCount = kSixteenColours;
        // Position 1 means optimized here, stored as 2. Another position, such as -1, leaves the
        // stored type as it was.
        if (choice.typeIndex == 0)
            paletteType = kStandardPalette;
        else if (choice.typeIndex == 1)
            paletteType = kOptimizedPalette;
        break;
    case 2:
        colourCount = kManyColours;
        if (choice.typeIndex >= 0 && choice.typeIndex <= 2)
            paletteType = choice.typeIndex;
        break;
    case 3:
        colourCount = kTrueColour;
        break;
    default:
        break;
    }
}

FormatColours ColoursOfFormat(const std::string& extension)
{
    if (SameExtension(extension, ".JPG"))
        return FormatColours::TruecolorOnly;
    if (SameExtension(extension, ".GIF"))
        return FormatColours::PalettedOnly;
    return FormatColours::Any;
}

int ColourCountFor(FormatColours format, int colourCount)
{
    if (format == FormatColours::TruecolorOnly)
        return kTrueColour;
    if (format == FormatColours::PalettedOnly && colourCount == kTrueColour)
        return kManyColours;
    return colourCount;
}

// For 256 entries the end is 208, where the last 48 (208 to 255) are shown.
int PickerScrollMax(int size) { return size > kSwatches ? size - kSwatches : 0; }

int PickerScroll(int code, int current, int thumb, int max)
{
    int pos = current;
    switch (code) {
    case kLineUp: pos = current - 1; break;
    case kLineDown: pos = current + 1; break;
    case kPageUp: pos = current - 10; break;
    case kPageDown: pos = current + 10; break;
    case kThumbPosition: pos = thumb; break;
    default: break;
    }
    // With max 208, a page down from 205 gives 215 and is held at 208. Zero is tested last, so it
    // wins even over a negative max.
    if (pos > max)
        pos = max;
    if (pos < 0)
        pos = 0;
    return pos;
}

int ClampTransparentIndex(long long typed, int size)
{
    if (typed < 0)
        return 0;
    // The comparison is made before narrowing to int, so a huge number cannot wrap. For 16 entries
    // 20 becomes 15; an empty palette gives 0.
    if (typed > size - 1)
        return size > 0 ? size - 1 : 0;
    return int(typed);
}

std::vector<IniEntry> GifIniEntries(const GifChoice& gif)
{
    // Transparency counts only together with GIF89a: the dialog disables its check box without
    // clearing it.
    const bool trans = gif.gif89a && gif.transparency;
    return {
        {"GIFINTER", "USETRANS", trans ? "1" : "0"},
        {"GIFINTER", "TRANSCOLOR", std::to_string(trans ? gif.index : 0)},
        {"GIF Export Filter", "GIF89a", gif.gif89a ? "1" : "0"},
        {"GIF Export Filter", "Interlaced", gif.interlaced ? "1" : "0"},
    };
}

std::vector<IniEntry> PngIniEntries(const PngChoice& png)
{
    const bool paletted = png.paletteSize > 0;
    const bool trans = png.transparency;
    // Paletted output fills PalTrans and zeroes the three colour keys, truecolor output the
    // reverse; without transparency all four are 0.
    auto number = [&](int v) { return std::to_string(trans ? v : 0); };
    return {
        {"PNG Options", "TransColor", trans ? "1" : "0"},
        {"PNG Options", "PalTrans", number(paletted ? png.index : 0)},
        {"PNG Options", "RTrans", number(paletted ? 0 : png.red)},
        {"PNG Options", "GTrans", number(paletted ? 0 : png.green)},
        {"PNG Options", "BTrans", number(paletted ? 0 : png.blue)},
        {"PNG Options", "Interlace", png.interlaced ? "1" : "0"},
        {"PNG Options", "Filter", std::to_string(png.filter)},
    };
}

OverwriteStep OnOverwriteAnswer(int answer)
{
    OverwriteStep s;
    switch (answer) {
    case kOverwriteYes:
        break;
    case kOverwriteYesToAll:
        s.stopAsking = true;
        break;
    case kOverwriteNo:
        s.write = false;
        break;
    default:   // Cancel, and a box closed any other way
        s.write = false;
        s.cancelRun = true;
        break;
    }
    return s;
}

int ProgressFrame(long long position, long long total)
{
    if (total <= 0 || position <= 0)
        return 0;
    // Multiplying first keeps the integer division useful: 50 of 100 gives 450 / 100 = 4. At the
    // end 9 comes out and is held at the last frame, 8.
    long long frame = position * kProgressFrames / total;
    return frame > kProgressFrames - 1 ? kProgressFrames - 1 : int(frame);
}

}  // namespace quillet
