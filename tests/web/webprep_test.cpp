// The web export's work without windows: sizes as text, the preview's geometry, sampling
// and picking, palettes and dither rows, selection transparency, JPEG rows, the image
// map's text, and PNG files read back with libpng's own reader.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "web_prep.h"

using pixel::Rgb;

namespace {

struct Img {
    int kind, width, height;
    std::vector<uint8_t> bits;
    Img(int k, int w, int h) : kind(k), width(w), height(h), bits(pixel::RowBytes(k, w) * size_t(h), 0) {}
    pixel::ImageView View() { return pixel::PackedView(bits.data(), kind, width, height); }
};

// Value at column x of stored row y: distinct enough to see a wrong row or column.
uint32_t Pattern(int kind, int x, int y)
{
    uint32_t v = uint32_t(x * 7 + y * 13);
    switch (pixel::BitsOfKind(kind)) {
    case 1: return v & 1;
    case 4: return v & 15;
    case 8: return v & 255;
    default: return (v & 255) | ((uint32_t(x) & 255) << 8) | ((uint32_t(y) & 255) << 16);
    }
}

Img Patterned(int kind, int w, int h)
{
    Img img(kind, w, h);
    pixel::ImageView v = img.View();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixel::SetPixel(v, x, y, Pattern(kind, x, y));
    return img;
}

}  // namespace

