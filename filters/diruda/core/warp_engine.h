// Warp: a grid of NUMX x NUMY control points (1 to 15 each way) over the picture; the grid
// lines bend through the moved points as smooth curves, and each cell of the regular grid
// is stretched into the matching cell of the bent grid.
#pragma once

#include <vector>

#include "core/displace.h"

namespace rubber {

constexpr int kWarpMaxLines = 15;
constexpr int kWarpBlockInts = 516;  // 256 offset pairs, scratch, flag, NUMX, NUMY

// The grid size the dialog and the run share (the module keeps one).
struct WarpGridSize {
    int columns = 5, rows = 5;
};

class WarpEngine : public qdf::DisplacementEngine {
public:
    WarpEngine(qdf::ModuleState& m, const WarpGridSize& size) : DisplacementEngine(m), size_(size) {}
    bool Prepare() override;
    bool MapIsRepeatable() const override { return true; }
    void Release() override;
    void MapRow(int r, int n, int32_t* sx, int32_t* sy) override;

    // The tables for a working size, a grid size and offsets (pairs in per mille, c + r x
    // columns); false when they cannot be had.
    bool Build(int w, int h, int columns, int rows, const int32_t* offsets);

private:
    int w_ = 0, h_ = 0, nx_ = 0, ny_ = 0;
    std::vector<int32_t> colCurves_;  // nx_ curves, each h_ values: x (sixteenths) at every row
    std::vector<int32_t> rowCurves_;  // ny_ curves, each w_ values: y at every column
    const WarpGridSize& size_;
};

// One curve through points (t, v), sampled at t = 0, 16, 32 .. 16 (count - 1): each segment
// a cubic whose end slopes average the neighbouring chords.
void SampleWarpCurve(const double* t, const double* v, int points, int count, int32_t* out);

}  // namespace rubber
