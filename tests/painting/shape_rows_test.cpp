// The figure tools' geometry and pixel rules without a window: Shift constraints, the
// ellipse of a box, rows of dabs, the even-odd polygon mask, and the fills and pen dabs
// per image kind, against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "shape_rows.h"

using namespace shape;

namespace {

TEST(ShapeGeometry, ShiftConstraints)
{
    struct Case {
        bool square;
        Point start, p, expect;
    } cases[] = {
        {false, {10, 10}, {15, 40}, {10, 40}},   // nearer the vertical
        {false, {10, 10}, {40, 40}, {40, 10}},   // equal distances: the horizontal
        {false, {10, 10}, {40, 12}, {40, 10}},
        {true, {10, 10}, {25, 60}, {25, 25}},
        {true, {10, 10}, {40, 20}, {20, 20}},
        {true, {10, 10}, {5, 40}, {5, 5}},       // dx is smaller and negative: both offsets -5
        {true, {10, 10}, {20, 0}, {0, 0}},       // equal magnitudes take dy's sign
    };
    for (const Case& c : cases) {
        const Point got = c.square ? ConstrainSquare(c.start, c.p) : ConstrainLine(c.start, c.p);
        EXPECT_EQ(got.x, c.expect.x) << c.p.x << "," << c.p.y << (c.square ? " square" : " line");
        EXPECT_EQ(got.y, c.expect.y) << c.p.x << "," << c.p.y << (c.square ? " square" : " line");
    }
}

TEST(ShapeGeometry, PointInEllipse)
{
    struct Case {
        int x0, y0, x1, y1, px, py;
        bool inside;
    } cases[] = {
        {0, 0, 10, 6, 5, 3, true},  {0, 0, 10, 6, 10, 3, true}, {0, 0, 10, 6, 10, 4, false},
        {0, 0, 10, 6, 0, 3, true},  {0, 0, 10, 6, 5, 0, true},  {0, 0, 10, 6, 1, 1, false},
        {10, 6, 0, 0, 10, 3, true},   // corners in either order
        {0, 0, 6, 10, 3, 10, true}, {0, 0, 6, 10, 4, 10, false},   // taller than wide
        {0, 0, 1, 10, 0, 5, false}, {0, 0, 10, 1, 5, 0, false},    // a or b is 0: nothing inside
    };
    for (const Case& c : cases)
        EXPECT_EQ(InEllipse(c.x0, c.y0, c.x1, c.y1, c.px, c.py), c.inside)
            << c.x0 << "," << c.y0 << "-" << c.x1 << "," << c.y1 << " at " << c.px << "," << c.py;
}

void Collect(int x, int y, void* data) { static_cast<std::vector<Point>*>(data)->push_back(Point{x, y}); }

TEST(ShapeGeometry, EllipseOutlineRunsRoundTheBox)
{
    std::vector<Point> pts;
    WalkEllipseOutline(0, 0, 40, 20, Collect, &pts);
    ASSERT_FALSE(pts.empty());
    EXPECT_EQ(pts.front().x, 0);
    EXPECT_EQ(pts.front().y, 10);   // from the middle of the left side
    int minX = 99, maxX = -99, minY = 99, maxY = -99;
    for (const Point& p : pts) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        // Every pixel lies on the ellipse about (20, 10) with half axes 20 and 10.
        const double e = std::hypot((p.x - 20) / 20.0, (p.y - 10) / 10.0);
        EXPECT_NEAR(e, 1.0, 0.1) << p.x << "," << p.y;
    }
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(maxX, 40);
    EXPECT_EQ(minY, 0);
    EXPECT_EQ(maxY, 20);
    // A box of width 0 is still walked (the fill of such a box is empty).
    pts.clear();
    WalkEllipseOutline(5, 0, 5, 10, Collect, &pts);
    EXPECT_FALSE(pts.empty());
}

