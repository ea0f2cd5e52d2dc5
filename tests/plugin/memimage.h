// An image held in memory that serves as source, mask supplier and result receiver of a
// filter run, and counts what the host asks of it.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "plugin.h"

// Holds its pixels in one block of bottom-up rows, each padded to four bytes, and plays both ends
// of a run. The host reads through the nested supplier, which points back to this image, and
// writes through PutRowPart or a row pointer. Test code uses coordinates counted from the top,
// which are turned into stored rows on access. Row pointers lead straight into the vector, so a
// Reset or an assignment can leave earlier ones dangling. Interface calls answer 0 for success and
// 1 for refusal.
class MemImage : public CAbstractReadWA_Ex {
public:
    MemImage(int kind, int width, int height) { Reset(kind, width, height); }
    // Copies take the pixels; each image keeps a supplier of its own.
    MemImage(const MemImage& o) : CAbstractReadWA_Ex(o) { *this = o; }
    // Takes over size, kind and pixels only. The counters, refuseRowPointers and the supplier stay
    // those of the target; a copied supplier would read from the other image.
    MemImage& operator=(const MemImage& o)
    {
        kind_ = o.kind_;
        width_ = o.width_;
        height_ = o.height_;
        stride_ = o.stride_;
        bytes_ = o.bytes_;
        return *this;
    }

