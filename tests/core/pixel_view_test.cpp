// The pixel core's row runs over all five kinds: unpacking and packing at any start
// column against a bit-by-bit reference, the bytes outside a written run left as they were,
// copies between rows of different phase, colour lookup, single pixels and the row driver.
#include <gtest/gtest.h>

#include "pixel/dib_layout.h"
#include "pixel/rows.h"
#include "pixel/view.h"

#include <vector>

namespace {

using pixel::ImageView;

const int kKinds[] = {pixel::kBW, pixel::kPal4, pixel::kPal8, pixel::kGrey, pixel::kTrue};

// The reference: pixel x of a row occupies bits x * bpp .. (x + 1) * bpp - 1 counted from
// the high bit of the first byte; a truecolor pixel is three bytes.
int RefSample(const std::vector<uint8_t>& row, int bpp, int x, int byteOfPixel = 0)
{
    if (bpp == 24)
        return row[size_t(x) * 3 + byteOfPixel];
    int v = 0;
    for (int b = 0; b < bpp; ++b) {
        const int bit = x * bpp + b;
        v = v << 1 | ((row[size_t(bit / 8)] >> (7 - bit % 8)) & 1);
    }
    return v;
}
bool RefBitInRun(int bpp, int x, int n, int bit) { return bit >= x * bpp && bit < (x + n) * bpp; }

// A sample of the kind that differs from its neighbours.
int Value(int kind, int i)
{
    const int v = i * 37 + 11;
    return kind == pixel::kBW ? (i * 5 + 1) % 3 == 0 : kind == pixel::kPal4 ? v & 15 : v & 255;
}

TEST(PixelRuns, HandCheckedRows)
{
    // Bit and nibble order: the leftmost pixel is the high bit / high nibble.
    const uint8_t bw[] = {0xB2, 0x80};   // 1011 0010 1
    uint8_t out[9] = {};
    pixel::UnpackRow(pixel::kBW, bw, 0, 9, out);
    const uint8_t wantBw[] = {1, 0, 1, 1, 0, 0, 1, 0, 1};
    EXPECT_EQ(0, memcmp(out, wantBw, 9));
    const uint8_t pal4[] = {0xAB, 0xCD, 0xE0};
    pixel::UnpackRow(pixel::kPal4, pal4, 1, 4, out);
    const uint8_t want4[] = {0xB, 0xC, 0xD, 0xE};
    EXPECT_EQ(0, memcmp(out, want4, 4));
    uint8_t row[2] = {0xFF, 0xFF};
    const uint8_t zeros[3] = {0, 0, 0};
    pixel::PackRow(pixel::kBW, zeros, 3, row, 6);   // clears bits 6, 7 of byte 0 and bit 0 of byte 1
    EXPECT_EQ(row[0], 0xFC);
    EXPECT_EQ(row[1], 0x7F);
}

// Unpack then pack over every kind, width, start column and run length against the
// reference; the rest of the row keeps its sentinel bits.
TEST(PixelRuns, PackAndUnpackEveryKindAndStartColumn)
{
    for (int kind : kKinds) {
        const int bpp = pixel::BitsOfKind(kind);
        for (int width : {1, 7, 9, 13, 33}) {
            const size_t bytes = pixel::RowBytes(kind, width);
            for (int x = 0; x < width; ++x) {
                for (int n : {1, 2, 3, 8, 9, width - x}) {
                    if (n < 1 || x + n > width)
                        continue;
                    SCOPED_TRACE(testing::Message() << "kind " << kind << " width " << width << " x " << x << " n " << n);
                    std::vector<uint8_t> row(bytes + 1, 0xA5), before;
                    before = row;
                    const int per = kind == pixel::kTrue ? 3 : 1;
                    std::vector<uint8_t> in(size_t(n) * per);
                    for (size_t i = 0; i < in.size(); ++i)
                        in[i] = uint8_t(Value(kind, int(i)));
                    pixel::PackRow(kind, in.data(), n, row.data(), x);
                    for (int i = 0; i < n; ++i)
                        for (int c = 0; c < per; ++c)
                            ASSERT_EQ(RefSample(row, bpp, x + i, c), in[size_t(i) * per + c]) << "pixel " << i;
                    for (int bit = 0; bit < int(row.size()) * 8; ++bit) {
                        if (!RefBitInRun(bpp, x, n, bit)) {
                            ASSERT_EQ((row[size_t(bit / 8)] >> (7 - bit % 8)) & 1, (before[size_t(bit / 8)] >> (7 - bit % 8)) & 1)
                                << "bit " << bit << " outside the run changed";
                        }
                    }
                    std::vector<uint8_t> back(in.size() + 1, 0x5A);
                    pixel::UnpackRow(kind, row.data(), x, n, back.data());
                    ASSERT_EQ(0, memcmp(back.data(), in.data(), in.size()));
                    ASSERT_EQ(back[in.size()], 0x5A) << "unpack wrote past its run";
                }
            }
        }
    }
}

// Copies between rows of every phase: the copied pixels arrive, nothing else changes.
TEST(PixelRuns, CopyRunAtAnyPhase)
{
    for (int kind : kKinds) {
        const int bpp = pixel::BitsOfKind(kind);
        const int width = 29;
        std::vector<uint8_t> src(pixel::RowBytes(kind, width));
        for (size_t i = 0; i < src.size(); ++i)
            src[i] = uint8_t(i * 73 + 19);
        for (int sx = 0; sx < 9; ++sx)
            for (int dx = 0; dx < 9; ++dx)
                for (int n : {0, 1, 5, 16, 19}) {
                    SCOPED_TRACE(testing::Message() << "kind " << kind << " from " << sx << " to " << dx << " n " << n);
                    std::vector<uint8_t> dst(src.size(), 0x3C), before = dst;
                    pixel::CopyRun(kind, dst.data(), dx, src.data(), sx, n);
                    for (int x = 0; x < width; ++x)
                        for (int c = 0; c < (bpp == 24 ? 3 : 1); ++c) {
                            const int want = x >= dx && x < dx + n ? RefSample(src, bpp, sx + x - dx, c)
                                                                   : RefSample(before, bpp, x, c);
                            ASSERT_EQ(RefSample(dst, bpp, x, c), want) << "pixel " << x;
                        }
                }
    }
}

TEST(PixelRuns, ColoursThroughThePalette)
{
    pixel::Rgb palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = pixel::Rgb{uint8_t(i), uint8_t(255 - i), uint8_t(i ^ 0x55)};
    const uint8_t pal4[] = {0x1F, 0x80};
    pixel::Rgb out[3];
    pixel::RowToRgb(pixel::kPal4, pal4, 1, 2, palette, out);
    EXPECT_EQ(out[0].r, 15);
    EXPECT_EQ(out[1].g, 255 - 8);
    const uint8_t bgr[] = {1, 2, 3, 4, 5, 6};
    pixel::RowToRgb(pixel::kTrue, bgr, 1, 1, palette, out);
    EXPECT_EQ(out[0].r, 6);
    EXPECT_EQ(out[0].b, 4);
    uint8_t back[3];
    pixel::RowToBgr(pixel::kBW, pal4, 3, 1, palette, back);   // bit 3 of 0x1F is 1
    EXPECT_EQ(back[2], 1);
    EXPECT_EQ(back[1], 254);

    // Colours into rows: grey by luminance, paletted through the index function.
    const pixel::Rgb in[2] = {{255, 0, 0}, {0, 0, 255}};
    uint8_t grey[2];
    pixel::RgbToRow(pixel::kGrey, in, 2, grey, 0, [](pixel::Rgb) { return 0; });
    EXPECT_EQ(grey[0], 76);
    EXPECT_EQ(grey[1], 28);
    uint8_t four[1] = {0xFF};
    pixel::RgbToRow(pixel::kPal4, in, 1, four, 1, [](pixel::Rgb c) { return c.r ? 3 : 9; });
    EXPECT_EQ(four[0], 0xF3);
}

TEST(PixelRuns, SinglePixels)
{
    uint8_t row[12] = {};
    pixel::SetPixel(pixel::kTrue, row, 2, 0x00332211u);   // red 0x11, green 0x22, blue 0x33
    EXPECT_EQ(row[6], 0x33);
    EXPECT_EQ(row[8], 0x11);
    EXPECT_EQ(pixel::GetPixel(pixel::kTrue, row, 2), 0x00332211u);
    uint8_t bw[2] = {};
    pixel::SetPixel(pixel::kBW, bw, 9, 1);
    EXPECT_EQ(bw[1], 0x40);
    EXPECT_EQ(pixel::GetPixel(pixel::kBW, bw, 9), 1u);
    EXPECT_EQ(pixel::GetPixel(pixel::kBW, bw, 8), 0u);
}

TEST(RowDriver, WalksTheClippedRectangleOfOneAndTwoViews)
{
    std::vector<uint8_t> a(pixel::RowBytes(pixel::kPal8, 5) * 4), b(a.size());
    ImageView va = pixel::PackedView(a.data(), pixel::kPal8, 5, 4);
    ImageView vb = pixel::PackedView(b.data(), pixel::kPal8, 5, 3);
    std::vector<int> seen;
    pixel::ForEachRow(va, pixel::Rect{-2, 2, 4, 9}, [&](uint8_t* row, int y, int x, int n) {
        EXPECT_EQ(row, va.Row(y));
        seen.insert(seen.end(), {y, x, n});
    });
    EXPECT_EQ(seen, (std::vector<int>{2, 0, 2, 3, 0, 2}));
    seen.clear();
    pixel::ForEachRow(va, vb, pixel::WholeRect(va), [&](uint8_t* ra, uint8_t* rb, int y, int x, int n) {
        EXPECT_EQ(ra, va.Row(y));
        EXPECT_EQ(rb, vb.Row(y));
        seen.insert(seen.end(), {y, x, n});
    });
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 5, 1, 0, 5, 2, 0, 5}));
    seen.clear();
    pixel::ForEachRow(va, pixel::Rect{5, 0, 3, 3}, [&](uint8_t*, int y, int, int) { seen.push_back(y); });
    EXPECT_TRUE(seen.empty()) << "a rectangle beside the image walks no row";
    // Top-down addressing of the same rows.
    EXPECT_EQ(va.TopRow(0), va.Row(3));
}