TEST(ShapeGeometry, WideArcsDoNotOverflow)
{
    // Differences past 16 bits (an ellipse released outside a zoomed-out view) still walk
    // the quarter circle instead of wrapping round.
    std::vector<Point> pts;
    brush::WalkQuarterArc(0, 0, 100000, 0, 100000, 100000, Collect, &pts);
    ASSERT_FALSE(pts.empty());
    EXPECT_EQ(pts.front().x, 0);
    EXPECT_EQ(pts.front().y, 0);
    EXPECT_NEAR(pts.back().x, 100000, 150);
    EXPECT_NEAR(pts.back().y, 100000, 150);
    for (const Point& p : pts)
        EXPECT_NEAR(std::hypot(p.x, p.y - 100000.0), 100000.0, 200.0);
}

TEST(ShapeGeometry, RowsOfDabs)
{
    // A 20 x 20 brush with divisor 10: rows every 2 pixels, inset by 2 on both sides.
    DabRows r = PlanDabRows(Point{30, 40}, Point{10, 10}, 20, 20, 10);
    EXPECT_EQ(r.step, 2);
    EXPECT_EQ(r.inset, 2);
    EXPECT_EQ(r.first, 12);
    EXPECT_EQ(r.last, 38);
    EXPECT_EQ(r.left, 12);
    EXPECT_EQ(r.right, 28);
    EXPECT_EQ(r.span, 30);
    // A small brush still steps and insets by one; divisor 20 (slash brushes) halves them.
    r = PlanDabRows(Point{0, 0}, Point{10, 10}, 5, 5, 10);
    EXPECT_EQ(r.step, 1);
    EXPECT_EQ(r.inset, 1);
    r = PlanDabRows(Point{0, 0}, Point{100, 100}, 60, 40, 20);
    EXPECT_EQ(r.step, 2);
    EXPECT_EQ(r.inset, 3);

    // A box reaching far past a 100 x 50 image (a release outside a zoomed-out view): only
    // rows and columns whose dabs can reach the image are walked, rows still on their step.
    r = ClipDabRows(PlanDabRows(Point{-100000, -70001}, Point{90000, 80000}, 10, 10, 10), 100, 50, 10, 10);
    EXPECT_EQ(r.first, -10);   // moved on from -70000 by whole steps
    EXPECT_EQ(r.last, 60);
    EXPECT_EQ(r.left, -10);
    EXPECT_EQ(r.right, 110);
    EXPECT_EQ(r.span, 150001);   // the progress total is the plan's
    r = ClipDabRows(PlanDabRows(Point{-1000, -1000}, Point{1000, 1000}, 30, 30, 10), 100, 50, 30, 30);
    EXPECT_EQ(r.step, 3);
    EXPECT_EQ((r.first - (-1000 + 3)) % 3, 0);
    EXPECT_GE(r.first, -30);
    EXPECT_LT(r.first, -27);
    // A box inside the image is left as it is.
    const DabRows inside = PlanDabRows(Point{10, 10}, Point{30, 40}, 20, 20, 10);
    const DabRows same = ClipDabRows(inside, 100, 100, 20, 20);
    EXPECT_EQ(same.first, inside.first);
    EXPECT_EQ(same.last, inside.last);
    EXPECT_EQ(same.left, inside.left);
    EXPECT_EQ(same.right, inside.right);
}

TEST(ShapeGeometry, PolygonMaskEvenOdd)
{
    // A square: pixels whose centres are inside, drawn upside down (the image's right
    // column and lowest row of the box are left out).
    std::vector<u8> m = PolygonMask({{2, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}}, 2, 2, 8, 8);
    ASSERT_EQ(m.size(), 49u);
    for (int y = 2; y <= 8; ++y)
        for (int x = 2; x <= 8; ++x)
            EXPECT_EQ(m[size_t(y - 2) * 7 + size_t(x - 2)], (x <= 7 && y >= 3) ? 255 : 0) << x << "," << y;

    // A five-pointed star drawn in one stroke crosses itself: under the even-odd rule its
    // centre pentagon is outside while the points are inside.
    std::vector<Point> star;
    const double pi = 3.14159265358979;
    for (int i = 0; i <= 5; ++i) {
        const double a = pi / 2 + i * 4 * pi / 5;
        star.push_back(Point{int(std::lround(50 + 45 * std::cos(a))), int(std::lround(50 + 45 * std::sin(a)))});
    }
    m = PolygonMask(star, 0, 0, 99, 99);
    ASSERT_EQ(m.size(), 10000u);
    auto at = [&](int x, int y) { return m[size_t(y) * 100 + size_t(x)]; };
    EXPECT_EQ(at(50, 50), 0);    // the centre
    EXPECT_EQ(at(50, 88), 255);  // inside the upper point (a = 90 degrees)
    EXPECT_EQ(at(50, 10), 0);    // between the two lower points
    EXPECT_EQ(at(2, 2), 0);
    int inside = 0;
    for (u8 v : m)
        inside += v == 255;
    // The five points of a star of radius 45 cover about 1571 pixels; with the centre
    // pentagon (about 702) filled it would be about 2273.
    EXPECT_NEAR(inside, 1571, 60);
    // Fewer than three points enclose nothing.
    m = PolygonMask({{0, 0}, {5, 5}}, 0, 0, 5, 5);
    for (u8 v : m)
        EXPECT_EQ(v, 0);
}

