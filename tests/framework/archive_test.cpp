// Archives: the byte layout of stored object lists (a file contract of the paint program's
// custom brushes), reading it back, and refusal of short or damaged input.
#include <gtest/gtest.h>

#include "fwtest_app.h"
#include "qdtest.h"

#include <cstring>
#include <vector>

namespace fwarchive_test {

// The record the paint program keeps custom brushes in: a name and seventeen ints.
class CCustomBrushParams : public CObject {
    DECLARE_SERIAL(CCustomBrushParams)
public:
    CString name;
    // The number of values is not written to the file, so changing 17 changes the record size (17
    // * 4 = 68 bytes) and old files no longer read back.
    int values[17] = {};
    void Serialize(CArchive& ar) override
    {
        // Both branches must keep the same order, name first and then the values, because nothing
        // in the record marks which field comes next.
        if (ar.IsStoring()) {
            ar << name;
            for (int v : values)
                ar << v;
        } else {
            ar >> name;
            for (int& v : values)
                ar >> v;
        }
    }
};
// The class name and schema 0 are written with the first object of the class. Renaming the class
// or raising the schema makes existing files unreadable, as the badClass and badSchema cases below
// show.
IMPLEMENT_SERIAL(CCustomBrushParams, CObject, 0)

class COtherRecord : public CObject {
    DECLARE_SERIAL(COtherRecord)
public:
    void Serialize(CArchive& ar) override
    {
        // The word is stored or read and then dropped; the class exists to be a registered type
        // that is not a brush.
        WORD w = 7;
        if (ar.IsStoring())
            ar << w;
        else
            ar >> w;
    }
};
IMPLEMENT_SERIAL(COtherRecord, CObject, 3)

void RegisterClasses()
{
    // Loading finds a class by the name in the file, so the tests that read objects call this
    // first. Several tests in one run call it, so AfxRegisterClass has to accept a class it
    // already knows.
    static const CRuntimeClass* const kSerialClasses[] = {RUNTIME_CLASS(CCustomBrushParams), RUNTIME_CLASS(COtherRecord)};
    for (const CRuntimeClass* c : kSerialClasses)
        AfxRegisterClass(c);
}

// The brush is on the heap and belongs to the caller, who usually hands it to a list and ends with
// FreeList.
CCustomBrushParams* MakeBrush(const char* name, int base)
{
    auto* b = new CCustomBrushParams;
    b->name = name;
    for (int i = 0; i < 17; ++i)
        b->values[i] = base + i;
    return b;
}

// Deletes each element as it is removed, so a list that holds the same pointer twice must not come
// here. The tests with shared brushes delete the brush themselves.
void FreeList(CObList& list)
{
    while (!list.IsEmpty())
        delete list.RemoveHead();
}

std::vector<BYTE> Store(CObList& list)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store, 4096);
        list.Serialize(ar);
        // Close writes the buffered bytes to the file, so it has to come before Data() is taken.
        ar.Close();
    }
    return file.Data();
}

void Le16(std::vector<BYTE>& v, unsigned x) { v.push_back(BYTE(x)); v.push_back(BYTE(x >> 8)); }
// Low word first, and Le16 puts the low byte first, so 70000 (0x11170) becomes 70 11 01 00.
void Le32(std::vector<BYTE>& v, unsigned x) { Le16(v, x & 0xFFFF); Le16(v, x >> 16); }
void Bytes(std::vector<BYTE>& v, const char* s) { v.insert(v.end(), s, s + strlen(s)); }

std::vector<BYTE> ExpectedBrushBytes(const std::vector<std::pair<const char*, int>>& brushes)
{
    std::vector<BYTE> v;
    // The list begins with its element count as a word. Each object then follows as a tag and its
    // fields, without a size of its own.
    Le16(v, unsigned(brushes.size()));
    bool first = true;
    for (const auto& b : brushes) {
        if (first) {
            // The first object introduces its class: 0xFFFF for a new class, schema 0, the name's
            // length 18 and the name without a terminator.
            Le16(v, 0xFFFF);
            Le16(v, 0);
            Le16(v, 18);
            Bytes(v, "CCustomBrushParams");
            first = false;
        } else {
            // Later objects refer back to the class: the high bit marks a class reference and the
            // rest is its index, 1 for the first class stored.
            Le16(v, 0x8001);
        }
        // One length byte is enough only for names shorter than 255 characters; longer ones take
        // the forms tested in StringAndCountLengthPrefixes.
        v.push_back(BYTE(strlen(b.first)));
        Bytes(v, b.first);
        for (int i = 0; i < 17; ++i)
            Le32(v, unsigned(b.second + i));
    }
    return v;
}

