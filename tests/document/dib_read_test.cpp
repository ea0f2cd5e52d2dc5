// Packed bitmaps into images: kinds, palettes, resolution, damaged blocks, and the
// program's own bitmaps read back as they were written.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "dib_test_util.h"
#include "image_helpers.h"

namespace {

// Builds packed bitmaps byte by byte, hands them to the reader and checks the kind, size, palette,
// resolution and rows of the image that comes back. Later tests go the other way: they write
// images out through the two packed-bitmap writers and read those blocks again. Pattern derives a
// byte from its row and byte number, so a shifted or swapped row shows, and the same formula both
// fills the blocks and predicts the result. A DibSpec passes through MakeDib and ReadBlock to
// become an image, which ExpectRowsAsStored compares. Rows are numbered bottom-up throughout.
uint8_t Pattern(int r, int i) { return uint8_t(r * 37 + i * 11 + 5); }

// A size of 0 passes the whole block and a smaller one cuts it short. The block is freed before
// the image is returned, so the comparisons that follow need an image that holds its own pixels. A
// refused block comes back as an empty WAPtr.
WAPtr ReadBlock(const std::vector<uint8_t>& bytes, BOOL truecolor = FALSE, size_t size = 0)
{
    HGLOBAL h = ToGlobal(bytes, size);
    WAPtr image(ImageFromDIBHandle(h, truecolor));
    GlobalFree(h);
    return image;
}

// Every stored row arrives unchanged in the image's row of the same bottom-up number.
void ExpectRowsAsStored(const WA* image, const DibSpec& s, bool inverted = false)
{
    // Only bytes that hold pixels are compared, not the padding to four bytes: 13 columns at 1 bit
    // give (13 + 7) / 8 = 2 bytes of a 4-byte row.
    const size_t bytes = (size_t(s.width) * s.bits + 7) / 8;
    for (int r = 0; r < s.height; ++r) {
        const BYTE* row = image->RowBits(r);
        // A failed ASSERT ends this helper only; the calling test goes on with its next statement.
        ASSERT_NE(row, nullptr);
        for (size_t i = 0; i < bytes; ++i) {
            uint8_t want = Pattern(r, int(i));
            if (inverted)
                want = uint8_t(~want);
            // The last byte of a 1- or 4-bit row may hold padding pixels.
            if (i + 1 == bytes && s.bits < 8 && (s.width * s.bits) % 8) {
                // Pixels fill a byte from its high bits. 13 columns at 1 bit leave 5 bits in the
                // last byte and the mask 0xFF << 3 = 0xF8; 5 columns at 4 bits leave 4 bits and
                // the mask 0xF0.
                const int keep = (s.width * s.bits) % 8;
                const uint8_t mask = uint8_t(0xFF << (8 - keep));
                ASSERT_EQ(row[i] & mask, want & mask) << "row " << r << " byte " << i;
            } else {
                ASSERT_EQ(row[i], want) << "row " << r << " byte " << i;
            }
        }
    }
}

struct KindCase {
    const char* name;
    int headerSize;
    int bits;
    int width;
    std::vector<uint32_t> table;
    int kind;
};

TEST(ImageFromPackedDIB, LayoutOfEachKind)
{
    std::vector<uint32_t> pal16;
    // One multiplication steps all three channels without a carry between them: entry 15 is
    // 0xF0E12D.
    for (uint32_t i = 0; i < 16; ++i)
        pal16.push_back(i * 0x100F03);
    std::vector<uint32_t> pal256 = GreyRamp();
    // A single coloured entry in the ramp is enough to change the expected kind from grey to
    // paletted.
    pal256[7] = 0x123456;
    // In each case the row's pixels end before its four-byte boundary, so a reader that confused
    // the pixel bytes with the row step would fail from row 1 on. For example, 5 columns at 24
    // bits are 15 bytes in a 16-byte row.
    const KindCase cases[] = {
        {"1 bit", 40, 1, 13, {0x000000, 0xFFFFFF}, WA_KIND_BW},
        {"4 bits", 40, 4, 5, pal16, WA_KIND_PAL4},
        {"8 bits grey", 40, 8, 7, GreyRamp(), WA_KIND_GRAY},
        {"8 bits paletted", 40, 8, 7, pal256, WA_KIND_PAL8},
        {"24 bits", 40, 24, 5, {}, WA_KIND_TRUE},
        {"core 4 bits", 12, 4, 9, pal16, WA_KIND_PAL4},
        {"core 24 bits", 12, 24, 3, {}, WA_KIND_TRUE},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        DibSpec s;
        s.headerSize = c.headerSize;
        s.bits = c.bits;
        s.width = c.width;
        s.height = 5;
        s.table = c.table;
        WAPtr image = ReadBlock(MakeDib(s, Pattern));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->m_nKind, c.kind);
        EXPECT_EQ(image->m_nWidth, c.width);
        EXPECT_EQ(image->m_nHeight, 5);
        EXPECT_EQ(image->m_nRefCount, 1);
        ExpectRowsAsStored(image.get(), s);
        if (c.kind == WA_KIND_PAL4 || c.kind == WA_KIND_PAL8) {
            PALETTEENTRY pal[256] = {};
            image->GetPaletteEntries(0, int(c.table.size()), pal);
            for (size_t i = 0; i < c.table.size(); ++i) {
                // The table holds 0x00RRGGBB while RGB() packs red lowest, so both sides go
                // through the macro before they are compared.
                ASSERT_EQ(RGB(pal[i].peRed, pal[i].peGreen, pal[i].peBlue),
                          RGB(c.table[i] >> 16, (c.table[i] >> 8) & 0xFF, c.table[i] & 0xFF)) << i;
            }
        }
        // The 12-byte header has no resolution fields. The image then gets 300 dpi, unlike the 72
        // dpi expected for a 40-byte header whose fields are zero.
        if (c.headerSize == 12) {
            EXPECT_EQ(image->m_dwDPI, WAPackDPI(300, 300));
        }
    }
}