// ---- fills per kind --------------------------------------------------------------------

struct Img {
    int kind, width, height;
    std::vector<u8> bits;
    Img(int k, int w, int h, u8 fill) : kind(k), width(w), height(h), bits(pixel::RowBytes(k, w) * size_t(h), fill) {}
    pixel::ImageView View() { return pixel::PackedView(bits.data(), kind, width, height); }
    u8* Row(int y) { return View().Row(y); }
};

TEST(ShapeFill, PaintRowPerKind)
{
    // A texture of one row: texel 200 at even columns, 0 at odd ones.
    const u8 tex[4] = {200, 0, 200, 0};
    brush::ByteView paper;
    paper.bits = tex, paper.stride = 4, paper.width = 4, paper.height = 1;

    struct Case {
        const char* what;
        int kind;
        bool textured;
        int gain, cut;
        u8 weight;
        int x;         // column painted
        int expect;    // truecolor: blue byte; other kinds: sample
    } cases[] = {
        {"true full", pixel::kTrue, false, 1, 191, 255, 1, 10},
        {"true half", pixel::kTrue, false, 1, 191, 128, 1, (10 * 128 + 255 * 127) / 255},
        {"true none", pixel::kTrue, false, 1, 191, 0, 1, 255},
        {"true paper gain 2", pixel::kTrue, true, 2, 191, 255, 0, (10 * 110 + 255 * 145) / 255},
        {"true paper gain 1", pixel::kTrue, true, 1, 191, 255, 0, (10 * 55 + 255 * 200) / 255},
        {"true paper texel 0", pixel::kTrue, true, 2, 191, 255, 1, 10},
        {"grey full", pixel::kGrey, false, 1, 191, 255, 1, 77},
        {"grey third", pixel::kGrey, false, 1, 191, 85, 1, (170 * 255 + 85 * 77) / 255},
        {"grey paper", pixel::kGrey, true, 2, 191, 255, 0, (200 * 255 + 55 * 77) / 255},
        {"pal8 full", pixel::kPal8, false, 1, 191, 255, 1, 5},
        {"pal8 partial weight", pixel::kPal8, false, 1, 191, 254, 1, 255},
        {"pal8 texel 200 above the cut", pixel::kPal8, true, 1, 191, 255, 0, 255},
        {"pal8 texel 0", pixel::kPal8, true, 1, 191, 255, 1, 5},
        {"pal4", pixel::kPal4, false, 1, 191, 255, 3, 5},
        {"bw", pixel::kBW, false, 1, 191, 255, 3, 1},
    };
    for (const Case& c : cases) {
        Img img(c.kind, 8, 2, 0xFF);
        PaintRule rule;
        rule.kind = c.kind;
        rule.r = 30, rule.g = 20, rule.b = 10;
        rule.grey = 77;
        rule.index = 5;
        rule.trueGain = c.gain;
        rule.paletteCut = c.cut;
        if (c.textured)
            rule.paper = paper;
        const u8 w = c.weight;
        PaintRow(img.View(), 1, c.x, c.x + 1, &w, rule);
        const u8* row = img.Row(1);
        const int bits = pixel::BitsOfKind(c.kind);
        const int got = c.kind == pixel::kTrue ? row[c.x * 3] : pixel::GetSample(row, bits, c.x);
        EXPECT_EQ(got, c.expect) << c.what;
        // Neighbours and the other row are never touched.
        if (c.kind != pixel::kTrue) {
            EXPECT_EQ(pixel::GetSample(row, bits, c.x + 1), (1 << bits) - 1) << c.what;
            EXPECT_EQ(pixel::GetSample(row, bits, c.x - 1), (1 << bits) - 1) << c.what;
        }
        EXPECT_EQ(img.Row(0)[0], 0xFF) << c.what;
    }
    // Columns outside the image are skipped, not written past the row.
    Img img(pixel::kPal8, 4, 1, 0);
    const u8 w[8] = {255, 255, 255, 255, 255, 255, 255, 255};
    PaintRule rule;
    rule.kind = pixel::kPal8;
    rule.index = 9;
    PaintRow(img.View(), 0, -2, 6, w, rule);
    EXPECT_EQ(img.bits, std::vector<u8>({9, 9, 9, 9}));
}

