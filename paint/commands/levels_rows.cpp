// The Levels adjustment's tables, histogram rows, settings file and control geometry.
#include "levels_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Keeps a channel's five values and its 256-byte table in step. The input setters change only the
// values, so BuildLevelsTable must run after them before the table's readers see the change. A
// colour byte passes through its own channel's table and then the master's, which
// ComposeLevelsTables folds into one lookup for ApplyLevelsTrueRow. Saving copies values and
// table, while loading checks the records before it touches the caller's channels. The slider,
// gradient and histogram functions keep no state and turn values into pixels by truncating integer
// division.
LevelsChannel::LevelsChannel()
{
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t(i);
}

void ResetLevelsChannel(LevelsChannel& channel) { channel = LevelsChannel(); }

namespace {
// The value rounded to a double. The 32-bit build computes in the x87's wider registers,
// where 95 x (255 / 190) stays just below 127.5 and the table's rounding would differ from
// the same sum in doubles.
inline double AsDouble(double x)
{
    volatile double v = x;
    return v;
}
}  // namespace

void BuildLevelsTable(LevelsChannel& c)
{
    const int b = c.inBlack, w = c.inWhite, ob = c.outBlack, ow = c.outWhite;
    for (int i = 0; i <= b; ++i)
        c.table[i] = uint8_t(ob);
    for (int i = w; i < 256; ++i)
        c.table[i] = uint8_t(ow);
    // A NaN exponent fails every comparison: it is taken as the lowest too.
    const double g = c.exponent >= 0.1 ? c.exponent : 0.1;
    // Limits for values the setters would not produce: black 200 with white 100 becomes the run
    // 200..201, a single entry, so the span never goes negative.
    const int lo = b == 255 ? 254 : b;
    int hi = w == 0 ? 1 : w;
    if (hi < lo)
        hi = lo + 1;
    double d = double(hi - lo);
    // Equal points leave a span of 0; the 1 keeps k finite, and the loop below then makes no pass.
    if (d == 0)
        d = 1.0;
    const double k = AsDouble(std::abs(ow - ob) / AsDouble(std::pow(d, g)));
    for (int i = lo; i < hi; ++i) {
        // Measured from the end with the lower output, so the power's base and k stay non-negative
        // when the output is inverted. Output 255 down to 0 over input 0..255 with exponent 1:
        // entry 55 has run 200, k is 1, and the result is 200.
        const double run = ob <= ow ? double(i - lo) : double(hi - i);
        const int v = int(AsDouble(AsDouble(AsDouble(std::pow(run, g)) * k) + 0.5)) + (ob <= ow ? ob : ow);
        c.table[i] = uint8_t(std::clamp(v, 0, 255));
    }
}

// An exponent of 0 or NaN has no finite reciprocal and shows as the maximum.
double LevelsShownGamma(double exponent)
{
    const double gamma = 1.0 / exponent;
    return std::isfinite(gamma) ? std::clamp(gamma, kLevelsGammaMin, kLevelsGammaMax) : kLevelsGammaMax;
}

// Rounds up from a third decimal of about 4.5: 1.234 gives trunc(123.95), so 1.23, and 1.236 gives
// trunc(124.15), so 1.24.
double LevelsTwoDecimals(double gamma) { return std::trunc((gamma + 0.0055) * 100) * 0.01; }

int LevelsTrackbarPosition(double exponent)
{
    const double gamma = 1.0 / exponent;
    return std::clamp(255 - int(255 / std::pow(2.0, gamma) + 0.55), 0, 255);
}

// Finds the exponent that sends the input at distance h from the black point to half the output:
// (h / f)^e = 1/2. Position 191 over 0..255 gives h = 64 and about 0.501, close to the 0.5 that
// LevelsTrackbarPosition places there.
double LevelsExponentFromTrackbar(int position, int inBlack, int inWhite)
{
    const double t = 255 - std::clamp(position, 0, 255);
    double f = double(inWhite - inBlack);
    if (f <= 1)
        f = 2;
    // The floor of 0.1 keeps the logarithm finite at position 255, where t is 0.
    double h = std::max(f * t / 255, 0.1);
    // At position 0 the logarithms would cancel and divide by zero. As f is at least 2, h stays at
    // 1 or more.
    if (h == f)
        h -= 1;
    return std::clamp(std::log(2.0) / (std::log(f) - std::log(h)), kLevelsGammaMin, kLevelsGammaMax);
}

// A value at or past the white point is not kept: with white at 200, asking for 220 gives 198.
void LevelsSetInputBlack(LevelsChannel& c, int value)
{
    value = std::clamp(value, 0, 255);
    if (value < c.inWhite) {
        c.inBlack = uint8_t(value);
        return;
    }
    // No room for two steps below the white point, so it moves up first: white 1 becomes 3 and
    // black lands on 1.
    if (c.inWhite < 2)
        c.inWhite = uint8_t(c.inWhite + 2);
    c.inBlack = uint8_t(c.inWhite - 2);
}

