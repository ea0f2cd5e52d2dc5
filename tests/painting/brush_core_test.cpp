// The brush engine's pixel work without windows: colour conversions, dab rectangles and
// spacing, dab shapes, rotation, and one dab painted into every image kind.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "brush_core.h"

using namespace brush;

namespace {

TEST(ColourConversion, KnownColours)
{
    struct Case {
        unsigned r, g, b;
        int h, s, v;
    } cases[] = {
        {255, 0, 0, 0, 256, 255},   {0, 255, 0, 512, 256, 255}, {0, 0, 255, 1024, 256, 255},
        {128, 128, 128, 0, 0, 128}, {0, 0, 0, 0, 0, 0},         {200, 100, 50, 86, 192, 200},
    };
    for (const Case& c : cases) {
        int h = -1, s = -1, v = -1;
        RGBToHSV(c.r, c.g, c.b, &h, &s, &v);
        EXPECT_EQ(h, c.h) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(s, c.s) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(v, c.v) << c.r << "," << c.g << "," << c.b;
    }
}

TEST(ColourConversion, HueWrapAndPrimaries)
{
    for (int s : {0, 100, 256})
        for (int v : {0, 77, 255}) {
            int r0, g0, b0, r1, g1, b1;
            HSVToRGB(0, s, v, &r0, &g0, &b0);
            HSVToRGB(1536, s, v, &r1, &g1, &b1);
            EXPECT_EQ(r0, r1);
            EXPECT_EQ(g0, g1);
            EXPECT_EQ(b0, b1);
        }
    int r, g, b;
    HSVToRGB(0, 256, 100, &r, &g, &b);
    EXPECT_EQ(r, 100);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
    HSVToRGB(512, 256, 200, &r, &g, &b);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 200);
    EXPECT_EQ(b, 0);
}

TEST(TrigTables, TruncatedFixedPoint)
{
    TrigTables t;
    FillTrigTables(&t);
    EXPECT_EQ(t.sine[0], 0);
    EXPECT_EQ(t.sine[90], 4095);   // the stored factor is a hair below pi/180
    EXPECT_EQ(t.cosine[0], 4096);
    EXPECT_EQ(t.sine[30], int(4096.0 * std::sin(30 * 0.01745327777777778)));
    EXPECT_LE(std::abs(t.sine[360]), 1);
}

TEST(BrushValues, OutsideValuesAreClamped)
{
    BrushValues v;
    v.size = -5;
    v.type = 99;
    v.paper = -1;
    v.edge = 100000;
    v.hvar = 300;
    v.angleVar = 7;
    v.angle = -10;
    v.logic = 12;
    ClampBrushValues(&v);
    EXPECT_EQ(v.size, 1);
    EXPECT_EQ(v.type, 15);
    EXPECT_EQ(v.paper, 0);
    EXPECT_EQ(v.edge, 99);
    EXPECT_EQ(v.hvar, 100);
    EXPECT_EQ(v.angleVar, 2);
    EXPECT_EQ(v.angle, 350);
    EXPECT_EQ(v.logic, 6);
    v.size = 1 << 30;
    ClampBrushValues(&v);
    EXPECT_EQ(v.size, 99);
}

TEST(PenPressure, ClampedBeforeItScalesADab)
{
    EXPECT_EQ(PressureOpacity(false, 17), 255);
    EXPECT_EQ(PressureOpacity(true, 17), 17);
    EXPECT_EQ(PressureOpacity(true, -40), 0);
    EXPECT_EQ(PressureOpacity(true, 1023), 255);
}

TEST(DabRect, OddAndEvenSizes)
{
    struct Case {
        int x, y, w, h;
        Rect expect;
    } cases[] = {
        {10, 10, 3, 3, {9, 9, 12, 12}},    // columns x-1..x+1
        {10, 10, 4, 4, {8, 8, 12, 12}},    // x-2..x+1: one more on the left
        {10, 20, 1, 2, {10, 19, 11, 21}},
        {0, 0, 5, 6, {-2, -3, 3, 3}},
        {7, 7, 20, 20, {-3, -3, 17, 17}},
    };
    for (const Case& c : cases) {
        Rect r = DabRectAt(c.x, c.y, c.w, c.h);
        EXPECT_EQ(r.left, c.expect.left) << c.w;
        EXPECT_EQ(r.top, c.expect.top) << c.h;
        EXPECT_EQ(r.right, c.expect.right) << c.w;
        EXPECT_EQ(r.bottom, c.expect.bottom) << c.h;
    }
}

