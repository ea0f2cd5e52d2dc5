// The plug-in registry over folders of fixture modules: registration order, categories,
// rescans of touched, deleted and removed modules, the registry file, the menus and the
// two dialogs.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dbfile.h"
#include "dialogs.h"
#include "globals.h"
#include "qdtest.h"
#include "registry.h"

namespace {

std::string Fixture(const char* name)
{
    return qdtest::BinDir() + "\\" + name;
}

bool Copy(const char* fixture, const std::string& folder, const char* as = nullptr)
{
    return CopyFileA(Fixture(fixture).c_str(), (folder + "\\" + (as ? as : fixture)).c_str(), FALSE) != FALSE;
}

struct Rec {
    std::string name, category, entry, about, module;
    DWORD id;
};

std::vector<Rec> Records(const CPIRegistry& reg)
{
    std::vector<Rec> out;
    for (const tagPIPLUGINREC* r = reg.FirstRecord(); r; r = reg.NextRecord(r)) {
        const PICategory* c = reg.Category(r->category);
        std::string module = r->modulePath;
        module = module.substr(module.find_last_of('\\') + 1);
        out.push_back({r->filterName, c ? c->name : "?", r->entryName, r->aboutName, module, r->id});
    }
    return out;
}

std::vector<std::string> NamesOf(const std::vector<Rec>& recs, const std::string& module)
{
    std::vector<std::string> names;
    for (const Rec& r : recs)
        if (r.module == module)
            names.push_back(r.name);
    return names;
}

const Rec* Named(const std::vector<Rec>& recs, const std::string& name)
{
    for (const Rec& r : recs)
        if (r.name == name)
            return &r;
    return nullptr;
}

std::string MenuText(HMENU menu, int pos)
{
    char text[256] = {};
    GetMenuStringA(menu, UINT(pos), text, sizeof text, MF_BYPOSITION);
    return text;
}

class Folders : public ::testing::Test {
protected:
    void SetUp() override
    {
        a = dir.path() + "\\A";
        b = dir.path() + "\\B";
        CreateDirectoryA(a.c_str(), nullptr);
        CreateDirectoryA(b.c_str(), nullptr);
        ASSERT_TRUE(Copy("fixture_three.8bf", a));
        ASSERT_TRUE(Copy("fixture_plain.8bf", a));
        ASSERT_TRUE(Copy("fixture_damaged.8bf", a));
        ASSERT_TRUE(qdtest::WriteFileBytes(a + "\\notamodule.8bf", std::vector<uint8_t>(300, 0x4D)));
        ASSERT_TRUE(Copy("fixture_old.8bf", b));
        db = dir.file("Plugindb.dat");
    }
    qdtest::TempDir dir;
    std::string a, b, db;
    // Answers the warning that names A's damaged modules after each scan of it.
    qdtest::ModalAnswerer boxes;
};

}  // namespace

TEST_F(Folders, ModulesAreRegisteredInResourceOrderAndDamagedOnesAreSkipped)
{
    CPIRegistry reg;
    ASSERT_TRUE(reg.Start(db.c_str(), a.c_str()));
    EXPECT_TRUE(reg.loaded());
    EXPECT_TRUE(reg.changed()) << "no file yet";
    std::vector<Rec> recs = Records(reg);
    EXPECT_EQ(NamesOf(recs, "fixture_three.8bf"), (std::vector<std::string>{"Gamma", "Alpha", "Beta"}));
    for (const char* n : {"Gamma", "Alpha", "Beta"})
        EXPECT_EQ(Named(recs, n)->about, "EntryC") << n;
    EXPECT_EQ(Named(recs, "Alpha")->entry, "EntryA");
    EXPECT_EQ(Named(recs, "Gamma")->category, "Tones");
    EXPECT_EQ(Named(recs, "Beta")->category, "Blurs");
    // No category: "Other"; the resource of another kind after it adds nothing.
    EXPECT_EQ(NamesOf(recs, "fixture_plain.8bf"), (std::vector<std::string>{"Plain"}));
    EXPECT_EQ(Named(recs, "Plain")->category, "Other");
    EXPECT_TRUE(NamesOf(recs, "fixture_damaged.8bf").empty());
    EXPECT_TRUE(NamesOf(recs, "notamodule.8bf").empty());
    ASSERT_EQ(reg.errors().size(), 2u);
    EXPECT_EQ(reg.folders(), std::vector<std::string>{a});
    // Both are named in one warning after the scan.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "Plug-in Warning");
    const std::string text = boxes.shown()[0].text;
    EXPECT_EQ(text.find("No filter could be read from these plug-in modules; they may be damaged:\n\n"), 0u) << text;
    EXPECT_NE(text.find("\n" + a + "\\fixture_damaged.8bf"), std::string::npos) << text;
    EXPECT_NE(text.find("\n" + a + "\\notamodule.8bf"), std::string::npos) << text;
}

