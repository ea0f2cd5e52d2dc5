// The random and region engines: Random deformations, Explosions and Collapses, the flow
// engine of Gravity, Wind and Pixel storm, and Page curl's regions.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/explosion_engine.h"
#include "core/flow_engine.h"
#include "core/pagecurl_engine.h"
#include "core/random_engine.h"
#include "testhost.h"

using filtertest::HostOptions;
using filtertest::Image;
using filtertest::Pattern;
using filtertest::TestHost;

namespace {

// A module around one engine made by `make` at Start; Start and Continue run it.
struct EngineModule {
    qdf::ModuleState state;
    std::unique_ptr<qdf::FilterEngine> engine;
};
EngineModule* g_em = nullptr;

void PUB_CDECL Entry(int16_t selector, void* record, intptr_t*, int16_t* result)
{
    g_em->state.record = static_cast<FilterRecord*>(record);
    g_em->state.result = 0;
    if (selector == 3 || selector == 4)
        g_em->engine->Run();
    *result = int16_t(g_em->state.result);
}

template <class Engine>
Image RunEngine(const Image& src, std::vector<int32_t> block, uint32_t tick, bool advance = true)
{
    EngineModule m;
    m.state.advance = advance ? qdf::Advance::Host : qdf::Advance::Pending;
    m.engine = std::make_unique<Engine>(m.state, tick);
    g_em = &m;
    block.resize(8, 0);
    PIHandleBlock params{block.data(), PI_HANDLE_TAG};
    HostOptions o;
    o.advanceState = advance;
    TestHost host(src, o);
    host.parameters() = reinterpret_cast<pub::Handle*>(&params);
    EXPECT_EQ(host.Run(Entry, false), 0);
    host.parameters() = nullptr;
    g_em = nullptr;
    return host.output();
}

}  // namespace

// Freeze repeats the pattern: the same block with Freeze gives the same picture whatever
// the tick count and however the host answers; without it another tick gives another.
TEST(RandomEngines, FreezeRepeatsThePattern)
{
    const Image src = Pattern(48, 36, 3, 6);
    for (int type : {rubber::kRipples, rubber::kErosion, rubber::kExcitations}) {
        const int size = type == rubber::kErosion ? 9 : 20;
        const Image a = RunEngine<rubber::RandomDeformEngine>(src, {60, size, type, 0, 1}, 111);
        const Image b = RunEngine<rubber::RandomDeformEngine>(src, {60, size, type, 0, 1}, 222, false);
        const Image c = RunEngine<rubber::RandomDeformEngine>(src, {60, size, type, 0, 0}, 333);
        const Image d = RunEngine<rubber::RandomDeformEngine>(src, {60, size, type, 0, 0}, 444);
        EXPECT_TRUE(a == b) << type;
        EXPECT_FALSE(a == src) << type;
        EXPECT_FALSE(c == d) << type;
    }
    for (int type = 0; type < 6; ++type) {
        const Image a = RunEngine<rubber::ExplosionEngine>(src, {70, 30, type, 0, 1}, 5);
        const Image b = RunEngine<rubber::ExplosionEngine>(src, {70, 30, type, 0, 1}, 6, false);
        const Image c = RunEngine<rubber::ExplosionEngine>(src, {70, 30, type, 0, 0}, 7);
        EXPECT_TRUE(a == b) << type;
        EXPECT_FALSE(a == c) << type;
    }
    for (int filter = 0; filter < 3; ++filter) {
        const Image a = RunEngine<rubber::FlowEngine>(src, {60, filter == rubber::kStorm ? 60 : 4, filter, 30, 1}, 8);
        const Image b =
            RunEngine<rubber::FlowEngine>(src, {60, filter == rubber::kStorm ? 60 : 4, filter, 30, 1}, 9, false);
        EXPECT_TRUE(a == b) << filter;
        EXPECT_FALSE(a == src) << filter;
    }
}

