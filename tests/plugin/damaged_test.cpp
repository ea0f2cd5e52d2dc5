// Damaged copies of the suite's own filter modules, made here from the built ones: a
// damaged describing resource costs its own filter at most, and a module that gives no
// filter at all is named to the user once, after the scan, with nothing registered for it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "qdtest.h"
#include "registry.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// A resource of a module: its id and its bytes as the file holds them.
struct Res {
    int id;
    Bytes bytes;
};

BOOL CALLBACK OnName(HMODULE, LPCSTR, LPSTR name, LONG_PTR param)
{
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::vector<int>*>(param)->push_back(int(reinterpret_cast<uintptr_t>(name)));
    return TRUE;
}

// The module's resources of a type; PiPL ones in the order the host reads them (16000, 16,
// then the others upwards), the others by id.
std::vector<Res> Resources(const std::string& path, const char* type)
{
    std::vector<Res> out;
    HMODULE m = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!m)
        return out;
    std::vector<int> found, ids;
    EnumResourceNamesA(m, type, OnName, reinterpret_cast<LONG_PTR>(&found));
    std::sort(found.begin(), found.end());
    const bool pipl = strcmp(type, "PIPL") == 0;
    if (pipl)
        for (int first : {16000, 16})
            if (std::binary_search(found.begin(), found.end(), first))
                ids.push_back(first);
    for (int id : found)
        if (!pipl || (id != 16000 && id != 16))
            ids.push_back(id);
    for (int id : ids) {
        HRSRC r = FindResourceA(m, MAKEINTRESOURCEA(id), type);
        const auto* p = static_cast<const uint8_t*>(LockResource(LoadResource(m, r)));
        out.push_back({id, Bytes(p, p + SizeofResource(m, r))});
    }
    FreeLibrary(m);
    return out;
}

// Offset in a PiPL resource of the length field of the first property with that key.
size_t LengthOf(const Bytes& pipl, const char (&key)[5])
{
    const uint32_t code = (uint32_t(uint8_t(key[0])) << 24) | (uint32_t(uint8_t(key[1])) << 16) |
                          (uint32_t(uint8_t(key[2])) << 8) | uint32_t(uint8_t(key[3]));
    for (size_t at = 10; at + 16 <= pipl.size(); at += 16 + ((U32(&pipl[at + 12]) + 3) & ~3u))
        if (U32(&pipl[at + 4]) == code)
            return at + 12;
    ADD_FAILURE() << "no property " << key;
    return 0;
}

// The module's file with some of its resources changed in place (found by their bytes,
// which occur once in the file).
bool WriteDamaged(const std::string& from, const std::string& to, const std::vector<std::pair<Bytes, Bytes>>& edits)
{
    Bytes file = qdtest::ReadFileBytes(from);
    for (const auto& e : edits) {
        auto at = std::search(file.begin(), file.end(), e.first.begin(), e.first.end());
        if (at == file.end() || std::search(at + 1, file.end(), e.first.begin(), e.first.end()) != file.end()) {
            ADD_FAILURE() << "resource bytes not found once in " << from;
            return false;
        }
        std::copy(e.second.begin(), e.second.end(), at);
    }
    return qdtest::WriteFileBytes(to, file);
}

// Two bits of the name's length flipped: the length runs far past the resource.
void FlipNameLength(Bytes& pipl)
{
    const size_t at = LengthOf(pipl, "name");
    pipl[at + 2] ^= 0x40;
    pipl[at + 3] ^= 0x40;
}

size_t FiltersOf(const CPIRegistry& reg, const std::string& module)
{
    size_t n = 0;
    for (const tagPIPLUGINREC* r = reg.FirstRecord(); r; r = reg.NextRecord(r))
        n += lstrcmpiA(r->modulePath, module.c_str()) == 0;
    return n;
}

}  // namespace

