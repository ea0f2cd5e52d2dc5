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
    ASSERT_EQ(reg.errors().size(), 1u);
    EXPECT_NE(reg.errors()[0].find("fixture_damaged.8bf"), std::string::npos);
    EXPECT_EQ(reg.folders(), std::vector<std::string>{a});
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

TEST(ProgressDialog, TheBarShowsTheShareDone)
{
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&icc);
    qdtest::TestWindow owner;
    SetActiveWindow(owner.hwnd());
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
        dlg.SetPos(done);
        positions.push_back(int(SendDlgItemMessageA(dlg.hwnd(), 1010, PBM_GETPOS, 0, 0)));
    }
    EXPECT_EQ(positions, (std::vector<int>{33, 66, 100}));
    // Messages for other windows wait while the dialog passes its own on.
    PostMessageA(owner.hwnd(), WM_USER + 7, 0, 0);
    dlg.PumpMessages();
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, owner.hwnd(), WM_USER + 7, WM_USER + 7, PM_NOREMOVE));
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
