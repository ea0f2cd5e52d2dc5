// The parameter text and format of tool requests: the walk and the conversions.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "toolparams.h"

namespace {

// A tool request pairs a text of values with a format of percent conversions, and two cursors
// advance through both together. The walk first cuts out one value and its conversion as plain
// strings, and a separate conversion step then turns such a pair into binary data or refuses it.
// Walk gathers the steps for the table of cases, and another test drives the cursors directly to
// see where they rest. Both tables are parameterized, so each row runs as its own test.
struct Pair {
    std::string value;
    std::string conversion;
};

// Every step of a walk until the list ends; a value too long shows as "!".
std::vector<Pair> Walk(const char* text, const char* format)
{
    std::vector<Pair> out;
    const char* t = text;
    const char* f = format;
    char value[kToolValueSize], conversion[kToolValueSize];
    for (;;) {
        // Both cursors are passed by address, and each call goes on from where the last one left
        // them.
        ToolParamStep step = NextToolParameter(&t, &f, value, conversion);
        if (step == TOOLPARAM_END)
            break;
        // An overlong value or conversion ends the walk with a single marker pair, so such a case
        // expects exactly one entry for it.
        if (step == TOOLPARAM_TOO_LONG) {
            out.push_back({"!", "!"});
            break;
        }
        // The strings are copied here because the next step reuses the same two buffers.
        out.push_back({value, conversion});
    }
    return out;
}

struct WalkCase {
    const char* name;
    std::string text;
    std::string format;
    std::vector<Pair> expected;
};

// These lie on either side of the limit: 31 characters fit and 32 do not.
const std::string k31(31, 'x');
const std::string k32(32, 'x');

class ToolParamWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(ToolParamWalk, TakesValuesAndConversions)
{
    const WalkCase& c = GetParam();
    std::vector<Pair> got = Walk(c.text.c_str(), c.format.c_str());
    // The sizes must agree before the loop, which indexes both lists by the same counter.
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].value, c.expected[i].value) << c.name << " value " << i;
        EXPECT_EQ(got[i].conversion, c.expected[i].conversion) << c.name << " conversion " << i;
    }
}

// Outer brackets are removed and commas inside them do not split, so {(1,2),[3]},5 gives (1,2),[3]
// and then 5. A conversion runs from its percent sign to the next delimiter, which is why
// x%dyy,zz%d yields %dyy and then %d. The walk stops at whichever of text and format ends first.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolParamWalk,
    testing::Values(
        WalkCase{"empty text", "", "%d", {}},
        WalkCase{"format without percent", "1,2", "d,d", {}},
        WalkCase{"resize request", "{640,480},0,300,300", "%p,%d,%d,%d",
                 {{"640,480", "%p"}, {"0", "%d"}, {"300", "%d"}, {"300", "%d"}}},
        WalkCase{"blank value and rest skipped", " 7 rest,8", "%d,%d", {{"7", "%d"}, {"8", "%d"}}},
        WalkCase{"colour group", "(255,0,10)", "%c", {{"255,0,10", "%c"}}},
        WalkCase{"string in brackets", "[a,b]", "%s", {{"a,b", "%s"}}},
        WalkCase{"nested brackets stay", "{(1,2),[3]},5", "%s %d", {{"(1,2),[3]", "%s"}, {"5", "%d"}}},
        WalkCase{"any closing bracket closes", "(1,2],9", "%s,%d", {{"1,2", "%s"}, {"9", "%d"}}},
        WalkCase{"tabs and blanks", "\t 4\t,\t5", "%d\t%d", {{"4", "%d"}, {"5", "%d"}}},
        WalkCase{"between conversions skipped", "1,2", "x%dyy,zz%d", {{"1", "%dyy"}, {"2", "%d"}}},
        WalkCase{"text ends first", "1", "%d,%d,%d", {{"1", "%d"}}},
        WalkCase{"format ends first", "1,2,3", "%d", {{"1", "%d"}}},
        WalkCase{"unclosed group runs to the end", "(1,2", "%p", {{"1,2", "%p"}}},
        WalkCase{"31 characters fit", "[" + k31 + "]", "%s", {{k31, "%s"}}},
        WalkCase{"32 characters do not", "[" + k32 + "]", "%s", {{"!", "!"}}},
        WalkCase{"long conversion does not", "1", "%" + k31, {{"!", "!"}}}),
    [](const testing::TestParamInfo<WalkCase>& info) {
        // GoogleTest accepts no blanks or punctuation in parameter names and needs them distinct,
        // so two case names must still differ once those characters become underscores.
        std::string n = info.param.name;
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return n;
    });

