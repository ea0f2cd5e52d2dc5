// plugin.dll as the paint program meets it: its exports before and after plug-in support
// starts over a folder of modules, the menu it attaches, a filter run and the exported
// classes used across the DLL boundary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filterscript.h"
#include "memimage.h"
#include "plugin.h"
#include "qdtest.h"

namespace {

// A null source or mask is passed on as a null supplier, so the same helper serves the runs with a
// missing argument. The result and kept pointers go through unchanged.
int Execute(int id, MemImage* result, MemImage* source, MemImage* mask, int* kept)
{
    return PIExecutePlugin(GetDesktopWindow(), id, 0, 0, 0, result, source ? source->supplier() : nullptr, 0, 0,
                           mask ? mask->supplier() : nullptr, nullptr, nullptr, kept);
}

std::string MenuText(HMENU menu, int pos)
{
    char text[256] = {};
    GetMenuStringA(menu, UINT(pos), text, sizeof text, MF_BYPOSITION);
    return text;
}

// Works in two passes: it collects the categories first, then walks the plug-ins of each from a
// fresh first position. The result is ordered by category, so two calls can be compared directly
// to show that nothing was added, lost or moved.
std::vector<std::string> Names()
{
    std::vector<std::string> names;
    std::vector<int> cats;
    for (PIPOSITION c = PIGetFirstPluginCatgPosition(); c;) {
        int index = -1;
        PIGetNextPluginCatg(&c, &index);
        cats.push_back(index);
    }
    for (int cat : cats) {
        PIPOSITION p = PIGetFirstPluginPosition();
        // Starting at -1 lets the check after the loop show that the call which ends a category
        // also sets the id to 0.
        int id = -1;
        while (const char* name = PIGetNextPluginName(&p, cat, &id))
            names.push_back(name);
        EXPECT_EQ(id, 0);
    }
    return names;
}

}  // namespace