TEST(ImageFromPackedDIB, ResolutionFromPixelsPerMetre)
{
    // Dots per inch are pixels per metre times 0.0254, rounded: 11811 gives 299.9994, so 300, and
    // 39 gives 0.99, so 1. A value of 19 gives 0.48, which rounds to 0 and counts as unusable,
    // like zero or a negative number. One unusable axis sends both to 72, even when the other is
    // good.
    struct Case {
        int xPpm, yPpm, xDpi, yDpi;
    } cases[] = {
        {0, 0, 72, 72}, {3780, 3780, 96, 96}, {11811, 3780, 300, 96}, {3780, 0, 72, 72}, {-5, 3780, 72, 72},
        {39, 39, 1, 1}, {19, 3780, 72, 72},
    };
    for (const Case& c : cases) {
        DibSpec s;
        s.bits = 24;
        s.xPpm = c.xPpm;
        s.yPpm = c.yPpm;
        WAPtr image = ReadBlock(MakeDib(s, Pattern));
        ASSERT_TRUE(image);
        EXPECT_EQ(WADPIX(image->m_dwDPI), c.xDpi) << c.xPpm << "," << c.yPpm;
        EXPECT_EQ(WADPIY(image->m_dwDPI), c.yDpi) << c.xPpm << "," << c.yPpm;
    }
}

TEST(ImageFromPackedDIB, OneBitTableOrder)
{
    DibSpec s;
    s.bits = 1;
    // 20 columns fill two bytes and the high half of a third, so the last byte is compared under
    // the mask 0xF0.
    s.width = 20;
    s.table = {0x000000, 0xFFFFFF};
    WAPtr darkFirst = ReadBlock(MakeDib(s, Pattern));
    ASSERT_TRUE(darkFirst);
    ExpectRowsAsStored(darkFirst.get(), s);
    // White listed first: index 0 is white, so the bits read inverted and the picture stays.
    s.table = {0xFFFFFF, 0x000000};
    WAPtr lightFirst = ReadBlock(MakeDib(s, Pattern));
    ASSERT_TRUE(lightFirst);
    // The first byte of row 0 is stored as 5 and must arrive as 0xFA.
    ExpectRowsAsStored(lightFirst.get(), s, true);
    // A coloured pair: the lighter of the two decides.
    s.table = {0x00FF00, 0x000080};
    WAPtr coloured = ReadBlock(MakeDib(s, Pattern));
    ASSERT_TRUE(coloured);
    // Green 0x00FF00 at index 0 is lighter than dark blue 0x000080 at index 1, so this table is
    // treated like the white-first one.
    ExpectRowsAsStored(coloured.get(), s, true);
}

