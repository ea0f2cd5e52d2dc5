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

// The nearest palette entry of a colour (the first of equally near ones), exact. The colour
// cube is looked at in cells of 4 x 4 x 4 colours, each made when a colour of it is first
// met: a cell that lies inside one entry's region is that entry, one byte; a cell across a
// border gets a block of its 64 answers, found among the few entries that can be nearest
// anywhere in it. Hand-backs that never need a colour's entry cost nothing.
class NearestIndex {
public:
    NearestIndex(const PaletteColour* palette, int count);
    int Find(uint32_t colour);
    // The nearest entries of n colours (flags byte ignored) into out.
    void FindRun(const uint32_t* colours, int n, uint8_t* out);
    // n processed-row pixels into 8-bit row bytes: places left alone keep their byte, an
    // index-flagged pixel is its index, a colour its nearest entry.
    void WriteRun(const uint32_t* pixels, int n, uint8_t* out);
private:
    template <bool Flags>
    void Run(const uint32_t* pixels, int n, uint8_t* out);
    // cells_ holds a cell's entry, or kSeeKind where kinds_ tells the rest: kUnknown, one
    // entry (kEntry plus it: entry 255), a block (kBlock plus its number), or kHashed.
    enum : uint8_t { kSeeKind = 0xFF };
    enum : uint16_t { kUnknown = 0, kEntry = 1, kBlock = 0x101, kHashed = 0xFFFF };
    // Past this many blocks (2 MB), colours of further border cells are searched once
    // each and kept in a table.
    enum { kMaxBlocks = 32768, kCacheBits = 16 };
    static uint32_t Slot(uint32_t colour);
    int Search(uint32_t colour) const;
    uint16_t MakeCell(uint32_t cell);
    uint8_t Rare(uint32_t colour, uint32_t cell);
    const PaletteColour* palette_;
    int count_;
    std::vector<uint8_t> cells_;
    std::vector<uint16_t> kinds_;
    std::vector<uint8_t> blocks_;
    std::vector<int> candidates_;     // scratch of MakeCell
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
