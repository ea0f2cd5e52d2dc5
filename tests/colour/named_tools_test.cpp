// The named tools through the real tool interface, run as the paint program runs them:
// conversions and rotation return a new image (-1), filters and fills work in place.
#include <gtest/gtest.h>

#include "qdtest.h"
#include "toolsite.h"
#include "win/image_ref.h"

#include <qdapi.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// Only the registration test walks this list. The other tests spell out the names they run, so a
// name added here is checked for registration and nothing more.
const char* const kNames[] = {"Convert_To_24", "Convert_To_8g", "Convert_To_8p", "Convert_To_1", "Convert_To_4p",
                              "ImageRotate", "sharp_filt", "heavysharp_filt", "smooth_simp", "outline_filt",
                              "minimum_effect", "maximum_effect", "graham_filt", "median_filt", "ColorFill",
                              "RainbowFill", "GradientFill"};

using ImageRef = win::ImageRef;

// Truecolor picture: four colour bands (red, green, blue, white from the bottom row up)
// with one black pixel at column 3 of row 1.
WA* Bands(int w, int h)
{
    WA* im = new WA(WA_KIND_TRUE, w, h, static_cast<const PALETTEENTRY*>(nullptr));
    // The bytes are in blue, green, red order, so {0, 0, 255} is red.
    static const BYTE bgr[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};
    for (int y = 0; y < h; ++y) {
        BYTE* row = im->RowBits(y);
        // With h = 32 each band is 8 rows: row 7 gives 28 / 32 = 0 (red), row 8 gives 1 (green)
        // and row 31 gives 124 / 32 = 3 (white).
        for (int x = 0; x < w; ++x)
            std::memcpy(row + 3 * x, bgr[(y * 4) / h], 3);
    }
    // Byte 9 is column 3 at three bytes a pixel. The picture must be at least 4 wide, and at least
    // 5 high for row 1 to lie in the red band.
    std::memset(im->RowBits(1) + 9, 0, 3);
    return im;
}

// Brings a pixel of any kind to one COLORREF, so that pictures of different kinds can be compared
// by the colour they show and not by their stored bytes.
COLORREF PixelOf(WA* im, int x, int y)
{
    WAPIX pix(im, 0);
    BYTE a = 0, b = 0, c = 0;
    pix.GetPixel(x, y, &a, &b, &c);
    // What the first byte means depends on the kind: red for truecolor, the level for grey, and a
    // palette index for the rest.
    if (im->m_nKind == WA_KIND_TRUE)
        return RGB(a, b, c);
    if (im->m_nKind == WA_KIND_GRAY)
        return RGB(a, a, a);
    const PALETTEENTRY& e = im->Palette()[a];
    return RGB(e.peRed, e.peGreen, e.peBlue);
}

class NamedTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The site must be initialised before the tool library is added to it. A failed ASSERT
        // here makes the test framework skip the test body, so no test runs without its tools.
        site_ = std::make_unique<toolhost::ToolSite>(dir_.file("named.ini"));
        ASSERT_NE(site_->Init(), 0);
        site_->progressEnabled = false;
        ASSERT_EQ(QNAddToolLibrary(site_->site(), (qdtest::BinDir() + "\\Qdnamed.dll").c_str()), QN_OK);
    }
    void TearDown() override { site_.reset(); }

    // The conversion call sequence: -4, run, -1.
    WA* RunForImage(const char* name, WA* input, const std::vector<std::pair<int, DWORD>>& params, int* status)
    {
        // The returned image belongs to the caller. If the tool cannot be created, the result is
        // null and *status is left untouched, so a caller's starting value of -1 survives.
        SitePrivateData* s = site_->site();
        QNINST tool = QNCreateTool(s, name);
        EXPECT_NE(tool, nullptr) << name;
        if (!tool)
            return nullptr;
        EXPECT_EQ(QNSetParameter(s, tool, QN_PARAM_INIMAGE, 0, &input), QN_OK);
        for (const auto& p : params) {
            // Parameters are passed by address, so each value is first copied to a local variable.
            DWORD value = p.second;
            EXPECT_EQ(QNSetParameter(s, tool, p.first, 0, &value), QN_OK);
        }
        *status = QNToolExecute(s, tool, 0, 2);
        WA* out = nullptr;
        QNGetParameter(s, tool, QN_PARAM_OUTIMAGE, 0, &out);
        // The tool's output slot is set to null before the tool is deleted, so the tool no longer
        // refers to the image that is handed to the caller. Status was taken from the execute
        // call, and the results of these cleanup calls do not alter it.
        WA* none = nullptr;
        QNFreezeError(s);
        QNSetParameter(s, tool, QN_PARAM_OUTIMAGE, 0, &none);
        QNDeleteTool(s, tool);
        QNUnfreezeError(s);
        return out;
    }

    // The in-place sequence on the image itself (optionally inside a selection).
    int RunInPlace(const char* name, WA* image, const std::vector<int>& params, QNFRG selection = nullptr)
    {
        // A null selection means the whole image. The returned code is that of the first refused
        // numbered parameter or, if all were accepted, that of the execute call.
        SitePrivateData* s = site_->site();
        QNINST tool = QNCreateTool(s, name);
        EXPECT_NE(tool, nullptr) << name;
        if (!tool)
            return -1;
        int mode = 1, zero = 0;
        QNSetParameter(s, tool, QN_PARAM_MODE, 0, &mode);
        QNSetParameter(s, tool, QN_PARAM_INIMAGE, 0, &image);
        QNSetParameter(s, tool, QN_PARAM_FRAGMENT, 0, &selection);
        QNSetParameter(s, tool, QN_PARAM_QUIET, 0, &zero);
        int r = QN_OK;
        // The position in the list is the parameter number: {3, 3, 0, 0} sets parameters 0 to 3.
        // The loop stops at the first refusal, and the tool is then deleted without being run.
        for (size_t i = 0; i < params.size() && r == QN_OK; ++i) {
            int v = params[i];
            r = QNSetParameter(s, tool, int(i), 0, &v);
        }
        if (r == QN_OK)
            r = QNToolExecute(s, tool, 1, 2);
        QNFreezeError(s);
        QNDeleteTool(s, tool);
        QNUnfreezeError(s);
        return r;
    }

    qdtest::TempDir dir_;
    // Declared after dir_, and so destroyed before it, because the site was given a file name
    // inside that directory. TearDown already releases it earlier.
    std::unique_ptr<toolhost::ToolSite> site_;
};

}  // namespace

TEST_F(NamedTools, EveryNameIsRegistered)
{
    for (const char* name : kNames)
        EXPECT_NE(QNGetRegToolIDNumber(site_->site(), name), 0) << name;
}

