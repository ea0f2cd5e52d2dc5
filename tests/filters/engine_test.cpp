// The displacement engine base over small fixtures, run by the test host as a module
// would run it: bilinear sampling, edge handling, bands resumed across the host's calls,
// abort, the preview; and the Perspective engine.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/displace.h"
#include "core/diruda_engine.h"
#include "core/perspective_engine.h"
#include "core/warp_engine.h"
#include "testhost.h"

using filtertest::HostOptions;
using filtertest::Image;
using filtertest::Pattern;
using filtertest::TestHost;

static_assert(sizeof(pub::Record) == sizeof(FilterRecord), "the published record and the suite's agree");

namespace {

// An engine with a mapping given as a function of the output position (sixteenths).
class FnEngine : public qdf::DisplacementEngine {
public:
    using Map = std::function<void(int x, int y, int w, int h, int32_t* sx, int32_t* sy)>;
    FnEngine(qdf::ModuleState& m, Map map) : DisplacementEngine(m), map_(std::move(map)) {}
    void MapRow(int r, int n, int32_t* sx, int32_t* sy) override
    {
        for (int c = 0; c < n; ++c)
            map_(c * 16, r * 16, width, height, &sx[c], &sy[c]);
    }

private:
    Map map_;
};

// A module around one engine: Start and Continue run it.
struct CoreModule {
    qdf::ModuleState state;
    std::unique_ptr<qdf::DisplacementEngine> engine;
};
CoreModule* g_module = nullptr;

void PUB_CDECL CoreEntry(int16_t selector, void* record, intptr_t*, int16_t* result)
{
    CoreModule& m = *g_module;
    m.state.record = static_cast<FilterRecord*>(record);
    m.state.result = 0;
    if (selector == 3 || selector == 4) {
        m.engine->runFlag = 1;
        m.engine->Run();
    }
    *result = int16_t(m.state.result);
}

// Runs `map` over `source` in a host with `options`; the module answers as the host does.
Image RunMap(const Image& source, const HostOptions& options, FnEngine::Map map, int16_t* rc = nullptr,
             TestHost** keep = nullptr)
{
    CoreModule m;
    m.state.advance = options.advanceState ? qdf::Advance::Host : qdf::Advance::Pending;
    m.engine = std::make_unique<FnEngine>(m.state, std::move(map));
    g_module = &m;
    static std::unique_ptr<TestHost> host;
    host = std::make_unique<TestHost>(source, options);
    const int16_t result = host->Run(CoreEntry, false);
    if (rc)
        *rc = result;
    if (keep)
        *keep = host.get();
    g_module = nullptr;
    return host->output();
}

void Identity(int x, int y, int, int, int32_t* sx, int32_t* sy)
{
    *sx = x;
    *sy = y;
}

}  // namespace

