// Random deformations: every pixel shifted by a random displacement that varies smoothly
// across the picture, row by row from the module's generators: Ripples (a smoothly
// interpolated lattice), Erosion (accumulating correlated noise), Excitations (a
// correlated field). A fixed seed repeats the pattern.
#pragma once

#include "core/displace.h"
#include "core/generators.h"

namespace rubber {

enum RandomType : int { kRipples = 0, kErosion = 1, kExcitations = 2 };

class RandomDeformEngine : public qdf::DisplacementEngine {
public:
    // The seed is 1 while Freeze is set (block integer 4), else `tickSeed` (the tick count
    // when the engine was made), so the preview and the run of one filter run agree.
    RandomDeformEngine(qdf::ModuleState& m, uint32_t tickSeed) : DisplacementEngine(m), seed_(tickSeed) {}
    ~RandomDeformEngine() override;
    bool Prepare() override;
    void Release() override;
    bool ProcessRow(int r) override;
    void ProcessPreviewRow(int r, qdf::PreviewProxy& proxy) override;
    void MapRow(int r, int n, int32_t* sx, int32_t* sy) override;

private:
    // Re-prepares for a new plane range and generates the row's displacements.
    bool CommonStep(int r);

    uint32_t seed_;
    int lastPlanes_ = -1, lastRow_ = -1;
    int type_ = kRipples, size_ = 0, strength_ = 0;
    qdf::RandomGeneratorState gen_{};
    int16_t* x_ = nullptr;
    int16_t* y_ = nullptr;
};

}  // namespace rubber