TEST(WebPrep, ByteSizesAsText)
{
    struct {
        long long bytes;
        bool jpeg;
        const char* text;
    } cases[] = {
        {1000, false, "1000 Byte"},   {1000, true, " 1000 Byte"},    {0, false, "0 Byte"},
        {1023, false, "1023 Byte"},   {1024, false, " 1 KByte"},     {2048, true, " 2 KByte"},
        {1100, false, " 1.074 KByte"}, {1536, false, " 1.5 KByte"},  {0xFFFFF, false, " 1023.999 KByte"},
        {0x100000, false, " 1 MByte"}, {0x280000, false, " 2.5 MByte"}, {0x100000 + 1049, false, " 1.001 MByte"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(web::FormatByteSize(c.bytes, c.jpeg), c.text) << c.bytes;
}

TEST(WebPrep, DisplayRectangleForFactorsAndFitMode)
{
    struct {
        bool fit;
        double f;
        int cw, ch, W, H;
        web::Rect rect;
        int vw, vh;
    } cases[] = {
        // Image smaller than the pane at 1:1: centred, all of it visible.
        {false, 1.0, 200, 100, 50, 40, {75, 30, 125, 70}, 50, 40},
        // Larger: the display spans the pane and shows a pane's worth of pixels.
        {false, 1.0, 200, 100, 400, 300, {0, 0, 200, 100}, 200, 100},
        // Zoomed in twice (a quarter pixel per screen pixel).
        {false, 0.25, 200, 100, 400, 300, {0, 0, 200, 100}, 50, 25},
        // Zoomed out: the whole image at half size, centred in one direction only.
        {false, 2.0, 200, 100, 300, 300, {25, 0, 175, 100}, 300, 200},
        // Fit: wider than high scales by width, else by height.
        {true, 1.0, 200, 100, 400, 100, {0, 25, 200, 75}, 400, 100},
        {true, 1.0, 200, 100, 100, 400, {87, 0, 112, 100}, 100, 400},
    };
    for (const auto& c : cases) {
        web::Display d = web::DisplayFor(c.fit, c.f, c.cw, c.ch, c.W, c.H);
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " factor " << c.f << " fit " << c.fit);
        EXPECT_EQ(d.rect.left, c.rect.left);
        EXPECT_EQ(d.rect.top, c.rect.top);
        EXPECT_EQ(d.rect.right, c.rect.right);
        EXPECT_EQ(d.rect.bottom, c.rect.bottom);
        EXPECT_EQ(d.visibleWidth, c.vw);
        EXPECT_EQ(d.visibleHeight, c.vh);
    }
}

TEST(WebPrep, VisibleRectangleStaysInsideTheImage)
{
    web::Rect v{0, 0, 100, 50};
    web::ResizeVisible(v, 40, 20, 300, 200);  // about the centre (50, 25)
    EXPECT_EQ(v.left, 30);
    EXPECT_EQ(v.top, 15);
    EXPECT_EQ(v.Width(), 40);
    web::PanVisible(v, -100, 500, 300, 200);
    EXPECT_EQ(v.left, 0);
    EXPECT_EQ(v.bottom, 200);
    EXPECT_EQ(v.Height(), 20);
    web::CentreVisible(v, 300, 200);
    EXPECT_EQ(v.left, 130);
    EXPECT_EQ(v.top, 90);
    web::ResizeVisible(v, 500, 20, 300, 200);  // wider than the image: all of it
    EXPECT_EQ(v.left, 0);
    EXPECT_EQ(v.right, 300);
}

TEST(WebPrep, SamplersOfEveryKindTakeTheVisibleRowsAndColumns)
{
    const int W = 37, H = 23;
    web::Rect visible{5, 3, 5 + 16, 3 + 10};  // rows from the top
    for (int kind : {pixel::kBW, pixel::kPal4, pixel::kPal8, pixel::kGrey, pixel::kTrue}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        Img src = Patterned(kind, W, H);
        // 1:1, then twice the size (each source pixel on two display pixels).
        for (int scale : {1, 2}) {
            Img disp(kind, 16 * scale, 10 * scale);
            std::vector<int> cols(size_t(disp.width));
            web::BuildColumnTable(disp.width, visible.Width(), cols.data());
            web::SampleDisplay(src.View(), visible, cols.data(), disp.View());
            int bad = 0;
            for (int i = 0; i < disp.height; ++i)
                for (int j = 0; j < disp.width; ++j) {
                    // Display row i (bottom-up) shows the stored row above the visible
                    // bottom; columns take their nearest source column (halves round up).
                    int sy = (H - visible.bottom) + i / scale;
                    int sx = visible.left + (scale == 1 ? j : std::min((j + 1) / 2, visible.Width() - 1));
                    bad += pixel::GetPixel(disp.View(), j, i) != Pattern(kind, sx, sy);
                }
            EXPECT_EQ(bad, 0) << "scale " << scale;
        }
    }
}

TEST(WebPrep, ColumnTableNeverLeavesTheVisibleColumns)
{
    // Enlarged, the nearest-column rounding would take the column after the visible ones
    // for the last display columns: at the image's right edge that is past the row.
    for (int dw : {7, 32, 33, 100}) {
        for (int vw : {1, 3, 16}) {
            std::vector<int> cols(static_cast<size_t>(dw));
            web::BuildColumnTable(dw, vw, cols.data());
            EXPECT_EQ(cols.front(), 0);
            EXPECT_LE(*std::max_element(cols.begin(), cols.end()), vw - 1) << dw << " " << vw;
        }
    }
}

TEST(WebPrep, ColourPickMapsToStoredRowsAndRefusesPointsOutside)
{
    // A 50 × 40 image centred in a 200 × 100 pane at 1:1: display (75, 30)-(125, 70).
    web::Display d = web::DisplayFor(false, 1.0, 200, 100, 50, 40);
    web::Rect v{0, 0, 50, 40};
    int x = -1, row = -1;
    ASSERT_TRUE(web::ImagePointAt(d, v, 1.0, 50, 40, 75, 30, x, row));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(row, 39);  // the top row is stored last
    ASSERT_TRUE(web::ImagePointAt(d, v, 1.0, 50, 40, 124, 69, x, row));
    EXPECT_EQ(x, 49);
    EXPECT_EQ(row, 0);
    EXPECT_FALSE(web::ImagePointAt(d, v, 1.0, 50, 40, 74, 50, x, row));
    EXPECT_FALSE(web::ImagePointAt(d, v, 1.0, 50, 40, 100, 70, x, row));
    EXPECT_FALSE(web::ImagePointAt(d, v, 1.0, 50, 40, 10, 10, x, row));
    // Zoomed in on a larger image: a quarter pixel per screen pixel from the visible corner.
    web::Display z = web::DisplayFor(false, 0.25, 200, 100, 400, 300);
    web::Rect zv{100, 60, 150, 85};
    ASSERT_TRUE(web::ImagePointAt(z, zv, 0.25, 400, 300, 9, 7, x, row));
    EXPECT_EQ(x, 102);
    EXPECT_EQ(row, 300 - 1 - 61);
}

TEST(WebPrep, TransparentMatchesByKind)
{
    EXPECT_TRUE(web::MatchesTransparent(pixel::kTrue, 0x00FF0000, -1, 0x00FF0000));
    EXPECT_FALSE(web::MatchesTransparent(pixel::kTrue, 0x000000FF, -1, 0x00FF0000));
    EXPECT_TRUE(web::MatchesTransparent(pixel::kPal8, 7, 7, 0));
    EXPECT_FALSE(web::MatchesTransparent(pixel::kPal8, 7, -1, 0));
    EXPECT_TRUE(web::MatchesTransparent(pixel::kBW, 1, 5, 0));
    EXPECT_TRUE(web::MatchesTransparent(pixel::kBW, 0, 0, 0));
    EXPECT_FALSE(web::MatchesTransparent(pixel::kBW, 0, 1, 0));
}

TEST(WebPrep, DepthChoicesFollowTheSourceKind)
{
    int t[4];
    ASSERT_EQ(web::DepthEntries(true, pixel::kTrue, t), 4);
    EXPECT_EQ(t[0], 24);
    EXPECT_EQ(t[1], 8);
    ASSERT_EQ(web::DepthEntries(false, pixel::kTrue, t), 3);
    EXPECT_EQ(t[0], 8);
    ASSERT_EQ(web::DepthEntries(false, pixel::kPal4, t), 2);
    EXPECT_EQ(t[0], 4);
    ASSERT_EQ(web::DepthEntries(true, pixel::kBW, t), 1);
    EXPECT_EQ(t[0], 1);
    struct {
        int target, kind;
        bool palette, dither;
    } controls[] = {
        {1, pixel::kPal4, false, true}, {1, pixel::kBW, false, false}, {24, pixel::kTrue, false, false},
        {4, pixel::kGrey, true, true},  {4, pixel::kPal4, false, false}, {8, pixel::kPal8, false, false},
        {8, pixel::kTrue, true, true},
    };
    for (const auto& c : controls) {
        web::DepthControls got = web::ControlsFor(c.target, c.kind);
        EXPECT_EQ(got.palette, c.palette) << c.target << " from " << c.kind;
        EXPECT_EQ(got.dither, c.dither) << c.target << " from " << c.kind;
    }
    using R = web::Recompute;
    struct {
        int target, source, after;
        R want;
    } steps[] = {
        {1, pixel::kBW, pixel::kBW, R::Nothing},          {1, pixel::kGrey, pixel::kGrey, R::Dither},
        {4, pixel::kPal4, pixel::kPal4, R::Nothing},      {4, pixel::kPal4, pixel::kBW, R::CopySource},
        {4, pixel::kTrue, pixel::kPal8, R::Dither},       {8, pixel::kPal8, pixel::kPal4, R::CopySource},
        {8, pixel::kPal8, pixel::kPal8, R::Nothing},      {8, pixel::kTrue, pixel::kPal8, R::Dither},
        {24, pixel::kTrue, pixel::kPal8, R::CopySource},  {24, pixel::kTrue, pixel::kTrue, R::EstimateOnly},
    };
    for (const auto& c : steps)
        EXPECT_EQ(int(web::RecomputeFor(c.target, c.source, c.after)), int(c.want))
            << c.target << " from " << c.source << " after " << c.after;
}

TEST(WebPrep, StandardPalettesAndDitherRows)
{
    Rgb p[256];
    web::StandardPalette16(p);
    EXPECT_EQ(p[3].r, 255);
    EXPECT_EQ(p[3].g, 255);
    EXPECT_EQ(p[3].b, 0);
    EXPECT_EQ(p[4].r, 0);
    EXPECT_EQ(p[4].b, 255);
    EXPECT_EQ(p[7].g, 255);
    EXPECT_EQ(p[8].r + p[8].g + p[8].b, 0);
    web::StandardPalette216(p);
    EXPECT_EQ(p[1 * 36 + 2 * 6 + 5].r, 51);
    EXPECT_EQ(p[1 * 36 + 2 * 6 + 5].g, 102);
    EXPECT_EQ(p[1 * 36 + 2 * 6 + 5].b, 255);
    EXPECT_EQ(p[216].r + p[255].b, 0);
    // Grey for the two-colour ditherer: the grey levels of a grey image, a 4-bit row by nibbles.
    Rgb grey[256], pal4[256] = {};
    for (int i = 0; i < 256; ++i)
        grey[i] = Rgb{uint8_t(i), uint8_t(i), uint8_t(i)};
    pal4[0xA] = Rgb{10, 20, 31};
    pal4[0x3] = Rgb{255, 255, 255};
    uint8_t row8[3] = {0, 77, 255}, out[4] = {};
    web::GreyDitherRow(pixel::kGrey, row8, 3, grey, out);
    EXPECT_EQ(out[1], 77);
    EXPECT_EQ(out[2], 255);
    uint8_t row4[2] = {0xA3, 0x30};
    web::GreyDitherRow(pixel::kPal4, row4, 3, pal4, out);
    EXPECT_EQ(out[0], 20);
    EXPECT_EQ(out[1], 255);
    uint8_t idx[10] = {0, 1, 2, 0, 0, 0, 0, 0, 9, 0}, bits[4] = {};
    web::PackIndexRow(pixel::kBW, idx, 10, bits);
    EXPECT_EQ(bits[0], 0x60);
    EXPECT_EQ(bits[1] & 0xC0, 0x80);
}

TEST(WebPrep, SelectionTransparencyMarksOnlyTheSelection)
{
    // The left half of a 4 × 2 image is selected.
    Img mask(pixel::kGrey, 4, 2);
    for (int y = 0; y < 2; ++y)
        mask.bits[size_t(y) * 4] = mask.bits[size_t(y) * 4 + 1] = 255;
    Rgb pal[256] = {};
    for (int i = 0; i < 256; ++i)
        pal[i] = Rgb{uint8_t(i), uint8_t(i), uint8_t(i)};

    // Truecolor without a transparent colour: black marks the selection, black outside
    // becomes (1, 1, 1).
    Img rgb(pixel::kTrue, 4, 2);
    pixel::SetPixel(rgb.View(), 0, 0, 0x00112233);
    pixel::SetPixel(rgb.View(), 3, 0, 0x00445566);
    web::MarkOptions none;
    EXPECT_EQ(web::MarkSelectionTransparent(rgb.View(), mask.View(), pal, none), -1);
    EXPECT_EQ(pixel::GetPixel(rgb.View(), 0, 0), 0u);
    EXPECT_EQ(pixel::GetPixel(rgb.View(), 2, 1), 0x00010101u);
    EXPECT_EQ(pixel::GetPixel(rgb.View(), 3, 0), 0x00445566u);
    // With the transparent colour (0x00BBGGRR): stored blue, green, red.
    web::MarkOptions red;
    red.useTransparent = true;
    red.transparentColour = 0x000000FF;
    web::MarkSelectionTransparent(rgb.View(), mask.View(), pal, red);
    EXPECT_EQ(rgb.bits[2], 255);
    EXPECT_EQ(rgb.bits[0], 0);
    EXPECT_EQ(pixel::GetPixel(rgb.View(), 2, 1), 0x00010101u);

    // 8-bit without a transparent colour: index 255 marks the selection and the unselected
    // pixels of index 255 move to the nearest other entry (254).
    Img p8(pixel::kPal8, 4, 2);
    std::memset(p8.bits.data(), 255, p8.bits.size());
    p8.bits[2] = 7;
    EXPECT_EQ(web::MarkSelectionTransparent(p8.View(), mask.View(), pal, none), 255);
    EXPECT_EQ(p8.bits[0], 255);
    EXPECT_EQ(p8.bits[2], 7);
    EXPECT_EQ(p8.bits[3], 254);
    // With a picked index the selection takes it and nothing else changes.
    web::MarkOptions five;
    five.useTransparent = true;
    five.transparentIndex = 5;
    p8.bits[7] = 5;
    EXPECT_EQ(web::MarkSelectionTransparent(p8.View(), mask.View(), pal, five), 5);
    EXPECT_EQ(p8.bits[4], 5);
    EXPECT_EQ(p8.bits[6], 254);
    EXPECT_EQ(p8.bits[7], 5);

    // 4-bit: the last entry (15), nibbles of the unselected half left alone unless they are 15.
    Img p4(pixel::kPal4, 4, 2);
    p4.bits[0] = 0x12;
    p4.bits[1] = 0xF3;
    EXPECT_EQ(web::MarkSelectionTransparent(p4.View(), mask.View(), pal, none), 15);
    EXPECT_EQ(p4.bits[0], 0xFF);
    EXPECT_EQ(p4.bits[1], 0xE3);
}

TEST(WebPrep, JpegRowsFromEveryKind)
{
    Rgb grey[256], colour[256];
    for (int i = 0; i < 256; ++i) {
        grey[i] = Rgb{uint8_t(i), uint8_t(i), uint8_t(i)};
        colour[i] = Rgb{uint8_t(i), uint8_t(255 - i), 9};
    }
    EXPECT_EQ(web::JpegKindFor(pixel::kTrue, nullptr), pixel::kTrue);
    EXPECT_EQ(web::JpegKindFor(pixel::kGrey, grey), pixel::kGrey);
    EXPECT_EQ(web::JpegKindFor(pixel::kPal8, grey), pixel::kGrey);
    EXPECT_EQ(web::JpegKindFor(pixel::kPal8, colour), pixel::kTrue);
    Rgb bw[256] = {};
    bw[1] = Rgb{255, 255, 255};
    bw[2] = Rgb{1, 2, 3};  // beyond what a 1-bit image can use
    EXPECT_EQ(web::JpegKindFor(pixel::kBW, bw), pixel::kGrey);
    EXPECT_EQ(web::JpegKindFor(pixel::kPal4, colour), pixel::kTrue);

    // A 1-bit row of 9 pixels is two bytes: each pixel becomes its own colour, nothing is
    // read past the row.
    uint8_t bwRow[4] = {0xA5, 0x80, 0xEE, 0xEE};
    uint8_t out[64];
    std::memset(out, 0xCC, sizeof out);
    web::JpegRow(pixel::kBW, bwRow, 9, bw, pixel::kGrey, out);
    const uint8_t want[9] = {255, 0, 255, 0, 0, 255, 0, 255, 255};
    EXPECT_EQ(std::memcmp(out, want, 9), 0);
    EXPECT_EQ(out[9], 0xCC);
    uint8_t p4[2] = {0x1F, 0x20};
    web::JpegRow(pixel::kPal4, p4, 3, colour, pixel::kTrue, out);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 254);
    EXPECT_EQ(out[3], 15);
    EXPECT_EQ(out[6], 2);
    EXPECT_EQ(out[8], 9);
    uint8_t bgr[6] = {1, 2, 3, 4, 5, 6};
    web::JpegRow(pixel::kTrue, bgr, 2, nullptr, pixel::kTrue, out);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[2], 1);
    EXPECT_EQ(out[3], 6);
}

