// Read accessors of the size, flip and clip tools: a WAPIX built inside a zero-filled
// global memory block, and a row read that turns a failing access into "no row".
#pragma once

#include "qdwa.h"

namespace toolrows {

// Null when the block cannot be had or the accessor cannot be made.
WAPIX* NewPixelAccess(WA* image, int mode);
// Destroys the accessor and frees its block; null is ignored.
void FreePixelAccess(WAPIX* access);
// The row's bytes (rows bottom-up), null for no accessor or a failed access.
BYTE* SafeGetRow(int row, WAPIX* access);

// Owns one accessor.
class PixelAccess {
public:
    PixelAccess() = default;
    PixelAccess(WA* image, int mode) : p_(NewPixelAccess(image, mode)) {}
    ~PixelAccess() { FreePixelAccess(p_); }
    PixelAccess(const PixelAccess&) = delete;
    PixelAccess& operator=(const PixelAccess&) = delete;
    WAPIX* release()
    {
        WAPIX* p = p_;
        p_ = nullptr;
        return p;
    }
    WAPIX* get() const { return p_; }
private:
    WAPIX* p_ = nullptr;
};

}  // namespace toolrows
