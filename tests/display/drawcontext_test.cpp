// The draw context of Qdwablt.dll painting real images into memory device contexts and a
// window: nearest-neighbour pictures at the view's zooms, the five image kinds, update
// regions, kept conversions and InvalidateImageRect, screen imitations, overlays, gamma.
#include <gtest/gtest.h>

#include "display_fixtures.h"
#include "qdtest.h"
#include "qdwablt.h"

#include <set>

using namespace display_test;

namespace {

// Paints small images of known pixels through a draw context and compares the result pixel by
// pixel with colours worked out independently. ViewXform maps the image to the window, Context
// creates a draw context with that mapping, and Paint fills a Surface or a window. A Surface
// starts out in the sentinel colour, so both missed pixels and painting outside the picture show
// up. Image rows count from the bottom while the test pictures count from the top, and many of the
// expected values turn on that flip. Other tests follow reference counts and the converted pixels
// a context keeps between paints.
constexpr uint32_t kSentinel = 0x123456;

// The view's mapping for zoom num:den with the picture's top-left at (ox, oy).
QDXFORM ViewXform(const WA* img, int num, int den, int ox = 0, int oy = 0)
{
    // Multiplying before dividing keeps the truncation to the very end: width 12 at 1:2 gives 6.
    RECT window = {ox, oy, ox + img->m_nWidth * num / den, oy + img->m_nHeight * num / den};
    // Top is the height and bottom is 0, because image y grows upwards while window y grows
    // downwards.
    RECT image = {0, img->m_nHeight, img->m_nWidth, 0};
    return QDXFORM(window, image);
}

QdDrawContextPtr Context(const Image& img, const QDXFORM& xf)
{
    QdDrawContextPtr dc(WACreateDrawContext(img.get(), nullptr));
    // A refused image gives an empty pointer, which callers check before they paint.
    if (dc)
        dc->SetTransform(xf, 1);
    return dc;
}

// Image pixel (column, top-down row) expected at window pixel (x, y) of a picture drawn at
// num:den from (ox, oy). Zoomed in, every image pixel is a num x num block; zoomed out,
// each window pixel takes the image pixel at the centre of its den x den block, a tie
// going to the greater image coordinate (right on x, up on the bottom-up y axis).
POINT Expected(int x, int y, int num, int den, int ox, int oy)
{
    // Valid only for pixels inside the picture: a negative offset would truncate towards zero and
    // pick a wrong pixel.
    int wx = x - ox, wy = y - oy;
    // At 2:1 with ox = 5, window x = 8 has offset 3 and shows image column 3 * 1 / 2 = 1.
    if (num >= den)
        return POINT{wx * den / num, wy * den / num};
    // Holds for num = 1 only, as num is not used. At 1:2, offset (0, 0) takes column 0 + 1 = 1 and
    // top-down row 0 + 0 = 0. The smaller top-down row is the greater bottom-up one, hence den - 1
    // on the y axis.
    return POINT{wx * den + den / 2, wy * den + (den - 1) / 2};
}

}  // namespace

