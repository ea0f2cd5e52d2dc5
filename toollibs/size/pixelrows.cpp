// Row conversion loops, one per image kind.
#include "pixelrows.h"

namespace toolrows {

void ConvertRow(int kind, const uint8_t* row, int64_t x, int n, uint32_t* out)
{
    switch (kind) {
    case kBW: {
        const uint8_t* p = row + (x >> 3);
        int bit = int(x & 7);
        uint32_t byte = *p;
        for (int i = 0; i < n; ++i) {
            out[i] = kIndexFlag | ((byte >> (7 - bit)) & 1);
            // The next byte is loaded when another pixel still needs it, so a run that ends on a
            // byte boundary does not read past the row. With x = 6 and n = 2, bits 1 and 0 of the
            // first byte are used and the second stays untouched.
            if (++bit == 8 && i + 1 < n) {
                bit = 0;
                byte = *++p;
            }
        }
        break;
    }
    case kPal4:
        for (int i = 0; i < n; ++i) {
            int64_t c = x + i;
            // The even column sits in the high half: column 5 is the low half of byte 2.
            out[i] = kIndexFlag | uint32_t((row[c >> 1] >> ((c & 1) ? 0 : 4)) & 15);
        }
        break;
    case kTrue: {
        const uint8_t* p = row + 3 * x;
        for (int i = 0; i < n; ++i, p += 3)
            out[i] = uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
        break;
    }
    default: {
        const uint8_t* p = row + x;
        for (int i = 0; i < n; ++i)
            out[i] = kIndexFlag | p[i];
        break;
    }
    }
}

}  // namespace toolrows
