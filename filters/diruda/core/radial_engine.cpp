/*
 * Maps output positions to source positions for four filters, in integers of a sixteenth of a
 * pixel. RadialEngine::Prepare reads the settings, ComputeRadialConstants derives the constants
 * and RadialMap::Build fills the tables that the filter and type need; this has to come before
 * MapRow, which falls back to the identity without a map. MapRow then takes one of three ways: x
 * from a table per column, one y for the whole row, or a radial formula per pixel. The radial way
 * works on the horizontal scale, where the ellipse inscribed in the picture becomes a circle.
 */
#include "radial_engine.h"

#include <cmath>
#include <new>

namespace rubber {

using qdf::MulDiv;

RadialConstants ComputeRadialConstants(int W, int H, int S, int N, int filter, int type)
{
    RadialConstants k{};
    k.W = W;
    k.H = H;
    k.S = S < 1 ? 1 : S;
    k.N = N < 1 ? 1 : N;
    k.filter = filter;
    k.type = type;
    k.CX = 8 * W;
    k.CY = 8 * H;
    k.AX = 8 * W - 8;
    k.AY = 8 * H - 8;
    const int64_t w2 = int64_t(W) * W, h2 = int64_t(H) * H;
    int64_t base = w2 + h2;
    if (filter != kWhirl && type == 0)
        base = 2 * w2;
    else if (filter != kWhirl && type == 1)
        base = 2 * h2;
    // The factor 64 is 8 squared, so for type 2 this is half the diagonal in sixteenths. A 100 x
    // 100 picture gives 1131, and S = 50 then makes Rs 1131 * 75 / 50 = 1696.
    k.R = int32_t(std::sqrt(double(64 * base)));
    k.Rs = int32_t(int64_t(k.R) * 75 / k.S);
    k.DX = 16 * W;
    k.DY = 16 * H;
    // The divisions come before the factor 8, so the amplitude is a multiple of 8: W = 640, S =
    // 50, N = 10 gives 3200 / 50 * 8 = 512, or 32 pixels.
    k.AmpX = int32_t((int64_t(W) * k.S / k.N) / 50 * 8);
    k.AmpY = int32_t((int64_t(H) * k.S / k.N) / 50 * 8);
    k.AmpR = int32_t((int64_t(k.S) * k.AX / k.N) / 50) >> 1;
    // Chosen so that Whirl's angle (g - AX)^2 / Q is about S * 12868 / 50 at the centre: half a
    // turn for S = 50, falling to none at g = AX. Q is a divisor and is therefore kept at 1 or
    // more.
    const int64_t q = ((int64_t(k.AX) * k.AX / k.S) * 50) / 12868;
    k.Q = int32_t(q < 1 ? 1 : q > 0x7FFFFFFF ? 0x7FFFFFFF : q);
    return k;
}

SineTable::SineTable()
{
    for (int i = 0; i <= 1024; ++i)
        t_[i] = int32_t(4096.0 * std::sin(i * 3.1415 * 0.00048828125));
}

// Folds the angle into the first quarter turn and sets the sign. The peak at 6434 reads entry 6434
// * 2048 / 12868 = 1024, which is why the table has 1025 entries.
int32_t SineTable::Sin(int32_t a) const
{
    const int32_t r = a % 25736;
    if (r < 6434)
        return t_[r * 2048 / 12868];
    if (r < 12868)
        return t_[(12868 - r) * 2048 / 12868];
    if (r < 19302)
        return -t_[(r - 12868) * 2048 / 12868];
    return -t_[(25736 - r) * 2048 / 12868];
}

namespace {

inline int32_t Abs(int32_t v) { return v < 0 ? -v : v; }
inline int32_t Times(int64_t a, int64_t b) { return int32_t(a * b / 4096); }  // towards zero
// The same for a sine or cosine (|v| < 4096) and an offset of at most 16 x 32767: the
// product fits in 32 bits.
inline int32_t Times32(int32_t offset, int32_t v) { return offset * v / 4096; }

// One axis of the types that move along x or y alone: position P (sixteenths) with the
// axis's centre C, half extent A, limit D (16 x extent), extent in pixels and wave amplitude.
int32_t AxisMap(const RadialConstants& k, const SineTable& s, int32_t P, int32_t C, int32_t A, int32_t D,
                int32_t extent, int32_t amp)
{
    const int32_t d = P - C;
    if (k.filter == kPinch) {
        // The centre and the rim (d = A) stay put and the points between read from further out.
        // With W = 100, S = 50 and type 0, P = 1200 has d = 400 and reads from 800 + 400 * 1296 /
        // 904 = 1373.
        const int32_t v = C + MulDiv(d, k.Rs - Abs(d), k.Rs - A);
        return v < 0 || v > D - 1 ? P : v;
    }
    if (k.filter == kPunch) {
        // The reverse of Pinch: the same P = 1200 reads from 800 + 400 * 1248 / 1640 = 1104,
        // nearer the centre. At P = 0, d is 8 beyond A, so the result can fall below 0 and is
        // clamped.
        const int32_t v = C + MulDiv(d, Abs(d) + k.Rs / 2, k.Rs / 2 + A);
        return v < 0 ? 0 : v;
    }
    if (extent < 2)
        return P;
    // The phase makes N full turns from the first pixel to the last; extent - 1 is the divisor,
    // hence the test above.
    const int32_t v = P + Times(s.Sin(((P >> 4) * 25736 / (extent - 1)) * k.N), amp);
    return v >= 0 && (v >> 4) < extent ? v : P;
}
int32_t ColumnX(const RadialConstants& k, const SineTable& s, int32_t X)
{
    return AxisMap(k, s, X, k.CX, k.AX, k.DX, k.W, k.AmpX);
}
int32_t RowY(const RadialConstants& k, const SineTable& s, int32_t Y)
{
    return AxisMap(k, s, Y, k.CY, k.AY, k.DY, k.H, k.AmpY);
}

}  // namespace

bool RadialMap::Build(const RadialConstants& k)
{
    k_ = k;
    try {
        // Must be emptied on a rebuild: MapRow takes a filled column_ as the sign that only x
        // moves.
        column_.clear();
        byG_.clear();
        backY_.clear();
        if (k.type == 2 || k.filter == kWhirl) {
            // Source y from f2 (horizontal scale) for every accepted f2: -CX .. DX - CX - 1.
            backY_.resize(size_t(k.DX > 0 ? k.DX : 1));
            for (int32_t i = 0; i < k.DX; ++i)
                backY_[size_t(i)] = k.CY + MulDiv(i - k.CX, k.AY, k.AX);
            const int32_t top = k.AX > 0 ? k.AX : 0;
            if (k.filter == kWhirl) {
                // One entry for each g from 0 to AX; MapRow turns away larger distances before it
                // reads the table.
                byG_.resize(2 * size_t(top + 1));
                for (int32_t g = 0; g <= top; ++g) {
                    int32_t a = MulDiv(g - k.AX, g - k.AX, k.Q);
                    if (a < 0)
                        a = 0;
                    byG_[2 * size_t(g)] = sine_.Sin(a);
                    byG_[2 * size_t(g) + 1] = sine_.Cos(a);
                }
            } else if (k.filter == kWave) {
                byG_.resize(size_t(top + 1));
                for (int32_t g = 0; g <= top; ++g) {
                    const int32_t a = k.W > 1 ? int32_t(int64_t(g >> 4) * 25736 / (k.W - 1)) * k.N : 0;
                    byG_[size_t(g)] = Times(sine_.Sin(a), k.AmpR);
                }
            }
        } else if (k.type == 0 && k.filter != kWave) {
            column_.resize(size_t(k.W > 0 ? k.W : 1));
            for (int32_t c = 0; c < k.W; ++c)
                column_[size_t(c)] = ColumnX(k, sine_, c * 16);
        } else if (k.type == 1 && k.filter == kWave) {
            // Wave has its types the other way round from Pinch and Punch: type 1 moves x and type
            // 0 moves y.
            column_.resize(size_t(k.W > 0 ? k.W : 1));
            for (int32_t c = 0; c < k.W; ++c)
                column_[size_t(c)] = ColumnX(k, sine_, c * 16);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void RadialMap::MapRow(int r, int n, int32_t* sx, int32_t* sy) const
{
    const RadialConstants& k = k_;
    const int32_t Y = r * 16;
    auto identity = [&] { qdf::DisplacementEngine::IdentityRow(r, n, sx, sy); };
    const bool xOnly = !column_.empty();
    const bool yOnly = k.filter != kWhirl && ((k.type == 1 && k.filter != kWave) || (k.type == 0 && k.filter == kWave));
    if (k.filter < kPinch || k.filter > kWhirl || k.type < 0 || k.type > (k.filter == kWhirl ? 1 : 2)) {
        identity();
        return;
    }
    if (xOnly) {
        for (int c = 0; c < n; ++c) {
            sx[c] = c < k.W ? column_[size_t(c)] : c * 16;
            sy[c] = Y;
        }
        return;
    }
    if (yOnly) {
        const int32_t y = RowY(k, sine_, Y);
        for (int c = 0; c < n; ++c) {
            sx[c] = c * 16;
            sy[c] = y;
        }
        return;
    }
    // The radial types and Whirl: per pixel the distance g from the centre on the
    // horizontal scale; the row fixes f (the vertical offset on that scale). The constants
    // are locals: the stores into sx and sy could alias them.
    const int32_t CX = k.CX, AX = k.AX, DX = k.DX, Rs = k.Rs;
    const int filter = k.filter, type = k.type;
    const int32_t dy = Y - k.CY;
    // With W = 200 and H = 100, dy = 396 becomes 396 * 1592 / 792 = 796, half of AX just as 396 is
    // half of AY.
    const int32_t f = k.AY ? MulDiv(dy, k.AX, k.AY) : dy;
    const double f2sq = double(int64_t(f) * f);
    const int32_t* const back = backY_.data();
    const int32_t* const byG = byG_.data();
    auto accept = [&](int c, int32_t u, int32_t f2) {
        const int32_t x = CX + u, yh = CX + f2;
        // Both tests use DX because f2 is still on the horizontal scale; back turns it into a real
        // y, and the test also keeps the index inside that table. A source outside the picture
        // leaves the pixel where it is.
        if (x >= 0 && x < DX && yh >= 0 && yh < DX) {
            sx[c] = x;
            sy[c] = back[yh];
        } else {
            sx[c] = c * 16;
            sy[c] = Y;
        }
    };
    for (int c = 0; c < n; ++c) {
        const int32_t X = c * 16, dx = X - CX;
        const int32_t g = int32_t(std::sqrt(double(dx) * dx + f2sq));
        // Beyond the inscribed ellipse nothing moves. Wave also divides by g, so the centre has to
        // be left out.
        if (g > AX || ((filter == kWave || filter == kWhirl) && g == 0) || (filter == kWave && k.W < 2)) {
            sx[c] = X;
            sy[c] = Y;
            continue;
        }
        switch (filter) {
        case kPinch:
            accept(c, MulDiv(dx, Rs - g, Rs - AX), MulDiv(f, Rs - g, Rs - AX));
            break;
        case kPunch:
            accept(c, MulDiv(dx, g + Rs / 2, Rs / 2 + AX), MulDiv(f, g + Rs / 2, Rs / 2 + AX));
            break;
        case kWave: {
            const int32_t h = byG[g];
            // Shifts the point by h along its ray: dx = 300, f = 400, g = 500 and h = 50 add 30
            // and 40.
            accept(c, dx + MulDiv(h, dx, g), f + MulDiv(h, f, g));
            break;
        }
        default: {  // Whirl
            const int32_t sn = byG[2 * g], cs = byG[2 * g + 1];
            const int32_t fs = Times32(f, sn), fc = Times32(f, cs), xs = Times32(dx, sn), xc = Times32(dx, cs);
            // The two types rotate by the same angle in opposite directions.
            if (type == 0)
                accept(c, fs + xc, fc - xs);
            else
                accept(c, xc - fs, fc + xs);
            break;
        }
        }
    }
}

bool RadialEngine::Prepare()
{
    int S = 1, N = 10, filter = kPinch, type = 0;
    if (const int32_t* block = qdf::ParameterBlock(m_)) {
        S = block[0];
        N = block[1];
        filter = block[2];
        type = block[3];
    }
    map_.reset(new (std::nothrow) RadialMap);
    if (!map_ || !map_->Build(ComputeRadialConstants(width, height, S, N, filter, type))) {
        // Without a map MapRow gives the identity, so a failed build leaves no half-filled tables
        // in use.
        map_.reset();
        return false;
    }
    return DisplacementEngine::Prepare();
}

void RadialEngine::Release()
{
    map_.reset();
    DisplacementEngine::Release();
}

void RadialEngine::MapRow(int r, int n, int32_t* sx, int32_t* sy)
{
    if (map_)
        map_->MapRow(r, n, sx, sy);
    else
        IdentityRow(r, n, sx, sy);
}

}  // namespace rubber
