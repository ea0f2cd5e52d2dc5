// Ruler scales of the image window: where labels and minor ticks go for centimetres,
// inches, pixels and points at a given resolution and zoom, and positions written in the
// ruler unit. Plain code, no windows.h.
#pragma once

#include <string>
#include <vector>

enum : int { RULER_CM = 0, RULER_INCH = 1, RULER_PIXEL = 2, RULER_POINT = 3 };

constexpr int kRulerMajorTick = 15;   // labelled ticks run the full strip

struct RulerScalePlan {
    double labelSpacing = 0;      // screen pixels between two labels
    int labelStep = 0;            // value added from one label to the next
    std::vector<int> minor;       // lengths of the minor ticks between two labels, in order
    int halfLabelTick = 0;        // 1-based minor tick that carries "<label>.5", 0: none
};

// `dpi`: the axis's resolution; `scale`: image pixels per screen pixel. Empty (spacing 0)
// for a resolution or scale of 0 or an unknown unit.
RulerScalePlan PlanRulerScale(int unit, int dpi, double scale);

struct RulerMark {
    int pos;          // pixel along the strip
    int length;
    bool label;       // a labelled tick: `value` is its number
    bool half;        // a minor tick with the half label "<value>.5"
    int value;
};

// Marks within [start, end] for a view scrolled by `scroll` (screen pixels; a negative
// scroll is the centring offset, already added to start and end by the caller).
std::vector<RulerMark> LayoutRuler(const RulerScalePlan& plan, int start, int end, int scroll);

// A pixel position in the ruler unit: centimetres and inches/points as numbers with two
// and three decimals ("2.54", "-0.50"), pixels as integers. `resolution` holds x dots per
// inch in the low 16 bits and y in the high 16 bits. Texts are optional; an unknown unit
// gives 0, 0 and leaves them untouched.
void FormatRulerPosition(int x, int y, unsigned resolution, int unit, double* xOut, double* yOut,
                         std::string* xText, std::string* yText);
