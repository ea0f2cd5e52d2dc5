// Curve edits, curve settings files and the curves' pixel pass.
#include "curve_rows.h"

#include <algorithm>
#include <cstring>

namespace {

uint8_t Clamp255(long long v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// The highest index whose value is not 255, -1 when there is none.
int LastBelowWhite(const uint8_t curve[256])
{
    int t = 255;
    while (t >= 0 && curve[t] == 255)
        --t;
    return t;
}

// The lowest index below 255 whose value is not 0, 255 when there is none.
int FirstAboveBlack(const uint8_t curve[256])
{
    int s = 0;
    while (s < 255 && curve[s] == 0)
        ++s;
    return s;
}

long long Det3(const long long m[3][3])
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// A value rounded to single precision, also where the processor computes in a wider format
// and would keep the wider value in a register.
float Single(float v)
{
    volatile float stored = v;
    return stored;
}

}  // namespace

void IdentityCurve(uint8_t curve[256])
{
    for (int i = 0; i < 256; ++i)
        curve[i] = uint8_t(i);
}

void SetBlackPoint(uint8_t curve[256], int p)
{
    p = std::clamp(p, 0, 255);
    int t = LastBelowWhite(curve);
    if (p == 255)
        p = 254;
    if (t <= p)
        t = p + 1;
    const int a = curve[p];
    for (int j = 0; j < p; ++j)
        curve[j] = 0;
    for (int j = p; j < t; ++j)
        curve[j] = Clamp255((a * j - a * p) / (t - p) + curve[j] - a);
}

void SetWhitePoint(uint8_t curve[256], int p)
{
    p = std::clamp(p, 0, 255);
    int s = FirstAboveBlack(curve);
    if (p == 0)
        p = 1;
    if (s >= p)
        s = p - 1;
    const int a = 255 - curve[p];
    for (int j = p + 1; j < 256; ++j)
        curve[j] = 255;
    for (int j = p; j >= s; --j)
        curve[j] = Clamp255(curve[j] + a - ((p - j) * a) / (p - s));
}

void SetGreyPoint(uint8_t curve[256], int p)
{
    int lo = 0;
    while (lo < 255 && curve[lo] == 0)
        ++lo;
    if (lo == 255)
        lo = 254;
    int hi = LastBelowWhite(curve);
    if (hi <= 0)
        hi = 1;
    if (hi <= lo)
        lo = hi - 1;
    if (!(lo < p && p < hi))
        return;
    // The parabola y = A x^2 + B x + C through (lo, 0), (p, 128) and (hi, 255).
    const long long xs[3] = {lo, p, hi}, ys[3] = {0, 128, 255};
    long long m[3][3], mA[3][3], mB[3][3], mC[3][3];
    for (int r = 0; r < 3; ++r) {
        const long long row[3] = {xs[r] * xs[r], xs[r], 1};
        for (int c = 0; c < 3; ++c)
            m[r][c] = mA[r][c] = mB[r][c] = mC[r][c] = row[c];
        mA[r][0] = mB[r][1] = mC[r][2] = ys[r];
    }
    const float det = float(Det3(m));
    if (det == 0.0f)
        return;
    const float a = Single(float(Det3(mA)) / det), b = Single(float(Det3(mB)) / det), c = Single(float(Det3(mC)) / det);
    // The coefficients are single precision, the polynomial is evaluated wider: the value
    // at the grey point can then fall just short of 128, and is truncated.
    for (int x = lo + 1; x < hi; ++x) {
        const double y = (double(a) * x + double(b)) * x + double(c);
        curve[x] = uint8_t(std::clamp(int(y), 0, 255));
    }
}

void AutoRange(uint8_t curve[256], const int counts[256])
{
    unsigned long long total = 0;
    for (int i = 0; i < 256; ++i)
        total += unsigned(std::max(counts[i], 0));
    const unsigned long long t = std::max<unsigned long long>(1, total) / 100;
    memset(curve, 0, 256);
    // The low cut: the first index after the darkest 1 %.
    int i = 0;
    unsigned long long run = 0;
    while (i < 256 && run < t)
        run += unsigned(std::max(counts[i++], 0));
    // The high cut: below the brightest 1 %, which becomes white.
    int e = 255;
    run = 0;
    while (e >= 0 && run < t) {
        run += unsigned(std::max(counts[e], 0));
        curve[e--] = 255;
    }
    if (t == 0 || e > 254)
        e = 254;
    if (i == e) {
        // A single value between the cuts: a step there. (Clamped from above so that the
        // step stays inside the curve and the curve keeps rising.)
        i = std::min(i, 253);
        e = i + 1;
    }
    for (int j = i; j <= e; ++j)
        curve[j] = Clamp255((j * 255 - i * 255) / (e - i));
    for (int j = std::max(e + 1, 0); j < 256; ++j)
        curve[j] = 255;
}

void Equalize(uint8_t curve[256], const int counts[256])
{
    unsigned long long total = 0;
    for (int i = 0; i < 256; ++i)
        total += unsigned(std::max(counts[i], 0));
    total = std::max<unsigned long long>(1, total);
    curve[0] = 0;
    unsigned long long run = 0;
    for (int i = 1; i < 256; ++i) {
        run += unsigned(std::max(counts[i - 1], 0));
        curve[i] = uint8_t(std::min<unsigned long long>(255, run * 256 / total));
    }
    for (int i = 1; i < 256; ++i)
        curve[i] = std::max(curve[i], curve[i - 1]);
}

void SmoothCurve(uint8_t curve[256])
{
    uint8_t old[256];
    memcpy(old, curve, sizeof old);
    const int a = old[0], d = old[255] - a;
    for (int i = 1; i < 255; ++i) {
        int s = 0;
        for (int k = i - 8; k <= i + 8; ++k) {
            const int kk = std::clamp(k, 0, 255);
            s += old[kk] - (d * kk) / 255 - a;
        }
        curve[i] = Clamp255(a + (d * i) / 255 + s / 17);
    }
}

std::vector<uint8_t> WriteCurveFile(const CurveSet& curves, bool grey)
{
    std::vector<uint8_t> out = {'A', 'M', 'A', 'G', uint8_t(grey ? 1 : 4), uint8_t(grey ? 1 : 0)};
    for (int c = 0; c < (grey ? 1 : kCurveChannels); ++c)
        out.insert(out.end(), curves[c], curves[c] + 256);
    return out;
}

SettingsFileResult ReadCurveFile(const uint8_t* bytes, size_t size, CurveSet& curves)
{
    if (!bytes || size < 4 || memcmp(bytes, "AMAG", 4) != 0)
        return SettingsFileResult::Foreign;
    if (size < kCurveFileGrey)
        return SettingsFileResult::Damaged;
    const bool grey = bytes[5] == 1;
    if (size != (grey ? kCurveFileGrey : kCurveFileColour))
        return SettingsFileResult::Damaged;
    memcpy(curves[0], bytes + 6, 256);
    for (int c = 1; c < kCurveChannels; ++c) {
        if (grey)
            IdentityCurve(curves[c]);
        else
            memcpy(curves[c], bytes + 6 + 256 * c, 256);
    }
    return SettingsFileResult::Loaded;
}

CurveTables::CurveTables(const CurveSet& curves)
{
    for (int i = 0; i < 256; ++i) {
        red[i] = curves[0][curves[1][i]];
        green[i] = curves[0][curves[2][i]];
        blue[i] = curves[0][curves[3][i]];
    }
}

void ApplyCurvesTrue(const CurveSet& curves, const CurveTables& tables, const uint8_t* src, uint8_t* dst, size_t n,
                     CurveHistogram* histogram)
{
    if (histogram) {
        int* master = (*histogram)[0];
        int* red = (*histogram)[1];
        int* green = (*histogram)[2];
        int* blue = (*histogram)[3];
        const uint8_t *cr = curves[1], *cg = curves[2], *cb = curves[3];
        for (size_t i = 0; i < n; ++i) {
            const uint8_t b = src[3 * i], g = src[3 * i + 1], r = src[3 * i + 2];
            ++blue[b];
            ++green[g];
            ++red[r];
            ++master[(cb[b] + 2 * cr[r] + 4 * cg[g] + 3) / 7];
        }
    }
    if (!dst)
        return;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = src[3 * i], g = src[3 * i + 1], r = src[3 * i + 2];
        dst[3 * i] = tables.blue[b];
        dst[3 * i + 1] = tables.green[g];
        dst[3 * i + 2] = tables.red[r];
    }
}

void ApplyCurvesGrey(const CurveSet& curves, const uint8_t* src, uint8_t* dst, size_t n, CurveHistogram* histogram)
{
    if (histogram) {
        int* master = (*histogram)[0];
        for (size_t i = 0; i < n; ++i)
            ++master[src[i]];
    }
    if (!dst)
        return;
    const uint8_t* m = curves[0];
    for (size_t i = 0; i < n; ++i)
        dst[i] = m[src[i]];
}
