// Layout of a packed device-independent bitmap (header, colour table, rows) as the paint
// program reads it: the one place that decides where the table and the rows lie and
// whether a block is long enough to hold them. Plain code, no windows.h.
#pragma once

#include <cstddef>
#include <cstdint>

struct PackedDibLayout {
    int headerSize = 0;      // 40 (info header) or 12 (core header)
    int width = 0;
    int height = 0;          // positive: rows bottom-up
    int bitCount = 0;
    uint32_t compression = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    int tableEntries = 0;    // entries stored in the block
    int entrySize = 0;       // 4 (info header) or 3 (core header)
    size_t tableOffset = 0;  // from the start of the block
    size_t stride = 0;       // bytes per stored row
    size_t pixelOffset = 0;
    size_t totalSize = 0;    // header + table + rows
};

// Reasons a block is refused.
enum class DibRefusal {
    None,
    NullBlock,
    ShortHeader,
    UnknownHeader,
    Compressed,
    BadSize,        // zero or negative width, zero height, or beyond the image library's limit
    TopDown,        // negative height
    BadTable,       // more colours used than the depth holds
    ShortBlock,     // shorter than header + table + rows
};

// Reads the header at `block`. `available` is the block's size in bytes, or 0 when it is
// not known (then only the header's own fields are checked). The colour table has
// biClrUsed entries when that is between 1 and 2^bits, else 2^bits for 1, 4 and 8 bits
// and none above.
DibRefusal ParsePackedDib(const void* block, size_t available, PackedDibLayout* out);

// Where the rows of a packed bitmap start, for every header size a bitmap file may carry
// (the core header, the info header and the larger ones after it): past the header, the
// colour masks that follow an info header of 40 bytes with bit fields (three, or four with
// alpha) and the colour table (biClrUsed entries, else 2^bits up to 8 bits). Never past
// `available`, the block's size: a file header made from it points into the block.
size_t PackedDibRowsOffset(const void* block, size_t available);