// The cause of the archive exception reading `bytes` into a list throws, or -1 for none.
int LoadCause(const std::vector<BYTE>& bytes, CObList& into)
{
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load, 4096);
    try {
        into.Serialize(ar);
    } catch (CArchiveException* e) {
        int cause = e->m_cause;
        // The exception arrives as a pointer and is released through Delete once its cause has
        // been copied.
        e->Delete();
        return cause;
    }
    return -1;
}

}  // namespace fwarchive_test

using namespace fwarchive_test;

TEST(Archive, ListOfThreeBrushesHasTheFileLayoutByteForByte)
{
    RegisterClasses();
    CObList list;
    list.AddTail(MakeBrush("Soft", 1));
    list.AddTail(MakeBrush("Hard edge", 100));
    list.AddTail(MakeBrush("", -5));
    std::vector<BYTE> bytes = Store(list);
    EXPECT_EQ(bytes, ExpectedBrushBytes({{"Soft", 1}, {"Hard edge", 100}, {"", -5}}));
    // Count 2, class record 24, two back references 4, names with their length bytes 16 and values
    // 204, which makes 250 bytes.
    EXPECT_EQ(bytes.size(), size_t(2 + (2 + 2 + 2 + 18) + 2 * 2 + (1 + 4 + 1 + 9 + 1) + 3 * 68));
    FreeList(list);
}

TEST(Archive, StoredListReadsBackEqual)
{
    RegisterClasses();
    CObList list;
    list.AddTail(MakeBrush("Soft", 1));
    list.AddTail(MakeBrush("Hard edge", 100));
    std::vector<BYTE> bytes = Store(list);

    CObList back;
    EXPECT_EQ(LoadCause(bytes, back), -1);
    ASSERT_EQ(back.GetCount(), 2);
    POSITION pos = back.GetHeadPosition();
    auto* a = DYNAMIC_DOWNCAST(CCustomBrushParams, back.GetNext(pos));
    auto* b = DYNAMIC_DOWNCAST(CCustomBrushParams, back.GetNext(pos));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name, "Soft");
    EXPECT_EQ(b->name, "Hard edge");
    EXPECT_EQ(a->values[16], 17);
    EXPECT_EQ(b->values[0], 100);
    FreeList(list);
    FreeList(back);
}

TEST(Archive, EveryTruncationIsRefusedAndKeepsWhatWasRead)
{
    RegisterClasses();
    CObList list;
    list.AddTail(MakeBrush("One", 1));
    list.AddTail(MakeBrush("Two", 2));
    std::vector<BYTE> bytes = Store(list);
    // Count 2, class record 24, "One" with its length byte 4 and values 68 put the end of the
    // first brush at 98. A cut at 97 bytes yields no object, and a cut from 98 on yields one.
    const size_t firstEnds = 2 + 24 + 4 + 68;
    // The loop stops one byte short of the full length, since the whole input would load without
    // an exception.
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::vector<BYTE> cut(bytes.begin(), bytes.begin() + long(n));
        CObList back;
        EXPECT_EQ(LoadCause(cut, back), CArchiveException::endOfFile) << n;
        EXPECT_EQ(back.GetCount(), n >= firstEnds ? 1 : 0) << n;
        FreeList(back);
    }
    FreeList(list);
}

TEST(Archive, DamagedClassRecordsAreRefused)
{
    RegisterClasses();
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        int cause;
    };
    std::vector<Case> cases;
    {
        std::vector<BYTE> v;
        // The record is well formed and its length matches the seven letters, so the look-up of
        // the name is all that can fail.
        Le16(v, 1); Le16(v, 0xFFFF); Le16(v, 0); Le16(v, 7); Bytes(v, "CNobody");
        cases.push_back({"unknown class", v, CArchiveException::badClass});
    }
    {
        std::vector<BYTE> v;
        // The class is registered, but with schema 0, so schema 1 in the file is what gets
        // refused.
        Le16(v, 1); Le16(v, 0xFFFF); Le16(v, 1); Le16(v, 18); Bytes(v, "CCustomBrushParams");
        cases.push_back({"other schema", v, CArchiveException::badSchema});
    }
    {
        std::vector<BYTE> v;
        // Class index 5 is asked for before a class has been read. The next case does the same
        // with an object index, which lacks the high bit.
        Le16(v, 1); Le16(v, 0x8005);
        cases.push_back({"class index never stored", v, CArchiveException::badIndex});
    }
    {
        std::vector<BYTE> v;
        Le16(v, 1); Le16(v, 3);
        cases.push_back({"object index never stored", v, CArchiveException::badIndex});
    }
    {
        std::vector<BYTE> v;
        // The name length claims 28672 bytes and none follow. The expected cause is badClass, not
        // endOfFile, so a cut-off name and an absurd length are told apart.
        Le16(v, 1); Le16(v, 0xFFFF); Le16(v, 0); Le16(v, 0x7000);
        cases.push_back({"absurd name length", v, CArchiveException::badClass});
    }
    for (const Case& c : cases) {
        CObList back;
        EXPECT_EQ(LoadCause(c.bytes, back), c.cause) << c.what;
        FreeList(back);
    }
}

