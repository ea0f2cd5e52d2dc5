// Row conversion of the draw context: window pixels to image pixels on one axis, image
// rows gathered into 0x00RRGGBB display rows, overlays blended through their coverage,
// and the 2-, 16- and 216-colour screen imitations. Plain spans, no window headers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qdblt {

// One axis of a mapping: window dstFrom..dstTo shows image srcFrom..srcTo.
struct Axis {
    int dstFrom, dstTo, srcFrom, srcTo;
};

// The image pixel whose area holds the centre of window pixel `w` (nearest neighbour).
int64_t MapPixel(const Axis& a, int64_t w);

// Window pixels [*lo, *hi) that show image pixels 0..limit-1; false when none do or the
// axis has an empty span.
bool WindowSpan(const Axis& a, int limit, int64_t* lo, int64_t* hi);

// Image column of each window column x0 .. x0+count-1 (callers keep them inside the span).
void BuildColumns(const Axis& a, int x0, int count, int32_t* out);

// Display colour (0x00RRGGBB) of every index of an indexed kind, and per-channel tables
// applied to truecolor pixels (identity when `gamma` is false).
struct ColorTables {
    uint32_t index[256];
    uint8_t red[256], green[256], blue[256];
    bool gamma;
};

// Gathers `count` pixels of an image row at the columns `cols` into `out`.
void FetchRow(int kind, const uint8_t* row, const int32_t* cols, int count, const ColorTables& t,
              uint32_t* out);

// out = (over * m + out * (255 - m)) / 255 per channel; `mask` null means opaque.
void BlendRow(uint32_t* out, const uint32_t* over, const uint8_t* mask, const int32_t* maskCols,
              int count);

// gammaX100: 100 (or 0) gives the identity.
void BuildGammaTable(int gammaX100, uint8_t out[256]);

// A screen imitation: its palette and, for every 15-bit colour, the nearest entry.
class Imitation {
public:
    enum Kind { BlackWhite, Colors16, Colors216 };
    explicit Imitation(Kind kind);
    Kind kind() const { return kind_; }
    int size() const { return size_; }
    const uint32_t* palette() const { return palette_; }
    // Replaces every pixel of the row by a palette colour; with `dither` an ordered 4 x 4
    // pattern anchored at window pixel (x0, y) spreads the difference.
    void Apply(uint32_t* row, int count, int x0, int y, bool dither) const;

private:
    Kind kind_;
    int size_;
    int amplitude_;
    uint32_t palette_[216];
    uint8_t nearest_[32768];
};

// The imitation for a display mode's colour count; null for true colour.
const Imitation* ImitationFor(int colors);

}  // namespace qdblt