TEST_F(Folders, ModulesOfTheOtherProcessorWidthStayOutOfRecordsAndMenu)
{
    const std::string c = dir.path() + "\\C";
    CreateDirectoryA(c.c_str(), nullptr);
    ASSERT_TRUE(Copy("fixture_plain.8bf", c));
    ASSERT_TRUE(Copy("fixture_otherwidth.8bf", c));
    CPIRegistry reg;
    ASSERT_TRUE(reg.Start(db.c_str(), c.c_str()));
    std::vector<Rec> recs = Records(reg);
    EXPECT_EQ(NamesOf(recs, "fixture_plain.8bf"), std::vector<std::string>{"Plain"});
    EXPECT_TRUE(NamesOf(recs, "fixture_otherwidth.8bf").empty());
    ASSERT_EQ(reg.errors().size(), 1u);
    EXPECT_NE(reg.errors()[0].find("fixture_otherwidth.8bf: built for another processor"), std::string::npos);

    HMENU menu = CreatePopupMenu();
    ASSERT_TRUE(reg.AttachMenu(menu, 4000));
    std::vector<std::string> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        items.push_back(MenuText(menu, i));
        if (HMENU sub = GetSubMenu(menu, i))
            for (int j = 0; j < GetMenuItemCount(sub); ++j)
                items.push_back(MenuText(sub, j));
    }
    EXPECT_NE(std::find(items.begin(), items.end(), "Plain"), items.end());
    EXPECT_EQ(std::find(items.begin(), items.end(), "Wide"), items.end());
    reg.DetachMenu();
    DestroyMenu(menu);
}

TEST_F(Folders, OlderResourcesGiveNumberedEntryPoints)
{
    CPIRegistry reg;
    ASSERT_TRUE(reg.Start(db.c_str(), b.c_str()));
    std::vector<Rec> recs = Records(reg);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].name, "Old One");
    EXPECT_EQ(recs[0].entry, "ENTRYPOINT1");
    EXPECT_EQ(recs[0].about, "ENTRYPOINT1");
    EXPECT_EQ(recs[1].name, "Old Two");
    EXPECT_EQ(recs[1].entry, "ENTRYPOINT2");
    EXPECT_EQ(recs[1].about, "ENTRYPOINT1");
    EXPECT_EQ(recs[1].category, "Olden");
}

TEST_F(Folders, RescansFollowTouchedDeletedAndRemovedModules)
{
    CPIRegistry reg;
    ASSERT_TRUE(reg.Start(db.c_str(), a.c_str()));
    std::vector<std::string> both = {a, b};
    reg.Rescan(&both);
    std::vector<Rec> before = Records(reg);
    EXPECT_EQ(before.size(), 6u);

    // A touched module is registered again under new ids; the others keep theirs.
    HANDLE f = CreateFileA((a + "\\fixture_three.8bf").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    FILETIME t;
    GetSystemTimeAsFileTime(&t);
    t.dwHighDateTime += 1;
    SetFileTime(f, nullptr, nullptr, &t);
    CloseHandle(f);
    reg.Rescan(nullptr);
    std::vector<Rec> touched = Records(reg);
    EXPECT_EQ(touched.size(), 6u);
    EXPECT_GT(Named(touched, "Gamma")->id, Named(before, "Old Two")->id);
    EXPECT_EQ(Named(touched, "Plain")->id, Named(before, "Plain")->id);
    EXPECT_EQ(Named(touched, "Old One")->id, Named(before, "Old One")->id);

    // A deleted module disappears.
    ASSERT_TRUE(DeleteFileA((a + "\\fixture_plain.8bf").c_str()));
    reg.Rescan(nullptr);
    EXPECT_EQ(Named(Records(reg), "Plain"), nullptr);
    EXPECT_EQ(Records(reg).size(), 5u);

    // The same folder written otherwise is the same folder: nothing registered anew.
    std::string upper = b + "\\";
    CharUpperBuffA(&upper[0], DWORD(upper.size()));
    std::vector<std::string> same = {a, upper};
    const DWORD oldId = Named(Records(reg), "Old One")->id;
    reg.Rescan(&same);
    EXPECT_EQ(Named(Records(reg), "Old One")->id, oldId);

    // A removed folder takes its modules' records with it.
    std::vector<std::string> onlyB = {b};
    reg.Rescan(&onlyB);
    std::vector<Rec> left = Records(reg);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].module, "fixture_old.8bf");
    // Categories no longer used are gone from the enumeration.
    std::vector<std::string> cats;
    UINT index = 0;
    for (const PICategory* c = reg.FirstCategory(); c;) {
        const PICategory* at = c;
        c = reg.NextCategory(c, &index);
        cats.push_back(at->name);
    }
    EXPECT_EQ(cats, (std::vector<std::string>{"Other", "Olden"}));
}

