// The art filter engine: the ring and its margins, the preview's ring, a run resumed across
// Continue calls, and an abort.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "fakehost.h"
#include "filters.h"

using zenbortest::FakeHost;
using zenbortest::Preview;

namespace {

// Records the ring as every output row sees it and copies the input row through.
class Probe : public zenbor::ArtFilterEngine {
public:
    Probe(qdf::ModuleState& h, zenbor::Rnd& r, int m, int n) : ArtFilterEngine(h, r)
    {
        margin = m;
        rowCount = n;
    }
    struct Seen {
        int y;
        std::vector<std::vector<uint8_t>> rows;  // margin + width + margin pixels each
    };
    std::vector<Seen> seen;
    void FilterRow(uint8_t* out, const uint8_t* in, int y) override
    {
        zenbor::Ring r = ring();
        Seen s{y, {}};
        for (int j = 0; j < r.count; ++j)
            s.rows.emplace_back(r.rows[j], r.rows[j] + (r.width + 2 * r.margin) * r.planes);
        seen.push_back(s);
        memcpy(out, in, size_t(r.width) * r.planes);
    }
};

// Row y of the host's source as a ring row: margin copies of the first pixel, the row,
// margin copies of the last one.
std::vector<uint8_t> Padded(FakeHost& h, int y, int left, int right, int margin)
{
    std::vector<uint8_t> v;
    for (int i = 0; i < margin; ++i)
        v.insert(v.end(), h.Src(left, y), h.Src(left, y) + h.planes);
    v.insert(v.end(), h.Src(left, y), h.Src(right - 1, y) + h.planes);
    for (int i = 0; i < margin; ++i)
        v.insert(v.end(), h.Src(right - 1, y), h.Src(right - 1, y) + h.planes);
    return v;
}

TEST(EngineRing, FirstRowSeesCopiesOfItselfAndMarginsRepeatTheEdges)
{
    FakeHost host(7, 5, 3);
    host.SetFilterRect(1, 1, 6, 5);  // columns 1..5, rows 1..4
    zenbor::Rnd rnd;
    Probe e(host.state, rnd, 2, 3);
    host.RunEngine(e);
    ASSERT_EQ(e.seen.size(), 4u);
    EXPECT_EQ(e.seen[0].y, 1);
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(e.seen[0].rows[j], Padded(host, 1, 1, 6, 2)) << "ring row " << j;
    // Row 2: the oldest ring row is still the first row, then rows 1 and 2.
    EXPECT_EQ(e.seen[1].rows[0], Padded(host, 1, 1, 6, 2));
    EXPECT_EQ(e.seen[1].rows[2], Padded(host, 2, 1, 6, 2));
    // Row 4: rows 2, 3, 4 (pointers rotate, rows are not copied).
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(e.seen[3].rows[j], Padded(host, 2 + j, 1, 6, 2));
    // Only the filter rectangle's rows were written.
    EXPECT_EQ(host.result, host.source);
    EXPECT_EQ(host.rec.inRect.right, 0) << "the rectangles are cleared at the end";
    EXPECT_EQ(e.allocated, 0);
}

TEST(EngineRing, MarginZeroKeepsTheSourceRowExactly)
{
    FakeHost host(6, 3, 1);
    zenbor::Rnd rnd;
    Probe e(host.state, rnd, 0, 2);
    host.RunEngine(e);
    ASSERT_EQ(e.seen.size(), 3u);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(e.seen[size_t(y)].rows[1], std::vector<uint8_t>(host.Src(0, y), host.Src(0, y) + 6));
}

TEST(EngineRing, PreviewRowsAboveTheFirstAreZero)
{
    FakeHost host(4, 4, 3);
    zenbor::Rnd rnd;
    Probe e(host.state, rnd, 1, 3);
    Preview p(4, 3, 3);
    for (size_t i = 0; i < p.source.size(); ++i)
        p.source[i] = uint8_t(i + 1);
    e.proxy = &p.pixels;
    e.RunPreview();
    ASSERT_EQ(e.seen.size(), 3u);
    const std::vector<uint8_t> zero(size_t(4 + 2) * 3, 0);
    EXPECT_EQ(e.seen[0].rows[0], zero);
    EXPECT_EQ(e.seen[0].rows[1], zero);
    EXPECT_EQ(e.seen[1].rows[0], zero);
    EXPECT_NE(e.seen[1].rows[1], zero);
    EXPECT_EQ(p.result, p.source);
    EXPECT_EQ(e.allocated, 0) << "the preview frees its ring";
}

// Every filter's image through a host that delivers at once and through one that
// delivers only on the next Continue call: the same pixels, the same draws.
struct ResumeCase {
    zenbor::Filter filter;
    std::vector<int32_t> params;
    int planes;
};

class EngineResume : public ::testing::TestWithParam<ResumeCase> {};

TEST_P(EngineResume, LateHostGivesTheSameImage)
{
    const ResumeCase& c = GetParam();
    int32_t p[zenbor::kParamCount] = {};
    zenbor::DefaultParams(c.filter, p);
    for (size_t i = 0; i < c.params.size(); ++i)
        p[i] = c.params[i];
    zenbor::TextureTile tile;
    tile.width = 5;
    tile.height = 3;
    tile.heights = {0, 40, 80, 120, 160, 200, 240, 30, 60, 90, 120, 150, 180, 210, 250};
    tile.mean = 120;
    zenbor::EngineResources res;
    res.tile = &tile;

    FakeHost now(23, 17, c.planes), late(23, 17, c.planes);
    now.SetFilterRect(2, 3, 21, 16);
    late.SetFilterRect(2, 3, 21, 16);
    late.late = true;
    late.rec.maxSpace = 0;  // the brush asks dab by dab
    zenbor::Rnd r1{7}, r2{7};
    auto a = zenbor::MakeEngine(c.filter, p, now.state, r1, res);
    auto b = zenbor::MakeEngine(c.filter, p, late.state, r2, res);
    now.RunEngine(*a);
    late.RunEngine(*b);
    EXPECT_EQ(now.Result(), 0);
    EXPECT_EQ(late.Result(), 0);
    EXPECT_EQ(now.result, late.result);
    EXPECT_NE(now.result, now.source) << "the filter changed something";
    EXPECT_EQ(r1.state, r2.state);
    EXPECT_GT(late.continues, 3);
}

INSTANTIATE_TEST_SUITE_P(
    AllFilters, EngineResume,
    ::testing::Values(ResumeCase{zenbor::Filter::Emboss, {30}, 3}, ResumeCase{zenbor::Filter::Engrave, {20}, 3},
                      ResumeCase{zenbor::Filter::LocalContrast, {}, 1}, ResumeCase{zenbor::Filter::Relief, {50, 4}, 3},
                      ResumeCase{zenbor::Filter::GraphicPen, {120}, 3},
                      ResumeCase{zenbor::Filter::FacettedGlass, {4}, 3}, ResumeCase{zenbor::Filter::Scatter, {3}, 3},
                      ResumeCase{zenbor::Filter::NotePaper, {50, 10, 40}, 3},
                      ResumeCase{zenbor::Filter::Strokes, {30}, 3}, ResumeCase{zenbor::Filter::Buttonize, {3, 1}, 3},
                      ResumeCase{zenbor::Filter::Mosaic3D, {4, 5, 1, 50, 50}, 3},
                      ResumeCase{zenbor::Filter::AutoBrush, {6, 50, 4, 45, 25001, 1}, 3},
                      ResumeCase{zenbor::Filter::OilPaint, {6, 50, 4, 45, 25000, 0}, 1},
                      ResumeCase{zenbor::Filter::TextureCanvas, {}, 3}));

TEST(EngineResume, LateHostGivesOneOutputRowPerContinue)
{
    FakeHost host(9, 6, 3);
    host.late = true;
    zenbor::Rnd rnd;
    int32_t p[zenbor::kParamCount] = {0};
    auto e = zenbor::MakeEngine(zenbor::Filter::Emboss, p, host.state, rnd);
    host.RunEngine(*e);
    // One call per row to receive it, and the first call that asks for row 0.
    EXPECT_EQ(host.continues, 6 + 1);
}

TEST(EngineAbort, AnAbortEndsTheRunWithCancel)
{
    FakeHost host(8, 10, 3);
    host.abortAt = 3;  // rows 0..2 run
    zenbor::Rnd rnd;
    int32_t p[zenbor::kParamCount] = {0};
    auto e = zenbor::MakeEngine(zenbor::Filter::Emboss, p, host.state, rnd);
    host.RunEngine(*e);
    EXPECT_EQ(host.Result(), PI_ERR_USERCANCEL);
    EXPECT_EQ(e->allocated, 0);
    EXPECT_EQ(host.rec.outRect.bottom, 0);
    ASSERT_GE(host.progress.size(), 4u);
    EXPECT_EQ(host.progress[3], (std::vector<int>{3, 10}));
    for (int y = 3; y < 10; ++y)
        EXPECT_EQ(0, memcmp(host.Res(0, y), host.Src(0, y), 8 * 3)) << "row " << y << " untouched";
    EXPECT_NE(0, memcmp(host.Res(0, 1), host.Src(0, 1), 8 * 3));
}

}  // namespace
