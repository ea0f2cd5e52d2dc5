// Processed-row pixels into image row bytes, one loop per image kind.
#include "rowinsert.h"

#include <stddef.h>

#include "pixel/view.h"

namespace qdapi {

NearestIndex::NearestIndex(const PaletteColour* palette, int count) : palette_(palette), count_(count) {}

// Colours of one picture differ in few bits: mixed well, they spread over the table. Two
// places per colour (slot and slot + 1), so two colours of one slot do not keep pushing
// each other out.
uint32_t NearestIndex::Slot(uint32_t colour)
{
    uint32_t h = colour;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h & ((1u << kCacheBits) - 2);
}

namespace {

inline bool IsIndex(uint32_t p) { return (p & 0xFF000000u) == kIndexFlag; }

inline int SquaredDistance(const PaletteColour& p, int r, int g, int b)
{
    const int dr = p.red - r, dg = p.green - g, db = p.blue - b;
    return dr * dr + dg * dg + db * db;
}

const int kSide = 4;   // colours a cell spans on each channel

// Squared distances from a channel value to the nearest and the farthest of a cell's
// lo..lo + kSide - 1.
inline int NearSquare(int v, int lo)
{
    const int hi = lo + kSide - 1;
    const int d = v < lo ? lo - v : v > hi ? v - hi : 0;
    return d * d;
}

inline int FarSquare(int v, int lo)
{
    const int hi = lo + kSide - 1;
    const int d = v - lo > hi - v ? v - lo : hi - v;
    return d * d;
}

// A colour's cell (six bits a channel) and its place in the cell's block.
inline uint32_t CellOf(uint32_t colour)
{
    return ((colour >> 2) & 0x3F) | ((colour >> 4) & 0xFC0) | ((colour >> 6) & 0x3F000);
}

inline uint32_t PlaceInCell(uint32_t colour)
{
    return (colour & 3) | ((colour >> 6) & 0xC) | ((colour >> 12) & 0x30);
}

}  // namespace

// The first nearest entry.
int NearestIndex::Search(uint32_t colour) const
{
    const int r = int(colour & 0xFF), g = int((colour >> 8) & 0xFF), b = int((colour >> 16) & 0xFF);
    int best = 0;
    int bestDistance = 0x7FFFFFFF;
    for (int i = 0; i < count_; ++i) {
        const int d = SquaredDistance(palette_[i], r, g, b);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            if (d == 0)
                break;
        }
    }
    return best;
}

// Only an entry whose nearest point of the cell is no farther than the farthest point of
// the cell from some entry can be nearest there; every other entry is farther from each
// colour of the cell than that one, so searching the candidates in palette order gives
// the same first-nearest entry as searching them all.
uint16_t NearestIndex::MakeCell(uint32_t cell)
{
    if (count_ <= 0)
        return kEntry;
    const int r0 = int(cell & 0x3F) * kSide, g0 = int((cell >> 6) & 0x3F) * kSide, b0 = int(cell >> 12) * kSide;
    int bound = 0x7FFFFFFF;
    for (int i = 0; i < count_; ++i) {
        const PaletteColour& p = palette_[i];
        const int far = FarSquare(p.red, r0) + FarSquare(p.green, g0) + FarSquare(p.blue, b0);
        if (far < bound)
            bound = far;
    }
    candidates_.clear();
    for (int i = 0; i < count_; ++i) {
        const PaletteColour& p = palette_[i];
        if (NearSquare(p.red, r0) + NearSquare(p.green, g0) + NearSquare(p.blue, b0) <= bound)
            candidates_.push_back(i);
    }
    if (candidates_.size() == 1)
        return uint16_t(kEntry + candidates_[0]);
    // The region of the colours nearer to one entry than to every other is convex: when
    // the eight corners of the cell lie inside one such region, so does the whole cell.
    int entry = -1;
    for (int corner = 0; corner < 8 && entry != -2; ++corner) {
        const int r = r0 + (corner & 1 ? kSide - 1 : 0), g = g0 + (corner & 2 ? kSide - 1 : 0),
                  b = b0 + (corner & 4 ? kSide - 1 : 0);
        int best = -1, bestDistance = 0x7FFFFFFF;
        bool tie = false;
        for (int i : candidates_) {
            const int d = SquaredDistance(palette_[i], r, g, b);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
                tie = false;
            } else if (d == bestDistance) {
                tie = true;
            }
        }
        entry = tie || (entry >= 0 && best != entry) ? -2 : best;
    }
    if (entry >= 0)
        return uint16_t(kEntry + entry);
    const size_t blocks = blocks_.size() / 64;
    if (blocks >= kMaxBlocks)
        return kHashed;
    // The 64 answers, candidate by candidate (in palette order, so the first of equally
    // near ones stays).
    int nearest[64];
    uint8_t answers[64];
    for (int k = 0; k < 64; ++k)
        nearest[k] = 0x7FFFFFFF;
    for (int i : candidates_) {
        const int pr = palette_[i].red - r0, pg = palette_[i].green - g0, pb = palette_[i].blue - b0;
        for (int k = 0; k < 64; ++k) {
            const int dr = pr - (k & 3), dg = pg - ((k >> 2) & 3), db = pb - (k >> 4);
            const int d = dr * dr + dg * dg + db * db;
            if (d < nearest[k]) {
                nearest[k] = d;
                answers[k] = uint8_t(i);
            }
        }
    }
    blocks_.insert(blocks_.end(), answers, answers + 64);
    return uint16_t(kBlock + blocks);
}

