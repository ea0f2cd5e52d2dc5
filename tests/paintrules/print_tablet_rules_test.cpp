// Printing's arithmetic (fitting, margins, bands) and the tablet pen's pressure, checked
// against values worked out by hand.
#include <gtest/gtest.h>

#include "print_rules.h"
#include "tablet_rules.h"

namespace {

using printing::PageRect;

TEST(PrintRules, FitRectIntoKeepsTheAspectAndCentres)
{
    struct Case {
        PageRect rect, target, expected;
    } cases[] = {
        // Taller than the target's shape: full height, centred across.
        {{0, 0, 100, 200}, {0, 0, 400, 400}, {100, 0, 300, 400}},
        // Wider: full width, centred down.
        {{0, 0, 200, 100}, {10, 20, 410, 420}, {10, 120, 410, 320}},
        // Same shape: the target itself.
        {{0, 0, 50, 50}, {5, 5, 105, 105}, {5, 5, 105, 105}},
        // Smaller images grow to the target.
        {{0, 0, 3, 1}, {0, 0, 300, 300}, {0, 100, 300, 200}},
        // Odd sizes: truncated width 333, left = (0 + 1000 - 333) / 2.
        {{0, 0, 1, 3}, {0, 0, 1000, 1000}, {333, 0, 666, 1000}},
        // An empty image or target: nothing, at the target's corner.
        {{0, 0, 0, 10}, {7, 8, 100, 100}, {7, 8, 7, 8}},
        {{0, 0, 10, 10}, {7, 8, 7, 100}, {7, 8, 7, 8}},
    };
    for (const Case& c : cases) {
        const PageRect got = printing::FitRectInto(c.rect, c.target);
        EXPECT_EQ(c.expected.left, got.left);
        EXPECT_EQ(c.expected.top, got.top);
        EXPECT_EQ(c.expected.right, got.right);
        EXPECT_EQ(c.expected.bottom, got.bottom);
    }
}

TEST(PrintRules, MarginsAreHundredthsOfAMillimetre)
{
    struct Case {
        int margin, minimum, dpi, pixels;
    } cases[] = {
        {2540, 0, 600, 600},     // one inch
        {2540, 635, 600, 450},   // a quarter inch of it is the printer's own
        {1000, 1000, 300, 0},    // equal to the minimum: the printable page's edge
        {0, 0, 96, 0},
        {25400, 0, 300, 3000},   // ten inches
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pixels, printing::MarginToDevice(c.margin, c.minimum, c.dpi))
            << c.margin << " " << c.minimum << " " << c.dpi;

    // The default side margins print the image at its natural size: 300 pixels at 100 dpi
    // are 76.2 mm, centred on a 210 mm page.
    EXPECT_EQ((21000 - 7620) / 2, printing::DefaultSideMargin(210, 300, 100));
    // Read back by printing at 600 dpi, the page less both margins is the image's 3 inches.
    const int m = printing::MarginToDevice(printing::DefaultSideMargin(210, 300, 100), 0, 600);
    const int pageWidth = 210 * 600 * 100 / 2540;   // 4960 pixels
    EXPECT_NEAR(1800, pageWidth - 2 * m, 2);
    EXPECT_EQ(0, printing::DefaultSideMargin(210, 3000, 100));   // wider than the page
    EXPECT_EQ(0, printing::DefaultSideMargin(210, 300, 0));      // no resolution
}

// Every source row and every destination row in exactly one band, in order.
void ExpectCoversEachRowOnce(const std::vector<printing::PrintBand>& plan, int h, int top, int fitted)
{
    ASSERT_FALSE(plan.empty());
    int s = 0, d = top;
    for (const printing::PrintBand& b : plan) {
        EXPECT_EQ(s, b.srcTop);
        EXPECT_EQ(d, b.dstTop);
        EXPECT_GT(b.srcRows, 0);
        EXPECT_GT(b.dstRows, 0);
        s += b.srcRows;
        d += b.dstRows;
    }
    EXPECT_EQ(h, s) << "the last band ends at the last source row";
    EXPECT_EQ(top + fitted, d);
}

TEST(PrintRules, BandsShareTheRowsOfBothSides)
{
    struct Case {
        int h, top, fitted;
        size_t bands;
    } cases[] = {
        {2000, 0, 3000, 10}, {2005, 40, 3007, 10}, {2009, 7, 1999, 10},
        {3, 0, 100, 3},   // fewer rows than bands: the rows are shared out
        {100, 5, 4, 4},   // and fewer destination rows
        {1, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        const auto plan = printing::PlanPrintBands(c.h, c.top, c.fitted);
        EXPECT_EQ(c.bands, plan.size());
        ExpectCoversEachRowOnce(plan, c.h, c.top, c.fitted);
    }
    // 2000 rows onto 3000: ten bands of 200 rows onto 300 rows each.
    for (const printing::PrintBand& b : printing::PlanPrintBands(2000, 0, 3000)) {
        EXPECT_EQ(200, b.srcRows);
        EXPECT_EQ(300, b.dstRows);
    }
    // 2005 rows: the last band carries the 5 bottom rows with the rest of its tenth.
    const auto plan = printing::PlanPrintBands(2005, 0, 3007);
    EXPECT_EQ(1804, plan[9].srcTop);
    EXPECT_EQ(201, plan[9].srcRows);
    EXPECT_EQ(3007, plan[9].dstTop + plan[9].dstRows);
    EXPECT_TRUE(printing::PlanPrintBands(0, 0, 10).empty());
    EXPECT_TRUE(printing::PlanPrintBands(10, 0, 0).empty());
}

TEST(TabletRules, PressureFromTheRangesOfTheCursor)
{
    tablet::PressureRange plain;   // no tip button: scaled from the axis minimum
    plain.normalMin = 0;
    plain.normalSpan = 1023;
    tablet::PressureRange tip;   // tip button 0 with a press mark of 100 on 0..1123
    tip.tipButton = 0;
    tip.normalMin = 0;
    tip.normalSpan = 1123;
    tip.pressMark = 100;
    tip.pressedSpan = 1023;
    tablet::PressureRange empty;   // a device that reports no range
    empty.normalMin = 5;
    struct Case {
        const tablet::PressureRange* range;
        uint32_t buttons;
        int pressure, expected;
    } cases[] = {
        {&plain, 0, 0, 0},
        {&plain, 0, 1023, 255},
        {&plain, 0, 512, 127},        // 512 * 255 / 1023, truncated
        {&plain, 1, 512, 127},        // no tip button: the buttons do not matter
        {&tip, 1, 100, 0},            // pressed: from the press mark
        {&tip, 1, 612, 127},
        {&tip, 1, 1123, 255},
        {&tip, 1, 50, 0},             // below the mark: not negative
        {&tip, 0, 612, 138},          // a lighter touch: from the axis minimum, 612 * 255 / 1123
        {&tip, 2, 612, 138},          // another button held
        {&plain, 0, 2046, 510},       // no upper limit
        {&empty, 0, 0, 255},          // an empty span answers full pressure
        {&empty, 0, 700, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, tablet::PressureFromValues(*c.range, c.buttons, c.pressure))
            << c.pressure << " buttons " << c.buttons;
    tablet::PressureRange highTip = tip;
    highTip.tipButton = 40;   // beyond the 32 button bits: never held
    EXPECT_EQ(138, tablet::PressureFromValues(highTip, 0xFFFFFFFF, 612));
}

TEST(TabletRules, EraserCursorsByName)
{
    EXPECT_TRUE(tablet::IsEraserCursorName("Pressure Stylus ERASER"));
    EXPECT_TRUE(tablet::IsEraserCursorName("eraser"));
    EXPECT_TRUE(tablet::IsEraserCursorName("Erase end"));
    EXPECT_FALSE(tablet::IsEraserCursorName("Pressure Stylus"));
    EXPECT_FALSE(tablet::IsEraserCursorName("ERAS"));
    EXPECT_FALSE(tablet::IsEraserCursorName(""));
    EXPECT_FALSE(tablet::IsEraserCursorName(nullptr));
}

}  // namespace