TEST(Spacing, Threshold)
{
    EXPECT_EQ(SpacingThreshold(20, 20, 10), 8);
    EXPECT_EQ(SpacingThreshold(3, 3, 10), 0);
    EXPECT_EQ(SpacingThreshold(50, 50, 20), 12);
    EXPECT_EQ(SpacingThreshold(99, 99, 10), 196);
}

struct Walk {
    std::vector<POINT> dabs;
    int threshold = 0;
};

void CALLBACK WalkPoint(int x, int y, LPARAM data)
{
    Walk* w = reinterpret_cast<Walk*>(data);
    if (DabDue(false, w->dabs.back().x, w->dabs.back().y, x, y, w->threshold))
        w->dabs.push_back(POINT{x, y});
}

// The stroke as the brush walks it: a dab at the press, then the digital line of every
// move (end point excluded) through the spacing test.
Walk Stroke(const std::vector<POINT>& path, int threshold)
{
    Walk w;
    w.threshold = threshold;
    EXPECT_TRUE(DabDue(true, 0, 0, path[0].x, path[0].y, threshold));
    w.dabs.push_back(path[0]);
    for (size_t i = 1; i < path.size(); ++i)
        LineDDA(path[i - 1].x, path[i - 1].y, path[i].x, path[i].y, WalkPoint, reinterpret_cast<LPARAM>(&w));
    return w;
}

TEST(Spacing, StraightPath)
{
    Walk w = Stroke({{0, 0}, {100, 0}}, SpacingThreshold(20, 20, 10));
    ASSERT_EQ(w.dabs.size(), 34u);   // 0, 3, 6, ... 99
    for (size_t i = 0; i < w.dabs.size(); ++i)
        EXPECT_EQ(w.dabs[i].x, int(3 * i));
    // Threshold 0: every point of the line, and a move to the same place adds nothing.
    Walk all = Stroke({{5, 5}, {5, 5}, {9, 5}}, 0);
    EXPECT_EQ(all.dabs.size(), 5u);
}

TEST(Spacing, CurvedPath)
{
    std::vector<POINT> path;
    for (int a = 0; a <= 180; a += 15)
        path.push_back(POINT{100 + int(std::lround(60 * std::cos(a * 3.14159265 / 180))),
                             100 + int(std::lround(60 * std::sin(a * 3.14159265 / 180)))});
    const int t = SpacingThreshold(30, 30, 10);   // 18
    Walk w = Stroke(path, t);
    ASSERT_GT(w.dabs.size(), 20u);
    for (size_t i = 1; i < w.dabs.size(); ++i) {
        int dx = w.dabs[i].x - w.dabs[i - 1].x, dy = w.dabs[i].y - w.dabs[i - 1].y;
        EXPECT_GE(dx * dx + dy * dy, t) << i;
        EXPECT_LE(dx * dx + dy * dy, 2 * t + 4) << i;   // never a gap of several steps
    }
}

std::string Picture(const std::vector<u8>& dab, int w, int h)
{
    std::string s;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c)
            s += dab[r * w + c] == 255 ? '#' : dab[r * w + c] == 0 ? '.' : '+';
        s += '/';
    }
    return s;
}

std::vector<u8> Shape(int size, int type, int edge, const ByteView& bm = ByteView())
{
    std::vector<u8> dab(size * size);
    std::vector<int> scratch((size + 1) * (size + 1));
    BuildDabShape(dab.data(), size, size, type, edge, bm, scratch.data());
    return dab;
}

