// The fragment library through its exports: coverage of every fragment type in both mask
// modes, combinations, bounding rectangles, copies and shares, masks, the smoothed edge
// and refused input.
#include <gtest/gtest.h>

#include "qdfrg.h"
#include "shape_reference.h"
#include "win/fragment.h"
#include "win/image_ref.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Frg = win::Fragment;
using WaRef = win::ImageRef;

using Pred = std::function<bool(int, int)>;

// The mask of a fragment over a rectangle in one mode, as 0/255 per pixel (row-major,
// rows from the bottom).
std::vector<uint8_t> MaskBytes(LPFRG f, QNRect box, int mode)
{
    Frg mask(CreateEmptyMask(&box));
    EXPECT_TRUE(mask);
    if (!mask)
        return {};
    EXPECT_TRUE(PutFragmentToMask(mask.get(), f, mode));
    WaRef wa(GetMaskWA(mask.get()));
    EXPECT_TRUE(wa);
    EXPECT_EQ(wa->m_nWidth, box.width);
    EXPECT_EQ(wa->m_nHeight, box.height);
    std::vector<uint8_t> out;
    for (int i = 0; i < box.height; ++i) {
        // Rows are copied one by one and cut to the box width, so the result is packed and any
        // padding in the image rows stays out.
        const BYTE* row = wa->RowBits(i);
        out.insert(out.end(), row, row + box.width);
    }
    return out;
}

// Counts pixels of the box where the mask disagrees with the predicate.
int Mismatches(const std::vector<uint8_t>& bytes, QNRect box, const Pred& expect)
{
    int bad = 0;
    // Byte i * width + j belongs to the point (box.x + j, box.y + i): in the box {8, 9, 13, 6},
    // byte 14 is (9, 10). A value other than 0 or 255 counts as wrong in either case.
    for (int i = 0; i < box.height; ++i)
        for (int j = 0; j < box.width; ++j)
            bad += bytes[size_t(i) * box.width + j] != (expect(box.x + j, box.y + i) ? 255 : 0);
    return bad;
}

// The counterpart for PointInFragment, which answers for the selection with inversion applied,
// while a mask holds the bare shape. Callers therefore pass different predicates to the two
// functions.
int PointMismatches(LPFRG f, QNRect box, const Pred& expect)
{
    int bad = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
            bad += (PointInFragment(f, POINT{x, y}) != FALSE) != expect(x, y);
    return bad;
}

// A five-pointed star whose edges cross, so the result in its centre depends on the fill rule and
// ref::Polygon has to use the library's. Its points span x 2 to 48 and y 2 to 40.
const std::vector<ref::P> kStar = {{25, 2}, {33, 40}, {2, 15}, {48, 15}, {17, 40}};

// A grey image with a diamond of 255 on 0.
WaRef Diamond(int w, int h)
{
    WaRef wa(new WA(WA_KIND_GRAY, w, h, static_cast<const BYTE*>(nullptr)));
    for (int i = 0; i < h; ++i) {
        BYTE* row = wa->RowBits(i);
        // Works in half pixels to measure from pixel centres without fractions. For 21 by 15, the
        // middle row passes at both ends (20 * 15 = 300 <= 315) and the top row passes at column
        // 10 alone, so the diamond touches all four sides.
        for (int j = 0; j < w; ++j)
            row[j] = std::abs(2 * j + 1 - w) * h + std::abs(2 * i + 1 - h) * w <= w * h ? 255 : 0;
    }
    return wa;
}

// One fragment type with its expected results. The shape and bound describe the fragment before
// inversion and serve both values of inverted; make returns a new fragment that the caller must
// delete.
struct TypeCase {
    std::string name;
    int type;
    std::function<LPFRG(BOOL inverted)> make;
    Pred shape;
    QNRect bound;
};

