// The language choice and string loading of qdlang.h.
#include "qdlang.h"

#include <string.h>

namespace {

WORD g_language;
bool g_chosen;

const UINT kAbsent = 0xFFFF;

struct LanguageSearch {
    WORD wanted;
    bool found;
};

BOOL CALLBACK OnLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR param)
{
    LanguageSearch* search = reinterpret_cast<LanguageSearch*>(param);
    if (language == search->wanted) {
        search->found = true;
        return FALSE;
    }
    return TRUE;
}

// A key of section FORCELANGUAGE, low 16 bits; kAbsent when missing. An empty value counts
// as missing: the platforms differ on what GetPrivateProfileInt makes of it.
UINT ReadKey(const char* key, const char* path)
{
    char text[8];
    if (GetPrivateProfileStringA("FORCELANGUAGE", key, "", text, sizeof text, path) == 0)
        return kAbsent;
    return GetPrivateProfileIntA("FORCELANGUAGE", key, 65535, path) & 0xFFFF;
}

}  // namespace

// FindResourceEx falls back to other languages for some identifiers (neutral ones among
// them), so the languages present are enumerated first.
HRSRC FindResourceInUILanguage(HMODULE module, LPCSTR type, LPCSTR name)
{
    LanguageSearch search{GetUILanguage(module), false};
    EnumResourceLanguagesA(module, type, name, OnLanguage, reinterpret_cast<LONG_PTR>(&search));
    return search.found ? FindResourceExA(module, type, name, search.wanted) : nullptr;
}

WORD GetUILanguage(HMODULE)
{
    if (g_chosen)
        return g_language;
    char path[MAX_PATH + 16] = {};
    DWORD n = GetModuleFileNameA(nullptr, path, 256);
    if (n >= 256)
        n = 255;
    path[n] = 0;
    char* cut = path;
    for (char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/')
            cut = p + 1;
    strcpy(cut, "QDLANGSP.INI");
    g_chosen = true;

    UINT language = ReadKey("LANGUAGE", path);
    UINT sublanguage = ReadKey("SUBLANGUAGE", path);
    if (language == kAbsent && sublanguage == kAbsent) {
        g_language = GetSystemDefaultLangID();
    } else {
        if (language == kAbsent)
            language = 0;
        if (sublanguage == kAbsent)
            sublanguage = 0;
        g_language = WORD(language | (sublanguage << 10));
    }
    return g_language;
}

int LoadLangString(HMODULE module, UINT id, char* buffer, int size)
{
    if (!buffer || size < 1)
        return 0;
    HRSRC res = FindResourceInUILanguage(module, reinterpret_cast<LPCSTR>(RT_STRING), MAKEINTRESOURCEA(id / 16 + 1));
    if (!res)
        return LoadStringA(module, id, buffer, size);
    HGLOBAL data = LoadResource(module, res);
    const WORD* p = data ? static_cast<const WORD*>(LockResource(data)) : nullptr;
    if (!p)
        return 0;
    // Walk the block's entries without reading past the resource.
    const WORD* end = p + SizeofResource(module, res) / sizeof(WORD);
    for (UINT i = 0; i < id % 16; ++i) {
        if (p >= end)
            break;
        p += 1 + *p;
    }
    int length = p < end ? *p : 0;
    if (p + 1 + length > end)
        length = 0;
    int written = 0;
    if (length > 0)
        written = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const WCHAR*>(p + 1), length, buffer,
                                      size - 1, nullptr, nullptr);
    buffer[written] = 0;
    return written;
}
