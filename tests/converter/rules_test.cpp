// The converter's rules without windows: run palettes, reduction plans, names, the dialog
// rules, the keys of CONVERT.INI, the overwrite answers, the progress frames and the
// packing of index rows. Expected values are worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "index_rows.h"
#include "naming.h"
#include "option_rules.h"
#include "palettes.h"

using namespace quillet;

namespace {

// One expected palette cell: the arguments of the run, the index looked at, and the colour that
// should stand there. The colour is listed red, green, blue in every row.
struct Entry {
    int count, type, index;
    uint8_t r, g, b;
};

// Each row gets its own filled palette, so one row cannot pass on what another one wrote.
TEST(QuilletPalettes, RunPaletteEntriesForEachCountAndType)
{
    // Index 180 is 5 * 36 in both cubes: it is full blue in the standard order and full red in the
    // web order, so swapped weights fail here. A cube has 6 * 6 * 6 = 216 entries, 0 to 215, which
    // makes 216 the first index that must stay black.
    const Entry cases[] = {
        // two colours: black and white whatever the type
        {1, 2, 0, 0, 0, 0}, {1, 2, 1, 255, 255, 255}, {1, 0, 2, 0, 0, 0},
        // standard cube for 256 colours: index b*36 + g*6 + r
        {8, 0, 1, 51, 0, 0}, {8, 0, 6, 0, 51, 0}, {8, 0, 36, 0, 0, 51}, {8, 0, 5, 255, 0, 0},
        {8, 0, 180, 0, 0, 255}, {8, 0, 215, 255, 255, 255}, {8, 0, 216, 0, 0, 0},
        // eight corners for any other count, 24 included: bit 0 red, bit 1 green, bit 2 blue
        {4, 0, 1, 255, 0, 0}, {4, 0, 3, 255, 255, 0}, {4, 0, 4, 0, 0, 255}, {4, 0, 6, 0, 255, 255},
        {4, 0, 7, 255, 255, 255}, {4, 0, 8, 0, 0, 0}, {24, 0, 5, 255, 0, 255},
        // web cube: index r*36 + g*6 + b, whatever the count
        {8, 1, 1, 0, 0, 51}, {8, 1, 36, 51, 0, 0}, {8, 1, 180, 255, 0, 0}, {24, 1, 215, 255, 255, 255},
        // optimized: nothing yet
        {8, 2, 7, 0, 0, 0},
    };
    for (const Entry& c : cases) {
        pixel::Rgb pal[256];
        // The fill is not zero, so a cell that should be black passes only if PlanRunPalette wrote
        // it.
        memset(pal, 0x5A, sizeof pal);   // left over from an earlier run
        PlanRunPalette(c.count, c.type, pal);
        EXPECT_EQ(c.r, pal[c.index].r) << c.count << "/" << c.type << " #" << c.index;
        EXPECT_EQ(c.g, pal[c.index].g) << c.count << "/" << c.type << " #" << c.index;
        EXPECT_EQ(c.b, pal[c.index].b) << c.count << "/" << c.type << " #" << c.index;
        // Entry 255 lies past the 216 cube colours, the eight corners and the two-colour pair, so
        // it must be zero for every row of the table.
        EXPECT_EQ(0, pal[255].r + pal[255].g + pal[255].b) << "cleared";
    }
}

// The return value tells the caller what is still to be done before the palette can be used. A
// count of 1 gives Fixed even with type 1, because two colours ignore the type, while type 1 needs
// a lookup table and type 2 needs all files, also with a count of 24.
TEST(QuilletPalettes, WhatEachRunNeeds)
{
    pixel::Rgb pal[256];
    EXPECT_EQ(PaletteNeed::Fixed, PlanRunPalette(1, 1, pal));
    EXPECT_EQ(PaletteNeed::Fixed, PlanRunPalette(8, 0, pal));
    EXPECT_EQ(PaletteNeed::LookupTable, PlanRunPalette(8, 1, pal));
    EXPECT_EQ(PaletteNeed::LookupTable, PlanRunPalette(24, 1, pal));
    EXPECT_EQ(PaletteNeed::AllFiles, PlanRunPalette(4, 2, pal));
    EXPECT_EQ(PaletteNeed::AllFiles, PlanRunPalette(24, 2, pal));
    // The argument is a bit count and the result two to that power: 8 gives 256 and 4 gives 16.
    EXPECT_EQ(256, OptimizedColours(8));
    EXPECT_EQ(16, OptimizedColours(4));
}

// Unlike the palette rules above, a count of 24 plans no reduction here, whatever the type and the
// dither setting.
TEST(QuilletPalettes, ReductionPlans)
{
    struct Case {
        int count, type;
        bool dither;
        bool reduce;
        // Both cubes ask for 216 colours although the kind could hold 256. The standard 16-colour
        // plan asks for 16 although only the eight corners are filled, so the spare entries are
        // black.
        int colours, kind;
        // In these rows 8 is present exactly when dithering is on, and 1 whenever there are more
        // than two colours. Type 0 adds 4, types 1 and 2 add 6.
        uint32_t flags;
    } cases[] = {
        {24, 1, true, false, 0, 0, 0},
        {1, 0, true, true, 2, pixel::kBW, 8},
        {1, 2, false, true, 2, pixel::kBW, 0},
        {4, 0, true, true, 16, pixel::kPal4, 8 | 1 | 4},
        {4, 2, false, true, 16, pixel::kPal4, 1 | 6},
        {8, 0, false, true, 216, pixel::kPal8, 1 | 4},
        {8, 1, true, true, 216, pixel::kPal8, 8 | 1 | 6},
        {8, 2, true, true, 256, pixel::kPal8, 8 | 1 | 6},
        {5, 0, true, false, 0, 0, 0},   // no stored count: stays truecolor
    };
    for (const Case& c : cases) {
        Reduction r = PlanReduction(c.count, c.type, c.dither);
        EXPECT_EQ(c.reduce, r.reduce) << c.count << "/" << c.type;
        // Without a reduction the other fields carry no meaning, and the zeros in those rows are
        // only fillers.
        if (!c.reduce)
            continue;
        EXPECT_EQ(c.colours, r.colours) << c.count << "/" << c.type;
        EXPECT_EQ(c.kind, r.kind) << c.count << "/" << c.type;
        EXPECT_EQ(c.flags, r.flags) << c.count << "/" << c.type << "/" << c.dither;
    }
    // Each row holds the count, the size with false and the size with true. The second argument
    // matters only for 24, where the answer is 0 or -1; -1 is also the palette size the PNG keys
    // below take for truecolor.
    const int sizes[][3] = {{1, 2, 2}, {4, 16, 16}, {8, 256, 256}, {24, 0, -1}};
    for (const auto& s : sizes) {
        EXPECT_EQ(s[1], OptionsPaletteSize(s[0], false)) << s[0];
        EXPECT_EQ(s[2], OptionsPaletteSize(s[0], true)) << s[0];
    }
}

// The list is read as pairs of description and pattern, and the star in front of the extension is
// dropped.
TEST(QuilletNames, TargetListFromTheExportLibrary)
{
    // The size must come from sizeof, since a string function would stop at the first zero. The
    // first pair takes 15 + 6 = 21 bytes and "JPEG image" with its zero ends at 32, so the 30-byte
    // cut below falls inside the second description and leaves one whole pair.
    const char list[] = "Windows Bitmap\0*.BMP\0JPEG image\0*.JPEG\0Portable\0*.png\0\0Extra\0*.XYZ\0";
    std::vector<TargetFormat> all = ParseFormatList(list, sizeof list, 3);
    ASSERT_EQ(3u, all.size());
    EXPECT_EQ("Windows Bitmap", all[0].description);
    EXPECT_EQ(".BMP", all[0].extension);
    EXPECT_EQ(".JPE", all[1].extension);   // longer extensions keep three letters
    EXPECT_EQ(".png", all[2].extension);
    // The last argument is an upper limit on the pairs, not a promise: 2 stops early, and 9 still
    // gives three.
    EXPECT_EQ(2u, ParseFormatList(list, sizeof list, 2).size());
    EXPECT_EQ(3u, ParseFormatList(list, sizeof list, 9).size());   // the empty string ends it
    // A buffer cut inside a string gives the pairs before it, nothing read past its end.
    EXPECT_EQ(1u, ParseFormatList(list, 30, 3).size());
    // A null buffer gives an empty list even when the size given with it is not zero.
    EXPECT_TRUE(ParseFormatList(nullptr, 10, 3).empty());
}

// The output name is the folder, the source's bare name and the new extension joined as they are,
// so the folder must already end in a backslash.
TEST(QuilletNames, OutputFilesAndFolders)
{
    // The name starts after the last backslash, slash or drive colon, and only its last dot
    // counts: "x.tar.bmp" keeps "x.tar". The dot in the folder "a.b" must not be taken for the
    // start of an extension, or "name" would be lost.
    struct Case {
        const char* folder;
        const char* source;
        const char* extension;
        const char* output;
    } cases[] = {
        {"C:\\out\\", "D:\\pics\\photo.bmp", ".GIF", "C:\\out\\photo.GIF"},
        {"C:\\out\\", "D:\\a.b\\name", ".PNG", "C:\\out\\name.PNG"},
        {"C:\\out\\", "D:\\x.tar.bmp", ".JPG", "C:\\out\\x.tar.JPG"},
        {"C:\\out\\", "D:/pics/shot.jpg", ".BMP", "C:\\out\\shot.BMP"},
        {"C:\\out\\", "C:name.bmp", ".BMP", "C:\\out\\name.BMP"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.output, OutputPath(c.folder, c.source, c.extension)) << c.source;
    // An empty folder becomes a lone backslash, and one that already ends in a backslash is not
    // given a second, so the call can be repeated without harm.
    EXPECT_EQ("\\", WithBackslash(""));
    EXPECT_EQ("C:\\t\\", WithBackslash("C:\\t"));
    EXPECT_EQ("C:\\t\\", WithBackslash("C:\\t\\"));
    // Case is ignored, but the whole extension has to match: ".GIFF" is not accepted for beginning
    // with ".GIF".
    EXPECT_TRUE(SameExtension(".gif", ".GIF"));
    EXPECT_FALSE(SameExtension(".GIFF", ".GIF"));
    EXPECT_FALSE(SameExtension(".PNG", ".GIF"));
}

// Follows the dialog from opening to OK: the stored settings become a choice, the choice decides
// the type list, and the corrected choice is written back.
TEST(QuilletOptions, PaletteOptionsDialogRules)
{
    // With 16 colours there is no web entry, so list index 1 means stored type 2, while with 256
    // colours index and type agree. A stored type that is not offered, such as 1 with 16 colours
    // or 7 with 256, shows the first entry and is saved as 0.
    struct Case {
        int count, type;          // stored
        int colours, typeIndex;   // shown
        bool enableType, enableDither;
        std::vector<int> entries;
        int okCount, okType;      // stored after OK with nothing changed
    } cases[] = {
        {4, 1, 1, 0, true, true, {kIdsStandard16, kIdsOptimized}, 4, 0},
        {4, 2, 1, 1, true, true, {kIdsStandard16, kIdsOptimized}, 4, 2},
        {8, 1, 2, 1, true, true, {kIdsStandard256, kIdsWeb, kIdsOptimized}, 8, 1},
        {8, 7, 2, 0, true, true, {kIdsStandard256, kIdsWeb, kIdsOptimized}, 8, 0},
        {1, 2, 0, -1, false, true, {}, 1, 2},
        {24, 1, 3, -1, false, false, {}, 24, 1},
    };
    for (const Case& c : cases) {
        PaletteChoice shown = ChoiceFromSettings(c.count, c.type);
        TypeList list = TypeListFor(shown.coloursIndex, shown.typeIndex);
        EXPECT_EQ(c.colours, shown.coloursIndex) << c.count << "/" << c.type;
        EXPECT_EQ(c.typeIndex, list.typeIndex) << c.count << "/" << c.type;
        EXPECT_EQ(c.enableType, list.enableType) << c.count << "/" << c.type;
        EXPECT_EQ(c.enableDither, list.enableDither) << c.count << "/" << c.type;
        EXPECT_EQ(c.entries, list.entries) << c.count << "/" << c.type;
        // These start at the stored values because SettingsFromChoice changes them in place and
        // leaves the type alone when no type list applies, as with {1, 2} and {24, 1}.
        int count = c.count, type = c.type;
        // The type index comes from the list and not from the first choice, since TypeListFor may
        // have replaced an index that is not offered.
        SettingsFromChoice(PaletteChoice{shown.coloursIndex, list.typeIndex}, count, type);
        EXPECT_EQ(c.okCount, count) << c.count << "/" << c.type;
        EXPECT_EQ(c.okType, type) << c.count << "/" << c.type;
    }
    // From 256 colours with "Optimized" (index 2) to 16: the third entry is not offered.
    EXPECT_EQ(0, TypeListFor(1, 2).typeIndex);
    // Truecolor chosen from 256 colours keeps the stored palette type.
    int count = 8, type = 2;
    SettingsFromChoice(PaletteChoice{3, 2}, count, type);
    EXPECT_EQ(24, count);
    EXPECT_EQ(2, type);
}

// The scroll position counts palette entries, and 48 of them fit at once: 256 - 48 = 208 is the
// last position, and 48 or fewer need no scrolling.
TEST(QuilletOptions, PickerScrollingAndIndex)
{
    EXPECT_EQ(0, PickerScrollMax(16));
    EXPECT_EQ(0, PickerScrollMax(48));
    EXPECT_EQ(208, PickerScrollMax(256));
    // The thumb value is used for kThumbPosition only. Every result stays within 0 and max, so a
    // page down from 205 stops at 208, and a code without a movement returns the current position.
    struct Case {
        int code, current, thumb, max, expected;
    } cases[] = {
        {kLineDown, 0, 0, 208, 1}, {kLineUp, 0, 0, 208, 0}, {kPageDown, 205, 0, 208, 208},
        {kPageUp, 5, 0, 208, 0},   {kThumbPosition, 3, 300, 208, 208}, {kThumbPosition, 3, 40, 208, 40},
        {8 /* end of scrolling */, 17, 0, 208, 17},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, PickerScroll(c.code, c.current, c.thumb, c.max)) << c.code << " from " << c.current;
    // The index is held within 0 and size - 1: 300 of 256 becomes 255, and 5 of 2 becomes 1.
    EXPECT_EQ(255, ClampTransparentIndex(300, 256));
    EXPECT_EQ(0, ClampTransparentIndex(-4, 256));
    EXPECT_EQ(17, ClampTransparentIndex(17, 256));
    EXPECT_EQ(1, ClampTransparentIndex(5, 2));
}

// Finds the first entry with exactly this key, whatever its section; the sections are checked
// separately. A missing key gives a text that no expectation uses, so it fails visibly.
std::string Value(const std::vector<IniEntry>& entries, const char* key)
{
    for (const IniEntry& e : entries)
        if (strcmp(e.key, key) == 0)
            return e.value;
    return "(missing)";
}

TEST(QuilletOptions, ConvertIniKeys)
{
    // The signature setting is left at its default, and the "1" expected for GIF89a below depends
    // on that.
    GifChoice gif;
    gif.transparency = true;
    gif.index = 7;
    gif.interlaced = true;
    auto g = GifIniEntries(gif);
    EXPECT_EQ("1", Value(g, "USETRANS"));
    EXPECT_EQ("7", Value(g, "TRANSCOLOR"));
    EXPECT_EQ("1", Value(g, "GIF89a"));
    EXPECT_EQ("1", Value(g, "Interlaced"));
    for (const IniEntry& e : g)
        EXPECT_STREQ(strcmp(e.key, "USETRANS") == 0 || strcmp(e.key, "TRANSCOLOR") == 0 ? "GIFINTER" : "GIF Export Filter",
                     e.section);
    // Transparency needs the GIF89a signature; off, its keys are written as 0.
    gif.gif89a = false;
    // Transparency and index 7 are still set at this point, so the two zeros come from the missing
    // signature alone.
    g = GifIniEntries(gif);
    EXPECT_EQ("0", Value(g, "USETRANS"));
    EXPECT_EQ("0", Value(g, "TRANSCOLOR"));
    EXPECT_EQ("0", Value(g, "GIF89a"));

    PngChoice png;
    png.paletteSize = 256;
    png.transparency = true;
    png.index = 9;
    // Red is set although the output has a palette, so the 0 expected for RTrans shows that the
    // value is held back.
    png.red = 1;
    png.filter = 5;
    auto p = PngIniEntries(png);
    EXPECT_EQ("1", Value(p, "TransColor"));
    EXPECT_EQ("9", Value(p, "PalTrans"));
    EXPECT_EQ("0", Value(p, "RTrans"));   // 0 for palette output
    EXPECT_EQ("5", Value(p, "Filter"));
    EXPECT_EQ("0", Value(p, "Interlace"));
    // Index 9 stays set, so the 0 for PalTrans shows that truecolor output ignores it.
    png.paletteSize = -1;
    png.red = 10, png.green = 20, png.blue = 30;
    p = PngIniEntries(png);
    EXPECT_EQ("0", Value(p, "PalTrans"));   // 0 for truecolor output
    EXPECT_EQ("10", Value(p, "RTrans"));
    EXPECT_EQ("20", Value(p, "GTrans"));
    EXPECT_EQ("30", Value(p, "BTrans"));
    // The index and all three channels still hold values, so each of the five keys must be forced
    // to 0.
    png.transparency = false;
    p = PngIniEntries(png);
    for (const char* key : {"TransColor", "PalTrans", "RTrans", "GTrans", "BTrans"})
        EXPECT_EQ("0", Value(p, key)) << key;
    for (const IniEntry& e : p)
        EXPECT_STREQ("PNG Options", e.section);
}

TEST(QuilletRun, OverwriteAnswersAndProgressFrames)
{
    // "No" skips one file and lets the run go on, while "Cancel" ends it. An answer outside the
    // known ones, such as -1, counts as "Cancel", so nothing is overwritten by accident.
    struct Case {
        int answer;
        bool write, cancel, stopAsking;
    } cases[] = {{kOverwriteYes, true, false, false},
                 {kOverwriteYesToAll, true, false, true},
                 {kOverwriteNo, false, false, false},
                 {kOverwriteCancel, false, true, false},
                 {-1, false, true, false}};
    for (const Case& c : cases) {
        OverwriteStep s = OnOverwriteAnswer(c.answer);
        EXPECT_EQ(c.write, s.write) << c.answer;
        EXPECT_EQ(c.cancel, s.cancelRun) << c.answer;
        EXPECT_EQ(c.stopAsking, s.stopAsking) << c.answer;
    }
    // Each row is done, total, frame. The results fit done * 9 / total rounded down and held at 8:
    // 11 of 100 gives 0, 12 gives 1, and 100 would give 9 but stays at 8. A total of zero or less
    // and a negative count give 0. The large rows need 64-bit arithmetic, as 2000000000 * 9 does
    // not fit in 32 bits.
    const long long frames[][3] = {{0, 100, 0},  {11, 100, 0}, {12, 100, 1},         {50, 100, 4},
                                   {99, 100, 8}, {100, 100, 8}, {5, 0, 0},          {-3, 10, 0},
                                   {7, -1, 0},   {2000000000, 2000000000, 8}, {3000000000LL, 4000000000LL, 6}};
    for (const auto& f : frames)
        EXPECT_EQ(f[2], ProgressFrame(f[0], f[1])) << f[0] << " of " << f[1];
}

TEST(QuilletRows, PackIndexRowByKind)
{
    // The tests below read slices of this: from 1 it starts 1, 2, 0, and from 8 it is 1, 3, 0x1F.
    const uint8_t indices[] = {0, 1, 2, 0, 0, 0, 0, 0, 1, 3, 0x1F};
    uint8_t row[4];
    memset(row, 0xFF, sizeof row);
    // The first pixel goes into the highest bit. Pixels 1 and 2 are non-zero, giving 0x40 + 0x20 =
    // 0x60; pixels 8 and 9 fill the top two bits of the second byte, giving 0xC0.
    PackIndexRow(row, indices, pixel::kBW, 10);
    EXPECT_EQ(0x60, row[0]);   // 0 1 2 0 0 0 0 0: non-zero sets the bit
    EXPECT_EQ(0xC0, row[1]);   // the last partial byte written whole
    EXPECT_EQ(0xFF, row[2]);   // past the run: untouched
    memset(row, 0xFF, sizeof row);
    // Two pixels share a byte with the first in the high nibble, so 1, 2 gives 0x12 and the third
    // pixel starts a new byte.
    PackIndexRow(row, indices + 1, pixel::kPal4, 3);
    EXPECT_EQ(0x12, row[0]);
    EXPECT_EQ(0x00, row[1]);   // the odd pixel's nibble is 0
    EXPECT_EQ(0xFF, row[2]);
    PackIndexRow(row, indices + 8, pixel::kPal4, 3);
    EXPECT_EQ(0x13, row[0]);
    EXPECT_EQ(0xF0, row[1]);   // the low nibble of 0x1F
    memset(row, 0xFF, sizeof row);
    // One byte for each pixel, copied whole, so 0x1F is not cut down as it was with four bits.
    PackIndexRow(row, indices + 8, pixel::kPal8, 3);
    EXPECT_EQ(1, row[0]);
    EXPECT_EQ(3, row[1]);
    EXPECT_EQ(0x1F, row[2]);
    EXPECT_EQ(0xFF, row[3]);
}

TEST(QuilletRows, ReduceRowsKeepsRowOrderAndPacksByKind)
{
    // 3 x 2 truecolor, rows bottom-up: the lower row is light, light, dark.
    uint8_t source[2][12] = {{250, 250, 250, 200, 200, 200, 10, 10, 10},
                             {10, 10, 10, 250, 250, 250, 10, 10, 10}};
    uint8_t dest[2][4];
    memset(dest, 0xAA, sizeof dest);
    // A truecolor row has 3 * 3 = 9 bytes of pixels in a stride of 12, and a two-colour row one
    // byte in a stride of 4. The strides must match the arrays, or the second row would be read or
    // written in the wrong place.
    pixel::ImageView in{&source[0][0], 12, 3, 2, pixel::kTrue};
    pixel::ImageView out{&dest[0][0], 4, 3, 2, pixel::kBW};
    // Three bytes for each of the three pixels of one row, with nothing to spare; a wider image
    // needs a larger buffer.
    uint8_t work[9];
    int rows = 0;
    // The callback is called once for each row and writes one index for each pixel; the packing
    // into bits is left to ReduceRows. Testing the first channel is enough because all the source
    // pixels are grey.
    ReduceRows(in, out, work, [&](const uint8_t* bgr, uint8_t* index) {
        ++rows;
        for (int x = 0; x < 3; ++x)
            index[x] = bgr[x * 3] > 128 ? 1 : 0;
    });
    EXPECT_EQ(2, rows);
    // Light, light, dark gives bits 1 1 0, which is 0xC0, and dark, light, dark gives 0x40. The
    // different rows would show a flip.
    EXPECT_EQ(0xC0, dest[0][0]);
    EXPECT_EQ(0x40, dest[1][0]);
    EXPECT_EQ(0xAA, dest[0][1]);   // the row's padding is left alone
}

}  // namespace
