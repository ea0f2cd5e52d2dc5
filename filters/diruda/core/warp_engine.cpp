/*
 * Turns the table of control point offsets into two sets of curves and maps picture positions
 * through them. Build samples a curve per grid column (x at each row) and per grid row (y at each
 * column), then forces neighbouring curves apart. MapRow finds the bent cell that holds a position
 * and scales it linearly into the matching cell of the regular grid. It reads only the sizes and
 * tables that Build left, so Prepare has to succeed first; without tables it answers with the
 * identity. Positions are in sixteenths of a pixel throughout.
 */
#include "warp_engine.h"

#include <algorithm>
#include <new>

namespace rubber {

// Needs at least four points, because the first segment already reads t[0] to t[3].
void SampleWarpCurve(const double* t, const double* v, int points, int count, int32_t* out)
{
    // Segments j .. j + 1 for j = 1 .. points - 3 (the outer points only shape the ends).
    int j = 1;
    for (int i = 0; i < count; ++i) {
        const double at = 16.0 * i;
        // The sample position only grows, so j never steps back. The stop at points - 3 keeps j +
        // 2 inside the arrays, and positions past the last segment extend its cubic.
        while (j < points - 3 && at >= t[j + 1])
            ++j;
        const double tP = t[j - 1], tA = t[j], tB = t[j + 1], tN = t[j + 2];
        const double vP = v[j - 1], vA = v[j], vB = v[j + 1], vN = v[j + 2];
        // Points that crossed each other count as a sixteenth apart.
        const double dAB = std::max(tB - tA, 1.0), dPA = std::max(tA - tP, 1.0), dBN = std::max(tN - tB, 1.0);
        // s is the chord slope and m the start slope; q and k make the cubic reach vB with the
        // averaged slope there. Points on a straight line give q = k = 0, so an unbent line stays
        // straight.
        const double s = (vB - vA) / dAB;
        const double m = ((vA - vP) / dPA + s) / 2;
        const double q = (3 * (vB - vA) / dAB - (s + (vN - vB) / dBN) / 2 - 2 * m) / dAB;
        const double k = ((vB - vA) - dAB * dAB * q - m * dAB) / (dAB * dAB * dAB);
        const double d = at - tA;
        out[i] = int32_t(vA + m * d + q * d * d + k * d * d * d);
    }
}

bool WarpEngine::Build(int w, int h, int columns, int rows, const int32_t* offsets)
{
    w_ = std::max(w, 0);
    h_ = std::max(h, 0);
    nx_ = std::min(std::max(columns, 1), kWarpMaxLines);
    ny_ = std::min(std::max(rows, 1), kWarpMaxLines);
    const int ex = nx_ + 4, ey = ny_ + 4;
    try {
        // The extended grid: one line beyond each border, the borders, the control points.
        std::vector<double> gx(size_t(ex) * ey), gy(size_t(ex) * ey);
        for (int j = 0; j < ey; ++j)
            for (int i = 0; i < ex; ++i) {
                // With w = 600 and 5 columns, i = 1 is the left border at 0, i = 2 the first
                // control line at 1600 (pixel 100) and i = 7 the right border at 9600.
                double x = double(int64_t(i - 1) * 16 * w_ / (nx_ + 1));
                double y = double(int64_t(j - 1) * 16 * h_ / (ny_ + 1));
                const int c = i - 2, r = j - 2;
                // Only the inner control points move; borders and outer lines stay regular. Null
                // offsets leave the whole grid regular.
                if (offsets && c >= 0 && c < nx_ && r >= 0 && r < ny_) {
                    const int32_t* o = offsets + 2 * (c + r * nx_);
                    // An offset of 100 per mille at width 600 gives 60 whole pixels, or 960
                    // sixteenths.
                    x += 16.0 * (int64_t(w_) * o[0] / 1000);
                    y += 16.0 * (int64_t(h_) * o[1] / 1000);
                }
                gx[size_t(j) * ex + i] = x;
                gy[size_t(j) * ex + i] = y;
            }
        // At least one entry per curve, so that taking the address of the first element below
        // stays valid for an empty picture.
        colCurves_.assign(size_t(nx_) * std::max(h_, 1), 0);
        rowCurves_.assign(size_t(ny_) * std::max(w_, 1), 0);
        std::vector<double> t(size_t(std::max(ex, ey))), v(t.size());
        for (int c = 0; c < nx_; ++c) {
            for (int j = 0; j < ey; ++j) {
                // A column curve runs down the picture, so y is the parameter and x the value; the
                // row curves below swap the two.
                t[size_t(j)] = gy[size_t(j) * ex + c + 2];
                v[size_t(j)] = gx[size_t(j) * ex + c + 2];
            }
            SampleWarpCurve(t.data(), v.data(), ey, h_, &colCurves_[size_t(c) * h_]);
        }
        for (int r = 0; r < ny_; ++r) {
            for (int i = 0; i < ex; ++i) {
                t[size_t(i)] = gx[size_t(r + 2) * ex + i];
                v[size_t(i)] = gy[size_t(r + 2) * ex + i];
            }
            SampleWarpCurve(t.data(), v.data(), ex, w_, &rowCurves_[size_t(r) * w_]);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Strictly ordered curves: every line at least a sixteenth past the one before.
    for (int y = 0; y < h_; ++y)
        for (int c = 1; c < nx_; ++c) {
            int32_t& cur = colCurves_[size_t(c) * h_ + y];
            // Works from left to right on the corrected neighbour: 100, 90, 95 becomes 100, 101,
            // 102.
            cur = std::max(cur, colCurves_[size_t(c - 1) * h_ + y] + 1);
        }
    for (int x = 0; x < w_; ++x)
        for (int r = 1; r < ny_; ++r) {
            int32_t& cur = rowCurves_[size_t(r) * w_ + x];
            cur = std::max(cur, rowCurves_[size_t(r - 1) * w_ + x] + 1);
        }
    return true;
}

bool WarpEngine::Prepare()
{
    const int32_t* block = qdf::ParameterBlock(m_);
    if (!Build(width, height, size_.columns, size_.rows, block))
        return false;
    return DisplacementEngine::Prepare();
}

void WarpEngine::Release()
{
    FreeTables(colCurves_, rowCurves_);
    DisplacementEngine::Release();
}

void WarpEngine::MapRow(int r, int n, int32_t* sx, int32_t* sy)
{
    const int32_t Y = r * 16;
    // The column tables have entries for rows 0 to h_ - 1 only.
    if (r < 0 || r >= h_ || colCurves_.empty()) {
        IdentityRow(r, n, sx, sy);
        return;
    }
    const int64_t W16 = int64_t(16) * w_, H16 = int64_t(16) * h_;
    int cell = 0;
    for (int c = 0; c < n; ++c) {
        const int32_t X = c * 16;
        if (c >= w_) {
            sx[c] = X;
            sy[c] = Y;
            continue;
        }
        // Horizontal cell from the column curves at this row (the search starts where the
        // last column's ended and wraps to 0).
        auto colAt = [&](int k) { return colCurves_[size_t(k) * h_ + r]; };
        // Cell 0 is open to the left and cell nx_ to the right, so with ordered curves some cell
        // matches any X.
        auto inCell = [&](int k) {
            const bool afterLeft = k == 0 || X >= colAt(k - 1);
            const bool beforeRight = k == nx_ || X < colAt(k);
            return afterLeft && beforeRight;
        };
        if (!inCell(cell)) {
            int k = cell;
            for (int tries = 0; tries <= nx_; ++tries) {
                k = k >= nx_ ? 0 : k + 1;
                if (inCell(k))
                    break;
            }
            cell = k;
        }
        const int64_t Lx = cell == 0 ? 0 : colAt(cell - 1), Rx = cell == nx_ ? W16 : colAt(cell);
        // Vertical cell from the row curves at this column.
        int row = 0;
        while (row < ny_ && Y >= rowCurves_[size_t(row) * w_ + c])
            ++row;
        const int64_t Ty = row == 0 ? 0 : rowCurves_[size_t(row - 1) * w_ + c];
        const int64_t By = row == ny_ ? H16 : rowCurves_[size_t(row) * w_ + c];
        // The regular cell's span in place of the rounded cell size: a grid without offsets
        // maps every position to itself.
        const int64_t regL = cell * W16 / (nx_ + 1), regR = (cell + 1) * W16 / (nx_ + 1);
        const int64_t regT = row * H16 / (ny_ + 1), regB = (row + 1) * H16 / (ny_ + 1);
        // If the first line moved from 1600 to 2560 and the second stays at 3200, X = 2880 gives
        // 1600 + 320 * 1600 / 640 = 2400. The divisor is held to 1 because a border cell can
        // shrink to nothing when a curve leaves the picture.
        sx[c] = int32_t(regL + (X - Lx) * (regR - regL) / std::max<int64_t>(Rx - Lx, 1));
        sy[c] = int32_t(regT + (Y - Ty) * (regB - regT) / std::max<int64_t>(By - Ty, 1));
    }
}

}  // namespace rubber
