// Nearest palette entry through per-cell candidate lists.
#include "nearest.h"

#include <algorithm>

namespace qddth {

NearestColour::NearestColour(const std::vector<Rgb>& palette)
    : palette_(palette), cells_(size_t(1) << (3 * kBits), 0)
{
    // Keeps at least one entry, so that each cell has a candidate and Find an index to return.
    if (palette_.empty())
        palette_.push_back(Rgb{0, 0, 0});
    // Pool entries are bytes and BuildCell's dmins has kMaxColours places, so later entries are
    // dropped.
    if (palette_.size() > size_t(kMaxColours))
        palette_.resize(kMaxColours);
    for (const Rgb& c : palette_) {
        pr_.push_back(c.r);
        pg_.push_back(c.g);
        pb_.push_back(c.b);
    }
    pool_.reserve(4096);
}

namespace {
// Smallest and largest squared distance along one channel from v to the range [lo, hi].
inline void AxisRange(int v, int lo, int hi, int& dmin, int& dmax)
{
    // For v = 20 and the range 8 to 15, above is 5 and the farther end is 12 away, giving dmin 25
    // and dmax 144.
    int below = lo - v, above = v - hi;
    int d = below > 0 ? below : above > 0 ? above : 0;
    dmin = d * d;
    int a = v - lo, b = hi - v;
    int far = std::max(a < 0 ? -a : a, b < 0 ? -b : b);
    dmax = far * far;
}
}  // namespace

uint32_t NearestColour::BuildCell(int cell)
{
    const int step = 1 << (8 - kBits);
    int r0 = (cell >> (2 * kBits)) * step, g0 = ((cell >> kBits) & ((1 << kBits) - 1)) * step,
        b0 = (cell & ((1 << kBits) - 1)) * step;
    int r1 = r0 + step - 1, g1 = g0 + step - 1, b1 = b0 + step - 1;
    size_t n = palette_.size();
    int dmins[kMaxColours];
    int bound = 0x7FFFFFFF;
    for (size_t i = 0; i < n; ++i) {
        int a, b, c, A, B, C;
        AxisRange(pr_[i], r0, r1, a, A);
        AxisRange(pg_[i], g0, g1, b, B);
        AxisRange(pb_[i], b0, b1, c, C);
        dmins[i] = a + b + c;
        // Some entry lies within this distance of every colour in the cell, so an entry whose
        // smallest distance is larger can never be nearest there.
        bound = std::min(bound, A + B + C);
    }
    uint32_t at = uint32_t(pool_.size());
    uint32_t count = 0;
    // The entry that set the bound passes too, so count is at least 1 and the slot never reads as
    // unbuilt. Equality is let in to keep ties.
    for (size_t i = 0; i < n; ++i)
        if (dmins[i] <= bound) {
            pool_.push_back(uint8_t(i));
            ++count;
        }
    // A count of 256 needs the nine low bits; 32768 cells of up to 256 candidates keep the offset
    // within the other 23.
    return at << 9 | count;
}

int NearestColour::Scan(uint32_t at, uint32_t count, int r, int g, int b) const
{
    const uint8_t* c = &pool_[at];
    int best = c[0];
    int bestD = DistanceSq(r, g, b, pr_[best], pg_[best], pb_[best]);
    for (uint32_t i = 1; i < count; ++i) {
        int k = c[i];
        int d = DistanceSq(r, g, b, pr_[k], pg_[k], pb_[k]);
        // Candidates are stored in ascending index order, so the strict comparison leaves a tie
        // with the lowest index.
        if (d < bestD) {
            bestD = d;
            best = k;
        }
    }
    return best;
}

}  // namespace qddth