struct Progress {
    std::vector<int> positions;
    int cancelAt = -1;
};

int Record(int position, int total, void* data)
{
    auto* p = static_cast<Progress*>(data);
    p->positions.push_back(position);
    EXPECT_EQ(total, 5);
    return position == p->cancelAt ? 0 : 1;
}

void FullWeights(int, int x0, int x1, u8* out, void*) { std::memset(out, 255, size_t(x1 - x0)); }

TEST(ShapeFill, RowsAskProgressAndStopOnCancel)
{
    PaintRule rule;
    rule.kind = pixel::kGrey;
    rule.grey = 0;
    FillArea area;
    area.top = 2, area.rowsEnd = 8, area.left = 1, area.columnsEnd = 4, area.total = 5;

    Img img(pixel::kGrey, 6, 10, 255);
    Progress p;
    EXPECT_TRUE(FillRows(img.View(), area, rule, FullWeights, nullptr, Record, &p));
    EXPECT_EQ(p.positions, std::vector<int>({0, 1, 2, 3, 4, 5}));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(img.Row(y)[x], (y >= 2 && y < 8 && x >= 1 && x < 4) ? 0 : 255) << x << "," << y;

    Img cancelled(pixel::kGrey, 6, 10, 255);
    Progress q;
    q.cancelAt = 2;
    EXPECT_FALSE(FillRows(cancelled.View(), area, rule, FullWeights, nullptr, Record, &q));
    EXPECT_EQ(q.positions, std::vector<int>({0, 1, 2}));
    EXPECT_EQ(cancelled.Row(3)[1], 0);     // rows before the answer were painted
    EXPECT_EQ(cancelled.Row(4)[1], 255);   // nothing after it
}

TEST(ShapeFill, EllipseAndPolygonWeightsFollowTheSelection)
{
    brush::StrokeMask none;   // no selection: every pixel selected
    u8 out[12];
    EllipseWeights(none, 0, 0, 10, 6, 3, 0, 11, out);
    // Row 3 (the middle) of the box (0,0)-(10,6): every column from 0 to 10 is inside.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(out[i], 255) << i;
    EllipseWeights(none, 0, 0, 10, 6, 0, 0, 11, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[5], 255);

    // A selection mask that leaves column 5 out.
    u8 sel[11 * 7];
    std::memset(sel, 255, sizeof sel);
    for (int y = 0; y < 7; ++y)
        sel[y * 11 + 5] = 0;
    brush::StrokeMask mask;
    mask.bits = sel, mask.stride = 11, mask.width = 11, mask.height = 7;
    EllipseWeights(mask, 0, 0, 10, 6, 3, 0, 11, out);
    EXPECT_EQ(out[4], 255);
    EXPECT_EQ(out[5], 0);
    sel[3 * 11 + 6] = 1;   // any weight counts as selected
    EllipseWeights(mask, 0, 0, 10, 6, 3, 0, 11, out);
    EXPECT_EQ(out[6], 255);

    const u8 poly[3 * 2] = {0, 255, 255, 255, 0, 255};   // 3 wide, 2 rows, from (4, 2)
    PolygonWeights(none, poly, 4, 2, 3, 3, 4, 7, out);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 255);
    PolygonWeights(mask, poly, 4, 2, 3, 2, 4, 7, out);   // column 5 unselected
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 255);
}

}  // namespace
