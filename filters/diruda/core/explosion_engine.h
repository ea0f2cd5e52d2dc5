// Explosions and Collapses: the picture pushed out from the centre of the filter rectangle
// or pulled in, by an amount that depends on the direction (a ring of random peaks and
// valleys, straight or smooth) or on each pixel alone (a random share of the pixels).
#pragma once

#include <vector>

#include "core/displace.h"

namespace rubber {

enum ExplosionType : int { kBurst = 0, kBlot = 1, kSplash = 2, kBlackHole = 3, kEarthQuake = 4, kQuickSands = 5 };

class ExplosionEngine : public qdf::DisplacementEngine {
public:
    // The seed is 1 while Freeze is set (block integer 4), else `tickSeed`.
    ExplosionEngine(qdf::ModuleState& m, uint32_t tickSeed) : DisplacementEngine(m), tickSeed_(tickSeed) {}
    bool Prepare() override;
    void Release() override;
    bool ProcessRow(int r) override;
    void MapRow(int r, int n, int32_t* sx, int32_t* sy) override;

    // The set-up for a working size and parameters (tests): false when the table cannot be
    // had. `seed` seeds the module's generator.
    bool Build(int W, int H, int strength, int size, int type, uint32_t seed);
    void Map(int32_t X, int32_t Y, int32_t* sx, int32_t* sy);
    int32_t Rmax() const { return rmax_; }
    int32_t Amplitude() const { return a_; }
    const std::vector<int32_t>& table() const { return table_; }
    int SegmentLength() const { return e_; }

private:
    uint32_t tickSeed_;
    uint32_t seed_ = 1;
    int lastPlanes_ = -1;
    int W_ = 0, H_ = 0, type_ = 0, k_ = 10;
    int32_t a_ = 16, rmax_ = 0;
    int e_ = 1;
    std::vector<int32_t> table_;
};

}  // namespace rubber
