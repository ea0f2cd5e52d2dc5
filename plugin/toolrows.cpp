// The filter tool's row loops: one run per row, the kind switched on once per row.
#include "toolrows.h"

#include <algorithm>
#include <cstring>

#include "pixel/rows.h"
#include "pixelrows.h"

#ifdef _WINDOWS_
#error "the filter tool's pixel rows stay free of window headers"
#endif

namespace pi {

// Source and row share the same three-byte pixel layout; the channels are not packed together.
// Channels outside lo..hi keep what the row had, so a row can be filled in several calls.
void PutRgbChannels(uint8_t* row, ptrdiff_t first, const uint8_t* bytes, int count, int lo, int hi)
{
    lo = std::max(lo, 0);
    hi = std::min(hi, 2);
    if (count <= 0 || lo > hi)
        return;
    uint8_t* d = row + first * 3;
    if (lo == 0 && hi == 2) {
        std::memcpy(d, bytes, size_t(count) * 3);
        return;
    }
    // Channel c is byte 2 - c: the bytes 2 - hi .. 2 - lo of each pixel.
    const int b0 = 2 - hi, b1 = 2 - lo;
    // For lo = hi = 0 both bounds are 2, so only the red byte of each pixel changes.
    for (int i = 0; i < count; ++i, d += 3, bytes += 3)
        for (int b = b0; b <= b1; ++b)
            d[b] = bytes[b];
}

void MapToView(const PreviewMap& map, const pixel::ImageView& to)
{
    if (!map.base || to.empty())
        return;
    for (int y = 0; y < to.height; ++y) {
        // The distances between rows, columns and channels come from the map, so interleaved
        // pixels (column 3, plane 1) and separate planes (column 1) go through the same loops.
        const uint8_t* src = map.base + y * map.rowBytes;
        uint8_t* dst = to.TopRow(y);
        if (to.kind == pixel::kTrue) {
            const uint8_t* red = src;
            const uint8_t* green = src + map.planeBytes;
            const uint8_t* blue = src + 2 * map.planeBytes;
            for (int x = 0; x < to.width; ++x, dst += 3) {
                const ptrdiff_t at = x * map.columnBytes;
                dst[0] = blue[at];
                dst[1] = green[at];
                dst[2] = red[at];
            }
        } else {
            for (int x = 0; x < to.width; ++x)
                dst[x] = src[x * map.columnBytes];
        }
    }
}

void InvertMask(const pixel::ImageView& mask)
{
    // The callback gets the start of the row, so the index runs from x. 0 becomes 255 and the
    // reverse; a second call restores the mask.
    pixel::ForEachRow(mask, pixel::WholeRect(mask), [](uint8_t* row, int, int x, int n) {
        for (int i = x; i < x + n; ++i)
            row[i] = uint8_t(255 - row[i]);
    });
}

void HandBackRow(int kind, const uint8_t* row, int x, int n, const uint8_t* mask, uint32_t* out)
{
    toolrows::ConvertRow(kind, row, x, n, out);
    if (!mask)
        return;
    // The mask counts from the run's start: mask[0] belongs to pixel x. The cut is at half, so 127
    // is replaced by kLeavePlace and 128 keeps its converted colour.
    for (int i = 0; i < n; ++i)
        if (mask[i] < 128)
            out[i] = kLeavePlace;
}

}  // namespace pi
