// The text tool's rules: size texts both ways, the settings' ranges and the line editor.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "text_rules.h"

namespace {

// A twip is a twentieth of a point, so "12" gives 12 * 20 = 240 and "0.5" gives 10. Two negative
// results tell bad input apart: -1 for null or blank text, -2 for text that is not wholly one
// number. Spaces and tabs around the number are allowed, a negative number gives 0, and a value
// too large for an int stops at INT_MAX.
TEST(FontSizeText, ReadAsTwips)
{
    struct Case {
        const char* text;
        int twips;
    } cases[] = {
        {"12", 240}, {"12 ", 240}, {" \t12\t ", 240}, {"12x", -2}, {"x12", -2}, {"", -1}, {" \t ", -1},
        {"0.5", 10}, {"10.5", 210}, {"8", 160}, {"1638", 32760}, {"-3", 0}, {"0", 0}, {"12 5", -2},
        {"inf", -2}, {"nan", -2}, {"1e30", INT_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.twips, text::ParseSize(c.text)) << '"' << c.text << '"';
    EXPECT_EQ(-1, text::ParseSize(nullptr));
    // What the panes accept: 1 to 1638 points.
    EXPECT_FALSE(text::IsListedSize(text::ParseSize("0.5")));
    // The range check takes twips, so the bounds are 20 and 32760. 1639 points is 32780 twips and
    // falls outside.
    EXPECT_TRUE(text::IsListedSize(text::ParseSize("1")));
    EXPECT_TRUE(text::IsListedSize(text::ParseSize("1638")));
    EXPECT_FALSE(text::IsListedSize(text::ParseSize("1639")));
}

// The reverse direction works in half points of 10 twips. A value midway goes up: 205 twips is
// 10.25 points and becomes "10.5", 215 is 10.75 and becomes "11". Negative sizes give an empty
// text, while 0 is written as "0".
TEST(FontSizeText, WrittenFromTwips)
{
    struct Case {
        long twips;
        const char* text;
    } cases[] = {
        {240, "12"}, {210, "10.5"}, {10, "0.5"}, {0, "0"}, {-1, ""}, {-240, ""},
        {205, "10.5"},   // rounds to the nearest half point
        {215, "11"}, {200, "10"}, {32760, "1638"}, {1450, "72.5"},
    };
    for (const Case& c : cases) {
        // Filled beforehand so that the rows expecting "" prove the buffer was written: left
        // untouched, it would still read "sentinel".
        char out[32] = "sentinel";
        text::FormatSize(c.twips, out, sizeof out);
        EXPECT_STREQ(c.text, out) << c.twips;
    }
    // Every half point up to 100 points reads back as itself.
    for (long twips = 0; twips <= 2000; twips += 10) {
        char out[32];
        text::FormatSize(twips, out, sizeof out);
        // Multiples of 10 twips need no rounding, so the two functions must be exact inverses
        // here: 210 becomes "10.5" and parses to 210 again.
        EXPECT_EQ(twips, text::ParseSize(out)) << out;
    }
}

// Size is held to 1..1638, both shifts to -99..99 and smoothing to 0..99. The three style flags
// become 0 or 1, with any nonzero value, even -1, counting as set.
TEST(TextSettings, ClampedToThePanesRanges)
{
    struct Case {
        text::Settings in, out;
    } cases[] = {
        {{10, 0, 1, 0, 3, -3, 50}, {10, 0, 1, 0, 3, -3, 50}},
        {{-5, 7, -1, 2, -500, 500, -3}, {1, 1, 1, 1, -99, 99, 0}},
        {{0, 0, 0, 0, 0, 0, 1000}, {1, 0, 0, 0, 0, 0, 99}},
        {{100000, 0, 0, 0, 99, -99, 99}, {1638, 0, 0, 0, 99, -99, 99}},
    };
    for (const Case& c : cases) {
        // Clamping works in place, so it gets a copy and the table row stays as it is.
        text::Settings s = c.in;
        text::ClampSettings(&s);
        EXPECT_EQ(c.out.size, s.size);
        EXPECT_EQ(c.out.italic, s.italic);
        EXPECT_EQ(c.out.bold, s.bold);
        EXPECT_EQ(c.out.underlined, s.underlined);
        EXPECT_EQ(c.out.shiftX, s.shiftX);
        EXPECT_EQ(c.out.shiftY, s.shiftY);
        EXPECT_EQ(c.out.smooth, s.smooth);
    }
    EXPECT_EQ(99, text::SmoothFromField(100));
    // Unlike ClampSettings, which turns a negative smoothing into 0, the field conversion sends
    // values on either side of 0..99 to 99.
    EXPECT_EQ(99, text::SmoothFromField(-1));
    EXPECT_EQ(0, text::SmoothFromField(0));
    EXPECT_EQ(50, text::SmoothFromField(50));
}

// One editing step from a line with its caret.
struct Step {
    const char* before;
    // Counts the characters left of the caret, so valid values run from 0 to the line's length.
    int caret;
    enum { kChar, kKey } what;
    // A character code for kChar, a virtual key code for kKey. The next three fields matter for
    // kKey only.
    unsigned code;
    bool shift, ctrl;
    const char* clipboard;
    const char* after;
    int caretAfter;
    // Whether EditKey asks its caller to copy the line.
    bool copy;
};

// The clipboard's text goes in as an argument and a copy is only reported back, so no real
// clipboard is needed.
TEST(TextEditor, KeysAndCharactersAtTheCaret)
{
    using text::kKeyDelete;
    using text::kKeyEnd;
    using text::kKeyHome;
    using text::kKeyInsert;
    using text::kKeyLeft;
    using text::kKeyRight;
    // Delete and Backspace can leave the same text: Delete at 1 and Backspace at 2 both turn "abc"
    // into "ac" with the caret at 1. In the last rows 99 is first pulled back to 3 and -4 up to 0,
    // and only then does the key act.
    const Step steps[] = {
        // Home goes to the start, End to the end.
        {"abc", 1, Step::kKey, kKeyHome, false, false, nullptr, "abc", 0, false},
        {"abc", 1, Step::kKey, kKeyEnd, false, false, nullptr, "abc", 3, false},
        {"abc", 0, Step::kKey, kKeyLeft, false, false, nullptr, "abc", 0, false},
        {"abc", 2, Step::kKey, kKeyLeft, false, false, nullptr, "abc", 1, false},
        {"abc", 3, Step::kKey, kKeyRight, false, false, nullptr, "abc", 3, false},
        {"abc", 1, Step::kKey, kKeyRight, false, false, nullptr, "abc", 2, false},
        {"abc", 3, Step::kKey, kKeyDelete, false, false, nullptr, "abc", 3, false},
        {"abc", 1, Step::kKey, kKeyDelete, false, false, nullptr, "ac", 1, false},
        {"abc", 1, Step::kKey, 0x70 /* F1 */, false, false, nullptr, "abc", 1, false},
        // Characters: Backspace, ignored controls, insertion and appending.
        {"abc", 0, Step::kChar, 8, false, false, nullptr, "abc", 0, false},
        {"abc", 2, Step::kChar, 8, false, false, nullptr, "ac", 1, false},
        {"abc", 1, Step::kChar, 'x', false, false, nullptr, "axbc", 2, false},
        {"abc", 3, Step::kChar, 'x', false, false, nullptr, "abcx", 4, false},
        {"", 0, Step::kChar, ' ', false, false, nullptr, " ", 1, false},
        {"abc", 1, Step::kChar, 13, false, false, nullptr, "abc", 1, false},
        {"abc", 1, Step::kChar, 27, false, false, nullptr, "abc", 1, false},
        {"abc", 1, Step::kChar, 127, false, false, nullptr, "abc", 1, false},
        {"abc", 1, Step::kChar, 0xE9, false, false, nullptr, "a\xE9" "bc", 2, false},
        // Shift+Insert: the clipboard's first line before the caret, which stays.
        {"ab", 1, Step::kKey, kKeyInsert, true, false, "one\r\ntwo", "aoneb", 1, false},
        {"ab", 1, Step::kKey, kKeyInsert, true, false, "x\ry\nz", "axb", 1, false},
        {"ab", 2, Step::kKey, kKeyInsert, true, true, "tail", "abtail", 2, false},
        {"ab", 1, Step::kKey, kKeyInsert, true, false, nullptr, "ab", 1, false},
        // Ctrl+Insert copies a text that is not empty.
        {"ab", 1, Step::kKey, kKeyInsert, false, true, nullptr, "ab", 1, true},
        {"", 0, Step::kKey, kKeyInsert, false, true, nullptr, "", 0, false},
        {"ab", 1, Step::kKey, kKeyInsert, false, false, "zz", "ab", 1, false},
        // A caret out of the line is brought back into it first.
        {"abc", 99, Step::kChar, 8, false, false, nullptr, "ab", 2, false},
        {"abc", -4, Step::kKey, kKeyRight, false, false, nullptr, "abc", 1, false},
    };
    for (const Step& s : steps) {
        std::string line = s.before;
        int caret = s.caret;
        // Stays false for characters, since InsertChar's result is not looked at.
        bool copy = false;
        if (s.what == Step::kChar)
            text::InsertChar(&line, &caret, static_cast<unsigned char>(s.code));
        else
            copy = text::EditKey(&line, &caret, s.code, s.shift, s.ctrl, s.clipboard) == text::EditResult::copy;
        // Names the failing row by its starting line, starting caret and code, as the loop itself
        // gives no position.
        const std::string where = std::string(s.before) + "|" + std::to_string(s.caret) + " code " +
                                  std::to_string(s.code);
        EXPECT_EQ(s.after, line) << where;
        EXPECT_EQ(s.caretAfter, caret) << where;
        EXPECT_EQ(s.copy, copy) << where;
    }
}

}  // namespace
