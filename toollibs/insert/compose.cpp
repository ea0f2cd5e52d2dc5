// The insert tool's column map, mask scaling and row composers. One composer per pair of
// target and fragment kinds, made from one loop: the kinds decide at compile time how a
// fragment pixel and the background are read and how the result is written.
#include "compose.h"

#include <type_traits>

namespace tavrin {

// Scales a fragment over a target row through a mask, in steps that share their column map.
// PickSource turns a destination place into a source place and a fraction, and BuildColumns stores
// these for a whole row. BuildTables prepares the palettes as colours and greys. ComposerFor then
// picks the Compose instance for the two kinds, which reads through FragmentAt and BackgroundAt,
// blends with Mix and writes with Put.
SourcePick PickSource(int64_t i, int source, int dest, bool interpolate)
{
    if (dest <= 0 || source <= 0)
        return SourcePick{0, 0};
    if (interpolate && source < dest) {
        // Truncating towards zero, as the division of a negative half-difference does.
        const int64_t t = i * source + (int64_t(source) - dest) / 2;
        if (t <= 0)
            return SourcePick{0, 0};
        // For source 2 and dest 4, i = 1 gives t = 1, so place 0 and fraction 4. The last one, i =
        // 3, gives t = 5, so place 1 and fraction 4, and NextPlace then has to stay on place 1.
        return SourcePick{int(t / dest), int((t % dest) * 16 / dest)};
    }
    // Adding half the source reads near the middle of each step: source 4 and dest 2 give places 1
    // and 3. The result stays below source, and the 64-bit i keeps the product from overflowing.
    return SourcePick{int((i * source + source / 2) / dest), 0};
}

void BuildColumns(int source, int dest, bool interpolate, int32_t* columns, uint8_t* fractions)
{
    for (int i = 0; i < dest; ++i) {
        const SourcePick s = PickSource(i, source, dest, interpolate);
        columns[i] = s.place;
        if (fractions)
            fractions[i] = uint8_t(s.fraction);
    }
}

void ScaleMaskRow(const uint8_t* m0, const uint8_t* m1, int fy, const int32_t* columns, const uint8_t* fractions,
                  int sourceWidth, int dest, bool interpolate, uint8_t* out)
{
    if (!interpolate) {
        for (int j = 0; j < dest; ++j)
            out[j] = m0[columns[j]];
        return;
    }
    for (int j = 0; j < dest; ++j) {
        const int p = columns[j], q = NextPlace(p, sourceWidth), fx = fractions[j];
        const int top = (16 - fy) * (16 - fx), topNext = (16 - fy) * fx;
        const int low = fy * (16 - fx), lowNext = fy * fx;
        // The four weights add up to 256, which the shift divides out. With fx = 4 and fy = 8 they
        // are 96, 32, 96 and 32, and four values of 255 give 255 again.
        out[j] = uint8_t((m0[p] * top + m0[q] * topNext + m1[p] * low + m1[q] * lowNext) >> 8);
    }
}

void BuildTables(const pixel::Rgb* targetPalette, const pixel::Rgb* fragmentPalette, ColourTables* t)
{
    for (int i = 0; i < 256; ++i) {
        // A missing palette gives black entries, so no part of the tables is left unset.
        t->targetPalette[i] = targetPalette ? targetPalette[i] : pixel::Rgb{0, 0, 0};
        const pixel::Rgb c = fragmentPalette ? fragmentPalette[i] : pixel::Rgb{0, 0, 0};
        t->fragmentColour[i] = c;
        // Adding 1 rounds to the nearest grey: a sum of 2 gives 1, and the largest sum, 765, gives
        // 255. FragmentAt uses the same formula for true colour.
        t->fragmentGrey[i] = uint8_t((c.r + c.g + c.b + 1) / 3);
    }
}

namespace {

using pixel::kBW;
using pixel::kGrey;
using pixel::kPal4;
using pixel::kPal8;
using pixel::kTrue;

// Channels are ints because Mix multiplies them by weights of up to 256 before shifting.
struct Colour {
    int r, g, b;
};

// Grey targets (8-bit grey, and 1-bit through the ditherer) compose grey levels; the
// others colours.
constexpr bool ComposesColour(int targetKind) { return targetKind != kGrey && targetKind != kBW; }
template <bool C>
using Px = std::conditional_t<C, Colour, int>;

inline Colour ColourOf(pixel::Rgb c) { return Colour{c.r, c.g, c.b}; }

template <int FK, bool C>
inline Px<C> FragmentAt(const uint8_t* row, int p, const ColourTables& t)
{
    if constexpr (FK == kTrue) {
        // Pixels take three bytes with blue first, so red is q[2].
        const uint8_t* q = row + 3 * ptrdiff_t(p);
        if constexpr (C)
            return Colour{q[2], q[1], q[0]};
        else
            return (q[0] + q[1] + q[2] + 1) / 3;
    } else if constexpr (FK == kGrey) {
        const int g = row[p];
        if constexpr (C)
            return Colour{g, g, g};
        else
            return g;
    } else if constexpr (FK == kBW) {
        // Set bits are white and clear ones black, whatever the fragment's palette holds.
        const int v = pixel::SampleAt<1>(row, p) ? 255 : 0;
        if constexpr (C)
            return Colour{v, v, v};
        else
            return v;
    } else {
        const int index = pixel::SampleAt<FK == kPal8 ? 8 : 4>(row, p);
        if constexpr (C)
            return ColourOf(t.fragmentColour[index]);
        else
            return t.fragmentGrey[index];
    }
}

// The result type follows from the target kind alone, so it matches what FragmentAt gives Compose
// and the two can be mixed.
template <int TK>
inline Px<ComposesColour(TK)> BackgroundAt(const uint8_t* row, int x, const ColourTables& t)
{
    if constexpr (TK == kTrue) {
        const uint8_t* q = row + 3 * ptrdiff_t(x);
        return Colour{q[2], q[1], q[0]};
    } else if constexpr (TK == kGrey) {
        return row[x];
    } else if constexpr (TK == kBW) {
        return pixel::SampleAt<1>(row, x) ? 255 : 0;
    } else {
        return ColourOf(t.targetPalette[pixel::SampleAt<TK == kPal8 ? 8 : 4>(row, x)]);
    }
}

template <int TK, class P>
inline void Put(const P& v, int i, uint32_t* out32, uint8_t* outBytes)
{
    if constexpr (TK == kTrue) {
        out32[i] = uint32_t(v.r) | uint32_t(v.g) << 8 | uint32_t(v.b) << 16;
    } else if constexpr (TK == kGrey) {
        out32[i] = 0x01000000u | uint32_t(v);
    } else if constexpr (TK == kBW) {
        outBytes[i] = uint8_t(v);
    } else {
        uint8_t* q = outBytes + 3 * ptrdiff_t(i);
        q[0] = uint8_t(v.b);
        q[1] = uint8_t(v.g);
        q[2] = uint8_t(v.r);
    }
}

// The first digit is the row and the second the column, 0 for the picked place and 1 for the next
// one.
struct Weights {
    int w00, w01, w10, w11;
};
inline int Mix(int a, int b, int c, int d, const Weights& w) { return (a * w.w00 + b * w.w01 + c * w.w10 + d * w.w11) >> 8; }
inline Colour Mix(const Colour& a, const Colour& b, const Colour& c, const Colour& d, const Weights& w)
{
    return Colour{Mix(a.r, b.r, c.r, d.r, w), Mix(a.g, b.g, c.g, d.g, w), Mix(a.b, b.b, c.b, d.b, w)};
}

template <int TK, int FK>
void Compose(const ComposeRow& r, const ColourTables& t, uint32_t* out32, uint8_t* outBytes)
{
    constexpr bool C = ComposesColour(TK);
    // The map covers the whole placement rectangle, while a row may start inside it. Entry i
    // therefore belongs to rectangle column first + i and to target column outX + i.
    const int32_t* columns = r.columns + r.first;
    if (!r.interpolate) {
        for (int i = 0; i < r.count; ++i) {
            const int p = columns[i];
            // Any non-zero mask byte shows the fragment. The second row pointers and the fractions
            // are not touched on this path.
            const Px<C> v = r.mask0[p] ? FragmentAt<FK, C>(r.fragment0, p, t) : BackgroundAt<TK>(r.target, r.outX + i, t);
            Put<TK>(v, i, out32, outBytes);
        }
        return;
    }
    const uint8_t* fractions = r.fractions + r.first;
    const int fy = r.fy;
    for (int i = 0; i < r.count; ++i) {
        const int p = columns[i], q = NextPlace(p, r.fragmentWidth), fx = fractions[i];
        // Each hidden neighbour is replaced by the target's own pixel, so edges fade into the
        // target and masked-out colours do not leak in. With fragment 200, background 100, weights
        // 96, 32, 96, 32 and column q hidden, the result is (200 * 192 + 100 * 64) >> 8 = 175.
        const Px<C> bg = BackgroundAt<TK>(r.target, r.outX + i, t);
        const Px<C> s00 = r.mask0[p] ? FragmentAt<FK, C>(r.fragment0, p, t) : bg;
        const Px<C> s01 = r.mask0[q] ? FragmentAt<FK, C>(r.fragment0, q, t) : bg;
        const Px<C> s10 = r.mask1[p] ? FragmentAt<FK, C>(r.fragment1, p, t) : bg;
        const Px<C> s11 = r.mask1[q] ? FragmentAt<FK, C>(r.fragment1, q, t) : bg;
        const Weights w{(16 - fy) * (16 - fx), (16 - fy) * fx, fy * (16 - fx), fy * fx};
        Put<TK>(Mix(s00, s01, s10, s11, w), i, out32, outBytes);
    }
}

template <int TK>
Composer ForFragment(int fragmentKind)
{
    switch (fragmentKind) {
    case kBW: return Compose<TK, kBW>;
    case kPal4: return Compose<TK, kPal4>;
    case kPal8: return Compose<TK, kPal8>;
    case kGrey: return Compose<TK, kGrey>;
    case kTrue: return Compose<TK, kTrue>;
    default: return nullptr;
    }
}

}  // namespace

// The target kind is resolved here and the fragment kind in ForFragment, so the pixel loop has no
// kind tests left. An unknown kind on either side gives null, which must be checked before
// calling.
Composer ComposerFor(int targetKind, int fragmentKind)
{
    switch (targetKind) {
    case kBW: return ForFragment<kBW>(fragmentKind);
    case kPal4: return ForFragment<kPal4>(fragmentKind);
    case kPal8: return ForFragment<kPal8>(fragmentKind);
    case kGrey: return ForFragment<kGrey>(fragmentKind);
    case kTrue: return ForFragment<kTrue>(fragmentKind);
    default: return nullptr;
    }
}

}  // namespace tavrin