std::vector<TypeCase> TypeCases()
{
    std::vector<TypeCase> c;
    c.push_back({"rectangle", FRG_RECT,
                 [](BOOL inv) {
                     QNRect r{5, 7, 20, 11};
                     return CreateRectFrg(&r, inv);
                 },
                 [](int x, int y) { return ref::Rect(5, 7, 20, 11, x, y); }, {5, 7, 20, 11}});
    c.push_back({"rectangle of negative size", FRG_RECT,
                 [](BOOL inv) {
                     // Negative sizes extend back from the origin: 25 - 20 = 5 and 18 - 11 = 7,
                     // which is the same rectangle as in the case above.
                     QNRect r{25, 18, -20, -11};
                     return CreateRectFrg(&r, inv);
                 },
                 [](int x, int y) { return ref::Rect(5, 7, 20, 11, x, y); }, {5, 7, 20, 11}});
    c.push_back({"ellipse", FRG_ELLIPSE,
                 [](BOOL inv) {
                     QNRect r{-6, 3, 41, 27};
                     return CreateEllipticFrg(&r, inv);
                 },
                 [](int x, int y) { return ref::Ellipse(-6, 3, 41, 27, x, y); }, {-6, 3, 41, 27}});
    c.push_back({"polygon", FRG_POLYGON,
                 [](BOOL inv) {
                     std::vector<POINT> p;
                     // The bound expected below follows from the extreme points: 48 - 2 = 46 wide
                     // and 40 - 2 = 38 high.
                     for (auto v : kStar)
                         p.push_back(POINT{v.x, v.y});
                     return CreatePolygonFrg(p.data(), int(p.size()), 0, inv);
                 },
                 [](int x, int y) { return ref::Polygon(kStar, x, y); }, {2, 2, 46, 38}});
    c.push_back({"mask", FRG_MASK,
                 [](BOOL inv) {
                     WaRef d = Diamond(21, 15);
                     // The mask holds its own reference to the image, so d may go at the end of
                     // the lambda. This constructor takes no inversion, which is why it is set
                     // afterwards.
                     LPFRG f = CreateMaskUsingWA(d.get(), 4, 6);
                     if (f && inv)
                         SetFrgInversion(f, TRUE);
                     return f;
                 },
                 [](int x, int y) {
                     // Back from fragment to image coordinates, since the mask was placed at (4,
                     // 6); the formula is then the one in Diamond with 21 and 15 filled in.
                     int j = x - 4, i = y - 6;
                     return j >= 0 && i >= 0 && j < 21 && i < 15 &&
                            std::abs(2 * j + 1 - 21) * 15 + std::abs(2 * i + 1 - 15) * 21 <= 21 * 15;
                 },
                 {4, 6, 21, 15}});
    c.push_back({"combination", FRG_COMPLEX,
                 [](BOOL inv) {
                     QNRect a{0, 0, 20, 12}, b{10, 4, 24, 20};
                     // These two die when the lambda returns, which is fine because the
                     // combination keeps copies. Its bound is the union: the ellipse reaches x =
                     // 10 + 24 = 34 and y = 4 + 20 = 24.
                     Frg ra(CreateRectFrg(&a, FALSE)), eb(CreateEllipticFrg(&b, FALSE));
                     FRGITEM items[] = {{FRGOP_ADD, ra.get()}, {FRGOP_ADD, eb.get()}};
                     LPFRG f = CreateComplexFrg(2, items);
                     if (f && inv)
                         SetFrgInversion(f, TRUE);
                     return f;
                 },
                 [](int x, int y) { return ref::Rect(0, 0, 20, 12, x, y) || ref::Ellipse(10, 4, 24, 20, x, y); },
                 {0, 0, 34, 24}});
    // An empty shape still has a meaning when inverted: no pixel is covered, yet every point is
    // selected.
    c.push_back({"empty", FRG_EMPTY, [](BOOL inv) { return CreateEmptyFrg(inv); }, [](int, int) { return false; },
                 {0, 0, 0, 0}});
    return c;
}

