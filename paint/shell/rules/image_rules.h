// The arithmetic of the Image and Effects commands that change pixels in the program
// itself: the value rules of Lighter, Darker, the two contrast steps and Negative Image,
// the Resize dialog's proportions and limits, the Image Info dialog's upper-left row, and
// the Buttonize bevels. Plain code over the pixel core's view, no windows.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixel/view.h"

// ---- value rules -------------------------------------------------------------------

// v + 15 x step, kept within 0..255.
int BrightnessValue(int v, int step);
// The 256 values of a rule for a step of +1 or -1.
void BrightnessTable(int step, uint8_t table[256]);
void ContrastTable(int step, uint8_t table[256]);
void ComplementTable(uint8_t table[256]);
// Every sample byte of a grey or truecolor view through the table (row padding stays);
// other kinds are left alone.
void ApplyValueTable(const pixel::ImageView& view, const uint8_t table[256]);
// The red, green and blue of `count` colours through the table.
void ApplyValueTableToColours(pixel::Rgb* colours, int count, const uint8_t table[256]);
// Every pixel of a 1-bit view flipped (the unused bits at the row ends stay).
void FlipBits(const pixel::ImageView& view);

// ---- Resize and Image Info ------------------------------------------------------------

// typed x numerator / denominator (integer division); `typed` for a denominator of 0.
int AspectValue(int typed, int numerator, int denominator);
// Width and height within 1..99999; the resolution within 1..65535 (it is stored in the
// 16-bit halves of the packed resolution).
int ClampImageSide(int value);
int ClampResolution(int value);
// The row of a rectangle's upper edge counted from the top of the image, for a rectangle
// whose y counts from the bottom.
int UpperLeftFromTop(int imageHeight, int rectY, int rectHeight);

// ---- Buttonize ---------------------------------------------------------------------------

struct ButtonizeValues {
    int size = 30;          // border width in pixels
    int lightX = 2364;      // light direction scaled to 4096
    int lightY = 2364;
    int type = 0;           // 0 flat, 1 soft
    int contrast = 50;      // 0..100
    bool colourBorder = false;
};

// The light direction for a lighting angle in degrees, turned round when pressed.
void ButtonizeLight(int angle, bool pressed, int* lightX, int* lightY);

// Bevels columns left..right-1 and rows top..bottom-1 (the view's bottom-up rows) of a grey
// or truecolor view along the rectangle's four sides. With colourBorder the band is painted
// from `paint` (truecolor) or `paintIndex` (grey) instead of the pixel itself.
void BevelRectangle(const pixel::ImageView& view, int left, int top, int right, int bottom,
                    const ButtonizeValues& values, pixel::Rgb paint, int paintIndex);

// Bevels the rectangle of width x height pixels at (left, top) of a grey or truecolor view
// along the shape of `mask` (8-bit coverage, mask row i over view row top + i), using
// `work` (width x height bytes, rows workStride apart, zeroed by the caller) for the relief.
void BevelShape(const pixel::ImageView& view, int left, int top, int width, int height, const uint8_t* mask,
                ptrdiff_t maskStride, uint8_t* work, ptrdiff_t workStride, const ButtonizeValues& values);