TEST(DabShape, HardShapes)
{
    struct Case {
        int size, type;
        const char* picture;
    } cases[] = {
        {4, 0, "####/####/####/####/"},
        {4, 2, "..../####/####/..../"},
        {4, 4, "#.../.#../..#./...#/"},
        {4, 5, "...#/..#./.#../#.../"},
        {5, 1, "...../.###./.###./.###./...../"},
        {6, 1, "....../.#####/.#####/.#####/.#####/.#####/"},
        {5, 4, "#..../.#.../..#../...#./....#/"},
        {16, 16, nullptr},   // beyond the table: empty
    };
    for (const Case& c : cases) {
        std::vector<u8> dab = Shape(c.size, c.type, 0);
        const std::string expect =
            c.picture ? std::string(c.picture) : Picture(std::vector<u8>(c.size * c.size, 0), c.size, c.size);
        EXPECT_EQ(Picture(dab, c.size, c.size), expect) << "type " << c.type << " size " << c.size;
    }
    // Size 3 with edge 0 is a full square for every type.
    for (int type = 0; type < kBrushTypes; ++type)
        EXPECT_EQ(Picture(Shape(3, type, 0), 3, 3), "###/###/###/") << type;
}

TEST(DabShape, SoftEdge)
{
    EXPECT_EQ(Picture(Shape(20, 0, 100), 20, 20), Picture(std::vector<u8>(400, 0), 20, 20));
    std::vector<u8> soft = Shape(20, 0, 50);
    EXPECT_EQ(soft[10 * 20 + 10], 255);
    EXPECT_EQ(soft[0], 0);
    for (int c = 1; c <= 10; ++c)
        EXPECT_GE(soft[10 * 20 + c], soft[10 * 20 + c - 1]) << c;
    EXPECT_GT(soft[10 * 20 + 5], 0);
    EXPECT_LT(soft[10 * 20 + 5], 255);
}

TEST(DabShape, BitmapScaled)
{
    // A 2 x 2 bitmap, bright left column: the dab is bright on the left, dark on the right.
    const u8 bm[] = {255, 0, 0, 0, 255, 0, 0, 0};
    ByteView view{bm, 4, 2, 2};
    std::vector<u8> dab = Shape(8, 6, 0, view);
    EXPECT_EQ(dab[0], 255);
    EXPECT_LT(dab[7], 40);
    EXPECT_EQ(Picture(Shape(8, 9, 0), 8, 8), Picture(std::vector<u8>(64, 0), 8, 8));  // no bitmap
}

TEST(DabRotation, Identities)
{
    TrigTables t;
    FillTrigTables(&t);
    // Angle 0 of the tables is exact: image rows count upward, dab rows downward, so the
    // dab comes out upside down (a slash becomes a back slash).
    std::vector<u8> out(25);
    RotateDab(Shape(5, 4, 0).data(), out.data(), 5, 5, t.sine[0], t.cosine[0]);
    EXPECT_EQ(out, Shape(5, 5, 0));
    // A quarter turn and a flip are their own inverse at odd sizes.
    for (int size : {5, 9}) {
        std::vector<u8> dab(size * size, 0), turned(size * size), again(size * size);
        dab[1] = 255;               // row 0, column 1: no symmetry
        dab[2 * size + 3] = 128;
        const int turns[2][2] = {{0, 4096}, {4096, 0}};   // sine, cosine
        for (const auto& sc : turns) {
            RotateDab(dab.data(), turned.data(), size, size, sc[0], sc[1]);
            EXPECT_NE(turned, dab) << size;
            RotateDab(turned.data(), again.data(), size, size, sc[0], sc[1]);
            EXPECT_EQ(again, dab) << size << " sine " << sc[0];
        }
    }
}

TEST(StrokeAngle, Directions)
{
    EXPECT_EQ(StrokeAngle(0, 0, 10, 0), 0);
    EXPECT_EQ(StrokeAngle(0, 10, 0, 0), 90);
    EXPECT_EQ(StrokeAngle(10, 0, 0, 0), 180);
    EXPECT_EQ(StrokeAngle(0, 0, 7, 7), 315);
    EXPECT_EQ(StrokeAngle(0, 0, 0, 10), 270);
}

