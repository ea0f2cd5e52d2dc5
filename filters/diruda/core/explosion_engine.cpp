/*
 * Moves pixels along the line to the centre by scaling their distance r to r * rmax_ / (rmax_ +
 * v), where v comes from a table indexed by direction or from a random draw per pixel. Build sets
 * the amplitude and fills the table, and Map applies them to one position in sixteenths of a
 * pixel. Random values come from the module's shared generator, so the number and order of draws
 * are part of the result. Prepare must run before rows are processed, and ProcessRow reseeds when
 * the planes change.
 */
#include "explosion_engine.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace rubber {

using qdf::MulDiv;

namespace {

bool Ring(int type)
{
    return type != kSplash && type != kQuickSands;
}

}  // namespace

bool ExplosionEngine::Build(int W, int H, int strength, int size, int type, uint32_t seed)
{
    W_ = std::max(W, 1);
    H_ = std::max(H, 1);
    type_ = type;
    k_ = std::max(size, 1);
    // Half the diagonal of a W by W square. For W 200 and strength 50 it is 141, giving 70 pixels
    // or a_ 1120, and rmax_ is 2262. The minimum of 16 also keeps a_ usable as a divisor in Map.
    const int64_t half = int64_t(std::sqrt(double(W_) * W_ * 0.5));
    a_ = half * strength / 100 > 0 ? int32_t(half * strength / 100 * 16) : 16;
    rmax_ = int32_t(std::sqrt(128.0 * double(W_) * W_));
    qdf::Rng& rng = qdf::ModuleRng();
    // Seeded before the early return, since the types without a table draw from the generator
    // later, in Map.
    rng.Seed(seed);
    table_.clear();
    if (!Ring(type))
        return true;
    // The angular resolution of a ring over n = W + 10.
    const double n = W_ + 10;
    // Angles are scaled by 5000, so half a turn is about 15708. The step between two neighbouring
    // directions sets the table size: W 200 gives 3926 and 3915, a step of 11 and a count of 1429;
    // with k_ 10 that is 142 entries per segment.
    const int c = int(5000 * std::atan2(n, n)), d = int(5000 * std::atan2(n, n + 1));
    int count = c == d ? 15708 : std::min(15708 / std::abs(c - d) + 1, 15708);
    e_ = std::max(1, count / k_);
    try {
        table_.assign(size_t(2) * e_ * k_ + 4, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A positive v fetches from nearer the centre, which pushes the picture outwards; a negative
    // one pulls it in.
    const int sign = type == kBurst || type == kBlot ? 1 : -1;
    const bool smooth = type == kBlot || type == kEarthQuake;
    const int32_t halfA = a_ * 100 / 200;
    // Odd indices draw from the upper half of the amplitude and even ones from the lower, so peaks
    // and valleys alternate. For a_ 1120 the ranges are 560..1120 and 0..560.
    auto level = [&](int i) {
        const int lo = i % 2 ? a_ - halfA : 0, hi = i % 2 ? a_ : halfA;
        return lo + rng.Next() % (hi - lo + 1);
    };
    auto fill = [&](int segment, int32_t start, int32_t end) {
        int32_t* out = &table_[size_t(segment) * e_];
        for (int j = 0; j < e_; ++j) {
            if (!smooth) {
                out[j] = start + MulDiv(j, end - start, e_);
            } else if (e_ == 1) {
                out[j] = start;  // one entry per segment: the segment's start
            } else {
                const double f = double(j) / (e_ - 1);
                out[j] = int32_t(start + (end - start) * f * f * (3 - 2 * f));
            }
        }
    };
    const int32_t first = sign * level(0);
    int32_t start = first, end = sign * level(1);
    for (int i = 0; i < 2 * k_; ++i) {
        fill(i, start, end);
        start = end;
        // The last segment ends on the first value, which closes the ring without a step.
        if (i + 1 == 2 * k_ - 1)
            end = first;
        else if (i + 1 < 2 * k_ - 1)
            end = sign * level(i);
    }
    return true;
}

void ExplosionEngine::Map(int32_t X, int32_t Y, int32_t* sx, int32_t* sy)
{
    const int32_t cx = 8 * W_ + 8, cy = 8 * H_ + 8;
    const int32_t dx = X - cx, dy = Y - cy;
    // Scales the vertical distance to the width, so the effect follows the rectangle's
    // proportions: with W 200 and H 100, dy 80 counts as 160.
    const int32_t g = MulDiv(dy, W_, H_);
    qdf::Rng& rng = qdf::ModuleRng();
    const bool random = !Ring(type_);
    // The centre has no direction and r would be a zero divisor. The random types still draw
    // twice, as they do on their other paths, so later pixels get the same numbers.
    if (g == 0 && dx == 0) {
        if (random) {
            rng.Next();
            rng.Next();
        }
        *sx = X;
        *sy = Y;
        return;
    }
    const int32_t r = int32_t(std::sqrt(double(g) * g + double(dx) * dx));
    int32_t r2;
    if (random) {
        // About K percent of the pixels move, each by its own amount.
        if (k_ - 1 < rng.Next() % 100) {
            rng.Next();
            *sx = X;
            *sy = Y;
            return;
        }
        const int32_t d = type_ == kSplash ? rng.Next() : -rng.Next();
        const int32_t v = rmax_ + d % a_;
        r2 = v <= 0 ? 0 : MulDiv(r, rmax_, v);
        if (r2 <= 0) {
            *sx = cx;
            *sy = cy;
            return;
        }
    } else {
        const int64_t ek = int64_t(e_) * k_;
        // Converts the angle to an index with ek entries per half turn. Negative angles wrap to
        // the second half, and the clamp below catches rounding at the ends.
        int64_t a = int64_t(std::atan2(double(dy), double(dx)) * double(ek) * 0.31830914183855363);
        if (a < 0)
            a += 2 * ek;
        a = std::min<int64_t>(std::max<int64_t>(a, 0), 2 * ek - 1);
        const int32_t v = table_[size_t(a)] + rmax_;
        r2 = v < 1 ? 0 : MulDiv(r, rmax_, v);
        if (r2 < 1) {
            *sx = cx;
            *sy = cy;
            return;
        }
    }
    *sx = cx + MulDiv(dx, r2, r);
    *sy = cy + MulDiv(dy, r2, r);
}

bool ExplosionEngine::Prepare()
{
    const int32_t* block = qdf::ParameterBlock(m_);
    const int strength = block ? block[0] : 50, size = block ? block[1] : 10, type = block ? block[2] : 0;
    seed_ = block && block[4] ? 1u : tickSeed_;
    lastPlanes_ = -1;
    if (!Build(width, height, strength, size, type, seed_))
        return false;
    return DisplacementEngine::Prepare();
}

void ExplosionEngine::Release()
{
    FreeTables(table_);
    DisplacementEngine::Release();
}

bool ExplosionEngine::ProcessRow(int r)
{
    const FilterRecord& R = rec();
    // Restarting the sequence for each new group of planes makes the random types move the same
    // pixels in each, which keeps the colours aligned.
    if (R.outLoPlane != lastPlanes_ && R.outLoPlane >= 0) {
        lastPlanes_ = R.outLoPlane;
        qdf::ModuleRng().Seed(seed_);
    }
    return DisplacementEngine::ProcessRow(r);
}

void ExplosionEngine::MapRow(int r, int n, int32_t* sx, int32_t* sy)
{
    // The random types work without a table, so an empty one means identity for ring types alone.
    if (Ring(type_) && table_.empty()) {
        IdentityRow(r, n, sx, sy);
        return;
    }
    for (int c = 0; c < n; ++c)
        Map(c * 16, r * 16, &sx[c], &sy[c]);
}

}  // namespace rubber