TEST(ExplosionEngine, TableAmplitudeAndCentre)
{
    qdf::ModuleState state;
    rubber::ExplosionEngine e(state, 1);
    // A low strength on a narrow picture: trunc(sqrt(W^2 / 2)) x strength below 100 keeps
    // the least amplitude, one pixel.
    ASSERT_TRUE(e.Build(9, 9, 10, 10, rubber::kBurst, 1));
    EXPECT_EQ(e.Amplitude(), 16);
    ASSERT_TRUE(e.Build(101, 51, 50, 4, rubber::kBurst, 1));
    EXPECT_EQ(e.Amplitude(), int(std::sqrt(101.0 * 101 * 0.5)) * 50 / 100 * 16);
    EXPECT_EQ(e.Rmax(), int(std::sqrt(128.0 * 101 * 101)));
    // Burst pushes out: every table entry lies between 0 and the amplitude.
    for (int32_t v : e.table())
        ASSERT_TRUE(v >= 0 && v <= e.Amplitude());
    // The centre ((W + 1) / 2, (H + 1) / 2) maps onto itself, for every type.
    for (int type = 0; type < 6; ++type) {
        ASSERT_TRUE(e.Build(101, 51, 50, 40, type, 1));
        int32_t sx, sy;
        e.Map(51 * 16, 26 * 16, &sx, &sy);
        EXPECT_EQ(sx, 51 * 16) << type;
        EXPECT_EQ(sy, 26 * 16) << type;
    }
    // Black hole: a direction whose value reaches -Rmax sends the whole ray to the centre.
    // Only the least amplitude (16) on a one-pixel-wide picture (Rmax 11) reaches that far.
    int toCentre = 0, deepDirections = 0;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        ASSERT_TRUE(e.Build(1, 200, 100, 4, rubber::kBlackHole, seed));
        EXPECT_EQ(e.Rmax(), 11);
        for (int32_t v : e.table())
            deepDirections += v <= -e.Rmax();
        for (int y = 0; y < 200; ++y) {
            int32_t sx, sy;
            e.Map(0, y * 16, &sx, &sy);
            toCentre += sx == 16 && sy == 8 * 200 + 8;
        }
    }
    EXPECT_GT(deepDirections, 0);
    EXPECT_GT(toCentre, 0);
}

TEST(FlowEngine, ConstantsAndTheJoin)
{
    const struct {
        int filter, strength, second, Lx, Ly;
    } cases[] = {
        {rubber::kGravity, 50, 10, 23, 1},  // wetness 10: control columns at every pixel
        {rubber::kGravity, 50, 1, 95, 4},
        {rubber::kWind, 100, 5, 63, 3},
        {rubber::kStorm, 14, 50, 14, 0},   // below 15 the storm moves along the direction only
        {rubber::kStorm, 60, 50, 60, 18},
    };
    for (const auto& c : cases) {
        const rubber::FlowConstants k = rubber::ComputeFlowConstants(c.filter, c.strength, c.second, 0);
        EXPECT_EQ(k.Lx, c.Lx);
        EXPECT_EQ(k.Ly, c.Ly);
    }
    const rubber::FlowConstants wind = rubber::ComputeFlowConstants(rubber::kWind, 50, 5, 0);
    EXPECT_EQ(wind.sin, 0);
    EXPECT_EQ(wind.cos, 1024);
    EXPECT_EQ(rubber::ComputeFlowConstants(rubber::kStorm, 50, 100, 0).threshold, 800);
    // The join passes through A at 0 and B at 100.
    EXPECT_EQ(rubber::FlowJoin(7, -3, 12, 40, 0), 7);
    EXPECT_EQ(rubber::FlowJoin(7, -3, 12, 40, 100), -3);
    EXPECT_EQ(rubber::FlowJoin(5, 5, 5, 5, 37), 5);
}