void CollectArc(int x, int y, void* data)
{
    static_cast<std::vector<POINT>*>(data)->push_back(POINT{x, y});
}

TEST(QuarterArc, CircleAndDegenerateEllipse)
{
    std::vector<POINT> arc;
    EXPECT_EQ(WalkQuarterArc(0, 0, 100, 0, 100, 100, CollectArc, &arc), 1);
    ASSERT_EQ(arc.size(), 192u);
    EXPECT_EQ(arc.front().x, 0);
    EXPECT_EQ(arc.front().y, 0);
    EXPECT_LE(std::abs(arc.back().x - 100), 1);
    EXPECT_LE(std::abs(arc.back().y - 100), 1);
    for (size_t i = 0; i < arc.size(); ++i) {
        const double r = std::hypot(arc[i].x - 0.0, arc[i].y - 100.0);
        EXPECT_NEAR(r, 100.0, 1.5) << i;
        if (i) {
            EXPECT_FALSE(arc[i].x == arc[i - 1].x && arc[i].y == arc[i - 1].y) << i;
        }
    }
    // P0 = P2: out towards P1 and back.
    std::vector<POINT> there;
    WalkQuarterArc(10, 10, 30, 10, 10, 10, CollectArc, &there);
    ASSERT_GT(there.size(), 10u);
    EXPECT_EQ(there.front().x, 10);
    EXPECT_LE(std::abs(there.back().x - 10), 1);
    int furthest = 0;
    for (const POINT& p : there)
        furthest = std::max(furthest, int(p.x));
    EXPECT_EQ(furthest, 18);   // -10 + 20 (cos t + sin t) at its most
}

// ---- one dab into every kind -----------------------------------------------------------

struct Img {
    int kind, width, height;
    std::vector<u8> bytes;
    int stride;
    Img(int k, int w, int h, u8 fill) : kind(k), width(w), height(h)
    {
        int bits = k == 16 ? 24 : k == 8 || k == 4 ? 8 : k == 2 ? 4 : 1;
        stride = (w * bits + 31) / 32 * 4;
        bytes.assign(size_t(stride) * h, fill);
    }
    ImageRows Rows() { return ImageRows{bytes.data(), stride, width, height, kind}; }
    u8* Px(int x, int y) { return bytes.data() + y * stride + x * (kind == 16 ? 3 : 1); }
};

DabJob Job(const std::vector<u8>& dab, int left, int top, int w, int h, RGB3 c)
{
    DabJob j;
    j.dab = dab.data();
    j.dabRect = Rect{left, top, left + w, top + h};
    j.r = c.r;
    j.g = c.g;
    j.b = c.b;
    return j;
}

TEST(RenderDab, TruecolorBlendTable)
{
    // One row of five pixels; the dab row holds 255, 128, 255, 0, 255 and the selection
    // weights come from a mask 255, 255, 128, 255, 0.
    const std::vector<u8> dab = {255, 128, 255, 0, 255};
    const u8 maskBits[] = {255, 255, 128, 255, 0, 0, 0, 0};
    StrokeMask mask;
    mask.bits = maskBits;
    mask.stride = 8;
    mask.width = 5;
    mask.height = 1;
    Img img(16, 5, 1, 100);
    ImageRows rows = img.Rows();
    RenderDab(rows, rows, mask, Job(dab, 0, 0, 5, 1, RGB3{200, 50, 0}));
    const u8 expect[5][3] = {{0, 50, 200}, {49, 74, 150}, {49, 74, 150}, {100, 100, 100}, {100, 100, 100}};
    for (int x = 0; x < 5; ++x)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(img.Px(x, 0)[i], expect[x][i]) << "pixel " << x << " byte " << i;
}

