// Row ditherers for two colours and for any palette.
#include "ditherer.h"

#include "patterns.h"

#include <algorithm>

namespace qddth {
namespace {

inline int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Error diffusion passes a pixel's whole error on where the picture is smooth, and less of
// it where the picture is busy: there the texture hides the steps of the palette, and
// diffused noise would only add error. Activity is the sum over the channels of the
// horizontal central difference and twice the difference to the row above.
constexpr int kCalm = 16;       // at or below: the whole error
constexpr int kBusy = 64;       // at or above: kBusyShare sixteenths of it
constexpr int kBusyShare = 4;

// One row of a serpentine error-diffusion pass: even rows run left to right, odd rows back.
// The error rows hold `channels` guard entries at each end.
struct SerpentineRow {
    int* cur;
    int* nxt;
    int step;
    ptrdiff_t first;
};

SerpentineRow BeginSerpentine(std::vector<int>& errThis, std::vector<int>& errNext, int channels, unsigned row,
                              size_t width)
{
    std::swap(errThis, errNext);
    std::fill(errNext.begin(), errNext.end(), 0);
    bool leftToRight = (row & 1) == 0;
    return {errThis.data() + channels, errNext.data() + channels, leftToRight ? 1 : -1,
            leftToRight ? 0 : ptrdiff_t(width) - 1};
}

void BgrToGrey(const uint8_t* in, uint8_t* out, size_t width)
{
    for (size_t x = 0; x < width; ++x, in += 3)
        out[x] = uint8_t(GreyOf(in[2], in[1], in[0]));
}

void GreyToBgr(const uint8_t* in, uint8_t* out, size_t width)
{
    for (size_t x = 0; x < width; ++x, out += 3)
        out[0] = out[1] = out[2] = in[x];
}

}  // namespace

void LightAndDark(const std::vector<Rgb>& palette, uint8_t& dark, uint8_t& light)
{
    dark = 0;
    light = 1;
    if (palette.size() == 1)
        light = 0;  // index 1 would lie outside the palette
    else if (palette.size() >= 2 &&
        GreyOf(palette[0].r, palette[0].g, palette[0].b) > GreyOf(palette[1].r, palette[1].g, palette[1].b)) {
        dark = 1;
        light = 0;
    }
}

TwoColourDitherer::TwoColourDitherer(InputMode mode, size_t width, int pattern, uint8_t darkIndex,
                                     uint8_t lightIndex)
    : Ditherer(mode, width), pattern_(pattern), dark_(darkIndex), light_(lightIndex)
{
    if (mode_ == InputMode::Bgr)
        grey_.resize(width);
    if (pattern_ == kPatternDiffusion) {
        errThis_.assign(width + 2, 0);
        errNext_.assign(width + 2, 0);
    }
}

void TwoColourDitherer::Row(const uint8_t* in, uint8_t* out)
{
    const uint8_t* grey = in;
    if (mode_ == InputMode::Bgr) {
        BgrToGrey(in, grey_.data(), width_);
        grey = grey_.data();
    }
    if (pattern_ == kPatternDiffusion)
        Diffuse(grey, out);
    else
        Screen(grey, out);
    ++row_;
}

void TwoColourDitherer::Screen(const uint8_t* grey, uint8_t* out)
{
    const ThresholdTile& t = PatternTile(pattern_);
    const uint8_t* th = &t.threshold[size_t(row_ % unsigned(t.height)) * t.width];
    int col = 0;
    for (size_t x = 0; x < width_; ++x) {
        out[x] = grey[x] > th[col] ? light_ : dark_;
        if (++col == t.width)
            col = 0;
    }
}

// Errors are kept in sixteenths of a grey level.
void TwoColourDitherer::Diffuse(const uint8_t* grey, uint8_t* out)
{
    SerpentineRow sr = BeginSerpentine(errThis_, errNext_, 1, row_, width_);
    int *cur = sr.cur, *nxt = sr.nxt, step = sr.step;
    ptrdiff_t x = sr.first;
    for (size_t i = 0; i < width_; ++i, x += step) {
        int v = Clamp255(grey[x] + ((cur[x] + 8) >> 4));
        bool isLight = v > 127;
        out[x] = isLight ? light_ : dark_;
        int e = v - (isLight ? 255 : 0);
        cur[x + step] += e * 7;
        nxt[x - step] += e * 3;
        nxt[x] += e * 5;
        nxt[x + step] += e;
    }
}

PaletteDitherer::PaletteDitherer(InputMode mode, size_t width, std::shared_ptr<NearestColour> nearest, bool diffuse)
    : Ditherer(mode, width), nearest_(std::move(nearest)), diffuse_(diffuse)
{
    if (mode_ == InputMode::Grey)
        bgr_.resize(width * 3);
    if (diffuse_) {
        errThis_.assign((width + 2) * 3, 0);
        errNext_.assign((width + 2) * 3, 0);
    }
}

void PaletteDitherer::Row(const uint8_t* in, uint8_t* out)
{
    const uint8_t* bgr = in;
    if (mode_ == InputMode::Grey) {
        GreyToBgr(in, bgr_.data(), width_);
        bgr = bgr_.data();
    }
    if (diffuse_)
        Diffuse(bgr, out);
    else
        Map(bgr, out);
    ++row_;
}

void PaletteDitherer::Map(const uint8_t* bgr, uint8_t* out)
{
    NearestColour& nc = *nearest_;
    int lastB = -1, lastG = -1, lastR = -1, last = 0;
    for (size_t x = 0; x < width_; ++x, bgr += 3) {
        int b = bgr[0], g = bgr[1], r = bgr[2];
        if (b != lastB || g != lastG || r != lastR) {
            last = nc.Find(r, g, b);
            lastB = b;
            lastG = g;
            lastR = r;
        }
        out[x] = uint8_t(last);
    }
}

const uint8_t* PaletteDitherer::Strength(const uint8_t* bgr)
{
    if (strength_.size() != width_) {
        strength_.assign(width_, 16);
        above_.assign(bgr, bgr + width_ * 3);
    }
    for (size_t x = 0; x < width_; ++x) {
        const uint8_t* p = bgr + x * 3;
        const uint8_t* l = x > 0 ? p - 3 : p;
        const uint8_t* r = x + 1 < width_ ? p + 3 : p;
        const uint8_t* u = &above_[x * 3];
        int act = 0;
        for (int ch = 0; ch < 3; ++ch) {
            int h = r[ch] - l[ch], v = p[ch] - u[ch];
            act += (h < 0 ? -h : h) + 2 * (v < 0 ? -v : v);
        }
        int w = act <= kCalm ? 16 : act >= kBusy ? kBusyShare : 16 - (16 - kBusyShare) * (act - kCalm) / (kBusy - kCalm);
        strength_[x] = uint8_t(w);
    }
    above_.assign(bgr, bgr + width_ * 3);
    return strength_.data();
}

// Errors are kept in sixteenths of a level, per channel in blue-green-red order.
void PaletteDitherer::Diffuse(const uint8_t* bgr, uint8_t* out)
{
    NearestColour& nc = *nearest_;
    const std::vector<Rgb>& pal = nc.palette();
    const uint8_t* strength = Strength(bgr);
    SerpentineRow sr = BeginSerpentine(errThis_, errNext_, 3, row_, width_);
    int *cur = sr.cur, *nxt = sr.nxt, step = sr.step;
    ptrdiff_t x = sr.first;
    for (size_t i = 0; i < width_; ++i, x += step) {
        const uint8_t* p = bgr + x * 3;
        int* c = cur + x * 3;
        int b = Clamp255(p[0] + ((c[0] + 8) >> 4));
        int g = Clamp255(p[1] + ((c[1] + 8) >> 4));
        int r = Clamp255(p[2] + ((c[2] + 8) >> 4));
        int k = nc.Find(r, g, b);
        out[x] = uint8_t(k);
        int w = strength[x];
        int e[3] = {(b - pal[k].b) * w / 16, (g - pal[k].g) * w / 16, (r - pal[k].r) * w / 16};
        int* ahead = cur + (x + step) * 3;
        int* below = nxt + x * 3;
        int* belowBehind = nxt + (x - step) * 3;
        int* belowAhead = nxt + (x + step) * 3;
        for (int ch = 0; ch < 3; ++ch) {
            ahead[ch] += e[ch] * 7;
            belowBehind[ch] += e[ch] * 3;
            below[ch] += e[ch] * 5;
            belowAhead[ch] += e[ch];
        }
    }
}

}  // namespace qddth