TEST(Fragments, CoverageOfEveryTypeInvertedOrNotInBothModes)
{
    // Boxes: around the shapes, cutting them, and far away.
    const QNRect boxes[] = {{-10, -5, 70, 55}, {8, 9, 13, 6}, {200, 200, 9, 9}};
    // Every type runs plain and inverted against each box. The bounding rectangle is expected to
    // be the same both times, because it belongs to the shape and not to the selection.
    for (const TypeCase& tc : TypeCases())
        for (BOOL inv : {FALSE, TRUE}) {
            SCOPED_TRACE(tc.name + (inv ? " inverted" : ""));
            Frg f(tc.make(inv));
            ASSERT_TRUE(f);
            EXPECT_EQ(GetFragmentType(f.get()), tc.type);
            EXPECT_EQ(IsFrgInverted(f.get()), inv);
            QNRect b{};
            ASSERT_TRUE(GetFragmentBoundRect(f.get(), &b));
            EXPECT_EQ(b.x, tc.bound.x);
            EXPECT_EQ(b.y, tc.bound.y);
            EXPECT_EQ(b.width, tc.bound.width);
            EXPECT_EQ(b.height, tc.bound.height);
            for (QNRect box : boxes) {
                // Both modes draw the shape; the inversion is the caller's.
                for (int mode : {FRGMASK_BRUSH, FRGMASK_SHAPE})
                    EXPECT_EQ(Mismatches(MaskBytes(f.get(), box, mode), box, tc.shape), 0) << "mode " << mode;
                // Inversion is an exclusive or with the shape: a point outside the shape is
                // selected exactly when the fragment is inverted.
                Pred selected = [&](int x, int y) { return tc.shape(x, y) != (inv != FALSE); };
                EXPECT_EQ(PointMismatches(f.get(), box, selected), 0);
                // A mask made from the fragment keeps the shape and the inversion.
                Frg m(CreateMaskIndirect(f.get(), &box));
                ASSERT_TRUE(m);
                EXPECT_EQ(GetFragmentType(m.get()), FRG_MASK);
                EXPECT_EQ(IsFrgInverted(m.get()), inv);
                // Compared over the rectangle the mask was made for, because the mask knows
                // nothing beyond it. For the distant box the mask is all zero and the inversion
                // flag carries the rest.
                EXPECT_EQ(Mismatches(MaskBytes(m.get(), box, FRGMASK_SHAPE), box, tc.shape), 0);
            }
        }
}

TEST(Fragments, CombinationsAddSubtractIntersect)
{
    // The rectangle, the ellipse and the bar overlap in part, so a wrong operator or a wrong order
    // changes some points of the box.
    QNRect ra{0, 0, 20, 12}, eb{10, 4, 24, 20}, pc{-4, 8, 30, 9};
    Pred A = [](int x, int y) { return ref::Rect(0, 0, 20, 12, x, y); };
    Pred B = [](int x, int y) { return ref::Ellipse(10, 4, 24, 20, x, y); };
    Pred C = [](int x, int y) { return ref::Rect(-4, 8, 30, 9, x, y); };
    // Operators apply from left to right without precedence: "A&B+C" means (A and B) or C. invB
    // inverts the ellipse before it is combined, and reportsInverted is what the finished
    // combination has to say about itself.
    struct Case {
        const char* name;
        int opB, opC;
        BOOL invB;
        Pred selected;
        BOOL reportsInverted;
    };
    const Case cases[] = {
        {"A+B-C", FRGOP_ADD, FRGOP_SUBTRACT, FALSE, [&](int x, int y) { return (A(x, y) || B(x, y)) && !C(x, y); }, FALSE},
        {"A&B+C", FRGOP_INTERSECT, FRGOP_ADD, FALSE, [&](int x, int y) { return (A(x, y) && B(x, y)) || C(x, y); }, FALSE},
        {"A-B&C", FRGOP_SUBTRACT, FRGOP_INTERSECT, FALSE, [&](int x, int y) { return A(x, y) && !B(x, y) && C(x, y); }, FALSE},
        // An inverted item added leaves everything outside B selected.
        {"A+~B-C", FRGOP_ADD, FRGOP_SUBTRACT, TRUE, [&](int x, int y) { return (A(x, y) || !B(x, y)) && !C(x, y); }, TRUE},
        {"A&~B+C", FRGOP_INTERSECT, FRGOP_ADD, TRUE, [&](int x, int y) { return (A(x, y) && !B(x, y)) || C(x, y); }, FALSE},
        {"A-~B-C", FRGOP_SUBTRACT, FRGOP_SUBTRACT, TRUE, [&](int x, int y) { return A(x, y) && B(x, y) && !C(x, y); }, FALSE},
    };
    const QNRect box{-12, -8, 60, 45};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, since the inversion of B differs and the end of the loop
        // inverts the combination.
        Frg a(CreateRectFrg(&ra, FALSE)), b(CreateEllipticFrg(&eb, c.invB)), cc(CreateRectFrg(&pc, FALSE));
        FRGITEM first{FRGOP_ADD, a.get()};
        Frg x(CreateComplexFrg(1, &first));
        ASSERT_TRUE(x);
        // The order of the two calls is part of the test: B has to be applied before C for the
        // expected predicates to hold.
        ASSERT_TRUE(AddToComplexFrg(x.get(), b.get(), c.opB));
        ASSERT_TRUE(AddToComplexFrg(x.get(), cc.get(), c.opC));
        EXPECT_EQ(GetComplexFrgItemNum(x.get()), 3);
        int op = 0;
        // Item 0 is the rectangle that started the combination, so the ellipse is item 1. The
        // operator comes back through the pointer.
        EXPECT_EQ(GetFragmentType(GetComplexFrgItem(x.get(), 1, &op)), FRG_ELLIPSE);
        EXPECT_EQ(op, c.opB);
        EXPECT_EQ(PointMismatches(x.get(), box, c.selected), 0);
        // The flag depends on what happens far away: adding an inverted B selects everything out
        // there, while intersecting with it or subtracting it stays within A.
        EXPECT_EQ(IsFrgInverted(x.get()), c.reportsInverted);
        // The drawn shape is the selection, or its complement when reported inverted.
        Pred shape = [&](int px, int py) { return c.selected(px, py) != (c.reportsInverted != FALSE); };
        // For "A+~B-C" the drawn pixels are the ones not selected, a bounded area, whereas
        // PointInFragment above gave the selection itself.
        EXPECT_EQ(Mismatches(MaskBytes(x.get(), box, FRGMASK_SHAPE), box, shape), 0);
        // The bounding rectangle holds the whole shape.
        QNRect bound{};
        GetFragmentBoundRect(x.get(), &bound);
        for (int py = box.y; py < box.y + box.height; ++py)
            for (int px = box.x; px < box.x + box.width; ++px) {
                if (shape(px, py)) {
                    // Stops at the first point outside, so a bound that is too small gives one
                    // message and not hundreds. A bound larger than the shape passes.
                    ASSERT_TRUE(ref::Rect(bound.x, bound.y, bound.width, bound.height, px, py)) << px << "," << py;
                }
            }
        // Inverting the combination selects the rest.
        ASSERT_TRUE(SetFrgInversion(x.get(), !IsFrgInverted(x.get())));
        EXPECT_EQ(PointMismatches(x.get(), box, [&](int px, int py) { return !c.selected(px, py); }), 0);
    }
    // A combination nested in another is copied with it.
    Frg a(CreateRectFrg(&ra, FALSE)), b(CreateEllipticFrg(&eb, FALSE));
    // The inner combination is A without B. Adding B to it in the outer one gives A or B again,
    // which is the predicate checked below.
    FRGITEM inner[] = {{FRGOP_ADD, a.get()}, {FRGOP_SUBTRACT, b.get()}};
    Frg in(CreateComplexFrg(2, inner));
    FRGITEM outer[] = {{FRGOP_ADD, in.get()}, {FRGOP_ADD, b.get()}};
    Frg out(CreateComplexFrg(2, outer));
    // Deleted before the check, so the outer combination can pass only with a copy of its own.
    in.reset();
    EXPECT_EQ(PointMismatches(out.get(), box, [&](int x, int y) { return A(x, y) || B(x, y); }), 0);
}