TEST(RenderDab, OpacityAndPaper)
{
    const std::vector<u8> dab = {255, 255, 255, 255};
    const u8 paper[] = {0, 255, 0, 0};
    StrokeMask none;
    Img img(16, 4, 1, 0);
    ImageRows rows = img.Rows();
    DabJob j = Job(dab, 0, 0, 4, 1, RGB3{255, 255, 255});
    j.paper = ByteView{paper, 4, 2, 1};
    j.opacity = 128;
    RenderDab(rows, rows, none, j);
    // Columns 0 and 2 lie on paper 0 (full coverage), 1 and 3 on paper 255 (none).
    EXPECT_EQ(img.Px(0, 0)[0], 128);
    EXPECT_EQ(img.Px(1, 0)[0], 0);
    EXPECT_EQ(img.Px(2, 0)[0], 128);
    EXPECT_EQ(img.Px(3, 0)[0], 0);
}

TEST(RenderDab, EveryKindTable)
{
    // Dab 3 x 1: 255, 200, 100 on a pixel row with weights all 255.
    const std::vector<u8> dab = {255, 200, 100};
    StrokeMask none;
    struct Case {
        int kind;
        u8 fill;
        u8 expect[3];   // the byte of each pixel after the dab (grey level or index)
    } cases[] = {
        {8, 100, {30, 45, 72}},   // level 30 (the colour's blue) blended by the dab
        {4, 7, {9, 9, 7}},        // index where the dab exceeds 128
    };
    for (const Case& c : cases) {
        Img img(c.kind, 3, 1, c.fill);
        ImageRows rows = img.Rows();
        DabJob j = Job(dab, 0, 0, 3, 1, RGB3{200, 50, 30});
        j.index = 9;
        RenderDab(rows, rows, none, j);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(img.bytes[x], c.expect[x]) << "kind " << c.kind << " x " << x;
    }
    // 4-bit: nibbles, high one first.
    Img pal4(2, 3, 1, 0x11);
    ImageRows r4 = pal4.Rows();
    DabJob j4 = Job(dab, 0, 0, 3, 1, RGB3{0, 0, 0});
    j4.index = 0xA;
    RenderDab(r4, r4, none, j4);
    EXPECT_EQ(pal4.bytes[0], 0xAA);
    EXPECT_EQ(pal4.bytes[1], 0x11);
    // Bilevel: bits, most significant first.
    Img bw(1, 3, 1, 0x00);
    ImageRows r1 = bw.Rows();
    DabJob j1 = Job(dab, 0, 0, 3, 1, RGB3{255, 255, 255});
    j1.index = 1;
    RenderDab(r1, r1, none, j1);
    EXPECT_EQ(bw.bytes[0], 0xC0);
    // Kinds outside the five: untouched.
    Img other(32, 3, 1, 5);
    other.kind = 32;
    ImageRows ro = other.Rows();
    RenderDab(ro, ro, none, Job(dab, 0, 0, 3, 1, RGB3{0, 0, 0}));
    EXPECT_EQ(other.bytes[0], 5);
}

TEST(RenderDab, ClippedAtTheImageEdge)
{
    const std::vector<u8> dab(25, 255);
    StrokeMask none;
    Img img(8, 4, 4, 200);
    ImageRows rows = img.Rows();
    RenderDab(rows, rows, none, Job(dab, -3, -3, 5, 5, RGB3{0, 0, 0}));   // covers (0..1, 0..1)
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(*img.Px(x, y), (x < 2 && y < 2) ? 0 : 200) << x << "," << y;
    RenderDab(rows, rows, none, Job(dab, 10, 10, 5, 5, RGB3{0, 0, 0}));   // wholly outside
}

