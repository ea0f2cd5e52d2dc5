// The pixel work of the Curves dialog without windows: the tone-curve editing rules (black,
// white and grey points, automatic range, equalisation, smoothing), the curve settings
// files, and the pass that sends colour bytes through a channel curve and the master curve
// while it counts the histogram.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "settings_file.h"

// Curves by channel: 0 master, 1 red, 2 green, 3 blue.
constexpr int kCurveChannels = 4;
using CurveSet = uint8_t[kCurveChannels][256];
// Counts of the same four channels.
using CurveHistogram = int[kCurveChannels][256];

void IdentityCurve(uint8_t curve[256]);

// ---- curve edits on one 256-entry curve --------------------------------------------------

// Inputs up to `p` become 0; the rest up to the last entry below 255 is stretched to meet.
void SetBlackPoint(uint8_t curve[256], int p);
// Inputs from `p` become 255; the rest down to the first entry above 0 is stretched to meet.
void SetWhitePoint(uint8_t curve[256], int p);
// Input `p` is brought to the middle grey through a parabola between the ends of the range
// the curve does not clip.
void SetGreyPoint(uint8_t curve[256], int p);
// The curve that stretches the histogram's range, 1 % cut at either end.
void AutoRange(uint8_t curve[256], const int counts[256]);
// The curve that flattens the histogram (the running sum scaled to 0..255).
void Equalize(uint8_t curve[256], const int counts[256]);
// Each inner entry averaged with its 8 neighbours each side around the straight line
// between the two ends; the ends stay.
void SmoothCurve(uint8_t curve[256]);

// ---- curve settings files ("AMAG", count, grey flag, master curve, red, green, blue) ----

constexpr size_t kCurveFileGrey = 6 + 256;
constexpr size_t kCurveFileColour = 6 + 4 * 256;
std::vector<uint8_t> WriteCurveFile(const CurveSet& curves, bool grey);
// The curves of a whole curve file (with the grey flag the colour curves become the
// identity); a file with the code but not exactly the size its flag gives is damaged. On
// any result but Loaded the curves are unchanged.
SettingsFileResult ReadCurveFile(const uint8_t* bytes, size_t size, CurveSet& curves);

// ---- the pass over the pixels -------------------------------------------------------------

// Each byte through its channel curve, then through the master curve.
struct CurveTables {
    uint8_t blue[256], green[256], red[256];
    explicit CurveTables(const CurveSet& curves);
};
// n truecolor pixels (blue, green, red) from `src` into `dst` (may be the same run);
// with a histogram, the red, green and blue counts of the source bytes and the master count
// of the channel-mapped luminance (B' + 2 R' + 4 G' + 3) / 7. Null `dst`: counts only.
void ApplyCurvesTrue(const CurveSet& curves, const CurveTables& tables, const uint8_t* src, uint8_t* dst, size_t n,
                     CurveHistogram* histogram);
// n grey bytes through the master curve, counted in the master histogram.
void ApplyCurvesGrey(const CurveSet& curves, const uint8_t* src, uint8_t* dst, size_t n, CurveHistogram* histogram);