TEST(Archive, RequestedClassMustMatch)
{
    RegisterClasses();
    COtherRecord other;
    CMemFile file;
    {
        // There is no Close here: leaving the scope destroys the archive and so finishes the store
        // before the file is rewound.
        CArchive ar(&file, CArchive::store);
        ar << &other;
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CCustomBrushParams* wrong = nullptr;
    try {
        // COtherRecord is registered and its record is intact, so the refusal comes from the type
        // of the pointer being read into.
        ar >> wrong;
        FAIL() << "no exception";
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::badClass);
        e->Delete();
    }
}

TEST(Archive, SameObjectTwiceIsStoredOnceAndReadAsOne)
{
    RegisterClasses();
    CCustomBrushParams* b = MakeBrush("x", 0);
    CObList list;
    list.AddTail(b);
    list.AddTail(b);
    list.AddTail(nullptr);
    std::vector<BYTE> bytes = Store(list);
    // count, new class + object, back reference to object index 2, null.
    ASSERT_GE(bytes.size(), size_t(4));
    // The class took index 1 and the object index 2, so the second entry is the word 2 (02 00) and
    // the null pointer the word 0 (00 00).
    EXPECT_EQ(bytes[bytes.size() - 4], 2);
    EXPECT_EQ(bytes[bytes.size() - 3], 0);
    EXPECT_EQ(bytes[bytes.size() - 2], 0);
    EXPECT_EQ(bytes[bytes.size() - 1], 0);
    CObList back;
    EXPECT_EQ(LoadCause(bytes, back), -1);
    ASSERT_EQ(back.GetCount(), 3);
    POSITION pos = back.GetHeadPosition();
    CObject* first = back.GetNext(pos);
    CObject* second = back.GetNext(pos);
    CObject* third = back.GetNext(pos);
    EXPECT_EQ(first, second);
    EXPECT_EQ(third, nullptr);
    // First and second are the same object, so it is deleted once; FreeList would delete it twice.
    // The same holds for b in the stored list.
    delete first;
    delete b;
}

// A reader that owns what it reads refuses back-references, both to objects it took and,
// later, through the sharing read.
TEST(Archive, NewObjectReadsOwnTheirObjects)
{
    RegisterClasses();
    CCustomBrushParams* b = MakeBrush("x", 0);
    CObList list;
    list.AddTail(b);
    list.AddTail(b);
    const std::vector<BYTE> bytes = Store(list);
    // The list still holds the deleted pointer twice, so it must not be stored or freed after
    // this. The bytes already taken are all the loop needs.
    delete b;
    for (bool sharingSecond : {false, true}) {
        CMemFile file(bytes.data(), UINT(bytes.size()));
        CArchive ar(&file, CArchive::load);
        // The archive is read by hand here, so the list's leading count has to be consumed before
        // the first object.
        EXPECT_EQ(ar.ReadCount(), 2u);
        std::unique_ptr<CObject> first = ar.ReadNewObject(RUNTIME_CLASS(CCustomBrushParams));
        ASSERT_TRUE(first);
        EXPECT_EQ(static_cast<CCustomBrushParams*>(first.get())->name, "x");
        try {
            // The second entry refers back to an object that the unique_ptr now owns. Handing it
            // out again would give it a second owner, or a pointer that dangles once the first is
            // gone.
            if (sharingSecond)
                ar.ReadObject(RUNTIME_CLASS(CCustomBrushParams));
            else
                ar.ReadNewObject(RUNTIME_CLASS(CCustomBrushParams));
            FAIL() << "the back-reference was taken";
        } catch (CArchiveException* e) {
            EXPECT_EQ(e->m_cause, CArchiveException::badIndex);
            e->Delete();
        }
    }
}

