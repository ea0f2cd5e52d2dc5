// The pixel core: one view over the rows of an image, the image kinds, and the per-kind
// reading and writing of row runs (the bit and nibble packing of the 1- and 4-bit kinds is
// written here and nowhere else). No window headers: everything that touches pixels can be
// table-tested and benchmarked without a display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pixel {

// The image library's kinds: single bits, so a set of kinds is their sum.
enum Kind : int { kBW = 1, kPal4 = 2, kPal8 = 4, kGrey = 8, kTrue = 16 };
constexpr int kAllKinds = 0x1f;

// Bits per pixel of a kind, 0 for a value that is no kind.
constexpr int BitsOfKind(int kind)
{
    return kind == kBW ? 1 : kind == kPal4 ? 4 : kind == kPal8 || kind == kGrey ? 8 : kind == kTrue ? 24 : 0;
}
constexpr bool IsKind(int kind) { return BitsOfKind(kind) != 0; }
// Kinds whose pixels are palette indices.
constexpr bool IsPaletted(int kind) { return kind == kBW || kind == kPal4 || kind == kPal8; }
// Bytes of one row, padded to four bytes as the image library and packed bitmaps store it.
constexpr size_t RowBytes(int kind, int width)
{
    return (size_t(width) * size_t(BitsOfKind(kind)) + 31) / 32 * 4;
}
// Bytes of one row unpacked to a byte per sample (three for truecolor).
constexpr size_t UnpackedBytes(int kind, int width) { return size_t(width) * (kind == kTrue ? 3 : 1); }

struct Rgb {
    uint8_t r, g, b;
};

// Rows of an image, counted bottom-up as the image library numbers them: row 0 is the
// lowest row of the picture. The view does not own the bits.
struct ImageView {
    uint8_t* bits = nullptr;  // row 0
    ptrdiff_t stride = 0;     // bytes from one row to the next one up
    int width = 0;
    int height = 0;
    int kind = 0;

    uint8_t* Row(int y) const { return bits + ptrdiff_t(y) * stride; }
    // Row `y` counted from the top of the picture.
    uint8_t* TopRow(int y) const { return Row(height - 1 - y); }
    bool empty() const { return !bits || width <= 0 || height <= 0; }
};

// A view of tightly stored rows (RowBytes apart) starting at the lowest row.
inline ImageView PackedView(uint8_t* bits, int kind, int width, int height)
{
    return ImageView{bits, ptrdiff_t(RowBytes(kind, width)), width, height, kind};
}

// ---- samples of the 1-, 4- and 8-bit kinds ---------------------------------------------
// A sample is a palette index or a grey level. The leftmost pixel of a byte is its high
// bit (1-bit) or high nibble (4-bit).

// The sample at column x of a row of Bits 1, 4 or 8 (a loop that knows its kind).
template <int Bits>
inline int SampleAt(const uint8_t* row, ptrdiff_t x)
{
    static_assert(Bits == 1 || Bits == 4 || Bits == 8, "samples are 1, 4 or 8 bits");
    if (Bits == 1)
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    if (Bits == 4)
        return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    return row[x];
}
// Sets the sample at column x; the other pixels of the byte keep their bits. Values are
// cut to the bits of the pixel.
template <int Bits>
inline void SetSampleAt(uint8_t* row, ptrdiff_t x, int v)
{
    static_assert(Bits == 1 || Bits == 4 || Bits == 8, "samples are 1, 4 or 8 bits");
    if (Bits == 1) {
        const uint8_t bit = uint8_t(0x80u >> (x & 7));
        row[x >> 3] = uint8_t((v & 1) ? row[x >> 3] | bit : row[x >> 3] & ~bit);
    } else if (Bits == 4) {
        row[x >> 1] = uint8_t((x & 1) ? (row[x >> 1] & 0xF0) | (v & 0x0F) : (row[x >> 1] & 0x0F) | ((v & 0x0F) << 4));
    } else {
        row[x] = uint8_t(v);
    }
}
// The same for a pixel size known only at run time.
inline int GetSample(const uint8_t* row, int bits, ptrdiff_t x)
{
    return bits == 1 ? SampleAt<1>(row, x) : bits == 4 ? SampleAt<4>(row, x) : SampleAt<8>(row, x);
}
inline void SetSample(uint8_t* row, int bits, ptrdiff_t x, int v)
{
    if (bits == 1)
        SetSampleAt<1>(row, x, v);
    else if (bits == 4)
        SetSampleAt<4>(row, x, v);
    else
        SetSampleAt<8>(row, x, v);
}

// Calls sink(i, sample) for the n samples from column x, i counting from 0. One switch
// per run; the loop inside walks bytes, not pixel addresses.
template <class Sink>
inline void ReadSamples(const uint8_t* row, int bits, ptrdiff_t x, int n, Sink&& sink)
{
    if (n <= 0)
        return;
    switch (bits) {
    case 1: {
        const uint8_t* p = row + (x >> 3);
        int shift = 7 - int(x & 7);
        unsigned byte = *p;
        for (int i = 0;;) {
            sink(i, int((byte >> shift) & 1));
            if (++i == n)
                break;
            if (--shift < 0) {
                shift = 7;
                byte = *++p;
            }
        }
        break;
    }
    case 4: {
        const uint8_t* p = row + (x >> 1);
        bool low = (x & 1) != 0;
        for (int i = 0; i < n; ++i) {
            sink(i, low ? *p++ & 0x0F : *p >> 4);
            low = !low;
        }
        break;
    }
    default: {
        const uint8_t* p = row + x;
        for (int i = 0; i < n; ++i)
            sink(i, int(p[i]));
        break;
    }
    }
}