TEST(Fragments, CopiesAreIndependentAndSharesCounted)
{
    QNRect r{1, 2, 10, 5};
    Frg rect(CreateRectFrg(&r, FALSE));
    Frg copy(CreateFragmentIndirect(rect.get()));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), rect.get());
    // Move and inversion are applied to the copy; the checks on rect that follow would show any
    // state the two still shared.
    ASSERT_TRUE(SetFragmentOriginPoint(copy.get(), POINT{40, 50}));
    ASSERT_TRUE(SetFrgInversion(copy.get(), TRUE));
    QNRect b{};
    GetFragmentBoundRect(rect.get(), &b);
    EXPECT_EQ(b.x, 1);
    EXPECT_EQ(b.y, 2);
    EXPECT_FALSE(IsFrgInverted(rect.get()));
    GetFragmentBoundRect(copy.get(), &b);
    EXPECT_EQ(b.x, 40);
    EXPECT_EQ(b.y, 50);
    EXPECT_EQ(b.width, 10);

    // A combination keeps copies: changing or deleting what was passed leaves it alone,
    // and a copy of the combination does not grow with it.
    FRGITEM item{FRGOP_ADD, rect.get()};
    Frg x(CreateComplexFrg(1, &item));
    // Taken while the combination has one item. It must still have one after x grows to two below.
    Frg xcopy(CreateFragmentIndirect(x.get()));
    SetFragmentOriginPoint(rect.get(), POINT{100, 100});
    rect.reset();
    // The corner of the rectangle as it was when it was added; the original has since moved to
    // (100, 100) and been deleted.
    EXPECT_TRUE(PointInFragment(x.get(), POINT{1, 2}));
    ASSERT_TRUE(AddToComplexFrg(x.get(), copy.get(), FRGOP_ADD));
    EXPECT_EQ(GetComplexFrgItemNum(x.get()), 2);
    EXPECT_EQ(GetComplexFrgItemNum(xcopy.get()), 1);
    // Added to itself: the copy is taken before it grows.
    ASSERT_TRUE(AddToComplexFrg(x.get(), x.get(), FRGOP_ADD));
    EXPECT_EQ(GetComplexFrgItemNum(x.get()), 3);
    // The third item is the combination as it stood before the call, with two items. The item
    // pointer is not wrapped in Frg because it stays the property of x.
    EXPECT_EQ(GetComplexFrgItemNum(GetComplexFrgItem(x.get(), 2, nullptr)), 2);

    // Shares: the mask's image lives until the last reference of the fragment goes.
    QNRect mr{0, 0, 8, 8};
    // A raw pointer, because the test counts the deletions by hand and Frg would add one of its
    // own.
    LPFRG mask = CreateEmptyMask(&mr);
    ASSERT_TRUE(mask);
    WA* image = GetMaskWA(mask);
    ASSERT_TRUE(image);
    // One reference belongs to the fragment and one was added by GetMaskWA for the caller, who has
    // to release it.
    EXPECT_EQ(image->m_nRefCount, 2);
    // Sharing counts on the fragment and returns the same pointer. The first DeleteFragment takes
    // that share back and leaves the image count at 2; the second destroys the fragment and drops
    // the count to 1.
    EXPECT_EQ(ShareFragment(mask), mask);
    EXPECT_TRUE(DeleteFragment(mask));
    EXPECT_EQ(image->m_nRefCount, 2);
    EXPECT_EQ(GetFragmentType(mask), FRG_MASK);
    EXPECT_TRUE(DeleteFragment(mask));
    EXPECT_EQ(image->m_nRefCount, 1);
    // A copy of a mask has an image of its own.
    Frg m2(CreateMaskUsingWA(image, 3, 4));
    // The fragment refers to the image handed in and does not duplicate it, so the count rises.
    // Copying the fragment does duplicate it, which is why m3 shows another image and deleting m2
    // is enough to return to 1.
    EXPECT_EQ(image->m_nRefCount, 2);
    Frg m3(CreateFragmentIndirect(m2.get()));
    WaRef other(GetMaskWA(m3.get()));
    EXPECT_NE(other.get(), image);
    m2.reset();
    EXPECT_EQ(image->m_nRefCount, 1);
    // Gives up the reference obtained from GetMaskWA, the last one left.
    image->Release();
}