TEST(PackedDib, RowsStartPastHeaderMasksAndTable)
{
    // header size, bits, compression, colours used, where the rows start
    const struct {
        uint32_t header;
        uint16_t bits;
        uint32_t compression, used;
        size_t rows;
    } cases[] = {
        {40, 24, 0, 0, 40},            {40, 32, 0, 0, 40},           {40, 32, 3, 0, 52},
        {40, 16, 3, 0, 52},            {40, 32, 6, 0, 56},           {40, 8, 0, 0, 40 + 1024},
        {40, 4, 0, 3, 40 + 12},        {40, 1, 0, 0, 48},            {40, 24, 0, 2, 48},
        {108, 32, 3, 0, 108},          {124, 32, 3, 0, 124},         {124, 8, 0, 0, 124 + 1024},
        {12, 8, 0, 0, 12 + 768},       {12, 24, 0, 0, 12},
        {40, 8, 0, 0x7FFFFFFF, 2048},  // a table past the block: the block's end
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> block(2048, 0);
        auto put = [&](size_t at, uint32_t v, int n) {
            for (int i = 0; i < n; ++i)
                block[at + i] = uint8_t(v >> (8 * i));
        };
        put(0, c.header, 4);
        if (c.header == 12) {
            put(10, c.bits, 2);
        } else {
            put(14, c.bits, 2);
            put(16, c.compression, 4);
            put(32, c.used, 4);
        }
        EXPECT_EQ(c.rows, PackedDibRowsOffset(block.data(), block.size()))
            << c.header << " " << c.bits << " " << c.compression << " " << c.used;
    }
    EXPECT_EQ(0u, PackedDibRowsOffset(nullptr, 100));
    const uint8_t shortBlock[2] = {40, 0};
    EXPECT_EQ(0u, PackedDibRowsOffset(shortBlock, sizeof shortBlock));
    const uint8_t headerOnly[6] = {40, 0, 0, 0, 1, 0};
    EXPECT_EQ(6u, PackedDibRowsOffset(headerOnly, sizeof headerOnly));
}

}  // namespace
