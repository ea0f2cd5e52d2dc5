// Colour matching of the image library.
#include "nearest.h"

#include <cstring>

namespace qdwa {

// Finds the palette entry closest to a colour and keeps answers in a direct-mapped table; the
// palette is held by pointer and must stay alive and unchanged.
NearestIndex::NearestIndex(const Rgb* palette, int entries) : palette_(palette), entries_(entries)
{
    // Keys use 24 bits, so 0xFFFFFFFF matches no colour and marks an empty slot.
    memset(key_, 0xFF, sizeof key_);
    memset(value_, 0, sizeof value_);
}

uint8_t NearestIndex::operator()(Rgb c)
{
    uint32_t key = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
    uint32_t slot = (key ^ (key >> 12)) & 4095;
    if (key_[slot] == key)
        return value_[slot];
    int best = 0;
    long bestDist = 0x7FFFFFFF;
    for (int i = 0; i < entries_; ++i) {
        long dr = long(c.r) - palette_[i].r, dg = long(c.g) - palette_[i].g, db = long(c.b) - palette_[i].b;
        long d = dr * dr + dg * dg + db * db;
        if (d < bestDist) {
            bestDist = d;
            best = i;
            if (d == 0)
                break;
        }
    }
    key_[slot] = key;
    value_[slot] = uint8_t(best);
    return uint8_t(best);
}

}  // namespace qdwa