// Whole positions copy exactly, whatever the bands and however the host answers.
TEST(DisplacementEngine, IdentityCopiesExactlyInEveryHostAndBand)
{
    struct Case {
        int planes;
        bool advance;
        int maxSpace;
    };
    const Case cases[] = {{3, true, 0x7FFFFFFF}, {3, false, 0x7FFFFFFF}, {1, true, 200}, {1, false, 200},
                          {3, true, 500}, {3, false, 1}};
    for (const Case& c : cases) {
        const Image src = Pattern(23, 17, c.planes);
        HostOptions o;
        o.advanceState = c.advance;
        o.maxSpace = c.maxSpace;
        int16_t rc = -1;
        const Image out = RunMap(src, o, Identity, &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_TRUE(out == src) << "planes " << c.planes << " advance " << c.advance << " space " << c.maxSpace;
    }
}

// A vertical flip reads rows far from the row written: with bands of a few rows the source
// band moves back and forth; both host kinds give the flipped image.
TEST(DisplacementEngine, BandsResumedAcrossCallsGiveTheSameImage)
{
    const Image src = Pattern(31, 29, 3, 5);
    Image flipped = src;
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            for (int p = 0; p < 3; ++p)
                flipped.Px(x, y)[p] = src.Px(x, src.height - 1 - y)[p];
    auto flip = [](int x, int y, int, int h, int32_t* sx, int32_t* sy) {
        *sx = x;
        *sy = (h - 1) * 16 - y;
    };
    for (int space : {31 * 3 * 3 * 4, 31 * 3 * 3, 0x7FFFFFFF}) {
        HostOptions sync, later;
        sync.maxSpace = later.maxSpace = space;
        later.advanceState = false;
        TestHost* host = nullptr;
        const Image a = RunMap(src, sync, flip);
        const Image b = RunMap(src, later, flip, nullptr, &host);
        EXPECT_TRUE(a == flipped) << space;
        EXPECT_TRUE(b == flipped) << space;
        if (space < 1000) {
            EXPECT_GT(host->continues, 10) << "bands arrive one call at a time";
        }
    }
}

// A transposition reads a different row for every pixel of a row: with bands of four rows
// the source band moves from pixel to pixel, in both kinds of host.
TEST(DisplacementEngine, RowsWiderThanTheBudgetMoveTheBandPerPixel)
{
    const Image src = Pattern(19, 19, 3, 7);
    Image transposed = src;
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 19; ++x)
            for (int p = 0; p < 3; ++p)
                transposed.Px(x, y)[p] = src.Px(y, x)[p];
    auto transpose = [](int x, int y, int, int, int32_t* sx, int32_t* sy) {
        *sx = y;
        *sy = x;
    };
    for (bool advance : {true, false}) {
        HostOptions o;
        o.advanceState = advance;
        o.maxSpace = 19 * 3 * 3 * 4;
        TestHost* host = nullptr;
        const Image out = RunMap(src, o, transpose, nullptr, &host);
        EXPECT_TRUE(out == transposed) << advance;
        if (advance) {
            EXPECT_GT(host->advances, 19 * 4) << "a band per few pixels";
        }
    }
}

