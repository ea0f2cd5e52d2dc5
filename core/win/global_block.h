// Global memory: an owned block and a scoped lock on one.
#pragma once

#include <windows.h>

#include "win/owner.h"

namespace win {

struct FreeGlobal {
    void operator()(HGLOBAL block) const noexcept { GlobalFree(block); }
};

// Owns an HGLOBAL; frees it when it goes. Move-only.
class GlobalBlock : public Owner<HGLOBAL, FreeGlobal> {
public:
    using Owner::Owner;
    // GlobalAlloc(flags, size); empty when it cannot be had.
    GlobalBlock(UINT flags, SIZE_T size) noexcept : Owner(GlobalAlloc(flags, size)) {}
    // The address of a fixed block (GMEM_FIXED, GPTR): the handle is the address.
    void* data() const noexcept { return static_cast<void*>(get()); }
};

// Locks a block for the scope: data() is null when the lock failed (or no block).
class GlobalLockScope {
public:
    explicit GlobalLockScope(HGLOBAL block) noexcept : h_(block), p_(block ? GlobalLock(block) : nullptr) {}
    ~GlobalLockScope()
    {
        if (p_)
            GlobalUnlock(h_);
    }
    GlobalLockScope(const GlobalLockScope&) = delete;
    GlobalLockScope& operator=(const GlobalLockScope&) = delete;

    void* data() const noexcept { return p_; }
    template <class T>
    T* as() const noexcept { return static_cast<T*>(p_); }

private:
    HGLOBAL h_;
    void* p_;
};

}  // namespace win