// Truecolor dabs of awkward sizes against a per-pixel reference of the coverage (dab,
// paper, opacity, selection weight) and the blend: odd image widths, 1-pixel images, dabs
// wider than a chunk of the row, clipping at every edge, with and without a selection.
TEST(RenderDab, TruecolorMatchesAPerPixelReference)
{
    std::mt19937 rnd(11);
    struct Case {
        int imgW, imgH, left, top, dabW, dabH;
    } cases[] = {
        {1, 1, 0, 0, 1, 1},       {1, 1, -2, -2, 5, 5},    {7, 5, 1, 1, 3, 3},
        {7, 5, -4, 2, 9, 9},      {61, 9, 40, -3, 33, 7},  {61, 9, 0, 0, 61, 9},
        {700, 3, -50, 0, 640, 3}, {37, 37, 10, 10, 50, 50}, {5, 3, 6, 0, 2, 2},
    };
    const u8 paperBits[3 * 2] = {0, 128, 255, 255, 30, 0};
    for (const Case& c : cases)
        for (int variant = 0; variant < 4; ++variant) {
            // 0: plain; 1: opacity; 2: paper and opacity; 3: an offset selection, inverted.
            std::vector<u8> dab(size_t(c.dabW) * c.dabH);
            for (u8& d : dab)
                d = u8(rnd() % 3 == 0 ? 255 : rnd());
            std::vector<u8> maskBits(size_t(c.imgW + 2) * (c.imgH + 2));
            for (u8& m : maskBits)
                m = u8(rnd() % 3 == 0 ? 0 : rnd());
            StrokeMask mask;
            if (variant == 3) {
                mask.bits = maskBits.data();
                mask.stride = c.imgW + 2;
                mask.x = 1;
                mask.y = -1;
                mask.width = c.imgW;
                mask.height = c.imgH + 1;
                mask.inverted = true;
            }
            Img img(16, c.imgW, c.imgH, 0);
            for (u8& b : img.bytes)
                b = u8(rnd());
            const std::vector<u8> before = img.bytes;
            ImageRows rows = img.Rows();
            DabJob j = Job(dab, c.left, c.top, c.dabW, c.dabH, RGB3{u8(rnd()), u8(rnd()), u8(rnd())});
            if (variant >= 1)
                j.opacity = 90;
            if (variant == 2)
                j.paper = ByteView{paperBits, 3, 3, 2};
            RenderDab(rows, rows, mask, j);
            for (int y = 0; y < c.imgH; ++y)
                for (int x = 0; x < c.imgW; ++x) {
                    int e = 0;
                    if (x >= c.left && x < c.left + c.dabW && y >= c.top && y < c.top + c.dabH) {
                        const int sh = dab[size_t(y - c.top) * c.dabW + (x - c.left)];
                        e = variant == 2 ? ((255 - paperBits[(y % 2) * 3 + x % 3]) * sh / 255) * j.opacity / 255
                                         : sh * j.opacity / 255;
                        const int w = mask.bits ? mask.WeightAt(x, y) : 255;
                        e = w * e / 255;
                    }
                    const u8 colour[3] = {j.b, j.g, j.r};
                    for (int k = 0; k < 3; ++k) {
                        const size_t at = size_t(y) * img.stride + size_t(x) * 3 + k;
                        ASSERT_EQ(img.bytes[at], (colour[k] * e + before[at] * (255 - e)) / 255)
                            << "case " << c.imgW << "x" << c.imgH << " at " << c.left << "," << c.top << " variant "
                            << variant << " pixel " << x << "," << y << " byte " << k;
                    }
                }
            // The padding at the end of each row is no pixel: untouched.
            for (int y = 0; y < c.imgH; ++y)
                for (int k = c.imgW * 3; k < img.stride; ++k)
                    ASSERT_EQ(img.bytes[size_t(y) * img.stride + k], before[size_t(y) * img.stride + k]);
        }
}

