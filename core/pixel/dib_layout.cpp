// Parsing of packed bitmap headers shared by the bitmap reader and the bitmap copy.
#include "dib_layout.h"

#include <cstring>

namespace {

// Puts the bytes together lowest first, so the block needs no alignment and the processor's byte
// order does not matter.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

constexpr long long kMaxSide = 65535;
constexpr unsigned long long kMaxPixelBytes = 0x40000000ull;

}  // namespace

// Fills a local layout and copies it to *out once every check has passed, so a refusal leaves the
// caller's structure untouched. With `available` 0 the caller must make sure that the header
// itself can be read.
DibRefusal ParsePackedDib(const void* block, size_t available, PackedDibLayout* out)
{
    if (!block)
        return DibRefusal::NullBlock;
    const uint8_t* p = static_cast<const uint8_t*>(block);
    if (available != 0 && available < 4)
        return DibRefusal::ShortHeader;
    PackedDibLayout l;
    const uint32_t size = U32(p);
    long long width, height;
    if (size == 40) {
        if (available != 0 && available < 40)
            return DibRefusal::ShortHeader;
        l.headerSize = 40;
        width = int32_t(U32(p + 4));
        height = int32_t(U32(p + 8));
        l.bitCount = U16(p + 14);
        l.compression = U32(p + 16);
        l.xPelsPerMeter = int32_t(U32(p + 24));
        l.yPelsPerMeter = int32_t(U32(p + 28));
        l.entrySize = 4;
    } else if (size == 12) {
        if (available != 0 && available < 12)
            return DibRefusal::ShortHeader;
        l.headerSize = 12;
        width = U16(p + 4);
        height = U16(p + 6);
        l.bitCount = U16(p + 10);
        l.entrySize = 3;
    } else {
        return DibRefusal::UnknownHeader;
    }
    if (l.compression != 0)
        return DibRefusal::Compressed;
    // The size check below does not catch a negative height; without this test it would turn into
    // a huge unsigned number in the product with the stride.
    if (height < 0)
        return DibRefusal::TopDown;
    if (width <= 0 || height == 0 || width > kMaxSide || height > kMaxSide || l.bitCount == 0 || l.bitCount > 32)
        return DibRefusal::BadSize;
    l.width = int(width);
    l.height = int(height);

    const unsigned long long full = l.bitCount <= 8 ? (1ull << l.bitCount) : 0;
    unsigned long long entries = full;
    if (l.headerSize == 40) {
        const unsigned long long used = U32(p + 32);
        const unsigned long long limit = l.bitCount < 32 ? (1ull << l.bitCount) : (1ull << 32);
        if (used > limit)
            return DibRefusal::BadTable;
        if (used >= 1)
            entries = used;   // the table may be shorter than the depth allows (or, above 8 bits, present at all)
    }
    // At 32 bits the limit above lets through counts that the int tableEntries could not hold;
    // this cap stops them.
    if (entries > (1u << 24))
        return DibRefusal::BadTable;
    l.tableEntries = int(entries);
    l.tableOffset = size_t(l.headerSize);
    // Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // gives 4 units, so 16 bytes.
    l.stride = size_t((static_cast<unsigned long long>(l.width) * l.bitCount + 31) / 32 * 4);
    // Two sides within the limit can still need about 17 GB at 32 bits, so the product is formed
    // in 64 bits and capped before it becomes a size_t.
    const unsigned long long pixelBytes = static_cast<unsigned long long>(l.stride) * l.height;
    if (pixelBytes > kMaxPixelBytes)
        return DibRefusal::BadSize;
    l.pixelOffset = l.tableOffset + size_t(entries) * size_t(l.entrySize);
    l.totalSize = l.pixelOffset + size_t(pixelBytes);
    if (available != 0 && available < l.totalSize)
        return DibRefusal::ShortBlock;
    *out = l;
    return DibRefusal::None;
}

// Unlike ParsePackedDib it refuses nothing: a null block or one under 4 bytes gives 0, and a
// header cut short gives an offset held to the block's size. A 40-byte header with 8 bits and no
// used count gives 40 + 256 * 4 = 1064.
size_t PackedDibRowsOffset(const void* block, size_t available)
{
    const uint8_t* p = static_cast<const uint8_t*>(block);
    if (!p || available < 4)
        return 0;
    const uint32_t header = U32(p);
    unsigned long long offset = header, entries = 0, entrySize = 4;
    if (header == 12 && available >= 12) {
        const unsigned bits = U16(p + 10);
        entries = bits <= 8 ? 1ull << bits : 0;
        entrySize = 3;
    } else if (header >= 40 && available >= 40) {
        const unsigned bits = U16(p + 14);
        const uint32_t compression = U32(p + 16), used = U32(p + 32);
        // Larger headers get no extra bytes for masks. A 40-byte header with 16 bits, compression
        // 3 and no used count gives 40 + 12 = 52.
        if (header == 40)
            offset += compression == 3 ? 12 : compression == 6 ? 16 : 0;
        entries = used ? used : bits <= 8 ? 1ull << bits : 0;
    }
    offset += entries * entrySize;
    return offset < available ? size_t(offset) : available;
}
