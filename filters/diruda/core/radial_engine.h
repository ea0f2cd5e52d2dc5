// The radial engine of Pinch, Punch, Wave and Whirl: every output position of the filter
// rectangle maps to a source position by one of eleven integer formulas chosen from the
// filter and its type, in sixteenths of a pixel around the centre of the working area.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/displace.h"

namespace rubber {

enum RadialFilter : int { kPinch = 0, kPunch = 1, kWave = 2, kWhirl = 3 };

// The run constants of one working size (32-bit values, 64-bit squares, so that images up
// to the record's 32767 pixels work).
struct RadialConstants {
    int32_t CX, CY, AX, AY, R, Rs, DX, DY, AmpX, AmpY, AmpR, Q;
    int32_t W, H, S, N;
    int filter, type;
};
RadialConstants ComputeRadialConstants(int W, int H, int S, int N, int filter, int type);

// The quarter-wave sine table in 1/4096 (1025 entries; 25736 angle units a full turn).
class SineTable {
public:
    SineTable();
    int32_t Sin(int32_t a) const;  // a >= 0
    int32_t Cos(int32_t a) const { return Sin(a + 6434); }

private:
    int32_t t_[1025];
};

// The mapping of one set of constants, with the tables that spare the per-pixel work what
// depends on one column, one row or one distance only. Values are those of the formulas.
class RadialMap {
public:
    // False when the tables cannot be had.
    bool Build(const RadialConstants& k);
    void MapRow(int r, int n, int32_t* sx, int32_t* sy) const;
    const RadialConstants& constants() const { return k_; }

private:
    RadialConstants k_{};
    SineTable sine_;
    std::vector<int32_t> column_;    // per output column: the mapped x (types that move x only)
    std::vector<int32_t> byG_;       // per distance g: Whirl sin, cos pairs; Wave the radial shift
    std::vector<int32_t> backY_;     // f2 + CX -> CY + MulDiv(f2, AY, AX)
};

class RadialEngine : public qdf::DisplacementEngine {
public:
    explicit RadialEngine(qdf::ModuleState& m) : DisplacementEngine(m) {}
    bool Prepare() override;
    bool MapIsRepeatable() const override { return true; }
    void Release() override;
    void MapRow(int r, int n, int32_t* sx, int32_t* sy) override;

private:
    std::unique_ptr<RadialMap> map_;
};

}  // namespace rubber
