// Page curl: one corner of the picture curls away as a cone-shaped roll. Every pixel is
// classed against the two lines from the corner that touch the roll's circle: flat, the
// back of the rolled page, the uncovered background, or the shaded front of the roll. Not a
// mapping: the engine drives its own rows and computes each byte from the byte beneath.
#pragma once

#include "core/displace.h"

namespace rubber {

// The geometry of one curl over a width x height area.
struct CurlGeometry {
    int strength = 30, type = 0;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, xc = 0, yc = 0, ri = 0;
    float k1 = 0, k2 = 0;
    int32_t H = 0, W = 0;
};
CurlGeometry ComputeCurl(int strength, int type, int width, int height);

// Region of a pixel: 0 flat, 1 back of the page, 2 background, 3 front of the roll.
int CurlRegion(const CurlGeometry& g, int x, int y, float* o);
// The value of one channel: input a, running value b, background c, in region `region`.
uint8_t CurlValue(int region, float o, uint8_t a, uint8_t b, uint8_t c);
// The highlight across the back of the page for u = 1 - o.
int CurlShade(float u);

class PageCurlEngine : public qdf::DisplacementEngine {
public:
    explicit PageCurlEngine(qdf::ModuleState& m) : DisplacementEngine(m) {}
    void MapRow(int r, int n, int32_t* sx, int32_t* sy) override { IdentityRow(r, n, sx, sy); }
    void Run() override;
    void RunPreview(qdf::PreviewProxy& proxy) override;

private:
    void Request(int row);
    CurlGeometry geometry_;
    int row_ = 0;
    bool started_ = false;
};

}  // namespace rubber
