// The source manager's inner pieces: the list of installed sources and the selection
// dialog, shared between the entry (dsm.cpp) and the dialog (select_dialog.cpp).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "twainproto.h"

namespace dsm {

// An owned module handle.
class Module {
public:
    Module() = default;
    explicit Module(HMODULE h) : h_(h) {}
    ~Module() { reset(); }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    Module(Module&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Module& operator=(Module&& o) noexcept
    {
        if (this != &o) {
            reset();
            h_ = o.h_;
            o.h_ = nullptr;
        }
        return *this;
    }
    void reset()
    {
        if (h_)
            FreeLibrary(h_);
        h_ = nullptr;
    }
    HMODULE get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }

private:
    HMODULE h_ = nullptr;
};

// One installed source: its module file, identity and, while open, its owner.
struct Source {
    std::string path;
    TW_IDENTITY identity{};
    Module module;               // loaded while open
    DSENTRYPROC entry = nullptr; // bound while open
    TW_UINT32 ownerApp = 0;      // application Id that has it open, 0 when closed
};

// Finds the source modules (*.ds) in the folder "twain_32" beside the manager and in its
// subfolders, asks each for its identity and numbers them.
std::vector<Source> ScanSources(HMODULE self);

// The default source's product name ("" when none was chosen yet).
std::string ReadDefaultSource();
void WriteDefaultSource(const std::string& productName);

// The selection dialog: returns the index chosen, -1 on cancel, -2 when it cannot show.
int RunSelectDialog(HMODULE self, HWND parent, const std::vector<Source>& sources, int initial);

}  // namespace dsm
