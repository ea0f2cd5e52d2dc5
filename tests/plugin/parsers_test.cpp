// The describing-resource parsers and the registry file's bytes: tables of good, damaged,
// truncated and oversized inputs, none of which may be read past its end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dbfile.h"
#include "pifilter.h"
#include "pipl.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first: 0x0102 goes in as 02 01.
void Add16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// Low byte first as well: 0x01020300 goes in as 00 03 02 01.
void Add32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
// Stands for a rule, not a length. This value and the default 0xFFFFFFFF are both taken by AddProp
// as signals, so neither can be written into a property as a literal bad length; the wrap test
// uses 0xFFFFFFF8 instead.
constexpr uint32_t kPaddedLength = 0xFFFFFFFE;  // the length counts the padding too

// A property as the published format lays it out: its data padded with zeros to 4 bytes,
// the length leaving the padding out unless another length is given.
void AddProp(Bytes& b, const char (&key)[5], const Bytes& data, uint32_t vendor = PIFourCC("8BIM"),
             uint32_t length = 0xFFFFFFFF)
{
    // The header is 16 bytes: vendor, key, a zero and the length.
    Add32(b, vendor);
    Add32(b, PIFourCC(key));
    Add32(b, 0);
    // Six bytes of data give a length of 6 by default and 8 with kPaddedLength. Any other argument
    // is written as it stands, which is how the tests make a length that disagrees with the data.
    Add32(b, length == 0xFFFFFFFF       ? uint32_t(data.size())
             : length == kPaddedLength ? uint32_t((data.size() + 3) & ~size_t(3))
                                       : length);
    b.insert(b.end(), data.begin(), data.end());
    // Pads the whole buffer, not the data alone. That comes to the same only while the buffer
    // starts at a multiple of 4: 16 + 6 bytes become 24. So properties are collected in a buffer
    // of their own, and Pipl puts its 10-byte header in front afterwards.
    b.resize((b.size() + 3) & ~size_t(3), 0);
}

// A length byte, the characters, and a zero that the length byte does not count: "Fine" gives 6
// bytes, starting with 4. The length byte holds 255 at most.
Bytes Pascal(const std::string& s)
{
    Bytes b(s.size() + 2, 0);
    b[0] = uint8_t(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        b[i + 1] = uint8_t(s[i]);
    return b;
}
// Text ended by a NUL, which is part of the data: "Entry1" is 7 bytes.
Bytes Str(const std::string& s)
{
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}
// Takes exactly four characters and no NUL; a shorter string would be read past its end.
Bytes Kind(const char* k)
{
    return Bytes(k, k + 4);
}
// A property list: word, version, count, then the properties.
Bytes Pipl(uint32_t count, const Bytes& props, uint16_t word = 1, uint32_t version = 0)
{
    // The header takes 2 + 4 + 4 = 10 bytes. The count is written as given and not checked against
    // the properties, so a test can make the two disagree.
    Bytes b;
    Add16(b, word);
    Add32(b, version);
    Add32(b, count);
    b.insert(b.end(), props.begin(), props.end());
    return b;
}
// The bytes as a block of their own, so that a read past the end is one past a heap block
// the size of the resource.
pi::PiplOutcome Parse(const Bytes& b, pi::FilterDescription* d, std::string* about,
                      pi::EntryKeys keys = pi::EntryKeys::Wx86)
{
    // A vector may hold more room than it uses, and a read into that room would go unnoticed; the
    // copy is shrunk to its size for this. An empty input is passed as null with size 0.
    std::vector<uint8_t> exact(b);
    exact.shrink_to_fit();
    return pi::ParsePipl(exact.empty() ? nullptr : exact.data(), exact.size(), d, about, keys);
}

}  // namespace