// Sub-pixel positions: the weights (16 - f)(16 - g) sum to 256, so 15/16 of a step takes
// 15/16 of the neighbour, and half a step in both directions averages four pixels.
TEST(DisplacementEngine, BilinearWeights)
{
    Image src(4, 4, 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            src.Px(x, y)[0] = uint8_t(x * 64 + y * 16);
    struct Case {
        int dx, dy;  // sixteenths added to every position
        int expect;  // output at (1, 1)
    };
    const int p11 = 64 + 16, p21 = 128 + 16, p12 = 64 + 32, p22 = 128 + 32;
    const Case cases[] = {
        {0, 0, p11},
        {15, 0, (p11 * 16 * 1 + p21 * 16 * 15) >> 8},
        {0, 15, (p11 * 16 * 1 + p12 * 16 * 15) >> 8},
        {8, 8, (p11 * 64 + p21 * 64 + p12 * 64 + p22 * 64) >> 8},
        {16, 0, p21},
    };
    for (const Case& c : cases) {
        const Image out = RunMap(src, HostOptions(), [&](int x, int y, int, int, int32_t* sx, int32_t* sy) {
            *sx = x + c.dx;
            *sy = y + c.dy;
        });
        EXPECT_EQ(out.Px(1, 1)[0], c.expect) << c.dx << "," << c.dy;
    }
}

// A sample's right and lower neighbours are the image's pixels beside it, wherever the
// source bands and the filter rectangle end: a pixel at a band's last row gives the same
// as one in its middle, whatever the host's memory budget, and a sample at a rectangle's
// edge blends in the image pixel beyond it. Only the image's own edges repeat the pixel.
// v(x, y) = 16 x + 4 y; every position 4/16 right and 12/16 down: weights 48, 16, 144, 48
// give v + (16 * 16 + 144 * 4 + 48 * 20) / 256 = v + 7; with the pixel below repeated
// v + (16 * 16 + 48 * 16) / 256 = v + 4, with the one on the right repeated
// v + (144 * 4 + 48 * 4) / 256 = v + 3.
TEST(DisplacementEngine, SubPixelNeighboursAreTheImagesWhateverTheBands)
{
    const int W = 9, H = 12;
    Image src(W, H, 1);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            src.Px(x, y)[0] = uint8_t(16 * x + 4 * y);
    auto quarterAcross = [](int x, int y, int, int, int32_t* sx, int32_t* sy) {
        *sx = x + 4;
        *sy = y + 12;
    };
    struct Case {
        const char* what;
        int bandRows;          // the budget's rows per band (0: the whole image)
        pub::Rect16 rect;      // empty: the whole image
    };
    const Case cases[] = {
        {"bands of one row", 1, {0, 0, 0, 0}},
        {"bands of two rows", 2, {0, 0, 0, 0}},
        {"bands of three rows", 3, {0, 0, 0, 0}},
        {"one band", 0, {0, 0, 0, 0}},
        {"rectangle, bands of one row", 1, {3, 2, 9, 7}},
        {"rectangle, bands of two rows", 2, {3, 2, 9, 7}},
        {"rectangle, one band", 0, {3, 2, 9, 7}},
    };
    for (const Case& c : cases) {
        const bool part = c.rect.bottom > 0;
        const int top = part ? c.rect.top : 0, left = part ? c.rect.left : 0;
        const int bottom = part ? c.rect.bottom : H, right = part ? c.rect.right : W;
        HostOptions o;
        o.filterRect = c.rect;
        o.maxSpace = c.bandRows ? c.bandRows * (right - left) * 3 : 0x7FFFFFFF;
        int16_t rc = -1;
        const Image out = RunMap(src, o, quarterAcross, &rc);
        ASSERT_EQ(rc, 0) << c.what;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int v = src.Px(x, y)[0];
                int want = v;
                if (y >= top && y < bottom && x >= left && x < right) {
                    const bool below = y + 1 < H, beside = x + 1 < W;
                    want = v + (below && beside ? 7 : below ? 3 : beside ? 4 : 0);
                }
                ASSERT_EQ(out.Px(x, y)[0], want) << c.what << " at " << x << "," << y;
            }
    }
}

// Positions that map outside the filter rectangle: the background colour when the filter
// covers the whole image, the pixel itself (exactly) when it covers a part.
TEST(DisplacementEngine, OutsideTakesBackgroundOrStays)
{
    const Image src = Pattern(12, 10, 3, 2);
    auto away = [](int x, int y, int w, int, int32_t* sx, int32_t* sy) {
        *sx = x < 6 * 16 ? -40 : w * 16 + 5;
        *sy = y;
    };
    HostOptions whole;
    const Image a = RunMap(src, whole, away);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_TRUE(a.Px(x, y)[0] == 10 && a.Px(x, y)[1] == 20 && a.Px(x, y)[2] == 30) << x << "," << y;

    HostOptions part;
    part.filterRect = pub::Rect16{2, 3, 8, 9};
    const Image b = RunMap(src, part, away);
    EXPECT_TRUE(b == src);
}

// A floating selection's mask limits the usable sources: a source under a zero mask byte
// counts as outside.
TEST(DisplacementEngine, FloatingMaskRejectsSourcesOutsideTheSelection)
{
    const Image src = Pattern(8, 6, 1, 4);
    HostOptions o;
    o.floating = true;
    o.mask = Image(8, 6, 1);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            o.mask.Px(x, y)[0] = x < 4 ? 255 : 0;
    // Every pixel samples its mirror image across the vertical centre line.
    const Image out = RunMap(src, o, [](int x, int y, int w, int, int32_t* sx, int32_t* sy) {
        *sx = (w - 1) * 16 - x;
        *sy = y;
    });
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const int mirror = 7 - x;
            const int expect = mirror < 4 ? src.Px(mirror, y)[0] : 10;
            ASSERT_EQ(out.Px(x, y)[0], expect) << x << "," << y;
        }
}