TEST(Fragments, OriginAndPolygonPoints)
{
    const POINT pts[] = {{10, 10}, {30, 12}, {20, 25}};
    Frg p(CreatePolygonFrg(pts, 3, 0, FALSE));
    ASSERT_EQ(GetPolygonFrgSize(p.get()), 3);
    const POINT* got = GetPolygonFrgArray(p.get());
    ASSERT_TRUE(got);
    EXPECT_EQ(got[2].x, 20);
    EXPECT_EQ(got[2].y, 25);
    // The origin is the lower corner of the bounding rectangle, here (10, 10), so every point
    // shifts by (-10, -10): (30, 12) becomes (20, 2) and (20, 25) becomes (10, 15).
    ASSERT_TRUE(SetFragmentOriginPoint(p.get(), POINT{0, 0}));
    // Fetched again, so the test does not rely on the earlier pointer surviving the move.
    got = GetPolygonFrgArray(p.get());
    EXPECT_EQ(got[0].x, 0);
    EXPECT_EQ(got[0].y, 0);
    EXPECT_EQ(got[1].x, 20);
    EXPECT_EQ(got[2].y, 15);
    QNRect r{5, 5, 4, 4};
    Frg rect(CreateRectFrg(&r, FALSE));
    // On other fragment types the polygon queries answer with zero and null.
    EXPECT_EQ(GetPolygonFrgSize(rect.get()), 0);
    EXPECT_EQ(GetPolygonFrgArray(rect.get()), nullptr);

    // A combination moves as one.
    FRGITEM items[] = {{FRGOP_ADD, rect.get()}, {FRGOP_ADD, p.get()}};
    Frg x(CreateComplexFrg(2, items));
    // The polygon now starts at (0, 0) and the rectangle at (5, 5), so the corner of the union is
    // (0, 0). Both items shift by (100, 200), which takes the rectangle's corner to (105, 205).
    ASSERT_TRUE(SetFragmentOriginPoint(x.get(), POINT{100, 200}));
    QNRect b{};
    GetFragmentBoundRect(x.get(), &b);
    EXPECT_EQ(b.x, 100);
    EXPECT_EQ(b.y, 200);
    EXPECT_TRUE(PointInFragment(x.get(), POINT{105, 205}));   // the rectangle moved by (95, 195)
}

