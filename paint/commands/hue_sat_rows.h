// The pixel work of the Hue/Saturation dialog without windows: the integer hue, lightness
// and saturation conversions (hue 0..1535 in six sectors of 256, saturation 0..256,
// lightness 0..255), the tables that spread each colour range's settings over the hues
// with triangular weights, the transform of one colour and of a run of pixels, and the
// ".hs" settings file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "settings_file.h"

constexpr int kHueRanges = 7;   // 0 Master, then red, yellow, green, cyan, blue, magenta
constexpr int kHueScale = 1536;

void RGBToHLS(int r, int g, int b, int* h, int* l, int* s);
void HLSToRGB(int h, int l, int s, int* r, int* g, int* b);

struct HueSatSetting {
    int hue;          // degrees: -180..180 for Master, -60..60 for a colour range
    int saturation;   // percent -100..100
    int lightness;    // percent -100..100
};

struct HueRecord {
    int newHue;
    int weight[6];   // red, yellow, green, cyan, blue, magenta
};

struct HueSatTables {
    uint8_t lightness[256];
    HueRecord hues[kHueScale + 1];
};

// The weights of the six ranges at hue k (0..1536).
void HueWeights(int k, int weight[6]);
// The tables of the settings; with reset, the lightness identity and every hue kept.
void BuildHueSatTables(const HueSatSetting settings[kHueRanges], bool reset, HueSatTables& tables);
// One colour through the settings.
void AdjustHueSatPixel(const HueSatSetting settings[kHueRanges], const HueSatTables& tables, int* r, int* g, int* b);
// n truecolor pixels (blue, green, red) from `src` into `dst` (may be the same run).
void ApplyHueSat(const HueSatSetting settings[kHueRanges], const HueSatTables& tables, const uint8_t* src,
                 uint8_t* dst, size_t n);
// What a range's swatch shows: its base colour changed by the Master and its own settings
// alone (range 1..6).
void HueRangeSwatch(const HueSatSetting settings[kHueRanges], int range, int baseR, int baseG, int baseB, int* r,
                    int* g, int* b);

// ---- ".hs" settings files: the code QDHS, the count 7, seven records of 7 bytes -------------
constexpr size_t kHueSatFileSize = 54;
std::vector<uint8_t> WriteHueSatFile(const HueSatSetting settings[kHueRanges]);
// A file of the right code but another count or size is damaged; on any result but Loaded
// the settings are unchanged. Values are brought into the dialog's ranges (a colour
// range's hue to -60..60, Master's to -180..180).
SettingsFileResult ReadHueSatFile(const uint8_t* bytes, size_t size, HueSatSetting settings[kHueRanges]);
// The hue a range's slider reaches either side of 0.
constexpr int HueReach(int range) { return range == 0 ? 180 : 60; }