TEST(DisplacementEngine, AbortEndsWithResultOne)
{
    const Image src = Pattern(10, 40, 1);
    HostOptions o;
    o.abortAtProgress = 5;
    int16_t rc = 0;
    TestHost* host = nullptr;
    RunMap(src, o, Identity, &rc, &host);
    EXPECT_EQ(rc, 1);
    EXPECT_LE(host->progressReports, 6);
}

// The preview samples the nearest pixel of the proxy's own picture.
TEST(DisplacementEngine, PreviewMapsNearestPixels)
{
    qdf::ModuleState state;
    pub::Record rec{};
    rec.imageSize = pub::Point16{50, 80};
    rec.filterRect = pub::Rect16{0, 0, 50, 80};
    rec.planes = 1;
    rec.backColor[0] = 99;
    state.record = reinterpret_cast<FilterRecord*>(&rec);
    FnEngine engine(state, [](int x, int y, int w, int, int32_t* sx, int32_t* sy) {
        *sx = x + 24;  // 1.5 pixels: nearest is one to the right
        *sy = y;
        if (x >= (w - 1) * 16)
            *sx = w * 16;  // outside
    });
    qdf::PreviewProxy p;
    p.planes = 1;
    p.width = 5;
    p.height = 2;
    std::vector<uint8_t> bytes(2 * 8 * 2, 0);
    p.source = bytes.data();
    p.result = bytes.data() + 16;
    p.sourceRowBytes = p.resultRowBytes = 8;
    for (int i = 0; i < 16; ++i)
        bytes[size_t(i)] = uint8_t(i + 1);
    engine.RunPreview(p);
    EXPECT_EQ(p.result[0], 2);
    EXPECT_EQ(p.result[3], 5);
    EXPECT_EQ(p.result[4], 99) << "whole image: background";
    EXPECT_EQ(p.result[8], 10);
}

// Perspective: both settings 100 map every pixel to itself; 199 squeezes the bottom row
// towards the centre.
TEST(PerspectiveEngine, MapsByItsSettings)
{
    int32_t sx, sy;
    for (int y = 0; y < 160; y += 16)
        for (int x = 0; x < 320; x += 16) {
            rubber::PerspectiveEngine::Map(x, y, 20, 10, 100, 100, &sx, &sy);
            ASSERT_EQ(sx, x);
            ASSERT_EQ(sy, y);
        }
    // V = 99 at the bottom row: 100 G / (100 G - y V) is about 100 (y = G - 16).
    rubber::PerspectiveEngine::Map(0, 160 - 16, 20, 10, 199, 100, &sx, &sy);
    EXPECT_EQ(sx, -1) << "far left of the image";
    rubber::PerspectiveEngine::Map(160, 160 - 16, 20, 10, 199, 100, &sx, &sy);
    EXPECT_EQ(sx, 160) << "the centre stays";
    rubber::PerspectiveEngine::Map(161, 160 - 16, 20, 10, 199, 100, &sx, &sy);
    // 160 + 1 x 100 x 160 / (16000 - 144 x 99) = 169.17.
    EXPECT_EQ(sx, 169) << "one sixteenth becomes nine";
}

