// Writing one processed row into image row bytes: the 32-bit processed-row pixels (a colour
// 0x00BBGGRR, 0x01000000 plus an index or grey level, 0xFFFFFFFF to leave the place) turned
// into the bytes of each image kind. Pure pixel code, no window headers.
#pragma once

#include <stdint.h>

#include <vector>

namespace qdapi {

const uint32_t kLeavePixel = 0xFFFFFFFFu;
const uint32_t kIndexFlag = 0x01000000u;

struct PaletteColour {
    uint8_t red, green, blue, flags;  // the layout of a platform palette entry
};

// The nearest palette entry of a colour (the first of equally near ones), exact and fast
// for rows of many colours. The colour cube is split into cells of 8 x 8 x 8 colours; each
// cell met gets a block of 512 bytes with the nearest entry of each of its colours, worked
// out among the few entries that can be nearest anywhere in the cell. A cell that holds one
// entry's colours only shares that entry's block. Past a limit of blocks, further cells
// look their colours up one by one and remember them in a small table. The tables are made
// at the first colour, so hand-backs that never need them cost nothing.
class NearestIndex {
public:
    NearestIndex(const PaletteColour* palette, int count);
    int Find(uint32_t colour);
    // The nearest entries of n colours (flags byte ignored) into out.
    void FindRun(const uint32_t* colours, int n, uint8_t* out);
private:
    enum { kCacheBits = 16, kUnknownCell = 0xFFFF, kSearchCell = 0xFFFE, kMaxBlocks = 4096 };
    static uint32_t Slot(uint32_t colour);
    int Search(uint32_t colour) const;
    int SearchCached(uint32_t colour);
    uint16_t MakeCell(uint32_t cell);
    uint16_t SharedBlock(int entry);
    const PaletteColour* palette_;
    int count_;
    // Per channel value, its part of a colour's place: the cell's bits from bit 16 up, the
    // place within the cell's block in the low nine bits (the three parts add up).
    uint32_t part_[3][256];
    std::vector<uint16_t> cells_;     // per cell: its block, or kUnknownCell / kSearchCell
    std::vector<uint8_t> blocks_;     // 512 bytes a block
    std::vector<uint16_t> shared_;    // per entry: its one-entry block, or kUnknownCell
    std::vector<uint32_t> keys_;      // colour | kIndexFlag; 0 when empty
    std::vector<uint8_t> values_;
};

// Writes n pixels into row bytes of an image of `kind`, starting at column x. For kind 8
// the low byte is the grey level whether or not the index flag is set; kind 16 takes an
// index-flagged value as a grey level; paletted kinds take a colour as its nearest entry.
void InsertPixels(uint8_t* row, int kind, int x, int n, const uint32_t* pixels, NearestIndex& nearest);

// Sets the mask bytes of the places a row wrote (every pixel but 0xFFFFFFFF) to 255.
void MarkWritten(uint8_t* mask, int n, const uint32_t* pixels);

}  // namespace qdapi
