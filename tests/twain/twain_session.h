// Helpers of the TWAIN tests: the installed source manager and test sources (paths,
// scripts), an application identity, and a message pump that filters every message
// through a TWAIN callback the way a paint program's loops do.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "twainproto.h"

namespace twaintest {

std::string WindowsDir();
// The source manager the fixture installed in the Windows folder.
std::string ManagerPath();
// The two installed copies of the test source ('a' or 'b') and their product names.
std::string SourcePath(char which);
std::string SourceName(char which);

// Gives an installed test source its script (the source keeps it from its next open).
// The source module stays loaded while the object lives, so the manager opens the same
// module instance.
class SourceScript {
public:
    SourceScript(char which, const std::string& script);
    ~SourceScript();
    SourceScript(const SourceScript&) = delete;
    SourceScript& operator=(const SourceScript&) = delete;
    bool ok() const { return ok_; }
    // The identity of the application that opened the source last.
    TW_IDENTITY LastOrigin() const;

private:
    HMODULE module_ = nullptr;
    bool ok_ = false;
};

// The source manager loaded by its full path, with its entry.
class Manager {
public:
    Manager();
    ~Manager();
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;
    DSMENTRYPROC entry() const { return entry_; }
    TW_UINT16 operator()(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat,
                         TW_UINT16 msg, void* data) const
    {
        return entry_(origin, dest, dg, dat, msg, data);
    }
    // The condition code from DAT_STATUS (of the manager when dest is null).
    TW_UINT16 Condition(TW_IDENTITY* origin, TW_IDENTITY* dest = nullptr) const;

private:
    HMODULE module_ = nullptr;
    DSMENTRYPROC entry_ = nullptr;
};

// An application identity as a test application fills it.
TW_IDENTITY AppIdentity(const char* product);

// Writes the prefix's default source (as the selection dialog does).
void SetDefaultSource(char which);

// Pumps messages for up to `ms` milliseconds (or until `done`), handing each to `filter`
// first; a message the filter consumes is not dispatched.
void PumpFiltered(const std::function<bool(MSG&)>& filter, const std::function<bool()>& done,
                  DWORD ms = 3000);

}  // namespace twaintest