TEST(ImageFromPackedDIB, ShortColourTableFromColoursUsed)
{
    // 8 bits with only 4 colours stored: the rows follow the 4 entries.
    DibSpec s;
    s.bits = 8;
    s.width = 6;
    // The rows begin at 40 + 4 * 4 = 56. A reader that assumed 256 entries would look for them at
    // 1064, far past the end of this 80-byte block.
    s.clrUsed = 4;
    s.table = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
    WAPtr image = ReadBlock(MakeDib(s, Pattern));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->m_nKind, WA_KIND_PAL8);
    ExpectRowsAsStored(image.get(), s);
    PALETTEENTRY pal[4] = {};
    image->GetPaletteEntries(0, 4, pal);
    EXPECT_EQ(pal[2].peRed, 0x70);
    EXPECT_EQ(pal[2].peGreen, 0x80);
    EXPECT_EQ(pal[2].peBlue, 0x90);
    // The same through the truecolor expansion: the pixel value 5 of row 0 byte 0 is entry 5
    // (black, beyond the stored table), and a pixel of value 2 takes entry 2.
    DibSpec t = s;
    // Every byte of every row is 2, so the first expanded pixel must be entry 2, 0x708090.
    auto twos = [](int, int) { return uint8_t(2); };
    WAPtr expanded = ReadBlock(MakeDib(t, twos), TRUE);
    ASSERT_TRUE(expanded);
    EXPECT_EQ(expanded->m_nKind, WA_KIND_TRUE);
    const BYTE* row = expanded->RowBits(0);
    // Truecolor rows hold blue, green and red in that order, the reverse of how the table constant
    // reads.
    EXPECT_EQ(row[0], 0x90);
    EXPECT_EQ(row[1], 0x80);
    EXPECT_EQ(row[2], 0x70);
    // A 24-bit bitmap may carry an optimisation table before its rows.
    DibSpec u;
    u.bits = 24;
    // Two entries move the rows from offset 40 to 48. Without that skip, row 0 would start with
    // 0x11 instead of Pattern's 5.
    u.clrUsed = 2;
    u.table = {0x111111, 0x222222};
    WAPtr withTable = ReadBlock(MakeDib(u, Pattern));
    ASSERT_TRUE(withTable);
    ExpectRowsAsStored(withTable.get(), u);
}

TEST(ImageFromPackedDIB, DamagedAndUnsupportedBlocksGiveNull)
{
    DibSpec good;
    good.bits = 8;
    good.width = 16;
    good.height = 8;
    good.table = GreyRamp();
    const std::vector<uint8_t> full = MakeDib(good, Pattern);
    // The unchanged block must be readable first; otherwise the refusals below would prove nothing
    // about the single change each case makes.
    ASSERT_TRUE(ReadBlock(full));

    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> make;
        // How many bytes of the block to pass on; 0 means all of them.
        size_t size;
    };
    // The returned lambda runs later, in the loop over the cases, so it copies the change and the
    // good spec. A reference to the parameter would dangle once this call returns.
    auto with = [&](std::function<void(DibSpec&)> change) {
        return [=] {
            DibSpec s = good;
            change(s);
            return MakeDib(s, Pattern);
        };
    };
    // The full block is 40 + 1024 + 128 = 1192 bytes: 1176 lacks one row and 140 leaves room for
    // 25 of the 256 entries. Height -8 still gets 8 rows and 17 colours still get 17 entries, so
    // those two are refused for the field itself and not for missing bytes.
    const Case cases[] = {
        {"last row missing", [&] { return full; }, full.size() - DibStride(16, 8)},
        {"table cut short", [&] { return full; }, 40 + 100},
        {"header only", [&] { return full; }, 40},
        {"half a header", [&] { return full; }, 20},
        {"top-down", with([](DibSpec& s) { s.height = -8; }), 0},
        {"16 bits", with([](DibSpec& s) { s.bits = 16; s.table.clear(); }), 0},
        {"32 bits", with([](DibSpec& s) { s.bits = 32; s.table.clear(); }), 0},
        {"run-length", with([](DibSpec& s) { s.compression = 1; }), 0},
        {"zero width", with([](DibSpec& s) { s.width = 0; }), 0},
        {"zero height", with([](DibSpec& s) { s.height = 0; }), 0},
        {"more colours than bits", with([](DibSpec& s) { s.bits = 4; s.clrUsed = 17; s.table.resize(17); }), 0},
        {"unknown header size", [&] {
             std::vector<uint8_t> b = full;
             // The size field is little-endian, so changing its low byte alone turns 40 into 107
             // while the rest of the block stays as it was.
             b[0] = 108 - 1;
             return b;
         }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = c.make();
        EXPECT_FALSE(ReadBlock(bytes, FALSE, c.size));
        // Asking for truecolor must not open a way around the checks of the plain read.
        EXPECT_FALSE(ReadBlock(bytes, TRUE, c.size));
    }
    EXPECT_EQ(ImageFromDIBHandle(nullptr, FALSE), nullptr);
    EXPECT_EQ(ImageFromPackedDIB(nullptr, FALSE), nullptr);
}

