// An owned reference on a module: loaded to run its code, or mapped only to read its
// resources (a module already loaded in the process is then used as it is).
#pragma once

#include <windows.h>

namespace pi {

class ModuleRef {
public:
    enum class Use { Run, Resources };
    ModuleRef() = default;
    ModuleRef(const char* path, Use use)
    {
        if (use == Use::Resources && (m_module = GetModuleHandleA(path)) != nullptr)
            return;
        m_module = use == Use::Run ? LoadLibraryA(path) : LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        m_owned = m_module != nullptr;
    }
    ~ModuleRef() { Reset(); }
    ModuleRef(const ModuleRef&) = delete;
    ModuleRef& operator=(const ModuleRef&) = delete;
    ModuleRef(ModuleRef&& o) noexcept : m_module(o.m_module), m_owned(o.m_owned)
    {
        o.m_module = nullptr;
        o.m_owned = false;
    }
    ModuleRef& operator=(ModuleRef&& o) noexcept
    {
        if (this != &o) {
            Reset();
            m_module = o.m_module;
            m_owned = o.m_owned;
            o.m_module = nullptr;
            o.m_owned = false;
        }
        return *this;
    }
    void Reset()
    {
        if (m_owned)
            FreeLibrary(m_module);
        m_module = nullptr;
        m_owned = false;
    }
    HMODULE get() const { return m_module; }

private:
    HMODULE m_module = nullptr;
    bool m_owned = false;
};

}  // namespace pi
