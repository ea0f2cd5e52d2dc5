// The masked merge: row routines on plain bytes, and whole merges through rectangles,
// ellipses and inverted fragments, with and without edge hiding, over every image kind.
#include <gtest/gtest.h>

#include <vector>

#include "masked_merge.h"
#include "merge_rows.h"
#include "win/fragment.h"
#include "win/image_ref.h"

namespace {

// ---- row routines -------------------------------------------------------------------

struct RowCase {
    const char* name;
    int kind;
    // The two modes read a weight in opposite senses: in mode A it is the processed image's share
    // of 255, in mode B the base's. Index pixels are not mixed, so in the 8-bit cases mode A takes
    // the processed pixel at 1 and 128 alike, and mode B takes it only at 0.
    MergeMode mode;
    // The pixel where the run starts. Both image rows begin at column 0 but the weights begin at
    // this pixel: with x = 1 and weights {255, 0}, the first weight belongs to pixel 1 and the
    // second to pixel 2.
    int x;
    std::vector<uint8_t> base, processed, weight, expected;
};

TEST(MergeRows, EachKindTakesBlendsOrKeepsAsItsWeightsSay)
{
    // The first grey case works out as (128 * 200 + 127 * 100) / 255 = 38300 / 255, cut to 150;
    // mode B reaches the same sum from weight 127. In the 1-bit case from x = 3, pixels 3 to 7 are
    // set behind the kept bits 101, giving 0xBF; pixel 8 then has weight 0 and pixel 9 is taken,
    // giving 0x4F.
    const RowCase cases[] = {
        {"grey mode A weight 128", 8, MergeMode::A, 0, {100}, {200}, {128}, {150}},
        {"grey mode B weight 127 blends the same", 8, MergeMode::B, 0, {100}, {200}, {127}, {150}},
        {"grey mode A 0/255", 8, MergeMode::A, 1, {1, 2, 3}, {9, 8, 7}, {255, 0}, {1, 8, 3}},
        {"grey mode B 0/255", 8, MergeMode::B, 1, {1, 2, 3}, {9, 8, 7}, {255, 0}, {1, 2, 7}},
        {"true colour mode A blends every byte", 16, MergeMode::A, 1, {0, 0, 0, 100, 0, 255},
         {9, 9, 9, 200, 255, 0}, {128}, {0, 0, 0, 150, 128, 127}},
        {"true colour mode B takes at 0", 16, MergeMode::B, 0, {1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12},
         {0, 255}, {7, 8, 9, 4, 5, 6}},
        {"8-bit index mode A never blends", 4, MergeMode::A, 0, {1, 2, 3}, {7, 8, 9}, {1, 0, 128}, {7, 2, 9}},
        {"8-bit index mode B takes only at 0", 4, MergeMode::B, 0, {1, 2, 3}, {7, 8, 9}, {1, 0, 128}, {1, 8, 3}},
        {"4-bit from an odd x starts at the low nibble", 2, MergeMode::A, 1, {0x12, 0x34}, {0xAB, 0xCD},
         {255, 255}, {0x1B, 0xC4}},
        {"4-bit mode B", 2, MergeMode::B, 0, {0x12, 0x34}, {0xAB, 0xCD}, {0, 9, 0}, {0xA2, 0xC4}},
        {"1-bit from x = 3 keeps the three leading bits", 1, MergeMode::A, 3, {0xA0, 0x0F}, {0x5F, 0xF0},
         {255, 255, 255, 255, 255, 0, 255}, {0xBF, 0x4F}},
        {"1-bit mode B", 1, MergeMode::B, 0, {0x00}, {0xFF}, {0, 1, 0, 1, 0, 1, 0, 1}, {0xAA}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        MergeRowFn row = MergeRowForKind(c.kind);
        ASSERT_NE(nullptr, row);
        // The routine writes into the base row, so it works on a copy. Comparing the whole copy
        // afterwards also catches a change to pixels before or after the run.
        std::vector<uint8_t> base = c.base;
        // The length is a count of pixels, one weight each, not of bytes: the seven weights of the
        // 1-bit case from x = 3 touch two bytes.
        row(base.data(), c.processed.data(), c.weight.data(), c.x, int(c.weight.size()), c.mode);
        EXPECT_EQ(c.expected, base);
    }
    // An unknown kind gives a null function and no fallback, so a caller has to test the pointer
    // before calling through it.
    for (int kind : {0, 3, 32})
        EXPECT_EQ(nullptr, MergeRowForKind(kind)) << kind;
}

// ---- whole merges -------------------------------------------------------------------

constexpr int kKinds[] = {1, 2, 4, 8, 16};

// A pixel's value, the three bytes of a true-colour pixel packed blue lowest.
unsigned PixelAt(WA* image, int x, int y)
{
    const BYTE* row = image->RowBits(y);
    switch (image->m_nKind) {
    // Packed pixels run from the high end of a byte: 1-bit column 10 is byte 1 shifted right by 5,
    // and an even 4-bit column is the high nibble.
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 2: return (x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4;
    case 16: return row[3 * x] | row[3 * x + 1] << 8 | unsigned(row[3 * x + 2]) << 16;
    // Kinds 4 and 8 both keep one byte to a pixel, an index or a grey.
    default: return row[x];
    }
}

void FillImage(WA* image, unsigned value)
{
    for (int y = 0; y < image->m_nHeight; ++y) {
        BYTE* row = image->RowBits(y);
        for (int x = 0; x < image->m_nWidth; ++x) {
            switch (image->m_nKind) {
            // Several pixels share a byte in the 1-bit and 4-bit kinds, so the neighbours' bits
            // are masked out and put back. The 4-bit branch expects a value of at most 15; a
            // larger one would spill into the other nibble.
            case 1: row[x / 8] = BYTE((row[x / 8] & ~(0x80 >> x % 8)) | (value ? 0x80 >> x % 8 : 0)); break;
            case 2: row[x / 2] = BYTE((x & 1) ? (row[x / 2] & 0xF0) | value : (row[x / 2] & 0x0F) | value << 4); break;
            case 16: row[3 * x] = BYTE(value), row[3 * x + 1] = BYTE(value >> 8), row[3 * x + 2] = BYTE(value >> 16); break;
            default: row[x] = BYTE(value);
            }
        }
    }
}

// The base and processed values of each kind.
unsigned BaseValue(int kind) { return kind == 1 ? 0 : kind == 2 ? 3 : kind == 16 ? 0x1E140A : 100; }
// In each kind this differs from the base value, so a pixel shows which image it came from. The
// true-colour value is blue 200, green 150, red 100 against the base's 10, 20, 30; the edge-hiding
// test repeats these bytes in its sums.
unsigned ProcessedValue(int kind) { return kind == 1 ? 1 : kind == 2 ? 12 : kind == 16 ? 0x6496C8 : 200; }

// Two images of one kind and size filled with the base and processed values; `base` and
// `processed` are the images the holders keep.
struct ImagePair {
    // The holders have to stay declared before the plain pointers: members are initialised in
    // declaration order, and the pointers are read out of the finished holders.
    win::ImageRef baseRef, processedRef;
    WA* base;
    WA* processed;
    ImagePair(int kind, int w, int h)
        : baseRef(new WA(kind, w, h, static_cast<const BYTE*>(nullptr))),
          processedRef(new WA(kind, w, h, static_cast<const BYTE*>(nullptr))),
          base(baseRef.get()),
          processed(processedRef.get())
    {
        FillImage(base, BaseValue(kind));
        FillImage(processed, ProcessedValue(kind));
    }
};

// A fragment deleted at the end of the scope; `f` is the fragment.
struct Frg {
    explicit Frg(LPFRG fragment) : held(fragment), f(fragment) {}
    win::Fragment held;
    // Borrowed from `held`, so it must not be used after this object has gone.
    LPFRG f;
};

// Every pixel must be the processed one exactly where `selected` says so.
template <class Selected>
void ExpectMerged(WA* base, int kind, Selected selected)
{
    int wrong = 0;
    for (int y = 0; y < base->m_nHeight; ++y)
        for (int x = 0; x < base->m_nWidth; ++x) {
            const unsigned want = selected(x, y) ? ProcessedValue(kind) : BaseValue(kind);
            // The counter goes up only on a mismatch, because && skips its right side otherwise.
            // It counts every wrong pixel while only the first five are printed: 40 wrong pixels
            // give five messages and a final count of 40.
            if (PixelAt(base, x, y) != want && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << PixelAt(base, x, y) << " not " << want;
        }
    EXPECT_EQ(0, wrong);
}

// The right and far edges are outside: x = 3 with width 9 covers columns 3 to 11.
bool InRect(const QNRect& r, int x, int y) { return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height; }

TEST(MaskedMerge, PlainShapesTakeTheProcessedPixelsExactlyInsideTheSelection)
{
    // Columns 3 to 11 and rows 2 to 7. In a 1-bit row the run starts inside byte 0 and ends inside
    // byte 1, so both bytes hold pixels that have to survive.
    const QNRect rect{3, 2, 9, 6};
    // The bounding box is columns 2 to 15 and rows 1 to 10. Its corner (2, 1) lies off the curve,
    // and (9, 6) is at the middle.
    const QNRect ellipse{2, 1, 14, 10};
    // From -4 a width of 9 ends before column 5, and from -3 a height of 7 ends before row 4,
    // which gives the x < 5 && y < 4 expected below.
    const QNRect past{-4, -3, 9, 7};   // reaches past the lower-left corner
    for (int kind : kKinds) {
        SCOPED_TRACE(kind);
        {
            SCOPED_TRACE("rectangle from an odd x (1-bit and 4-bit partial bytes)");
            ImagePair p(kind, 21, 13);
            Frg f{CreateRectFrg(&rect, FALSE)};
            CMaskedMerge merge{};
            ASSERT_TRUE(merge.Merge(p.base, p.processed, f.f, 0));
            ExpectMerged(p.base, kind, [&](int x, int y) { return InRect(rect, x, y); });
        }
        {
            SCOPED_TRACE("ellipse: its bounding rectangle's corners keep the base");
            ImagePair p(kind, 21, 13);
            Frg f{CreateEllipticFrg(&ellipse, FALSE)};
            CMaskedMerge merge{};
            ASSERT_TRUE(merge.Merge(p.base, p.processed, f.f, 0));
            EXPECT_EQ(BaseValue(kind), PixelAt(p.base, 2, 1));
            EXPECT_EQ(ProcessedValue(kind), PixelAt(p.base, 9, 6));
            // The fragment's own hit test says what is selected here. The two fixed pixels above
            // do not depend on it, so a hit test that answered the same everywhere would still be
            // noticed.
            ExpectMerged(p.base, kind, [&](int x, int y) { return bool(PointInFragment(f.f, POINT{x, y})); });
        }
        {
            SCOPED_TRACE("inverted rectangle: inside keeps the base, outside takes the processed");
            ImagePair p(kind, 21, 13);
            Frg f{CreateRectFrg(&rect, TRUE)};
            CMaskedMerge merge{};
            ASSERT_TRUE(merge.Merge(p.base, p.processed, f.f, 0));
            ExpectMerged(p.base, kind, [&](int x, int y) { return !InRect(rect, x, y); });
        }
        {
            SCOPED_TRACE("a shape reaching past the image merges the part inside it");
            ImagePair p(kind, 21, 13);
            Frg f{CreateRectFrg(&past, FALSE)};
            CMaskedMerge merge{};
            ASSERT_TRUE(merge.Merge(p.base, p.processed, f.f, 0));
            ExpectMerged(p.base, kind, [&](int x, int y) { return x < 5 && y < 4; });
        }
        {
            SCOPED_TRACE("an empty shape merges nothing; inverted it selects everything");
            ImagePair p(kind, 21, 13);
            Frg none{CreateEmptyFrg(0)};
            CMaskedMerge merge{};
            EXPECT_TRUE(merge.Merge(p.base, p.processed, none.f, 0));
            ExpectMerged(p.base, kind, [](int, int) { return false; });
            // The merge before left this pair at its base values, so the processed pixels found
            // next can only come from the inverted shape.
            Frg whole{CreateEmptyFrg(1)};
            CMaskedMerge merge2{};
            EXPECT_TRUE(merge2.Merge(p.base, p.processed, whole.f, 0));
            ExpectMerged(p.base, kind, [](int, int) { return true; });
        }
    }
}

TEST(MaskedMerge, EdgeHidingBlendsAcrossTheEdgeOfTheSelection)
{
    // Covers columns and rows 8 to 87 of a 96 x 96 image. The middle row is about 40 rows from the
    // top and bottom edges, more than the largest degree, so only the left edge grades the columns
    // tested.
    const QNRect rect{8, 8, 80, 80};
    const int row = 8 + 40;   // a middle row: the edge runs straight down the left side
    for (int degree : {5, 10, 20}) {
        for (int kind : kKinds) {
            SCOPED_TRACE(testing::Message() << "degree " << degree << " kind " << kind);
            ImagePair p(kind, 96, 96);
            Frg f{CreateRectFrg(&rect, FALSE)};
            CMaskedMerge merge{};
            ASSERT_TRUE(merge.Merge(p.base, p.processed, f.f, degree));
            EXPECT_EQ(BaseValue(kind), PixelAt(p.base, 7, row));               // outside
            EXPECT_EQ(ProcessedValue(kind), PixelAt(p.base, 8 + 24, row));     // deep inside
            EXPECT_EQ(BaseValue(kind), PixelAt(p.base, 92, row));
            EXPECT_EQ(BaseValue(kind), PixelAt(p.base, 30, 4));
            // Along the row into the shape the base's share falls from 255 to 0.
            for (int d = 1; d <= degree; ++d) {
                // The division cuts downwards and d = 1 is the first column inside. With degree 5
                // the first weight is 255 * 5 / 6 = 212, so the grey there is (43 * 200 + 212 *
                // 100) / 255 = 116; the last is 42, giving 183.
                const unsigned w = 255u * unsigned(degree + 1 - d) / unsigned(degree + 1);
                const int x = 8 + d - 1;
                if (kind == 8) {
                    EXPECT_EQ(((255 - w) * 200 + w * 100) / 255, PixelAt(p.base, x, row)) << "d " << d;
                } else if (kind == 16) {
                    // Each channel is divided before it is shifted, since / binds tighter than <<
                    // and << tighter than |. Blue is lowest, as PixelAt packs it.
                    const unsigned want = ((255 - w) * 0xC8 + w * 0x0A) / 255 | ((255 - w) * 0x96 + w * 0x14) / 255 << 8 |
                                          ((255 - w) * 0x64 + w * 0x1E) / 255 << 16;
                    EXPECT_EQ(want, PixelAt(p.base, x, row)) << "d " << d;
                } else {
                    // Indices are never blended: the graded ring keeps the base.
                    EXPECT_EQ(BaseValue(kind), PixelAt(p.base, x, row)) << "d " << d;
                }
            }
            // The first column past the ring, where the base's share has reached 0. From here the
            // index kinds change to the processed image as well.
            EXPECT_EQ(ProcessedValue(kind), PixelAt(p.base, 8 + degree, row));
        }
    }
}

TEST(MaskedMerge, InvertedSelectionWithEdgeHidingTakesTheOutside)
{
    const QNRect rect{8, 8, 48, 40};
    for (int kind : kKinds) {
        SCOPED_TRACE(kind);
        ImagePair p(kind, 64, 56);
        Frg f{CreateRectFrg(&rect, TRUE)};
        CMaskedMerge merge{};
        ASSERT_TRUE(merge.Merge(p.base, p.processed, f.f, 10));
        EXPECT_EQ(ProcessedValue(kind), PixelAt(p.base, 2, 2));
        // Column 7 touches the shape from outside and is already fully processed, even in the
        // kinds that never blend, so the grading does not spread outwards. The pixel checked next
        // is 24 columns and 20 rows inside, beyond the degree of 10.
        EXPECT_EQ(ProcessedValue(kind), PixelAt(p.base, 7, 28));
        EXPECT_EQ(BaseValue(kind), PixelAt(p.base, 32, 28));
    }
}

TEST(MaskedMerge, RefusedMergesLeaveTheBaseUnchanged)
{
    // Lies wholly inside the 10 x 8 images, so a merge that went ahead would change pixels.
    const QNRect rect{1, 1, 6, 5};
    Frg f{CreateRectFrg(&rect, FALSE)};
    {
        SCOPED_TRACE("a kind that is none of the five");
        ImagePair p(8, 10, 8);
        // Both images get the same kind, so the refusal comes from the kind itself and not from a
        // mismatch between them.
        p.base->m_nKind = p.processed->m_nKind = 32;
        CMaskedMerge merge{};
        EXPECT_FALSE(merge.Merge(p.base, p.processed, f.f, 0));
        EXPECT_FALSE(merge.Merge(p.base, p.processed, f.f, 10));
        p.base->m_nKind = p.processed->m_nKind = 8;
        ExpectMerged(p.base, 8, [](int, int) { return false; });
    }
    for (int kind : kKinds) {
        SCOPED_TRACE(kind);
        ImagePair p(kind, 10, 8);
        ImagePair wider(kind, 12, 8);
        // A different kind in each round, at the same size, so that only the kinds disagree.
        ImagePair other(kind == 8 ? 16 : 8, 10, 8);
        CMaskedMerge merge{};
        EXPECT_FALSE(merge.Merge(p.base, wider.processed, f.f, 0));
        EXPECT_FALSE(merge.Merge(p.base, other.processed, f.f, 5));
        EXPECT_FALSE(merge.Merge(p.base, p.processed, nullptr, 0));
        ExpectMerged(p.base, kind, [](int, int) { return false; });
    }
}

}  // namespace