// Diruda: no drag maps every position to itself; with a drag the point under the target
// samples the anchor; the anchor stays one pixel inside the edges; positions outside the
// working area map to themselves.
TEST(DirudaEngine, PullsTheAnchorToTheTarget)
{
    qdf::ModuleState state;
    rubber::DirudaEngine e(state);
    int32_t sx, sy;
    ASSERT_TRUE(e.Build(100, 80, rubber::DirudaParams{}));
    for (int y = 0; y < 80 * 16; y += 40)
        for (int x = 0; x < 100 * 16; x += 40) {
            e.Map(x, y, &sx, &sy);
            ASSERT_EQ(sx, x);
            ASSERT_EQ(sy, y);
        }
    // Drag 10% right and 5% down from the middle: X0 = -10, Y0 = -4, target (60, 44).
    ASSERT_TRUE(e.Build(100, 80, rubber::DirudaParams{100, 50, 500, 500}));
    e.Map(60 * 16, 44 * 16, &sx, &sy);
    EXPECT_EQ(sx, 50 * 16);
    EXPECT_EQ(sy, 40 * 16);
    // The edges stay, and so does everything outside.
    e.Map(0, 30 * 16, &sx, &sy);
    EXPECT_EQ(sx, 0);
    e.Map(-5, -5, &sx, &sy);
    EXPECT_EQ(sx, -5);
    e.Map(100 * 16, 10, &sx, &sy);
    EXPECT_EQ(sx, 100 * 16);
    // An anchor at the edge counts as one pixel inside: a pull there moves the picture.
    ASSERT_TRUE(e.Build(100, 80, rubber::DirudaParams{100, 0, 0, 500}));
    e.Map(11 * 16, 40 * 16, &sx, &sy);
    EXPECT_EQ(sx, 1 * 16) << "target 1 + 10 samples the anchor at 1";
}

// Whole runs through the engine base: no drag copies exactly, a drag changes pixels.
TEST(DirudaEngine, RunsThroughTheBase)
{
    const Image src = Pattern(40, 30, 3, 3);
    CoreModule m;
    m.state.advance = qdf::Advance::Host;
    int32_t block[6] = {0, 0, 500, 500, 0, 0};
    PIHandleBlock params{block, PI_HANDLE_TAG};
    m.engine = std::make_unique<rubber::DirudaEngine>(m.state);
    g_module = &m;
    {
        TestHost host(src);
        host.parameters() = reinterpret_cast<pub::Handle*>(&params);
        EXPECT_EQ(host.Run(CoreEntry, false), 0);
        EXPECT_TRUE(host.output() == src);
        host.parameters() = nullptr;
    }
    block[0] = 200;
    m.engine = std::make_unique<rubber::DirudaEngine>(m.state);
    {
        TestHost host(src);
        host.parameters() = reinterpret_cast<pub::Handle*>(&params);
        EXPECT_EQ(host.Run(CoreEntry, false), 0);
        EXPECT_FALSE(host.output() == src);
        host.parameters() = nullptr;
    }
    g_module = nullptr;
}

// Warp: a grid without offsets copies every position exactly, whatever its size; a moved
// control point moves the picture around it and leaves the borders.
TEST(WarpEngine, ZeroOffsetsCopyExactlyAndAMovedPointPulls)
{
    qdf::ModuleState state;
    const rubber::WarpGridSize size;
    rubber::WarpEngine e(state, size);
    std::vector<int32_t> offsets(512, 0), sx(64), sy(64);
    for (int n : {1, 2, 5, 10, 15})
        for (int w : {17, 50, 64}) {
            ASSERT_TRUE(e.Build(w, 37, n, 16 - n, offsets.data()));
            e.width = w;
            e.height = 37;
            for (int r = 0; r < 37; ++r) {
                e.MapRow(r, w, sx.data(), sy.data());
                for (int c = 0; c < w; ++c) {
                    ASSERT_EQ(sx[size_t(c)], c * 16) << n << " " << w << " " << r << "," << c;
                    ASSERT_EQ(sy[size_t(c)], r * 16) << n << " " << w << " " << r << "," << c;
                }
            }
        }
    // One control point (the centre of a 1 x 1 grid) moved 10% right: a pixel right of the
    // centre samples from farther left, the borders stay.
    offsets[0] = 100;
    ASSERT_TRUE(e.Build(64, 40, 1, 1, offsets.data()));
    e.MapRow(20, 64, sx.data(), sy.data());
    EXPECT_LT(sx[38], 38 * 16);
    EXPECT_EQ(sx[0], 0);
    e.MapRow(0, 64, sx.data(), sy.data());
    EXPECT_EQ(sy[30], 0) << "the top border";
}