TEST(Archive, StringAndCountLengthPrefixes)
{
    struct Case {
        int length;
        std::vector<BYTE> prefix;
    };
    // The lengths sit on the borders of three forms: one byte up to 254, then 255 and a word up to
    // 65533, then 255, 0xFFFF and a double word. 65534 would fit a word but already takes the long
    // form.
    const Case cases[] = {
        {0, {0}},
        {254, {254}},
        {255, {255, 0xFF, 0x00}},
        {65533, {255, 0xFD, 0xFF}},
        {65534, {255, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {255, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        CString s(char('a' + c.length % 26), c.length);
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            ar << s;
        }
        const std::vector<BYTE>& d = file.Data();
        ASSERT_EQ(d.size(), c.prefix.size() + size_t(c.length)) << c.length;
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), d.begin())) << c.length;
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        CString back;
        ar >> back;
        EXPECT_EQ(back, s) << c.length;
    }
    // Counts have no one-byte form: a word up to 0xFFFE, and from 0xFFFF on the word 0xFFFF
    // followed by a double word. 0xFFFF itself needs the long form because as a word it would read
    // as the marker.
    const std::pair<DWORD, std::vector<BYTE>> counts[] = {
        {3, {3, 0}}, {0xFFFE, {0xFE, 0xFF}}, {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0}}, {70000, {0xFF, 0xFF, 0x70, 0x11, 1, 0}}};
    for (const auto& c : counts) {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            ar.WriteCount(c.first);
        }
        EXPECT_EQ(file.Data(), c.second) << c.first;
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        EXPECT_EQ(ar.ReadCount(), c.first);
    }
}

TEST(Archive, ThroughADiskFileWithFileErrors)
{
    TestApp();
    RegisterClasses();
    qdtest::TempDir dir;
    std::string path = dir.file("dravel.BRS");
    CObList list;
    list.AddTail(MakeBrush("Disk", 9));
    {
        CFile f;
        ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        CArchive ar(&f, CArchive::store, 4096);
        list.Serialize(ar);
        // The archive is closed before its file, because closing it writes the buffered bytes
        // through f.
        ar.Close();
        f.Close();
    }
    EXPECT_EQ(qdtest::ReadFileBytes(path), ExpectedBrushBytes({{"Disk", 9}}));
    CFileStatus st;
    EXPECT_TRUE(CFile::GetStatus(path.c_str(), st));
    // Count 2, class record 24, "Disk" with its length byte 5 and values 68 make 99 bytes.
    EXPECT_EQ(st.m_size, ULONGLONG(2 + 24 + 5 + 68));

    CFileException err;
    CFile missing;
    // Open reports failure through its result and fills err, whereas the constructor below has no
    // result to give and throws a CFileException pointer that the catcher deletes.
    EXPECT_FALSE(missing.Open(dir.file("none.BRS").c_str(), CFile::modeRead, &err));
    EXPECT_EQ(err.m_cause, CFileException::fileNotFound);
    try {
        CFile thrown(dir.file("none.BRS").c_str(), CFile::modeRead);
        FAIL() << "no exception";
    } catch (CFileException* e) {
        char text[300];
        e->GetErrorMessage(text, sizeof text);
        EXPECT_EQ(std::string(text), "The file " + dir.file("none.BRS") + " cannot be found.");
        e->Delete();
    }
    FreeList(list);
}

TEST(RuntimeClass, KindTestsAndDynamicCreation)
{
    CObject* obj = RUNTIME_CLASS(CCustomBrushParams)->CreateObject();
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(obj->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_TRUE(obj->IsKindOf(RUNTIME_CLASS(CCustomBrushParams)));
    EXPECT_FALSE(obj->IsKindOf(RUNTIME_CLASS(COtherRecord)));
    // The downcast checks the runtime class and gives null for an object of another kind, so
    // callers must test the result before using it.
    EXPECT_EQ(DYNAMIC_DOWNCAST(COtherRecord, obj), nullptr);
    EXPECT_STREQ(obj->GetRuntimeClass()->m_lpszClassName, "CCustomBrushParams");
    EXPECT_TRUE(obj->IsSerializable());
    delete obj;
    EXPECT_EQ(RUNTIME_CLASS(CCmdTarget)->CreateObject(), nullptr);   // not dynamically creatable
    CObject* wnd = RUNTIME_CLASS(CWnd)->CreateObject();
    EXPECT_TRUE(wnd && wnd->IsKindOf(RUNTIME_CLASS(CCmdTarget)));
    delete wnd;
}
