// Row conversion loops: one run per row through the pixel core.
#include "pixelrows.h"

namespace toolrows {

void ConvertRow(int kind, const uint8_t* row, int64_t x, int n, uint32_t* out)
{
    if (kind == pixel::kTrue) {
        const uint8_t* p = row + 3 * x;
        for (int i = 0; i < n; ++i, p += 3)
            out[i] = uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
        return;
    }
    pixel::ReadSamples(row, pixel::BitsOfKind(kind), ptrdiff_t(x), n,
                       [out](int i, int v) { out[i] = kIndexFlag | uint32_t(v); });
}

}  // namespace toolrows