TEST(RenderDab, LogicModesTable)
{
    // Truecolor: the pixel before the stroke (read image) decides.
    struct Case {
        int logic;
        RGB3 paint;
        RGB3 pixel;
        RGB3 expect;
    } cases[] = {
        {1, {0, 0, 0}, {255, 255, 255}, {0, 0, 0}},        // if darker: paints on white
        {1, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},              // ... not on black (same anyway)
        {1, {100, 100, 100}, {50, 50, 50}, {50, 50, 50}},  // darker pixel left alone
        {2, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}},  // if lighter: paints on black
        {2, {100, 100, 100}, {200, 200, 200}, {200, 200, 200}},
        {3, {255, 0, 0}, {100, 100, 100}, {100, 0, 0}},    // colour only: keeps the value
        {4, {50, 50, 50}, {200, 0, 0}, {50, 0, 0}},        // value only
        {5, {0, 255, 0}, {200, 0, 0}, {0, 200, 0}},        // hue only
        {6, {100, 100, 100}, {200, 0, 0}, {200, 200, 200}},// saturation only
    };
    const std::vector<u8> dab = {255};
    StrokeMask none;
    for (const Case& c : cases) {
        Img before(16, 1, 1, 0), img(16, 1, 1, 0);
        for (Img* i : {&before, &img}) {
            i->Px(0, 0)[0] = c.pixel.b;
            i->Px(0, 0)[1] = c.pixel.g;
            i->Px(0, 0)[2] = c.pixel.r;
        }
        DabJob j = Job(dab, 0, 0, 1, 1, c.paint);
        j.logic = c.logic;
        RenderDab(before.Rows(), img.Rows(), none, j);
        EXPECT_EQ(img.Px(0, 0)[2], c.expect.r) << "mode " << c.logic;
        EXPECT_EQ(img.Px(0, 0)[1], c.expect.g) << "mode " << c.logic;
        EXPECT_EQ(img.Px(0, 0)[0], c.expect.b) << "mode " << c.logic;
    }
    // Grey: the colour's blue after the logic colour; the same rules.
    Img grey(8, 2, 1, 0);
    grey.bytes[0] = 100;
    grey.bytes[1] = 0;
    const std::vector<u8> dab2 = {255, 255};
    DabJob jg = Job(dab2, 0, 0, 2, 1, RGB3{255, 0, 0});
    jg.logic = 3;
    RenderDab(grey.Rows(), grey.Rows(), none, jg);
    EXPECT_EQ(grey.bytes[0], 0);   // (100, 0, 0): blue 0
    // Paletted: if darker compares the palette colours of the indexes.
    RGB3 palette[256] = {};
    palette[1] = RGB3{255, 255, 255};
    Img pal(4, 2, 1, 0);
    pal.bytes[0] = 1;
    pal.bytes[1] = 0;
    DabJob jp = Job(dab2, 0, 0, 2, 1, RGB3{0, 0, 0});
    jp.logic = 1;
    jp.index = 2;
    jp.palette = palette;
    RenderDab(pal.Rows(), pal.Rows(), none, jp);
    EXPECT_EQ(pal.bytes[0], 2);   // white under the black paint: painted
    EXPECT_EQ(pal.bytes[1], 0);   // black: left
}

int g_calls;
int FixedRand()
{
    ++g_calls;
    return 254;
}

TEST(ColourVariation, DeterministicAndOffWhenZero)
{
    g_calls = 0;
    RGB3 c = VaryColour(RGB3{200, 100, 50}, 0, 0, 0, FixedRand);
    EXPECT_EQ(g_calls, 0);
    EXPECT_EQ(c.r, 200);
    EXPECT_EQ(c.g, 100);
    EXPECT_EQ(c.b, 50);
    c = VaryColour(RGB3{200, 100, 50}, 0, 100, 0, FixedRand);
    EXPECT_EQ(g_calls, 3);   // value, saturation, hue: always three draws
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 129);
    EXPECT_EQ(c.b, 63);
}

TEST(StrokeMask, InvertedWeights)
{
    const u8 bits[] = {0, 100, 255, 0};
    StrokeMask m;
    m.bits = bits;
    m.stride = 4;
    m.x = 10;
    m.y = 20;
    m.width = 3;
    m.height = 1;
    EXPECT_EQ(m.WeightAt(11, 20), 100);
    EXPECT_EQ(m.WeightAt(9, 20), 0);
    m.inverted = true;
    EXPECT_EQ(m.WeightAt(9, 20), 255);
    EXPECT_EQ(m.WeightAt(11, 21), 255);
    EXPECT_EQ(m.WeightAt(11, 20), 100);   // a mask that already holds the coverage
    m.invertInside = true;
    EXPECT_EQ(m.WeightAt(11, 20), 155);
    EXPECT_EQ(m.WeightAt(12, 20), 0);
    StrokeMask none;
    EXPECT_EQ(none.WeightAt(-100, 5), 255);
}

}  // namespace