TEST(Pipl, ReadsAFilterDescription)
{
    Bytes props;
    AddProp(props, "kind", Kind("mfb8"));  // upper-cased before the comparison
    AddProp(props, "name", Pascal("Twirl..."));
    AddProp(props, "catg", Pascal("Distort"));
    AddProp(props, "mode", {0x50, 0x00, 0, 0});
    AddProp(props, "wx86", Str("ENTRYPOINT3"));
    // Stands behind the real name on purpose: a parser that overlooked the vendor would end with
    // this text in d.name.
    AddProp(props, "name", Pascal("ignored vendor"), PIFourCC("ABCD"));
    Bytes fici;
    // Seven values that differ in their low byte, so that a shifted read shows; the last is
    // 0x01020306.
    for (int i = 0; i < 7; ++i)
        Add32(fici, 0x01020300u + i);
    AddProp(props, "fici", fici);
    pi::FilterDescription d;
    std::string about;
    // The count is 7 because the other vendor's property is counted too, though its data is
    // ignored.
    ASSERT_EQ(Parse(Pipl(7, props), &d, &about), pi::PiplOutcome::Filter);
    EXPECT_EQ(d.name, "Twirl...");
    EXPECT_EQ(d.category, "Distort");
    EXPECT_EQ(d.entry, "ENTRYPOINT3");
    EXPECT_EQ(d.modes, 0x50);
    EXPECT_EQ(d.caseInfo[6], 0x01020306u);
    EXPECT_EQ(about, "ENTRYPOINT3");
    // A later resource keeps the module's first entry as its About entry.
    Bytes second;
    // No kind and no name here: an entry alone still gives Filter. The same description and About
    // string go in again, so the test sees which of them is replaced.
    AddProp(second, "wx86", Str("ENTRYPOINT4"));
    ASSERT_EQ(Parse(Pipl(1, second), &d, &about), pi::PiplOutcome::Filter);
    EXPECT_EQ(d.entry, "ENTRYPOINT4");
    EXPECT_EQ(about, "ENTRYPOINT3");
}

TEST(Pipl, LengthsWithOrWithoutTheirPaddingReadAlike)
{
    // Names of 5, 6, 7 and 8 bytes with the length byte: every amount of padding.
    auto props = [](uint32_t lengths, bool cutLastPadding) {
        // The data are 4, 5, 6, 2 and 7 bytes long, so they need 0, 3, 2, 2 and 1 bytes of
        // padding. A parser that misjudged the padding after one property would look for the next
        // header in the wrong place.
        Bytes b;
        AddProp(b, "kind", Kind("MFB8"), PIFourCC("8BIM"), lengths);
        AddProp(b, "name", Bytes{4, 'N', 'a', 'm', 'e'}, PIFourCC("8BIM"), lengths);
        AddProp(b, "catg", Bytes{5, 'B', 'l', 'u', 'r', 's'}, PIFourCC("8BIM"), lengths);
        AddProp(b, "mode", Bytes{0x40, 0}, PIFourCC("8BIM"), lengths);
        AddProp(b, "wx86", Str("Entry1"), PIFourCC("8BIM"), lengths);
        if (cutLastPadding)
            b.resize(b.size() - 1);  // "Entry1" and its NUL: 7 bytes, the resource ends there
        return Pipl(5, b);
    };
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"lengths without the padding", props(0xFFFFFFFF, false)},
        {"lengths with the padding", props(kPaddedLength, false)},
        {"last property not padded", props(0xFFFFFFFF, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pi::FilterDescription d;
        std::string about;
        // The property count is 5 in all three cases. In the last one the entry's 7 bytes end the
        // resource, so stepping over padding that is not there must not count as damage.
        ASSERT_EQ(Parse(c.bytes, &d, &about), pi::PiplOutcome::Filter);
        EXPECT_EQ(d.name, "Name");
        EXPECT_EQ(d.category, "Blurs");
        EXPECT_EQ(d.modes, 0x40);
        EXPECT_EQ(d.entry, "Entry1");
    }
}

