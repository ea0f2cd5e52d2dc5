// Language-aware string loading shared by plugin and every tool library: the language is
// chosen once per library from QDLANGSP.INI beside the process's main program (section
// FORCELANGUAGE, keys LANGUAGE and SUBLANGUAGE), else the system's default language.
#pragma once

#include <windows.h>

// The chosen language identifier (primary language in bits 0-9, sublanguage in 10-15).
// The file is read at the first call only; the module does not change the choice.
WORD GetUILanguage(HMODULE module);

// The resource of exactly the chosen language, null when the module has none in it.
HRSRC FindResourceInUILanguage(HMODULE module, LPCSTR type, LPCSTR name);

// Loads string `id` of `module` in the chosen language into `buffer` (ANSI code page, at
// most size - 1 bytes and a terminating zero). Falls back to LoadStringA when the module has
// no string block of exactly that language. Returns the number of bytes placed.
int LoadLangString(HMODULE module, UINT id, char* buffer, int size);