TEST_F(Folders, TheFileKeepsFoldersAndRecordsAndADamagedOneIsRebuilt)
{
    {
        CPIRegistry reg;
        ASSERT_TRUE(reg.Start(db.c_str(), a.c_str()));
        std::vector<std::string> both = {a, b};
        reg.Rescan(&both);
    }  // written when destroyed
    std::vector<uint8_t> bytes = qdtest::ReadFileBytes(db);
    pi::DbContents contents;
    ASSERT_EQ(pi::DecodeDb(bytes.data(), bytes.size(), &contents), pi::DbRead::Ok);
    EXPECT_EQ(contents.folders, (std::vector<std::string>{a, b}));
    EXPECT_EQ(contents.records.size(), 6u);
    EXPECT_FALSE(qdtest::FileExists(db + ".tmp"));
    {
        CPIRegistry reg;
        ASSERT_TRUE(reg.Start(db.c_str(), nullptr));
        std::vector<Rec> recs = Records(reg);
        ASSERT_EQ(recs.size(), 6u);
        EXPECT_EQ(recs[0].id, 1u) << "ids are numbered afresh in file order";
        EXPECT_EQ(recs[0].name, contents.records[0].name);
    }
    // A damaged file: its records are not trusted, the folders' modules are read again.
    bytes.resize(bytes.size() - 500);
    ASSERT_TRUE(qdtest::WriteFileBytes(db, bytes));
    {
        CPIRegistry reg;
        ASSERT_TRUE(reg.Start(db.c_str(), nullptr));
        EXPECT_TRUE(reg.changed());
        EXPECT_EQ(Records(reg).size(), 6u);
    }
    bytes = qdtest::ReadFileBytes(db);
    ASSERT_EQ(pi::DecodeDb(bytes.data(), bytes.size(), &contents), pi::DbRead::Ok);
    EXPECT_EQ(contents.records.size(), 6u);
    // Version 2 is not read: rebuilt from the folder given at the start.
    bytes[0] = 2;
    ASSERT_TRUE(qdtest::WriteFileBytes(db, bytes));
    {
        CPIRegistry reg;
        ASSERT_TRUE(reg.Start(db.c_str(), b.c_str()));
        EXPECT_EQ(Records(reg).size(), 2u);
        EXPECT_EQ(reg.folders(), std::vector<std::string>{b});
    }
    // No folders at all: the 24-byte file.
    {
        CPIRegistry reg;
        ASSERT_TRUE(reg.Start(db.c_str(), nullptr));
        std::vector<std::string> none;
        reg.Rescan(&none);
        EXPECT_EQ(Records(reg).size(), 0u);
    }
    EXPECT_EQ(qdtest::ReadFileBytes(db).size(), 24u);
}

TEST_F(Folders, PluginItemsInAMenu)
{
    CPIRegistry reg;
    ASSERT_TRUE(reg.Start(db.c_str(), a.c_str()));
    std::vector<std::string> both = {a, b};
    reg.Rescan(&both);
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 100, "Invert");
    AppendMenuA(menu, MF_STRING, 101, "Emboss");
    EXPECT_FALSE(reg.AttachMenu(menu, 0));
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    ASSERT_TRUE(reg.AttachMenu(menu, 4000));
    ASSERT_EQ(GetMenuItemCount(menu), 2 + 1 + 4);
    EXPECT_EQ(GetMenuState(menu, 2, MF_BYPOSITION) & MF_SEPARATOR, UINT(MF_SEPARATOR));
    EXPECT_EQ(MenuText(menu, 3), "Blurs");
    EXPECT_EQ(MenuText(menu, 4), "Olden");
    EXPECT_EQ(MenuText(menu, 5), "Other");
    EXPECT_EQ(MenuText(menu, 6), "Tones");
    HMENU tones = GetSubMenu(menu, 6);
    ASSERT_NE(tones, nullptr);
    ASSERT_EQ(GetMenuItemCount(tones), 2);
    EXPECT_EQ(MenuText(tones, 0), "Alpha");
    EXPECT_EQ(MenuText(tones, 1), "Gamma");
    // Ids follow registration order (Gamma before Alpha), not menu order, and map back.
    const std::vector<Rec> recs = Records(reg);
    const UINT alphaCmd = GetMenuItemID(tones, 0), gammaCmd = GetMenuItemID(tones, 1);
    EXPECT_LT(gammaCmd, alphaCmd);
    EXPECT_EQ(reg.IdByMenuId(alphaCmd), int(Named(recs, "Alpha")->id));
    EXPECT_EQ(reg.IdByMenuId(gammaCmd), int(Named(recs, "Gamma")->id));
    std::vector<UINT> ids;
    for (int pos = 3; pos < 7; ++pos) {
        HMENU sub = GetSubMenu(menu, pos);
        for (int i = 0; i < GetMenuItemCount(sub); ++i)
            ids.push_back(GetMenuItemID(sub, i));
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<UINT>{4000, 4001, 4002, 4003, 4004, 4005}));
    EXPECT_EQ(reg.IdByMenuId(3999), -1);
    EXPECT_EQ(reg.IdByMenuId(4006), -1);

    // A rescan rebuilds the items.
    std::vector<std::string> onlyB = {b};
    reg.Rescan(&onlyB);
    ASSERT_EQ(GetMenuItemCount(menu), 2 + 1 + 1);
    EXPECT_EQ(MenuText(menu, 3), "Olden");
    EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 3), 0), 4000u);
    reg.DetachMenu();
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    EXPECT_EQ(MenuText(menu, 1), "Emboss");

    // Nothing registered: the menu stays as it was, without a separator.
    std::vector<std::string> none;
    reg.Rescan(&none);
    ASSERT_TRUE(reg.AttachMenu(menu, 4000));
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    reg.DetachMenu();
    DestroyMenu(menu);
}

