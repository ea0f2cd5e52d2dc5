// Pixel access to an image: a WAPIX built inside a zero-filled block of global memory, as
// the tools hand accessors to each other, and the row read that turns a failed access into
// "no row".
#pragma once

#include "qdwa.h"
#include "win/owner.h"

namespace win {

// A new accessor (mode 0 read, 1 write) in its own block; null when the block cannot be had
// or the accessor cannot be made.
WAPIX* NewPixelAccess(WA* image, int mode) noexcept;
// Destroys the accessor and frees its block; null is ignored.
void FreePixelAccess(WAPIX* access) noexcept;
// The row's bytes (rows bottom-up); null without an accessor or for a failed access.
BYTE* SafeGetRow(int row, WAPIX* access) noexcept;

struct FreeAccess {
    void operator()(WAPIX* access) const noexcept { FreePixelAccess(access); }
};

// Owns one accessor made by NewPixelAccess. Move-only.
class PixelAccess : public Owner<WAPIX*, FreeAccess> {
public:
    using Owner::Owner;
    PixelAccess(WA* image, int mode) noexcept : Owner(NewPixelAccess(image, mode)) {}
    WAPIX* operator->() const noexcept { return get(); }
};

}  // namespace win
