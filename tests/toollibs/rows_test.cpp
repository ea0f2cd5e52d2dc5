// The pure row code of the size, flip and clip tools in tables: processed-row values of
// every kind from any column, the resampling tables (with sides beyond 46,000 pixels), the
// flip geometry of fragments partly outside the image, the clip rectangle arithmetic and
// the shared status-bar source, the default printer entry.
#include <gtest/gtest.h>

#include <stdint.h>

#include <vector>

#include "cliprect.h"
#include "flipmap.h"
#include "pixelrows.h"
#include "printerentry.h"
#include "resample.h"

namespace {

// ---- processed-row values --------------------------------------------------------------

TEST(PixelRows, EveryKindConvertsFromAnyColumn)
{
    // 1-bit 0b10110010 0b01101100: pixels 1 0 1 1 0 0 1 0 0 1 1 0 1 1 0 0.
    const uint8_t bw[] = {0xB2, 0x6C, 0x00, 0x00};
    // The high half of a byte is the left pixel: 0x12 holds 1, then 2. Starting at X = 3 therefore
    // begins in the low half of the second byte.
    const uint8_t pal4[] = {0x12, 0x34, 0x56, 0x78};
    const uint8_t pal8[] = {10, 20, 30, 40, 50, 60};
    const uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};  // blue, green, red
    // The expected values are bare palette indexes or grey levels; the marker in the top byte is
    // added when comparing.
    struct Case {
        const char* name;
        int kind;
        const uint8_t* row;
        int x;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"1-bit from bit 0", pixel::kBW, bw, 0, {1, 0, 1, 1, 0, 0, 1, 0, 0, 1}},
        {"1-bit from X = 3", pixel::kBW, bw, 3, {1, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 0}},
        {"1-bit from X = 9", pixel::kBW, bw, 9, {1, 1, 0, 1, 1, 0, 0}},
        {"4-bit from even X", pixel::kPal4, pal4, 2, {3, 4, 5}},
        {"4-bit from odd X", pixel::kPal4, pal4, 3, {4, 5, 6, 7, 8}},
        {"8-bit", pixel::kPal8, pal8, 1, {20, 30, 40}},
        {"grey", pixel::kGrey, pal8, 4, {50, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One slot more than the count, filled with a pattern, shows whether the converter writes
        // past its end.
        std::vector<uint32_t> out(c.expected.size() + 1, 0xDEADBEEF);
        toolrows::ConvertRow(c.kind, c.row, c.x, int(c.expected.size()), out.data());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // Values other than truecolor carry 1 in the top byte, so 8-bit index 20 becomes
            // 0x01000014.
            EXPECT_EQ(out[i], 0x01000000u | c.expected[i]) << "pixel " << i;
            // The single-pixel reader must agree with the row converter at every column, since
            // both implement the same value format.
            EXPECT_EQ(toolrows::PixelAt(c.kind, c.row, c.x + int(i)), out[i]) << "pixel " << i;
        }
        EXPECT_EQ(out.back(), 0xDEADBEEFu) << "a value beyond the count was written";
    }
    uint32_t out[2];
    // X = 1 skips three bytes, so blue 4, green 5 and red 6 pack to 0x040506, with no marker in
    // the top byte.
    toolrows::ConvertRow(pixel::kTrue, rgb, 1, 2, out);
    EXPECT_EQ(out[0], 0x040506u) << "red | green << 8 | blue << 16";
    EXPECT_EQ(out[1], 0x070809u);
}

// ---- resampling ------------------------------------------------------------------------

