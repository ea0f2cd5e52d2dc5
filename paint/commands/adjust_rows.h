// The pixel work of the colour adjustments without windows: the lookup tables of
// Brightness/Contrast and Smart Tune, a table applied to a run of samples, and the
// write-back that gives unselected pixels their saved values (or blends them with the
// processed ones along a smoothed selection edge).
#pragma once

#include <cstddef>
#include <cstdint>

// ---- lookup tables ----------------------------------------------------------------------

// The Brightness/Contrast table for percentages -100..100 (values outside are clamped).
void BuildBrightnessContrastTable(int brightness, int contrast, uint8_t table[256]);

// The Smart Tune methods: five control values at the inputs 0, 64, 128, 192 and 256.
constexpr int kToneMethods = 7;
extern const int kToneControls[kToneMethods][5];
// The tone table through five control values: straight segments between them, clamped
// to 0..255 (a last value above 255 only steepens the last segment).
void BuildToneTable(uint8_t table[256], const int control[5]);

// n samples of `src` through the table into `dst` (the two may be the same run).
void ApplyTable(const uint8_t table[256], const uint8_t* src, uint8_t* dst, size_t n);

// The same table for two samples at once: entry v holds table[v & 255] in its low byte and
// table[v >> 8] in its high byte, so that a long run takes half the lookups (the 128 KiB
// stay in the processor's second-level cache). Built once per preview.
constexpr size_t kPairTableSize = 65536;
void BuildPairTable(const uint8_t table[256], uint16_t pairs[kPairTableSize]);
// n samples through the pair table; the result equals ApplyTable's with its table.
void ApplyPairTable(const uint16_t pairs[kPairTableSize], const uint8_t* src, uint8_t* dst, size_t n);

// ---- write-back of one finished row ---------------------------------------------------
// `live` holds the processed pixels, `backup` the saved ones and `mask` one byte per
// pixel (255 selected, 0 not); n pixels of `bytesPerPixel` bytes (1 grey, 3 truecolor).

// Hard edge: a pixel of mask 0 gets its saved value back; any other value keeps it.
void RestoreUnselected(int bytesPerPixel, uint8_t* live, const uint8_t* backup, const uint8_t* mask, int n);
// Smoothed edge: every byte becomes (processed x m + saved x (255 - m)) / 255.
void BlendWithBackup(int bytesPerPixel, uint8_t* live, const uint8_t* backup, const uint8_t* mask, int n);
// Every byte becomes 255 - byte.
void InvertBytes(uint8_t* row, size_t n);

// ---- which images the adjustments take ------------------------------------------------
// Paletted images are adjusted through the palette, which a selection cannot confine.

// Brightness/Contrast, Levels, Curves and Smart Tune: grey and truecolor always, 4- and
// 8-bit paletted only without a selection, black and white never.
bool AdjustAllowed(int kind, bool hasSelection);
// Hue/Saturation: truecolor always, 4- and 8-bit paletted only without a selection.
bool HueSaturationAllowed(int kind, bool hasSelection);
