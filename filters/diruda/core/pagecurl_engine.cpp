/*
 * Draws a page corner that curls away, one output row at a time. ComputeCurl turns the settings
 * into a circle and the slopes of its two tangent lines; CurlRow then gets the class of each pixel
 * from CurlRegion and its bytes from CurlValue, carrying the last written value along the row. Run
 * works through the host's row requests and may return halfway, keeping geometry_, row_ and
 * started_ for the next call. RunPreview has the whole picture at hand and uses a single loop with
 * a geometry of its own.
 */
#include "pagecurl_engine.h"

#include <algorithm>
#include <cmath>

namespace rubber {

namespace {

// The eight types are four corners times two families: these four measure the curl along the
// height, the others along the width. With MirrorX and MirrorY each type has its own combination,
// so the geometry is worked out for one corner only.
bool VerticalFamily(int type)
{
    return type == 0 || type == 3 || type == 4 || type == 7;
}
bool MirrorX(int type)
{
    return type == 1 || type == 2 || type == 4 || type == 7;
}
bool MirrorY(int type)
{
    return type == 1 || type == 3 || type == 5 || type == 7;
}

// A point of the type's frame in image coordinates (and back: the mirroring is its own
// inverse).
void ToImage(const CurlGeometry& g, double xf, double yf, int32_t* x, int32_t* y)
{
    *x = int32_t(std::floor(MirrorX(g.type) ? g.W - xf : xf));
    *y = int32_t(std::floor(MirrorY(g.type) ? g.H - yf : yf));
}

// The added 1 keeps yf = 0 from dividing by zero. ComputeCurl and CurlRegion must share this
// function, since their slopes are compared with each other.
float Slope(double xf, double yf)
{
    return float(xf * 1024 / (yf + 1));
}

}  // namespace

CurlGeometry ComputeCurl(int strength, int type, int width, int height)
{
    CurlGeometry g;
    g.strength = std::min(std::max(strength, 1), 99);
    g.type = std::min(std::max(type, 0), 7);
    g.W = width;
    g.H = height;
    const bool vertical = VerticalFamily(g.type);
    const int L = vertical ? height : width;
    const float F = vertical ? 0.21220659f : 0.28937262f;
    // The factor is close to pi / 200, so strength 50 gives an angle of 0.7854 and a = L, while 99
    // stays just short of the right angle, where the tangent has no value. With L = 400 and
    // strength 50 in the vertical family, R is 84.9, ri 84 and c 315.1.
    const double a = std::tan(double(g.strength * 0.015708f)) * L;
    const double R = std::min(a * F, double(L / 2));
    g.ri = int32_t(std::floor(R));
    const double c = L - R;
    const double t = std::atan(a / std::max(c, 1e-6));
    // The centre lies c / cos(t) from the corner, so R over that distance is the sine of the angle
    // between the line to the centre and either tangent. The tangents run at t + p and t - p, and
    // the points below are where they touch the circle.
    const double p = std::asin(std::min(1.0, R * std::cos(t) / std::max(c, 1e-6)));
    // In the roll's frame: u across the curled edge, v along it.
    const double cu = a, cv = c;
    const double p1u = a + R * std::cos(p + t), p1v = c - R * std::sin(p + t);
    const double p2u = a - R * std::cos(t - p), p2v = c + R * std::sin(t - p);
    auto frame = [&](double u, double v, double* xf, double* yf) {
        *xf = vertical ? u : v;
        *yf = vertical ? v : u;
    };
    double x1f, y1f, x2f, y2f, xcf, ycf;
    frame(p1u, p1v, &x1f, &y1f);
    frame(p2u, p2v, &x2f, &y2f);
    frame(cu, cv, &xcf, &ycf);
    ToImage(g, x1f, y1f, &g.x1, &g.y1);
    ToImage(g, x2f, y2f, &g.x2, &g.y2);
    ToImage(g, xcf, ycf, &g.xc, &g.yc);
    // Taken from the unrounded points in the type's frame, because CurlRegion forms its slope in
    // that frame too.
    g.k1 = Slope(x1f, y1f);
    g.k2 = Slope(x2f, y2f);
    return g;
}

// A piecewise curve: 0 at u = 0.25, its peak of 255 at 0.5, 50 at 0.75 and a smaller ridge of 150
// near 0.9. Just above u = 1 it turns negative.
int CurlShade(float u)
{
    double v;
    if (u < 0.075)
        v = 50 + 666.7 * u;
    else if (u < 0.125)
        v = 50 + 500 * std::fabs(u - 0.1f);
    else if (u < 0.375)
        v = 800 * std::fabs(u - 0.25);
    else if (u < 0.625)
        v = 255 - 1240 * std::fabs(u - 0.5);
    else if (u < 0.875)
        v = 50 + 500 * std::fabs(u - 0.75);
    else if (u < 0.93)
        v = 150 - 1818.2 * std::fabs(u - 0.9025f);
    else
        v = 100 - 1400 * (u - 0.93f);
    return int(std::floor(v));
}

int CurlRegion(const CurlGeometry& g, int x, int y, float* o)
{
    // The pixel in the type's frame.
    const double xf = MirrorX(g.type) ? g.W - x : x, yf = MirrorY(g.type) ? g.H - y : y;
    const float s = Slope(xf, yf);
    const int64_t dx = x - g.xc, dy = y - g.yc;
    const bool outside = dx * dx + dy * dy > int64_t(g.ri) * g.ri;
    bool flat, beyond;
    // The families swap the axes, which reverses the slopes: k1 is the larger one here and the
    // smaller one below. In both, o runs from 0 on the k2 line to nearly 1 on the k1 line, and the
    // 0.1 keeps the divisor from zero if the lines coincide.
    if (VerticalFamily(g.type)) {
        *o = (s - g.k2) / (g.k1 - g.k2 + 0.1f);
        flat = s > g.k1;
        beyond = s > g.k2;
    } else {
        *o = (g.k2 - s) / (g.k2 - g.k1 + 0.1f);
        flat = s < g.k1;
        beyond = s < g.k2;
    }
    if (flat)
        return 0;
    bool box, background;
    switch (g.type) {
    case 0: box = x < g.x1 && y < g.y2; background = x < g.xc; break;
    case 1: box = y > g.y1 && x > g.x2; background = y > g.yc; break;
    case 2: box = y < g.y1 && x > g.x2; background = y < g.yc; break;
    case 3: box = x < g.x1 && y > g.y2; background = x < g.xc; break;
    case 4: box = x > g.x1 && y < g.y2; background = x > g.xc; break;
    case 5: box = y > g.y1 && x < g.x2; background = y > g.yc; break;
    case 6: box = y < g.y1 && x < g.x2; background = y < g.yc; break;
    default: box = x > g.x1 && y > g.y2; background = x > g.xc; break;
    }
    // The order matters, as the first match wins. What neither test takes, such as the inside of
    // the circle, is the front of the roll.
    if (box && beyond && outside)
        return 1;
    if (background && outside)
        return 2;
    return 3;
}

uint8_t CurlValue(int region, float o, uint8_t a, uint8_t b, uint8_t c)
{
    switch (region) {
    case 0:
        return a;
    case 1: {
        const int shade = CurlShade(1.0f - o);
        // For a = b = 200 and shade 255 this is (200 + 100 + 510) / 3 = 270, cut to 255.
        const unsigned v = (unsigned(b) + a / 2u + 2u * unsigned(shade < 0 ? 0 : shade)) / 3u;
        return uint8_t(std::min(v, 255u));
    }
    case 2:
        return c;
    default:
        // Just outside the tangent lines (o below 0, from rounding) the roll is dark.
        return uint8_t(o > 0 ? std::min(255.0, std::floor(std::sqrt(double(o)) * a)) : 0);
    }
}

namespace {

// One row: in -> out, `planes` bytes a pixel of which `channels` are processed. With
// `regionsKept`, a pixel whose region differs from the previous pixel's is not written.
void CurlRow(const CurlGeometry& g, int y, const uint8_t* in, uint8_t* out, int width, int planes, int channels,
             const uint8_t* background, bool regionsKept)
{
    uint8_t running[8] = {};
    // Seeded from the first pixel, so the back of the page has a value to blend with before
    // anything is written.
    for (int j = 0; j < channels && j < 8; ++j)
        running[j] = in[j];
    int previous = 0;
    for (int x = 0; x < width; ++x) {
        float o = 0;
        const int region = CurlRegion(g, x, y, &o);
        const uint8_t* a = in + intptr_t(x) * planes;
        uint8_t* d = out + intptr_t(x) * planes;
        for (int j = 0; j < channels && j < 8; ++j) {
            const uint8_t v = CurlValue(region, o, a[j], running[j], background[j < 4 ? j : 3]);
            if (!regionsKept || region == previous) {
                d[j] = v;
                running[j] = v;
            }
        }
        previous = region;
    }
}

int Channels(const FilterRecord& r)
{
    // The last plane is then left out: CurlRow steps over it without writing it.
    return r.inLayerPlanes && r.inTransparencyMask ? r.planes - 1 : r.planes;
}

}  // namespace

void PageCurlEngine::Request(int row)
{
    FilterRecord& r = rec();
    const int top = r.filterRect.top, bottom = r.filterRect.bottom;
    const int absRow = top + row;
    const int inTop = row == 0 ? top : std::max(top, absRow - 1);
    const int inBottom = row == 0 ? std::min(bottom, top + 2) : std::min(bottom, absRow + 2);
    r.inRect = qdf::MakeRect(inTop, r.filterRect.left, inBottom, r.filterRect.right);
    r.outRect = qdf::MakeRect(absRow, r.filterRect.left, absRow + 1, r.filterRect.right);
    r.inLoPlane = r.outLoPlane = 0;
    r.inHiPlane = r.outHiPlane = int16_t(r.planes - 1);
}

void PageCurlEngine::Run()
{
    FilterRecord& r = rec();
    const int W = qdf::Width(r.filterRect), H = qdf::Height(r.filterRect);
    if (!started_) {
        const int32_t* block = qdf::ParameterBlock(m_);
        geometry_ = ComputeCurl(block ? block[0] : 30, block ? block[2] : 0, W, H);
        row_ = 0;
        started_ = true;
        prepared = 1;
        Request(0);
        if (m_.AdvanceState()) {
            // started_ survives only if the run can be resumed; the next call then skips the
            // set-up and goes straight to row_, whose data was requested here.
            if (!m_.ResumeLater())
                started_ = false;
            return;
        }
    }
    qdf::WaitScope wait(m_);
    while (row_ < H) {
        if (r.abortProc && r.abortProc()) {
            r.inRect = r.outRect = r.maskRect = PIRect{};
            started_ = false;
            m_.result = 1;
            return;
        }
        if (r.progressProc)
            r.progressProc(row_, H);
        if (r.inData && r.outData) {
            // inRect may begin one row above the current one, so the row is found from inRect.top;
            // outRect holds just the current row and needs no offset.
            const uint8_t* in = static_cast<const uint8_t*>(r.inData) + intptr_t(r.filterRect.top + row_ - r.inRect.top) * r.inRowBytes;
            CurlRow(geometry_, row_, in, static_cast<uint8_t*>(r.outData), W, r.planes, Channels(r), r.backColor, true);
        }
        ++row_;
        // row_ moves on before the request, so that a resumed call works on the row the buffers
        // then hold.
        if (row_ < H) {
            Request(row_);
            if (m_.AdvanceState()) {
                if (!m_.ResumeLater())
                    started_ = false;
                return;
            }
        }
    }
    started_ = false;
    prepared = 0;
    r.inRect = r.outRect = r.maskRect = PIRect{};
    r.inLoPlane = r.inHiPlane = r.outLoPlane = r.outHiPlane = 0;
    if (m_.hostIndex != 3 && m_.hostIndex != 4)
        m_.AdvanceState();
}

void PageCurlEngine::RunPreview(qdf::PreviewProxy& p)
{
    if (!p.source || !p.result)
        return;
    const int32_t* block = qdf::ParameterBlock(m_);
    // The geometry is computed for the preview's own size, and each pixel is written, even where
    // the region changes.
    const CurlGeometry g = ComputeCurl(block ? block[0] : 30, block ? block[2] : 0, p.width, p.height);
    qdf::WaitScope wait(m_);
    for (int y = 0; y < p.height; ++y)
        CurlRow(g, y, p.SourceRow(y), p.ResultRow(y), p.width, p.planes, Channels(rec()), rec().backColor, false);
}

}  // namespace rubber