TEST(WebPrep, ImageMapTexts)
{
    const std::string head = "<MAP NAME=\"MAP1\">\r\n";
    auto area = [](const char* coords) {
        return std::string("<AREA SHAPE=\"RECT\" COORDS=\"") + coords + "\" HREF=\"ref.htm\">\r\n";
    };
    // No selection on 100 × 80.
    EXPECT_EQ(web::BuildMapText("MAP1", "ref.htm", web::Rect{0, 0, 100, 80}, nullptr),
              head + area("0,0,100,80") + "</MAP>");
    // A whole-image rectangle and a rectangle 10 × 5 at column 20, 30 rows above the bottom.
    web::Rect whole = web::MapRectForBounds(100, 80, 0, 0, 100, 80);
    EXPECT_EQ(web::BuildMapText("MAP1", "ref.htm", whole, nullptr), head + area("0,0,100,80") + "</MAP>");
    web::Rect r = web::MapRectForBounds(100, 80, 20, 30, 10, 5);
    EXPECT_EQ(web::BuildMapText("MAP1", "ref.htm", r, nullptr), head + area("20,45,30,50") + "</MAP>");

    // A mask of an ellipse-like shape over bounds (20, 30, 5, 3): rows bottom-up.
    Img m(pixel::kGrey, 5, 3);
    const char* rows[3] = {".xxx.", "xx.xx", "....x"};  // stored row 0 first
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            m.bits[size_t(y) * 8 + size_t(x)] = rows[y][x] == 'x' ? 255 : 0;
    pixel::ImageView mv = m.View();
    web::Rect b = web::MapRectForBounds(100, 80, 20, 30, 5, 3);
    std::string text = web::BuildMapText("MAP1", "ref.htm", b, &mv);
    EXPECT_EQ(text, head + area("21,49,24,50") + area("20,48,22,49") + area("23,48,25,49") +
                        area("24,47,25,48") + "</MAP>");

    // An inverted selection maps the outside: its mask covers the image, laid out from the
    // image's left edge and bottom row. A 3 × 2 image whose middle column is selected.
    Img inv(pixel::kGrey, 3, 2);
    for (int y = 0; y < 2; ++y) {
        inv.bits[size_t(y) * 4] = 255;
        inv.bits[size_t(y) * 4 + 2] = 255;
    }
    pixel::ImageView iv = inv.View();
    EXPECT_EQ(web::BuildMapText("M", "r", web::Rect{0, 0, 3, 2}, &iv),
              "<MAP NAME=\"M\">\r\n"
              "<AREA SHAPE=\"RECT\" COORDS=\"0,1,1,2\" HREF=\"r\">\r\n"
              "<AREA SHAPE=\"RECT\" COORDS=\"2,1,3,2\" HREF=\"r\">\r\n"
              "<AREA SHAPE=\"RECT\" COORDS=\"0,0,1,1\" HREF=\"r\">\r\n"
              "<AREA SHAPE=\"RECT\" COORDS=\"2,0,3,1\" HREF=\"r\">\r\n"
              "</MAP>");
}