TEST(Fragments, WholeImageFragment)
{
    // An empty shape that is inverted selects the whole plane, negative and distant points
    // included; uninverted it selects nothing.
    Frg whole(CreateEmptyFrg(1)), none(CreateEmptyFrg(0));
    EXPECT_EQ(GetFragmentType(whole.get()), FRG_EMPTY);
    EXPECT_TRUE(IsFrgInverted(whole.get()));
    EXPECT_FALSE(IsFrgInverted(none.get()));
    for (POINT p : {POINT{0, 0}, POINT{-5, 7}, POINT{4000, 3000}}) {
        EXPECT_TRUE(PointInFragment(whole.get(), p));
        EXPECT_FALSE(PointInFragment(none.get(), p));
    }
    // Filled with ones so that the zeros below must have been written by the call.
    QNRect b{1, 1, 1, 1};
    EXPECT_TRUE(GetFragmentBoundRect(whole.get(), &b));
    EXPECT_EQ(b.width, 0);
    EXPECT_EQ(b.height, 0);
    // In a combination it selects everything a subtraction leaves.
    QNRect r{2, 2, 5, 5};
    Frg rect(CreateRectFrg(&r, FALSE));
    // Everything minus the rectangle: the selection is unbounded, so the combination reports
    // itself inverted and its shape is the part left out. Its bound is therefore the rectangle {2,
    // 2, 5, 5}.
    FRGITEM items[] = {{FRGOP_ADD, whole.get()}, {FRGOP_SUBTRACT, rect.get()}};
    Frg x(CreateComplexFrg(2, items));
    EXPECT_TRUE(IsFrgInverted(x.get()));
    EXPECT_FALSE(PointInFragment(x.get(), POINT{3, 3}));
    EXPECT_TRUE(PointInFragment(x.get(), POINT{-300, 3}));
    GetFragmentBoundRect(x.get(), &b);
    EXPECT_EQ(b.x, 2);
    EXPECT_EQ(b.width, 5);
}

