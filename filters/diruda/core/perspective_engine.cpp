#include "perspective_engine.h"

namespace rubber {

namespace {

// A mapped coordinate as single precision: beyond the extent is a point outside (extent
// + 1), a negative one is -1, the rest rounds to the nearest (halves up).
int32_t Settle(double value, int extent)
{
    const float v = float(value);
    if (v > float(extent))
        return extent + 1;
    if (v < 0.0f)
        return -1;
    return int32_t(v + 0.5f);
}

}  // namespace

void PerspectiveEngine::Map(int x, int y, int w, int h, int vertical, int horizontal, int32_t* sx, int32_t* sy)
{
    const double F = 16.0 * w, G = 16.0 * h;
    const int V = vertical - 100, Z = horizontal - 100;
    const double kx = V < 0 ? (G - y) * V : -double(y) * V;
    *sx = Settle(F / 2 + (x - F / 2) * 100.0 * G / (100.0 * G + kx), int(F));
    const double ky = Z < 0 ? (F - x) * Z : -double(x) * Z;
    *sy = Settle(G / 2 + (y - G / 2) * 100.0 * F / (100.0 * F + ky), int(G));
}

bool PerspectiveEngine::Prepare()
{
    if (const int32_t* block = qdf::ParameterBlock(m_)) {
        vertical_ = block[0];
        horizontal_ = block[1];
    }
    return DisplacementEngine::Prepare();
}

void PerspectiveEngine::MapRow(int r, int n, int32_t* sx, int32_t* sy)
{
    for (int c = 0; c < n; ++c)
        Map(c * 16, r * 16, width, height, vertical_, horizontal_, &sx[c], &sy[c]);
}

}  // namespace rubber