namespace {

struct PngRead {
    int width = 0, height = 0, bitDepth = 0, colourType = 0, interlace = 0;
    int paletteSize = 0, trnsCount = 0;
    png_color palette[256] = {};
    png_byte trnsAlpha[256] = {};
    png_color_16 trnsColour{};
    std::vector<std::vector<uint8_t>> rows;  // from the top, unpacked to a byte per sample
};

struct ReadSrc {
    const std::vector<uint8_t>* data;
    size_t at;
};

void ReadBytes(png_structp png, png_bytep out, size_t n)
{
    ReadSrc* s = static_cast<ReadSrc*>(png_get_io_ptr(png));
    if (s->at + n > s->data->size())
        png_error(png, "short");
    std::memcpy(out, s->data->data() + s->at, n);
    s->at += n;
}

// libpng's reader, rows expanded to one byte per sample (palette indexes kept).
bool ReadPng(const std::vector<uint8_t>& data, PngRead& r)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ReadSrc src{&data, 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &src, ReadBytes);
    png_read_info(png, info);
    r.width = int(png_get_image_width(png, info));
    r.height = int(png_get_image_height(png, info));
    r.bitDepth = png_get_bit_depth(png, info);
    r.colourType = png_get_color_type(png, info);
    r.interlace = png_get_interlace_type(png, info);
    png_colorp pal = nullptr;
    if (png_get_PLTE(png, info, &pal, &r.paletteSize))
        std::memcpy(r.palette, pal, sizeof(png_color) * size_t(r.paletteSize));
    png_bytep alpha = nullptr;
    png_color_16p colour = nullptr;
    if (png_get_tRNS(png, info, &alpha, &r.trnsCount, &colour)) {
        if (alpha)
            std::memcpy(r.trnsAlpha, alpha, size_t(r.trnsCount));
        if (colour)
            r.trnsColour = *colour;
    }
    if (r.bitDepth < 8)
        png_set_packing(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    r.rows.assign(size_t(r.height), std::vector<uint8_t>(png_get_rowbytes(png, info)));
    std::vector<png_bytep> ptrs;
    for (auto& row : r.rows)
        ptrs.push_back(row.data());
    png_read_image(png, ptrs.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool ToVector(void* user, const uint8_t* bytes, size_t n)
{
    auto* v = static_cast<std::vector<uint8_t>*>(user);
    v->insert(v->end(), bytes, bytes + n);
    return true;
}

}  // namespace

TEST(WebPrep, PngFilesReadBackWithLibpng)
{
    Rgb pal[256];
    for (int i = 0; i < 256; ++i)
        pal[i] = Rgb{uint8_t(i), uint8_t(i * 3), uint8_t(255 - i)};
    struct {
        int kind, entries, depth, trans;
        bool interlace;
    } cases[] = {
        {pixel::kBW, 2, 1, 1, false},
        {pixel::kPal4, 16, 4, 5, true},
        {pixel::kPal8, 256, 8, -1, false},
        {pixel::kGrey, 256, 8, 255, true},
        {pixel::kPal4, 16, 4, -1, false},  // no transparent index: no tRNS at all
        {pixel::kTrue, 0, 8, -1, true},
    };
    const int W = 19, H = 11;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " interlace " << c.interlace);
        Img img = Patterned(c.kind, W, H);
        std::vector<uint8_t> file;
        web::PngSink sink;
        sink.user = &file;
        sink.write = ToVector;
        web::PngOptions o;
        o.interlace = c.interlace;
        o.transparentIndex = c.trans;
        ASSERT_TRUE(web::WritePng(img.View(), pal, o, sink));
        PngRead r;
        ASSERT_TRUE(ReadPng(file, r));
        EXPECT_EQ(r.width, W);
        EXPECT_EQ(r.height, H);
        EXPECT_EQ(r.bitDepth, c.depth);
        EXPECT_EQ(r.interlace, c.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE);
        if (c.kind == pixel::kTrue) {
            EXPECT_EQ(r.colourType, PNG_COLOR_TYPE_RGB);
            EXPECT_EQ(r.trnsCount, 0);
        } else {
            EXPECT_EQ(r.colourType, PNG_COLOR_TYPE_PALETTE);
            EXPECT_EQ(r.paletteSize, c.entries);
            EXPECT_EQ(r.palette[c.entries - 1].green, pal[c.entries - 1].g);
            // tRNS: opaque entries up to the transparent one, which is the last.
            EXPECT_EQ(r.trnsCount, c.trans + 1);
            if (c.trans >= 0) {
                EXPECT_EQ(r.trnsAlpha[c.trans], 0);
                for (int i = 0; i < c.trans; ++i)
                    ASSERT_EQ(r.trnsAlpha[i], 255) << i;
            }
        }
        // Rows from the top, red-green-blue for truecolor.
        int bad = 0;
        for (int top = 0; top < H; ++top)
            for (int x = 0; x < W; ++x) {
                uint32_t want = Pattern(c.kind, x, H - 1 - top);
                const uint8_t* p = &r.rows[size_t(top)][0];
                uint32_t got = c.kind == pixel::kTrue ? uint32_t(p[x * 3]) | uint32_t(p[x * 3 + 1]) << 8 |
                                                            uint32_t(p[x * 3 + 2]) << 16
                                                      : p[x];
                bad += got != want;
            }
        EXPECT_EQ(bad, 0);
    }
    // A truecolor tRNS colour (0x00BBGGRR red here).
    Img rgb = Patterned(pixel::kTrue, 4, 4);
    std::vector<uint8_t> file;
    web::PngSink sink;
    sink.user = &file;
    sink.write = ToVector;
    web::PngOptions o;
    o.transparentColour = true;
    o.colour = Rgb{255, 0, 1};
    ASSERT_TRUE(web::WritePng(rgb.View(), nullptr, o, sink));
    PngRead r;
    ASSERT_TRUE(ReadPng(file, r));
    EXPECT_EQ(r.trnsColour.red, 255);
    EXPECT_EQ(r.trnsColour.green, 0);
    EXPECT_EQ(r.trnsColour.blue, 1);
}

