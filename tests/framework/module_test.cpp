// The framework inside a module (DLL): an application object with the module's own
// resources, name, settings file and dialogs, apart from the program's.
#include <gtest/gtest.h>

#include "fwtest_app.h"
#include "qdtest.h"

#include <string>

using namespace qdtest;

namespace {
typedef int(WINAPI* DescribeFn)(char*, char*, char*, int);
typedef int(WINAPI* WriteFn)(int);
typedef int(WINAPI* RunFn)();

struct Module {
    HMODULE h = LoadLibraryA("fwmodule.dll");
    ~Module() { if (h) FreeLibrary(h); }
    template <class F>
    F Get(const char* name) const { return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(h, name))); }
};
}  // namespace

TEST(Module, HasItsOwnApplicationResourcesAndProfile)
{
    TestApp();
    Module m;
    ASSERT_NE(m.h, nullptr);
    auto describe = m.Get<DescribeFn>("ModuleDescribe");
    auto write = m.Get<WriteFn>("ModuleWriteSetting");
    ASSERT_TRUE(describe && write);
    char app[MAX_PATH], profile[MAX_PATH], greeting[MAX_PATH];
    EXPECT_EQ(describe(app, profile, greeting, MAX_PATH), 1);
    EXPECT_STREQ(app, "Module App");
    EXPECT_STREQ(greeting, "Greetings from the module");
    std::string expected = BinDir() + "\\fwmodule.INI";
    EXPECT_EQ(lstrcmpiA(profile, expected.c_str()), 0) << profile;
    // The program's own application is untouched.
    EXPECT_STREQ(AfxGetAppName(), "Framework Tests");
    CString same;   // the same string id in the program is the program's text
    EXPECT_TRUE(same.LoadString(200));
    EXPECT_EQ(same, "Greetings from the test program");

    DeleteFileA(expected.c_str());
    EXPECT_EQ(write(1), 1);
    char buf[16] = {};
    GetPrivateProfileStringA("PREVIEW", "SHOW", "", buf, sizeof buf, expected.c_str());
    EXPECT_STREQ(buf, "1");
    DeleteFileA(expected.c_str());
}

TEST(Module, DialogFromTheModuleValidatesWithTheModulesName)
{
    TestApp();
    Module m;
    ASSERT_NE(m.h, nullptr);
    auto run = m.Get<RunFn>("ModuleRunDialog");
    ASSERT_NE(run, nullptr);
    ModalAnswerer answers;
    HWND dialog = nullptr;
    answers.Answer([&](HWND box) {
        dialog = box;
        SetDlgItemTextA(box, 3001, "11");
        return IDOK;
    });
    answers.Answer([&](HWND) {
        // After the range message: correct the value and confirm.
        SetDlgItemTextA(dialog, 3001, "7");
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDOK)));
        return IDOK;
    });
    EXPECT_EQ(run(), 7);
    ASSERT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(answers.shown()[0].caption, "Module level");
    EXPECT_EQ(answers.TextOf(1), "Enter a whole number from 0 to 10.");
    EXPECT_EQ(answers.shown()[1].caption, "Module App");
}