TEST_F(NamedTools, ConversionsGiveTheNamedKindAndKeepFewColoursExact)
{
    ImageRef src(Bands(40, 32));
    struct Case {
        const char* name;
        int kind;
        bool exact;  // every pixel keeps its colour
    };
    // The source shows five colours (four bands and black), which fit even a 16-entry palette, so
    // both paletted kinds can be exact. Grey and 1-bit cannot hold the coloured bands.
    const Case cases[] = {{"Convert_To_8p", WA_KIND_PAL8, true}, {"Convert_To_4p", WA_KIND_PAL4, true},
                          {"Convert_To_8g", WA_KIND_GRAY, false}, {"Convert_To_1", WA_KIND_BW, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int status = -1;
        ImageRef out(RunForImage(c.name, src.get(), {}, &status));
        ASSERT_EQ(status, QN_OK);
        ASSERT_NE(out.get(), nullptr);
        EXPECT_EQ(out->m_nKind, c.kind);
        EXPECT_EQ(out->m_nWidth, 40);
        EXPECT_EQ(out->m_nHeight, 32);
        if (c.exact) {
            // Rows 0 and 1 lie in the red band, 9 in green, 17 in blue and 31 in white. Column 3
            // of row 1 is the black pixel.
            for (int y : {0, 1, 9, 17, 31})
                for (int x : {0, 3, 20})
                    EXPECT_EQ(PixelOf(out.get(), x, y), PixelOf(src.get(), x, y)) << x << "," << y;
            // And back to truecolor: the very same picture.
            int back = -1;
            ImageRef full(RunForImage("Convert_To_24", out.get(), {}, &back));
            ASSERT_NE(full.get(), nullptr);
            EXPECT_EQ(full->m_nKind, WA_KIND_TRUE);
            // The round trip compares all 40 * 3 = 120 bytes of every row, which covers the pixels
            // that the samples above passed over.
            for (int y = 0; y < 32; ++y)
                ASSERT_EQ(std::memcmp(full->RowBits(y), src->RowBits(y), 40 * 3), 0) << "row " << y;
        }
    }
    // Grey: (r + g + b + 1) / 3 of the red band; 1-bit: black and white palette, the white band white.
    int status = -1;
    ImageRef grey(RunForImage("Convert_To_8g", src.get(), {}, &status));
    // Integer division gives (255 + 0 + 0 + 1) / 3 = 85. A brightness-weighted grey would give
    // about 76 for pure red.
    EXPECT_EQ(PixelOf(grey.get(), 0, 0), RGB(85, 85, 85));
    ImageRef bw(RunForImage("Convert_To_1", src.get(), {}, &status));
    // Row 30 is in the white band and (3, 1) is the black pixel. Pixels of the coloured bands are
    // not checked, since either result could be right for a single one of them.
    EXPECT_EQ(PixelOf(bw.get(), 5, 30), RGB(255, 255, 255));
    EXPECT_EQ(PixelOf(bw.get(), 3, 1), RGB(0, 0, 0));
    // Palettes: black then white for 1 bit; the grey image's own ramp.
    const PALETTEENTRY* two = bw->Palette();
    EXPECT_EQ(RGB(two[0].peRed, two[0].peGreen, two[0].peBlue), RGB(0, 0, 0));
    EXPECT_EQ(RGB(two[1].peRed, two[1].peGreen, two[1].peBlue), RGB(255, 255, 255));
    for (int i : {0, 85, 255})
        EXPECT_EQ(grey->Palette()[i].peGreen, i);
    // A grey image to 8-bit paletted keeps its levels as indices of a grey ramp.
    ImageRef pal(RunForImage("Convert_To_8p", grey.get(), {}, &status));
    ASSERT_NE(pal.get(), nullptr);
    EXPECT_EQ(pal->m_nKind, WA_KIND_PAL8);
    EXPECT_EQ(pal->RowBits(0)[0], 85);
    // The picture holds only the levels 0, 85 and 255, so a correct entry 200 shows that the
    // palette is the full ramp and not one built from the levels in use.
    EXPECT_EQ(pal->Palette()[200].peBlue, 200);
}

TEST_F(NamedTools, ConversionToTheSameKindGivesNoResult)
{
    ImageRef src(Bands(8, 8));
    int status = -1;
    // Status is QN_OK although there is no image, so a caller has to test the pointer as well as
    // the status.
    EXPECT_EQ(RunForImage("Convert_To_24", src.get(), {}, &status), nullptr);
    EXPECT_EQ(status, QN_OK);
}

TEST_F(NamedTools, RotationTurnsAndFillsCornersWithTheBackground)
{
    ImageRef src(Bands(40, 32));
    int status = -1;
    const DWORD paper = 0x00336699;  // red 0x99, green 0x66, blue 0x33
    ImageRef quarter(RunForImage("ImageRotate", src.get(), {{0, 9000}, {1, paper}}, &status));
    ASSERT_EQ(status, QN_OK);
    ASSERT_NE(quarter.get(), nullptr);
    EXPECT_EQ(quarter->m_nWidth, 32);
    EXPECT_EQ(quarter->m_nHeight, 40);
    // Counter-clockwise: source (x, y) goes to (h - 1 - y, x); the black pixel (3, 1) to (30, 3),
    // and the red bottom band becomes the rightmost columns.
    EXPECT_EQ(PixelOf(quarter.get(), 30, 3), RGB(0, 0, 0));
    // Column 31 comes from source row 32 - 1 - 31 = 0, which is red, and column 0 from source row
    // 31, which is white.
    EXPECT_EQ(PixelOf(quarter.get(), 31, 20), RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(quarter.get(), 0, 20), RGB(255, 255, 255));

    ImageRef slant(RunForImage("ImageRotate", src.get(), {{0, 4500}, {1, paper}}, &status));
    ASSERT_NE(slant.get(), nullptr);
    // At 45 degrees the width grows to about (40 + 32) * 0.7071 = 51, and the corners lie outside
    // the turned picture. Red and blue of the paper colour differ, so swapped channels would show.
    EXPECT_GT(slant->m_nWidth, 40);
    EXPECT_EQ(PixelOf(slant.get(), 0, 0), RGB(0x99, 0x66, 0x33));
    EXPECT_EQ(PixelOf(slant.get(), slant->m_nWidth - 1, slant->m_nHeight - 1), RGB(0x99, 0x66, 0x33));

    // Four quarter turns give the picture back.
    ImageRef turned(Bands(40, 32));
    for (int i = 0; i < 4; ++i) {
        ImageRef next(RunForImage("ImageRotate", turned.get(), {{0, 9000}, {1, paper}}, &status));
        ASSERT_NE(next.get(), nullptr);
        // After the swap turned holds the new picture, and next takes the previous one out of
        // scope with it. The input therefore stays alive until its conversion has finished.
        std::swap(turned, next);
    }
    for (int y = 0; y < 32; ++y)
        ASSERT_EQ(std::memcmp(turned->RowBits(y), src->RowBits(y), 40 * 3), 0) << "row " << y;
}

TEST_F(NamedTools, FiltersChangeTheImageInPlace)
{
    ImageRef im(Bands(40, 32));
    // The median removes the lone black pixel.
    ASSERT_EQ(RunInPlace("median_filt", im.get(), {3, 3, 0, 0}), QN_OK);
    // The window around (3, 1) spans rows 0 to 2, all in the red band: eight red pixels against
    // one black.
    EXPECT_EQ(PixelOf(im.get(), 3, 1), RGB(255, 0, 0));
    // Expand Dark spreads a black pixel over its 3 x 3 neighbourhood.
    ImageRef dark(Bands(40, 32));
    ASSERT_EQ(RunInPlace("minimum_effect", dark.get(), {3, 3, 0, 0}), QN_OK);
    // The black pixel (3, 1) reaches columns 2 to 4 and rows 0 to 2, so (4, 2) is the outermost
    // corner it darkens and (6, 2) is out of its reach.
    EXPECT_EQ(PixelOf(dark.get(), 4, 2), RGB(0, 0, 0));
    EXPECT_EQ(PixelOf(dark.get(), 6, 2), RGB(255, 0, 0));
    // Paletted images are not filtered.
    ImageRef pal(new WA(WA_KIND_PAL8, 8, 8, static_cast<const PALETTEENTRY*>(nullptr)));
    // Palette indices are not brightness levels, so averaging them would give unrelated colours.
    // The refusal is reported as a missing image, not as a bad parameter.
    EXPECT_EQ(RunInPlace("smooth_simp", pal.get(), {3, 3, 0, 0}), QN_ERR_NOIMAGE);
}

TEST_F(NamedTools, BadParametersGiveTheBadParameterCode)
{
    ImageRef im(Bands(16, 16));
    // The value out of range is the first one in each list: sizes 0 and 99, and modes 2 and 7.
    EXPECT_EQ(RunInPlace("sharp_filt", im.get(), {0, 0, 0, 0}), QN_ERR_PARAMVALUE);
    EXPECT_EQ(RunInPlace("smooth_simp", im.get(), {99, 3, 0, 0}), QN_ERR_PARAMVALUE);
    EXPECT_EQ(RunInPlace("ColorFill", im.get(), {2, 0xFF, 0, 0, 0}), QN_ERR_PARAMVALUE);
    EXPECT_EQ(RunInPlace("RainbowFill", im.get(), {7, 90, 0}), QN_ERR_PARAMVALUE);
    int status = -1;
    // 40000 is more than a full turn of 36000. RunForImage expects each setting to be accepted, so
    // the angle has to be refused by the execute call and not when it is set.
    EXPECT_EQ(RunForImage("ImageRotate", im.get(), {{0, 40000}, {1, 0}}, &status), nullptr);
    EXPECT_EQ(status, QN_ERR_PARAMVALUE);
}

TEST_F(NamedTools, FillsPaintTheirColours)
{
    ImageRef im(Bands(40, 32));
    // Horizontal gradient from red to blue across the image.
    ASSERT_EQ(RunInPlace("GradientFill", im.get(), {1, int(0x0000FF), int(0xFF0000), 0}), QN_OK);
    COLORREF left = PixelOf(im.get(), 0, 10), right = PixelOf(im.get(), 39, 10);
    // One column changes a channel by about 255 / 39 = 6.5, so the limits leave room for roughly
    // two columns.
    EXPECT_GT(GetRValue(left), 240);
    EXPECT_LT(GetBValue(left), 15);
    EXPECT_GT(GetBValue(right), 240);
    EXPECT_LT(GetRValue(right), 15);
    ASSERT_EQ(RunInPlace("ColorFill", im.get(), {0, int(0x00336699), 0, 0, 0}), QN_OK);
    EXPECT_EQ(PixelOf(im.get(), 17, 23), RGB(0x99, 0x66, 0x33));
    // A rainbow over the whole circle (0) shows many different colours along a row; one
    // held back all the way (180) is red throughout.
    ASSERT_EQ(RunInPlace("RainbowFill", im.get(), {1, 0, 0}), QN_OK);
    std::set<COLORREF> seen;
    for (int x = 0; x < 40; ++x)
        seen.insert(PixelOf(im.get(), x, 5));
    // A whole circle over 40 columns is about 9 degrees of hue a pixel, so most columns should
    // differ. More than 20 leaves room for rounding.
    EXPECT_GT(seen.size(), 20u);
    ASSERT_EQ(RunInPlace("RainbowFill", im.get(), {1, 180, 0}), QN_OK);
    // Without this the colours of the previous fill would stay in the set and the comparison below
    // would fail.
    seen.clear();
    for (int x = 0; x < 40; ++x)
        seen.insert(PixelOf(im.get(), x, 5));
    EXPECT_EQ(seen, std::set<COLORREF>{RGB(255, 0, 0)});
}

#if NAMED_HAVE_QDFRG
TEST_F(NamedTools, FiltersAndFillsKeepOutsideTheSelection)
{
    ImageRef im(Bands(40, 32));
    // The tools write into im itself, so a second, untouched picture is needed to compare with.
    ImageRef before(Bands(40, 32));
    // The last two numbers are width and height, not the far corner: columns 10 to 21 and rows 4
    // to 23.
    QNRect r{10, 4, 12, 20};
    QNFRG rect = CreateRectFrg(&r, FALSE);
    ASSERT_NE(rect, nullptr);
    ASSERT_EQ(RunInPlace("ColorFill", im.get(), {0, 0, 0, 0, 0}, rect), QN_OK);
    // Near the border of the selection the 5 by 5 window reads pixels from outside it, but must
    // not write any there.
    ASSERT_EQ(RunInPlace("smooth_simp", im.get(), {5, 5, 0, 0}, rect), QN_OK);
    // The test created the fragment and deletes it itself, after the last tool that uses it has
    // run.
    DeleteFragment(rect);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 40; ++x) {
            bool inside = x >= 10 && x < 22 && y >= 4 && y < 24;
            if (!inside) {
                ASSERT_EQ(PixelOf(im.get(), x, y), PixelOf(before.get(), x, y)) << x << "," << y;
            }
        }
    // The window of (15, 10) covers columns 13 to 17 and rows 8 to 12, all filled with black, so
    // smoothing leaves it black.
    EXPECT_EQ(PixelOf(im.get(), 15, 10), RGB(0, 0, 0));

    // An ellipse: the corners of its bounding rectangle stay, its centre is filled.
    QNFRG ellipse = CreateEllipticFrg(&r, FALSE);
    ASSERT_NE(ellipse, nullptr);
    ImageRef round(Bands(40, 32));
    ASSERT_EQ(RunInPlace("ColorFill", round.get(), {0, 0, 0, 0, 0}, ellipse), QN_OK);
    DeleteFragment(ellipse);
    EXPECT_EQ(PixelOf(round.get(), 10, 4), PixelOf(before.get(), 10, 4));
    EXPECT_EQ(PixelOf(round.get(), 21, 23), PixelOf(before.get(), 21, 23));
    // The centre is (10 + 12 / 2, 4 + 20 / 2).
    EXPECT_EQ(PixelOf(round.get(), 16, 14), RGB(0, 0, 0));
}
#endif