TEST(Pipl, SixtyFourBitEntryKey)
{
    Bytes only32, only64, both;
    AddProp(only32, "wx86", Str("Entry32"));
    AddProp(only64, "8664", Str("Entry64"));
    // Both keys in one list, 'wx86' first. The 64-bit case expects Entry64 for the entry and for
    // About, so the 'wx86' text met earlier must not stay behind as the About entry.
    AddProp(both, "wx86", Str("Entry32"));
    AddProp(both, "8664", Str("Entry64"));
    const struct {
        const char* name;
        Bytes props;
        pi::EntryKeys keys;
        const char* entry;
    } cases[] = {
        {"32-bit host, 'wx86'", only32, pi::EntryKeys::Wx86, "Entry32"},
        {"32-bit host, only '8664'", only64, pi::EntryKeys::Wx86, ""},
        {"32-bit host, both", both, pi::EntryKeys::Wx86, "Entry32"},
        {"64-bit host, 'wx86'", only32, pi::EntryKeys::Also8664, "Entry32"},
        {"64-bit host, only '8664'", only64, pi::EntryKeys::Also8664, "Entry64"},
        {"64-bit host, both", both, pi::EntryKeys::Also8664, "Entry64"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pi::FilterDescription d;
        std::string about;
        // The count has to match the properties, since one too many would be reported as damage. A
        // list with only a key the host does not use is still a Filter, with an empty entry.
        ASSERT_EQ(Parse(Pipl(c.props == both ? 2 : 1, c.props), &d, &about, c.keys), pi::PiplOutcome::Filter);
        EXPECT_EQ(d.entry, c.entry);
        EXPECT_EQ(about, c.entry) << "the module's first entry is its About entry";
    }
    // The default keys follow the pointer size of the build.
    EXPECT_EQ(pi::kHostEntryKeys, sizeof(void*) == 8 ? pi::EntryKeys::Also8664 : pi::EntryKeys::Wx86);
}

TEST(Pipl, RefusesOrCutsWhatIsDamaged)
{
    // A kind and a name but no entry: enough for Filter when whole, too little to be kept once the
    // list is damaged.
    Bytes good;
    AddProp(good, "kind", Kind("MFB8"));
    AddProp(good, "name", Pascal("Fine"));
    // The length byte promises 5 characters and the property holds 3; the name is cut to "ABC"
    // instead of being read on.
    Bytes noNul;
    AddProp(noNul, "name", {5, 'A', 'B', 'C'});
    Bytes pastEnd;
    AddProp(pastEnd, "name", Pascal("x"), PIFourCC("8BIM"), 0x7FFFFFF0u);
    // The data starts at 10 + 16 = 26. In 32-bit arithmetic 26 + 0xFFFFFFF8 is 18, which lies
    // inside the 30-byte resource, so a check of that sum would let the length pass.
    Bytes wrapLength;
    AddProp(wrapLength, "name", Pascal("x"), PIFourCC("8BIM"), 0xFFFFFFF8u);
    Bytes otherKind;
    AddProp(otherKind, "kind", Kind("MYB8"));
    Bytes shortKind;
    AddProp(shortKind, "kind", {'M', 'F'});
    struct Case {
        const char* name;
        Bytes bytes;
        pi::PiplOutcome outcome;
    };
    // A length byte of 200 with all 200 characters present: nothing is damaged, but the name is
    // kept only to 127 characters, as checked below.
    Bytes nameBytes(1, 200);
    nameBytes.insert(nameBytes.end(), 200, 'n');
    Bytes longProps;
    AddProp(longProps, "name", nameBytes);
    // A filter's name and entry, then a property whose length runs past the resource.
    Bytes named = good;
    AddProp(named, "wx86", Str("Entry"));
    Bytes namedThenPastEnd = named;
    AddProp(namedThenPastEnd, "fici", Bytes(28, 1), PIFourCC("8BIM"), 0x7FFFFFF0u);
    // The true padded length of "Cut" is 8; two higher bits are set on top. The entry lies behind
    // this property and cannot be reached, so the result is Damaged, not DamagedFilter.
    Bytes pastEndThenEntry = good;
    AddProp(pastEndThenEntry, "catg", Pascal("Cut"), PIFourCC("8BIM"), 0x40400008u);
    AddProp(pastEndThenEntry, "wx86", Str("Entry"));
    // Damage after both a name and an entry gives DamagedFilter, and damage before that gives
    // Damaged. A later version or another kind is EndModule, and a different first word is
    // Ignored. A count larger than the properties present is damage, whether it is one too many or
    // 0xFFFFFFFF.
    const Case cases[] = {
        {"good", Pipl(2, good), pi::PiplOutcome::Filter},
        {"empty", {}, pi::PiplOutcome::Damaged},
        {"one byte", {1}, pi::PiplOutcome::Damaged},
        {"header cut", Bytes{1, 0, 0, 0, 0}, pi::PiplOutcome::Damaged},
        {"other word", Pipl(2, good, 2), pi::PiplOutcome::Ignored},
        {"later version", Pipl(2, good, 1, 1), pi::PiplOutcome::EndModule},
        {"huge count", Pipl(0xFFFFFFFFu, good), pi::PiplOutcome::Damaged},
        {"count one too many", Pipl(3, good), pi::PiplOutcome::Damaged},
        {"length past the end", Pipl(1, pastEnd), pi::PiplOutcome::Damaged},
        {"length that wraps", Pipl(1, wrapLength), pi::PiplOutcome::Damaged},
        {"property header cut", Pipl(1, Bytes(good.begin(), good.begin() + 10)), pi::PiplOutcome::Damaged},
        {"another kind", Pipl(1, otherKind), pi::PiplOutcome::EndModule},
        {"kind too short", Pipl(1, shortKind), pi::PiplOutcome::EndModule},
        {"name without its end", Pipl(1, noNul), pi::PiplOutcome::Filter},
        {"name of 200", Pipl(1, longProps), pi::PiplOutcome::Filter},
        {"count 0x7F after name and entry", Pipl(0x7F, named), pi::PiplOutcome::DamagedFilter},
        {"length past the end after name and entry", Pipl(4, namedThenPastEnd), pi::PiplOutcome::DamagedFilter},
        {"length past the end before the entry", Pipl(4, pastEndThenEntry), pi::PiplOutcome::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pi::FilterDescription d;
        std::string about;
        EXPECT_EQ(Parse(c.bytes, &d, &about), c.outcome);
    }
    // One description serves the parses below, so each has to replace the name left by the one
    // before.
    pi::FilterDescription d;
    std::string about;
    Parse(Pipl(1, noNul), &d, &about);
    EXPECT_EQ(d.name, "ABC");
    Parse(Pipl(1, longProps), &d, &about);
    EXPECT_EQ(d.name, std::string(127, 'n'));
    // What was read before the damage is kept, and the entry is the module's About entry.
    about.clear();
    ASSERT_EQ(Parse(Pipl(0x7F, named), &d, &about), pi::PiplOutcome::DamagedFilter);
    EXPECT_EQ(d.name, "Fine");
    EXPECT_EQ(d.entry, "Entry");
    EXPECT_EQ(about, "Entry");
}

TEST(OldResources, EightBfmAndPimi)
{
    std::string name;
    // The word 3, then the name up to its NUL. The temporary vector lives until the end of the
    // full expression, so its pointer holds for the call.
    EXPECT_TRUE(pi::ParseOld8bfm(Bytes{3, 0, 'O', 'l', 'd', 0}.data(), 6, &name));
    EXPECT_EQ(name, "Old");
    // Another word is refused, and below, so is a single byte, too short to hold the word.
    EXPECT_FALSE(pi::ParseOld8bfm(Bytes{2, 0, 'O', 0}.data(), 4, &name));
    EXPECT_FALSE(pi::ParseOld8bfm(Bytes{3}.data(), 1, &name));
    // A name without its NUL ends where the resource ends and is still accepted, unlike a category
    // in ParsePimi.
    Bytes unterminated{3, 0, 'A', 'B'};
    EXPECT_TRUE(pi::ParseOld8bfm(unterminated.data(), unterminated.size(), &name));
    EXPECT_EQ(name, "AB");

    // The word 3, "Blur" with its NUL, six words and the 32-bit host: 23 bytes. The words start at
    // the odd offset 7, so they are not aligned. A cut of 3 leaves one byte of the host field.
    auto pimi = [](uint16_t a, uint16_t e, uint32_t host, size_t cut = 0) {
        Bytes b;
        Add16(b, 3);
        for (char c : std::string("Blur"))
            b.push_back(uint8_t(c));
        b.push_back(0);
        Add16(b, a);
        Add16(b, 0);
        Add16(b, 9);
        Add16(b, 16);
        Add16(b, e);
        Add16(b, 0x50);
        Add32(b, host);
        b.resize(b.size() - cut);
        return b;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        pi::PimiOutcome outcome;
    };
    // Usable are the blank host with e = 0 and this host's signature with e = 1. Another
    // signature, a = 5 or e = 2 make the resource one to skip, while running out of bytes is
    // damage, a category without its NUL included.
    const Case cases[] = {
        {"blanks", pimi(4, 0, 0x20202020u), pi::PimiOutcome::Usable},
        {"this host", pimi(4, 1, PI_HOST_SIG), pi::PimiOutcome::Usable},
        {"another host", pimi(4, 1, PIFourCC("ABCD")), pi::PimiOutcome::Skip},
        {"wrong field", pimi(5, 0, 0x20202020u), pi::PimiOutcome::Skip},
        {"flag 2", pimi(4, 2, 0x20202020u), pi::PimiOutcome::Skip},
        {"fields cut", pimi(4, 0, 0x20202020u, 3), pi::PimiOutcome::Damaged},
        {"category without end", Bytes{3, 0, 'A', 'B', 'C'}, pi::PimiOutcome::Damaged},
        {"other word", Bytes{4, 0, 'A', 0}, pi::PimiOutcome::EndModule},
        {"empty", Bytes{}, pi::PimiOutcome::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string category;
        uint16_t modes = 0;
        EXPECT_EQ(pi::ParsePimi(c.bytes.empty() ? nullptr : c.bytes.data(), c.bytes.size(), PI_HOST_SIG, &category,
                                &modes),
                  c.outcome);
        // Category and modes are checked only for a usable resource; for the other outcomes the
        // test asks nothing of them.
        if (c.outcome == pi::PimiOutcome::Usable) {
            EXPECT_EQ(category, "Blur");
            EXPECT_EQ(modes, 0x50);
        }
    }
}

// ---- Plugindb.dat ------------------------------------------------------------------------

TEST(RegistryFile, WithoutFoldersItIsTheHeaderAndACount)
{
    // Version 1, the magic, folder count 0, folder table at 20, record count 0, record table at
    // 20: 20 bytes of header. The last four are the record table's own count. An absent folder
    // table does not even have its count word, or the file would be 26 bytes.
    const Bytes want = {1, 0, 'B', 'D', 'I', 'P', 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(pi::EncodeDb(pi::DbContents()), want);
    pi::DbContents back;
    EXPECT_EQ(pi::DecodeDb(want.data(), want.size(), &back), pi::DbRead::Ok);
    EXPECT_TRUE(back.folders.empty());
    EXPECT_TRUE(back.records.empty());
    // Records without folders start at 24.
    pi::DbContents one;
    // A record takes 1206 bytes however short its texts are. Byte 20 is the low byte of the record
    // table's count, and the record follows that count at 24.
    one.records.resize(1);
    one.records[0].modulePath = "C:\\m.8bf";
    const Bytes b = pi::EncodeDb(one);
    ASSERT_EQ(b.size(), 24u + 1206u);
    EXPECT_EQ(b[20], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[24])), "C:\\m.8bf");
    ASSERT_EQ(pi::DecodeDb(b.data(), b.size(), &back), pi::DbRead::Ok);
    ASSERT_EQ(back.records.size(), 1u);
    EXPECT_EQ(back.records[0].modulePath, "C:\\m.8bf");
}

TEST(RegistryFile, TwoFoldersAndARecordByteForByte)
{
    pi::DbContents db;
    db.folders = {"C:\\Plug", "D:\\More plug-ins"};
    pi::DbRecord r;
    r.modulePath = "C:\\Plug\\twirl.8bf";
    r.timeLow = 0x11223344;
    r.timeHigh = 0x01D00000;
    r.category = "Distort";
    r.name = "Twirl...";
    r.modes = 0x50;
    r.entry = "ENTRYPOINT2";
    r.about = "ENTRYPOINT1";
    r.id = 7;
    r.caseInfo[0] = 0x00080000;
    db.records = {r};
    const Bytes b = pi::EncodeDb(db);
    // Header, folder count, two folders of 260 bytes, record count, one record. The record table
    // therefore starts at 20 + 2 + 520 = 542, the value expected at offset 16.
    ASSERT_EQ(b.size(), 20u + 2 + 520 + 4 + 1206);
    auto u16 = [&b](size_t at) { return unsigned(b[at] | (b[at + 1] << 8)); };
    // The top byte is made unsigned before its shift; as an int, a byte of 0x80 or more would be
    // shifted into the sign bit.
    auto u32 = [&b](size_t at) { return unsigned(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16)) | (unsigned(b[at + 3]) << 24); };
    auto text = [&b](size_t at) { return std::string(reinterpret_cast<const char*>(&b[at])); };
    EXPECT_EQ(u16(0), 1u);
    EXPECT_EQ(memcmp(&b[2], "BDIP", 4), 0);
    EXPECT_EQ(u16(6), 2u);
    EXPECT_EQ(u32(8), 20u);
    EXPECT_EQ(u32(12), 1u);
    EXPECT_EQ(u32(16), 542u);
    EXPECT_EQ(u16(20), 2u);
    EXPECT_EQ(text(22), "C:\\Plug");
    // The second folder starts one 260-byte field after the first: 22 + 260.
    EXPECT_EQ(text(282), "D:\\More plug-ins");
    EXPECT_EQ(u32(542), 1u);
    // Behind the record table's 4-byte count. The fields follow without gaps: path 260 bytes, two
    // times of 4, category 128, name 256, modes 2, entry and About 260 each, id 4, and seven case
    // values of 4, which end at 1206.
    const size_t at = 546;
    EXPECT_EQ(text(at), "C:\\Plug\\twirl.8bf");
    EXPECT_EQ(u32(at + 260), 0x11223344u);
    EXPECT_EQ(u32(at + 264), 0x01D00000u);
    EXPECT_EQ(text(at + 268), "Distort");
    EXPECT_EQ(text(at + 396), "Twirl...");
    EXPECT_EQ(u16(at + 652), 0x50u);
    EXPECT_EQ(text(at + 654), "ENTRYPOINT2");
    EXPECT_EQ(text(at + 914), "ENTRYPOINT1");
    EXPECT_EQ(u32(at + 1174), 7u);
    EXPECT_EQ(u32(at + 1178), 0x00080000u);
    pi::DbContents back;
    ASSERT_EQ(pi::DecodeDb(b.data(), b.size(), &back), pi::DbRead::Ok);
    EXPECT_EQ(back.folders, db.folders);
    ASSERT_EQ(back.records.size(), 1u);
    EXPECT_EQ(back.records[0].name, "Twirl...");
    EXPECT_EQ(back.records[0].about, "ENTRYPOINT1");
    EXPECT_EQ(back.records[0].caseInfo[0], 0x00080000u);
}

TEST(RegistryFile, DamagedFilesAreRefused)
{
    pi::DbContents db;
    db.folders = {"C:\\A", "C:\\B"};
    db.records.resize(2);
    db.records[0].name = "one";
    db.records[1].name = "two";
    const Bytes good = pi::EncodeDb(db);
    // Each helper changes a fresh copy, so the cases do not add up and `good` stays whole.
    auto with32 = [&good](size_t at, uint32_t v) {
        Bytes b = good;
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
        return b;
    };
    auto with16 = [&good](size_t at, uint16_t v) {
        Bytes b = good;
        b[at] = uint8_t(v);
        b[at + 1] = uint8_t(v >> 8);
        return b;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        pi::DbRead read;
        size_t folders, records;
    };
    // Each table is kept whole or not at all. Refused leaves both empty, DamagedFolders gives up
    // the records too, and DamagedRecords keeps the folders. A cut at 300 drops the first folder
    // although its field is complete, and a cut in the second record drops the first. The offset
    // 0xFFFFFFF0 plus the 522 bytes of the folder table wraps to 506 in 32 bits, inside the
    // 2958-byte file, so the sum must not be trusted.
    const Case cases[] = {
        {"good", good, pi::DbRead::Ok, 2, 2},
        {"empty", {}, pi::DbRead::Refused, 0, 0},
        {"header cut", Bytes(good.begin(), good.begin() + 19), pi::DbRead::Refused, 0, 0},
        {"version 2", with16(0, 2), pi::DbRead::Refused, 0, 0},
        {"magic", with32(2, 0x58585858), pi::DbRead::Refused, 0, 0},
        {"huge folder count", with16(6, 60000), pi::DbRead::DamagedFolders, 0, 0},
        {"folder table beyond the file", with32(8, 0xFFFFFFF0u), pi::DbRead::DamagedFolders, 0, 0},
        {"huge record count", with32(12, 0xFFFFFFFFu), pi::DbRead::DamagedRecords, 2, 0},
        {"record count one too many", with32(12, 3), pi::DbRead::DamagedRecords, 2, 0},
        {"record table beyond the file", with32(16, 0xFFFFFFF0u), pi::DbRead::DamagedRecords, 2, 0},
        {"cut in a record", Bytes(good.begin(), good.end() - 100), pi::DbRead::DamagedRecords, 2, 0},
        {"cut in the folders", Bytes(good.begin(), good.begin() + 300), pi::DbRead::DamagedFolders, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A heap block of the exact size again, as in Parse, so that a read past the file leaves
        // the block.
        Bytes exact(c.bytes);
        exact.shrink_to_fit();
        pi::DbContents back;
        EXPECT_EQ(pi::DecodeDb(exact.empty() ? nullptr : exact.data(), exact.size(), &back), c.read);
        EXPECT_EQ(back.folders.size(), c.folders);
        EXPECT_EQ(back.records.size(), c.records);
    }
    // Text fields without their end are cut inside their size.
    Bytes noEnd = good;
    // Fills the first folder's whole field, leaving no NUL before the second folder. Decoding has
    // to stop at 259 characters and not run on into the neighbour; the name field of 256 bytes
    // stops at 255 likewise.
    memset(&noEnd[22], 'x', 260);
    memset(&noEnd[546 + 396], 'y', 256);
    pi::DbContents back;
    ASSERT_EQ(pi::DecodeDb(noEnd.data(), noEnd.size(), &back), pi::DbRead::Ok);
    EXPECT_EQ(back.folders[0], std::string(259, 'x'));
    EXPECT_EQ(back.records[0].name, std::string(255, 'y'));
}