TEST(Fragments, RefusedInputIsDefined)
{
    QNRect r{0, 0, 10, 10};
    Frg rect(CreateRectFrg(&r, FALSE));
    QNRect out{};
    POINT pt{1, 1};
    // Creation functions refuse bad input with null, queries and setters with FALSE, and
    // GetFragmentType with -1, since its other results are type numbers.
    EXPECT_EQ(CreateRectFrg(nullptr, FALSE), nullptr);
    EXPECT_EQ(CreateEllipticFrg(nullptr, TRUE), nullptr);
    EXPECT_EQ(CreatePolygonFrg(nullptr, 3, 0, FALSE), nullptr);
    EXPECT_EQ(CreatePolygonFrg(&pt, -1, 0, FALSE), nullptr);
    EXPECT_EQ(CreateComplexFrg(1, nullptr), nullptr);
    // One item has an operator outside the defined set, the other has no fragment; either one
    // makes the whole combination fail.
    FRGITEM badOp{5, rect.get()}, noFrg{FRGOP_ADD, nullptr};
    EXPECT_EQ(CreateComplexFrg(1, &badOp), nullptr);
    EXPECT_EQ(CreateComplexFrg(1, &noFrg), nullptr);
    EXPECT_FALSE(AddToComplexFrg(rect.get(), rect.get(), FRGOP_ADD));   // not a combination
    EXPECT_EQ(GetFragmentType(nullptr), -1);
    EXPECT_FALSE(IsFrgInverted(nullptr));
    EXPECT_FALSE(GetFragmentBoundRect(nullptr, &out));
    EXPECT_FALSE(GetFragmentBoundRect(rect.get(), nullptr));
    EXPECT_FALSE(PointInFragment(nullptr, pt));
    EXPECT_FALSE(SetFrgInversion(nullptr, TRUE));
    EXPECT_FALSE(SetFragmentOriginPoint(nullptr, pt));
    EXPECT_FALSE(DeleteFragment(nullptr));
    EXPECT_EQ(ShareFragment(nullptr), nullptr);
    EXPECT_EQ(CreateFragmentIndirect(nullptr), nullptr);
    EXPECT_EQ(GetMaskWA(rect.get()), nullptr);
    // A type mismatch is answered like missing input: a rectangle has neither an image nor items.
    EXPECT_EQ(GetComplexFrgItem(rect.get(), 0, nullptr), nullptr);

    // Masks: empty or too large rectangles give none; a wrong mode or target changes nothing.
    QNRect empty{3, 3, 0, 9}, huge{0, 0, 100000, 100000}, neg{10, 10, -4, -3};
    EXPECT_EQ(CreateEmptyMask(&empty), nullptr);
    EXPECT_EQ(CreateEmptyMask(&huge), nullptr);
    EXPECT_EQ(CreateEmptyMask(nullptr), nullptr);
    // A negative size is put in order and not refused: 10 - 4 = 6 and 10 - 3 = 7, with a size of 4
    // by 3.
    Frg m(CreateEmptyMask(&neg));
    ASSERT_TRUE(m);
    GetFragmentBoundRect(m.get(), &out);
    EXPECT_EQ(out.x, 6);
    EXPECT_EQ(out.y, 7);
    EXPECT_EQ(out.width, 4);
    EXPECT_EQ(out.height, 3);
    // Three refusals in turn: an unknown mode, a target that is not a mask and a null source. The
    // mask is then read back and must still be all zero.
    EXPECT_FALSE(PutFragmentToMask(m.get(), rect.get(), 13));
    EXPECT_FALSE(PutFragmentToMask(rect.get(), m.get(), FRGMASK_SHAPE));
    EXPECT_FALSE(PutFragmentToMask(m.get(), nullptr, FRGMASK_SHAPE));
    EXPECT_EQ(Mismatches(MaskBytes(m.get(), out, FRGMASK_SHAPE), out, [](int, int) { return false; }), 0);
    EXPECT_EQ(CreateMaskIndirect(nullptr, &r), nullptr);
    Frg nothing(CreateEmptyFrg(0));
    // Without a rectangle the mask takes the fragment's own bounds, and those are empty here.
    EXPECT_EQ(CreateMaskIndirect(nothing.get(), nullptr), nullptr);   // an empty shape has no rectangle
    // The pixels of a mask are single grey bytes, so a colour image is refused.
    WaRef colour(new WA(WA_KIND_TRUE, 4, 4, static_cast<const BYTE*>(nullptr)));
    EXPECT_EQ(CreateMaskUsingWA(colour.get(), 0, 0), nullptr);
    EXPECT_EQ(CreateMaskUsingWA(nullptr, 0, 0), nullptr);

    // Polygons of fewer than three points, and far outside: empty, never a write outside.
    const QNRect box{-5, -5, 30, 30};
    for (int n : {0, 1, 2}) {
        const POINT p[] = {{1, 1}, {20, 20}};
        // A null array is accepted when the count is zero, unlike the null array with three points
        // above. Too few points still make a valid fragment, with no coverage and a bound of zero
        // width.
        Frg poly(CreatePolygonFrg(n ? p : nullptr, n, 0, FALSE));
        ASSERT_TRUE(poly) << n;
        EXPECT_EQ(Mismatches(MaskBytes(poly.get(), box, FRGMASK_SHAPE), box, [](int, int) { return false; }), 0);
        GetFragmentBoundRect(poly.get(), &out);
        EXPECT_EQ(out.width, 0);
    }
    // The sides are up to 4000000000 long, more than a 32-bit int holds, so edge arithmetic has to
    // be wider. Near y = 0 the triangle reaches about 1000000000 to either side, so the small box
    // lies wholly inside.
    const POINT distant[] = {{-2000000000, -2000000000}, {2000000000, -2000000000}, {0, 2000000000}};
    Frg big(CreatePolygonFrg(distant, 3, 0, FALSE));
    EXPECT_EQ(Mismatches(MaskBytes(big.get(), box, FRGMASK_SHAPE), box, [](int, int) { return true; }), 0);
    QNRect wide{-2000000000, -2000000000, 2100000000, 2100000000};
    Frg bigEllipse(CreateEllipticFrg(&wide, FALSE));
    std::vector<uint8_t> bytes = MaskBytes(bigEllipse.get(), box, FRGMASK_SHAPE);
    // Checks that drawing such an ellipse completes and fills the box; the pixel values are not
    // compared.
    EXPECT_EQ(bytes.size(), size_t(30 * 30));
}