TEST(PluginDll, FromStartToAFilterRun)
{
    MemImage source(16, 16, 12), result(16, 16, 12);
    // Nine per column reaches at most 135, less than the 700 per row, so all 192 pixels differ and
    // a misplaced one is noticed. The largest value, 0x103ECB, stays within 24 bits.
    source.Fill([](int x, int y) { return uint32_t(x * 9 + y * 700 + 0x102030); });
    result = source;
    MemImage mask(8, 16, 12);
    for (int r = 0; r < 12; ++r)
        memset(mask.row(r), 255, 16);
    int kept = -1;

    // Not started: nothing runs, and both runs and About report a failure.
    EXPECT_EQ(Execute(1, &result, &source, &mask, &kept), 3);
    EXPECT_EQ(PIOpenPluginAboutDialog(GetDesktopWindow(), 1), 2);
    EXPECT_FALSE(PIAttachPluginMenu(CreatePopupMenu(), 4000));
    EXPECT_EQ(PIGetPluginIDByMenuID(4000), -1);
    EXPECT_EQ(PIGetFirstPluginPosition(), nullptr);
    EXPECT_FALSE(PIInitPluginSupport(nullptr));

    qdtest::TempDir dir;
    const std::string folder = dir.path();
    for (const char* m : {"plugin_testfilter.8bf", "fixture_three.8bf"})
        ASSERT_TRUE(CopyFileA((qdtest::BinDir() + "\\" + m).c_str(), (folder + "\\" + m).c_str(), FALSE));
    const std::string db = dir.file("Plugindb.dat");
    tagPIINITDATA init = {db.c_str(), folder.c_str()};
    ASSERT_TRUE(PIInitPluginSupport(&init));
    // The baseline for the later comparisons, after the second start and after the cancelled
    // dialog.
    const std::vector<std::string> names = Names();
    EXPECT_EQ(names.size(), 4u);
    // A second start keeps what there is: no filter twice.
    ASSERT_TRUE(PIInitPluginSupport(&init));
    EXPECT_EQ(Names(), names);

    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 10, "Negative");
    EXPECT_FALSE(PIAttachPluginMenu(menu, 0));
    ASSERT_TRUE(PIAttachPluginMenu(menu, 4000));
    // The menu's own item and four attached ones. The refused call with base 0 must have added
    // nothing, or the count would be higher.
    ASSERT_EQ(GetMenuItemCount(menu), 5);
    EXPECT_EQ(MenuText(menu, 2), "Blurs");
    EXPECT_EQ(MenuText(menu, 3), "Test");
    EXPECT_EQ(MenuText(menu, 4), "Tones");
    // The filter is looked up by its name because ids are given by the registry and are not fixed
    // here. Each command has to lead to a plug-in whose name equals the item's text.
    int testFilter = -1;
    for (int pos = 2; pos < 5; ++pos) {
        HMENU sub = GetSubMenu(menu, pos);
        for (int i = 0; i < GetMenuItemCount(sub); ++i) {
            const UINT cmd = GetMenuItemID(sub, i);
            const int id = PIGetPluginIDByMenuID(cmd);
            ASSERT_GT(id, 0) << cmd;
            char name[256];
            UINT size = sizeof name;
            ASSERT_TRUE(PIGetPluginName(id, name, &size));
            EXPECT_EQ(MenuText(sub, i), name);
            if (MenuText(sub, i) == "Test Filter")
                testFilter = id;
        }
    }
    ASSERT_GT(testFilter, 0);
    // With no buffer the call gives the size needed: 11 characters of "Test Filter" and the
    // terminator make 12.
    UINT size = 0;
    ASSERT_TRUE(PIGetPluginName(testFilter, nullptr, &size));
    EXPECT_EQ(size, 12u);
    char shortName[4];
    // The size passed in counts the terminator, so 4 leaves room for three letters. A name cut
    // short still counts as success.
    size = 4;
    ASSERT_TRUE(PIGetPluginName(testFilter, shortName, &size));
    EXPECT_STREQ(shortName, "Tes");

    // A run of the test filter through the DLL inverts the image.
    HMODULE module = LoadLibraryA((folder + "\\plugin_testfilter.8bf").c_str());
    // Windows gives back the same loaded module for the same full path, so a script set through
    // this handle governs the runs that plugin.dll makes.
    ASSERT_NE(module, nullptr);
    auto setScript = reinterpret_cast<TFSetScriptProc>(GetProcAddress(module, "TFSetScript"));
    TFScript script;
    script.bandRows = 5;
    setScript(&script);
    // A missing argument runs nothing and is reported as a failure.
    EXPECT_EQ(Execute(testFilter, &result, &source, nullptr, &kept), 6);
    EXPECT_EQ(Execute(testFilter, &result, nullptr, &mask, &kept), 6);
    EXPECT_EQ(Execute(testFilter, &result, &source, &mask, nullptr), 6);
    EXPECT_EQ(PIExecutePlugin(nullptr, testFilter, 0, 0, 0, &result, source.supplier(), 0, 0, mask.supplier(), nullptr,
                              nullptr, &kept),
              6);
    // The refused calls must stop before they touch the receiver: neither a row written nor a
    // setting made.
    EXPECT_TRUE(result.putsPerRow.empty());
    EXPECT_EQ(result.setCalls, 0);
    EXPECT_EQ(Execute(9999, &result, &source, &mask, &kept), 3);
    ASSERT_EQ(Execute(testFilter, &result, &source, &mask, &kept), 0);
    EXPECT_EQ(kept, 1);
    // Inversion flips the 24 colour bits only. The first pixel, 0x102030, becomes 0xEFDFCF.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(result.At(x, y), ~source.At(x, y) & 0xFFFFFF);

    // The exported class, across the boundary: a run and its exceptions.
    {
        CPIInstance instance(static_cast<unsigned long>(testFilter));
        EXPECT_STREQ(instance.GetPluginName(), "Test Filter");
        setScript(&script);
        // Here the result is both the source and the target, so it is inverted a second time and
        // has to match the original source again.
        instance.Execute(GetDesktopWindow(), 0, 0, &result, result.supplier(), POINT{0, 0}, mask.supplier(), nullptr,
                         nullptr, nullptr, &kept);
        EXPECT_TRUE(result.SamePixels(source)) << "inverted twice";
        // The script was changed after it was handed over, so it is set again before the run. A
        // module answer of -128 leaves the class as an exception, where PIExecutePlugin would
        // return a code.
        script.failSelector = PI_SEL_START;
        script.failResult = -128;
        setScript(&script);
        EXPECT_THROW(instance.Execute(GetDesktopWindow(), 0, 0, &result, source.supplier(), POINT{0, 0},
                                      mask.supplier(), nullptr, nullptr, nullptr, &kept),
                     piInst_cancel);
    }
    EXPECT_THROW(CPIInstance(424242), piInst_err_ID);
    // Gives back only the reference taken by LoadLibraryA above.
    FreeLibrary(module);

    // The folders dialog, cancelled: nothing changes.
    {
        // The answerer has to be in place before the dialog opens, because the modal call does not
        // return until the box is answered.
        qdtest::ModalAnswerer answerer;
        answerer.Answer(IDCANCEL);
        EXPECT_TRUE(PIOpenPluginDialog(GetDesktopWindow()));
        ASSERT_EQ(answerer.shown().size(), 1u);
        EXPECT_EQ(answerer.shown()[0].caption, "Plug-in folders");
    }
    EXPECT_EQ(Names(), names);
    PIDettachPluginMenu();
    // Detaching takes out all that attaching put in and leaves the menu's own item, so it has to
    // come before the menu is destroyed.
    EXPECT_EQ(GetMenuItemCount(menu), 1);
    DestroyMenu(menu);
}

