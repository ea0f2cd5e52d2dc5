// The flow engine of Gravity (the picture runs down as if wet), Wind (smeared along a
// direction) and Pixel storm (single pixels thrown along a direction): smooth random
// fields joined by a four-point cubic, or random pixels, in sixteenths of a pixel.
#pragma once

#include <vector>

#include "core/displace.h"

namespace rubber {

enum FlowFilter : int { kGravity = 0, kWind = 1, kStorm = 2 };

// The cubic join of four control values at t percent: through A at 0 and B at 100.
int32_t FlowJoin(int32_t A, int32_t B, int32_t C, int32_t D, int32_t t);

struct FlowConstants {
    int32_t Lx, Ly, d, threshold, sin, cos;
};
FlowConstants ComputeFlowConstants(int filter, int strength, int second, int direction);

class FlowEngine : public qdf::DisplacementEngine {
public:
    // The seed is 1 while Freeze is set (block integer 4), else `tickSeed`.
    FlowEngine(qdf::ModuleState& m, uint32_t tickSeed) : DisplacementEngine(m), tickSeed_(tickSeed) {}
    bool Prepare() override;
    void Release() override;
    bool ProcessRow(int r) override;
    void ProcessPreviewRow(int r, qdf::PreviewProxy& proxy) override;
    void MapRow(int r, int n, int32_t* sx, int32_t* sy) override;

    // The set-up for a working size and parameters (tests).
    bool Build(int W, int H, int filter, int strength, int second, int direction, uint32_t seed);
    const FlowConstants& constants() const { return k_; }

private:
    bool Setup();
    bool RowStep(int r);
    void GravityRow(int n, int r);

    uint32_t tickSeed_;
    uint32_t seed_ = 1;
    int lastPlanes_ = -1, lastRow_ = -1;
    int W_ = 0, H_ = 0, filter_ = kGravity, strength_ = 50, second_ = 5, direction_ = 0;
    FlowConstants k_{};
    // Gravity: four control rows of each table, the row's results.
    std::vector<int32_t> grid1_, grid2_, t1_, t2_;
    int gridColumns_ = 0;
    // Wind: the two grids over the turned rectangle.
    int columns_ = 0, rows_ = 0;
    int32_t ox_ = 0, oy_ = 0;
};

}  // namespace rubber
