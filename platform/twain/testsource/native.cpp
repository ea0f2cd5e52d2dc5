// The test source's native transfer: the scripted image as a packed 24-bit
// device-independent bitmap (black and white, 8-bit grey and 8-8-8 chunky RGB are read;
// any other layout arrives black).
#include <windows.h>

#include <cstring>

#include "pixel/view.h"
#include "script.h"
#include "win/global_block.h"

namespace qdts {

// MakeNativeDib writes a bitmap header and the converted pixels into one movable global block and
// returns its handle, which the caller then owns. The rows come from Script::Rows in the script's
// own layout and are converted pixel by pixel to blue, green, red. An empty image or a failed
// allocation gives null.
HGLOBAL MakeNativeDib(const Script& s)
{
    if (s.width <= 0 || s.length <= 0)
        return nullptr;
    // Rows are padded to a multiple of 4 bytes, as the bitmap format requires: width 5 needs 15
    // bytes and takes 16.
    const int stride = (s.width * 3 + 3) & ~3;
    const size_t size = sizeof(BITMAPINFOHEADER) + size_t(stride) * s.length;
    win::GlobalBlock block(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    win::GlobalLockScope lock(block.get());
    auto* base = lock.as<BYTE>();
    if (!base)
        return nullptr;
    auto* bih = reinterpret_cast<BITMAPINFOHEADER*>(base);
    bih->biSize = sizeof *bih;
    bih->biWidth = s.width;
    bih->biHeight = s.length;
    bih->biPlanes = 1;
    bih->biBitCount = 24;
    bih->biCompression = BI_RGB;
    bih->biSizeImage = DWORD(stride) * s.length;
    // Dots per inch to dots per metre: 300 gives 11811.
    bih->biXPelsPerMeter = bih->biYPelsPerMeter = LONG(s.resolution * 10000 / 254);

    const std::vector<uint8_t> rows = s.Rows();
    const int rb = s.RowBytes();
    const bool rgb = s.pixelType == 2 && !s.planar && s.bpp == 24;
    const bool grey = s.pixelType == 1 && s.bpp == 8;
    const bool bw = s.pixelType == 0 && s.bpp == 1;
    for (int y = 0; y < s.length; ++y) {
        const uint8_t* src = &rows[size_t(y) * rb];
        // With 48 rows, script row 0 is written as row 47.
        BYTE* dst = base + sizeof *bih + size_t(s.length - 1 - y) * stride;  // bottom-up
        for (int x = 0; x < s.width; ++x) {
            uint8_t r = 0, g = 0, b = 0;
            if (rgb) {
                r = src[x * 3];
                g = src[x * 3 + 1];
                b = src[x * 3 + 2];
            } else if (grey) {
                r = g = b = src[x];
            } else if (bw) {
                r = g = b = pixel::SampleAt<1>(src, x) ? 255 : 0;
            }
            dst[x * 3] = b;
            dst[x * 3 + 1] = g;
            dst[x * 3 + 2] = r;
        }
    }
    return block.release();
}

}  // namespace qdts