TEST(Fragments, SmoothedEdgeRamp)
{
    // The shape covers x 10 to 69 of a mask 80 wide. The rows below start at x = -10, so index i
    // stands for x = i - 10 and the shape occupies indices 20 to 79.
    QNRect r{10, 10, 60, 60};
    Frg rect(CreateRectFrg(&r, FALSE));
    QNRect mr{0, 0, 80, 80};
    Frg mask(CreateMaskIndirect(rect.get(), &mr));
    ASSERT_TRUE(mask);
    // Each width stays below the 30 columns from the side to the middle, so the ramp has room to
    // reach 0 before index 50. Width 0 is the hard edge.
    for (int edge : {0, 5, 11, 21}) {
        SCOPED_TRACE(edge);
        HSMOOTHEDGE s = InitSmoothEdge(mask.get(), edge);
        ASSERT_TRUE(s);
        // Prefilled with a value that fits neither outside nor inside, so a byte left unwritten
        // fails the checks.
        std::vector<BYTE> row(100, 7);
        // A row outside the mask is all outside.
        ASSERT_TRUE(GetSmoothEdge(row.data(), 90, -10, 100, edge, s));
        // The scale runs opposite to a mask: 255 is outside and 0 is fully inside.
        for (BYTE v : row)
            EXPECT_EQ(v, 255);
        // Through the middle, from 10 columns left of the mask on.
        ASSERT_TRUE(GetSmoothEdge(row.data(), 40, -10, 100, edge, s));
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(row[i], 255);
        int graded = 0;
        // The ramp lies inside the shape: starting at its first column the values may fall or stay
        // equal, but not rise.
        for (int i = 20; i < 50; ++i) {
            EXPECT_LE(row[i], row[i - 1]);
            graded += row[i] != 0 && row[i] != 255;
        }
        // Exactly as many columns as the edge width hold an intermediate value; width 5 gives five
        // of them and width 0 none.
        EXPECT_EQ(graded, edge);
        EXPECT_EQ(row[50], 0);
        // The right side mirrors the left, rising from the middle to the last column of the shape
        // at index 79.
        for (int i = 51; i < 80; ++i)
            EXPECT_GE(row[i], row[i - 1]);
        for (int i = 80; i < 100; ++i)
            EXPECT_EQ(row[i], 255);
        EndSmoothEdge(s);
        // The same state straight from the rectangle fragment (over its own rectangle).
        HSMOOTHEDGE t = InitSmoothEdge(rect.get(), edge);
        ASSERT_TRUE(t);
        std::vector<BYTE> same(100);
        GetSmoothEdge(same.data(), 40, -10, 100, edge, t);
        // This state covers the rectangle alone, not the larger mask, yet the rows must match
        // because everything beyond a state's area reads as 255.
        EXPECT_EQ(same, row);
        EndSmoothEdge(t);
    }
    EXPECT_EQ(InitSmoothEdge(nullptr, 5), nullptr);
    EXPECT_EQ(InitSmoothEdge(mask.get(), -1), nullptr);
    EXPECT_FALSE(GetSmoothEdge(nullptr, 0, 0, 5, 5, nullptr));
}

TEST(Fragments, RectangleConversions)
{
    // The second case has both axes reversed and the fourth just the vertical one; both must come
    // out with a positive size. The third has no extent and keeps its position with a size of
    // zero.
    struct Case { RECT in; QNRect q; };
    const Case cases[] = {{{1, 2, 11, 7}, {1, 2, 10, 5}},
                          {{11, 7, 1, 2}, {1, 2, 10, 5}},
                          {{-5, 3, -5, 3}, {-5, 3, 0, 0}},
                          {{0, 100, 20, 0}, {0, 0, 20, 100}}};
    for (const Case& c : cases) {
        QNRect q{};
        ASSERT_TRUE(RectToQNRect(&q, &c.in));
        EXPECT_EQ(q.x, c.q.x);
        EXPECT_EQ(q.y, c.q.y);
        EXPECT_EQ(q.width, c.q.width);
        EXPECT_EQ(q.height, c.q.height);
        RECT back{};
        ASSERT_TRUE(QNRectToRect(&back, &q));
        // Compared with q and not with the input, because the way back gives an ordered rectangle:
        // {11, 7, 1, 2} returns as {1, 2, 11, 7}.
        EXPECT_EQ(back.left, q.x);
        EXPECT_EQ(back.top, q.y);
        EXPECT_EQ(back.right, q.x + q.width);
        EXPECT_EQ(back.bottom, q.y + q.height);
    }
    EXPECT_FALSE(RectToQNRect(nullptr, &cases[0].in));
    EXPECT_FALSE(QNRectToRect(nullptr, &cases[0].q));
}

}  // namespace
