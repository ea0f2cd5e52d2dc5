// Packed bitmaps built byte by byte for the document tests.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "qdwa.h"

// Turns a plain description of a bitmap into the bytes of a packed one and places them in global
// memory. MakeDib writes header, table and rows from a DibSpec without checking that they agree,
// so contradictory blocks are as easy to make as good ones, and ToGlobal can then cut the result
// short.
struct DibSpec {
    int headerSize = 40;
    int width = 4;
    int height = 3;
    int bits = 8;
    int compression = 0;
    int xPpm = 3780;
    int yPpm = 3780;
    int clrUsed = 0;                       // 0: the full table
    std::vector<uint32_t> table;           // 0x00RRGGBB; written as stored
};

// Rounds a row up to four bytes: 9 columns at 4 bits are 36 bits, and 67 / 32 * 4 = 8.
inline size_t DibStride(int width, int bits) { return (size_t(width) * bits + 31) / 32 * 4; }

// Header, the table as given, rows filled with pattern(row, byte).
template <class Pattern>
std::vector<uint8_t> MakeDib(const DibSpec& s, Pattern pattern)
{
    std::vector<uint8_t> b;
    auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); };
    auto put16 = [&](uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
    if (s.headerSize == 40) {
        put32(40); put32(uint32_t(s.width)); put32(uint32_t(s.height)); put16(1); put16(uint16_t(s.bits));
        put32(uint32_t(s.compression)); put32(0); put32(uint32_t(s.xPpm)); put32(uint32_t(s.yPpm));
        put32(uint32_t(s.clrUsed)); put32(0);
    } else {
        // Any headerSize other than 40 ends here, where compression, resolution and clrUsed are
        // dropped.
        put32(12); put16(uint16_t(s.width)); put16(uint16_t(s.height)); put16(1); put16(uint16_t(s.bits));
    }
    for (uint32_t c : s.table) {
        b.push_back(uint8_t(c)); b.push_back(uint8_t(c >> 8)); b.push_back(uint8_t(c >> 16));
        if (s.headerSize == 40)
            b.push_back(0);
    }
    const size_t stride = DibStride(s.width, s.bits);
    // A negative height still gets its full number of rows.
    const int rows = s.height < 0 ? -s.height : s.height;
    for (int r = 0; r < rows; ++r)
        for (size_t i = 0; i < stride; ++i)
            b.push_back(pattern(r, int(i)));
    return b;
}

inline std::vector<uint32_t> GreyRamp()
{
    std::vector<uint32_t> t(256);
    for (uint32_t i = 0; i < 256; ++i)
        t[i] = i << 16 | i << 8 | i;
    return t;
}

// The caller frees the handle. A size beyond the bytes leaves the tail unset.
inline HGLOBAL ToGlobal(const std::vector<uint8_t>& bytes, size_t size = 0)
{
    if (!size)
        size = bytes.size();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
    void* p = GlobalLock(h);
    memcpy(p, bytes.data(), std::min(size, bytes.size()));
    GlobalUnlock(h);
    return h;
}