// Density 100 moves every pixel (threshold 800 exceeds every draw modulo 800).
TEST(FlowEngine, FullDensityMovesEveryPixel)
{
    Image src(40, 30, 1);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            src.Px(x, y)[0] = uint8_t(x * 6 + (y % 2) * 3);
    // Direction 90 (right), strength 100: sources 10 x (r mod 100) sixteenths to the right.
    const Image out = RunEngine<rubber::FlowEngine>(src, {100, 100, rubber::kStorm, 90, 1}, 1);
    int unchanged = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            unchanged += out.Px(x, y)[0] == src.Px(x, y)[0];
    EXPECT_LT(unchanged, 30 * 30 / 20);
}

// The regions of every type, at probes placed in the type's own frame (x across the
// curled edge for the vertical family, along it for the horizontal one) and mirrored into
// the picture: flat far from the roll, background by the curled edge, the front of the
// roll at its centre, the back of the page between the tangent lines.
TEST(PageCurl, RegionsOfEveryType)
{
    struct Probe {
        int x, y, region;
    };
    const Probe vertical[] = {{90, 5, 0}, {2, 40, 2}, {51, 89, 3}, {30, 50, 1}};
    const Probe horizontal[] = {{5, 90, 0}, {40, 2, 2}, {85, 51, 3}, {50, 30, 1}};
    for (int type = 0; type < 8; ++type) {
        const rubber::CurlGeometry g = rubber::ComputeCurl(30, type, 100, 100);
        const bool isVertical = type == 0 || type == 3 || type == 4 || type == 7;
        const bool mx = type == 1 || type == 2 || type == 4 || type == 7;
        const bool my = type == 1 || type == 3 || type == 5 || type == 7;
        for (const Probe& p : isVertical ? vertical : horizontal) {
            const int x = mx ? 100 - p.x : p.x, y = my ? 100 - p.y : p.y;
            float o = 0;
            EXPECT_EQ(rubber::CurlRegion(g, x, y, &o), p.region) << "type " << type << " at " << x << "," << y;
        }
        EXPECT_LE(g.ri, 50) << "R never exceeds half of L";
    }
    // The vertical roll is thinner than the horizontal one at the same strength.
    EXPECT_LT(rubber::ComputeCurl(30, 0, 100, 100).ri, rubber::ComputeCurl(30, 6, 100, 100).ri);
    // A small strength gives a thin roll.
    EXPECT_LE(rubber::ComputeCurl(1, 0, 100, 100).ri, 1);
}

// The run keeps the host's pixel where a row enters a new region; the first row is made
// from the first input row; flat areas stay.
TEST(PageCurl, RunKeepsFlatAreas)
{
    const Image src = Pattern(60, 60, 3, 1);
    EngineModule m;
    m.state.advance = qdf::Advance::Pending;
    m.engine = std::make_unique<rubber::PageCurlEngine>(m.state);
    g_em = &m;
    std::vector<int32_t> block = {30, 0, 0, 0, 0, 0, 0, 0};
    PIHandleBlock params{block.data(), PI_HANDLE_TAG};
    HostOptions o;
    o.advanceState = false;
    TestHost host(src, o);
    host.parameters() = reinterpret_cast<pub::Handle*>(&params);
    EXPECT_EQ(host.Run(Entry, false), 0);
    host.parameters() = nullptr;
    g_em = nullptr;
    const rubber::CurlGeometry g = rubber::ComputeCurl(30, 0, 60, 60);
    int changed = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            float ov = 0;
            const int region = rubber::CurlRegion(g, x, y, &ov);
            const bool same = memcmp(host.output().Px(x, y), src.Px(x, y), 3) == 0;
            if (region == 0 && (x == 0 || rubber::CurlRegion(g, x - 1, y, &ov) == 0)) {
                ASSERT_TRUE(same) << x << "," << y;
            }
            changed += !same;
        }
    EXPECT_GT(changed, 60);
    EXPECT_GE(host.continues, 60) << "one row a call";
}