namespace {

struct Rgb3 {
    BYTE r, g, b;
};

// A picture of the kind whose pixel (x, y) shows colours[(x + y) % size]. Paletted kinds
// get those colours as their first entries (the rest black), grey the red levels.
WA* FewColours(int kind, int w, int h, const std::vector<Rgb3>& colours)
{
    // The list must not be empty, because its size is the divisor below, and must fit the kind: at
    // most 16 colours for 4-bit and 2 for 1-bit.
    PALETTEENTRY pal[256] = {};
    for (size_t i = 0; i < colours.size(); ++i)
        pal[i] = PALETTEENTRY{colours[i].r, colours[i].g, colours[i].b, 0};
    WA* im = new WA(kind, w, h, kind == WA_KIND_TRUE || kind == WA_KIND_GRAY ? nullptr : pal);
    for (int y = 0; y < h; ++y) {
        BYTE* row = im->RowBits(y);
        // The 4-bit and 1-bit cases below only OR bits into the row, so it has to start at zero.
        std::memset(row, 0, size_t(im->m_nBytesPerRow));
        for (int x = 0; x < w; ++x) {
            // The colours run in diagonals, so with two or more of them no pixel matches its
            // direct neighbour; two colours make a checkerboard.
            size_t i = size_t(x + y) % colours.size();
            switch (kind) {
            case WA_KIND_TRUE:
                row[3 * x] = colours[i].b, row[3 * x + 1] = colours[i].g, row[3 * x + 2] = colours[i].r;
                break;
            case WA_KIND_GRAY:
                row[x] = colours[i].r;
                break;
            case WA_KIND_PAL8:
                row[x] = BYTE(i);
                break;
            case WA_KIND_PAL4:
                // The even column takes the high half of the byte: index 2 at x = 0 and index 1 at
                // x = 1 give 0x21.
                row[x >> 1] |= BYTE(x & 1 ? i : i << 4);
                break;
            default:
                // The leftmost pixel is the top bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
                row[x >> 3] |= BYTE(i ? 0x80 >> (x & 7) : 0);
                break;
            }
        }
    }
    return im;
}

}  // namespace

