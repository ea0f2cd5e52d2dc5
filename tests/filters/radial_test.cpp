// The radial engine's constants and formulas (Pinch, Punch, Wave, Whirl).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/radial_engine.h"

using rubber::ComputeRadialConstants;
using rubber::RadialConstants;
using rubber::RadialMap;
using rubber::SineTable;

namespace {

struct Mapped {
    std::vector<int32_t> x, y;
};
Mapped MapRow(const RadialConstants& k, const SineTable*, int r)
{
    Mapped m{std::vector<int32_t>(size_t(k.W)), std::vector<int32_t>(size_t(k.W))};
    RadialMap map;
    EXPECT_TRUE(map.Build(k));
    map.MapRow(r, k.W, m.x.data(), m.y.data());
    return m;
}

}  // namespace

TEST(RadialEngine, ConstantsByHand)
{
    // W 40, H 20, S 25, N 10, Pinch radial: base = 40^2 + 20^2 = 2000.
    const RadialConstants k = ComputeRadialConstants(40, 20, 25, 10, rubber::kPinch, 2);
    EXPECT_EQ(k.CX, 320);
    EXPECT_EQ(k.CY, 160);
    EXPECT_EQ(k.AX, 312);
    EXPECT_EQ(k.AY, 152);
    EXPECT_EQ(k.R, 357);          // trunc(sqrt(64 x 2000)) = trunc(357.77)
    EXPECT_EQ(k.Rs, 357 * 75 / 25);
    EXPECT_EQ(k.AmpX, (40 * 25 / 10) / 50 * 8);
    EXPECT_EQ(k.AmpY, (20 * 25 / 10) / 50 * 8);
    EXPECT_EQ(k.AmpR, ((25 * 312) / 10) / 50 >> 1);
    EXPECT_EQ(k.Q, std::max(1, (312 * 312 / 25) * 50 / 12868));
    // Pinch vertical (type 0) uses 2 W^2, horizontal (type 1) 2 H^2.
    EXPECT_EQ(ComputeRadialConstants(40, 20, 25, 10, rubber::kPinch, 0).R, 452);  // sqrt(204800)
    EXPECT_EQ(ComputeRadialConstants(40, 20, 25, 10, rubber::kPinch, 1).R, 226);  // sqrt(51200)
}

// Images wider than about 5800 pixels overflowed 16-bit constants; a 9000-pixel strip keeps
// its constants and its edges.
TEST(RadialEngine, LargeImageConstants)
{
    const RadialConstants k = ComputeRadialConstants(9000, 3, 25, 10, rubber::kPinch, 0);
    EXPECT_EQ(k.AX, 71992);
    EXPECT_EQ(k.R, 101823);  // trunc(sqrt(64 x 2 x 9000^2))
    const Mapped m = MapRow(k, nullptr, 1);
    EXPECT_LE(std::abs(m.x[0] - 0), 15);
    EXPECT_LE(std::abs(m.x[8999] - 8999 * 16), 15);
    EXPECT_EQ(m.x[4500], 4500 * 16) << "the centre stays";
    for (int c = 1; c < 9000; ++c)
        ASSERT_GE(m.x[size_t(c)], m.x[size_t(c) - 1]) << "the mapping keeps its order at " << c;
    // Whirl on the strip: positions beyond the inscribed ellipse stay, the rest turn.
    SineTable sine;
    const RadialConstants w = ComputeRadialConstants(9000, 3, 100, 10, rubber::kWhirl, 0);
    EXPECT_EQ(w.AX, 71992);
    const Mapped t = MapRow(w, &sine, 1);
    EXPECT_EQ(t.x[0], 0);
    EXPECT_EQ(t.x[8999], 8999 * 16);
}

// Pinch and Punch leave the edges: at the outermost pixels the factor is about 1; radial
// types leave the corners (outside the inscribed ellipse) alone.
TEST(RadialEngine, PinchAndPunchLeaveTheEdges)
{
    for (int filter : {rubber::kPinch, rubber::kPunch})
        for (int type = 0; type < 3; ++type)
            for (int s : {1, 25, 50}) {
                const RadialConstants k = ComputeRadialConstants(41, 33, s, 10, filter, type);
                const Mapped top = MapRow(k, nullptr, 0), mid = MapRow(k, nullptr, 16), bottom = MapRow(k, nullptr, 32);
                const std::string what = std::to_string(filter) + "/" + std::to_string(type) + "/" + std::to_string(s);
                EXPECT_LE(std::abs(mid.x[0] - 0), 15) << what;
                EXPECT_LE(std::abs(mid.x[40] - 640), 15) << what;
                if (type == 1 || type == 2) {
                    EXPECT_LE(std::abs(top.y[20] - 0), 15) << what;
                    EXPECT_LE(std::abs(bottom.y[20] - 512), 15) << what;
                }
                if (type == 2) {
                    EXPECT_EQ(top.x[0], 0) << what;
                    EXPECT_EQ(top.y[0], 0) << what;
                    EXPECT_EQ(bottom.x[40], 640) << what;
                }
            }
    // Pinch draws from farther out (the picture squeezes towards the centre), Punch from
    // nearer in (it bulges).
    const RadialConstants pinch = ComputeRadialConstants(41, 33, 50, 10, rubber::kPinch, 0);
    const RadialConstants punch = ComputeRadialConstants(41, 33, 50, 10, rubber::kPunch, 0);
    EXPECT_GT(MapRow(pinch, nullptr, 16).x[30], 30 * 16);
    EXPECT_LT(MapRow(punch, nullptr, 16).x[30], 30 * 16);
}

