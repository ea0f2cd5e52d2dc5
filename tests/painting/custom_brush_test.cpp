// The custom-brush archive byte for byte, and how damaged files and failed writes are met.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "custom_brush.h"
#include "qdtest.h"

namespace {

// The values alternate between 0 and 1, starting with the parity of base, so brushes with base 0
// and 1 differ in every slot. Loading leaves such values as they are, which the byte comparisons
// after a reload depend on.
std::unique_ptr<CCustomBrushParams> Brush(const std::string& name, int base)
{
    auto b = std::make_unique<CCustomBrushParams>();
    b->m_strName = CString(name);
    for (int i = 0; i < CCustomBrushParams::kValueCount; ++i)
        b->m_values[i] = (base + i) % 2;   // small values every table allows
    return b;
}

// The archive buffers its output, so it is closed and gone before the bytes are taken from the
// memory file beneath it.
std::vector<uint8_t> Store(const CustomBrushList& list)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        StoreCustomBrushes(ar, list);
        ar.Close();
    }
    return file.Data();
}

// Low byte first, as the archive stores numbers: 0x8001 becomes 01 80.
void Put16(std::vector<uint8_t>& v, int x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, int x)
{
    Put16(v, x & 0xFFFF);
    Put16(v, (x >> 16) & 0xFFFF);
}

// The expected bytes are put together by hand, without CArchive, so a change in the stored format
// cannot go unnoticed by altering both sides.
TEST(CustomBrushArchive, ThreeBrushesByteForByte)
{
    CustomBrushList list;
    list.push_back(Brush("Soft", 0));
    list.push_back(Brush("Ab", 1));
    list.push_back(Brush("", 0));
    std::vector<uint8_t> expect;
    Put16(expect, 3);
    for (size_t i = 0; i < list.size(); ++i) {
        if (i == 0) {
            // The first object brings its class record: the new-class tag 0xFFFF, schema 0, the
            // length of the class name and its 18 letters without a terminator.
            Put16(expect, 0xFFFF);
            Put16(expect, 0);
            Put16(expect, 18);
            for (char c : std::string("CCustomBrushParams"))
                expect.push_back(uint8_t(c));
        } else {
            // Later brushes only refer to that record: the high bit marks a class, and 1 is its
            // index in the archive.
            Put16(expect, 0x8001);
        }
        std::string name = list[i]->m_strName.GetString();
        // One length byte is enough for these short names; from 255 characters on the archive uses
        // a longer form.
        expect.push_back(uint8_t(name.size()));
        expect.insert(expect.end(), name.begin(), name.end());
        for (int v : list[i]->m_values)
            Put32(expect, v);
    }
    std::vector<uint8_t> got = Store(list);
    EXPECT_EQ(got, expect);
    // 2 for the count, then 97, 73 and 71 for the brushes: 243 bytes in all.
    ASSERT_EQ(got.size(), 2u + (2 + 22 + 1 + 4 + 68) + (2 + 1 + 2 + 68) + (2 + 1 + 68));

    // Read back: the same names and values, and stored again the same bytes.
    CMemFile in(got.data(), UINT(got.size()));
    CArchive ar(&in, CArchive::load);
    CustomBrushList back;
    EXPECT_EQ(LoadCustomBrushes(ar, &back), BrushFileStatus::ok);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_STREQ(back[1]->m_strName.GetString(), "Ab");
    EXPECT_EQ(Store(back), got);
}

TEST(CustomBrushArchive, ValuesInTheirStoredOrder)
{
    brush::BrushValues v;
    // The numbers differ apart from the two fields set to 1, so a value that lands in a wrong slot
    // shows at its index. The size is 42, which must appear nowhere in the stored order.
    v.size = 42;
    v.type = 3, v.paper = 4, v.edge = 5, v.edgeType = 6, v.trans = 7, v.transType = 8;
    v.hvar = 9, v.vvar = 10, v.svar = 11, v.rvar = 12, v.gvar = 13, v.bvar = 14;
    v.sizeVar = 15, v.angleVar = 1, v.adabtVar = 1, v.angle = 18, v.logic = 2;
    CCustomBrushParams b;
    b.CopyFrom(v);
    const int order[17] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1, 1, 18, 2};
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(b.m_values[i], order[i]) << i;
    brush::BrushValues applied;
    applied.size = 77;
    b.ApplyTo(&applied);
    EXPECT_EQ(applied.size, 77);   // the size is no part of a custom brush
    EXPECT_EQ(applied.logic, 2);
    EXPECT_EQ(applied.angle, 18);
}

TEST(CustomBrushArchive, UntrustedContents)
{
    CustomBrushList list;
    list.push_back(Brush(std::string(300, 'x'), 0));   // a name written with the long form
    list[0]->m_values[0] = 500;      // brush type far beyond the table
    list[0]->m_values[15] = -725;    // angle
    list[0]->m_values[16] = 99;      // logic
    std::vector<uint8_t> bytes = Store(list);
    CMemFile in(bytes.data(), UINT(bytes.size()));
    CArchive ar(&in, CArchive::load);
    CustomBrushList back;
    // Values out of range are corrected while loading and do not count as damage, so the status
    // stays ok.
    ASSERT_EQ(LoadCustomBrushes(ar, &back), BrushFileStatus::ok);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->m_strName.GetLength(), CCustomBrushParams::kMaxName);
    // Limited to the last of the 16 brush types.
    EXPECT_EQ(back[0]->m_values[0], 15);
    // Angles are wrapped, not cut off: -725 plus three full turns of 360 is 355.
    EXPECT_EQ(back[0]->m_values[15], 355);
    // Limited to the last of the seven logic modes, 0 to 6.
    EXPECT_EQ(back[0]->m_values[16], 6);
}

