// Perspective: narrows or widens the picture progressively from top to bottom (vertical
// setting) and from left to right (horizontal setting); 100 is no change.
#pragma once

#include "core/displace.h"

namespace rubber {

class PerspectiveEngine : public qdf::DisplacementEngine {
public:
    explicit PerspectiveEngine(qdf::ModuleState& m) : DisplacementEngine(m) {}
    bool Prepare() override;
    bool MapIsRepeatable() const override { return true; }
    void MapRow(int r, int n, int32_t* sx, int32_t* sy) override;
    // One position (sixteenths) for working size w x h and settings 1..199.
    static void Map(int x, int y, int w, int h, int vertical, int horizontal, int32_t* sx, int32_t* sy);

private:
    int vertical_ = 100, horizontal_ = 100;
};

}  // namespace rubber