TEST(Resample, ColumnTables)
{
    // Paletted columns are (W / 2 + W * i) / w, so 4 to 2 gives 1 and 3. Enlarging smoothly uses t
    // = W * i + (W - w) / 2, with column t / w and fraction (t % w) * 16 / w. For 2 to 4, i = 2
    // gives t = 3: column 0, fraction 12. At i = 0, t is -1 and is held at column 0, fraction 0.
    struct Case {
        const char* name;
        bool smooth;
        int W, w;
        std::vector<int32_t> columns;
        std::vector<uint8_t> fractions;
    } cases[] = {
        {"paletted halving", false, 4, 2, {1, 3}, {}},
        {"paletted doubling repeats", false, 2, 4, {0, 0, 1, 1}, {}},
        {"smooth halving takes the nearest", true, 4, 2, {1, 3}, {0, 0}},
        {"smooth doubling in sixteenths", true, 2, 4, {0, 0, 0, 1}, {0, 4, 12, 4}},
        {"smooth 1.5x", true, 2, 3, {0, 0, 1}, {0, 10, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fill values that no correct table contains, so an entry left unwritten fails the
        // comparison.
        std::vector<int32_t> cols(size_t(c.w), -1);
        std::vector<uint8_t> fr(size_t(c.w), 99);
        if (c.smooth)
            pelkor::SmoothColumns(c.W, c.w, cols.data(), fr.data());
        else
            pelkor::PalettedColumns(c.W, c.w, cols.data());
        EXPECT_EQ(cols, c.columns);
        if (c.smooth) {
            EXPECT_EQ(fr, c.fractions);
        }
    }
}

TEST(Resample, WideImagesIndexWithoutOverflow)
{
    // W * i passes 2^31 here: 32-bit products would give negative or wrapped columns.
    const int W = 65000, w = 60000;
    std::vector<int32_t> cols(w);
    std::vector<uint8_t> fr(w);
    pelkor::PalettedColumns(W, w, cols.data());
    // 65000 * 59999 is 3,899,935,000, beyond the 2,147,483,647 of a signed 32-bit int. The
    // expected column is 64999, the last one of the source.
    EXPECT_EQ(cols[w - 1], int32_t((int64_t(W) / 2 + int64_t(W) * (w - 1)) / w));
    pelkor::SmoothColumns(W, w, cols.data(), fr.data());
    // A wrapped product would show as a column that steps backwards or leaves the image, so the
    // whole table is checked and not just its end.
    for (int i = 1; i < w; ++i)
        ASSERT_TRUE(cols[i] >= cols[i - 1] && cols[i] < W) << "column " << i << " = " << cols[i];
    // Enlarging 50,000 to 65,000.
    std::vector<int32_t> up(W);
    std::vector<uint8_t> upFr(W);
    pelkor::SmoothColumns(50000, W, up.data(), upFr.data());
    // t is 3,249,942,500 here, which gives column 49999 with remainder 7500 and fraction 7500 * 16
    // / 65000 = 1.
    int64_t t = int64_t(50000) * (W - 1) + (50000 - W) / 2;
    EXPECT_EQ(up[W - 1], int32_t(t / W));
    EXPECT_EQ(upFr[W - 1], uint8_t((t % W) * 16 / W));
    // Rows follow the same formula as columns, so the last row must pick the same place as the
    // last column.
    pelkor::RowPick last = pelkor::SmoothRow(50000, W, W - 1);
    EXPECT_EQ(last.upper, int32_t(t / W));
    EXPECT_EQ(pelkor::PalettedRow(W, w, w - 1), int((int64_t(w - 1) * W + W / 2) / w));
}

TEST(Resample, RowsPickUpperLowerAndFraction)
{
    // Input height, output height and output row, then the upper row, lower row and fraction in
    // sixteenths. For 2 to 4, row 3 has t = 5: upper 1, fraction 4, and the lower row is held at 1
    // instead of 2. When reducing, a lower row is still named, but fraction 0 gives it no weight.
    struct Case {
        int H, h, r;
        pelkor::RowPick pick;
    } cases[] = {
        {2, 4, 0, {0, 1, 0}}, {2, 4, 1, {0, 1, 4}}, {2, 4, 2, {0, 1, 12}},
        {2, 4, 3, {1, 1, 4}},  // the last source row is its own lower row
        {4, 2, 1, {3, 3, 0}},  // reducing: nearest row, no fraction
        {6, 3, 0, {1, 2, 0}},
    };
    for (const Case& c : cases) {
        pelkor::RowPick p = pelkor::SmoothRow(c.H, c.h, c.r);
        EXPECT_EQ(p.upper, c.pick.upper) << c.H << "->" << c.h << " row " << c.r;
        EXPECT_EQ(p.lower, c.pick.lower) << c.H << "->" << c.h << " row " << c.r;
        EXPECT_EQ(p.fraction, c.pick.fraction) << c.H << "->" << c.h << " row " << c.r;
    }
}

TEST(Resample, TruecolorBlendsEachChannel)
{
    // Two pixels: blue 0 green 100 red 200, then blue 160 green 0 red 16.
    const uint8_t row[] = {0, 100, 200, 160, 0, 16};
    // Both results start from source pixel 0; the second lies 8/16 of the way to pixel 1. Passing
    // the same row twice with row fraction 0 leaves just the horizontal blend.
    const int32_t cols[] = {0, 0};
    const uint8_t fr[] = {0, 8};
    uint32_t out[2];
    pelkor::ResampleTrue(row, row, 2, cols, fr, 0, 2, out);
    EXPECT_EQ(out[0], 200u | 100u << 8 | 0u << 16);
    // Halfway between the two pixels: red (200 + 16) / 2 = 108, green (100 + 0) / 2 = 50, blue (0
    // + 160) / 2 = 80.
    EXPECT_EQ(out[1], 108u | 50u << 8 | 80u << 16);
}

// ---- flip geometry ---------------------------------------------------------------------

wendle::FlipGeometry InPlace(int fl, int ft, int n, int fh, int imageW, int imageH, bool h, bool v)
{
    // Builds the geometry of a flip that reads straight from the image: the bounds are the
    // fragment cut to the image, and the work area equals them. A fragment at -1 of width 4 in a
    // 5-wide image gets bounds 0..3, leftOffset -1 and columnOffset 1.
    wendle::FlipGeometry g{};
    g.fragLeft = fl;
    g.fragTop = ft;
    g.fragWidth = n;
    g.fragHeight = fh;
    int left = fl > 0 ? fl : 0, top = ft > 0 ? ft : 0;
    int right = fl + n < imageW ? fl + n : imageW, bottom = ft + fh < imageH ? ft + fh : imageH;
    g.boundLeft = g.workX = left;
    g.boundTop = g.workY = top;
    g.boundRight = right;
    g.boundBottom = bottom;
    g.workWidth = right - left;
    g.workHeight = bottom - top;
    g.leftOffset = fl < 0 ? fl : 0;
    g.topOffset = ft < 0 ? ft : 0;
    g.columnOffset = fl < 0 ? -fl : 0;  // the row hand-back starts at the image's left edge
    g.rowOffset = 0;
    g.horizontal = h;
    g.vertical = v;
    return g;
}

TEST(FlipMap, ColumnsOfFragmentsInsideAndPartlyOutside)
{
    struct Case {
        const char* name;
        int fl, n, imageW;
        bool horizontal;
        // One entry for each visible column. The mirror axis is that of the whole fragment, not of
        // its visible part: for columns -1..2, column c reads 1 - c, so column 2 would read -1,
        // which is outside the image.
        std::vector<int32_t> read;  // -1: background
    } cases[] = {
        {"inside, no flip", 1, 3, 5, false, {1, 2, 3}},
        {"inside, mirrored", 1, 3, 5, true, {3, 2, 1}},
        {"left of the image, no flip, reads in place", -1, 4, 5, false, {0, 1, 2}},
        {"left of the image, mirrored", -1, 4, 5, true, {1, 0, -1}},
        {"right of the image, mirrored", 3, 4, 5, true, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wendle::FlipGeometry g = InPlace(c.fl, 0, c.n, 1, c.imageW, 1, c.horizontal, false);
        // The width must be the visible one, for example 2 for a fragment over columns 3..6 of a
        // 5-wide image.
        int width = int(c.read.size());
        std::vector<int32_t> read(c.read.size(), 0), image(c.read.size(), 0);
        wendle::BuildColumns(g, width, read.data(), image.data());
        EXPECT_EQ(read, c.read);
    }
}

TEST(FlipMap, RowsMirrorInsideTheFragmentAndClampAfterTheOffset)
{
    // A fragment starting one row below the image (rows -1 .. 2 of a 3-row image).
    wendle::FlipGeometry g = InPlace(0, -1, 1, 4, 1, 3, false, true);
    struct Case {
        int row;
        bool inside;
        int read;
    } cases[] = {{0, true, 1}, {1, true, 0}, {2, false, -1}};  // row 2 mirrors row -1
    for (const Case& c : cases) {
        // Row r reads row 1 - r, as the fragment covers rows -1..2.
        wendle::SourcePlace p = wendle::SourceRowOf(g, c.row);
        EXPECT_EQ(p.inside, c.inside) << "row " << c.row;
        EXPECT_EQ(p.readPlace, c.read) << "row " << c.row;
    }
    // Mode 4: the rows come from a lifted copy with its origin at 0, 0.
    g = InPlace(2, 1, 3, 2, 10, 10, false, false);
    // With the work origin moved to 0, 0, reading places count from the fragment's corner while
    // image places do not. Image row 1 reads row 0 of the copy, and visible column 0 reads column
    // 0 but belongs to image column 2.
    g.workX = g.workY = 0;
    EXPECT_EQ(wendle::SourceRowOf(g, 1).readPlace, 0);
    EXPECT_EQ(wendle::SourceRowOf(g, 2).readPlace, 1);
    EXPECT_EQ(wendle::SourceColumnOf(g, 0).readPlace, 0);
    EXPECT_EQ(wendle::SourceColumnOf(g, 0).imagePlace, 2);
}

// ---- clip rectangle ---------------------------------------------------------------------

TEST(ClipRect, CutToTheImage)
{
    // Cut to a 6 x 5 image. For {-2, 1, 4, 9}, columns -2..1 leave 0..1 and rows 1..9 leave 1..4,
    // so the result is 2 x 4. In the last case x + cx does not fit an int, so the cut must not
    // depend on that sum in 32 bits.
    struct Case {
        brisko::ClipRect r, cut;
    } cases[] = {
        {{1, 1, 3, 2}, {1, 1, 3, 2}},
        {{-2, 1, 4, 9}, {0, 1, 2, 4}},       // partly outside
        {{7, 7, 3, 3}, {7, 7, 0, 0}},        // wholly outside: empty
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{2147483600, 0, 2147483600, 1}, {2147483600, 0, 0, 0}},  // no overflow
    };
    for (const Case& c : cases) {
        brisko::ClipRect got = brisko::CutToImage(c.r, 6, 5);
        // For an empty result just the zero sizes are compared; its position is left open.
        EXPECT_TRUE(got.cx == c.cut.cx && got.cy == c.cut.cy && (c.cut.cx == 0 || (got.x == c.cut.x && got.y == c.cut.y)))
            << c.r.x << "," << c.r.y << " " << c.r.cx << "x" << c.r.cy << " -> " << got.x << "," << got.y << " "
            << got.cx << "x" << got.cy;
    }
}

TEST(ClipRect, ThePaneCountsYFromTheOtherEdge)
{
    // Image 10 x 8; stored rows count from the bottom, the pane's from the top.
    struct Case {
        // Shown Y is 8 - y - cy after the cut to the image: {2, 1, 4, 3} gives 4, and the
        // oversized rectangle becomes the full 10 x 8 with Y 0.
        brisko::ClipRect stored, shown;
    } cases[] = {
        {{2, 1, 4, 3}, {2, 4, 4, 3}},
        {{0, 5, 10, 3}, {0, 0, 10, 3}},     // against the edge the pane counts from
        {{0, 8, 0, 0}, {0, 0, 0, 0}},       // no selection: Y = height
        {{-3, -1, 20, 20}, {0, 0, 10, 8}},  // limited to the image
    };
    for (const Case& c : cases) {
        brisko::ClipRect s = brisko::ShownNumbers(c.stored, 10, 8);
        EXPECT_TRUE(s.x == c.shown.x && s.y == c.shown.y && s.cx == c.shown.cx && s.cy == c.shown.cy)
            << s.x << "," << s.y << " " << s.cx << "x" << s.cy;
    }
    // Typing Y = 0 puts the rectangle against the top; CY moves the bottom edge so the
    // top stays where the pane shows it.
    brisko::ClipRect r{2, 1, 4, 3};
    brisko::ClipRect top = brisko::ApplyTyped(r, brisko::kFieldY, 0, 8);
    EXPECT_EQ(top.y, 5);
    EXPECT_EQ(brisko::ShownNumbers(top, 10, 8).y, 0);
    brisko::ClipRect high{2, 3, 4, 3};
    // The shown top is 8 - 3 - 3 = 2. To keep it with height 4, the stored y has to drop to 8 - 2
    // - 4 = 2.
    brisko::ClipRect taller = brisko::ApplyTyped(high, brisko::kFieldCY, 4, 8);
    EXPECT_EQ(taller.cy, 4);
    EXPECT_EQ(taller.y, 2);
    EXPECT_EQ(brisko::ShownNumbers(taller, 10, 8).y, brisko::ShownNumbers(high, 10, 8).y);
    EXPECT_EQ(brisko::ApplyTyped(r, brisko::kFieldCX, -1, 8).cx, 4) << "a negative width is refused";
}

TEST(ClipRect, LiveInstancesShareOneStatusBarSource)
{
    brisko::SharedSource source;
    // The counter starts at 41 so that the first registration returns 42, the id unreg insists on.
    // A second registration would return 43.
    int registered = 0, removed = 0, next = 41;
    auto reg = [&] {
        ++registered;
        return ++next;
    };
    auto unreg = [&](int id) {
        ++removed;
        EXPECT_EQ(id, 42);
    };
    source.Acquire(reg);
    // A further Acquire only adds a user; the callback runs when the first one arrives.
    source.Acquire(reg);
    EXPECT_EQ(registered, 1);
    EXPECT_EQ(source.id(), 42);
    source.Release(unreg);
    EXPECT_EQ(removed, 0) << "the second instance still uses it";
    source.Release(unreg);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(source.id(), 0);
    // The surplus release must not push the user count below zero, or the next Acquire would not
    // be seen as the first.
    source.Release(unreg);
    EXPECT_EQ(removed, 1) << "an extra release removes nothing";
    source.Acquire(reg);
    EXPECT_EQ(registered, 2) << "a new first instance registers again";
}

}  // namespace

// ---- the default printer's entry ---------------------------------------------------------

TEST(PrinterEntry, SplitsAtCommasWithOrWithoutBlanks)
{
    // An entry needs three non-empty fields. The blank after a comma is dropped, while the one
    // inside "Office Laser" stays.
    struct Case {
        const char* entry;
        bool ok;
        const char *device, *driver, *port;
    } cases[] = {
        {"Office Laser,winspool,Ne00:", true, "Office Laser", "winspool", "Ne00:"},
        {"Office Laser, winspool, LPT1:", true, "Office Laser", "winspool", "LPT1:"},
        {"Office Laser,winspool", false, "", "", ""},
        {"", false, "", "", ""},
        {"Laser,,LPT1:", false, "", "", ""},
    };
    for (const Case& c : cases) {
        std::string device, driver, port;
        EXPECT_EQ(pelkor::SplitPrinterEntry(c.entry, device, driver, port), c.ok) << c.entry;
        // After a refusal the output strings are not compared, so the test promises nothing about
        // their content.
        if (c.ok) {
            EXPECT_EQ(device, c.device);
            EXPECT_EQ(driver, c.driver);
            EXPECT_EQ(port, c.port);
        }
    }
}

TEST(Resample, TwoPassTruecolorMatchesTheFormula)
{
    // 5 x 4 source, enlarged to 13 x 9: every result row against the one-pass formula,
    // rows handed in the order a run asks for them.
    const int W = 5, H = 4, w = 13, h = 9;
    std::vector<uint8_t> src(size_t(W) * 3 * H);
    // 53 is odd, so the 60 source bytes are all different modulo 256, and a wrong row, column or
    // channel shows up in the result.
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = uint8_t(i * 53 + 17);
    std::vector<int32_t> cols(w);
    std::vector<uint8_t> fr(w);
    pelkor::SmoothColumns(W, w, cols.data(), fr.data());
    // The cache is sized by the output width, has to be initialised before the first row, and
    // lives across the loop because it carries work from one result row to the next.
    std::vector<uint8_t> cache(pelkor::TrueCacheBytes(w));
    pelkor::InitTrueCache(cache.data(), w);
    for (int r = 0; r < h; ++r) {
        // Result rows 1 and 2 both lie between source rows 0 and 1, with fractions 3 and 10; row 3
        // then moves on to rows 1 and 2. The loop thus covers both reusing and replacing cached
        // rows.
        pelkor::RowPick p = pelkor::SmoothRow(H, h, r);
        const uint8_t* up = &src[size_t(p.upper) * W * 3];
        const uint8_t* lo = &src[size_t(p.lower) * W * 3];
        std::vector<uint32_t> one(w), two(w);
        pelkor::ResampleTrue(up, lo, W, cols.data(), fr.data(), p.fraction, w, one.data());
        // The row numbers go in beside the pointers so the cache can tell which source rows it
        // already holds.
        pelkor::ResampleTrueCached(cache.data(), up, p.upper, lo, p.lower, W, cols.data(), fr.data(), p.fraction, w, two.data());
        // Exact equality is required, so the two passes must round just as the single pass does.
        EXPECT_EQ(one, two) << "row " << r;
    }
}
