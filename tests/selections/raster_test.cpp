// The scanline rasterisers, row combination and smoothed-edge ramp against per-pixel
// reference tests, on rasters fenced by guard bytes.
#include <gtest/gtest.h>

#include "raster.h"
#include "shape_reference.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace qdfrg;

namespace {

// The guard differs from 0 and from 255, the two values the shape tests expect inside a box, so a
// stray fill or clear in the border shows up.
constexpr uint8_t kGuard = 0xA5;

// A raster over a box inside a larger block whose border must stay untouched.
class Fenced {
public:
    // The margin surrounds the box on all four sides: a 10 x 1 box with margin 8 gets a stride of
    // 26 and 17 rows, 442 bytes.
    explicit Fenced(Box box, int margin = 8) : box_(box), margin_(margin)
    {
        stride_ = box.w + 2 * margin;
        bits_.assign(size_t(stride_) * size_t(box.h + 2 * margin), kGuard);
        for (int i = 0; i < box.h; ++i) {
            // The row pointers lead into bits_, so the block must have its final size before this
            // loop, and a copied instance would still point at the original's bytes.
            rows_.push_back(&bits_[size_t(i + margin) * stride_ + margin]);
            std::fill(rows_.back(), rows_.back() + box.w, 0);
        }
    }
    // Lends the row pointers without handing over ownership; the result must not outlive this
    // object.
    Raster raster() const { return Raster{box_, rows_.data()}; }
    // Takes the same coordinates as the shapes, not raster offsets: with a box at (-3, -2), pixel
    // (-3, -2) is the first byte of row 0. The pixel must lie inside the box.
    uint8_t at(int x, int y) const { return rows_[size_t(y - box_.y)][x - box_.x]; }
    bool GuardIntact() const
    {
        for (int i = 0; i < box_.h + 2 * margin_; ++i)
            for (int j = 0; j < stride_; ++j) {
                bool inside = i >= margin_ && i < margin_ + box_.h && j >= margin_ && j < margin_ + box_.w;
                if (!inside && bits_[size_t(i) * stride_ + j] != kGuard)
                    return false;
            }
        return true;
    }

private:
    Box box_;
    int margin_, stride_;
    std::vector<uint8_t> bits_;
    std::vector<uint8_t*> rows_;
};

bool RefEllipse(const Box& e, int px, int py) { return ref::Ellipse(e.x, e.y, e.w, e.h, px, py); }

// Copies the points into the reference's own point type, so the expected answer comes from
// ref::Polygon and not from the rasteriser under test.
bool RefPolygon(const std::vector<Pt>& p, int px, int py)
{
    std::vector<ref::P> q;
    for (Pt v : p)
        q.push_back({v.x, v.y});
    return ref::Polygon(q, px, py);
}

// Both functions must describe the same shape in the same coordinates: where ref answers true the
// drawn byte has to be 255, elsewhere 0.
struct ShapeCase {
    std::string name;
    std::function<void(const Raster&)> draw;
    std::function<bool(int, int)> ref;
};

// The lambdas capture their shape by value because they run after this function has returned and
// its arrays and loop variables are gone.
std::vector<ShapeCase> Cases()
{
    std::vector<ShapeCase> c;
    // The zero-width rectangle has no pixel satisfying x >= 0 and x < 0, so drawing it must leave
    // the raster empty. Others hang over a box's edges to exercise clipping.
    const Box rects[] = {{2, 3, 10, 7}, {-5, -4, 12, 9}, {30, 20, 40, 40}, {0, 0, 0, 5}, {4, 4, 1, 1}};
    for (Box r : rects)
        c.push_back({"rect " + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
                         std::to_string(r.h),
                     [r](const Raster& ra) { DrawRect(ra, r); },
                     [r](int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }});
    const Box ellipses[] = {{0, 0, 1, 1},  {0, 0, 2, 2},    {3, 1, 3, 5},    {1, 2, 10, 7},  {-7, -3, 31, 17},
                            {5, 5, 64, 64}, {-20, 6, 101, 37}, {10, 10, 0, 4}, {2, 2, 40, 1}, {9, 0, 2, 30}};
    for (Box e : ellipses)
        c.push_back({"ellipse " + std::to_string(e.x) + "," + std::to_string(e.y) + " " + std::to_string(e.w) + "x" +
                         std::to_string(e.h),
                     [e](const Raster& ra) { DrawEllipse(ra, e); }, [e](int x, int y) { return RefEllipse(e, x, y); }});
    std::vector<std::pair<std::string, std::vector<Pt>>> polys = {
        {"no points", {}},
        {"one point", {{5, 5}}},
        {"two points", {{1, 1}, {30, 20}}},
        {"triangle", {{2, 2}, {40, 5}, {15, 33}}},
        {"pentagram", {{25, 2}, {33, 40}, {2, 15}, {48, 15}, {17, 40}}},
        {"bowtie", {{0, 0}, {30, 30}, {30, 0}, {0, 30}}},
        {"outside", {{-20, -10}, {70, -5}, {50, 80}, {-10, 60}}},
        {"collinear", {{0, 0}, {10, 10}, {20, 20}}},
        {"spiky", {{0, 10}, {5, 0}, {7, 30}, {9, 1}, {12, 25}, {14, 2}, {40, 12}, {1, 40}}},
        {"shallow", {{-30, 0}, {80, 3}, {-25, 7}, {90, 40}, {-1, 41}}},
    };
    // Edges that cross each other on many rows and start and end between rows of the box.
    std::vector<std::pair<std::string, std::vector<Pt>>> scribbles;
    // A fixed seed gives the same scribbles on each run, so a failure can be repeated. Unsigned
    // arithmetic wraps without undefined behaviour.
    uint32_t seed = 5;
    for (int n : {17, 60}) {
        std::vector<Pt> pts;
        for (int i = 0; i < n; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The shift leaves 24 bits, so the value is never negative and x falls in -20..70, y
            // in -15..65, beyond the largest box on every side. The first step gives 3993073,
            // whose remainder 84 becomes x = 64.
            const int x = int(seed >> 8) % 91 - 20;
            seed = seed * 1664525u + 1013904223u;
            pts.push_back(Pt{x, int(seed >> 8) % 81 - 15});
        }
        scribbles.push_back({"scribble " + std::to_string(n), pts});
    }
    polys.insert(polys.end(), scribbles.begin(), scribbles.end());
    for (const auto& p : polys) {
        std::vector<Pt> pts = p.second;
        c.push_back({"polygon " + p.first,
                     [pts](const Raster& ra) { DrawPolygon(ra, pts.data(), int(pts.size())); },
                     [pts](int x, int y) { return RefPolygon(pts, x, y); }});
    }
    return c;
}

TEST(Raster, ShapesCoverExactlyTheirPixelsAndStayInside)
{
    const Box boxes[] = {{0, 0, 50, 45}, {-3, -2, 17, 11}, {10, 8, 23, 29}};
    for (const ShapeCase& sc : Cases())
        for (Box b : boxes) {
            Fenced f(b);
            sc.draw(f.raster());
            // Mismatches are counted and reported once per shape and box instead of once per
            // pixel. A byte that is neither 0 nor 255 counts as wrong too.
            int wrong = 0;
            for (int y = b.y; y < b.y + b.h; ++y)
                for (int x = b.x; x < b.x + b.w; ++x)
                    wrong += f.at(x, y) != (sc.ref(x, y) ? 255 : 0);
            EXPECT_EQ(wrong, 0) << sc.name << " over " << b.x << "," << b.y << " " << b.w << "x" << b.h;
            EXPECT_TRUE(f.GuardIntact()) << sc.name;
        }
}

TEST(Raster, PointTestsAgreeWithTheRasterisers)
{
    const Box e = {-7, -3, 31, 17};
    const std::vector<Pt> star = {{25, 2}, {33, 40}, {2, 15}, {48, 15}, {17, 40}};
    // This box contains both shapes with room to spare, so nothing is clipped and pixels beyond
    // each side are compared as well.
    Box b = {-10, -10, 70, 60};
    Fenced fe(b), fp(b);
    DrawEllipse(fe.raster(), e);
    DrawPolygon(fp.raster(), star.data(), int(star.size()));
    int wrong = 0;
    for (int y = b.y; y < b.y + b.h; ++y)
        for (int x = b.x; x < b.x + b.w; ++x) {
            wrong += PointInEllipse(e, x, y) != (fe.at(x, y) == 255);
            wrong += PointInPolygon(star.data(), int(star.size()), x, y) != (fp.at(x, y) == 255);
        }
    EXPECT_EQ(wrong, 0);
    // The pentagram's centre is crossed twice: even-odd leaves it out.
    EXPECT_FALSE(PointInPolygon(star.data(), int(star.size()), 25, 20));
    // Row 8 lies above the horizontal edge at row 15, so only the two edges from the tip at (25,
    // 2) cross it, near x 24 and 26, with pixel 25 between them.
    EXPECT_TRUE(PointInPolygon(star.data(), int(star.size()), 25, 8));
}

TEST(Raster, BoxesAndNormalising)
{
    // A negative size extends left or up from the start: 10 - 4 gives x = 6 and 20 - 6 gives y =
    // 14.
    Box n = Normalised(10, 20, -4, -6);
    EXPECT_EQ(n.x, 6);
    EXPECT_EQ(n.y, 14);
    EXPECT_EQ(n.w, 4);
    EXPECT_EQ(n.h, 6);
    Box i = Intersect({0, 0, 10, 10}, {5, -5, 10, 10});
    EXPECT_EQ(i.x, 5);
    EXPECT_EQ(i.y, 0);
    EXPECT_EQ(i.w, 5);
    EXPECT_EQ(i.h, 5);
    // Right edges are exclusive, so boxes that merely meet at x = 10 share no pixel.
    EXPECT_TRUE(Intersect({0, 0, 10, 10}, {10, 0, 5, 5}).empty());
    // An empty box adds nothing; counting its origin would give x = 0 and width 8.
    Box u = Union({0, 0, 0, 0}, {3, 4, 5, 6});
    EXPECT_EQ(u.x, 3);
    EXPECT_EQ(u.w, 5);
    // The box runs from the smallest to the largest vertex coordinate, without an extra pixel: 7 -
    // (-2) = 9 and 9 - 1 = 8.
    Box pb = PolygonBox(std::vector<Pt>{{4, 9}, {-2, 3}, {7, 1}}.data(), 3);
    EXPECT_EQ(pb.x, -2);
    EXPECT_EQ(pb.y, 1);
    EXPECT_EQ(pb.w, 9);
    EXPECT_EQ(pb.h, 8);
    EXPECT_TRUE(PolygonBox(std::vector<Pt>{{4, 9}, {-2, 3}}.data(), 2).empty());
}

TEST(Raster, CombineOperations)
{
    // dst holds the left half of a 10 x 1 row, src the columns 3..7 (box 3..7).
    struct Row { Op op; bool inv; std::string expect; };
    // dst: columns 0..4 set; src box columns 3..7 all set (so inverted src = all but 3..7).
    const Row rows[] = {{Op::Add, false, "########.."},       {Op::Subtract, false, "###......."},
                        {Op::Intersect, false, "...##....."}, {Op::Add, true, "#####...##"},
                        {Op::Subtract, true, "...##....."},   {Op::Intersect, true, "###......."}};
    for (const Row& r : rows) {
        // The source raster covers only columns 3 to 7, so Combine must also settle the columns
        // outside it: they count as unset, or as set when inverted. A plain Intersect therefore
        // clears columns 0 to 2.
        Fenced d({0, 0, 10, 1}), s({3, 0, 5, 1});
        DrawRect(d.raster(), {0, 0, 5, 1});
        DrawRect(s.raster(), {3, 0, 5, 1});
        Combine(d.raster(), s.raster(), r.inv, r.op);
        std::string got;
        for (int x = 0; x < 10; ++x)
            got += d.at(x, 0) == 255 ? '#' : d.at(x, 0) == 0 ? '.' : '?';
        EXPECT_EQ(got, r.expect) << int(r.op) << " inverted " << r.inv;
        EXPECT_TRUE(d.GuardIntact());
    }
}

// Values along a row through the middle of a large square, from outside inwards.
TEST(Raster, SmoothEdgeRampIsMonotonicAndEdgeWide)
{
    for (int edge : {0, 1, 5, 11, 21, 41}) {
        Box b = {0, 0, 140, 140};
        Fenced f(b);
        // The middle is 60 pixels from the nearest side, more than the widest ramp of 41, so every
        // ramp has room to reach 0.
        DrawRect(f.raster(), {10, 10, 120, 120});
        std::vector<uint8_t> out;
        SmoothEdgeMap(f.raster().rows, b.w, b.h, edge, out);
        auto at = [&](int x, int y) { return out[size_t(y) * b.w + x]; };
        int y = 70;
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(at(x, y), 255) << "outside, edge " << edge;
        int graded = 0;
        for (int x = 10; x < 70; ++x) {
            EXPECT_LE(at(x, y), at(x - 1, y)) << "monotonic at " << x << ", edge " << edge;
            if (at(x, y) != 0 && at(x, y) != 255)
                ++graded;
        }
        EXPECT_EQ(graded, edge) << "ramp width";
        EXPECT_EQ(at(70, 70), 0) << "deep inside";
        if (edge > 0) {
            // The first inside pixel is already one step down the ramp: edge 5 gives 1275 / 6 =
            // 212, edge 1 gives 127.
            EXPECT_EQ(at(10, y), 255 * edge / (edge + 1));
        }
        // Everywhere: outside pixels 255, values never rise going inwards along a diagonal.
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(at(x, x), 255);
        for (int k = 11; k < 70; ++k)
            EXPECT_LE(at(k, k), at(k - 1, k - 1));
    }
}

TEST(Raster, SmoothEdgeOfEllipseAndRasterBorder)
{
    // A shape touching the raster's border ramps there too: beyond the raster is outside.
    Box b = {0, 0, 60, 40};
    Fenced f(b);
    // The ellipse spans columns -10 to 69, so at row 20 it fills the raster's whole width and
    // pixel 0 has no outside neighbour within the raster.
    DrawEllipse(f.raster(), {-10, 0, 80, 40});
    std::vector<uint8_t> out;
    SmoothEdgeMap(f.raster().rows, b.w, b.h, 5, out);
    EXPECT_EQ(out[size_t(20) * b.w + 0], 255 * 5 / 6);
    EXPECT_EQ(out[size_t(20) * b.w + 30], 0);
    EXPECT_EQ(out[size_t(0) * b.w + 30], 255 * 5 / 6);
    // Empty input and a raster without any inside pixel.
    std::vector<uint8_t> none;
    SmoothEdgeMap(nullptr, 0, 0, 5, none);
    EXPECT_TRUE(none.empty());
    Fenced blank({0, 0, 7, 3});
    // The vector still holds the 60 x 40 map, zeros included, so finding 255 everywhere also shows
    // that the old contents were replaced.
    SmoothEdgeMap(blank.raster().rows, 7, 3, 5, out);
    for (uint8_t v : out)
        EXPECT_EQ(v, 255);
}

}  // namespace
