// Read accessors in global memory and the guarded row read.
#include "pixaccess.h"

namespace toolrows {

WAPIX* NewPixelAccess(WA* image, int mode)
{
    if (!image)
        return nullptr;
    // A fixed block's handle is also its address, so the accessor is built right in it and
    // FreePixelAccess can turn the pointer back into the handle.
    HGLOBAL block = GlobalAlloc(GPTR, sizeof(WAPIX));
    if (!block)
        return nullptr;
    try {
        return new (static_cast<void*>(block)) WAPIX(image, mode);
    } catch (...) {
        // The constructor threw, so there is no object to destroy, just the block to free.
        GlobalFree(block);
        return nullptr;
    }
}

void FreePixelAccess(WAPIX* access)
{
    if (!access)
        return;
    access->~WAPIX();
    GlobalFree(static_cast<HGLOBAL>(static_cast<void*>(access)));
}

BYTE* SafeGetRow(int row, WAPIX* access)
{
    if (!access)
        return nullptr;
    try {
        return access->GetAccessToRow(row);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace toolrows