TEST(ImageFromPackedDIB, GreyRampAndOneEntryChanged)
{
    DibSpec s;
    s.table = GreyRamp();
    WAPtr grey = ReadBlock(MakeDib(s, Pattern));
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->m_nKind, WA_KIND_GRAY);
    // Entry 200 was 0xC8C8C8; a blue value one higher is enough to lose the grey kind.
    s.table[200] = 0xC8C8C9;
    WAPtr paletted = ReadBlock(MakeDib(s, Pattern));
    ASSERT_TRUE(paletted);
    EXPECT_EQ(paletted->m_nKind, WA_KIND_PAL8);
    PALETTEENTRY e = {};
    paletted->GetPaletteEntries(200, 1, &e);
    EXPECT_EQ(e.peBlue, 0xC9);
}

// An image of every kind written by ImageToPackedDIB reads back pixel for pixel.
TEST(ImageToPackedDIB, OwnBitmapsReadBackUnchanged)
{
    // Entry 0 is pure green, so the 8-bit table is no grey ramp and a PAL8 image must not come
    // back as grey. The casts wrap: red of entry 40 is 280 - 256 = 24.
    PALETTEENTRY pal[256];
    for (int i = 0; i < 256; ++i)
        pal[i] = {BYTE(i * 7), BYTE(255 - i), BYTE(i * 3), 0};
    for (int kind : {WA_KIND_BW, WA_KIND_PAL4, WA_KIND_PAL8, WA_KIND_GRAY, WA_KIND_TRUE}) {
        SCOPED_TRACE(kind);
        // Black-and-white and grey images are made without a palette, so the writer has to supply
        // a table from which the reader finds the same kind again.
        WAPtr image(NewImageWithPalette(kind, 21, 9, kind == WA_KIND_BW || kind == WA_KIND_GRAY ? nullptr : pal));
        ASSERT_TRUE(image);
        // Different values for the two axes reveal a swap, and both must survive the trip through
        // pixels per metre.
        image->m_dwDPI = WAPackDPI(300, 150);
        // 21 columns at 1 bit take 3 bytes with 3 spare bits. Pattern fills those bits too and the
        // memcmp below includes them, so the last byte must survive whole.
        const size_t rowBytes = (size_t(21) * WABitsOfKind(kind) + 7) / 8;
        for (int r = 0; r < 9; ++r)
            for (size_t i = 0; i < rowBytes; ++i)
                image->RowBits(r)[i] = Pattern(r, int(i));
        RECT all = {0, 0, 21, 9};
        HGLOBAL dib = ImageToPackedDIB(image.get(), &all);
        ASSERT_NE(dib, nullptr);
        WAPtr back(ImageFromDIBHandle(dib, FALSE));
        GlobalFree(dib);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->m_nKind, kind);
        EXPECT_EQ(back->m_nWidth, 21);
        EXPECT_EQ(back->m_dwDPI, WAPackDPI(300, 150));
        for (int r = 0; r < 9; ++r)
            ASSERT_EQ(memcmp(back->RowBits(r), image->RowBits(r), rowBytes), 0) << "row " << r;
        if (kind == WA_KIND_PAL4 || kind == WA_KIND_PAL8) {
            PALETTEENTRY got[256];
            const int n = kind == WA_KIND_PAL4 ? 16 : 256;
            back->GetPaletteEntries(0, n, got);
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE(got[i].peRed == pal[i].peRed && got[i].peGreen == pal[i].peGreen &&
                            got[i].peBlue == pal[i].peBlue) << i;
        }
    }
}