TEST(ToolParamParse, CursorsMoveAndStopAtTheEnd)
{
    char text[] = "12abc, 3";
    char format[] = "%d,%d";
    char* t = text;
    char* f = format;
    char value[kToolValueSize], conversion[kToolValueSize];
    ASSERT_TRUE(ParseToolParameters(&t, &f, value, conversion));
    // The walk keeps the letters; taking just the leading number is left to the conversion.
    EXPECT_STREQ(value, "12abc");
    EXPECT_EQ(*f, ',');   // the format cursor stays on the delimiter
    ASSERT_TRUE(ParseToolParameters(&t, &f, value, conversion));
    EXPECT_STREQ(value, "3");
    EXPECT_FALSE(ParseToolParameters(&t, &f, value, conversion));
}

struct ConvertCase {
    const char* value;
    const char* conversion;
    bool ok;
    std::vector<int> ints;   // expected leading 32-bit words (for %s: none)
    const char* text;        // expected string for %s
};

class ToolParamConvert : public testing::TestWithParam<ConvertCase> {};

TEST_P(ToolParamConvert, ConvertsOrRefuses)
{
    const ConvertCase& c = GetParam();
    unsigned char out[kToolConvertedSize];
    // The filler keeps unwritten bytes from passing as a result: without it, the empty text that
    // converts to 0 could match memory that was zero by chance.
    memset(out, 0xAB, sizeof out);
    EXPECT_EQ(ConvertToolParameter(c.value, c.conversion, out) != 0, c.ok) << c.value << " " << c.conversion;
    // After a refusal the output is not looked at, so its content is left open.
    if (!c.ok)
        return;
    for (size_t i = 0; i < c.ints.size(); ++i) {
        int v;
        // Copying the bytes reads an int from a byte buffer without alignment or aliasing trouble.
        memcpy(&v, out + i * 4, 4);
        EXPECT_EQ(v, c.ints[i]) << c.value << " word " << i;
    }
    if (c.text) {
        EXPECT_STREQ(reinterpret_cast<const char*>(out), c.text);
    }
}

// For %d the leading number counts and an empty text gives 0, while %c, %p and %r need all of
// their three, two or four numbers. Colour parts keep their low 8 bits, first part lowest: 511, 2
// ,3 becomes 255 + 512 + 196608 = 197375.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolParamConvert,
    testing::Values(ConvertCase{"12abc", "%d", true, {12}, nullptr},
                    ConvertCase{"-40", "%d", true, {-40}, nullptr},
                    ConvertCase{"", "%d", true, {0}, nullptr},
                    ConvertCase{"a,b", "%s", true, {}, "a,b"},
                    ConvertCase{"255,0,10", "%c", true, {255 + 0 * 256 + 10 * 65536}, nullptr},
                    ConvertCase{"511, 2 ,3", "%c", true, {255 + 2 * 256 + 3 * 65536}, nullptr},
                    ConvertCase{"255,0", "%c", false, {}, nullptr},
                    ConvertCase{"640,480", "%p", true, {640, 480}, nullptr},
                    ConvertCase{"640", "%p", false, {}, nullptr},
                    ConvertCase{"1,2,3,4", "%r", true, {1, 2, 3, 4}, nullptr},
                    ConvertCase{"1,2,x,4", "%r", false, {}, nullptr},
                    ConvertCase{"1", "%x", false, {}, nullptr},
                    ConvertCase{"1", "%dd", false, {}, nullptr}));

}  // namespace
