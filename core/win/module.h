// A reference on a loaded module.
#pragma once

#include <windows.h>

namespace win {

// Frees the library it loaded when it goes; a borrowed module (one already in the process,
// used as it is) is left alone. Move-only.
class Module {
public:
    Module() = default;
    // Takes over a module the caller loaded.
    explicit Module(HMODULE adopted) noexcept : h_(adopted), owned_(adopted != nullptr) {}
    static Module Borrowed(HMODULE module) noexcept
    {
        Module m;
        m.h_ = module;
        return m;
    }
    // LoadLibraryExA(path, flags); empty when it fails.
    static Module Load(const char* path, DWORD flags = 0) noexcept
    {
        return Module(path ? LoadLibraryExA(path, nullptr, flags) : nullptr);
    }
    ~Module() { reset(); }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    Module(Module&& o) noexcept : h_(o.h_), owned_(o.owned_)
    {
        o.h_ = nullptr;
        o.owned_ = false;
    }
    Module& operator=(Module&& o) noexcept
    {
        if (this != &o) {
            reset();
            h_ = o.h_;
            owned_ = o.owned_;
            o.h_ = nullptr;
            o.owned_ = false;
        }
        return *this;
    }

    HMODULE get() const noexcept { return h_; }
    bool owned() const noexcept { return owned_; }
    explicit operator bool() const noexcept { return h_ != nullptr; }
    // Hands the module to the caller (who then frees it, when it was loaded here).
    HMODULE release() noexcept
    {
        HMODULE h = h_;
        h_ = nullptr;
        owned_ = false;
        return h;
    }
    void reset() noexcept
    {
        if (owned_ && h_)
            FreeLibrary(h_);
        h_ = nullptr;
        owned_ = false;
    }
    // Loaded or borrowed, an entry point by name.
    FARPROC Proc(const char* name) const noexcept { return h_ ? GetProcAddress(h_, name) : nullptr; }

private:
    HMODULE h_ = nullptr;
    bool owned_ = false;
};

}  // namespace win