TEST(DrawContext, PaintsTheNearestNeighbourPictureAtEachZoom)
{
    Image img = MakeTrue(12, 8, Distinct);
    struct Zoom {
        int num, den;
    };
    for (Zoom z : {Zoom{1, 1}, Zoom{2, 1}, Zoom{1, 2}, Zoom{32, 1}}) {
        SCOPED_TRACE(testing::Message() << z.num << ":" << z.den);
        const int ox = 5, oy = 3;
        QdDrawContextPtr dc = Context(img, ViewXform(img.get(), z.num, z.den, ox, oy));
        ASSERT_TRUE(dc);
        const int pw = 12 * z.num / z.den, ph = 8 * z.num / z.den;
        // Leaves a margin on all four sides: 5 pixels left and right, 3 above and 5 below. These
        // must keep the sentinel.
        Surface s(pw + 10, ph + 8, kSentinel);
        ASSERT_EQ(dc->Paint(s.dc(), nullptr, nullptr, 1, 0, 0), 1);
        int wrong = 0;
        for (int y = 0; y < s.height(); ++y) {
            for (int x = 0; x < s.width(); ++x) {
                bool inside = x >= ox && x < ox + pw && y >= oy && y < oy + ph;
                uint32_t want = kSentinel;
                if (inside) {
                    POINT p = Expected(x, y, z.num, z.den, ox, oy);
                    want = Distinct(p.x, p.y);
                }
                // Every wrong pixel is counted, but only the first five are printed, so that a bad
                // zoom does not flood the log.
                if (s.at(x, y) != want && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << s.at(x, y) << " not " << want;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(DrawContext, EveryImageKindPaintsItsColours)
{
    PALETTEENTRY pal[256] = {};
    // The three channels run differently, and the BYTE casts wrap: entry 255 has red 1785 & 255 =
    // 249. A wrong index or swapped channels therefore gives another colour.
    for (int i = 0; i < 256; ++i)
        pal[i] = PALETTEENTRY{BYTE(i * 7), BYTE(255 - i), BYTE(i * 13), 0};
    struct Case {
        const char* name;
        int kind;
        // value of pixel x in the one-row image
        std::vector<int> values;
        // Left empty for the kinds whose expected colours come from the palette; the grey case
        // lists them itself.
        std::vector<uint32_t> colors;
    };
    auto palColor = [&](int i) { return uint32_t(pal[i].peRed) << 16 | uint32_t(pal[i].peGreen) << 8 | pal[i].peBlue; };
    const Case cases[] = {
        {"bw", WA_KIND_BW, {1, 0, 0, 1, 1, 0, 1, 0, 1}, {}},
        {"pal4", WA_KIND_PAL4, {15, 0, 7, 8, 1, 14, 2}, {}},
        {"pal8", WA_KIND_PAL8, {255, 0, 128, 3, 77}, {}},
        {"grey", WA_KIND_GRAY, {0, 255, 128, 3}, {0x000000, 0xFFFFFF, 0x808080, 0x030303}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int w = int(c.values.size());
        // The grey image is handed the palette as well, and its plain expected greys show that the
        // palette must not affect it.
        WA* wa = new WA(c.kind, w, 1, pal);
        Image img(wa);
        BYTE* row = wa->RowBits(0);
        for (int x = 0; x < w; ++x) {
            int v = c.values[x];
            // One bit per pixel with the leftmost in the top bit: pixel 0 is bit 7 of byte 0. The
            // ninth value lands in bit 7 of byte 1, so the case crosses a byte boundary. The OR
            // relies on the new image's bits being zero.
            if (c.kind == WA_KIND_BW)
                row[x >> 3] = BYTE(row[x >> 3] | (v << (7 - (x & 7))));
            else if (c.kind == WA_KIND_PAL4)
                row[x >> 1] = BYTE(row[x >> 1] | ((x & 1) ? v : v << 4));
            else
                row[x] = BYTE(v);
        }
        QdDrawContextPtr dc = Context(img, ViewXform(wa, 1, 1));
        ASSERT_TRUE(dc);
        Surface s(w, 1, kSentinel);
        ASSERT_EQ(dc->Paint(s.dc(), nullptr, nullptr, 1, 0, 0), 1);
        for (int x = 0; x < w; ++x) {
            uint32_t want = c.colors.empty() ? palColor(c.values[x]) : c.colors[x];
            EXPECT_EQ(s.at(x, 0), want) << "pixel " << x;
        }
    }
}

TEST(DrawContext, RefusesWhatItCannotShow)
{
    EXPECT_EQ(WACreateDrawContext(nullptr, nullptr), nullptr);
    Image img = MakeTrue(4, 4, Distinct);
    int reserved = 0;
    // The second argument must be null; a context is refused for anything else, even with a valid
    // image.
    EXPECT_EQ(WACreateDrawContext(img.get(), &reserved), nullptr);
    QdDrawContextPtr dc(WACreateDrawContext(img.get(), nullptr));
    ASSERT_TRUE(dc);
    // The x mapping has a window range of 0 to 0, and a picture of no width is refused.
    EXPECT_EQ(dc->SetTransform(QDXFORM(XFFACT(0, 0, 0, 4), XFFACT(0, 4, 4, 0)), 1), 0);
    // A null device context makes Paint return 0; no mapping has been accepted at this point
    // either.
    EXPECT_EQ(dc->Paint(nullptr, nullptr, nullptr, 1, 0, 0), 0);
}

TEST(DrawContext, HoldsAReferenceOnItsImageUntilDestroyed)
{
    Image img = MakeTrue(4, 4, Distinct);
    ASSERT_EQ(img->m_nRefCount, 1);
    // A raw pointer is used so that Destroy can be called at a chosen moment, with the count read
    // before and after it.
    QD_DRAWCONTEXT* dc = WACreateDrawContext(img.get(), nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(img->m_nRefCount, 2);
    dc->Destroy();
    EXPECT_EQ(img->m_nRefCount, 1);
}

TEST(DrawContext, PaintsOnlyTheUpdateRegionAndOnlyThePicture)
{
    Image img = MakeTrue(40, 30, Distinct);
    QdDrawContextPtr dc = Context(img, ViewXform(img.get(), 1, 1, 10, 10));
    Surface s(70, 60, kSentinel);
    // A region reaching beyond the picture on the left and top.
    RectRegion rgn(0, 0, 25, 20);
    ASSERT_EQ(dc->Paint(s.dc(), rgn.get(), nullptr, 1, 0, 0), 1);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 70; ++x) {
            // The picture covers columns 10..49 and rows 10..39, the region columns 0..24 and rows
            // 0..19. Only their overlap may change, as the right and bottom edges of a region are
            // exclusive.
            bool painted = x >= 10 && x < 25 && y >= 10 && y < 20;
            ASSERT_EQ(s.at(x, y), painted ? Distinct(x - 10, y - 10) : kSentinel) << x << "," << y;
        }
}

TEST(DrawContext, ChangedPixelsShowOnlyWhereInvalidated)
{
    int version = 0;
    Picture pic = [&](int x, int t) { return version ? 0xFF00FF : Distinct(x, t); };
    Image img = MakeTrue(20, 20, pic);
    // At 2:1, so the image rectangle has to be mapped to the window.
    QdDrawContextPtr dc = Context(img, ViewXform(img.get(), 2, 1));
    Surface s(40, 40, kSentinel);
    ASSERT_EQ(dc->Paint(s.dc(), nullptr, nullptr, 1, 0, 0), 1);

    // Change two areas behind the context's back: A (columns 2..5, top-down rows 2..5) and
    // B (columns 12..15, rows 12..15).
    auto paintArea = [&](int x0, int t0) {
        for (int t = t0; t < t0 + 4; ++t)
            for (int x = x0; x < x0 + 4; ++x) {
                // Top-down row t is stored at 19 - t, so row 2 is row 17 from the bottom. Each
                // pixel takes three bytes in the order blue, green, red.
                BYTE* p = img->RowBits(19 - t) + 3 * x;
                p[0] = 0xFF; p[1] = 0x00; p[2] = 0xFF;
            }
    };
    paintArea(2, 2);
    paintArea(12, 12);
    auto showsNew = [&](int x0, int t0) {
        // Each image pixel is a 2 x 2 block in the window; its top-left and bottom-right pixels
        // are checked.
        for (int t = t0; t < t0 + 4; ++t)
            for (int x = x0; x < x0 + 4; ++x)
                if (s.at(2 * x, 2 * t) != 0xFF00FF || s.at(2 * x + 1, 2 * t + 1) != 0xFF00FF)
                    return false;
        return true;
    };
    auto showsOld = [&](int x0, int t0) {
        for (int t = t0; t < t0 + 4; ++t)
            for (int x = x0; x < x0 + 4; ++x)
                if (s.at(2 * x, 2 * t) != Distinct(x, t) || s.at(2 * x + 1, 2 * t + 1) != Distinct(x, t))
                    return false;
        return true;
    };

    ASSERT_EQ(dc->Paint(s.dc(), nullptr, nullptr, 1, 0, 0), 1);
    EXPECT_TRUE(showsOld(2, 2)) << "nothing was invalidated: the kept conversion shows";
    EXPECT_TRUE(showsOld(12, 12));

    // Area A in image coordinates (y from the bottom): rows 2..5 top-down are y 14..17.
    RECT a = {2, 14, 6, 18};
    // The right and bottom edges, 6 and 18, are exclusive. At 2:1 the area is window columns 4..11
    // and rows 4..11.
    ASSERT_EQ(dc->InvalidateImageRect(&a), 1);
    ASSERT_EQ(dc->Paint(s.dc(), nullptr, nullptr, 1, 0, 0), 1);
    EXPECT_TRUE(showsNew(2, 2));
    EXPECT_TRUE(showsOld(12, 12)) << "only the invalidated area is converted anew";
    EXPECT_EQ(s.at(2 * 6, 2 * 2), Distinct(6, 2)) << "a pixel beside A stays";

    // A null rectangle invalidates the whole image, so area B is converted at last.
    ASSERT_EQ(dc->InvalidateImageRect(nullptr), 1);
    ASSERT_EQ(dc->Paint(s.dc(), nullptr, nullptr, 1, 0, 0), 1);
    EXPECT_TRUE(showsNew(12, 12));
}

TEST(DrawContext, ImitationModesUseOnlyTheirPalettesAndBestViewRestores)
{
    // A smooth colour field: many colours the imitations have to fold.
    Picture field = [](int x, int t) { return uint32_t(x * 4) << 16 | uint32_t(t * 4) << 8 | uint32_t((x + t) * 2); };
    Image img = MakeTrue(64, 64, field);
    QdDrawContextPtr dc = Context(img, ViewXform(img.get(), 1, 1));
    int best[5];
    // The mode of the fresh context is saved here and set again at the end to get the exact
    // colours back.
    ASSERT_EQ(dc->GetDisplayMode(best), 1);
    EXPECT_EQ(std::vector<int>(best, best + 5), std::vector<int>(QDDM_TRUE_COLOR, QDDM_TRUE_COLOR + 5))
        << "a true-colour screen's best mode";

    const std::set<uint32_t> std16 = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                      0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                      0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    // A channel may be 0, 51, 102, 153, 204 or 255. Six levels on three channels make 216 colours,
    // the limit of the last case.
    auto inCube = [](uint32_t c) { return (c >> 16) % 51 == 0 && ((c >> 8) & 255) % 51 == 0 && (c & 255) % 51 == 0; };
    struct Case {
        const char* name;
        const int* mode;
        size_t most;
        std::function<bool(uint32_t)> allowed;
    };
    const Case cases[] = {
        {"black and white", QDDM_BLACK_WHITE, 2, [](uint32_t c) { return c == 0 || c == 0xFFFFFF; }},
        {"16 colours", QDDM_16_COLORS, 16, [&](uint32_t c) { return std16.count(c) != 0; }},
        {"256 colours", QDDM_256_COLORS, 216, inCube},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(dc->SetDisplayMode(c.mode), 1);
        int back[5];
        dc->GetDisplayMode(back);
        EXPECT_EQ(std::vector<int>(back, back + 5), std::vector<int>(c.mode, c.mode + 5));
        // The surface is exactly as large as the picture, so a pixel left unpainted would add the
        // sentinel, which none of the three palettes allows.
        Surface s(64, 64, kSentinel);
        ASSERT_EQ(dc->Paint(s.dc(), nullptr, nullptr, 1, 0, 0), 1);
        std::set<uint32_t> used;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                used.insert(s.at(x, y));
        EXPECT_LE(used.size(), c.most);
        EXPECT_GE(used.size(), size_t(2)) << "the picture is not one flat colour";
        for (uint32_t u : used)
            EXPECT_TRUE(c.allowed(u)) << std::hex << u;
    }
    ASSERT_EQ(dc->SetDisplayMode(best), 1);
    Surface s(64, 64, kSentinel);
    ASSERT_EQ(dc->Paint(s.dc(), nullptr, nullptr, 1, 0, 0), 1);
    // Pixel (37, 21) must be 0x945474 again, from 37 * 4, 21 * 4 and 58 * 2, so pixels converted
    // for an imitation mode must not be reused.
    EXPECT_EQ(s.at(37, 21), field(37, 21));
    EXPECT_EQ(s.at(63, 63), field(63, 63));
}

TEST(DrawContext, OverlayShowsThroughItsMaskAndHoldsItsOwnReferences)
{
    Image img = MakeTrue(20, 20, [](int, int) { return 0xFFFFFFu; });
    Image over = MakeTrue(4, 4, [](int x, int) { return x < 2 ? 0xFF0000u : 0x0000FFu; });
    // Coverage: the bottom two rows of the overlay are covered, the top two are not.
    Image mask = MakeBytes(WA_KIND_GRAY, 4, 4, [](int, int t) { return t >= 2 ? 255 : 0; });
    QdDrawContextPtr dc = Context(img, ViewXform(img.get(), 1, 1));
    // Image columns 8..15 and y 4..11 (top-down rows 8..15): each overlay pixel is 2 x 2.
    QDXFORM place(XFFACT(8, 16, 0, 4), XFFACT(4, 12, 0, 4));
    int id = dc->AddOverlay(over.get(), mask.get(), place, 1);
    ASSERT_GT(id, 0);
    // The context takes one reference each on the overlay and its mask, beside the one the test
    // holds.
    EXPECT_EQ(over->m_nRefCount, 2);
    EXPECT_EQ(mask->m_nRefCount, 2);

    Surface s(20, 20, kSentinel);
    // The fifth argument set to 1 turns the overlays on; the plain surface below passes 0.
    ASSERT_EQ(dc->Paint(s.dc(), nullptr, nullptr, 1, 1, 0), 1);
    for (int t = 0; t < 20; ++t)
        for (int x = 0; x < 20; ++x) {
            uint32_t want = 0xFFFFFF;
            bool inPlace = x >= 8 && x < 16 && t >= 8 && t < 16;
            // Overlay top-down row (t - 8) / 2; covered rows 2 and 3 are window rows 12..15.
            if (inPlace && t >= 12)
                want = (x - 8) / 2 < 2 ? 0xFF0000 : 0x0000FF;
            // Window columns 8..11 show red and 12..15 blue in rows 12..15; rows 8..11 are masked
            // out and stay white.
            ASSERT_EQ(s.at(x, t), want) << x << "," << t;
        }

    // Without the overlay flag (full-screen, thumbnails) the image alone shows.
    Surface plain(20, 20, kSentinel);
    ASSERT_EQ(dc->Paint(plain.dc(), nullptr, nullptr, 1, 0, 0), 1);
    // With overlays on, this pixel would be red.
    EXPECT_EQ(plain.at(9, 14), 0xFFFFFFu);

    WA* got = dc->GetOverlayImage(id);
    ASSERT_EQ(got, over.get());
    // GetOverlayImage hands out a reference of its own, the third after those of the test and the
    // context, and the caller has to release it.
    EXPECT_EQ(over->m_nRefCount, 3);
    got->Release();
    QDXFORM back;
    ASSERT_EQ(dc->GetOverlayPlacement(id, &back), 1);
    EXPECT_EQ(back.x.dstFrom, 8);
    EXPECT_EQ(back.y.dstTo, 12);
    EXPECT_EQ(dc->GetOverlayImage(id + 100), nullptr);

    ASSERT_EQ(dc->RemoveOverlay(id), 1);
    EXPECT_EQ(over->m_nRefCount, 1);
    EXPECT_EQ(mask->m_nRefCount, 1);
    // The id is no longer valid after the first removal, so a second one returns 0.
    EXPECT_EQ(dc->RemoveOverlay(id), 0);
    // The surface still holds the overlay's pixels from the first paint, so white at (9, 14)
    // proves that they were painted over.
    ASSERT_EQ(dc->Paint(s.dc(), nullptr, nullptr, 1, 1, 0), 1);
    EXPECT_EQ(s.at(9, 14), 0xFFFFFFu) << "the removed overlay's area is painted anew";

    // A context destroyed with an overlay still laid gives its references back.
    ASSERT_GT(dc->AddOverlay(over.get(), nullptr, place, 1), 0);
    EXPECT_EQ(over->m_nRefCount, 2);
    dc.reset();
    EXPECT_EQ(over->m_nRefCount, 1);
}

TEST(DrawContext, GammaLightensMidtonesAndNoneRestores)
{
    Image img = MakeTrue(4, 4, [](int, int) { return 0x808080u; });
    QdDrawContextPtr dc = Context(img, ViewXform(img.get(), 1, 1));
    Surface s(4, 4, kSentinel);
    const int lighter[4] = {200, 200, 200, 0};
    ASSERT_EQ(dc->SetGamma(lighter), 1);
    ASSERT_EQ(dc->Paint(s.dc(), nullptr, nullptr, 1, 0, 0), 1);
    // Only the blue channel is read, and only for being lighter than 0x80; the exact curve is left
    // open.
    EXPECT_GT(s.at(1, 1) & 255, 0x80u);
    const int none[4] = {100, 100, 100, 0};
    // The value 100 in the first three entries is neutral, so 0x80 must come out unchanged. The
    // earlier lightened pixels must not be reused.
    ASSERT_EQ(dc->SetGamma(none), 1);
    ASSERT_EQ(dc->Paint(s.dc(), nullptr, nullptr, 1, 0, 0), 1);
    EXPECT_EQ(s.at(1, 1), 0x808080u);
}

TEST(DrawContext, ZoomedIntoALargeImageShowsTheScrolledPart)
{
    Image img = MakeTrue(4000, 3000, Distinct);
    QDXFORM xf = ViewXform(img.get(), 32, 1);
    // Scroll so that image pixel (3001, top-down row 2002) starts at window (0, 0).
    xf.x.shift(-3001 * 32);
    xf.y.shift(-2002 * 32);
    QdDrawContextPtr dc = Context(img, xf);
    Surface s(200, 150, kSentinel);
    ASSERT_EQ(dc->Paint(s.dc(), nullptr, nullptr, 1, 1, 0), 1);
    // Both steps are shorter than a 32-pixel block, so each image pixel in view is sampled at
    // least once. Window x = 35 shows column 3001 + 1 = 3002.
    for (int y = 0; y < 150; y += 7)
        for (int x = 0; x < 200; x += 5)
            ASSERT_EQ(s.at(x, y), Distinct(3001 + x / 32, 2002 + y / 32)) << x << "," << y;
}

TEST(DrawContext, PaintsIntoAWindowOnWmPaint)
{
    Image img = MakeTrue(30, 20, Distinct);
    QdDrawContextPtr dc = Context(img, ViewXform(img.get(), 2, 1, 4, 6));
    qdtest::TestWindow w([&](HWND wnd, UINT msg, WPARAM, LPARAM, bool& handled) -> LRESULT {
        if (msg != WM_PAINT)
            return 0;
        handled = true;
        HRGN rgn = CreateRectRgn(0, 0, 0, 0);
        // The region has to be read before BeginPaint, which validates it and leaves nothing to
        // read. GetUpdateRgn also needs an existing region to fill, hence the empty one above.
        GetUpdateRgn(wnd, rgn, FALSE);
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(wnd, &ps);
        // The context paints only the picture, so the handler fills the background itself; the
        // test expects black around it.
        FillRect(hdc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        dc->Paint(hdc, rgn, wnd, 1, 1, 0);
        EndPaint(wnd, &ps);
        DeleteObject(rgn);
        return 0;
    }, 100, 60);
    qdtest::Pixels px = qdtest::CaptureClient(w.hwnd());
    // The picture ends at 4 + 30 * 2 = 64 and 6 + 20 * 2 = 46, so a smaller client area would cut
    // it off.
    ASSERT_GE(px.width, 64);
    ASSERT_GE(px.height, 46);
    for (int y = 0; y < px.height; ++y)
        for (int x = 0; x < px.width; ++x) {
            bool inside = x >= 4 && x < 64 && y >= 6 && y < 46;
            uint32_t want = inside ? Distinct((x - 4) / 2, (y - 6) / 2) : 0;
            ASSERT_EQ(px.at(x, y), want) << x << "," << y;
        }
    // A partial update repaints from the kept conversion.
    RECT part = {10, 10, 30, 30};
    InvalidateRect(w.hwnd(), &part, FALSE);
    UpdateWindow(w.hwnd());
    px = qdtest::CaptureClient(w.hwnd());
    // Window (20, 20) shows column (20 - 4) / 2 = 8 and row (20 - 6) / 2 = 7.
    EXPECT_EQ(px.at(20, 20), Distinct(8, 7));
}

TEST(DrawContext, DitheredImitationIsTheSameWhateverPiecesArePainted)
{
    // The dither pattern is anchored at window pixels: painting in two pieces gives the
    // same picture as painting at once.
    Picture field = [](int x, int t) { return uint32_t(x * 3) << 16 | uint32_t(t * 3) << 8 | 0x60u; };
    Image img = MakeTrue(50, 40, field);
    for (const int* mode : {QDDM_BLACK_WHITE, QDDM_16_COLORS}) {
        QdDrawContextPtr whole = Context(img, ViewXform(img.get(), 2, 1, 3, 1));
        // A second context is used so that the pieces cannot draw on pixels converted for the
        // whole picture.
        QdDrawContextPtr pieces = Context(img, ViewXform(img.get(), 2, 1, 3, 1));
        whole->SetDisplayMode(mode);
        pieces->SetDisplayMode(mode);
        Surface a(110, 90, kSentinel), b(110, 90, kSentinel);
        ASSERT_EQ(whole->Paint(a.dc(), nullptr, nullptr, 1, 0, 0), 1);
        // The two regions meet at x = 37 and cover the surface without overlapping.
        RectRegion left(0, 0, 37, 90), right(37, 0, 110, 90);
        // The right piece is painted first, so a pattern that started at the edge of each piece or
        // carried on from the previous paint would differ from the whole.
        ASSERT_EQ(pieces->Paint(b.dc(), right.get(), nullptr, 1, 0, 0), 1);
        ASSERT_EQ(pieces->Paint(b.dc(), left.get(), nullptr, 1, 0, 0), 1);
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 110; ++x)
                ASSERT_EQ(a.at(x, y), b.at(x, y)) << "mode " << mode[QDDM_COLORS] << " at " << x << "," << y;
    }
}