TEST(DamagedModules, ADamagedResourceCostsItsOwnFilterAtMost)
{
    // One PiPL resource changed: the second the host reads, or every one of them.
    enum Which { Second, Every };
    struct Case {
        const char* what;
        Which which;
        void (*damage)(Bytes& pipl);
        int lost;   // filters the module loses; -1: all of them
    } cases[] = {
        {"property count 0x7F", Second, [](Bytes& p) { Put32(&p[6], 0x7F); }, 0},
        {"two bits flipped in the name's length", Second, FlipNameLength, 1},
        {"the entry's length past the resource", Second, [](Bytes& p) { Put32(&p[LengthOf(p, "wx86")], 0x7FFFFFF0u); },
         1},
        {"the case information's length past the resource", Second,
         [](Bytes& p) { Put32(&p[LengthOf(p, "fici")], 0x7FFFFFF0u); }, 0},
        {"two bits flipped in every name's length", Every, FlipNameLength, -1},
    };
    for (const char* module : {"DIRUDA.8bf", "ZENBOR.8bf"}) {
        const std::string built = qdtest::BinDir() + "\\" + module;
        const std::vector<Res> pipls = Resources(built, "PIPL");
        ASSERT_GT(pipls.size(), 2u) << module;
        size_t all = 0;
        {
            qdtest::TempDir dir;
            ASSERT_TRUE(CopyFileA(built.c_str(), dir.file(module).c_str(), FALSE));
            CPIRegistry reg;
            ASSERT_TRUE(reg.Start(dir.file("Plugindb.dat").c_str(), dir.path().c_str()));
            all = FiltersOf(reg, dir.file(module));
            ASSERT_EQ(all, pipls.size()) << module;
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(module) + ": " + c.what);
            qdtest::TempDir dir;
            const std::string copy = dir.file(module);
            std::vector<std::pair<Bytes, Bytes>> edits;
            for (size_t i = 0; i < pipls.size(); ++i) {
                if (c.which == Second && i != 1)
                    continue;
                Bytes damaged = pipls[i].bytes;
                c.damage(damaged);
                edits.push_back({pipls[i].bytes, damaged});
            }
            ASSERT_TRUE(WriteDamaged(built, copy, edits));
            const size_t expected = c.lost < 0 ? 0 : all - size_t(c.lost);
            qdtest::ModalAnswerer answerer;
            {
                CPIRegistry reg;
                ASSERT_TRUE(reg.Start(dir.file("Plugindb.dat").c_str(), dir.path().c_str()));
                const size_t found = FiltersOf(reg, copy);
                EXPECT_EQ(found, expected) << "filters found: " << found << "/" << all;
                // Named once, after the scan, when nothing could be read from it.
                EXPECT_EQ(answerer.shown().size(), expected == 0 ? 1u : 0u);
                if (expected == 0 && !answerer.shown().empty()) {
                    EXPECT_EQ(answerer.shown()[0].caption, "Plug-in Warning");
                    EXPECT_EQ(answerer.shown()[0].text,
                              "No filter could be read from these plug-in modules; they may be damaged:\n\n" + copy);
                }
            }
            // The file holds what the module gave, nothing more.
            Bytes bytes = qdtest::ReadFileBytes(dir.file("Plugindb.dat"));
            ASSERT_GE(bytes.size(), 24u);
            EXPECT_EQ(U32(&bytes[U32(&bytes[16])]), expected);
        }
    }
}

// The older resource pairs: a damaged PiMI is passed over, the pairs after it still count.
TEST(DamagedModules, ADamagedOlderPairCostsItsOwnFilter)
{
    const std::string built = qdtest::BinDir() + "\\fixture_old.8bf";
    const std::vector<Res> pimi = Resources(built, "PIMI");
    ASSERT_EQ(pimi.size(), 3u);   // the third is made for another host
    ASSERT_EQ(pimi[0].id, 1);
    qdtest::TempDir dir;
    const std::string copy = dir.file("old.8bf");
    // The category of the first pair without its end.
    Bytes damaged = pimi[0].bytes;
    std::fill(damaged.begin() + 2, damaged.end(), uint8_t('A'));
    ASSERT_TRUE(WriteDamaged(built, copy, {{pimi[0].bytes, damaged}}));
    qdtest::ModalAnswerer answerer;
    CPIRegistry reg;
    ASSERT_TRUE(reg.Start(dir.file("Plugindb.dat").c_str(), dir.path().c_str()));
    std::vector<std::string> names;
    for (const tagPIPLUGINREC* r = reg.FirstRecord(); r; r = reg.NextRecord(r))
        names.push_back(r->filterName);
    EXPECT_EQ(names, std::vector<std::string>{"Old Two"});
    EXPECT_TRUE(answerer.shown().empty());
}
