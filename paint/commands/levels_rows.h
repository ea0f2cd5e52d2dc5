// The Levels adjustment without windows: a channel's input and output levels and gamma
// with its lookup table, the gamma trackbar's mapping, the input points' constraint, the
// histogram counting and the preview's row routines, the levels settings file, and the
// geometry of the multi-thumb slider, the gradient bar and the histogram plot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "settings_file.h"

// ---- one channel ------------------------------------------------------------------------

struct LevelsChannel {
    uint8_t inBlack = 0;
    uint8_t inWhite = 255;
    uint8_t outBlack = 0;
    uint8_t outWhite = 255;   // may lie below outBlack: the mapping is inverted
    double exponent = 1.0;    // applied to the normalised input; the shown gamma is 1 / exponent
    uint8_t table[256];

    LevelsChannel();
};

// Channels in their order: master, red, green, blue.
constexpr int kLevelsChannels = 4;
enum { kLevelsMaster = 0, kLevelsRed = 1, kLevelsGreen = 2, kLevelsBlue = 3 };

// Back to the initial values with the identity table.
void ResetLevelsChannel(LevelsChannel& channel);
// The channel's table from its five values.
void BuildLevelsTable(LevelsChannel& channel);

// ---- gamma ------------------------------------------------------------------------------

constexpr double kLevelsGammaMin = 0.1;
constexpr double kLevelsGammaMax = 9.9;

// The gamma the dialog shows for an exponent: 1 / exponent limited to 0.1..9.9.
double LevelsShownGamma(double exponent);
// The gamma as the edit shows it: two decimals, with the small lift that keeps 1.01 from
// becoming 1.00.
double LevelsTwoDecimals(double gamma);
// The gamma trackbar's position (0..255) for an exponent; 127 for 1.
int LevelsTrackbarPosition(double exponent);
// The exponent a trackbar position gives over the channel's input range, 0.1..9.9.
double LevelsExponentFromTrackbar(int position, int inBlack, int inWhite);

// ---- the input points -------------------------------------------------------------------
// The input black stays below the input white: a new value that breaks the order moves
// the points two apart, the other point giving way only at the end of the range.

void LevelsSetInputBlack(LevelsChannel& channel, int value);
void LevelsSetInputWhite(LevelsChannel& channel, int value);

// ---- histogram --------------------------------------------------------------------------

// Counts per channel: 0 the combined values, then red, green and blue.
struct LevelsCounts {
    int counts[kLevelsChannels][256];
};

// The combined value of a pixel through the red, green and blue channels' tables.
inline int LevelsCombined(const uint8_t* redTable, const uint8_t* greenTable, const uint8_t* blueTable, int r, int g,
                          int b)
{
    return (blueTable[b] + 4 * greenTable[g] + 2 * redTable[r] + 3) / 7;
}

// n truecolor pixels (blue, green, red) counted: the combined counts always, the red,
// green and blue counts when `channels` is set.
void CountLevelsTrueRow(const uint8_t* bgr, int n, const uint8_t* redTable, const uint8_t* greenTable,
                        const uint8_t* blueTable, LevelsCounts& counts, bool channels);
// n grey pixels into the combined counts.
void CountLevelsGreyRow(const uint8_t* grey, int n, LevelsCounts& counts);

// ---- preview rows -----------------------------------------------------------------------

// The three tables a truecolor preview applies: each channel's table followed by the
// master table.
struct LevelsComposed {
    uint8_t red[256], green[256], blue[256];
};
void ComposeLevelsTables(const LevelsChannel channels[kLevelsChannels], LevelsComposed& out);
// n truecolor pixels (blue, green, red) from `src` through the composed tables into `dst`.
void ApplyLevelsTrueRow(const LevelsComposed& tables, const uint8_t* src, uint8_t* dst, int n);

// ---- the levels settings file -------------------------------------------------------------
// "SLVL", the record count, the grey flag, then 268-byte records (input black, input
// white, output black, output white, the exponent as a little-endian double, the table):
// the master record alone for a grey image, all four otherwise.

constexpr size_t kLevelsHeaderSize = 6;
constexpr size_t kLevelsRecordSize = 268;

std::vector<uint8_t> WriteLevelsFile(const LevelsChannel channels[kLevelsChannels], bool grey);

// Damaged: shorter than its records, an exponent that is not a number in 0.1..9.9, or an
// input black not below its input white.
using LevelsFileResult = SettingsFileResult;
// Loads the file's values into the channels; a file written for a grey image resets red,
// green and blue. The tables are rebuilt from the values, not taken from the file. On any
// result but Loaded the channels are left as they were.
LevelsFileResult ReadLevelsFile(const uint8_t* data, size_t size, LevelsChannel channels[kLevelsChannels]);

// ---- geometry of the controls ---------------------------------------------------------------

// The multi-thumb slider's layout in a client area of the given size.
struct SliderLayout {
    int thumbWidth = 11, thumbHeight = 20;
    int grooveLeft = 0, grooveY = 0, grooveRight = 0, grooveBottom = 0;
};
SliderLayout LayoutSlider(int clientWidth, int clientHeight);
// The centre x of a thumb at value v (limited to the range).
int SliderThumbCentre(const SliderLayout& layout, int v, int minimum, int maximum);
// The value at a thumb centre x (limited to the range).
int SliderValueAt(const SliderLayout& layout, int centre, int minimum, int maximum);

// The gradient bar's first row (the Levels bar and the curve window's grey bar alike):
// column x of `width` shows 255 x / (width - 1); a bar of one column shows 0.
void GradientRow(uint8_t* row, int width);
// The whole bar: `height` rows of `stride` bytes, each the gradient row.
void GradientRows(uint8_t* bits, int width, int height, size_t stride);
// The histogram plot's column tops (the Levels plot and the curve window's bars alike):
// `columns` columns over 256 bins (narrower plots skip bins, wider ones repeat them; one
// column shows bin 0), each bar as tall as its count against the largest, between plotTop
// and plotBottom.
void HistogramColumnTops(const int counts[256], int plotTop, int plotBottom, int columns, int* tops);
