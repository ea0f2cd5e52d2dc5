// Lookup tables and row routines of the colour adjustments.
#include "adjust_rows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Builds the byte tables of the adjustments and runs them over rows of samples, with one table for
// every channel. A table is applied sample by sample or, through a table indexed by two samples at
// once, in pairs with the same result. RestoreUnselected and BlendWithBackup then correct a
// finished row by its mask, the first for hard edges and the second for soft ones. The last two
// functions decide by image kind and selection whether an adjustment is allowed.
void BuildBrightnessContrastTable(int brightness, int contrast, uint8_t table[256])
{
    const int b = std::clamp(brightness, -100, 100);
    const int c = std::clamp(contrast, -100, 100);
    // Integer arithmetic throughout; C++ division truncates toward zero as the table's
    // figures are computed.
    const int k = std::min(127, ((std::abs(c) * 255) / 100) / 2);
    int slope, offset;
    // Positive contrast steepens the line and negative contrast flattens it. Contrast 50 gives k
    // 63 and slope 506, so inputs up to 63 read 0 and input 192 reads 254; contrast -50 squeezes
    // the output into 63 to 191.
    if (c >= 0) {
        slope = 65280 / std::max(1, 255 - 2 * k);
        offset = -k * slope;
    } else {
        slope = ((255 - 2 * k) * 256) / 255;
        offset = 256 * k;
    }
    const int shift = (b * 65280) / 100;
    for (int i = 0; i < 256; ++i) {
        // Fixed point with 8 fraction bits: brightness 100 adds 65280, which is 255 levels.
        const int v = i * slope + offset + shift;
        table[i] = uint8_t(v < 0 ? 0 : v >= 65536 ? 255 : v >> 8);
    }
}

// Each row gives the outputs at inputs 0, 64, 128, 192 and 256. A last figure above 255 lets the
// curve reach white early: between 214 and 272, inputs from 237 up read 255.
const int kToneControls[kToneMethods][5] = {
    {0, 72, 140, 196, 255},    // Light Shadow
    {0, 49, 99, 161, 255},     // Inside Flash
    {15, 77, 145, 212, 257},   // Inside Room
    {21, 94, 162, 214, 272},   // Heavy Shadow
    {5, 54, 116, 191, 272},    // Daylight Bright
    {5, 42, 99, 176, 272},     // Faded
    {22, 103, 180, 241, 300},  // Daylight Cloudly
};

void BuildToneTable(uint8_t table[256], const int control[5])
{
    for (int s = 0; s < 4; ++s) {
        const int p0 = control[s], p1 = control[s + 1];
        for (int i = 64 * s; i < 64 * s + 64; ++i) {
            // The line is reckoned back from p1 and starts exactly at p0. Between 0 and 72, input
            // 32 gives 72 - 36 = 36.
            const int v = p1 + ((p1 - p0) * (i - 64 * (s + 1))) / 64;
            table[i] = uint8_t(std::clamp(v, 0, 255));
        }
    }
}

void ApplyTable(const uint8_t table[256], const uint8_t* src, uint8_t* dst, size_t n)
{
    // Four lookups per step: the loads of one step do not wait for each other's stores.
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const uint8_t a = table[src[i]], b = table[src[i + 1]], c = table[src[i + 2]], d = table[src[i + 3]];
        dst[i] = a;
        dst[i + 1] = b;
        dst[i + 2] = c;
        dst[i + 3] = d;
    }
    for (; i < n; ++i)
        dst[i] = table[src[i]];
}

// Entry 0x0201 holds table[2] in its high byte and table[1] in its low byte.
void BuildPairTable(const uint8_t table[256], uint16_t pairs[kPairTableSize])
{
    for (unsigned high = 0; high < 256; ++high) {
        const unsigned h = unsigned(table[high]) << 8;
        uint16_t* run = pairs + (high << 8);
        for (unsigned low = 0; low < 256; ++low)
            run[low] = uint16_t(h | table[low]);
    }
}

void ApplyPairTable(const uint16_t pairs[kPairTableSize], const uint8_t* src, uint8_t* dst, size_t n)
{
    // Eight samples per step as two 32-bit words (memcpy: the runs need not be aligned);
    // samples are paired in memory order, which the table's byte order follows on this
    // little-endian processor.
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint32_t a, b;
        memcpy(&a, src + i, 4);
        memcpy(&b, src + i + 4, 4);
        const uint32_t x = uint32_t(pairs[a & 0xFFFF]) | uint32_t(pairs[a >> 16]) << 16;
        const uint32_t y = uint32_t(pairs[b & 0xFFFF]) | uint32_t(pairs[b >> 16]) << 16;
        memcpy(dst + i, &x, 4);
        memcpy(dst + i + 4, &y, 4);
    }
    // A single sample is looked up with a zero high byte, and the cast keeps only its own result.
    for (; i < n; ++i)
        dst[i] = uint8_t(pairs[src[i]]);
}

void RestoreUnselected(int bytesPerPixel, uint8_t* live, const uint8_t* backup, const uint8_t* mask, int n)
{
    if (bytesPerPixel == 3) {
        for (int i = 0; i < n; ++i) {
            if (mask[i] == 0) {
                live[3 * i] = backup[3 * i];
                live[3 * i + 1] = backup[3 * i + 1];
                live[3 * i + 2] = backup[3 * i + 2];
            }
        }
        return;
    }
    for (int i = 0; i < n; ++i)
        if (mask[i] == 0)
            live[i] = backup[i];
}

namespace {
// Weight 255 gives p and weight 0 gives b. With p 200, b 100 and m 51 the result is (10200 +
// 20400) / 255 = 120.
inline uint8_t Blend(unsigned p, unsigned b, unsigned m) { return uint8_t((p * m + b * (255 - m)) / 255); }
}  // namespace

void BlendWithBackup(int bytesPerPixel, uint8_t* live, const uint8_t* backup, const uint8_t* mask, int n)
{
    if (bytesPerPixel == 3) {
        for (int i = 0; i < n; ++i) {
            const unsigned m = mask[i];
            if (m == 255)
                continue;
            uint8_t* p = live + 3 * i;
            const uint8_t* b = backup + 3 * i;
            if (m == 0) {
                p[0] = b[0];
                p[1] = b[1];
                p[2] = b[2];
                continue;
            }
            p[0] = Blend(p[0], b[0], m);
            p[1] = Blend(p[1], b[1], m);
            p[2] = Blend(p[2], b[2], m);
        }
        return;
    }
    for (int i = 0; i < n; ++i)
        if (mask[i] != 255)
            live[i] = mask[i] ? Blend(live[i], backup[i], mask[i]) : backup[i];
}

void InvertBytes(uint8_t* row, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        row[i] = uint8_t(255 - row[i]);
}

// Kinds other than these four are refused with or without a selection.
bool AdjustAllowed(int kind, bool hasSelection)
{
    return kind == 8 || kind == 16 || ((kind == 2 || kind == 4) && !hasSelection);
}

bool HueSaturationAllowed(int kind, bool hasSelection) { return kind != 8 && AdjustAllowed(kind, hasSelection); }