TEST_F(NamedTools, FewColourPicturesConvertExactlyToEveryPalettedKind)
{
    // Pictures of one, two or three colours, from one pixel to thin strips, of every source
    // kind: to 8-bit and 4-bit paletted every pixel keeps its colour. (A flat truecolor
    // picture once failed here: its optimised palette has a single entry.)
    const Rgb3 black{0, 0, 0}, white{255, 255, 255}, red{255, 0, 0}, blue{0, 0, 255};
    struct Case {
        const char* what;
        int kind, w, h;
        std::vector<Rgb3> colours;
    };
    // Red and blue share the grey level (255 + 1) / 3 = 85, and black and {1, 1, 1} are one level
    // apart, so a conversion that merged colours by grey or by closeness would lose one of them.
    const Case cases[] = {
        {"flat truecolor", WA_KIND_TRUE, 40, 30, {{200, 100, 50}}},
        {"all black truecolor", WA_KIND_TRUE, 17, 5, {black}},
        {"all white truecolor", WA_KIND_TRUE, 6, 6, {white}},
        {"one truecolor pixel", WA_KIND_TRUE, 1, 1, {{12, 34, 56}}},
        {"red and blue (one grey)", WA_KIND_TRUE, 21, 9, {red, blue}},
        {"two colours in one cell", WA_KIND_TRUE, 6, 6, {black, {1, 1, 1}}},
        {"three colours, one column", WA_KIND_TRUE, 1, 50, {{255, 255, 0}, {0, 128, 0}, {9, 9, 9}}},
        {"three colours, one row", WA_KIND_TRUE, 300, 1, {red, white, blue}},
        {"flat grey", WA_KIND_GRAY, 9, 9, {{90, 90, 90}}},
        {"flat 8-bit paletted", WA_KIND_PAL8, 10, 3, {{70, 140, 210}}},
        {"two-colour 8-bit paletted", WA_KIND_PAL8, 10, 3, {{70, 140, 210}, {1, 2, 3}}},
        {"one 4-bit paletted pixel", WA_KIND_PAL4, 1, 1, {{5, 6, 7}}},
        {"two-colour 4-bit paletted", WA_KIND_PAL4, 7, 4, {red, blue}},
        {"black and white", WA_KIND_BW, 11, 3, {black, white}},
    };
    for (const Case& c : cases)
        for (const char* tool : {"Convert_To_8p", "Convert_To_4p"}) {
            SCOPED_TRACE(std::string(c.what) + " to " + tool);
            ImageRef src(FewColours(c.kind, c.w, c.h, c.colours));
            int status = -1;
            ImageRef out(RunForImage(tool, src.get(), {}, &status));
            ASSERT_EQ(status, QN_OK);
            int want = std::strcmp(tool, "Convert_To_8p") == 0 ? WA_KIND_PAL8 : WA_KIND_PAL4;
            // Such a conversion gives no image, so the checks below, which read from out, must be
            // skipped.
            if (c.kind == want) {
                EXPECT_EQ(out.get(), nullptr) << "already of that kind";
                continue;
            }
            ASSERT_NE(out.get(), nullptr);
            EXPECT_EQ(out->m_nKind, want);
            ASSERT_EQ(out->m_nWidth, c.w);
            ASSERT_EQ(out->m_nHeight, c.h);
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    ASSERT_EQ(PixelOf(out.get(), x, y), PixelOf(src.get(), x, y)) << x << "," << y;
        }
}