TEST(Categories, AFilterOfCategoryOtherJoinsTheOtherPopup)
{
    qdtest::TempDir dir;
    const std::string folder = dir.path() + "\\M";
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(Copy("fixture_plain.8bf", folder));  // no category
    ASSERT_TRUE(Copy("fixture_other.8bf", folder));  // category "Other"
    CPIRegistry reg;
    ASSERT_TRUE(reg.Start(dir.file("Plugindb.dat").c_str(), folder.c_str()));
    for (const tagPIPLUGINREC* r = reg.FirstRecord(); r; r = reg.NextRecord(r))
        EXPECT_EQ(r->category, 0u) << r->filterName;
    EXPECT_EQ(reg.TakeCategory("Other"), 0u);
    const UINT others = reg.TakeCategory("Others");
    EXPECT_NE(others, 0u);
    reg.ReleaseCategory(others);

    HMENU menu = CreatePopupMenu();
    ASSERT_TRUE(reg.AttachMenu(menu, 4000));
    std::vector<std::string> popups;
    HMENU other = nullptr;
    for (int pos = 0; pos < GetMenuItemCount(menu); ++pos)
        if (HMENU sub = GetSubMenu(menu, pos)) {
            popups.push_back(MenuText(menu, pos));
            other = sub;
        }
    EXPECT_EQ(popups, (std::vector<std::string>{"Other"}));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(GetMenuItemCount(other), 2);
    reg.DetachMenu();
    DestroyMenu(menu);
}

// ---- damaged registry files -----------------------------------------------------------

namespace {

std::vector<std::string> SortedNames(const CPIRegistry& reg)
{
    std::vector<std::string> names;
    for (const Rec& r : Records(reg))
        names.push_back(r.name);
    std::sort(names.begin(), names.end());
    return names;
}

const std::vector<std::string> kAllSix = {"Alpha", "Beta", "Gamma", "Old One", "Old Two", "Plain"};

// The file a clean run over A and B writes, as its contents.
pi::DbContents CleanContents(const std::string& db, const std::string& a, const std::string& b)
{
    {
        CPIRegistry reg;
        reg.Start(db.c_str(), a.c_str());
        std::vector<std::string> both = {a, b};
        reg.Rescan(&both);
    }
    std::vector<uint8_t> bytes = qdtest::ReadFileBytes(db);
    pi::DbContents contents;
    EXPECT_EQ(pi::DecodeDb(bytes.data(), bytes.size(), &contents), pi::DbRead::Ok);
    return contents;
}

pi::DbRecord* RecordNamed(pi::DbContents& db, const std::string& name)
{
    for (pi::DbRecord& r : db.records)
        if (r.name == name)
            return &r;
    return nullptr;
}

std::string WithChar(std::string s, size_t at, char c)
{
    s[at] = c;
    return s;
}

}  // namespace