void LevelsSetInputWhite(LevelsChannel& c, int value)
{
    value = std::clamp(value, 0, 255);
    if (value > c.inBlack) {
        c.inWhite = uint8_t(value);
        return;
    }
    // The mirror case at the top: black 254 drops to 252 and white becomes 254.
    if (c.inBlack > 253)
        c.inBlack = uint8_t(c.inBlack - 2);
    c.inWhite = uint8_t(c.inBlack + 2);
}

// Adds to the counts without clearing them, so an image is summed row by row and the caller zeroes
// them beforehand. The single-colour counts take the raw bytes; only the combined count goes
// through the tables.
void CountLevelsTrueRow(const uint8_t* bgr, int n, const uint8_t* redTable, const uint8_t* greenTable,
                        const uint8_t* blueTable, LevelsCounts& counts, bool channels)
{
    int* combined = counts.counts[kLevelsMaster];
    if (channels) {
        int* red = counts.counts[kLevelsRed];
        int* green = counts.counts[kLevelsGreen];
        int* blue = counts.counts[kLevelsBlue];
        for (int i = 0; i < n; ++i, bgr += 3) {
            ++blue[bgr[0]];
            ++green[bgr[1]];
            ++red[bgr[2]];
            ++combined[LevelsCombined(redTable, greenTable, blueTable, bgr[2], bgr[1], bgr[0])];
        }
        return;
    }
    for (int i = 0; i < n; ++i, bgr += 3)
        ++combined[LevelsCombined(redTable, greenTable, blueTable, bgr[2], bgr[1], bgr[0])];
}

void CountLevelsGreyRow(const uint8_t* grey, int n, LevelsCounts& counts)
{
    int* combined = counts.counts[kLevelsMaster];
    for (int i = 0; i < n; ++i)
        ++combined[grey[i]];
}

// The channel's table is the inner lookup: if red maps 100 to 120 and the master maps 120 to 140,
// out.red[100] is 140. Must be repeated after any of the four tables is rebuilt.
void ComposeLevelsTables(const LevelsChannel channels[kLevelsChannels], LevelsComposed& out)
{
    const uint8_t* master = channels[kLevelsMaster].table;
    for (int i = 0; i < 256; ++i) {
        out.red[i] = master[channels[kLevelsRed].table[i]];
        out.green[i] = master[channels[kLevelsGreen].table[i]];
        out.blue[i] = master[channels[kLevelsBlue].table[i]];
    }
}

void ApplyLevelsTrueRow(const LevelsComposed& t, const uint8_t* src, uint8_t* dst, int n)
{
    for (int i = 0; i < n; ++i, src += 3, dst += 3) {
        // All three bytes are read before any is written, so dst may be the same row as src.
        const uint8_t b = t.blue[src[0]], g = t.green[src[1]], r = t.red[src[2]];
        dst[0] = b;
        dst[1] = g;
        dst[2] = r;
    }
}

// ---- the settings file --------------------------------------------------------------------

namespace {

const char kLevelsMagic[4] = {'S', 'L', 'V', 'L'};
// Four levels, the exponent and the table.
static_assert(kLevelsRecordSize == 4 + sizeof(double) + 256, "a levels record is 268 bytes");

void PutRecord(const LevelsChannel& c, uint8_t* out)
{
    out[0] = c.inBlack;
    out[1] = c.inWhite;
    out[2] = c.outBlack;
    out[3] = c.outWhite;
    uint64_t bits;
    memcpy(&bits, &c.exponent, 8);
    // Shifting fixes the lowest byte first whatever the machine's byte order; GetRecord
    // reassembles it the same way.
    for (int i = 0; i < 8; ++i)
        out[4 + i] = uint8_t(bits >> (8 * i));
    memcpy(out + 12, c.table, 256);
}

// False for an exponent the dialog could not have written.
bool GetRecord(const uint8_t* in, LevelsChannel& c)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= uint64_t(in[4 + i]) << (8 * i);
    double exponent;
    memcpy(&exponent, &bits, 8);
    // The file holds what the dialog computed from a two-decimal gamma; a little slack
    // keeps the ends of the range (1 / 9.9 computed in binary) inside it.
    if (!std::isfinite(exponent) || exponent < kLevelsGammaMin - 1e-9 || exponent > kLevelsGammaMax + 1e-9)
        return false;
    // The dialog keeps the input black below the input white.
    if (in[0] >= in[1])
        return false;
    // Reached only when both checks passed, so a refused record leaves c alone. The stored table
    // is skipped.
    c.inBlack = in[0];
    c.inWhite = in[1];
    c.outBlack = in[2];
    c.outWhite = in[3];
    c.exponent = exponent;
    return true;
}

}  // namespace

std::vector<uint8_t> WriteLevelsFile(const LevelsChannel channels[kLevelsChannels], bool grey)
{
    const int n = grey ? 1 : kLevelsChannels;
    // 274 bytes for a grey image, 1078 otherwise.
    std::vector<uint8_t> out(kLevelsHeaderSize + kLevelsRecordSize * size_t(n));
    memcpy(out.data(), kLevelsMagic, 4);
    out[4] = uint8_t(n);
    out[5] = grey ? 1 : 0;
    for (int i = 0; i < n; ++i)
        PutRecord(channels[i], out.data() + kLevelsHeaderSize + kLevelsRecordSize * size_t(i));
    return out;
}