    // Discards the old pixels and starts with zeros, but leaves the call counters and
    // refuseRowPointers as they were.
    void Reset(int kind, int width, int height)
    {
        kind_ = kind;
        width_ = width;
        height_ = height;
        int bits = kind == 16 ? 24 : kind == 1 ? 1 : kind == 2 ? 4 : 8;
        // Rounds the row up to whole 32-bit units: 7 RGB pixels are 168 bits, which gives 6 units
        // or 24 bytes, 21 of them used.
        stride_ = (width * bits + 31) / 32 * 4;
        bytes_.assign(size_t(stride_) * height, 0);
    }
    int kind() const { return kind_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }
    // Row counted bottom-up.
    uint8_t* row(int r) { return bytes_.data() + size_t(r) * stride_; }
    const uint8_t* row(int r) const { return bytes_.data() + size_t(r) * stride_; }
    // Pixel x of the row y counted from the top (grey: the byte; RGB: 0xRRGGBB).
    uint32_t At(int x, int y) const
    {
        // Turns the row counted from the top into the stored one: with height 5, y = 0 is row 4.
        const uint8_t* p = row(height_ - 1 - y);
        // The bytes lie in the order blue, green, red, so red comes from offset 2.
        if (kind_ == 16)
            return (uint32_t(p[x * 3 + 2]) << 16) | (uint32_t(p[x * 3 + 1]) << 8) | p[x * 3];
        return p[x];
    }
    // Takes a plain function pointer, so a lambda passed here cannot capture anything. Grey images
    // keep just the low byte of the value, and row padding is not written.
    void Fill(uint32_t (*f)(int x, int y))
    {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                uint8_t* p = row(height_ - 1 - y);
                uint32_t v = f(x, y);
                if (kind_ == 16) {
                    p[x * 3] = uint8_t(v);
                    p[x * 3 + 1] = uint8_t(v >> 8);
                    p[x * 3 + 2] = uint8_t(v >> 16);
                } else {
                    p[x] = uint8_t(v);
                }
            }
    }
    bool SamePixels(const MemImage& o) const
    {
        if (o.width_ != width_ || o.height_ != height_ || o.kind_ != kind_)
            return false;
        // Leaves the padding out of the comparison, so images that differ only there still count
        // as equal.
        const int used = kind_ == 16 ? width_ * 3 : width_;
        for (int r = 0; r < height_; ++r)
            if (memcmp(row(r), o.row(r), size_t(used)) != 0)
                return false;
        return true;
    }

    // What the host did.
    std::map<int, int> putsPerRow;
    // Counts the accepted set-up calls, which change nothing in the image. SetPalette refuses and
    // is not counted.
    int setCalls = 0;
    // Makes GetRowPointer fail for both supplier and receiver, which leaves CopyRow for reading
    // and PutRowPart for writing.
    bool refuseRowPointers = false;

    // ---- supplier ----
    struct Supplier : CAbstractWriteWA_Ex {
        // Not owned: the supplier is a member of the image it points to and lives exactly as long.
        MemImage* img;
        explicit Supplier(MemImage* i) : img(i) {}
        int GetImageCount(int* c) override { *c = 1; return 0; }
        int GetPartCount(int, int* c) override { *c = 1; return 0; }
        int GetSize(int, int, int* w, int* h) override { *w = img->width_; *h = img->height_; return 0; }
        int GetKind(int, int, int* k) override { *k = img->kind_; return 0; }
        int GetPalette(int, int, RGBQUAD*) override { return 1; }
        int GetResolution(int, int, int* x, int* y) override { *x = *y = 72; return 0; }
        // Copies the full stride with its padding, so the target needs room for that and not just
        // for the visible pixels.
        int CopyRow(int, int, int r, BYTE* out) override
        {
            if (r < 0 || r >= img->height_)
                return 1;
            memcpy(out, img->row(r), size_t(img->stride_));
            return 0;
        }
        int GetRowPointer(int image, int part, int r, BYTE** out) override
        {
            if (image != 1 || part != 1 || r < 0 || r >= img->height_ || img->refuseRowPointers)
                return 1;
            *out = img->row(r);
            return 0;
        }
    };
    Supplier* supplier() { return &supplier_; }

    // ---- receiver ----
    int SetImageCount(int) override { ++setCalls; return 0; }
    int SetPartCount(int, int) override { ++setCalls; return 0; }
    int SetSize(int, int, int, int) override { ++setCalls; return 0; }
    int SetKind(int, int, int) override { ++setCalls; return 0; }
    int SetPalette(int, int, const RGBQUAD*, int) override { return 1; }
    int SetResolution(int, int, int, int) override { ++setCalls; return 0; }
    // Whole rows are refused, so results have to arrive through PutRowPart or a row pointer.
    int PutRow(int, int, int, const BYTE*) override { return 1; }
    int PutRowPart(int image, int part, int first, int r, const BYTE* bytes, int count, short lo, short hi) override
    {
        // Image and part count from 1. With width 7, first 4 and count 3 just fit, while count 4
        // is refused and not counted.
        if (image != 1 || part != 1 || r < 0 || r >= height_ || first < 0 || first + count > width_)
            return 1;
        ++putsPerRow[r];
        uint8_t* p = row(r);
        if (kind_ == 16 && lo == 0 && hi == 2) {
            memcpy(p + first * 3, bytes, size_t(count) * 3);
        } else if (kind_ == 16) {
            // Writes only planes lo to hi and keeps the others. Plane 0 is red and lies at offset
            // 2, so lo = hi = 0 changes the third byte of each pixel; the incoming bytes are laid
            // out the same way.
            for (int i = 0; i < count; ++i)
                for (int c = lo; c <= hi; ++c)
                    p[(first + i) * 3 + 2 - c] = bytes[i * 3 + 2 - c];
        } else {
            memcpy(p + first, bytes, size_t(count));
        }
        return 0;
    }
    // Rows written through this pointer do not appear in putsPerRow.
    int GetRowPointer(int image, int part, int r, BYTE** out) override
    {
        if (image != 1 || part != 1 || r < 0 || r >= height_ || refuseRowPointers)
            return 1;
        *out = row(r);
        return 0;
    }

private:
    int kind_ = 0, width_ = 0, height_ = 0, stride_ = 0;
    std::vector<uint8_t> bytes_;
    // Neither constructor names this member, so a copied image also gets a supplier that points to
    // itself.
    Supplier supplier_{this};
};