// A colour whose cell is not made yet, is entry 255, lies across a border (the block), or
// lies across a border past the blocks' limit (the table).
uint8_t NearestIndex::Rare(uint32_t colour, uint32_t cell)
{
    uint16_t kind = kinds_[cell];
    if (kind == kUnknown) {
        kind = kinds_[cell] = MakeCell(cell);
        if (kind < kBlock && kind - kEntry < kSeeKind)
            cells_[cell] = uint8_t(kind - kEntry);
    }
    if (kind < kBlock)
        return uint8_t(kind - kEntry);
    if (kind != kHashed)
        return blocks_[size_t(kind - kBlock) * 64 + PlaceInCell(colour)];
    if (keys_.empty()) {
        keys_.assign(size_t(1) << kCacheBits, 0);
        values_.assign(size_t(1) << kCacheBits, 0);
    }
    const uint32_t key = colour | kIndexFlag;
    const uint32_t slot = Slot(colour);
    if (keys_[slot] == key)
        return values_[slot];
    if (keys_[slot + 1] == key)
        return values_[slot + 1];
    const uint8_t index = uint8_t(Search(colour));
    const uint32_t place = keys_[slot] == 0 ? slot : slot + 1;
    keys_[place] = key;
    values_[place] = index;
    return index;
}

int NearestIndex::Find(uint32_t colour)
{
    uint8_t index;
    FindRun(&colour, 1, &index);
    return index;
}

template <bool Flags>
void NearestIndex::Run(const uint32_t* colours, int n, uint8_t* out)
{
    if (cells_.empty()) {
        cells_.assign(size_t(1) << 18, kSeeKind);
        kinds_.assign(size_t(1) << 18, kUnknown);
    }
    // The tables' storage held in locals: the byte stores below may not make the
    // compiler reload it for every pixel. A cell made below may grow the blocks, so their
    // storage is taken again after each.
    const uint8_t* const cells = cells_.data();
    const uint16_t* const kinds = kinds_.data();
    const uint8_t* blocks = blocks_.data();
    auto nearest = [&](uint32_t colour) {
        const uint32_t cell = CellOf(colour);
        const uint8_t known = cells[cell];
        if (known != kSeeKind)
            return known;
        const uint32_t kind = kinds[cell];
        if (kind >= kBlock && kind != kHashed)
            return blocks[(kind - kBlock) * 64 + PlaceInCell(colour)];
        const uint8_t found = Rare(colour & 0x00FFFFFF, cell);
        blocks = blocks_.data();
        return found;
    };
    // Pixels are taken in groups: a group of plain colours (the usual case) needs no look
    // at each pixel's flags.
    const int kGroup = 64;
    for (int i = 0; i < n; i += kGroup) {
        const int end = n - i < kGroup ? n : i + kGroup;
        uint32_t flags = 0;
        if (Flags)
            for (int k = i; k < end; ++k)
                flags |= colours[k];
        if ((flags >> 24) == 0) {
            for (int k = i; k < end; ++k)
                out[k] = nearest(colours[k]);
            continue;
        }
        for (int k = i; k < end; ++k) {
            const uint32_t colour = colours[k];
            if (colour == kLeavePixel)
                continue;
            out[k] = IsIndex(colour) ? uint8_t(colour) : nearest(colour);
        }
    }
}

void NearestIndex::FindRun(const uint32_t* colours, int n, uint8_t* out)
{
    Run<false>(colours, n, out);
}

void NearestIndex::WriteRun(const uint32_t* pixels, int n, uint8_t* out)
{
    Run<true>(pixels, n, out);
}

namespace {

void InsertTrue(uint8_t* row, int x, int n, const uint32_t* px)
{
    uint8_t* d = row + 3 * x;
    for (int i = 0; i < n; ++i, d += 3) {
        uint32_t p = px[i];
        if (p == kLeavePixel)
            continue;
        if (IsIndex(p)) {
            d[0] = d[1] = d[2] = uint8_t(p);
        } else {
            d[0] = uint8_t(p >> 16);
            d[1] = uint8_t(p >> 8);
            d[2] = uint8_t(p);
        }
    }
}

void InsertGrey(uint8_t* row, int x, int n, const uint32_t* px)
{
    uint8_t* d = row + x;
    for (int i = 0; i < n; ++i)
        if (px[i] != kLeavePixel)
            d[i] = uint8_t(px[i]);
}

void InsertPal8(uint8_t* row, int x, int n, const uint32_t* px, NearestIndex& nearest)
{
    nearest.WriteRun(px, n, row + x);
}

// 4-bit and 1-bit rows: only the pixels handed back change.
template <int Bits>
void InsertPacked(uint8_t* row, int x, int n, const uint32_t* px, NearestIndex& nearest)
{
    for (int i = 0; i < n; ++i) {
        uint32_t p = px[i];
        if (p == kLeavePixel)
            continue;
        pixel::SetSampleAt<Bits>(row, ptrdiff_t(x) + i, IsIndex(p) ? int(p) : nearest.Find(p));
    }
}

}  // namespace

void InsertPixels(uint8_t* row, int kind, int x, int n, const uint32_t* pixels, NearestIndex& nearest)
{
    switch (kind) {
    case pixel::kTrue: InsertTrue(row, x, n, pixels); break;
    case pixel::kGrey: InsertGrey(row, x, n, pixels); break;
    case pixel::kPal8: InsertPal8(row, x, n, pixels, nearest); break;
    case pixel::kPal4: InsertPacked<4>(row, x, n, pixels, nearest); break;
    case pixel::kBW: InsertPacked<1>(row, x, n, pixels, nearest); break;
    default: break;
    }
}

void MarkWritten(uint8_t* mask, int n, const uint32_t* pixels)
{
    for (int i = 0; i < n; ++i)
        if (pixels[i] != kLeavePixel)
            mask[i] = 255;
}

}  // namespace qdapi