TEST(ImageToPackedDIB, RectangleStartsAtTheByteOfTheLeftPixel)
{
    WAPtr bw(NewImageWithPalette(WA_KIND_BW, 40, 10, nullptr));
    ASSERT_TRUE(bw);
    // Right and bottom are exclusive: the rectangle covers 17 columns and 5 rows.
    RECT r = {13, 2, 30, 7};
    HGLOBAL dib = ImageToPackedDIB(bw.get(), &r);
    ASSERT_NE(dib, nullptr);
    const BITMAPINFOHEADER* h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
    EXPECT_EQ(h->biWidth, 30 - 8);   // from column 8, the first pixel of the byte holding 13
    EXPECT_EQ(h->biHeight, 5);
    EXPECT_EQ(h->biClrUsed, 2u);
    // Adding 127, half of 254, makes the division round to the nearest value: 300 dpi gives
    // 3000127 / 254 = 11811.
    EXPECT_EQ(h->biXPelsPerMeter, LONG((WADPIX(bw->m_dwDPI) * 10000 + 127) / 254));
    GlobalUnlock(dib);
    GlobalFree(dib);
    WAPtr grey(NewImageWithPalette(WA_KIND_GRAY, 40, 10, nullptr));
    dib = ImageToPackedDIB(grey.get(), &r);
    h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
    // At 8 bits each column has its own byte, so no columns are added on the left: 30 - 13 = 17.
    EXPECT_EQ(h->biWidth, 17);
    const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(h + 1);
    EXPECT_EQ(table[77].rgbRed, 77);
    GlobalUnlock(dib);
    GlobalFree(dib);
    // Left equals right, so there are no columns although there are four rows.
    RECT empty = {5, 5, 5, 9};
    EXPECT_EQ(ImageToPackedDIB(grey.get(), &empty), nullptr);
}

TEST(CopyPackedDIB, CopiesWholeBlocksAndRefusesDamagedOnes)
{
    DibSpec s;
    s.bits = 4;
    s.width = 9;
    s.table.assign(16, 0x336699);
    const std::vector<uint8_t> bytes = MakeDib(s, Pattern);
    HGLOBAL h = ToGlobal(bytes);
    HGLOBAL copy = CopyPackedDIB(h);
    ASSERT_NE(copy, nullptr);
    // GlobalSize may report more than was asked for, so only the lower bound can be checked.
    EXPECT_GE(GlobalSize(copy), bytes.size());
    EXPECT_EQ(memcmp(GlobalLock(copy), bytes.data(), bytes.size()), 0);
    GlobalUnlock(copy);
    GlobalFree(copy);
    GlobalFree(h);
    // Leaves 119 of 128 bytes. Cutting one byte more than the 8-byte row keeps the block short
    // even if its size is rounded up to a multiple of 8.
    h = ToGlobal(bytes, bytes.size() - DibStride(9, 4) - 1);
    EXPECT_EQ(CopyPackedDIB(h), nullptr);
    GlobalFree(h);
    EXPECT_EQ(CopyPackedDIB(nullptr), nullptr);
}

// The sample at column x of a stored row, read here bit by bit.
int StoredSample(const uint8_t* row, int bits, int x)
{
    if (bits == 24)
        return row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
    // The leftmost pixel sits in the highest bits. Column 13 at 1 bit is byte 1 shifted right by 8
    // - 1 - 5 = 2; at 4 bits it is bit 52, the low half of byte 6, with no shift.
    const int bit = x * bits;
    return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
}