TEST_F(NamedTools, FlatPicturesToOneBitAndBack)
{
    // One bit: black stays black, white white, and a flat mid colour becomes a mix of both.
    struct Case {
        const char* what;
        int kind, w, h;
        Rgb3 colour;
        // The expected fraction of white pixels, from 0 for none to 1 for all.
        double whiteShare;
    };
    const Case cases[] = {
        {"black truecolor", WA_KIND_TRUE, 13, 7, {0, 0, 0}, 0.0},
        {"white truecolor", WA_KIND_TRUE, 13, 7, {255, 255, 255}, 1.0},
        {"one black pixel", WA_KIND_TRUE, 1, 1, {0, 0, 0}, 0.0},
        {"one white grey pixel", WA_KIND_GRAY, 1, 1, {255, 255, 255}, 1.0},
        {"white 8-bit paletted", WA_KIND_PAL8, 5, 5, {255, 255, 255}, 1.0},
        {"black 4-bit paletted", WA_KIND_PAL4, 3, 9, {0, 0, 0}, 0.0},
        {"flat mid grey", WA_KIND_TRUE, 64, 64, {128, 128, 128}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageRef src(FewColours(c.kind, c.w, c.h, {c.colour}));
        int status = -1;
        ImageRef bw(RunForImage("Convert_To_1", src.get(), {}, &status));
        ASSERT_EQ(status, QN_OK);
        ASSERT_NE(bw.get(), nullptr);
        EXPECT_EQ(bw->m_nKind, WA_KIND_BW);
        int white = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                COLORREF p = PixelOf(bw.get(), x, y);
                // PixelOf looks the colour up in the palette, so this also fails if a palette
                // entry in use is not pure black or pure white.
                ASSERT_TRUE(p == RGB(0, 0, 0) || p == RGB(255, 255, 255));
                white += p == RGB(255, 255, 255);
            }
        // Level 128 of 255 is a share of 0.502. For 64 * 64 = 4096 pixels the tolerance allows
        // about 80 either way.
        EXPECT_NEAR(double(white) / (c.w * c.h), c.whiteShare, 0.02);
    }
}