// plugin's texts follow QDLANGSP.INI beside the program: this test program is copied into
// a folder of its own with LANGUAGE=25 (Russian) there and runs the probe below.
TEST(PluginDllLanguage, RussianWhenQdlangspChoosesIt)
{
    const std::string bin = qdtest::BinDir();
    // The copied program finds the INI file beside itself and stops here, so it cannot go on to
    // copy and start itself again.
    if (qdtest::FileExists(bin + "\\QDLANGSP.INI"))
        GTEST_SKIP() << "this is the probe's own folder";
    qdtest::TempDir dir;
#ifdef _WIN64
    // The GCC runtime has another name in each build: SEH unwinding for 64-bit, DWARF for 32-bit.
    const char* const gccRuntime = "libgcc_s_seh-1.dll";
#else
    const char* const gccRuntime = "libgcc_s_dw2-1.dll";
#endif
    for (const char* f : {"plugin.dll", gccRuntime, "libstdc++-6.dll", "libwinpthread-1.dll"})
        ASSERT_TRUE(CopyFileA((bin + "\\" + f).c_str(), dir.file(f).c_str(), FALSE)) << f;
    // The libraries plugin.dll links beyond these are found in the output folder on PATH.
    ASSERT_FALSE(qdtest::CopyProgramTo("plugin_dll_tests.exe", dir).empty());
    const std::string ini = "[FORCELANGUAGE]\r\nLANGUAGE=25\r\n";
    ASSERT_TRUE(qdtest::WriteFileBytes(dir.file("QDLANGSP.INI"), std::vector<uint8_t>(ini.begin(), ini.end())));
    qdtest::Process probe;
    ASSERT_TRUE(probe.Start(dir.file("plugin_dll_tests.exe"), "--gtest_filter=PluginDllLanguage.Probe", dir.path()));
    // The probe reports through its exit code, which is not 0 if one of its expectations fails.
    EXPECT_EQ(probe.Wait(60000), 0);
}

TEST(PluginDllLanguage, Probe)
{
    if (!qdtest::FileExists(qdtest::BinDir() + "\\QDLANGSP.INI"))
        GTEST_SKIP() << "run by RussianWhenQdlangspChoosesIt";
    qdtest::TempDir dir;
    const std::string db = dir.file("Plugindb.dat");
    tagPIINITDATA init = {db.c_str(), nullptr};
    ASSERT_TRUE(PIInitPluginSupport(&init));
    std::wstring caption;
    qdtest::ModalAnswerer answerer;
    // The caption can be read only while the box is open, so the handler stores it before it
    // cancels. The wide call keeps Cyrillic letters that an ANSI code page might lose.
    answerer.Answer([&caption](HWND box) {
        wchar_t text[128] = {};
        GetWindowTextW(box, text, 128);
        caption = text;
        return IDCANCEL;
    });
    EXPECT_TRUE(PIOpenPluginDialog(GetDesktopWindow()));
    EXPECT_TRUE(caption == L"\u041F\u0430\u043F\u043A\u0438 \u043C\u043E\u0434\u0443\u043B\u0435\u0439");
}