TEST(WebPrep, PngWriteFailuresAreReportedWithLibpngsMessage)
{
    Img img = Patterned(pixel::kTrue, 64, 64);
    struct Failing {
        size_t room = 100;
        std::string error;
        int allocs = 0, frees = 0;
    } f;
    web::PngSink sink;
    sink.user = &f;
    sink.write = [](void* u, const uint8_t*, size_t n) {
        auto* s = static_cast<Failing*>(u);
        if (n > s->room)
            return false;
        s->room -= n;
        return true;
    };
    sink.error = [](void* u, const char* m) { static_cast<Failing*>(u)->error = m; };
    sink.alloc = [](void* u, size_t n) -> void* {
        ++static_cast<Failing*>(u)->allocs;
        return ::operator new(n);
    };
    sink.free = [](void* u, void* p) {
        ++static_cast<Failing*>(u)->frees;
        ::operator delete(p);
    };
    EXPECT_FALSE(web::WritePng(img.View(), nullptr, web::PngOptions{}, sink));
    EXPECT_EQ(f.error, "the file could not be written");
    EXPECT_GT(f.allocs, 0);
    EXPECT_EQ(f.allocs, f.frees) << "every block libpng took is given back";
    // A paletted image needs its palette.
    Img p8 = Patterned(pixel::kPal8, 4, 4);
    EXPECT_FALSE(web::WritePng(p8.View(), nullptr, web::PngOptions{}, sink));
}
