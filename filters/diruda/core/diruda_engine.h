// Diruda: the picture pulled like a rubber sheet. The point under the anchor moves by the
// drag; the rest follows with a fall-off towards the edges. Parameters are per mille of
// the working size, so one drag serves the preview and the image alike.
#pragma once

#include <vector>

#include "core/displace.h"

namespace rubber {

// The block: drag x, drag y, anchor x, anchor y (per mille), scratch, show-dialog flag.
struct DirudaParams {
    int32_t dragX = 0, dragY = 0, anchorX = 500, anchorY = 500;
};

class DirudaEngine : public qdf::DisplacementEngine {
public:
    explicit DirudaEngine(qdf::ModuleState& m) : DisplacementEngine(m) {}
    bool Prepare() override;
    bool MapIsRepeatable() const override { return true; }
    void Release() override;
    void MapRow(int r, int n, int32_t* sx, int32_t* sy) override;

    // The tables for a working size and parameters (tests): false when they cannot be had.
    bool Build(int w, int h, const DirudaParams& p);
    void Map(int x, int y, int32_t* sx, int32_t* sy) const;

private:
    int w_ = 0, h_ = 0;
    int32_t x0_ = 0, y0_ = 0;  // the drag, negated, in pixels
    std::vector<int32_t> wx_, wy_;     // weights in 1/4096 per column and row
    std::vector<int32_t> pullX_;       // per column: MulDiv(16 X0, wx, 4096)
};

}  // namespace rubber