// A folder of the table whose path was damaged is either another spelling of a folder (one
// folder then), a folder that is not there (kept in the list, as an unplugged drive is) or
// empty (dropped): either way every filter is listed once, and the file written at the end
// holds each folder and each record once.
TEST_F(Folders, DamagedFolderPathsNeverListAFilterTwice)
{
    const pi::DbContents clean = CleanContents(db, a, b);
    ASSERT_EQ(clean.records.size(), 6u);
    char shortA[MAX_PATH] = {};
    GetShortPathNameA(a.c_str(), shortA, MAX_PATH);
    std::string upper = a;
    CharUpperBuffA(&upper[0], DWORD(upper.size()));
    std::string slashes = a;
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    const size_t last = a.size() - 1;   // the folder's own letter "A"
    struct Case {
        const char* what;
        std::string damaged;   // in place of A in the table
        size_t folders;
        bool changed;          // the folder table is written anew
    } cases[] = {
        {"letter case", upper, 2, false},   // A, as the table spells it
        {"trailing backslash", a + "\\", 2, true},
        {"forward slashes", slashes, 2, true},
        {"dot component", a + "\\.", 2, true},
        {"short name", shortA, 2, true},
        {"trailing space", a + " ", 2, true},
        {"flipped bit naming nothing", WithChar(a, last, char(a[last] ^ 0x04)), 3, true},
        {"empty", "", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pi::DbContents damaged = clean;
        damaged.folders[0] = c.damaged;
        ASSERT_TRUE(qdtest::WriteFileBytes(db, pi::EncodeDb(damaged)));
        {
            CPIRegistry reg;
            ASSERT_TRUE(reg.Start(db.c_str(), a.c_str()));   // the plug-in folder of the settings
            EXPECT_EQ(SortedNames(reg), kAllSix);
            EXPECT_EQ(reg.folders().size(), c.folders);
            EXPECT_EQ(reg.changed(), c.changed);
        }
        std::vector<uint8_t> bytes = qdtest::ReadFileBytes(db);
        pi::DbContents written;
        ASSERT_EQ(pi::DecodeDb(bytes.data(), bytes.size(), &written), pi::DbRead::Ok);
        EXPECT_EQ(written.folders.size(), c.folders);
        EXPECT_EQ(written.records.size(), 6u);
        // Started again without a plug-in folder, the written file stands as it is: its
        // records keep their ids (numbered from 1 in file order), nothing is read again.
        CPIRegistry again;
        ASSERT_TRUE(again.Start(db.c_str(), nullptr));
        EXPECT_EQ(SortedNames(again), kAllSix);
        for (const Rec& r : Records(again))
            EXPECT_LE(r.id, 6u) << r.name;
        EXPECT_EQ(again.folders(), written.folders);
    }
}

// A folder that is not there at a rescan (its drive unplugged) stays in the list and in the
// file as the user set it; its filters are gone while it is, and come back with it.
TEST_F(Folders, AMissingFolderStaysListedAndItsModulesComeBack)
{
    const std::string away = dir.path() + "\\B away";
    const std::vector<std::string> onlyA = {"Alpha", "Beta", "Gamma", "Plain"};
    auto written = [&] {
        std::vector<uint8_t> bytes = qdtest::ReadFileBytes(db);
        pi::DbContents contents;
        EXPECT_EQ(pi::DecodeDb(bytes.data(), bytes.size(), &contents), pi::DbRead::Ok);
        return contents;
    };
    {
        CPIRegistry reg;
        ASSERT_TRUE(reg.Start(db.c_str(), a.c_str()));
        std::vector<std::string> both = {a, b};
        reg.Rescan(&both);
        ASSERT_EQ(SortedNames(reg), kAllSix);
        ASSERT_TRUE(MoveFileA(b.c_str(), away.c_str()));
        reg.Rescan(nullptr);
        EXPECT_EQ(reg.folders(), (std::vector<std::string>{a, b}));
        EXPECT_EQ(SortedNames(reg), onlyA);
    }
    pi::DbContents file = written();
    EXPECT_EQ(file.folders, (std::vector<std::string>{a, b}));
    EXPECT_EQ(file.records.size(), 4u);
    {
        // Started while it is still gone, with the plug-in folder of the settings.
        CPIRegistry reg;
        ASSERT_TRUE(reg.Start(db.c_str(), a.c_str()));
        EXPECT_EQ(reg.folders(), (std::vector<std::string>{a, b}));
        EXPECT_EQ(SortedNames(reg), onlyA);
        HMENU menu = CreatePopupMenu();
        ASSERT_TRUE(reg.AttachMenu(menu, 4000));
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
            EXPECT_NE(MenuText(menu, i), "Olden");
        reg.DetachMenu();
        DestroyMenu(menu);
    }
    EXPECT_EQ(written().folders, (std::vector<std::string>{a, b}));
    ASSERT_TRUE(MoveFileA(away.c_str(), b.c_str()));
    {
        CPIRegistry reg;
        ASSERT_TRUE(reg.Start(db.c_str(), nullptr));
        EXPECT_EQ(reg.folders(), (std::vector<std::string>{a, b}));
        EXPECT_EQ(SortedNames(reg), kAllSix);
        const std::vector<Rec> recs = Records(reg);
        const Rec* two = Named(recs, "Old Two");
        ASSERT_NE(two, nullptr);
        EXPECT_EQ(two->category, "Olden");
    }
    file = written();
    EXPECT_EQ(file.folders, (std::vector<std::string>{a, b}));
    EXPECT_EQ(file.records.size(), 6u);
}

// A damaged module path in a record: the module is read again, so no filter of it is lost
// for good and none is listed twice. A damage that still names the module changes nothing.
TEST_F(Folders, DamagedModulePathsAreReadAgain)
{
    const pi::DbContents clean = CleanContents(db, a, b);
    const std::string three = RecordNamed(const_cast<pi::DbContents&>(clean), "Alpha")->modulePath;
    const std::string plain = RecordNamed(const_cast<pi::DbContents&>(clean), "Plain")->modulePath;
    const size_t name = three.find("fixture_three");
    ASSERT_NE(name, std::string::npos);
    std::string upper = three;
    CharUpperBuffA(&upper[0], DWORD(upper.size()));
    struct Case {
        const char* what;
        const char* record;
        std::string path;     // empty: the record is stored twice instead
        bool readAgain;
    } cases[] = {
        {"file name of the middle record", "Alpha", WithChar(three, name + 8, 'u'), true},
        {"file name of the module's first record", "Gamma", WithChar(three, name + 8, 'u'), true},
        {"file name of the module's last record", "Beta", WithChar(three, name + 8, 'u'), true},
        {"folder part of the path", "Alpha", WithChar(three, name - 2, char(three[name - 2] ^ 0x04)), true},
        {"another module's path", "Alpha", plain, true},
        {"trailing space", "Alpha", three + " ", true},
        {"record stored twice", "Alpha", "", true},
        {"letter case only", "Alpha", upper, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pi::DbContents damaged = clean;
        pi::DbRecord* rec = RecordNamed(damaged, c.record);
        ASSERT_NE(rec, nullptr);
        if (c.path.empty())
            damaged.records.insert(damaged.records.begin() + (rec - damaged.records.data()) + 1, *rec);
        else
            rec->modulePath = c.path;
        ASSERT_TRUE(qdtest::WriteFileBytes(db, pi::EncodeDb(damaged)));
        CPIRegistry reg;
        ASSERT_TRUE(reg.Start(db.c_str(), nullptr));
        EXPECT_EQ(SortedNames(reg), kAllSix);
        // Ids are numbered from 1 in file order; a module read again gets new ones behind.
        const std::vector<Rec> recs = Records(reg);
        const Rec* alpha = Named(recs, "Alpha");
        ASSERT_NE(alpha, nullptr);
        EXPECT_EQ(alpha->id > damaged.records.size(), c.readAgain);
    }
}

// Text of a record damaged in the file (a flipped bit, a control character) is not shown
// nor written back: the module is there, its records are checked against it and read again.
TEST_F(Folders, DamagedRecordTextIsReadAgainFromTheModule)
{
    const pi::DbContents clean = CleanContents(db, a, b);
    // Everything a record says of its filter, one line a record, sorted.
    auto said = [](const pi::DbContents& contents) {
        std::vector<std::string> lines;
        for (const pi::DbRecord& r : contents.records) {
            std::string line = r.name + "|" + r.category + "|" + r.entry + "|" + r.about + "|" + std::to_string(r.modes);
            for (uint32_t c : r.caseInfo)
                line += "|" + std::to_string(c);
            lines.push_back(line);
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    auto held = [](const CPIRegistry& reg) {
        pi::DbContents contents;
        for (const tagPIPLUGINREC* r = reg.FirstRecord(); r; r = reg.NextRecord(r)) {
            pi::DbRecord d;
            d.name = r->filterName;
            d.category = reg.Category(r->category)->name;
            d.entry = r->entryName;
            d.about = r->aboutName;
            d.modes = r->supportedModes;
            memcpy(d.caseInfo, r->caseInfo, sizeof d.caseInfo);
            contents.records.push_back(d);
        }
        return contents;
    };
    const std::vector<std::string> truth = said(clean);
    ASSERT_EQ(truth.size(), 6u);
    struct Case {
        const char* what;
        const char* record;
        void (*damage)(pi::DbRecord& r);
    } cases[] = {
        {"filter name, one bit", "Alpha", [](pi::DbRecord& r) { r.name[4] ^= 0x02; }},
        {"category, one bit", "Gamma", [](pi::DbRecord& r) { r.category[3] ^= 0x01; }},
        {"category of an older pair", "Old Two", [](pi::DbRecord& r) { r.category = "Test"; }},
        {"entry name", "Beta", [](pi::DbRecord& r) { r.entry[5] ^= 0x04; }},
        {"About entry name", "Plain", [](pi::DbRecord& r) { r.about = "EntryX"; }},
        {"modes", "Alpha", [](pi::DbRecord& r) { r.modes ^= 0x0100; }},
        {"case information", "Gamma", [](pi::DbRecord& r) { r.caseInfo[2] ^= 0x00010000; }},
        {"a control character in the name", "Old One", [](pi::DbRecord& r) { r.name[1] = '\x01'; }},
        {"a control character in the category", "Beta", [](pi::DbRecord& r) { r.category += '\x7F'; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pi::DbContents damaged = clean;
        pi::DbRecord* rec = RecordNamed(damaged, c.record);
        ASSERT_NE(rec, nullptr);
        c.damage(*rec);
        ASSERT_NE(said(damaged), truth);
        ASSERT_TRUE(qdtest::WriteFileBytes(db, pi::EncodeDb(damaged)));
        {
            CPIRegistry reg;
            ASSERT_TRUE(reg.Start(db.c_str(), nullptr));
            EXPECT_EQ(said(held(reg)), truth);
            EXPECT_TRUE(reg.changed());
        }
        std::vector<uint8_t> bytes = qdtest::ReadFileBytes(db);
        pi::DbContents written;
        ASSERT_EQ(pi::DecodeDb(bytes.data(), bytes.size(), &written), pi::DbRead::Ok);
        EXPECT_EQ(said(written), truth);
    }
    // A file that agrees with its modules stands as it is.
    CPIRegistry reg;
    ASSERT_TRUE(reg.Start(db.c_str(), nullptr));
    EXPECT_FALSE(reg.changed());
    for (const Rec& r : Records(reg))
        EXPECT_LE(r.id, 6u) << r.name;
}

// Counts of the folder and record tables: records are kept only under a folder of the
// table, a record table whose counts disagree with its bytes is read again from the
// modules, and no count makes the reader go beyond the file.
TEST_F(Folders, DamagedCountsKeepRecordsOnlyUnderTheTablesFolders)
{
    const std::vector<uint8_t> good = pi::EncodeDb(CleanContents(db, a, b));
    const size_t recordTable = 20 + 2 + 2 * 260;
    auto patched = [&](size_t at, std::vector<uint8_t> patch) {
        std::vector<uint8_t> bytes = good;
        std::copy(patch.begin(), patch.end(), bytes.begin() + long(at));
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<std::string> folders;
        size_t records;
    } cases[] = {
        {"folder count 0", patched(6, {0, 0}), {}, 0},
        {"folder count 2 to 1", patched(6, {1, 0}), {a}, 4},
        {"folder count far beyond the file", patched(6, {0xFF, 0xFF}), {}, 0},
        {"record count far beyond the file", patched(12, {0xFF, 0xFF, 0xFF, 0x7F}), {a, b}, 6},
        {"record count 6 to 5", patched(12, {5, 0, 0, 0}), {a, b}, 6},
        {"record table's own count 6 to 5", patched(recordTable, {5, 0, 0, 0}), {a, b}, 6},
        {"bytes behind the last record", [&] { auto v = good; v.resize(v.size() + 1206); return v; }(), {a, b}, 6},
        {"record table offset far beyond the file", patched(16, {0xFF, 0xFF, 0xFF, 0xFF}), {a, b}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(qdtest::WriteFileBytes(db, c.bytes));
        {
            CPIRegistry reg;
            ASSERT_TRUE(reg.Start(db.c_str(), nullptr));
            EXPECT_EQ(reg.folders(), c.folders);
            EXPECT_EQ(Records(reg).size(), c.records);
            EXPECT_TRUE(reg.changed());
        }
        std::vector<uint8_t> bytes = qdtest::ReadFileBytes(db);
        pi::DbContents written;
        ASSERT_EQ(pi::DecodeDb(bytes.data(), bytes.size(), &written), pi::DbRead::Ok);
        EXPECT_EQ(written.folders, c.folders);
        EXPECT_EQ(written.records.size(), c.records);
    }
}

// Sorted insertion as the menus are built, one item after another, against the order the
// registry appends them in.
TEST(MenuOrder, AppendingInOrderEqualsSortedInsertion)
{
    const char* const pool[] = {"", "a", "b", "ab", "B", "a b", "\xe9t\xe9", "Z", "b"};
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<const char*> texts(next() % 40);
        for (const char*& t : texts)
            t = pool[next() % (sizeof pool / sizeof pool[0])];
        // The walk: past items without text, in front of the first greater text, right
        // behind an equal one, else at the end.
        std::vector<size_t> menu;
        for (size_t i = 0; i < texts.size(); ++i) {
            size_t pos = 0;
            for (; pos < menu.size(); ++pos) {
                if (!*texts[menu[pos]])
                    continue;
                const int cmp = strcmp(texts[menu[pos]], texts[i]);
                if (cmp > 0)
                    break;
                if (cmp == 0) {
                    ++pos;
                    break;
                }
            }
            menu.insert(menu.begin() + long(pos), i);
        }
        ASSERT_EQ(PIMenuOrder(texts), menu) << "trial " << trial;
    }
}

// Category entries: free entries are taken from the end, a full table grows by five and
// uses its first new entry, and the table shrinks when only "Other" is left.
TEST(Categories, EntriesAreTakenFromTheEndAndTheTableGrowsByFive)
{
    CPIRegistry reg;
    std::vector<UINT> got;
    for (const char* name : {"A", "B", "C", "D", "E", "F"})
        got.push_back(reg.TakeCategory(name));
    EXPECT_EQ(got, (std::vector<UINT>{4, 3, 2, 1, 5, 9}));
    EXPECT_EQ(reg.CategoryCapacity(), 10u);
    EXPECT_EQ(reg.TakeCategory("C"), 2u);   // a second reference
    EXPECT_EQ(reg.TakeCategory(""), 0u);
    reg.ReleaseCategory(2);
    EXPECT_EQ(reg.TakeCategory("G"), 8u);   // "C" is still in use
    reg.ReleaseCategory(2);
    EXPECT_EQ(reg.TakeCategory("H"), 7u);
    EXPECT_EQ(reg.TakeCategory(std::string(200, 'x').c_str()), 6u);
    EXPECT_EQ(reg.TakeCategory(std::string(127, 'x').c_str()), 6u) << "names are cut at 127 characters";
    EXPECT_EQ(reg.TakeCategory("I"), 2u);
    for (UINT i : {1u, 2u, 3u, 4u, 5u, 6u, 6u, 7u, 8u, 9u})
        reg.ReleaseCategory(i);
    EXPECT_EQ(reg.CategoryCapacity(), 5u);
    EXPECT_EQ(reg.TakeCategory("J"), 4u);
}

// The paint program handles the command ids 4000 to 8000: no more plug-in items than that
// go into a menu, and the records past them stay registered.
TEST_F(Folders, AMenuTakesNoMoreItemsThanTheProgramHasIds)
{
    CPIRegistry reg;
    ASSERT_TRUE(reg.Start(db.c_str(), nullptr));
    const int count = 4003;
    for (int i = 0; i < count; ++i) {
        tagPIPLUGINREC rec{};
        snprintf(rec.filterName, sizeof rec.filterName, "Filter %04d", count - 1 - i);
        strcpy(rec.modulePath, "C:\\nowhere\\many.8bf");
        rec.category = reg.TakeCategory("Many");
        reg.Add(rec);
    }
    HMENU menu = CreatePopupMenu();
    ASSERT_TRUE(reg.AttachMenu(menu, 4000));
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    HMENU many = GetSubMenu(menu, 1);
    ASSERT_EQ(GetMenuItemCount(many), 4001);
    EXPECT_EQ(MenuText(many, 0), "Filter 0002");   // the last two registered are left out
    EXPECT_EQ(GetMenuItemID(many, 0), 8000u);
    EXPECT_EQ(reg.IdByMenuId(4000), 1);
    EXPECT_EQ(reg.IdByMenuId(8000), 4001);
    EXPECT_EQ(reg.IdByMenuId(8001), -1);
    EXPECT_EQ(reg.size(), size_t(count));
    reg.DetachMenu();
    EXPECT_EQ(GetMenuItemCount(menu), 0);
    DestroyMenu(menu);
}

namespace {
std::string g_picked;
bool FakeBrowser(HWND, const char*, std::string* path)
{
    *path = g_picked;
    return true;
}
}  // namespace

TEST(FoldersDialog, KeepsItsListAndWarnsOnADuplicate)
{
    PISetFolderBrowser(FakeBrowser);
    qdtest::TestWindow owner;
    std::vector<std::string> result;
    HWND list = nullptr;
    std::vector<std::string> seen;
    qdtest::ModalAnswerer answerer;
    answerer.Answer([&](HWND dlg) {
        list = GetDlgItem(dlg, 1002);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 1004))) << "Remove needs a selection";
        for (const char* path : {"C:\\Zeta", "C:\\Alpha", "c:\\alpha\\", "C:\\Gone"}) {
            g_picked = path;
            SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED), 0);
        }
        // Remove "C:\Gone" (sorted last).
        SendMessageA(list, LB_SETCURSEL, 1, 0);
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(1002, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, 1004)));
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED), 0);
        for (int i = 0; i < int(SendMessageA(list, LB_GETCOUNT, 0, 0)); ++i) {
            char text[MAX_PATH] = {};
            SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
            seen.push_back(text);
        }
        return IDOK;
    });
    answerer.Answer(IDOK);  // the duplicate warning
    EXPECT_EQ(PIRunFoldersDialog(owner.hwnd(), &result), 1);
    PISetFolderBrowser(nullptr);
    ASSERT_GE(answerer.shown().size(), 2u);
    EXPECT_EQ(answerer.shown()[0].caption, "Plug-in folders");
    EXPECT_EQ(answerer.shown()[1].caption, "Plug-in Warning");
    EXPECT_EQ(answerer.shown()[1].text, "Directory c:\\alpha\\ is already added into listing of directories!");
    EXPECT_EQ(answerer.unexpected(), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"C:\\Alpha", "C:\\Zeta"}));
    EXPECT_EQ(result, seen) << "the folders come back in the list box's order";

    // Cancel hands nothing back.
    std::vector<std::string> cancelled;
    qdtest::ModalAnswerer again;
    again.Answer(IDCANCEL);
    EXPECT_EQ(PIRunFoldersDialog(owner.hwnd(), &cancelled), 2);
    EXPECT_TRUE(cancelled.empty());
}