LevelsFileResult ReadLevelsFile(const uint8_t* data, size_t size, LevelsChannel channels[kLevelsChannels])
{
    if (!data || size < 4 || memcmp(data, kLevelsMagic, 4) != 0)
        return LevelsFileResult::Foreign;
    if (size < kLevelsHeaderSize)
        return LevelsFileResult::Damaged;
    // The count byte is not trusted: the grey flag says how many records follow.
    const bool grey = data[5] != 0;
    const int n = grey ? 1 : kLevelsChannels;
    if (size < kLevelsHeaderSize + kLevelsRecordSize * size_t(n))
        return LevelsFileResult::Damaged;
    // Records are parsed into locals so that a bad later one cannot leave the caller half loaded.
    // Channels the file lacks keep their constructed defaults.
    LevelsChannel loaded[kLevelsChannels];
    for (int i = 0; i < n; ++i)
        if (!GetRecord(data + kLevelsHeaderSize + kLevelsRecordSize * size_t(i), loaded[i]))
            return LevelsFileResult::Damaged;
    for (int i = 0; i < kLevelsChannels; ++i) {
        BuildLevelsTable(loaded[i]);
        channels[i] = loaded[i];
    }
    return LevelsFileResult::Loaded;
}

// ---- control geometry ---------------------------------------------------------------------

SliderLayout LayoutSlider(int clientWidth, int clientHeight)
{
    SliderLayout l;
    // A client lower than the thumb shrinks it, but not below 8 by 4: height 16 gives a thumb 12
    // high and 8 wide.
    if (clientHeight < l.thumbHeight) {
        l.thumbHeight = std::max(clientHeight - 4, 4);
        l.thumbWidth = std::max(l.thumbHeight * 11 / 20, 8);
    }
    l.grooveLeft = l.thumbWidth / 2;
    l.grooveY = l.thumbHeight / 2;
    // Half a thumb stays free at both ends, so the thumb is not cut off at the extremes: width 200
    // with an 11-pixel thumb gives a groove from 5 to 194.
    l.grooveRight = clientWidth - (l.thumbWidth + 1) / 2;
    l.grooveBottom = l.grooveY + 4;
    return l;
}

int SliderThumbCentre(const SliderLayout& l, int v, int minimum, int maximum)
{
    // An empty range puts every thumb at the groove's left end.
    if (maximum <= minimum)
        return l.grooveLeft;
    const int span = l.grooveRight - l.grooveLeft;
    return l.grooveLeft + int(int64_t(span) * (std::clamp(v, minimum, maximum) - minimum) / (maximum - minimum));
}

// Inverse of SliderThumbCentre only up to truncation: on a groove from 5 to 194 over 0..255, value
// 128 is drawn at 99, and 99 reads back as 126.
int SliderValueAt(const SliderLayout& l, int centre, int minimum, int maximum)
{
    const int span = l.grooveRight - l.grooveLeft;
    if (maximum <= minimum || span <= 0)
        return minimum;
    const int v = minimum + int(int64_t(centre - l.grooveLeft) * (maximum - minimum) / span);
    return std::clamp(v, minimum, maximum);
}

void GradientRow(uint8_t* row, int width)
{
    // A single column would divide by zero below.
    if (width <= 1) {
        if (width == 1)
            row[0] = 0;
        return;
    }
    for (int x = 0; x < width; ++x)
        row[x] = uint8_t(255 * x / (width - 1));
}

// Only `width` bytes of each row are written; padding up to the stride is left as it was. The
// stride must be at least the width.
void GradientRows(uint8_t* bits, int width, int height, size_t stride)
{
    if (width <= 0 || height <= 0)
        return;
    GradientRow(bits, width);
    for (int y = 1; y < height; ++y)
        std::memcpy(bits + stride * size_t(y), bits, size_t(width));
}

void HistogramColumnTops(const int counts[256], int plotTop, int plotBottom, int columns, int* tops)
{
    int most = 0;
    for (int i = 0; i < 256; ++i)
        most = std::max(most, counts[i]);
    // With no counts at all, dividing by 1 puts each top at plotBottom.
    if (most == 0)
        most = 1;
    const int64_t height = plotBottom - plotTop;
    for (int j = 0; j < columns; ++j) {
        // Spreads the columns so that the last one reaches bin 255: of 128 columns, column 64
        // shows bin 128.
        const int bin = columns <= 1 ? 0 : 255 * j / (columns - 1);
        // 64 bits: a large image's count times the plot height does not fit in an int.
        const int top = plotBottom - int(height * std::max(counts[bin], 0) / most);
        // Needs plotTop no greater than plotBottom. For a plot from 0 to 100, a count of 50
        // against a largest of 200 is 25 high and its top is 75.
        tops[j] = std::clamp(top, plotTop, plotBottom);
    }
}
