// QDDTH32.dll through its exports, in the call sequences its callers use.
#include <gtest/gtest.h>

#include <qddth32.h>

#include "colour_fixtures.h"

#include <cmath>
#include <memory>
#include <vector>

using colourtest::Image;
using colourtest::MakeImage;

namespace {

// A LOGPALETTE with room for 256 entries.
struct Palette {
    // LOGPALETTE already declares one entry, so 255 more make 256. The vector zeroes the block,
    // which leaves entries that are not set black.
    std::vector<BYTE> block = std::vector<BYTE>(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    LOGPALETTE* lp() { return reinterpret_cast<LOGPALETTE*>(block.data()); }
    // The count goes only into the header; the block keeps its 256 entries whatever the count.
    // Tests rely on this to look at entries past the declared end.
    explicit Palette(int count)
    {
        lp()->palVersion = 0x300;
        lp()->palNumEntries = WORD(count);
    }
    void Set(int i, BYTE r, BYTE g, BYTE b) { lp()->palPalEntry[i] = PALETTEENTRY{r, g, b, 0}; }
    const PALETTEENTRY& at(int i) { return lp()->palPalEntry[i]; }
};

// Frees the table before the histogram that owns it. A test that calls FreeHistogramTable itself
// holds a raw pointer instead of this deleter.
struct HistogramDeleter {
    void operator()(QDHISTOGRAM* h) const
    {
        FreeHistogramTable(h);
        DeleteColorHistogram(h);
    }
};
using HistogramPtr = std::unique_ptr<QDHISTOGRAM, HistogramDeleter>;
struct DithererDeleter {
    void operator()(QDDITHERER* d) const { DeleteDitherer(d); }
};
using DithererPtr = std::unique_ptr<QDDITHERER, DithererDeleter>;

// Red and blue are smooth waves within 0..255, while green is a ramp that wraps from 255 to 0, so
// the picture has both soft gradients and sharp edges.
Image Photo(int w, int h)
{
    return MakeImage(w, h, [](int x, int y, int& r, int& g, int& b) {
        r = int(127.5 + 127.5 * std::sin(x * 0.05) * std::cos(y * 0.031));
        g = (x * 3 + y * 2) % 256;
        b = int(127.5 + 127.5 * std::cos((x + y) * 0.02));
    });
}

// Feeds the rows from top to bottom through one ditherer and packs the indices without padding.
// The ditherer must have been made for the image's width. EXPECT is used because gtest's ASSERT
// macros need a function returning void.
std::vector<uint8_t> DitherAll(QDDITHERER* d, const Image& im)
{
    std::vector<uint8_t> out(size_t(im.width) * im.height);
    for (int y = 0; y < im.height; ++y)
        EXPECT_TRUE(DitherRow(im.row(y), &out[size_t(y) * im.width], d));
    return out;
}

// Averages the squared error over all three channels. If each channel is off by 5, the mean is 25
// and the result is 10 * log10(65025 / 25), about 34.2 dB. A perfect match divides by zero and
// gives infinity.
double Psnr(const Image& im, const std::vector<uint8_t>& idx, Palette& pal)
{
    double se = 0;
    for (size_t i = 0; i < idx.size(); ++i) {
        const PALETTEENTRY& q = pal.at(idx[i]);
        int db = im.bgr[i * 3] - q.peBlue, dg = im.bgr[i * 3 + 1] - q.peGreen, dr = im.bgr[i * 3 + 2] - q.peRed;
        se += db * db + dg * dg + dr * dr;
    }
    return 10 * std::log10(255.0 * 255.0 / (se / (3.0 * idx.size())));
}

}  // namespace

TEST(Qddth32, IsDitherSupportedAnswersTheCallersTable)
{
    // The flags hold a screen number times 8 plus the low bits 1, 2 and 4. So 13 is screen 1 with
    // 1|4, 16 + 7 is screen 2 with all three bits, and 21 * 8 asks for screen 21, one past the
    // last.
    struct Case {
        int mode, colours;
        DWORD flags;
        BOOL want;
    };
    const Case cases[] = {
        // two colours: every screen 0..20, from grey or colour rows
        {0, 2, 0, TRUE}, {0, 2, 8, TRUE}, {0, 2, 20 * 8, TRUE}, {1, 2, 0, TRUE}, {1, 2, 8, TRUE},
        {0, 2, 21 * 8, FALSE},
        // palettes: map (1|4), with the table (1|2|4), with or without diffusion
        {1, 16, 5, TRUE}, {1, 16, 13, TRUE}, {1, 16, 7, TRUE}, {1, 16, 15, TRUE},
        {1, 216, 5, TRUE}, {1, 216, 15, TRUE}, {1, 255, 7, TRUE}, {1, 256, 15, TRUE}, {0, 256, 15, TRUE},
        // standard palettes without one given
        {1, 16, 0, TRUE}, {1, 216, 8, TRUE}, {1, 256, 8, TRUE}, {1, 255, 8, FALSE},
        // screens other than diffusion need two colours; odd flag sets; bad counts and modes
        {1, 16, 16 + 7, FALSE}, {1, 16, 1, FALSE}, {1, 16, 2, FALSE}, {1, 16, 4, FALSE}, {1, 16, 6, FALSE},
        {1, 257, 7, FALSE}, {1, 0, 0, FALSE}, {1, 0, 7, FALSE}, {2, 16, 7, FALSE}, {-1, 2, 0, FALSE},
        // one colour: only as a given palette (an optimised palette of a flat picture)
        {1, 1, 7, TRUE}, {1, 1, 15, TRUE}, {0, 1, 5, TRUE}, {1, 1, 0, FALSE}, {1, 1, 8, FALSE}, {1, 1, 16 + 7, FALSE},
    };
    // The answers are compared for equality, so a yes must be exactly TRUE and not just some
    // nonzero value.
    for (const Case& c : cases)
        EXPECT_EQ(IsDitherSupported(c.mode, c.colours, c.flags), c.want)
            << "mode " << c.mode << " colours " << c.colours << " flags " << c.flags;
}

TEST(Qddth32, DropOntoPalettedImages)
{
    // The drop sequence: an empty histogram's table, the image's own palette, flags 7
    // (kinds 2 and 4) or 0 with two colours (kind 1); indices must lie in the palette.
    Image im = Photo(70, 20);
    struct Case {
        int colours;
        DWORD flags;
    };
    for (Case c : {Case{16, 7}, Case{256, 7}, Case{2, 0}}) {
        SCOPED_TRACE(c.colours);
        HistogramPtr h(CreateColorHistogram());
        ASSERT_TRUE(h);
        QDHISTTABLE* t = GetHistogramTable(h.get());
        ASSERT_NE(t, nullptr);
        EXPECT_NE(t->dwTableId, 0u);
        Palette pal(c.colours);
        for (int i = 0; i < c.colours; ++i)
            pal.Set(i, BYTE(i * 255 / (c.colours - 1)), BYTE(255 - i * 255 / (c.colours - 1)), BYTE(i * 37));
        // The ninth argument is the last column, counted from 0: a width of 70 gives 69. The table
        // is passed by its id, not by its pointer.
        DithererPtr d(CreateDitherer(1, c.colours, c.flags, t->dwTableId, pal.lp(), 0, 0, 0, im.width - 1, 0));
        ASSERT_TRUE(d);
        for (uint8_t v : DitherAll(d.get(), im))
            ASSERT_LT(v, c.colours);
    }
}

TEST(Qddth32, TwoColourLightIndexFollowsThePalette)
{
    Image white = MakeImage(8, 1, [](int, int, int& r, int& g, int& b) { r = g = b = 250; });
    // White sits at entry 0 and black at entry 1, so a light pixel must come out as 0, the reverse
    // of the usual order.
    Palette inverted(2);
    inverted.Set(0, 255, 255, 255);
    inverted.Set(1, 0, 0, 0);
    DithererPtr d(CreateDitherer(1, 2, 0, 0, inverted.lp(), 0, 0, 0, 7, 0));
    ASSERT_TRUE(d);
    EXPECT_EQ(DitherAll(d.get(), white), std::vector<uint8_t>(8, 0));
    // Without a palette, or with an empty one, light is 1.
    DithererPtr plain(CreateDitherer(1, 2, 8, 0, nullptr, 0, 0, 0, 7, 0));
    ASSERT_TRUE(plain);
    EXPECT_EQ(DitherAll(plain.get(), white), std::vector<uint8_t>(8, 1));
    Palette empty(0);
    // With two colours an empty palette is accepted even though flags 5 ask for one. With 16
    // colours and flags 7 the same empty palette is refused, as StaleAndForeignHandlesAreRefused
    // checks.
    DithererPtr unsized(CreateDitherer(1, 2, 5, 0, empty.lp(), 0, 0, 0, 7, 0));
    ASSERT_TRUE(unsized);
    EXPECT_EQ(DitherAll(unsized.get(), white), std::vector<uint8_t>(8, 1));
}

TEST(Qddth32, OptimisedPaletteForSeveralImagesThenDither)
{
    // Batch conversion: one histogram over all files, 256 colours, then one ditherer per file
    // through the same table with flags 1|2|4 (+8).
    Image a = Photo(120, 80);
    Image b = MakeImage(120, 80, [](int x, int y, int& r, int& g, int& bl) { r = 255 - x * 2, g = y * 3, bl = 90; });
    HistogramPtr h(CreateColorHistogram());
    QDHISTTABLE* t = GetHistogramTable(h.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(GetHistogramTable(h.get()), t) << "one table per histogram";
    // Both images must be counted before the reduction, so that the one palette serves them both.
    for (const Image* im : {&a, &b})
        for (int y = 0; y < im->height; ++y)
            ASSERT_TRUE(AddRowToHistogram(im->row(y), im->width, t));
    static QDHISTWORK work;
    // The reduction returns how many colours it found, which may be fewer than asked. Its work
    // block then goes to BuildHistogramPalette, so the two calls must run in this order with the
    // same block.
    int n = ReduceHistogram(t, &work, 256);
    ASSERT_GT(n, 200);
    ASSERT_LE(n, 256);
    Palette pal(256);
    EXPECT_EQ(BuildHistogramPalette(t, pal.lp(), &work, n), n);
    EXPECT_EQ(pal.lp()->palNumEntries, n);

    for (DWORD flags : {DWORD(7), DWORD(15)}) {
        SCOPED_TRACE(flags);
        for (const Image* im : {&a, &b}) {
            // The ditherer is made for 256 colours although the palette holds n. Indices must
            // still stay below n, since entries past it were never filled.
            DithererPtr d(CreateDitherer(1, 256, flags, t->dwTableId, pal.lp(), 0, 0, 0, im->width - 1, 0));
            ASSERT_TRUE(d);
            std::vector<uint8_t> idx = DitherAll(d.get(), *im);
            for (uint8_t v : idx)
                ASSERT_LT(v, n);
            // Diffusion (bit 8) gives up accuracy at single pixels to keep the average of a
            // neighbourhood, so its bound is lower. 31 dB allows a mean squared error of about 52,
            // and 27 dB about 130.
            EXPECT_GT(Psnr(*im, idx, pal), flags & 8 ? 27.0 : 31.0);
        }
    }
}

TEST(Qddth32, PaletteNeverGrowsPastItsRoom)
{
    Image im = Photo(64, 64);
    HistogramPtr h(CreateColorHistogram());
    QDHISTTABLE* t = GetHistogramTable(h.get());
    for (int y = 0; y < im.height; ++y)
        AddRowToHistogram(im.row(y), im.width, t);
    static QDHISTWORK work;
    ASSERT_EQ(ReduceHistogram(t, &work, 16), 16);
    // The header declares 8 entries while the block has room for 256, so entry 8 can hold a marker
    // that shows any write past the declared count.
    Palette small(8);
    small.Set(8, 1, 2, 3);  // the first entry past its room: must stay
    // Sixteen colours are offered, but the count returned and the count in the header are both cut
    // to 8.
    EXPECT_EQ(BuildHistogramPalette(t, small.lp(), &work, 16), 8);
    EXPECT_EQ(small.lp()->palNumEntries, 8);
    EXPECT_EQ(small.at(8).peRed, 1);
    EXPECT_EQ(small.at(8).peBlue, 3);
}

TEST(Qddth32, GreyRowsToTwoColoursAndToPalettes)
{
    // One grey byte per pixel: a flat grey of 64 lights a quarter of the pixels.
    std::vector<BYTE> row(200, 64), out(200);
    DithererPtr d(CreateDitherer(0, 2, 8, 0, nullptr, 0, 0, 0, 199, 0));
    ASSERT_TRUE(d);
    int light = 0;
    // 100 rows of 200 pixels make 20000. Each output byte is 0 or 1, so their sum counts the light
    // pixels: 64 / 255 is about 0.251, or some 5020 pixels, with 200 either way allowed.
    for (int y = 0; y < 100; ++y) {
        ASSERT_TRUE(DitherRow(row.data(), out.data(), d.get()));
        for (BYTE v : out)
            light += v;
    }
    EXPECT_NEAR(light / 20000.0, 64 / 255.0, 0.01);

    DithererPtr cube(CreateDitherer(0, 216, 0, 0, nullptr, 0, 0, 0, 199, 0));
    ASSERT_TRUE(cube);
    // 102 is exactly level 2 of the cube (2 * 51), so all three channels pick level 2 and the
    // index is 72 + 12 + 2 = 86.
    std::vector<BYTE> grey(200, 102);
    ASSERT_TRUE(DitherRow(grey.data(), out.data(), cube.get()));
    EXPECT_EQ(out[0], 2 * 36 + 2 * 6 + 2);
}

TEST(Qddth32, StaleAndForeignHandlesAreRefused)
{
    // 30 input bytes are ten pixels of three bytes, matching the last column of 9 given to the
    // ditherers below.
    std::vector<BYTE> in(30), out(10);
    EXPECT_FALSE(DitherRow(in.data(), out.data(), nullptr));
    // A raw pointer, because the test deletes the ditherer itself and then uses the old handle
    // again.
    QDDITHERER* d = CreateDitherer(1, 16, 0, 0, nullptr, 0, 0, 0, 9, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(DitherRow(nullptr, out.data(), d));
    DeleteDitherer(d);
    EXPECT_FALSE(DitherRow(in.data(), out.data(), d)) << "a deleted ditherer";
    DeleteDitherer(d);  // twice: nothing happens

    // A table that lives in the test and was never handed out by the library. Each export must
    // turn it down with its own failure value: FALSE, 0 or nullptr.
    QDHISTTABLE fake{12345};
    EXPECT_FALSE(AddRowToHistogram(in.data(), 10, &fake));
    QDHISTWORK work{};
    EXPECT_EQ(ReduceHistogram(&fake, &work, 16), 0);
    EXPECT_EQ(GetHistogramTable(reinterpret_cast<QDHISTOGRAM*>(&fake)), nullptr);

    // A ditherer outliving its table keeps working; the freed table's id is not followed.
    QDHISTOGRAM* h = CreateColorHistogram();
    QDHISTTABLE* t = GetHistogramTable(h);
    // The id is copied while the table exists, because t must not be read once the table has been
    // freed.
    DWORD id = t->dwTableId;
    Palette pal(16);
    for (int i = 0; i < 16; ++i)
        pal.Set(i, BYTE(i * 17), BYTE(i * 17), BYTE(i * 17));
    DithererPtr kept(CreateDitherer(1, 16, 15, id, pal.lp(), 0, 0, 0, 9, 0));
    ASSERT_TRUE(kept);
    FreeHistogramTable(h);
    FreeHistogramTable(h);
    EXPECT_TRUE(DitherRow(in.data(), out.data(), kept.get()));
    DithererPtr later(CreateDitherer(1, 16, 15, id, pal.lp(), 0, 0, 0, 9, 0));
    EXPECT_TRUE(later) << "an unknown table id falls back to the ditherer's own look-ups";
    DeleteColorHistogram(h);
    DeleteColorHistogram(h);

    // Requests that cannot be met.
    EXPECT_EQ(CreateDitherer(1, 16, 7, 0, nullptr, 0, 0, 0, 9, 0), nullptr) << "palette flags without a palette";
    EXPECT_EQ(CreateDitherer(1, 16, 0, 0, nullptr, 0, 0, 0, -1, 0), nullptr) << "no columns";
    Palette empty(0);
    EXPECT_EQ(CreateDitherer(1, 16, 7, 0, empty.lp(), 0, 0, 0, 9, 0), nullptr) << "an empty palette";
}

TEST(Qddth32, OptimisedPaletteOfFewColoursDithersExactly)
{
    // The optimised-palette sequence on pictures of fewer colours than asked: the reduction
    // gives their own n colours, the ditherer is made with n (or with the colour count asked)
    // and that palette, and every pixel gets the entry of its own colour.
    struct Colour3 {
        BYTE r, g, b;
    };
    struct Case {
        const char* what;
        int w, h;
        std::vector<Colour3> colours;  // pixel (x, y) takes colours[(x + y) % size]
    };
    const Case cases[] = {
        {"flat colour", 40, 30, {{200, 100, 50}}},
        {"all black", 17, 5, {{0, 0, 0}}},
        {"one pixel", 1, 1, {{12, 34, 56}}},
        {"red and blue (one grey)", 21, 9, {{255, 0, 0}, {0, 0, 255}}},
        {"two greys", 8, 8, {{100, 100, 100}, {200, 200, 200}}},
        {"black and white", 9, 4, {{0, 0, 0}, {255, 255, 255}}},
        {"two colours in one cell", 6, 6, {{0, 0, 0}, {1, 1, 1}}},
        {"three colours, one column", 1, 50, {{255, 255, 0}, {0, 128, 0}, {9, 9, 9}}},
    };
    for (const Case& c : cases)
        for (int asked : {255, 16, 2})
            for (DWORD flags : {DWORD(7), DWORD(15)})
                for (bool countAsked : {false, true}) {
                    // Three colours cannot come back exactly from a palette of two, so that
                    // combination is skipped.
                    if (int(c.colours.size()) > asked)
                        continue;
                    SCOPED_TRACE(::testing::Message() << c.what << ", " << asked << " asked, flags " << flags
                                                      << (countAsked ? ", count asked" : ", count found"));
                    Image im = MakeImage(c.w, c.h, [&](int x, int y, int& r, int& g, int& b) {
                        const Colour3& k = c.colours[size_t(x + y) % c.colours.size()];
                        r = k.r, g = k.g, b = k.b;
                    });
                    HistogramPtr h(CreateColorHistogram());
                    QDHISTTABLE* t = GetHistogramTable(h.get());
                    ASSERT_NE(t, nullptr);
                    for (int y = 0; y < im.height; ++y)
                        ASSERT_TRUE(AddRowToHistogram(im.row(y), im.width, t));
                    static QDHISTWORK work;
                    Palette pal(256);
                    // The reduction runs as an argument, so it has filled the work block before
                    // BuildHistogramPalette reads it.
                    int n = BuildHistogramPalette(t, pal.lp(), &work, ReduceHistogram(t, &work, asked));
                    ASSERT_EQ(n, int(c.colours.size()));
                    ASSERT_TRUE(IsDitherSupported(1, countAsked ? asked : n, flags));
                    // With the count asked, the ditherer may be told 255 colours while its palette
                    // declares a single entry.
                    DithererPtr d(CreateDitherer(1, countAsked ? asked : n, flags, t->dwTableId, pal.lp(), 0, 0, 0,
                                                 im.width - 1, 0));
                    ASSERT_TRUE(d);
                    std::vector<uint8_t> idx = DitherAll(d.get(), im);
                    for (size_t i = 0; i < idx.size(); ++i) {
                        // Checked before the colour, because unused entries are zero: a black
                        // pixel given an index past n would otherwise still compare equal.
                        ASSERT_LT(idx[i], n);
                        const PALETTEENTRY& q = pal.at(idx[i]);
                        // Image bytes run blue, green, red, so offset 2 is red. RGB packs the
                        // three channels into one value for a single comparison.
                        ASSERT_EQ(RGB(q.peRed, q.peGreen, q.peBlue), RGB(im.bgr[i * 3 + 2], im.bgr[i * 3 + 1], im.bgr[i * 3]))
                            << "pixel " << i;
                    }
                }
}

TEST(Qddth32, TwoColourDithererWithAOneEntryPaletteStaysInIt)
{
    // A ramp from 0 to 240, so both dark and light pixels occur and a normal two-colour palette
    // would need both indices.
    Image im = MakeImage(9, 3, [](int x, int, int& r, int& g, int& b) { r = g = b = x * 30; });
    Palette one(1);
    one.Set(0, 255, 255, 255);
    // Covers screens 0, 1 and 2 without palette bits, then all palette bits without and with
    // diffusion. With only entry 0 present, all 27 pixels must get index 0, even the black ones.
    for (DWORD flags : {DWORD(0), DWORD(8), DWORD(2 * 8), DWORD(7), DWORD(15)}) {
        SCOPED_TRACE(flags);
        DithererPtr d(CreateDitherer(1, 2, flags, 0, one.lp(), 0, 0, 0, im.width - 1, 0));
        ASSERT_TRUE(d);
        EXPECT_EQ(DitherAll(d.get(), im), std::vector<uint8_t>(27, 0));
    }
}
