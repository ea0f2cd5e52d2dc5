// Row runs of the five kinds: unpacking, packing, copying and colour lookup.
#include "view.h"

#ifdef _WINDOWS_
#error "the pixel core stays free of window headers"
#endif

namespace pixel {

// Gives one byte a pixel, or three for kTrue. x counts pixels, not bytes, so a run of a packed
// kind may start inside a byte.
void UnpackRow(int kind, const uint8_t* row, ptrdiff_t x, int n, uint8_t* out)
{
    // A negative n would become a huge size_t in the memcpy calls below.
    if (n <= 0)
        return;
    switch (kind) {
    case kBW:
    case kPal4:
        ReadSamples(row, BitsOfKind(kind), x, n, [out](int i, int v) { out[i] = uint8_t(v); });
        break;
    case kTrue: std::memcpy(out, row + x * 3, size_t(n) * 3); break;
    default: std::memcpy(out, row + x, size_t(n)); break;
    }
}

// The reverse of UnpackRow: `in` has the layout which that function writes, and x again counts
// pixels of the row.
void PackRow(int kind, const uint8_t* in, int n, uint8_t* row, ptrdiff_t x)
{
    if (n <= 0)
        return;
    switch (kind) {
    case kBW:
    case kPal4:
        WriteSamples(row, BitsOfKind(kind), x, n, [in](int i) { return int(in[i]); });
        break;
    case kTrue: std::memcpy(row + x * 3, in, size_t(n) * 3); break;
    default: std::memcpy(row + x, in, size_t(n)); break;
    }
}

void CopyRun(int kind, uint8_t* dst, ptrdiff_t dstX, const uint8_t* src, ptrdiff_t srcX, int n)
{
    if (n <= 0)
        return;
    const int bits = BitsOfKind(kind);
    if (bits >= 8) {
        const size_t bytes = size_t(bits / 8);
        // memmove lets the two runs overlap, as when pixels shift within one row.
        std::memmove(dst + dstX * ptrdiff_t(bytes), src + srcX * ptrdiff_t(bytes), size_t(n) * bytes);
        return;
    }
    const int perByte = 8 / bits;
    // At 8 pixels a byte, dstX 3 and srcX 11 share phase 3. A run of 20 then splits into a head of
    // 5, one whole byte and a tail of 7.
    if (dstX % perByte == srcX % perByte) {
        // Same phase: the edge pixels one by one, whole bytes between them.
        int head = int((perByte - dstX % perByte) % perByte);
        if (head > n)
            head = n;
        WriteSamples(dst, bits, dstX, head, [&](int i) { return GetSample(src, bits, srcX + i); });
        dstX += head, srcX += head, n -= head;
        const int whole = n / perByte;
        std::memmove(dst + dstX / perByte, src + srcX / perByte, size_t(whole));
        dstX += ptrdiff_t(whole) * perByte, srcX += ptrdiff_t(whole) * perByte, n -= whole * perByte;
    }
    // Writes the tail after a same-phase copy, or the whole run when the phases differ and no byte
    // can be moved as it stands. The lambda captures srcX by reference, so it reads from the
    // advanced position.
    WriteSamples(dst, bits, dstX, n, [&](int i) { return GetSample(src, bits, srcX + i); });
}

// For kTrue the palette is not touched and may be null. For the other kinds it needs an entry for
// every sample value in the run, as no index is checked.
void RowToRgb(int kind, const uint8_t* row, ptrdiff_t x, int n, const Rgb* palette, Rgb* out)
{
    if (kind == kTrue) {
        const uint8_t* p = row + x * 3;
        for (int i = 0; i < n; ++i, p += 3)
            out[i] = Rgb{p[2], p[1], p[0]};
        return;
    }
    ReadSamples(row, BitsOfKind(kind), x, n, [=](int i, int v) { out[i] = palette[v]; });
}

void RowToBgr(int kind, const uint8_t* row, ptrdiff_t x, int n, const Rgb* palette, uint8_t* bgr)
{
    if (kind == kTrue) {
        // Keeps a negative n from reaching memcpy as a huge size; the loop in RowToRgb needs no
        // such test.
        if (n > 0)
            std::memcpy(bgr, row + x * 3, size_t(n) * 3);
        return;
    }
    ReadSamples(row, BitsOfKind(kind), x, n, [=](int i, int v) {
        const Rgb& c = palette[v];
        uint8_t* d = bgr + size_t(i) * 3;
        d[0] = c.b, d[1] = c.g, d[2] = c.r;
    });
}

}  // namespace pixel
