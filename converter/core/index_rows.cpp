// Rows of palette indices (see index_rows.h).
#include "index_rows.h"

#include <cstring>

namespace quillet {

void PackIndexRow(uint8_t* row, const uint8_t* indices, int kind, int count)
{
    // A negative count would become a huge size_t in the memset and memcpy below.
    if (count <= 0)
        return;
    switch (kind) {
    case pixel::kBW:
        // Rounded up to whole bytes: 10 pixels take 2 bytes, and clearing them first leaves the 6
        // unused bits 0.
        memset(row, 0, (size_t(count) + 7) / 8);
        pixel::WriteSamples(row, 1, 0, count, [&](int i) { return indices[i] != 0 ? 1 : 0; });
        break;
    case pixel::kPal4:
        memset(row, 0, (size_t(count) + 1) / 2);
        pixel::WriteSamples(row, 4, 0, count, [&](int i) { return int(indices[i]); });
        break;
    case pixel::kPal8:
        memcpy(row, indices, size_t(count));
        break;
    default:
        break;
    }
}

}  // namespace quillet
