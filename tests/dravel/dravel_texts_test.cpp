// The paint program's own words: every string, menu item and dialog text in dravel.exe's
// resources (read from the program file as data) against the table of its texts by id, so
// that a rewritten prompt, label or access key shows here. Texts without an id (popup menus,
// static labels) are looked for among the texts of their menu or dialog.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "qdtest.h"

namespace {

// where: "S" the string table, "M<id>" a menu, "D<id>" a dialog template. id: the string,
// command or control id; -1 for a popup menu or a control without an id, -2 for a dialog's
// caption.
struct Text {
    const char* where;
    int id;
    const char* text;
};

#include "dravel_texts_table.inc"

struct Found {
    std::string where;
    int id;
    std::string text;
};

std::string Utf8(const wchar_t* s, size_t n)
{
    if (n == 0)
        return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, s, int(n), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s, int(n), &out[0], size, nullptr, nullptr);
    return out;
}

struct Reader {
    const BYTE* p;
    const BYTE* end;
    bool ok = true;

    template <typename T> T Get()
    {
        T v{};
        if (p + sizeof(T) > end) {
            ok = false;
            return v;
        }
        memcpy(&v, p, sizeof(T));
        p += sizeof(T);
        return v;
    }
    std::string String()
    {
        const wchar_t* s = reinterpret_cast<const wchar_t*>(p);
        size_t n = 0;
        while (p + 2 * (n + 1) <= end && s[n] != 0)
            ++n;
        if (p + 2 * (n + 1) > end) {
            ok = false;
            return {};
        }
        p += 2 * (n + 1);
        return Utf8(s, n);
    }
    // A name or an ordinal; an ordinal gives no text.
    std::string NameOrOrdinal()
    {
        WORD first = Get<WORD>();
        if (first == 0)
            return {};
        if (first == 0xFFFF) {
            Get<WORD>();
            return {};
        }
        p -= 2;
        return String();
    }
    void AlignDword(const BYTE* base)
    {
        p = base + ((p - base + 3) & ~size_t(3));
    }
};

void ReadStrings(int block, const BYTE* data, DWORD size, std::vector<Found>& out)
{
    Reader r{data, data + size};
    for (int i = 0; i < 16 && r.ok; ++i) {
        WORD n = r.Get<WORD>();
        if (n == 0 || r.p + 2 * n > r.end)
            continue;
        out.push_back({"S", (block - 1) * 16 + i, Utf8(reinterpret_cast<const wchar_t*>(r.p), n)});
        r.p += 2 * n;
    }
}

void ReadMenuLevel(Reader& r, const std::string& where, std::vector<Found>& out)
{
    for (;;) {
        WORD flags = r.Get<WORD>();
        int id = -1;
        if (!(flags & MF_POPUP))
            id = r.Get<WORD>();
        std::string text = r.String();
        if (!r.ok)
            return;
        if (!text.empty())
            out.push_back({where, id, text});
        if (flags & MF_POPUP)
            ReadMenuLevel(r, where, out);
        if (flags & MF_END)
            return;
    }
}

void ReadMenu(int res, const BYTE* data, DWORD size, std::vector<Found>& out)
{
    Reader r{data, data + size};
    WORD version = r.Get<WORD>();
    WORD offset = r.Get<WORD>();
    ASSERT_EQ(version, 0) << "menu " << res;
    r.p += offset;
    ReadMenuLevel(r, "M" + std::to_string(res), out);
}

void ReadDialog(int res, const BYTE* data, DWORD size, std::vector<Found>& out)
{
    const std::string where = "D" + std::to_string(res);
    Reader r{data, data + size};
    bool ex = r.Get<WORD>() == 1 && r.Get<WORD>() == 0xFFFF;
    DWORD style = 0;
    WORD count = 0;
    if (ex) {
        r.Get<DWORD>();   // help id
        r.Get<DWORD>();   // extended style
        style = r.Get<DWORD>();
    } else {
        r.p = data;
        style = r.Get<DWORD>();
        r.Get<DWORD>();
    }
    count = r.Get<WORD>();
    r.p += 4 * sizeof(short);
    r.NameOrOrdinal();   // menu
    r.NameOrOrdinal();   // class
    std::string caption = r.String();
    if (!caption.empty())
        out.push_back({where, -2, caption});
    if (style & DS_SETFONT) {
        r.Get<WORD>();
        if (ex) {
            r.Get<WORD>();
            r.Get<WORD>();
        }
        r.String();
    }
    for (WORD i = 0; i < count && r.ok; ++i) {
        r.AlignDword(data);
        int id;
        if (ex) {
            r.p += 3 * sizeof(DWORD) + 4 * sizeof(short);
            id = int(r.Get<DWORD>());
        } else {
            r.p += 2 * sizeof(DWORD) + 4 * sizeof(short);
            id = r.Get<WORD>();
        }
        r.NameOrOrdinal();   // class
        std::string text = r.NameOrOrdinal();
        WORD extra = r.Get<WORD>();
        r.p += extra;
        if (id == 0xFFFF || id == -1)
            id = -1;
        if (!text.empty())
            out.push_back({where, id, text});
    }
    EXPECT_TRUE(r.ok) << "dialog " << res;
}

