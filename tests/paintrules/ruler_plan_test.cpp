// Ruler scales: labels, minor ticks and their lengths per unit, and positions as texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ruler_plan.h"

namespace {

// Image resolution, unit and zoom are turned into a repeating tick pattern, which is then laid out
// along a stretch of window and scroll offset, while pixel positions are separately turned into
// numbers and text. PlanRulerScale gives the distance between labels and the lengths of the ticks
// between them, and LayoutRuler takes that plan and produces marks in rising position.
// FormatRulerPosition needs no plan, just a resolution and a unit. The cases pin exact numbers, so
// a changed step choice or tick length shows up here first.
struct PlanCase {
    const char* name;
    int unit, dpi;
    double scale;
    double spacing;
    int step;
    std::vector<int> minor;
    int half;
};

TEST(RulerPlan, ScalesPerUnit)
{
    // Spacing is the label step in pixels divided by the scale, so a scale of 0.5 means 2:1. For
    // inches at 1:8, 72 * 3 / 8 = 27 pixels between labels 3 inches apart. The minor list holds
    // just the ticks between two labels, so nine entries divide the space into tenths.
    const PlanCase cases[] = {
        {"cm 300 dpi 1:1", RULER_CM, 300, 1.0, 300 / 2.54, 1, {3, 3, 3, 3, 8, 3, 3, 3, 3}, 0},
        {"cm 300 dpi 2:1 half labels", RULER_CM, 300, 0.5, 600 / 2.54, 1, {3, 3, 3, 3, 8, 3, 3, 3, 3}, 5},
        {"cm 72 dpi 1:1 fifths", RULER_CM, 72, 1.0, 72 / 2.54, 1, {4, 4, 4, 4}, 0},
        {"cm 72 dpi 1:2 halves", RULER_CM, 72, 2.0, 72 / 2.54, 2, {3, 8, 3}, 0},
        {"cm 72 dpi 1:4 whole centimetres", RULER_CM, 72, 4.0, 72 / 2.54, 4, {4, 4, 4}, 0},
        {"inch 72 dpi eighths", RULER_INCH, 72, 1.0, 72, 1, {4, 6, 4, 8, 4, 6, 4}, 0},
        {"inch 300 dpi 32nds", RULER_INCH, 300, 1.0, 300, 1,
         {3, 4, 3, 5, 3, 4, 3, 6, 3, 4, 3, 5, 3, 4, 3, 8, 3, 4, 3, 5, 3, 4, 3, 6, 3, 4, 3, 5, 3, 4, 3}, 0},
        {"inch 72 dpi 1:8 quarters of 3 inches", RULER_INCH, 72, 8.0, 27, 3, {4, 4, 4}, 0},
        {"pixel 1:1", RULER_PIXEL, 72, 1.0, 50, 50, {4, 4, 4, 4, 6, 4, 4, 4, 4}, 0},
        {"pixel 2:1", RULER_PIXEL, 72, 0.5, 40, 20, {4, 6, 4}, 0},
        {"pixel 1:4", RULER_PIXEL, 72, 4.0, 50, 200, {4, 4, 4, 4, 6, 4, 4, 4, 4}, 0},
        {"point 72 dpi", RULER_POINT, 72, 1.0, 36, 36, {4, 8, 4}, 0},
        {"point 300 dpi 12 pt", RULER_POINT, 300, 1.0, 300.0 * 12 / 72, 12, {4, 4, 4, 4, 4}, 0},
        {"point 72 dpi 1:4 two-inch labels", RULER_POINT, 72, 4.0, 36, 144, {4, 8, 4}, 0},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        RulerScalePlan p = PlanRulerScale(c.unit, c.dpi, c.scale);
        EXPECT_NEAR(p.labelSpacing, c.spacing, 1e-6);
        EXPECT_EQ(p.labelStep, c.step);
        EXPECT_EQ(p.minor, c.minor);
        // The tick number counts from 1, with 0 for no half label: 5 is the middle of nine ticks,
        // the one of length 8.
        EXPECT_EQ(p.halfLabelTick, c.half);
    }
    // A zero resolution or scale gives a spacing of 0, which callers can test for.
    EXPECT_EQ(PlanRulerScale(RULER_CM, 0, 1.0).labelSpacing, 0);
    EXPECT_EQ(PlanRulerScale(RULER_CM, 300, 0.0).labelSpacing, 0);
}

TEST(RulerPlan, LayoutFromStartAndScroll)
{
    RulerScalePlan p = PlanRulerScale(RULER_PIXEL, 72, 1.0);
    std::vector<RulerMark> marks = LayoutRuler(p, 20, 130, 0);
    ASSERT_FALSE(marks.empty());
    EXPECT_TRUE(marks[0].label);
    EXPECT_EQ(marks[0].pos, 20);
    EXPECT_EQ(marks[0].value, 0);
    // Labels are 50 apart with nine ticks between, so ticks come every 5 pixels and marks[5] is
    // the longer middle one at 45.
    EXPECT_EQ(marks[1].pos, 25);
    EXPECT_EQ(marks[5].length, 6);
    std::vector<int> labels;
    for (const RulerMark& m : marks)
        if (m.label)
            labels.push_back(m.value);
    EXPECT_EQ(labels, (std::vector<int>{0, 50, 100}));
    // The end position is inclusive: 130 is the tick for 110, drawn at 20 + 110.
    EXPECT_EQ(marks.back().pos, 130);

    // Scrolled by 120: the first label shown is 150 at 20 + 150 - 120.
    marks = LayoutRuler(p, 20, 200, 120);
    ASSERT_FALSE(marks.empty());
    // The left edge now stands for 120, which falls on a minor tick of the pattern that began at
    // 100.
    EXPECT_FALSE(marks[0].label);
    EXPECT_GE(marks[0].pos, 20);
    for (const RulerMark& m : marks)
        if (m.label) {
            EXPECT_EQ(m.value, 150);
            EXPECT_EQ(m.pos, 50);
            break;
        }

    // Half labels of the centimetre ruler at 2:1.
    p = PlanRulerScale(RULER_CM, 300, 0.5);
    marks = LayoutRuler(p, 0, 500, 0);
    int halves = 0;
    for (const RulerMark& m : marks)
        if (m.half) {
            ++halves;
            EXPECT_EQ(m.length, 8);
        }
    // Labels are about 236.2 pixels apart, so halves fall near 118 and 354, and the next, near
    // 591, is past the end.
    EXPECT_EQ(halves, 2);
}

TEST(FormatPosition, UnitsAndRounding)
{
    // The horizontal resolution sits in the low 16 bits and the vertical one in the high 16; the
    // shift binds tighter than the bitwise or.
    const unsigned dpi300 = 300 | 300u << 16;
    const unsigned dpiMixed = 300 | 72u << 16;
    struct Case {
        int x, y;
        unsigned res;
        int unit;
        const char* xt;
        const char* yt;
    } cases[] = {
        {300, 0, dpi300, RULER_CM, "2.54", "0.00"},
        {150, 3, dpi300, RULER_CM, "1.27", "0.03"},
        {-300, -150, dpi300, RULER_CM, "-2.54", "-1.27"},
        {-1, 1, dpi300, RULER_CM, "-0.01", "0.01"},
        {0, 0, dpi300, RULER_INCH, "0.000", "0.000"},
        {450, 36, dpiMixed, RULER_INCH, "1.500", "0.500"},
        {-1, -1, dpiMixed, RULER_INCH, "-0.003", "-0.014"},
        {300, 1, dpi300, RULER_POINT, "72.000", "0.240"},
        {-25, 10, dpi300, RULER_POINT, "-6.000", "2.400"},
        {17, -4, dpi300, RULER_PIXEL, "17", "-4"},
    };
    for (const Case& c : cases) {
        std::string xt, yt;
        double xv = 0, yv = 0;
        FormatRulerPosition(c.x, c.y, c.res, c.unit, &xv, &yv, &xt, &yt);
        EXPECT_EQ(xt, c.xt) << c.x << " unit " << c.unit;
        EXPECT_EQ(yt, c.yt) << c.y << " unit " << c.unit;
    }
    double xv = -1, yv = -1;
    std::string untouched = "keep";
    // With unit 7 both numbers are overwritten with 0, but the string keeps its old content. The
    // starting values of -1 make that write visible.
    FormatRulerPosition(300, 300, dpi300, 7, &xv, &yv, &untouched, nullptr);
    EXPECT_EQ(xv, 0);
    EXPECT_EQ(yv, 0);
    EXPECT_EQ(untouched, "keep");
    FormatRulerPosition(300, 300, dpi300, RULER_CM, &xv, nullptr, nullptr, nullptr);
    EXPECT_NEAR(xv, 2.54, 1e-12);
}

}  // namespace