// Writes the n samples source(i) (i from 0) from column x; bits of the row outside the
// run stay as they were.
template <class Source>
inline void WriteSamples(uint8_t* row, int bits, ptrdiff_t x, int n, Source&& source)
{
    if (n <= 0)
        return;
    switch (bits) {
    case 1: {
        uint8_t* p = row + (x >> 3);
        int shift = 7 - int(x & 7);
        for (int i = 0; i < n; ++i) {
            const unsigned bit = 1u << shift;
            *p = uint8_t((source(i) & 1) ? *p | bit : *p & ~bit);
            if (--shift < 0) {
                shift = 7;
                ++p;
            }
        }
        break;
    }
    case 4: {
        uint8_t* p = row + (x >> 1);
        bool low = (x & 1) != 0;
        for (int i = 0; i < n; ++i) {
            const int v = source(i) & 0x0F;
            if (low) {
                *p = uint8_t((*p & 0xF0) | v);
                ++p;
            } else {
                *p = uint8_t((*p & 0x0F) | (v << 4));
            }
            low = !low;
        }
        break;
    }
    default: {
        uint8_t* p = row + x;
        for (int i = 0; i < n; ++i)
            p[i] = uint8_t(source(i));
        break;
    }
    }
}

// ---- runs of a row, by kind -------------------------------------------------------------

// n pixels from column x of a row of the kind into out, one byte per sample (truecolor:
// three bytes per pixel, blue, green, red as stored).
void UnpackRow(int kind, const uint8_t* row, ptrdiff_t x, int n, uint8_t* out);
// n pixels from `in` (one byte per sample, as UnpackRow gives them) into the row from
// column x; bits of the row outside the run stay as they were.
void PackRow(int kind, const uint8_t* in, int n, uint8_t* row, ptrdiff_t x);
// Copies n pixels from column srcX of `src` to column dstX of `dst` (rows of one kind);
// bits of `dst` outside the run stay as they were. The rows may overlap only when they
// are the same row with dstX == srcX or byte-sized pixels.
void CopyRun(int kind, uint8_t* dst, ptrdiff_t dstX, const uint8_t* src, ptrdiff_t srcX, int n);

// n pixels from column x as colours: truecolor rows hold blue, green, red; the other
// kinds are looked up in `palette` (256 entries; grey images pass their grey ramp).
void RowToRgb(int kind, const uint8_t* row, ptrdiff_t x, int n, const Rgb* palette, Rgb* out);
// The same as blue-green-red byte triples.
void RowToBgr(int kind, const uint8_t* row, ptrdiff_t x, int n, const Rgb* palette, uint8_t* bgr);

// Luminance 0..255 of a colour (integer weights 77, 150, 29 of 256).
inline uint8_t Luma(Rgb c) { return uint8_t((c.r * 77 + c.g * 150 + c.b * 29) >> 8); }

// Writes n colours into the row from column x: truecolor as blue, green, red; grey rows
// take the luminance; paletted rows the index index(colour) gives.
template <class IndexOf>
inline void RgbToRow(int kind, const Rgb* in, int n, uint8_t* row, ptrdiff_t x, IndexOf&& index)
{
    if (kind == kTrue) {
        uint8_t* p = row + x * 3;
        for (int i = 0; i < n; ++i, p += 3) {
            p[0] = in[i].b;
            p[1] = in[i].g;
            p[2] = in[i].r;
        }
    } else if (kind == kGrey) {
        uint8_t* p = row + x;
        for (int i = 0; i < n; ++i)
            p[i] = Luma(in[i]);
    } else {
        WriteSamples(row, BitsOfKind(kind), x, n, [&](int i) { return int(index(in[i])); });
    }
}

// ---- single pixels ----------------------------------------------------------------------
// A pixel value: the sample of the 1-, 4- and 8-bit kinds; red | green << 8 | blue << 16
// for truecolor. Coordinates are not checked.

inline uint32_t GetPixel(int kind, const uint8_t* row, ptrdiff_t x)
{
    if (kind == kTrue) {
        const uint8_t* p = row + x * 3;
        return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
    }
    return uint32_t(GetSample(row, BitsOfKind(kind), x));
}
inline void SetPixel(int kind, uint8_t* row, ptrdiff_t x, uint32_t v)
{
    if (kind == kTrue) {
        uint8_t* p = row + x * 3;
        p[0] = uint8_t(v >> 16);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v);
        return;
    }
    SetSample(row, BitsOfKind(kind), x, int(v));
}
inline uint32_t GetPixel(const ImageView& v, int x, int y) { return GetPixel(v.kind, v.Row(y), x); }
inline void SetPixel(const ImageView& v, int x, int y, uint32_t value) { SetPixel(v.kind, v.Row(y), x, value); }

}  // namespace pixel
