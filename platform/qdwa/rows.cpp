// Row-level pixel routines of the image library.
#include "rows.h"

#include <cstring>

namespace qdwa {

namespace {
// Copies pixel runs within packed rows and converts rows to and from colours. GetSub and PutSub
// handle pixels smaller than a byte, leftmost pixel in the highest bits, and serve both the copy
// and the conversions. A row conversion reads colours with RowToRgb and writes them with RgbToRow,
// which asks a NearestIndex for palette indexes.
inline int GetSub(const uint8_t* row, int x, int bpp)
{
    if (bpp == 1)
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
}
inline void PutSub(uint8_t* row, int x, int bpp, int v)
{
    if (bpp == 1) {
        uint8_t bit = uint8_t(0x80 >> (x & 7));
        row[x >> 3] = uint8_t(v & 1 ? row[x >> 3] | bit : row[x >> 3] & ~bit);
    } else if (x & 1) {
        row[x >> 1] = uint8_t((row[x >> 1] & 0xF0) | (v & 0x0F));
    } else {
        row[x >> 1] = uint8_t((row[x >> 1] & 0x0F) | ((v & 0x0F) << 4));
    }
}
}  // namespace

void CopyPixels(uint8_t* dst, int dstX, const uint8_t* src, int srcX, int count, int bpp)
{
    if (count <= 0)
        return;
    if (bpp >= 8) {
        int bytes = bpp / 8;
        memmove(dst + size_t(dstX) * bytes, src + size_t(srcX) * bytes, size_t(count) * bytes);
        return;
    }
    int perByte = 8 / bpp;
    // With equal phase, whole bytes can move. For 1-bit pixels with dstX 3, srcX 11 and count 20,
    // five single pixels reach dstX 8 and srcX 16, one byte moves 8 pixels, and the loop at the
    // end copies the last 7.
    if (dstX % perByte == srcX % perByte) {
        // Same phase: edge pixels one by one, whole bytes in between.
        while (count > 0 && dstX % perByte != 0) {
            PutSub(dst, dstX++, bpp, GetSub(src, srcX++, bpp));
            --count;
        }
        int whole = count / perByte;
        memmove(dst + dstX / perByte, src + srcX / perByte, size_t(whole));
        dstX += whole * perByte;
        srcX += whole * perByte;
        count -= whole * perByte;
    }
    for (int i = 0; i < count; ++i)
        PutSub(dst, dstX + i, bpp, GetSub(src, srcX + i, bpp));
}

void RowToRgb(const uint8_t* row, int x, int count, int bpp, const Rgb* palette, Rgb* out)
{
    switch (bpp) {
    case 24: {
        const uint8_t* p = row + size_t(x) * 3;
        for (int i = 0; i < count; ++i, p += 3)
            out[i] = Rgb{p[2], p[1], p[0]};
        break;
    }
    case 8:
        for (int i = 0; i < count; ++i)
            out[i] = palette[row[x + i]];
        break;
    default:
        for (int i = 0; i < count; ++i)
            out[i] = palette[GetSub(row, x + i, bpp)];
        break;
    }
}

NearestIndex::NearestIndex(const Rgb* palette, int entries) : palette_(palette), entries_(entries)
{
    // Keys use 24 bits, so 0xFFFFFFFF matches no colour and marks an empty slot.
    memset(key_, 0xFF, sizeof key_);
    memset(value_, 0, sizeof value_);
}

uint8_t NearestIndex::operator()(Rgb c)
{
    uint32_t key = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
    // Folds the upper bits into a 12-bit slot number; colours that share a slot simply replace
    // each other, since the full key is compared.
    uint32_t slot = (key ^ (key >> 12)) & 4095;
    if (key_[slot] == key)
        return value_[slot];
    int best = 0;
    long bestDist = 0x7FFFFFFF;
    for (int i = 0; i < entries_; ++i) {
        long dr = long(c.r) - palette_[i].r, dg = long(c.g) - palette_[i].g, db = long(c.b) - palette_[i].b;
        long d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the first of equally near entries.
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

// The mapper is used just for palette rows that are not grey, so it may be null for 24-bit and
// grey rows. Grey is tested before the depth and writes one byte per pixel.
void RgbToRow(const Rgb* in, int count, uint8_t* row, int x, int bpp, bool grey, NearestIndex* nearest)
{
    if (bpp == 24) {
        uint8_t* p = row + size_t(x) * 3;
        for (int i = 0; i < count; ++i, p += 3) {
            p[0] = in[i].b;
            p[1] = in[i].g;
            p[2] = in[i].r;
        }
    } else if (grey) {
        for (int i = 0; i < count; ++i)
            row[x + i] = Luma(in[i]);
    } else if (bpp == 8) {
        for (int i = 0; i < count; ++i)
            row[x + i] = (*nearest)(in[i]);
    } else {
        for (int i = 0; i < count; ++i)
            PutSub(row, x + i, bpp, (*nearest)(in[i]));
    }
}

}  // namespace qdwa
