// The English and Russian resources of the insert, size, flip and clip tool libraries and of
// plugin's filter tool: both languages carry every string and the pane template, and the strings the tool interface
// resolves exports and settings by (entry and procedure names, tool name, help numbers)
// read the same in both, so the tools work whichever language is chosen.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "qdtest.h"

namespace {

const WORD kEnglish = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
const WORD kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
const WORD kRussian = MAKELANGID(LANG_RUSSIAN, SUBLANG_NEUTRAL);

// String `id` of exactly the language; present false when its block or entry is missing.
std::wstring StringOf(HMODULE module, UINT id, WORD language, bool* present)
{
    *present = false;
    HRSRC res = FindResourceExA(module, reinterpret_cast<LPCSTR>(RT_STRING), MAKEINTRESOURCEA(id / 16 + 1), language);
    if (!res)
        return std::wstring();
    const WCHAR* p = static_cast<const WCHAR*>(LockResource(LoadResource(module, res)));
    for (UINT i = 0; i < id % 16; ++i)
        p += 1 + *p;
    *present = *p != 0;
    return std::wstring(p + 1, *p);
}

struct Library {
    const char* file;
    std::vector<UINT> strings;       // every string of the library
    std::vector<UINT> sameInBoth;    // names and numbers the interface reads
    WORD english = kEnglish;         // the language of the English strings (panes: neutral)
    std::vector<UINT> absent = {207};  // entries the library has not
};

TEST(Resources, BothLanguagesCarryEveryStringAndThePane)
{
    const Library libraries[] = {
        {"pelkor.dll", {100, 101, 102, 103, 104, 200, 201, 204, 205, 206, 208, 300, 601, 602, 603, 604, 10000, 20000},
         {100, 101, 200, 201, 204, 205, 206, 208, 300, 10000, 20000}},
        {"wendle.dll", {100, 101, 102, 103, 104, 200, 201, 202, 203, 204, 205, 206, 208, 300, 400, 10000, 20000},
         {100, 101, 200, 201, 202, 203, 204, 205, 206, 208, 300, 10000}},
        {"brisko.dll", {100, 101, 102, 103, 104, 200, 201, 202, 203, 204, 205, 206, 208, 300, 768, 769, 770, 8192, 10000},
         {100, 101, 200, 201, 202, 203, 204, 205, 206, 208, 300, 8192, 10000}},
        {"tavrin.dll",
         {100, 101, 102, 103, 104, 200, 201, 202, 204, 205, 206, 208, 300, 301, 400, 401, 402, 410, 420, 1000, 10000,
          20000},
         {100, 101, 200, 201, 202, 204, 205, 206, 208, 300, 301, 10000, 20000}, kEnglish, {203, 207}},
        {"plugin.dll",
         {200, 201, 202, 203, 204, 205, 208, 250, 300, 302, 303, 304, 5000, 5001, 5005, 5007, 5010, 5102, 5103, 5104,
          10000},
         {200, 201, 202, 203, 204, 205, 208, 250, 300, 10000}, kEnglishUs, {206, 207, 301}},
    };
    for (const Library& lib : libraries) {
        SCOPED_TRACE(lib.file);
        HMODULE m = LoadLibraryExA((qdtest::BinDir() + "\\" + lib.file).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(m, nullptr);
        for (UINT id : lib.strings) {
            bool en = false, ru = false;
            StringOf(m, id, lib.english, &en);
            StringOf(m, id, kRussian, &ru);
            EXPECT_TRUE(en) << "English string " << id;
            EXPECT_TRUE(ru) << "Russian string " << id;
        }
        for (UINT id : lib.sameInBoth) {
            bool en = false, ru = false;
            EXPECT_EQ(StringOf(m, id, lib.english, &en), StringOf(m, id, kRussian, &ru)) << "string " << id;
        }
        // No entry name 207 anywhere; the filter tool has no PreprocessRow and no group.
        for (UINT id : lib.absent) {
            bool present = true;
            StringOf(m, id, lib.english, &present);
            EXPECT_FALSE(present) << "string " << id;
        }
        for (WORD language : {kEnglish, kRussian})
            EXPECT_NE(FindResourceExA(m, reinterpret_cast<LPCSTR>(RT_DIALOG), MAKEINTRESOURCEA(100), language), nullptr)
                << "pane template in language " << language;
        FreeLibrary(m);
    }
}

}  // namespace
