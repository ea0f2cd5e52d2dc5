/*
 * Displaces pixels in one of three ways: gravity and wind follow smooth random fields, and the
 * remaining filter throws single pixels at random. Setup seeds the shared generator and builds
 * control grids, which FlowJoin interpolates into shifts in sixteenths of a pixel. Gravity keeps
 * four control rows and advances them as rows arrive, so RowStep must run before MapRow and rows
 * must come in order. Wind holds its whole grid in advance and looks positions up in it. A change
 * of planes rebuilds everything from the same seed so that the planes match.
 */
#include "flow_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace rubber {

// Gives A at t 0, B at 100 and C at 200. Callers pass 0..99 and so stay between A and B, and the
// next cell starts at B, so neighbouring cells meet. The products are taken in 64 bits before the
// division.
int32_t FlowJoin(int32_t A, int32_t B, int32_t C, int32_t D, int32_t t)
{
    const int64_t a = A, b = B, c = C, d = D, u = t;
    return int32_t(a + ((a + c - 2 * b) * u * (u - 100)) / 20000 +
                   (u * (a + 3 * b - 3 * c + d) * (u - 100) * (u - 200)) / 6000000 + (u * (b - a)) / 100);
}

// For kStorm Lx and Ly limit the throw; otherwise they are the spacings of the control grid.
// Strength 50 and second 5 give Lx 63, Ly 3 and d 5. Lx is a divisor later, so second must not
// exceed 12, where Lx is 7; Ly is then 0, which is why users raise it to 1. Sine and cosine are
// scaled by 1024.
FlowConstants ComputeFlowConstants(int filter, int strength, int second, int direction)
{
    FlowConstants k{};
    if (filter == kStorm) {
        k.Lx = strength;
        k.Ly = strength * strength / 200;
        k.threshold = 8 * second;
    } else {
        k.Lx = 103 - 8 * second;
        k.Ly = (103 - 8 * second) * 10 / 200;
        k.d = std::max(1, std::abs(strength * 20 / 200));
        k.threshold = 8 * second;
    }
    const double a = direction * 0.01745327777777778;
    k.sin = int32_t(1024 * std::sin(a));
    k.cos = int32_t(1024 * std::cos(a));
    return k;
}

namespace {

// A uniform value in lo..hi (one draw).
int32_t Uniform(qdf::Rng& rng, int32_t lo, int32_t hi)
{
    return lo + rng.Next() % (hi - lo + 1);
}

}  // namespace

bool FlowEngine::Build(int W, int H, int filter, int strength, int second, int direction, uint32_t seed)
{
    W_ = std::max(W, 1);
    H_ = std::max(H, 1);
    filter_ = filter;
    strength_ = std::max(strength, 1);
    second_ = second;
    direction_ = direction;
    seed_ = seed;
    return Setup();
}