// The exact writer against the byte table, every kind from an odd column (13), read back.
TEST(ImageToPackedDIBExact, EveryKindStartsAtTheLeftPixelAndReadsBack)
{
    PALETTEENTRY pal[256];
    for (int i = 0; i < 256; ++i)
        pal[i] = {BYTE(255 - i), BYTE(i * 5), BYTE(i), 0};
    // The colours field is the expected table length. Grey is written with a full table of 256
    // entries, truecolor with none.
    const struct {
        int kind, bits;
        DWORD colours;
    } kinds[] = {{WA_KIND_BW, 1, 2}, {WA_KIND_PAL4, 4, 16}, {WA_KIND_PAL8, 8, 256}, {WA_KIND_GRAY, 8, 256},
                 {WA_KIND_TRUE, 24, 0}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        WAPtr image(NewImageWithPalette(k.kind, 37, 6, k.kind == WA_KIND_BW || k.kind == WA_KIND_GRAY ? nullptr : pal));
        ASSERT_TRUE(image);
        image->m_dwDPI = WAPackDPI(300, 150);
        // Whole rows are filled, also right of column 30, so pixels copied from beyond the
        // rectangle would show in the padding check.
        for (int r = 0; r < 6; ++r)
            for (int i = 0; i < image->m_nBytesPerRow; ++i)
                image->RowBits(r)[i] = Pattern(r, i);
        // One of the 6 rows is left over at each end, so stored row r is image row 1 + r whichever
        // end the rectangle counts from. A different top or bottom would need that offset worked
        // out anew.
        const RECT rect = {13, 1, 30, 5};
        HGLOBAL dib = ImageToPackedDIBExact(image.get(), &rect);
        ASSERT_NE(dib, nullptr);
        const auto* p = static_cast<const uint8_t*>(GlobalLock(dib));
        BITMAPINFOHEADER h;
        memcpy(&h, p, sizeof h);
        // 17 columns take 4, 12, 20 and 52 bytes a row at 1, 4, 8 and 24 bits.
        const size_t stride = DibStride(17, k.bits);
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, 17);
        EXPECT_EQ(h.biHeight, 4);
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biBitCount, k.bits);
        EXPECT_EQ(h.biCompression, DWORD(BI_RGB));
        EXPECT_EQ(h.biSizeImage, DWORD(4 * stride));
        EXPECT_EQ(h.biXPelsPerMeter, 11811);   // 300 dpi
        EXPECT_EQ(h.biYPelsPerMeter, 5906);    // 150 dpi, rounded
        EXPECT_EQ(h.biClrUsed, k.colours);
        EXPECT_EQ(h.biClrImportant, k.colours);
        EXPECT_GE(GlobalSize(dib), 40 + 4 * k.colours + 4 * stride);
        const uint8_t* table = p + 40;
        if (k.kind == WA_KIND_GRAY) {
            EXPECT_TRUE(table[4 * 200] == 200 && table[4 * 200 + 1] == 200 && table[4 * 200 + 2] == 200);
        }
        if (k.kind == WA_KIND_PAL8) {
            // The stored order is blue, green, red, unlike PALETTEENTRY. Entry 9 has red 246,
            // green 45 and blue 9, so a swap of any two shows.
            EXPECT_TRUE(table[4 * 9] == pal[9].peBlue && table[4 * 9 + 1] == pal[9].peGreen &&
                        table[4 * 9 + 2] == pal[9].peRed);
        }
        // The rows start at offset 48 for 2 colours, 104 for 16, 1064 for 256 and 40 without a
        // table.
        const uint8_t* rows = table + 4 * k.colours;
        // The zero check covers columns 17 to 31 at 1 bit and 17 to 23 at 4 bits; padding at 8 and
        // 24 bits is not compared.
        for (int r = 0; r < 4; ++r) {
            for (int x = 0; x < 17; ++x)
                ASSERT_EQ(StoredSample(rows + r * stride, k.bits, x), StoredSample(image->RowBits(1 + r), k.bits, 13 + x))
                    << "row " << r << " column " << x;
            // Nothing of the image beyond the rectangle: the rest of the row is zero.
            for (int x = 17; k.bits < 8 && x < int(stride * 8 / k.bits); ++x)
                ASSERT_EQ(StoredSample(rows + r * stride, k.bits, x), 0) << "padding " << x;
        }
        // The pointers p, table and rows are not used after this; what follows works from the
        // handle.
        GlobalUnlock(dib);
        WAPtr back(ImageFromDIBHandle(dib, FALSE));
        GlobalFree(dib);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->m_nKind, k.kind);
        EXPECT_EQ(back->m_nWidth, 17);
        EXPECT_EQ(back->m_nHeight, 4);
        EXPECT_EQ(back->m_dwDPI, WAPackDPI(300, 150));
        for (int r = 0; r < 4; ++r)
            for (int x = 0; x < 17; ++x)
                ASSERT_EQ(StoredSample(back->RowBits(r), k.bits, x), StoredSample(image->RowBits(1 + r), k.bits, 13 + x))
                    << "read back row " << r << " column " << x;
    }
}

}  // namespace
