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

// The nearest palette entry of a colour, remembered for the colours met before (a row of
// a paletted image handed back as colours repeats its colours a lot). The table is made at
// the first colour, so hand-backs that never need it cost nothing.
class NearestIndex {
public:
    NearestIndex(const PaletteColour* palette, int count);
    int Find(uint32_t colour);
    // The nearest entries of n colours (flags byte ignored) into out.
    void FindRun(const uint32_t* colours, int n, uint8_t* out);
private:
    enum { kCacheBits = 16, kUnknownCell = 0xFFFF, kMixedCell = 0xFFFE };
    static uint32_t Slot(uint32_t colour);
    int Search(uint32_t colour, bool* unique = nullptr) const;
    uint16_t CellEntry(uint32_t cell) const;
    const PaletteColour* palette_;
    int count_;
    // The colour cube in cells of 8 x 8 x 8 colours: the entry nearest to every colour of
    // the cell, kMixedCell where colours of the cell have different ones, kUnknownCell
    // until a colour of the cell is first met.
    std::vector<uint16_t> cells_;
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
