// Lifting a selected fragment (the picture, its coverage mask and what was lifted), cutting
// it out with the paper colour, and a picture alone on paper: the Move Fragment tool's work
// on images, checked against pixels and coverage worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fragment_lift.h"
#include "fragment_rows.h"
#include "image_helpers.h"
#include "pixel/view.h"

namespace {

// A truecolor image whose pixel (x, y) is blue x * 10, green y * 20, red 7.
WA* Ramp(int w, int h)
{
    // With no bits passed in, the pixels are filled here. A failed allocation skips the loop and
    // returns null, so callers check the result before using it.
    WA* image = NewImageFromBits(WA_KIND_TRUE, w, h, nullptr);
    for (int y = 0; image && y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE* p = image->RowBits(y) + 3 * x;
            p[0] = BYTE(x * 10), p[1] = BYTE(y * 20), p[2] = 7;
        }
    return image;
}

// Bytes of a packed bitmap's row (rows bottom-up) from its header on.
struct Packed {
    // A copy of the whole block, so rows can still be read after the constructor's lock is
    // released.
    std::vector<BYTE> bytes;
    int w = 0, h = 0, bits = 0;
    explicit Packed(HGLOBAL block)
    {
        win::GlobalLockScope lock(block);
        const auto* hd = lock.as<BITMAPINFOHEADER>();
        // Without a header the sizes stay 0, and the caller's size checks fail before a pixel is
        // read.
        if (!hd)
            return;
        bytes.assign(lock.as<BYTE>(), lock.as<BYTE>() + GlobalSize(block));
        w = hd->biWidth, h = hd->biHeight, bits = hd->biBitCount;
    }
    const BYTE* Row(int y) const
    {
        // Up to 8 bits a colour table of 4-byte entries lies between header and pixels: 256
        // entries, or 1024 bytes, at 8 bits. At 24 bits the pixels follow the 40-byte header
        // directly.
        const size_t table = bits <= 8 ? (size_t(1) << bits) * 4 : 0;
        // Rows are padded to whole 4-byte units: 5 pixels at 24 bits are 120 bits, which take 16
        // bytes rather than 15.
        return bytes.data() + 40 + table + size_t(y) * ((size_t(w) * bits + 31) / 32 * 4);
    }
    int Mask(int x, int y) const { return Row(y)[x]; }
    // Valid for 24-bit pictures, where a pixel is stored blue, green, red; hence the reversed
    // order.
    COLORREF Rgb(int x, int y) const
    {
        const BYTE* p = Row(y) + 3 * x;
        return RGB(p[2], p[1], p[0]);
    }
};

// Takes a width and a height, unlike the left, top, right and bottom of the expected RECTs. The
// caller must delete the result.
LPFRG Rect(int x, int y, int w, int h, BOOL inverted = FALSE)
{
    const QNRect r = {x, y, w, h};
    return CreateRectFrg(&r, inverted);
}

// Deletes the fragment at scope end, which also covers a failed ASSERT returning early from the
// test.
struct FragmentOwner {
    LPFRG f;
    ~FragmentOwner() { DeleteFragment(f); }
};

TEST(LiftFragment, Table)
{
    WAPtr image(Ramp(20, 10));
    ASSERT_TRUE(image);
    struct Case {
        const char* name;
        LPFRG selection;
        RECT rect;                 // lifted rectangle
        POINT inside, outside;     // image points with coverage 255 and 0 (outside: -1 none)
    } cases[] = {
        {"rectangle", Rect(2, 3, 5, 4), {2, 3, 7, 7}, {4, 5}, {-1, -1}},
        {"beyond the image", Rect(-3, -2, 8, 6), {0, 0, 5, 4}, {0, 0}, {-1, -1}},
        // Inverted: the whole image, the shape left out.
        {"inverted", Rect(5, 2, 4, 4, TRUE), {0, 0, 20, 10}, {0, 0}, {6, 3}},
    };
    for (const Case& k : cases) {
        FragmentOwner owner{k.selection};
        LiftedFragment lifted;
        ASSERT_TRUE(LiftFragment(image.get(), k.selection, 0, &lifted)) << k.name;
        // The lifted rectangle is the selection's bound clipped to the image, with right and
        // bottom exclusive. The second case spans x -3 to 4 and y -2 to 3, so {0, 0, 5, 4}
        // remains.
        EXPECT_EQ(lifted.rect.left, k.rect.left) << k.name;
        EXPECT_EQ(lifted.rect.top, k.rect.top) << k.name;
        EXPECT_EQ(lifted.rect.right, k.rect.right) << k.name;
        EXPECT_EQ(lifted.rect.bottom, k.rect.bottom) << k.name;
        const Packed pic(lifted.picture.get()), mask(lifted.mask.get());
        ASSERT_EQ(pic.w, k.rect.right - k.rect.left) << k.name;
        ASSERT_EQ(pic.h, k.rect.bottom - k.rect.top) << k.name;
        EXPECT_EQ(pic.bits, 24) << k.name;
        EXPECT_EQ(mask.bits, 8) << k.name;
        // The picture is the image under the lifted rectangle.
        for (int y = 0; y < pic.h; ++y)
            for (int x = 0; x < pic.w; ++x) {
                // Both sides count rows upward, so adding the offset is enough and nothing is
                // flipped. In the first case picture pixel (0, 0) is image pixel (2, 3): blue 20,
                // green 60, red 7.
                const int ix = x + k.rect.left, iy = y + k.rect.top;
                ASSERT_EQ(pic.Rgb(x, y), RGB(7, iy * 20, ix * 10)) << k.name << " " << x << "," << y;
            }
        EXPECT_EQ(mask.Mask(k.inside.x - k.rect.left, k.inside.y - k.rect.top), 255) << k.name;
        // A plain rectangle fills its whole bound, so those cases have no uncovered point to look
        // at.
        if (k.outside.x >= 0) {
            EXPECT_EQ(mask.Mask(k.outside.x - k.rect.left, k.outside.y - k.rect.top), 0) << k.name;
        }
        // What was lifted lies where it was lifted.
        QNRect b{};
        ASSERT_TRUE(GetFragmentBoundRect(lifted.fragment, &b));
        EXPECT_EQ(b.x, k.rect.left) << k.name;
        EXPECT_EQ(b.y, k.rect.top) << k.name;
        // Holds for the inverted case too: the lifted fragment describes the covered area itself,
        // with the hole as part of its shape.
        EXPECT_FALSE(IsFrgInverted(lifted.fragment)) << k.name;
    }
    // The selection handed in is left as it was.
    LPFRG inverted = Rect(5, 2, 4, 4, TRUE);
    LiftedFragment again;
    ASSERT_TRUE(LiftFragment(image.get(), inverted, 0, &again));
    EXPECT_TRUE(IsFrgInverted(inverted));
    // The hole spans x 5 to 8 and y 2 to 5, so (6, 3) lies in it and (0, 0) does not.
    EXPECT_TRUE(PointInFragment(again.fragment, POINT{0, 0}));
    EXPECT_FALSE(PointInFragment(again.fragment, POINT{6, 3}));
    DeleteFragment(inverted);

    LiftedFragment none;
    EXPECT_FALSE(LiftFragment(image.get(), nullptr, 0, &none));
    EXPECT_FALSE(none.picture);
}

TEST(LiftFragment, EdgeHidingSoftensTheMask)
{
    WAPtr image(Ramp(40, 40));
    const QNRect r = {5, 5, 30, 30};
    for (int degree : {0, 10}) {
        FragmentOwner sel{CreateEllipticFrg(&r, FALSE)};
        LiftedFragment lifted;
        ASSERT_TRUE(LiftFragment(image.get(), sel.f, degree, &lifted));
        const Packed mask(lifted.mask.get());
        int between = 0, full = 0;
        for (int y = 0; y < mask.h; ++y)
            for (int x = 0; x < mask.w; ++x) {
                const int v = mask.Mask(x, y);
                // Each comparison adds 0 or 1. Degree 0 must give a hard edge with no partial
                // coverage, degree 10 a band of it.
                between += v > 0 && v < 255;
                full += v == 255;
            }
        if (degree == 0)
            EXPECT_EQ(between, 0);
        else
            EXPECT_GT(between, 50);
        EXPECT_GT(full, 0) << degree;
        // The centre is fully covered either way; a corner of the bound is outside the ellipse.
        EXPECT_EQ(mask.Mask(15, 15), 255) << degree;
        EXPECT_EQ(mask.Mask(0, 0), 0) << degree;
    }
}

TEST(FragmentRows, CutOutTakesThePaperThroughTheCoverage)
{
    // One weight for each outcome: untouched, fully paper, about half, and the smallest nonzero
    // weight.
    const uint8_t mask[4] = {0, 255, 128, 1};
    frag::Paper paper;
    paper.index = 1, paper.blue = 10, paper.green = 20, paper.red = 250;

    uint8_t rgb[5 * 3];
    memset(rgb, 100, sizeof rgb);
    // Mask entry 0 belongs to column 1, so column 0 lies before the run and must keep its bytes.
    frag::CutOutRow(pixel::kTrue, rgb, 1, mask, 4, paper);
    // The blend rounds down. For blue, weight 128 gives (1280 + 12700) / 255 = 54, and weight 1
    // gives (10 + 25400) / 255 = 99.
    const uint8_t expect[5 * 3] = {100, 100, 100, 100, 100, 100, 10, 20, 250,
                                   uint8_t((10 * 128 + 100 * 127) / 255), uint8_t((20 * 128 + 100 * 127) / 255),
                                   uint8_t((250 * 128 + 100 * 127) / 255), uint8_t((10 + 100 * 254) / 255),
                                   uint8_t((20 + 100 * 254) / 255), uint8_t((250 + 100 * 254) / 255)};
    EXPECT_EQ(0, memcmp(rgb, expect, sizeof rgb));

    uint8_t grey[5] = {200, 200, 200, 200, 200};
    // For grey images the index itself is the paper's grey level; blue, green and red play no
    // part. Weight 128 gives (25400 + 5120) / 255 = 119.
    paper.index = 40;
    frag::CutOutRow(pixel::kGrey, grey, 1, mask, 4, paper);
    EXPECT_EQ(grey[0], 200);
    EXPECT_EQ(grey[1], 200);
    EXPECT_EQ(grey[2], 40);
    EXPECT_EQ(grey[3], (127 * 200 + 40 * 128) / 255);
    EXPECT_EQ(grey[4], (254 * 200 + 40) / 255);

    // Paletted kinds: a hard edge, every covered pixel takes the paper index.
    uint8_t pal8[5] = {9, 9, 9, 9, 9};
    paper.index = 3;
    frag::CutOutRow(pixel::kPal8, pal8, 1, mask, 4, paper);
    // Indexes cannot be blended, so even coverage 1 switches the pixel to paper.
    EXPECT_EQ(std::vector<uint8_t>(pal8, pal8 + 5), (std::vector<uint8_t>{9, 9, 3, 3, 3}));
    uint8_t pal4[3] = {0x99, 0x99, 0x99};   // from column 1 (the low nibble of byte 0)
    frag::CutOutRow(pixel::kPal4, pal4, 1, mask, 4, paper);
    // Column 1 has coverage 0 and keeps its 9. Columns 2 and 3 fill byte 1, and column 4 is the
    // high nibble of byte 2, whose low nibble must survive.
    EXPECT_EQ(std::vector<uint8_t>(pal4, pal4 + 3), (std::vector<uint8_t>{0x99, 0x33, 0x39}));
    uint8_t bits[2] = {0x00, 0x00};
    paper.index = 1;
    frag::CutOutRow(pixel::kBW, bits, 6, mask, 4, paper);   // columns 7, 8, 9 set
    // The leftmost pixel is the highest bit: column 7 is the last bit of byte 0, columns 8 and 9
    // the top two of byte 1.
    EXPECT_EQ(bits[0], 0x01);
    EXPECT_EQ(bits[1], 0xC0);
    uint8_t ones[1] = {0xFF};
    paper.index = 0;
    // Index 0 must clear bits as well as index 1 sets them: 0xFF without 0x40, 0x20 and 0x10 is
    // 0x8F.
    frag::CutOutRow(pixel::kBW, ones, 0, mask, 4, paper);   // columns 1, 2, 3 cleared
    EXPECT_EQ(ones[0], 0x8F);
}

TEST(FragmentRows, PaperFillPerKind)
{
    frag::Paper paper;
    paper.index = 0xA5, paper.blue = 1, paper.green = 2, paper.red = 3;
    uint8_t row[8];
    memset(row, 0, sizeof row);
    frag::FillPaperRow(pixel::kPal4, row, 5, paper);
    // Just the low nibble of 0xA5 fits a 4-bit pixel. Five pixels need three bytes, and the unused
    // last nibble is filled too; the fourth byte must stay 0.
    EXPECT_EQ(std::vector<uint8_t>(row, row + 4), (std::vector<uint8_t>{0x55, 0x55, 0x55, 0x00}));
    memset(row, 0, sizeof row);
    frag::FillPaperRow(pixel::kBW, row, 9, paper);
    // Nine pixels reach into a second byte, which is filled whole, spare bits included.
    EXPECT_EQ(std::vector<uint8_t>(row, row + 3), (std::vector<uint8_t>{0xFF, 0xFF, 0x00}));
    memset(row, 0, sizeof row);
    frag::FillPaperRow(pixel::kTrue, row, 2, paper);
    EXPECT_EQ(std::vector<uint8_t>(row, row + 7), (std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 0}));
}

