// Hue/Saturation conversions, tables, pixel transform and settings file.
#include "hue_sat_rows.h"

#include <algorithm>
#include <cstring>

namespace {

// Computes the hue, saturation and lightness adjustment in integers, for single pixels, rows and
// swatches, and converts its settings to and from file bytes. Hue runs round a circle of six
// 256-step sectors (red 0, yellow 256, green 512), and saturation goes from 0 to 256.
// BuildHueSatTables has to run after a change of settings. AdjustHueSatPixel then splits a pixel
// into hue, lightness and saturation, looks up the new hue, converts back to RGB and applies the
// lightness settings last.
int Channel(int h, int m1, int m2)
{
    // Shifted hues may be negative or past a full turn, and % keeps the sign, hence the added
    // turn.
    h %= kHueScale;
    if (h < 0)
        h += kHueScale;
    if (h < 256)
        return m1 + ((m2 - m1) * h) / 256;
    if (h < 768)
        return m2;
    if (h < 1024)
        return m1 + ((m2 - m1) * (1024 - h)) / 256;
    return m1;
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Whether hue h lies inside the open window of range i (0 red .. 5 magenta).
bool InWindow(int i, int h)
{
    // Neighbouring windows overlap: hue 300 lies in both yellow's and green's. Red's wraps round
    // the end of the scale.
    switch (i) {
    case 0: return h < 256 || h > 1280;
    case 1: return h > 0 && h < 512;
    case 2: return h > 256 && h < 768;
    case 3: return h > 512 && h < 1024;
    case 4: return h > 768 && h < 1280;
    default: return h > 1024;
    }
}

}  // namespace

void RGBToHLS(int r, int g, int b, int* h, int* l, int* s)
{
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    *l = (mx + mn + 1) >> 1;
    // Greys have no hue, and leaving here avoids dividing by a zero span.
    if (mx == mn) {
        *h = 0;
        *s = 0;
        return;
    }
    const int d = mx - mn;
    // The divisor is the widest span possible at this lightness, which keeps saturation within
    // 256: pure red gives 255 * 256 / 255 = 256.
    const int den = mx + mn >= 257 ? 512 - mx - mn : mx + mn;
    *s = (d * 256) / den;
    const int rr = ((mx - b) * 256) / d, gg = ((mx - g) * 256) / d, bb = ((mx - r) * 256) / d;
    int hue;
    if (mx == r)
        hue = rr - gg;
    else if (mx == g)
        hue = bb - rr + 512;
    else
        hue = gg - bb + 1024;
    if (hue < 0)
        hue += kHueScale;
    *h = hue;
}

void HLSToRGB(int h, int l, int s, int* r, int* g, int* b)
{
    if (s == 0) {
        *r = *g = *b = Clamp(l, 0, 255);
        return;
    }
    // Pure red, l 128 and s 256, gives m2 = 256 and m1 = 0; the clamp below brings 256 down to
    // 255.
    const int m2 = l <= 128 ? (l * (s + 256)) / 256 : s + l - (s * l) / 256;
    const int m1 = 2 * l - m2;
    *r = Clamp(Channel(h + 512, m1, m2), 0, 255);
    *g = Clamp(Channel(h, m1, m2), 0, 255);
    *b = Clamp(Channel(h - 512, m1, m2), 0, 255);
}

void HueWeights(int k, int w[6])
{
    // Red's triangle is split across the two ends of the scale. The weights add up to 256: hue 300
    // gives yellow 212 and green 44.
    w[0] = k < 256 ? 256 - k : k > 1280 ? k - 1280 : 0;
    for (int i = 1; i < 6; ++i) {
        // A triangle of height 256 centred on 256 i, reaching zero one sector either side.
        const int centre = 256 * i;
        w[i] = k > centre - 256 && k <= centre ? k - (centre - 256)
               : k > centre && k < centre + 256 ? centre + 256 - k
                                                : 0;
    }
}

void BuildHueSatTables(const HueSatSetting settings[kHueRanges], bool reset, HueSatTables& t)
{
    // Positive values move towards 255, negative ones towards 0: at 50 an entry of 200 becomes
    // 227, at -50 it becomes 100.
    const int a = settings[0].lightness;
    for (int i = 0; i < 256; ++i) {
        if (reset)
            t.lightness[i] = uint8_t(i);
        else
            t.lightness[i] = uint8_t(Clamp(a <= 0 ? i + (i * a) / 100 : i + ((255 - i) * a) / 100, 0, 255));
    }
    for (int k = 0; k <= kHueScale; ++k) {
        HueRecord& rec = t.hues[k];
        HueWeights(k, rec.weight);
        if (reset) {
            rec.newHue = k;
            continue;
        }
        // Master's 180 degrees are 768 units, and a range set to 60 moves its centre by a whole
        // sector, 256. The sum may leave the scale; Channel wraps it.
        int hue = k + (settings[0].hue * 768) / 180;
        for (int i = 0; i < 6; ++i)
            hue += (rec.weight[i] * settings[i + 1].hue) / 60;
        rec.newHue = hue;
    }
}

void AdjustHueSatPixel(const HueSatSetting settings[kHueRanges], const HueSatTables& t, int* r, int* g, int* b)
{
    int h, l, s;
    RGBToHLS(*r, *g, *b, &h, &l, &s);
    const HueRecord& rec = t.hues[h];
    int s2 = s + (settings[0].saturation * 256) / 100;
    // Scaled by the pixel's own saturation, so a range setting adds nothing to greys. At full
    // weight 100 doubles s and -100 takes it to 0.
    for (int i = 0; i < 6; ++i)
        s2 += (settings[i + 1].saturation * rec.weight[i] * s) / 25600;
    s2 = Clamp(s2, 0, 256);
    int c[3];
    HLSToRGB(rec.newHue, l, s2, &c[0], &c[1], &c[2]);
    for (int& v : c)
        v = t.lightness[v];
    // Window and weight go by the hue before the shift, so a range keeps acting on the colours it
    // covered originally.
    for (int i = 0; i < 6; ++i) {
        const int v = settings[i + 1].lightness;
        if (v == 0 || !InWindow(i, h))
            continue;
        const int w = rec.weight[i];
        // The channels by size: largest, middle, smallest.
        int order[3] = {0, 1, 2};
        std::sort(order, order + 3, [&](int x, int y) { return c[x] > c[y]; });
        int& large = c[order[0]];
        int& mid = c[order[1]];
        int& small = c[order[2]];
        const int hiSpan = large - small;
        // At full weight and v = 50, channels 200, 120, 40 become 200, 160, 120; at -50 they
        // become 120, 80, 40.
        if (v > 0) {
            const int midGain = ((large - mid) * w * v) / 25600;
            small += (hiSpan * w * v) / 25600;
            mid += midGain;
        } else {
            const int midLoss = ((mid - small) * w * -v) / 25600;
            large -= (hiSpan * w * -v) / 25600;
            mid -= midLoss;
        }
    }
    *r = Clamp(c[0], 0, 255);
    *g = Clamp(c[1], 0, 255);
    *b = Clamp(c[2], 0, 255);
}

void ApplyHueSat(const HueSatSetting settings[kHueRanges], const HueSatTables& tables, const uint8_t* src,
                 uint8_t* dst, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        // Pixels are stored blue, green, red. All three bytes are read before one is written, so
        // src and dst may be the same row.
        int r = src[3 * i + 2], g = src[3 * i + 1], b = src[3 * i];
        AdjustHueSatPixel(settings, tables, &r, &g, &b);
        dst[3 * i] = uint8_t(b);
        dst[3 * i + 1] = uint8_t(g);
        dst[3 * i + 2] = uint8_t(r);
    }
}