// While the bar moves the thread's other windows go on: the disabled owner repaints and
// takes what was posted to it; a quit stays for the program's loop; the harness's answerer
// leaves the box alone.
TEST(ProgressDialog, TheBarShowsTheShareDone)
{
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&icc);
    int paints = 0, posted = 0;
    qdtest::TestWindow owner([&](HWND wnd, UINT msg, WPARAM, LPARAM, bool& handled) -> LRESULT {
        if (msg == WM_PAINT) {
            PAINTSTRUCT ps;
            BeginPaint(wnd, &ps);
            EndPaint(wnd, &ps);
            ++paints;
            handled = true;
        } else if (msg == WM_USER + 7) {
            ++posted;
            handled = true;
        }
        return 0;
    });
    SetActiveWindow(owner.hwnd());
    qdtest::PumpUntilIdle();
    qdtest::ModalAnswerer answerer;
    CPIProgressDlg dlg(GetModuleHandleA(nullptr));
    dlg.SetRange(3);
    dlg.SetStatus(20003);
    dlg.Show(true, false);
    ASSERT_NE(dlg.hwnd(), nullptr);
    char status[64] = {};
    GetDlgItemTextA(dlg.hwnd(), 1007, status, sizeof status);
    EXPECT_STREQ(status, "Adding Plug-ins ...");
    EXPECT_FALSE(IsWindowEnabled(owner.hwnd())) << "the owner takes no input while modules are read";
    std::vector<int> positions;
    for (int done = 1; done <= 3; ++done) {
        paints = posted = 0;
        InvalidateRect(owner.hwnd(), nullptr, TRUE);
        PostMessageA(owner.hwnd(), WM_USER + 7, 0, 0);
        Sleep(40);   // the answerer's timer comes due
        dlg.SetPos(done);
        positions.push_back(int(SendDlgItemMessageA(dlg.hwnd(), 1010, PBM_GETPOS, 0, 0)));
        EXPECT_GE(paints, 1) << done;
        EXPECT_EQ(posted, 1) << done;
    }
    EXPECT_EQ(positions, (std::vector<int>{33, 66, 100}));
    EXPECT_TRUE(answerer.shown().empty());
    EXPECT_EQ(answerer.unexpected(), 0);

    // No more than 16 messages a step; a quit taken off the queue is put back.
    posted = 0;
    for (int i = 0; i < 40; ++i)
        PostMessageA(owner.hwnd(), WM_USER + 7, 0, 0);
    dlg.SetPos(3);
    EXPECT_GE(posted, 1);
    EXPECT_LE(posted, 16);
    while (posted < 40) {
        const int before = posted;
        dlg.PumpMessages();
        ASSERT_GT(posted, before);
    }
    PostQuitMessage(5);
    dlg.PumpMessages();
    dlg.PumpMessages();
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit stays for the program's loop";
    EXPECT_EQ(msg.wParam, 5u);

    dlg.Show(false, false);
    EXPECT_EQ(dlg.hwnd(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
    qdtest::PumpUntilIdle();
}

TEST(Resources, EveryDialogAndStringInEnglishAndRussian)
{
    HMODULE self = GetModuleHandleA(nullptr);
    const WORD languages[] = {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), MAKELANGID(LANG_RUSSIAN, SUBLANG_NEUTRAL)};
    for (WORD lang : languages) {
        SCOPED_TRACE(lang);
        for (int dialog : {101, 104})
            EXPECT_NE(FindResourceExA(self, reinterpret_cast<LPCSTR>(RT_DIALOG), MAKEINTRESOURCEA(dialog), lang), nullptr)
                << dialog;
        for (int id : {4001, 4002, 5101, 20002, 20003})
            EXPECT_NE(FindResourceExA(self, reinterpret_cast<LPCSTR>(RT_STRING), MAKEINTRESOURCEA(id / 16 + 1), lang),
                      nullptr)
                << id;
    }
}
