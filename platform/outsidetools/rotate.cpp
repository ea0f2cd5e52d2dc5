// Rotation by inverse mapping: each output pixel looks up where it came from.
#include "rotate.h"

#include <cmath>

namespace qdnamed {
namespace {

// Cosine and sine, exact for whole quarter turns so that 90 degrees moves pixels exactly.
void Turn(int hundredths, double& c, double& s)
{
    // The % operator keeps the sign, so adding a full turn brings negative angles into 0..35999:
    // -9000 becomes 27000.
    int a = ((hundredths % 36000) + 36000) % 36000;
    switch (a) {
    case 0: c = 1, s = 0; return;
    case 9000: c = 0, s = 1; return;
    case 18000: c = -1, s = 0; return;
    case 27000: c = 0, s = -1; return;
    default: {
        double r = a * 3.14159265358979323846 / 18000.0;
        c = std::cos(r);
        s = std::sin(r);
    }
    }
}

}  // namespace

// Gives the box round the turned picture: 100 x 50 at 9000 becomes 50 x 100. The 1e-6 keeps
// rounding error from adding a pixel, so 30.0000000001 yields 30 and not 31.
void RotatedSize(int width, int height, int hundredths, int& outWidth, int& outHeight)
{
    double c, s;
    Turn(hundredths, c, s);
    outWidth = int(std::ceil(std::fabs(width * c) + std::fabs(height * s) - 1e-6));
    outHeight = int(std::ceil(std::fabs(width * s) + std::fabs(height * c) - 1e-6));
    if (outWidth < 1)
        outWidth = 1;
    if (outHeight < 1)
        outHeight = 1;
}

Plane Rotate(const Plane& src, int hundredths, bool interpolate, const uint8_t* background)
{
    double c, s;
    Turn(hundredths, c, s);
    int ow, oh;
    RotatedSize(src.width, src.height, hundredths, ow, oh);
    Plane out = MakePlane(ow, oh, src.channels);
    // Paletted pixels are moved as indices, so they need the same palette.
    out.palette = src.palette;
    const int ch = src.channels;
    const double scx = src.width / 2.0, scy = src.height / 2.0, ocx = ow / 2.0, ocy = oh / 2.0;
    for (int y = 0; y < oh; ++y) {
        uint8_t* d = out.row(y);
        double dy = y + 0.5 - ocy;
        for (int x = 0; x < ow; ++x, d += ch) {
            // Offsets run from the middle of each picture to pixel centres. A 4 x 2 source at 9000
            // gives 2 x 4, and output (0, 0) has dx -0.5 and dy -1.5, hence sx 0 and sy 1: the
            // source pixel at column 0, row 1.
            double dx = x + 0.5 - ocx;
            // Inverse turn of the output pixel centre into the source.
            double sx = c * dx + s * dy + scx - 0.5, sy = -s * dx + c * dy + scy - 0.5;
            // Source centres are whole numbers here, so half a pixel beyond the first and last
            // centres is still picture.
            if (sx < -0.5 || sy < -0.5 || sx > src.width - 0.5 || sy > src.height - 0.5) {
                for (int k = 0; k < ch; ++k)
                    d[k] = background[k];
                continue;
            }
            if (!interpolate) {
                // A position exactly on the far edge rounds to width or height, so the index is
                // clamped.
                int ix = int(std::floor(sx + 0.5)), iy = int(std::floor(sy + 0.5));
                ix = ix < 0 ? 0 : ix >= src.width ? src.width - 1 : ix;
                iy = iy < 0 ? 0 : iy >= src.height ? src.height - 1 : iy;
                const uint8_t* p = src.row(iy) + size_t(ix) * ch;
                for (int k = 0; k < ch; ++k)
                    d[k] = p[k];
                continue;
            }
            double fx = sx < 0 ? 0 : sx, fy = sy < 0 ? 0 : sy;
            int x0 = int(fx), y0 = int(fy);
            // With fx set to x0 the weight ax is 0, so the last column is used unblended.
            if (x0 >= src.width - 1) { x0 = src.width - 1; fx = x0; }
            if (y0 >= src.height - 1) { y0 = src.height - 1; fy = y0; }
            int x1 = x0 + 1 < src.width ? x0 + 1 : x0, y1 = y0 + 1 < src.height ? y0 + 1 : y0;
            double ax = fx - x0, ay = fy - y0;
            const uint8_t *p00 = src.row(y0) + size_t(x0) * ch, *p01 = src.row(y0) + size_t(x1) * ch,
                          *p10 = src.row(y1) + size_t(x0) * ch, *p11 = src.row(y1) + size_t(x1) * ch;
            for (int k = 0; k < ch; ++k) {
                // The four weights sum to 1, so v stays within 0..255 and the + 0.5 below rounds
                // it: 100 and 200 with ax 0.25 and ay 0 give 125.
                double v = (p00[k] * (1 - ax) + p01[k] * ax) * (1 - ay) + (p10[k] * (1 - ax) + p11[k] * ax) * ay;
                d[k] = uint8_t(v + 0.5);
            }
        }
    }
    return out;
}

}  // namespace qdnamed