// Every damage is refused; the brushes before it are kept for the session, and no brush is
// held twice (a back-reference would hand the same object out again).
TEST(CustomBrushArchive, DamagedFilesAreRefused)
{
    CustomBrushList list;
    list.push_back(Brush("one", 0));
    list.push_back(Brush("two", 1));
    const std::vector<uint8_t> bytes = Store(list);
    const size_t secondTag = 2 + (2 + 2 + 2 + 18) + (1 + 3) + 68;   // count, class record, first brush
    // Confirms that the computed offset, 98, really holds the class tag 0x8001 before the cases
    // below overwrite it.
    ASSERT_EQ(bytes[secondTag], 0x01);
    ASSERT_EQ(bytes[secondTag + 1], 0x80);
    // Returns a changed copy and leaves the original for the other cases. The patch replaces bytes
    // in place, so the length stays the same and the patch must fit behind the offset.
    auto with = [&](size_t at, std::vector<uint8_t> patch) {
        std::vector<uint8_t> b = bytes;
        std::copy(patch.begin(), patch.end(), b.begin() + long(at));
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // Brushes read in full before the loader stops. A count of 200 still gives 2, as the data
        // ends there. A count of 1 gives 1, and the file is refused because bytes are left over
        // after it.
        size_t kept;
    } cases[] = {
        {"cut in the second brush", std::vector<uint8_t>(bytes.begin(), bytes.end() - 10), 1},
        {"count larger than the brushes", with(0, {200, 0}), 2},
        {"long count far beyond the file", [&] {
             // 0xFFFF announces a 32-bit count, here 0x7FFFFFFF, in place of the two-byte one. A
             // loader that reserved room for that many brushes would fail before reading the two
             // that are present.
             std::vector<uint8_t> b = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
             b.insert(b.end(), bytes.begin() + 2, bytes.end());
             return b;
         }(), 2},
        {"another class", with(8, {'X'}), 0},
        {"empty", {}, 0},
        {"back-reference to the first brush", with(secondTag, {0x02, 0x00}), 1},
        {"back-reference to the class record as a brush", with(secondTag, {0x01, 0x00}), 1},
        {"count damaged from 2 to 1", with(0, {1, 0}), 1},
        {"count damaged from 2 to 0", with(0, {0, 0}), 0},
        {"one byte behind the last brush", [&] { auto b = bytes; b.push_back(0); return b; }(), 2},
    };
    for (const Case& c : cases) {
        CMemFile in(c.bytes.data(), UINT(c.bytes.size()));
        CArchive ar(&in, CArchive::load);
        CustomBrushList back;
        EXPECT_EQ(LoadCustomBrushes(ar, &back), BrushFileStatus::damaged) << c.what;
        EXPECT_EQ(back.size(), c.kept) << c.what;
        // Neighbours must be separate objects: each list entry owns its brush, and a shared one
        // would be deleted twice.
        for (size_t i = 1; i < back.size(); ++i)
            EXPECT_NE(back[i].get(), back[i - 1].get()) << c.what;
    }
}

TEST(CustomBrushFile, PathBesideTheProgram)
{
    EXPECT_EQ(CustomBrushFilePath("C:\\Apps\\dravel.exe"), "C:\\Apps\\dravel.BRS");
    // Only a dot in the file name itself starts an extension. The one in the folder "a.b" is left
    // alone, and the new extension is appended.
    EXPECT_EQ(CustomBrushFilePath("C:\\a.b\\dravel"), "C:\\a.b\\dravel.BRS");
}

TEST(CustomBrushFile, WrittenThroughATemporaryFile)
{
    qdtest::TempDir dir;
    const std::string path = dir.file("dravel.BRS");
    // With no file there is nothing to fill in, so this status comes back without the list being
    // used.
    EXPECT_EQ(ReadCustomBrushFile(path, nullptr), BrushFileStatus::missing);

    CustomBrushList list;
    list.push_back(Brush("kept", 0));
    ASSERT_EQ(WriteCustomBrushFile(path, list), BrushFileStatus::ok);
    // The file is exactly the archive, with nothing before or after it.
    EXPECT_EQ(qdtest::ReadFileBytes(path), Store(list));
    EXPECT_FALSE(qdtest::FileExists(path + ".new"));

    CustomBrushList back;
    EXPECT_EQ(ReadCustomBrushFile(path, &back), BrushFileStatus::ok);
    ASSERT_EQ(back.size(), 1u);

    // The file cannot be replaced while another program holds it open without sharing:
    // the failure is reported and the saved brushes stay as they were.
    const std::vector<uint8_t> before = qdtest::ReadFileBytes(path);
    HANDLE lock = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    list.push_back(Brush("new", 1));
    EXPECT_EQ(WriteCustomBrushFile(path, list), BrushFileStatus::writeFailed);
    CloseHandle(lock);
    EXPECT_EQ(qdtest::ReadFileBytes(path), before);
    // The temporary file is removed after a failed replacement too, not only after a successful
    // one.
    EXPECT_FALSE(qdtest::FileExists(path + ".new"));

    // A damaged file reads what it can and says so.
    std::vector<uint8_t> cut(before.begin(), before.end() - 3);
    ASSERT_TRUE(qdtest::WriteFileBytes(path, cut));
    CustomBrushList partial;
    EXPECT_EQ(ReadCustomBrushFile(path, &partial), BrushFileStatus::damaged);
}

}  // namespace
