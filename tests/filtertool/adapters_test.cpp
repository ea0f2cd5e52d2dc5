// The filter tool's image adapters and row loops on their own: what the engine and the
// tool interface get from them, checked against bytes worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tooladapters.h"
#include "toolrows.h"
#include "win/image_ref.h"

namespace {

// ---- row loops ----------------------------------------------------------------------------

TEST(ToolRows, HandBackGivesTheToolInterfacesPixelsAndLeavesPlacesOutsideTheMask)
{
    // The bytes all differ, so a swapped channel or a wrong column shows: 1, 2, 3 must come back
    // as 0x010203, with blue in the highest of the three bytes and red in the lowest.
    const uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 0xFA, 0xFB, 0xFC};  // stored blue, green, red
    const uint8_t grey[] = {10, 20, 30};
    // 127 and 128 stand on either side of the limit: a place counts as inside the mask from 128
    // on, so the middle one alone is left out.
    const uint8_t mask[] = {255, 127, 128};
    struct Case {
        const char* name;
        int kind;
        const uint8_t* row;
        int x, n;
        const uint8_t* mask;
        std::vector<uint32_t> expected;
    };
    // Grey comes back as its level with 0x01000000 set, so 10 becomes 0x0100000A. A row read from
    // column 1 still fills the result from its first entry: out[0] is then the second pixel,
    // 0x040506.
    const Case cases[] = {
        {"truecolor as 0x00BBGGRR", 16, rgb, 0, 3, nullptr, {0x010203, 0x040506, 0xFAFBFC}},
        {"truecolor from a column", 16, rgb, 1, 2, nullptr, {0x040506, 0xFAFBFC}},
        {"grey with the index flag", 8, grey, 0, 3, nullptr, {0x0100000A, 0x01000014, 0x0100001E}},
        {"masked truecolor", 16, rgb, 0, 3, mask, {0x010203, pi::kLeavePlace, 0xFAFBFC}},
        {"masked grey", 8, grey, 0, 3, mask, {0x0100000A, pi::kLeavePlace, 0x0100001E}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The filler is no pixel value of the table, so an entry that HandBackRow passes over
        // fails the comparison. A masked place has to be written too, with kLeavePlace.
        std::vector<uint32_t> out(size_t(c.n), 0xDEADBEEF);
        pi::HandBackRow(c.kind, c.row, c.x, c.n, c.mask, out.data());
        EXPECT_EQ(out, c.expected);
    }
}

TEST(ToolRows, APartRowTakesOnlyTheAskedChannels)
{
    // Two pixels written from column 1 of a three-pixel row of 0x11 bytes; channel c of a
    // pixel is its byte 2 - c.
    const uint8_t in[] = {0xB0, 0x60, 0x70, 0xB1, 0x61, 0x71};
    // lo and hi are both included in the range: 0 is red, 1 green, 2 blue.
    struct Case {
        int lo, hi;
        std::vector<uint8_t> expected;
    };
    // Column 1 starts at byte 3 of the row, so green of the first written pixel lands on byte 3 +
    // 1 = 4 and red of the second on 6 + 2 = 8. Bytes 0 to 2 belong to column 0 and stay 0x11 in
    // every case.
    const Case cases[] = {
        {0, 0, {0x11, 0x11, 0x11, 0x11, 0x11, 0x70, 0x11, 0x11, 0x71}},  // red only
        {1, 1, {0x11, 0x11, 0x11, 0x11, 0x60, 0x11, 0x11, 0x61, 0x11}},  // green only
        {2, 2, {0x11, 0x11, 0x11, 0xB0, 0x11, 0x11, 0xB1, 0x11, 0x11}},  // blue only
        {0, 1, {0x11, 0x11, 0x11, 0x11, 0x60, 0x70, 0x11, 0x61, 0x71}},
        {0, 2, {0x11, 0x11, 0x11, 0xB0, 0x60, 0x70, 0xB1, 0x61, 0x71}},
        {1, 5, {0x11, 0x11, 0x11, 0xB0, 0x60, 0x11, 0xB1, 0x61, 0x11}},  // beyond blue: ignored
        {2, 1, std::vector<uint8_t>(9, 0x11)},                            // no channel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
        // Each case needs a fresh row, since a channel left from the case before would pass for
        // one written now.
        std::vector<uint8_t> row(9, 0x11);
        pi::PutRgbChannels(row.data(), 1, in, 2, c.lo, c.hi);
        EXPECT_EQ(row, c.expected);
    }
}

TEST(ToolRows, APreviewMapBecomesImageRowsFromTheTop)
{
    // A 2 x 2 map, planes one byte apart, pixels four bytes apart, rows ten bytes apart.
    uint8_t map[20] = {};
    // The byte at row r, pixel p and plane k is 10r + 4p + k + 1, so an expected value tells where
    // it was read: 17 is row 1, pixel 1, plane 2. The fourth byte of each pixel and the last two
    // of each row are gaps whose values (4, 8, 9, 10 in row 0) must not turn up.
    for (int i = 0; i < 20; ++i)
        map[i] = uint8_t(i + 1);
    pi::PreviewMap m;
    m.base = map;
    m.rowBytes = 10;
    m.columnBytes = 4;
    m.planeBytes = 1;

    uint8_t rgbBits[2 * 8] = {};  // two rows of 8 bytes (6 used), bottom row first
    pi::MapToView(m, pixel::ImageView{rgbBits, 8, 2, 2, pixel::kTrue});
    // Top row (stored second) from map row 0: pixel 0 = red 1, green 2, blue 3.
    EXPECT_EQ(std::vector<uint8_t>(rgbBits + 8, rgbBits + 14), (std::vector<uint8_t>{3, 2, 1, 7, 6, 5}));
    // Map row 1 is stored first because the image is bottom-up, and its planes 11, 12, 13 turn
    // into 13, 12, 11 because the image keeps blue first.
    EXPECT_EQ(std::vector<uint8_t>(rgbBits, rgbBits + 6), (std::vector<uint8_t>{13, 12, 11, 17, 16, 15}));

    uint8_t greyBits[2 * 4] = {};
    // A grey view takes the first plane alone and steps by columnBytes, which gives 1 and 5 from
    // map row 0.
    pi::MapToView(m, pixel::ImageView{greyBits, 4, 2, 2, pixel::kGrey});
    EXPECT_EQ(std::vector<uint8_t>(greyBits + 4, greyBits + 6), (std::vector<uint8_t>{1, 5}));
    EXPECT_EQ(std::vector<uint8_t>(greyBits, greyBits + 2), (std::vector<uint8_t>{11, 15}));
}

TEST(ToolRows, AnInvertedMaskIsItsComplement)
{
    // Each row is three pixels and one padding byte in a stride of 4. A loop over the stride
    // instead of the width would turn 0x77 into 0x88.
    uint8_t bits[2 * 4] = {0, 255, 128, 0x77, 1, 2, 3, 0x77};
    pi::InvertMask(pixel::ImageView{bits, 4, 3, 2, pixel::kGrey});
    EXPECT_EQ(std::vector<uint8_t>(bits, bits + 8), (std::vector<uint8_t>{255, 0, 127, 0x77, 254, 253, 252, 0x77}))
        << "the padding of each row stays";
}

// ---- suppliers ----------------------------------------------------------------------------

TEST(ToolAdapters, ASupplierServesOneImageOfOnePart)
{
    // Results are 0 for success and 1 for failure. Without an image every getter has to fail
    // rather than reach through a null pointer.
    CHostWriteWA none;
    int n = -1, w = -1, h = -1;
    BYTE row[64];
    BYTE* at = nullptr;
    RGBQUAD palette[256];
    EXPECT_EQ(none.SetImage(nullptr), 1);
    EXPECT_EQ(none.GetImageCount(&n), 1);
    EXPECT_EQ(none.GetPartCount(1, &n), 1);
    EXPECT_EQ(none.GetSize(1, 1, &w, &h), 1);
    EXPECT_EQ(none.GetKind(1, 1, &n), 1);
    EXPECT_EQ(none.GetPalette(1, 1, palette), 1);
    EXPECT_EQ(none.GetResolution(1, 1, &w, &h), 1);
    EXPECT_EQ(none.CopyRow(1, 1, 0, row), 1);
    EXPECT_EQ(none.GetRowPointer(1, 1, 0, &at), 1);

    for (int kind : {WA_KIND_GRAY, WA_KIND_TRUE}) {
        SCOPED_TRACE(kind);
        win::ImageRef image(new WA(kind, 5, 3, static_cast<const PALETTEENTRY*>(nullptr)));
        // The two resolutions differ so that a swap of horizontal and vertical would show.
        image->SetDPI(WAPackDPI(300, 150));
        // The mark sits in the last of the three rows, so CopyRow and GetRowPointer are seen to
        // reach the row they are asked for.
        image->RowBits(2)[0] = 0x5A;
        CHostWriteWA supplier;
        // The count of 2 expected below is the reference held by `image` plus the supplier's,
        // which would keep the image alive if the caller dropped its own.
        ASSERT_EQ(supplier.SetImage(image.get()), 0);
        EXPECT_EQ(image->m_nRefCount, 2) << "a reference of its own";
        EXPECT_EQ(supplier.GetImageCount(&n), 0);
        EXPECT_EQ(n, 1);
        // There is no image 7, yet the answer is one part: the count does not depend on the image
        // number.
        EXPECT_EQ(supplier.GetPartCount(7, &n), 0);
        EXPECT_EQ(n, 1);
        EXPECT_EQ(supplier.GetSize(1, 1, &w, &h), 0);
        EXPECT_EQ(w, 5);
        EXPECT_EQ(h, 3);
        EXPECT_EQ(supplier.GetKind(1, 1, &n), 0);
        EXPECT_EQ(n, kind);
        EXPECT_EQ(supplier.GetResolution(1, 1, &w, &h), 0);
        EXPECT_EQ(w, 300);
        EXPECT_EQ(h, 150);
        // The filler tells a palette that was left alone from one written with zeros, as the
        // result is 0 for both kinds.
        memset(palette, 0xCC, sizeof palette);
        EXPECT_EQ(supplier.GetPalette(1, 1, palette), 0);
        if (kind == WA_KIND_GRAY) {
            EXPECT_EQ(palette[200].rgbRed, 200);
            EXPECT_EQ(palette[200].rgbBlue, 200);
        } else {
            EXPECT_EQ(palette[0].rgbRed, 0xCC) << "truecolor has no palette";
        }
        memset(row, 0, sizeof row);
        EXPECT_EQ(supplier.CopyRow(1, 1, 2, row), 0);
        EXPECT_EQ(row[0], 0x5A);
        EXPECT_EQ(supplier.GetRowPointer(1, 1, 2, &at), 0);
        // The pointer leads into the image's own memory, whereas CopyRow filled a buffer of the
        // caller.
        EXPECT_EQ(at, image->RowBits(2));
        for (int outside : {-1, 3}) {
            EXPECT_EQ(supplier.CopyRow(1, 1, outside, row), 1) << outside;
            EXPECT_EQ(supplier.GetRowPointer(1, 1, outside, &at), 1) << outside;
        }
    }
}

// ---- the receiver -------------------------------------------------------------------------

TEST(ToolAdapters, TheReceiverMakesItsImageAtTheFirstRowFromWhatItWasTold)
{
    CHostReadWA receiver;
    BYTE* at = nullptr;
    EXPECT_EQ(receiver.GetRowPointer(1, 1, 0, &at), 1) << "no image before the first row";
    receiver.SetImageCount(1);
    receiver.SetPartCount(1, 1);
    receiver.SetSize(1, 1, 3, 2);
    receiver.SetKind(1, 1, WA_KIND_PAL8);
    // RGBQUAD lists blue first and PALETTEENTRY red first, so {4, 5, 6} must arrive as blue 4 and
    // red 6: the fields are matched by colour, not by position.
    RGBQUAD palette[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    receiver.SetPalette(1, 1, palette, 2);
    receiver.SetResolution(1, 1, 96, 96);
    EXPECT_EQ(receiver.image(), nullptr);
    const BYTE row[4] = {7, 8, 9, 0};
    // Row 1 comes before row 0 here, so the row that creates the image need not be the first one
    // of the image.
    EXPECT_EQ(receiver.PutRow(1, 1, 1, row), 0);
    WA* image = receiver.image();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->m_nKind, WA_KIND_PAL8);
    EXPECT_EQ(image->GetW(), 3);
    EXPECT_EQ(image->GetH(), 2);
    EXPECT_EQ(image->Palette()[1].peRed, 6);
    EXPECT_EQ(image->Palette()[1].peBlue, 4);
    EXPECT_EQ(std::vector<BYTE>(image->RowBits(1), image->RowBits(1) + 3), (std::vector<BYTE>{7, 8, 9}));
    EXPECT_EQ(receiver.PutRow(1, 1, 2, row), 1) << "a row outside the image";
    EXPECT_EQ(receiver.GetRowPointer(1, 1, 0, &at), 0);
    EXPECT_EQ(at, image->RowBits(0));
    EXPECT_EQ(receiver.GetRowPointer(1, 1, -1, &at), 1);
}

TEST(ToolAdapters, APartRowGoesToItsPixelsAndChannelsOnly)
{
    const BYTE rgb[] = {0xB0, 0x60, 0x70, 0xB1, 0x61, 0x71, 0xB2, 0x62, 0x72};
    struct Case {
        const char* name;
        int kind, first, count, lo, hi;
        std::vector<BYTE> expected;  // the row's first bytes afterwards (of 0x11 before)
    };
    // Pixels that fall outside the row are dropped together with their source bytes. Grey from
    // column -1: 0xB0 has no place, so 0x60 goes to column 0 and 0x70 to column 1. Truecolor from
    // column 3 of 4: one of the three pixels fits, at bytes 9 to 11.
    const Case cases[] = {
        {"truecolor red", WA_KIND_TRUE, 1, 2, 0, 0, {0x11, 0x11, 0x11, 0x11, 0x11, 0x70, 0x11, 0x11, 0x71, 0x11}},
        {"truecolor green", WA_KIND_TRUE, 0, 1, 1, 1, {0x11, 0x60, 0x11, 0x11, 0x11, 0x11}},
        {"truecolor all", WA_KIND_TRUE, 2, 1, 0, 2, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0xB0, 0x60, 0x70}},
        {"truecolor past the end", WA_KIND_TRUE, 3, 3, 0, 2,
         {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0xB0, 0x60, 0x70}},
        {"grey", WA_KIND_GRAY, 1, 2, 0, 0, {0x11, 0xB0, 0x60, 0x11}},
        {"grey before the start", WA_KIND_GRAY, -1, 3, 0, 0, {0x60, 0x70, 0x11, 0x11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHostReadWA receiver;
        receiver.SetSize(1, 1, 4, 1);
        receiver.SetKind(1, 1, c.kind);
        const BYTE fill[16] = {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                               0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11};
        // The full row creates the image and gives it known bytes. Four truecolor pixels take 12
        // bytes, so the 16 of the fill cover both kinds.
        ASSERT_EQ(receiver.PutRow(1, 1, 0, fill), 0);
        // Clipped pixels are no failure: the result is 0 as long as the row itself exists.
        EXPECT_EQ(receiver.PutRowPart(1, 1, c.first, 0, rgb, c.count, short(c.lo), short(c.hi)), 0);
        const BYTE* row = receiver.image()->RowBits(0);
        // As many bytes are compared as the case lists, so a short list says nothing about the
        // bytes after it.
        EXPECT_EQ(std::vector<BYTE>(row, row + c.expected.size()), c.expected);
        EXPECT_EQ(receiver.PutRowPart(1, 1, 0, 1, rgb, 1, 0, 2), 1) << "a row outside the image";
    }
}

}  // namespace
