// Tile movers of the filter engine: image rows to module tiles and back, mask rows to
// mask tiles.
#include "tiles.h"

#include "pixel/view.h"

#include <tmmintrin.h>

#include <algorithm>
#include <cstring>

namespace pi {
namespace {

// ceil(a / b) for b > 0 and any a.
int CeilDiv(int64_t a, int b)
{
    // Integer division drops the fraction towards zero, which already rounds a negative quotient
    // up; only the other case needs b - 1 added. 7 / 3 becomes 9 / 3 = 3, and -7 / 3 becomes -(7 /
    // 3) = -2. The 64-bit parameter keeps the sum from overflowing.
    return int(a >= 0 ? (a + b - 1) / b : -((-a) / b));
}

// Five pixels per byte shuffle; each step reads and writes 16 bytes, so it stops while a
// sixth pixel is left for the tail.
__attribute__((target("ssse3"))) int SwapTriplesShuffle(const uint8_t* src, uint8_t* dst, int count)
{
    // The last index leaves byte 15, the first byte of the sixth pixel, unswapped. That is
    // harmless because the next step, or the loops in SwapTriples, write that pixel again.
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    int i = 0;
    // Five pixels are 15 bytes but 16 are touched, so a sixth must exist. For 11 pixels the steps
    // start at 0 and 5 and the result is 10, leaving one pixel to the caller.
    for (; i + 6 <= count; i += 5, src += 15, dst += 15)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), order));
    return i;
}

bool HaveShuffle()
{
    // The processor is asked once and the answer kept. The init call has to come before the query,
    // hence the comma expression.
    static const bool have = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3"));
    return have;
}

// Reverses the byte order of each three-byte pixel (blue-green-red <-> red-green-blue):
// by byte shuffles where the processor has them, else four pixels at a time as three
// 32-bit words.
void SwapTriples(const uint8_t* src, uint8_t* dst, int count)
{
    int i = 0;
    if (HaveShuffle()) {
        // The index carries on through the later loops. For 12 pixels the shuffle does 10, the
        // pointers move on 30 bytes, and the last loop does the remaining 2.
        i = SwapTriplesShuffle(src, dst, count);
        src += size_t(i) * 3;
        dst += size_t(i) * 3;
    }
    for (; i + 4 <= count; i += 4, src += 12, dst += 12) {
        uint32_t w0, w1, w2;
        memcpy(&w0, src, 4);
        memcpy(&w1, src + 4, 4);
        memcpy(&w2, src + 8, 4);
        // Lowest byte first, the input words hold B0 G0 R0 B1, G1 R1 B2 G2 and R2 B3 G3 R3. The
        // output words are R0 G0 B0 R1, G1 B1 R2 G2 and B2 R3 G3 B3.
        const uint32_t o0 = ((w0 >> 16) & 0xFF) | (w0 & 0xFF00) | ((w0 & 0xFF) << 16) | (((w1 >> 8) & 0xFF) << 24);
        const uint32_t o1 = (w1 & 0xFF) | ((w0 >> 24) << 8) | ((w2 & 0xFF) << 16) | (w1 & 0xFF000000u);
        const uint32_t o2 = ((w1 >> 16) & 0xFF) | ((w2 >> 24) << 8) | (((w2 >> 16) & 0xFF) << 16) | (((w2 >> 8) & 0xFF) << 24);
        memcpy(dst, &o0, 4);
        memcpy(dst + 4, &o1, 4);
        memcpy(dst + 8, &o2, 4);
    }
    for (; i < count; ++i, src += 3, dst += 3) {
        const uint8_t b = src[0];
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = b;
    }
}

// Copies `count` sampled pixels of one image row into a tile row.
void SampleRow(const uint8_t* src, int count, int step, int bpp, int lo, int hi, uint8_t* dst)
{
    // Grey pixels have a single byte, so the channel range is ignored.
    if (bpp == 1) {
        if (step == 1) {
            memcpy(dst, src, size_t(count));
        } else {
            for (int i = 0; i < count; ++i)
                dst[i] = src[size_t(i) * step];
        }
        return;
    }
    const size_t stride = size_t(step) * 3;
    if (lo == 0 && hi == 2 && step == 1) {
        SwapTriples(src, dst, count);
        return;
    }
    if (lo == 0 && hi == 2) {
        for (int i = 0; i < count; ++i, src += stride, dst += 3) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
        return;
    }
    // The tile pixel is as wide as the asked range, even where that range leaves 0..2. With lo = 2
    // and hi = 3 byte 0 gets channel 2 from src[0], and byte 1 keeps its zero.
    const int planes = hi - lo + 1;
    for (int i = 0; i < count; ++i, src += stride, dst += planes)
        for (int c = lo; c <= hi; ++c)
            if (c >= 0 && c <= 2)
                dst[c - lo] = src[2 - c];
}

}  // namespace

int64_t TileRowBytes(const ImageShape& img, const TileRect& r, int lo, int hi)
{
    // Widened before subtracting, so far-apart edges cannot overflow an int.
    int64_t w = int64_t(r.right) - r.left;
    if (w <= 0)
        return 0;
    if (img.bytesPerPixel == 1)
        return w;
    if (hi < lo)
        return 0;
    return w * (int64_t(hi) - lo + 1);
}

