// A filter module loaded to run its code, or mapped only to read its resources (a module
// already loaded in the process is then used as it is, and not freed).
#pragma once

#include <windows.h>

#include "win/module.h"

namespace pi {

enum class ModuleUse { Run, Resources };

inline win::Module OpenModule(const char* path, ModuleUse use)
{
    if (use == ModuleUse::Resources)
        if (HMODULE loaded = GetModuleHandleA(path))
            return win::Module::Borrowed(loaded);
    return win::Module::Load(path, use == ModuleUse::Run ? 0 : LOAD_LIBRARY_AS_DATAFILE);
}

}  // namespace pi