TEST(FragmentLift, CutOutAndPictureOnPaper)
{
    WAPtr image(Ramp(20, 10));
    FragmentOwner sel{Rect(2, 3, 5, 4)};
    LiftedFragment lifted;
    ASSERT_TRUE(LiftFragment(image.get(), sel.f, 0, &lifted));
    frag::Paper paper = PaperFor(image.get(), RGB(250, 240, 230), -1);
    ASSERT_TRUE(CutOutFragment(image.get(), lifted, paper));
    auto at = [&](int x, int y) {
        const BYTE* p = image->RowBits(y) + 3 * x;
        return RGB(p[2], p[1], p[0]);
    };
    // The rectangle covers x 2 to 6 and y 3 to 6, so these are its two opposite corners; the next
    // two points lie one column and one row outside.
    EXPECT_EQ(at(2, 3), RGB(250, 240, 230));
    EXPECT_EQ(at(6, 6), RGB(250, 240, 230));
    EXPECT_EQ(at(7, 6), RGB(7, 120, 70));   // outside: untouched
    EXPECT_EQ(at(2, 2), RGB(7, 40, 20));

    // Alone on paper: the picture where the mask covers, the paper elsewhere.
    const QNRect r = {0, 0, 10, 10};
    WAPtr src(Ramp(10, 10));
    FragmentOwner ellipse{CreateEllipticFrg(&r, FALSE)};
    LiftedFragment round;
    ASSERT_TRUE(LiftFragment(src.get(), ellipse.f, 0, &round));
    WAPtr alone(PictureOnPaper(round.picture.get(), round.mask.get(), RGB(1, 2, 3), -1));
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->m_nWidth, 10);
    EXPECT_EQ(alone->m_nHeight, 10);
    const BYTE* corner = alone->RowBits(0);
    EXPECT_EQ(RGB(corner[2], corner[1], corner[0]), RGB(1, 2, 3));
    // Byte 15 is the start of pixel 5, at 3 bytes each. Pixel (5, 5) of the ramp has blue 50,
    // green 100 and red 7.
    const BYTE* centre = alone->RowBits(5) + 15;
    EXPECT_EQ(RGB(centre[2], centre[1], centre[0]), RGB(7, 100, 50));
}

TEST(FragmentLift, PaperIndexOfPalettedAndGreyImages)
{
    WAPtr grey(NewImageFromBits(WA_KIND_GRAY, 4, 4, nullptr));
    EXPECT_EQ(PaperFor(grey.get(), RGB(255, 255, 255), -1).index, 255);
    // An explicit index that fits the image wins over the colour; -1 leaves the choice to the
    // colour.
    EXPECT_EQ(PaperFor(grey.get(), RGB(255, 255, 255), 17).index, 17);
    WAPtr bw(NewImageFromBits(WA_KIND_BW, 8, 2, nullptr));
    const int white = PaperFor(bw.get(), RGB(255, 255, 255), -1).index;
    // Either entry may be the white one, so its index is just checked for range and kept for the
    // comparison below.
    EXPECT_TRUE(white == 0 || white == 1);
    // An index outside the palette falls back to the colour, giving the same answer as -1.
    EXPECT_EQ(PaperFor(bw.get(), RGB(255, 255, 255), 7).index, white);   // 7 is no entry of 2
}

}  // namespace
