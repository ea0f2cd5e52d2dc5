// The tone-curve control's model without a window: fitting control points to tables, the
// straight line and the identity table, a drag within its neighbours, areas it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tone_curve.h"

namespace {

const CurveArea kFull = {10, 20, 266, 276};   // 256 x 256

std::vector<uint8_t> Identity()
{
    std::vector<uint8_t> t(256);
    for (int i = 0; i < 256; ++i)
        t[i] = uint8_t(i);
    return t;
}

std::vector<int> ControlPoints(const CToneCurve& c)
{
    std::vector<int> out;
    for (int x = 0; x < c.Width(); ++x)
        if (c.IsControlPoint(x))
            out.push_back(x);
    return out;
}

void Changed(const CurveArea&, void* user) { ++*static_cast<int*>(user); }

TEST(ToneCurve, IdentityFitsTwoPointsAndGivesItselfBack)
{
    int changes = 0;
    CToneCurve curve(nullptr, kFull, Changed, &changes);
    const std::vector<uint8_t> identity = Identity();
    curve.SetTable(identity.data());
    EXPECT_EQ(1, changes);
    EXPECT_EQ((std::vector<int>{0, 255}), ControlPoints(curve));
    EXPECT_EQ(2, curve.ControlPointCount());
    for (int x = 0; x < 256; ++x) {
        ASSERT_EQ(x, curve.Values()[x]) << x;
        ASSERT_EQ(10 + x, curve.Points()[x].x);
        ASSERT_EQ(276 - x, curve.Points()[x].y);
    }
    // The straight line back into a table is the identity.
    curve.ValuesToTable();
    EXPECT_EQ(identity, std::vector<uint8_t>(curve.Table(), curve.Table() + 256));
}

TEST(ToneCurve, StraightLinesFitTwoPointsInSmallerAreas)
{
    // A line from 40 to 200 in a 135 x 118 area: still two points, and the table back
    // stays within the grid's rounding of the line.
    CToneCurve curve(nullptr, CurveArea{0, 0, 135, 118});
    std::vector<uint8_t> line(256);
    for (int i = 0; i < 256; ++i)
        line[i] = uint8_t(40 + (160 * i) / 255);
    curve.SetTable(line.data());
    EXPECT_EQ(2, curve.ControlPointCount());
    curve.ValuesToTable();
    for (int i = 0; i < 256; ++i)
        ASSERT_NEAR(line[i], curve.Table()[i], 4) << i;

    // The identity there keeps black and white at its ends: the top row is 255 although
    // 117 x 256 / 118 is not.
    const std::vector<uint8_t> identity = Identity();
    curve.SetTable(identity.data());
    curve.ValuesToTable();
    EXPECT_EQ(0, curve.Table()[0]);
    EXPECT_EQ(255, curve.Table()[255]);
}

TEST(ToneCurve, OneBumpFitsItsPeak)
{
    // 0 up to 64, a triangle up to 200 at 128, 0 again from 192.
    std::vector<uint8_t> bump(256, 0);
    for (int i = 64; i < 192; ++i)
        bump[i] = uint8_t(200 - std::abs(i - 128) * 200 / 64);
    CToneCurve curve(nullptr, kFull);
    curve.SetTable(bump.data());
    const std::vector<int> points = ControlPoints(curve);
    ASSERT_EQ(3u, points.size());
    EXPECT_EQ(0, points[0]);
    EXPECT_NEAR(128, points[1], 4);
    EXPECT_EQ(255, points[2]);
    // Smooth through it: highest at the peak, falling away on both sides without a jump.
    const uint8_t* v = curve.Values();
    const int peak = points[1];
    EXPECT_EQ(*std::max_element(v, v + 256), v[peak]);
    for (int x = 1; x < 256; ++x)
        ASSERT_LE(std::abs(v[x] - v[x - 1]), 6) << x;
    EXPECT_LT(v[40], v[100]);
    EXPECT_LT(v[215], v[160]);
    // A table with no turn and a bend away from the line gets its furthest column.
    std::vector<uint8_t> bend(256);
    for (int i = 0; i < 256; ++i)
        bend[i] = uint8_t(std::sqrt(i / 255.0) * 255);
    curve.SetTable(bend.data());
    EXPECT_EQ(3, curve.ControlPointCount());
}

TEST(ToneCurve, ClickAddsAPointThatFollowsTheDragWithinItsNeighbours)
{
    int changes = 0;
    CToneCurve curve(nullptr, kFull, Changed, &changes);
    const std::vector<uint8_t> identity = Identity();
    curve.SetTable(identity.data());
    // Outside the area nothing happens.
    EXPECT_FALSE(curve.ButtonDown(0, 5, 100));
    EXPECT_EQ(-1, curve.HitTest(CurvePoint{5, 100}, nullptr));
    EXPECT_EQ(1, curve.HitKind(CurvePoint{10, 276}));      // the black end
    EXPECT_EQ(0, curve.HitKind(CurvePoint{110, 200}));     // no point there yet

    // A press at column 100 far off the curve adds a point there at the curve's height.
    ASSERT_TRUE(curve.ButtonDown(0, 110, 100));
    EXPECT_TRUE(curve.IsControlPoint(100));
    EXPECT_EQ(100, curve.Values()[100]);
    EXPECT_EQ(3, curve.ControlPointCount());
    curve.MouseMove(0, 110, 276 - 180);
    EXPECT_EQ(180, curve.Values()[100]);
    EXPECT_GT(curve.Values()[50], 50);   // the curve follows the point
    // Sideways: not to the neighbour's column or the one after it at the left, not onto
    // the right neighbour.
    curve.MouseMove(0, 10 + 1, 276 - 180);
    EXPECT_TRUE(curve.IsControlPoint(100));
    curve.MouseMove(0, 10 + 255, 276 - 180);
    EXPECT_TRUE(curve.IsControlPoint(100));
    curve.MouseMove(0, 10 + 2, 276 - 180);
    EXPECT_TRUE(curve.IsControlPoint(2));
    EXPECT_FALSE(curve.IsControlPoint(100));
    curve.MouseMove(0, 10 + 254, 276 - 180);
    EXPECT_TRUE(curve.IsControlPoint(254));
    // Heights are kept inside the area.
    curve.MouseMove(0, 10 + 150, 0);
    EXPECT_EQ(255, curve.Values()[150]);
    curve.ButtonUp(0, 10 + 150, 276 - 200);
    EXPECT_FALSE(curve.Dragging());
    EXPECT_EQ(200, curve.Values()[150]);
    EXPECT_EQ(200, curve.Table()[150]);
    EXPECT_EQ(3, curve.ControlPointCount());
    EXPECT_EQ(2, curve.HitKind(CurvePoint{10 + 150, 276 - 201}));

    // An end point moves up and down only.
    ASSERT_TRUE(curve.ButtonDown(0, 10 + 255, 276 - 255));
    curve.ButtonUp(0, 10 + 100, 276 - 230);
    EXPECT_TRUE(curve.IsControlPoint(255));
    EXPECT_EQ(230, curve.Table()[255]);
    EXPECT_GT(changes, 6);
}

TEST(ToneCurve, AreasOutOfRangeAreRefused)
{
    const CurveArea bad[] = {{0, 0, 257, 100}, {0, 0, 100, 300}, {5, 5, 5, 50}, {0, 10, 50, 0}};
    for (const CurveArea& a : bad)
        EXPECT_THROW(CToneCurve(nullptr, a), spline_err) << a.right << "x" << a.bottom;
    // One column is a curve of one value.
    CToneCurve one(nullptr, CurveArea{0, 0, 1, 50});
    const std::vector<uint8_t> identity = Identity();
    one.SetTable(identity.data());
    one.ValuesToTable();
    EXPECT_EQ(1, one.ControlPointCount());
}

}  // namespace