TEST_F(NamedTools, LargeFlatPictureConvertsToPalettedKinds)
{
    ImageRef src(FewColours(WA_KIND_TRUE, 2400, 1800, {{30, 60, 90}}));
    for (const char* tool : {"Convert_To_8p", "Convert_To_4p", "Convert_To_1"}) {
        SCOPED_TRACE(tool);
        int status = -1;
        ImageRef out(RunForImage(tool, src.get(), {}, &status));
        ASSERT_EQ(status, QN_OK);
        ASSERT_NE(out.get(), nullptr);
        if (std::strcmp(tool, "Convert_To_1") == 0) {
            // Grey level 60 of 255: about that share of a row's pixels white, the rest black.
            int white = 0;
            for (int x = 0; x < 2400; ++x) {
                COLORREF p = PixelOf(out.get(), x, 900);
                ASSERT_TRUE(p == RGB(0, 0, 0) || p == RGB(255, 255, 255)) << x;
                // Only black and white pass the check above and black is 0, so any other value
                // counts as white.
                white += p != 0;
            }
            // The grey level is (30 + 60 + 90 + 1) / 3 = 60, a share of 0.235, so between 517 and
            // 612 of the 2400 pixels may be white.
            EXPECT_NEAR(white / 2400.0, 60 / 255.0, 0.02);
            continue;
        }
        // The samples take in the first and last rows and columns and the middle, where an error
        // in row or column arithmetic on a large picture would show.
        for (int y : {0, 1, 900, 1799})
            for (int x : {0, 1, 1200, 2399})
                ASSERT_EQ(PixelOf(out.get(), x, y), RGB(30, 60, 90)) << x << "," << y;
    }
}