// Strength 100 turns the centre a full turn and half way out a quarter turn; the centre
// pixel and everything beyond the inscribed ellipse stay.
TEST(RadialEngine, WhirlTurns)
{
    SineTable sine;
    const RadialConstants k = ComputeRadialConstants(200, 200, 100, 10, rubber::kWhirl, 0);
    const int32_t full = qdf::MulDiv(k.AX, k.AX, k.Q);
    EXPECT_NEAR(full, 25736, 25736 / 100);
    const int32_t half = qdf::MulDiv(k.AX / 2, k.AX / 2, k.Q);
    EXPECT_NEAR(half, 6434, 6434 / 50);
    EXPECT_EQ(sine.Sin(0), 0);
    EXPECT_EQ(sine.Sin(6434), 4095);  // trunc(4096 sin(1024 x 3.1415 / 2048))
    EXPECT_EQ(sine.Cos(0), 4095);
    EXPECT_EQ(sine.Sin(12868 + 6434), -4095);
    const Mapped row = MapRow(k, &sine, 100);
    EXPECT_EQ(row.x[100], 1600) << "the centre (g = 0)";
    EXPECT_EQ(row.y[100], 1600);
    const Mapped corner = MapRow(k, &sine, 0);
    EXPECT_EQ(corner.x[0], 0);
    EXPECT_EQ(corner.y[0], 0);
    // A pixel next to the centre turns nearly a full turn: it samples close to itself.
    EXPECT_LE(std::abs(row.x[101] - 1616), 4);
    // Half way out a quarter turn, the two directions opposite: right of the centre, the
    // clockwise whirl samples below and the counterclockwise one above.
    const RadialConstants ccw = ComputeRadialConstants(200, 200, 100, 10, rubber::kWhirl, 1);
    const Mapped a = MapRow(k, &sine, 100), b = MapRow(ccw, &sine, 100);
    const int c = 100 + 50;
    EXPECT_NEAR(a.x[c], 1600, 40);
    EXPECT_NEAR(b.x[c], 1600, 40);
    EXPECT_NEAR(a.y[c] - 1600, -(b.y[c] - 1600), 16);
    EXPECT_GT(std::abs(a.y[c] - 1600), 700);
}

// Wave on a one-pixel-high or -wide rectangle divides by nothing: positions stay.
TEST(RadialEngine, WaveOnOnePixelStrips)
{
    SineTable sine;
    const RadialConstants flat = ComputeRadialConstants(30, 1, 25, 5, rubber::kWave, 0);
    const Mapped m = MapRow(flat, &sine, 0);
    for (int c = 0; c < 30; ++c)
        EXPECT_EQ(m.y[size_t(c)], 0);
    const RadialConstants thin = ComputeRadialConstants(1, 30, 25, 5, rubber::kWave, 1);
    const Mapped n = MapRow(thin, &sine, 10);
    EXPECT_EQ(n.x[0], 0);
    // An ordinary wave moves rows up and down by at most AmpY.
    const RadialConstants k = ComputeRadialConstants(30, 40, 50, 2, rubber::kWave, 0);
    for (int r = 0; r < 40; ++r) {
        const Mapped w = MapRow(k, &sine, r);
        EXPECT_LE(std::abs(w.y[0] - r * 16), k.AmpY) << r;
        EXPECT_EQ(w.x[5], 5 * 16);
    }
}

// A one-row image has no vertical extent to scale by (AY = 0): its row keeps its own offset
// from the centre, half a pixel as on the middle row of an odd square image, where the two
// scales agree. Its row is mapped across as that middle row is, and stays on itself.
TEST(RadialEngine, OneRowImageKeepsItsRowsOffset)
{
    SineTable sine;
    struct Case {
        int filter, type, strength;
    } cases[] = {{rubber::kWhirl, 0, 100}, {rubber::kWhirl, 1, 100}, {rubber::kWhirl, 0, 40},
                 {rubber::kWave, 2, 50}};
    const int W = 41;
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.filter) + "/" + std::to_string(c.type) + "/" + std::to_string(c.strength);
        const RadialConstants row = ComputeRadialConstants(W, 1, c.strength, 10, c.filter, c.type);
        const RadialConstants square = ComputeRadialConstants(W, W, c.strength, 10, c.filter, c.type);
        ASSERT_EQ(row.AY, 0);
        const Mapped one = MapRow(row, &sine, 0), middle = MapRow(square, &sine, W / 2);
        int moved = 0;
        for (int x = 0; x < W; ++x) {
            EXPECT_EQ(one.x[size_t(x)], middle.x[size_t(x)]) << what << " column " << x;
            EXPECT_TRUE(one.y[size_t(x)] >= 0 && one.y[size_t(x)] < 16) << what << " column " << x << ": " << one.y[size_t(x)];
            moved += one.x[size_t(x)] != x * 16;
        }
        EXPECT_GT(moved, W / 4) << what;
    }
}
