// Accessors in global memory.
#include "pixel_access.h"

#include <new>

namespace win {

WAPIX* NewPixelAccess(WA* image, int mode) noexcept
{
    if (!image)
        return nullptr;
    HGLOBAL block = GlobalAlloc(GPTR, sizeof(WAPIX));
    if (!block)
        return nullptr;
    try {
        // Placement new leaves the block allocated when the constructor throws, so the handler has
        // to free it.
        return new (static_cast<void*>(block)) WAPIX(image, mode);
    } catch (...) {
        GlobalFree(block);
        return nullptr;
    }
}

void FreePixelAccess(WAPIX* access) noexcept
{
    if (!access)
        return;
    access->~WAPIX();
    // The handle of a fixed block is its address, so the accessor pointer converts straight back;
    // the destructor runs first, while the memory still exists.
    GlobalFree(static_cast<HGLOBAL>(static_cast<void*>(access)));
}

BYTE* SafeGetRow(int row, WAPIX* access) noexcept
{
    if (!access)
        return nullptr;
    try {
        return access->GetAccessToRow(row);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace win