struct Collector {
    HMODULE module;
    std::vector<Found> found;
};

BOOL CALLBACK EachName(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param)
{
    Collector& c = *reinterpret_cast<Collector*>(param);
    if (!IS_INTRESOURCE(name))
        return TRUE;
    HRSRC info = FindResourceA(module, name, type);
    HGLOBAL handle = info ? LoadResource(module, info) : nullptr;
    const BYTE* data = handle ? static_cast<const BYTE*>(LockResource(handle)) : nullptr;
    if (!data)
        return TRUE;
    DWORD size = SizeofResource(module, info);
    int id = int(reinterpret_cast<ULONG_PTR>(name));
    if (type == RT_STRING)
        ReadStrings(id, data, size, c.found);
    else if (type == RT_MENU)
        ReadMenu(id, data, size, c.found);
    else if (type == RT_DIALOG)
        ReadDialog(id, data, size, c.found);
    return TRUE;
}

std::vector<Found> ProgramTexts(const char* kind)
{
    std::string path = qdtest::BinDir() + "\\dravel.exe";
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_NE(module, nullptr) << path;
    Collector c{module, {}};
    if (!module)
        return {};
    EnumResourceNamesA(module, kind == std::string("S") ? RT_STRING
                               : kind == std::string("M") ? RT_MENU : RT_DIALOG,
                       EachName, LONG_PTR(&c));
    FreeLibrary(module);
    return c.found;
}

std::string Shown(const std::string& s)
{
    std::string out;
    for (char ch : s)
        out += ch == '\n' ? std::string("\\n") : ch == '\t' ? std::string("\\t") : std::string(1, ch);
    return out;
}

// Compares the program's texts of one kind with the table's: a text of an id the table
// names must be the table's, and every text of the table, those without an id included,
// must be in its string table, menu or dialog.
void Compare(const char* kind)
{
    const std::vector<Found> found = ProgramTexts(kind);
    std::map<std::pair<std::string, int>, std::string> byId;
    std::map<std::string, std::multiset<std::string>> unnamed;
    for (const Text& t : kTexts) {
        if (t.where[0] != kind[0])
            continue;
        if (t.id == -1)
            unnamed[t.where].insert(t.text);
        else
            byId[{t.where, t.id}] = t.text;
    }
    ASSERT_FALSE(byId.empty());
    int compared = 0;
    std::map<std::string, std::multiset<std::string>> unnamedFound;
    std::set<std::pair<std::string, int>> seen;
    for (const Found& t : found) {
        if (t.id == -1) {
            unnamedFound[t.where].insert(t.text);
            continue;
        }
        seen.insert({t.where, t.id});
        auto it = byId.find({t.where, t.id});
        if (it == byId.end())
            continue;
        ++compared;
        EXPECT_EQ(it->second, t.text) << t.where << " id " << t.id;
    }
    for (const auto& [key, text] : byId)
        EXPECT_TRUE(seen.count(key)) << key.first << " id " << key.second << ": \""
                                     << Shown(text) << "\" is missing";
    for (const auto& [where, texts] : unnamed)
        for (const std::string& text : texts) {
            ++compared;
            EXPECT_TRUE(unnamedFound[where].count(text)) << where << ": \"" << Shown(text) << "\" is missing";
        }
    EXPECT_GT(compared, 0);
}

}  // namespace

TEST(ProgramTexts, StringsAndCommandPrompts) { Compare("S"); }
TEST(ProgramTexts, MenuItems) { Compare("M"); }
TEST(ProgramTexts, DialogCaptionsAndControls) { Compare("D"); }