void HueRangeSwatch(const HueSatSetting settings[kHueRanges], int range, int baseR, int baseG, int baseB, int* r,
                    int* g, int* b)
{
    int h, l, s;
    RGBToHLS(baseR, baseG, baseB, &h, &l, &s);
    const HueSatSetting& m = settings[0];
    // The base colour is taken as the centre of its range, so the range's shifts count in full,
    // without a weight.
    const HueSatSetting& own = settings[Clamp(range, 1, kHueRanges - 1)];
    h += (m.hue * 768) / 180 + (own.hue * 256) / 60;
    s = Clamp(s + (m.saturation * 256) / 100 + (own.saturation * 256) / 100, 0, 256);
    l = Clamp(l + (m.lightness * 128) / 100 + (own.lightness * 128) / 100, 0, 256);
    HLSToRGB(h, l, s, r, g, b);
}

std::vector<uint8_t> WriteHueSatFile(const HueSatSetting settings[kHueRanges])
{
    std::vector<uint8_t> out = {'S', 'H', 'D', 'Q', uint8_t(kHueRanges)};
    const auto put16 = [&](int v) {
        // Two's complement, low byte first: -30 is stored as E2 FF.
        const uint16_t u = uint16_t(int16_t(v));
        out.push_back(uint8_t(u & 0xFF));
        out.push_back(uint8_t(u >> 8));
    };
    for (int i = 0; i < kHueRanges; ++i) {
        out.push_back(uint8_t(i));
        put16(settings[i].hue);
        put16(settings[i].saturation);
        put16(settings[i].lightness);
    }
    return out;
}

SettingsFileResult ReadHueSatFile(const uint8_t* bytes, size_t size, HueSatSetting settings[kHueRanges])
{
    if (!bytes || size < 4 || memcmp(bytes, "SHDQ", 4) != 0)
        return SettingsFileResult::Foreign;
    // The signature matched, so a wrong length or count means a damaged file, not a foreign one.
    // Nothing has been written to settings yet.
    if (size != kHueSatFileSize || bytes[4] != kHueRanges)
        return SettingsFileResult::Damaged;
    const auto get16 = [&](size_t at) { return int(int16_t(uint16_t(bytes[at] | bytes[at + 1] << 8))); };
    for (int i = 0; i < kHueRanges; ++i) {
        // Five header bytes, seven per range, and 1 to step over the range's index byte: range 1
        // has its hue at 13.
        const size_t at = 5 + 7 * size_t(i) + 1;
        settings[i].hue = Clamp(get16(at), -HueReach(i), HueReach(i));
        settings[i].saturation = Clamp(get16(at + 2), -100, 100);
        settings[i].lightness = Clamp(get16(at + 4), -100, 100);
    }
    return SettingsFileResult::Loaded;
}