// Restarts from seed_, so equal parameters reproduce the same fields. Build and Prepare both end
// here; returns false when the grids cannot be allocated.
bool FlowEngine::Setup()
{
    qdf::Rng& rng = qdf::ModuleRng();
    rng.Seed(seed_);
    lastPlanes_ = lastRow_ = -1;
    k_ = ComputeFlowConstants(filter_, strength_, second_, filter_ == kGravity ? 0 : direction_);
    try {
        if (filter_ == kGravity) {
            const int w = W_ + 2 * k_.d + 32;
            gridColumns_ = w / std::max(k_.Ly, 1) + 4 + 4;
            grid1_.assign(size_t(4) * gridColumns_, 0);
            grid2_.assign(size_t(4) * gridColumns_, 0);
            t1_.assign(size_t(w) + 2 * std::max(k_.Lx, k_.Ly) + 16, 0);
            t2_.assign(t1_.size(), 0);
            // Row 0 always starts a new control row, so four calls fill the four rows the
            // interpolation needs.
            for (int i = 0; i < 4; ++i)
                GravityRow(w, 0);
        } else if (filter_ == kWind) {
            const int f = std::max(2 * k_.d, strength_);
            const int64_t wp = f + W_ + 32, hp = f + H_ + 32;
            const int64_t as = std::abs(k_.sin), ac = std::abs(k_.cos);
            // The size of the box around the picture and its margin after turning by the
            // direction; at direction 0 it is simply wp by hp.
            const int64_t ex = hp * as / 1024 + wp * ac / 1024, ey = hp * ac / 1024 + wp * as / 1024;
            // Interpolation reads four successive control rows and columns, hence the spare four.
            rows_ = int(ey / k_.Lx + 4);
            columns_ = int(ex / std::max(k_.Ly, 1) + 4);
            grid1_.assign(size_t(rows_) * columns_, 0);
            grid2_.assign(grid1_.size(), 0);
            // The two grids draw alternately from one sequence, so splitting this loop would
            // change the pattern.
            for (size_t i = 0; i < grid1_.size(); ++i) {
                grid1_[i] = Uniform(rng, -k_.d, k_.d);
                grid2_[i] = rng.Next() % strength_;
            }
            ox_ = int32_t(8 * ex);
            oy_ = int32_t(8 * ey);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Gravity: a new control row when the row reaches the next control row; the row's
// results joined across the control rows and then along them.
void FlowEngine::GravityRow(int n, int r)
{
    const int Lx = k_.Lx, Ly = std::max(k_.Ly, 1);
    // Held back from the grid's width because the loops below read up to three columns beyond
    // count.
    const int count = std::min(n / Ly, gridColumns_ - 6);
    qdf::Rng& rng = qdf::ModuleRng();
    auto row = [&](std::vector<int32_t>& g, int k) { return &g[size_t(k) * gridColumns_]; };
    // Shifts the control rows down by one and draws a new last row. Calling this twice for such a
    // row would advance the field twice; RowStep prevents that.
    if (r % Lx == 0) {
        for (std::vector<int32_t>* g : {&grid1_, &grid2_})
            for (int k = 0; k < 3; ++k)
                std::copy(row(*g, k + 1), row(*g, k + 1) + count + 2, row(*g, k));
        for (int i = 0; i <= count; ++i)
            row(grid1_, 3)[i] = Uniform(rng, -k_.d, k_.d);
        for (int i = 0; i <= count; ++i)
            row(grid2_, 3)[i] = Uniform(rng, 0, strength_);
    }
    // Position within the cell in percent: with Lx 63, row 70 is 7 rows in, giving 11.
    const int t = (r % Lx) * 100 / Lx;
    // Joins down the control rows first, for four neighbouring columns, then across those four
    // results to fill Ly pixels.
    for (int i = 0; i <= count; ++i) {
        int32_t v1[4], v2[4];
        for (int k = 0; k < 4; ++k) {
            v1[k] = FlowJoin(row(grid1_, 0)[i + k], row(grid1_, 1)[i + k], row(grid1_, 2)[i + k], row(grid1_, 3)[i + k], t);
            v2[k] = FlowJoin(row(grid2_, 0)[i + k], row(grid2_, 1)[i + k], row(grid2_, 2)[i + k], row(grid2_, 3)[i + k], t);
        }
        for (int j = 0; j < Ly; ++j) {
            const size_t at = size_t(i) * Ly + j;
            if (at >= t1_.size())
                break;
            const int t2 = j * 100 / Ly;
            t1_[at] = FlowJoin(v1[0], v1[1], v1[2], v1[3], t2);
            t2_[at] = FlowJoin(v2[0], v2[1], v2[2], v2[3], t2);
        }
    }
}

bool FlowEngine::Prepare()
{
    const int32_t* block = qdf::ParameterBlock(m_);
    filter_ = block ? block[2] : kGravity;
    // At least 1, because strength_ is used as a modulus.
    strength_ = std::max(block ? int(block[0]) : 50, 1);
    second_ = block ? block[1] : 5;
    direction_ = block ? block[3] : 0;
    seed_ = block && block[4] ? 1u : tickSeed_;
    W_ = std::max(width, 1);
    H_ = std::max(height, 1);
    if (!Setup())
        return false;
    return DisplacementEngine::Prepare();
}

void FlowEngine::Release()
{
    FreeTables(grid1_, grid2_, t1_, t2_);
    DisplacementEngine::Release();
}

bool FlowEngine::RowStep(int r)
{
    const FilterRecord& R = rec();
    if (R.outLoPlane != lastPlanes_ && R.outLoPlane >= 0) {
        // Setup resets both markers, so the row is saved across it and the plane is recorded
        // afterwards.
        const int keepRow = lastRow_;
        FreeTables(grid1_, grid2_, t1_, t2_);
        if (!Setup())
            return false;
        lastPlanes_ = R.outLoPlane;
        lastRow_ = keepRow;
    }
    // A row that is asked for again must not advance the control rows.
    if (r != lastRow_) {
        lastRow_ = r;
        if (filter_ == kGravity)
            GravityRow(W_ + 10, r);
    }
    return true;
}

bool FlowEngine::ProcessRow(int r)
{
    if (!RowStep(r)) {
        // On failure the rectangles are restored and the memory error is left in the module's
        // result before processing stops.
        RestoreRects();
        m_.result = PI_ERR_MEMORY;
        return false;
    }
    return DisplacementEngine::ProcessRow(r);
}

void FlowEngine::ProcessPreviewRow(int r, qdf::PreviewProxy& proxy)
{
    if (RowStep(r))
        DisplacementEngine::ProcessPreviewRow(r, proxy);
}

void FlowEngine::MapRow(int r, int n, int32_t* sx, int32_t* sy)
{
    const int32_t Y = r * 16;
    const FlowConstants& k = k_;
    if (filter_ == kGravity) {
        if (t1_.empty()) {
            IdentityRow(r, n, sx, sy);
            return;
        }
        for (int c = 0; c < n; ++c) {
            // Columns beyond the table reuse its last entry.
            const size_t i = std::min(size_t(c), t1_.size() - 1);
            // Field values are scaled by the grid spacing. With t2_ 50 and Lx 63 the row below
            // gives 393 sixteenths, so the pixel is fetched about 24 pixels higher and the picture
            // runs down.
            sx[c] = c * 16 + t1_[i] * k.Ly / 8;
            sy[c] = Y - t2_[i] * k.Lx / 8;
        }
        return;
    }
    if (filter_ == kWind) {
        if (grid1_.empty()) {
            IdentityRow(r, n, sx, sy);
            return;
        }
        const int Lx = k.Lx, Ly = std::max(k.Ly, 1);
        for (int c = 0; c < n; ++c) {
            // Offsets are from the picture's centre, which is turned into the grid's axes and
            // placed at the grid's centre.
            const int32_t X = c * 16, ox = X - 8 * W_, oy = Y - 8 * H_;
            // Positions outside the turned grid's cover are held to its edges.
            const int32_t u = std::max<int32_t>(0, ox_ + (k.cos * ox + k.sin * oy) / 1024);
            const int32_t v = std::max<int32_t>(0, oy_ + (k.cos * oy - k.sin * ox) / 1024);
            // Limited so that four control rows and columns remain from the chosen cell on.
            const int rowAt = std::min((v / Lx) / 16, rows_ - 4), colAt = std::min((u / Ly) / 16, columns_ - 4);
            const size_t base = size_t(columns_) * std::max(rowAt, 0) + std::max(colAt, 0);
            const int32_t tv = ((v >> 4) % Lx) * 100 / Lx;
            int32_t v1[4], v2[4];
            for (int j = 0; j < 4; ++j) {
                const size_t at = base + j;
                v1[j] = FlowJoin(grid1_[at], grid1_[at + columns_], grid1_[at + 2 * columns_], grid1_[at + 3 * columns_], tv);
                v2[j] = FlowJoin(grid2_[at], grid2_[at + columns_], grid2_[at + 2 * columns_], grid2_[at + 3 * columns_], tv);
            }
            const int32_t tu = ((u >> 4) % Ly) * 100 / Ly;
            const int32_t vx = FlowJoin(v1[0], v1[1], v1[2], v1[3], tu) * Ly / 8;
            const int32_t vy = FlowJoin(v2[0], v2[1], v2[2], v2[3], tu) * Lx / 8;
            // Turns the shift from the grid's axes back to the picture's.
            sx[c] = X - (vx * k.cos - vy * k.sin) / 1024;
            sy[c] = Y - (vy * k.cos + vx * k.sin) / 1024;
        }
        return;
    }
    // Pixel storm: about D percent of the pixels thrown along the direction.
    qdf::Rng& rng = qdf::ModuleRng();
    for (int c = 0; c < n; ++c) {
        const int32_t X = c * 16;
        // With second 5 the threshold is 40, so remainders 0..40 of 800 move, about 5 percent.
        if (k.threshold < rng.Next() % 800) {
            sx[c] = X;
            sy[c] = Y;
            continue;
        }
        int32_t r1 = rng.Next();
        // Ly is 0 for strengths up to 14, where the modulus would divide by zero; no number is
        // drawn then.
        const int32_t e = k.Ly != 0 ? (rng.Next() % k.Ly) * 10 : 0;
        r1 = (r1 % strength_) * 10;
        sx[c] = X + (e * k.cos + r1 * k.sin) / 1024;
        sy[c] = Y - (r1 * k.cos - e * k.sin) / 1024;
    }
}

}  // namespace rubber