void FetchTile(const ImageShape& img, const TileRect& r, int lo, int hi, int step, uint8_t* tile,
               int64_t rowBytes, const RowSource& rows)
{
    if (step < 1)
        step = 1;
    // Size of the sampled image, rounded up so that a partial last step still counts: width 10
    // with step 4 gives columns 0, 1 and 2, read from pixels 0, 4 and 8.
    const int sw = CeilDiv(img.width, step), sh = CeilDiv(img.height, step);
    const int x0 = std::max(r.left, 0), x1 = std::min(r.right, sw);
    const int y0 = std::max(r.top, 0), y1 = std::min(r.bottom, sh);
    if (x0 >= x1 || y0 >= y1)
        return;
    const int planes = img.bytesPerPixel == 1 ? 1 : hi - lo + 1;
    for (int y = y0; y < y1; ++y) {
        // With height 10 and step 4 the tile rows 0, 1 and 2 read image rows 6, 2 and, after the
        // cut from -2, 0.
        const int row = std::max(0, img.height - (y + 1) * step);
        const uint8_t* src = rows(row);
        // A row the source cannot give is skipped and stays zero in the tile; FetchMaskTile treats
        // the same case as a failure.
        if (!src)
            continue;
        // Offsets count from the uncut corner of r, so cut tiles keep their pixels in place. With
        // r.left = -2 and three planes the first image pixel lands at byte 6.
        uint8_t* dst = tile + (y - r.top) * rowBytes + int64_t(x0 - r.left) * planes;
        SampleRow(src + size_t(x0) * step * img.bytesPerPixel, x1 - x0, step, img.bytesPerPixel, lo, hi, dst);
    }
}

void StoreTile(const ImageShape& img, const TileRect& r, int lo, int hi, const uint8_t* tile, int64_t rowBytes,
               uint8_t* work, const RowSink& sink)
{
    const int x0 = std::max(r.left, 0), x1 = std::min(r.right, img.width);
    const int y0 = std::max(r.top, 0), y1 = std::min(r.bottom, img.height);
    if (x0 >= x1 || y0 >= y1)
        return;
    const int count = x1 - x0;
    if (img.bytesPerPixel == 1) {
        for (int y = y0; y < y1; ++y) {
            const uint8_t* src = tile + (y - r.top) * rowBytes + (x0 - r.left);
            // The sink is handed the work row, not memory of the module's tile.
            memcpy(work, src, size_t(count));
            sink(img.height - 1 - y, x0, count, work, 0, 0);
        }
        return;
    }
    // Only real channels are written back, but the tile's pixel stride below still comes from the
    // uncut range, as that is how the tile was laid out.
    const int clo = std::max(lo, 0), chi = std::min(hi, 2);
    if (clo > chi)
        return;
    const int planes = hi - lo + 1;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* src = tile + (y - r.top) * rowBytes + int64_t(x0 - r.left) * planes;
        uint8_t* dst = work;
        if (lo == 0 && hi == 2) {
            SwapTriples(src, dst, count);
        } else {
            // For a partial range the other bytes of each work pixel are not set, so the sink must
            // use only the channels clo..chi it is given.
            for (int i = 0; i < count; ++i, src += planes, dst += 3)
                for (int c = clo; c <= chi; ++c)
                    dst[2 - c] = src[c - lo];
        }
        sink(img.height - 1 - y, x0, count, work, clo, chi);
    }
}

bool FetchMaskTile(const MaskPlace& m, const TileRect& r, int step, uint8_t* tile, const RowSource& rows)
{
    if (step < 1)
        step = 1;
    // The mask's rectangle on the image, rows counted from the top.
    const int mLeft = m.originX, mRight = m.originX + m.width;
    // The origin counts from the bottom, so it is turned over: image height 100, origin y 20 and
    // mask height 30 give rows 50 up to, but not including, 80.
    const int mBottom = m.imageHeight - m.originY, mTop = mBottom - m.height;
    const int64_t rowBytes = int64_t(r.right) - r.left;
    // Tile columns whose sampled pixel (left + c) * step lies inside the mask.
    const int c0 = std::max(0, CeilDiv(mLeft, step) - r.left);
    const int c1 = std::min(r.right - r.left, CeilDiv(mRight, step) - r.left);
    // No overlap is a success, since the zeroed tile is already the right answer.
    if (c0 >= c1)
        return true;
    for (int y = 0; y < r.bottom - r.top; ++y) {
        // The row from the top that FetchTile reads as height - (y + 1) * step from the bottom, so
        // mask and image tiles line up. With step 4 the first tile row samples row 3.
        const int64_t imageY = (int64_t(r.top) + y + 1) * step - 1;
        if (imageY < mTop || imageY >= mBottom)
            continue;
        // Mask rows are bottom-up too: with mBottom = 80, image row 79 is mask row 0.
        const uint8_t* src = rows(int(mBottom - 1 - imageY));
        if (!src)
            return false;
        uint8_t* dst = tile + y * rowBytes;
        // Not negative, because c0 was rounded up. With origin x 5, step 4 and r.left 0, c0 is 2
        // and the first mask pixel is 8 - 5 = 3.
        const int firstX = (r.left + c0) * step - m.originX;
        if (m.oneBit) {
            for (int c = c0, x = firstX; c < c1; ++c, x += step)
                dst[c] = pixel::SampleAt<1>(src, x) ? 255 : 0;
        } else if (step == 1) {
            memcpy(dst + c0, src + firstX, size_t(c1 - c0));
        } else {
            for (int c = c0, x = firstX; c < c1; ++c, x += step)
                dst[c] = src[x];
        }
    }
    return true;
}

}  // namespace pi
