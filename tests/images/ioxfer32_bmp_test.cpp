// BMP variants other programs write and ioxfer32 itself never does: core and OS/2 headers,
// short palettes, top-down rows, RLE4 and RLE8 (runs past the row end too), 16-bit and
// 32-bit pixels with and without bit fields and alpha. Each file is
// built byte by byte here with the colours it must give.
#include <gtest/gtest.h>

#include "image_fixtures.h"
#include "ioxfer32.h"
#include "qdtest.h"

#include <vector>

using namespace fixtures;
using Bytes = std::vector<uint8_t>;

namespace {

void Put16(Bytes& b, uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
void Put32(Bytes& b, uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); }

// File header, then an info header of `hdrSize` (12 = core) and what follows.
Bytes Bmp(int hdrSize, int w, int h, int bpp, uint32_t compression, const Bytes& palette, const Bytes& masks,
          const Bytes& pixels)
{
    Bytes b{'B', 'M'};
    uint32_t off = uint32_t(14 + hdrSize + masks.size() + palette.size());
    Put32(b, off + uint32_t(pixels.size()));
    Put32(b, 0);
    Put32(b, off);
    Put32(b, uint32_t(hdrSize));
    if (hdrSize == 12) {
        Put16(b, uint32_t(w));
        Put16(b, uint32_t(h));
        Put16(b, 1);
        Put16(b, uint32_t(bpp));
    } else {
        // The fields of an info header; a shorter (OS/2 2.x) header keeps those that fit.
        Put32(b, uint32_t(w));
        Put32(b, uint32_t(h));
        Put16(b, 1);
        Put16(b, uint32_t(bpp));
        Put32(b, compression);
        Put32(b, uint32_t(pixels.size()));
        Put32(b, 3780);  // 96 dpi
        Put32(b, 3780);
        Put32(b, 0);
        Put32(b, 0);
        b.resize(size_t(14 + hdrSize), 0);
    }
    b.insert(b.end(), masks.begin(), masks.end());
    b.insert(b.end(), palette.begin(), palette.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// Palette entries blue, green, red (and a zero for info headers).
Bytes Pal(const std::vector<unsigned>& rgb, bool core)
{
    Bytes p;
    for (unsigned c : rgb) {
        p.push_back(uint8_t(c)), p.push_back(uint8_t(c >> 8)), p.push_back(uint8_t(c >> 16));
        if (!core)
            p.push_back(0);
    }
    return p;
}

struct Case {
    const char* name;
    Bytes file;
    int kind;
    std::vector<unsigned> topDown;  // expected colours, rows from the top
    bool dpi = true;                // the header holds the resolution (96 dpi)
};

// A version-5 header's bit-field masks, red, green, blue, alpha.
Bytes WithMasks(Bytes b, uint32_t r, uint32_t g, uint32_t bl, uint32_t a)
{
    const uint32_t m[4] = {r, g, bl, a};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            b[14 + 40 + i * 4 + k] = uint8_t(m[i] >> (8 * k));
    return b;
}

}  // namespace

TEST(Ioxfer32Bmp, VariantsOfOtherWritersLoadWithTheirColours)
{
    const unsigned R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF, K = 0x000000;
    std::vector<unsigned> pal16(16, K);
    pal16[1] = R, pal16[2] = G, pal16[3] = B, pal16[15] = W;
    std::vector<unsigned> pal256(256, K);
    pal256[1] = R, pal256[2] = G, pal256[3] = B, pal256[200] = W;
    // Blue-green-red-alpha: red opaque, green half, blue clear, black a quarter; over white
    // (c x a + 255 x (255 - a)) / 255 rounded.
    const Bytes bgra = {0, 0, 255, 255, 0, 255, 0, 128, 255, 0, 0, 0, 0, 0, 0, 64};
    const std::vector<unsigned> overWhite = {R, 0x7FFF7F, W, 0xBFBFBF};
    Case cases[] = {
        // 4-bit core header: bottom row first, each row padded to 4 bytes.
        {"core 4-bit", Bmp(12, 4, 2, 4, 0, Pal(pal16, true), {}, {0x12, 0x3F, 0, 0, 0xF3, 0x21, 0, 0}), WA_KIND_PAL4,
         {W, B, G, R, R, G, B, W}, false},
        // OS/2 1.x: an 8-bit file whose palette holds only the 4 colours it uses.
        {"core 8-bit, short palette", Bmp(12, 4, 2, 8, 0, Pal({K, R, G, B}, true), {}, {3, 2, 1, 0, 0, 1, 2, 3}),
         WA_KIND_PAL8, {K, R, G, B, B, G, R, K}, false},
        // OS/2 2.x with its 16-byte header: size, width, height, planes and bit count only.
        {"OS/2 16-byte header", Bmp(16, 4, 2, 4, 0, Pal(pal16, false), {}, {0x12, 0x3F, 0, 0, 0xF3, 0x21, 0, 0}),
         WA_KIND_PAL4, {W, B, G, R, R, G, B, W}, false},
        // Runs past the row's end are cut there; the rest of that row is dropped too.
        {"rle8 runs past the row", Bmp(40, 4, 2, 8, 1, Pal(pal256, false), {},
                                       {6, 1, 2, 2, 0, 0, 0, 6, 2, 3, 2, 3, 2, 3, 0, 0, 0, 1}),
         WA_KIND_PAL8, {G, B, G, B, R, R, R, R}},
        {"rle4 run past the row", Bmp(40, 4, 2, 4, 2, Pal(pal16, false), {}, {12, 0x12, 0, 0, 4, 0x3F, 0, 1}),
         WA_KIND_PAL4, {B, W, B, W, R, G, R, G}},
        // 32 bits with alpha, laid over white as PNG files with alpha are.
        {"32-bit with alpha", Bmp(40, 4, 1, 32, 0, {}, {}, bgra), WA_KIND_TRUE, overWhite},
        {"32-bit v5 alpha mask", WithMasks(Bmp(124, 4, 1, 32, 3, {}, {}, bgra), 0xFF0000, 0xFF00, 0xFF, 0xFF000000u),
         WA_KIND_TRUE, overWhite},
        // The fourth byte all 0: no alpha, as most writers of 32-bit files mean it.
        {"32-bit fourth byte 0", Bmp(40, 4, 1, 32, 0, {}, {}, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0}),
         WA_KIND_TRUE, {R, G, B, W}},
        // Negative height: rows from the top.
        {"top-down 24-bit", [] {
             Bytes px = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255,   // R G B W
                         0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};         // K B G R
             return Bmp(40, 4, -2, 24, 0, {}, {}, px);
         }(), WA_KIND_TRUE, {R, G, B, W, K, B, G, R}},
        // RLE8: an absolute run, end of line; then a delta past two pixels and a run.
        {"rle8", Bmp(40, 4, 2, 8, 1, Pal(pal256, false), {}, {0, 4, 1, 1, 3, 200, 0, 0, 0, 2, 2, 0, 2, 200, 0, 1}),
         WA_KIND_PAL8, {K, K, W, W, R, R, B, W}},
        // RLE4: a run alternates its two colours; then an absolute run.
        {"rle4", Bmp(40, 4, 2, 4, 2, Pal(pal16, false), {}, {4, 0x12, 0, 0, 0, 4, 0x3F, 0x21, 0, 0, 0, 1}),
         WA_KIND_PAL4, {B, W, G, R, R, G, R, G}},
        // RLE4 runs that start at an odd column: the run's colours keep their order.
        {"rle4 run from an odd column", Bmp(40, 4, 1, 4, 2, Pal(pal16, false), {}, {1, 0xF0, 3, 0x12, 0, 1}),
         WA_KIND_PAL4, {W, R, G, R}},
        {"rle4 absolute run from an odd column",
         Bmp(40, 4, 1, 4, 2, Pal(pal16, false), {}, {1, 0xF0, 0, 3, 0x12, 0x30, 0, 1}), WA_KIND_PAL4, {W, R, G, B}},
        // 16 bits 5-5-5 without masks.
        {"16-bit 555", Bmp(40, 4, 2, 16, 0, {}, {},
                           {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F, 0x00, 0x7C, 0x00, 0x7C, 0x00, 0x7C, 0x00, 0x7C}),
         WA_KIND_TRUE, {R, R, R, R, R, G, B, W}},
        // 16 bits 5-6-5 through bit fields after a 40-byte header.
        {"16-bit 565 bit fields", [] {
             Bytes masks;
             Put32(masks, 0xF800), Put32(masks, 0x07E0), Put32(masks, 0x001F);
             return Bmp(40, 4, 2, 16, 3, {}, masks,
                        {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0});
         }(), WA_KIND_TRUE, {K, K, K, K, R, G, B, W}},
        // 32 bits in a version-5 header with its masks inside the header.
        {"32-bit v5 bit fields",  // red in the low byte
         WithMasks(Bmp(124, 4, 1, 32, 3, {}, {}, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0}), 0xFF,
                   0xFF00, 0xFF0000, 0),
         WA_KIND_TRUE, {B, G, R, W}},
        // 8-bit file with a grey ramp: a grey image.
        {"8-bit grey ramp", [] {
             std::vector<unsigned> ramp;
             for (unsigned i = 0; i < 256; ++i)
                 ramp.push_back(i * 0x010101);
             return Bmp(40, 4, 1, 8, 0, Pal(ramp, false), {}, {0, 85, 170, 255});
         }(), WA_KIND_GRAY, {0, 0x555555, 0xAAAAAA, W}},
    };
    qdtest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.file("v.bmp");
        ASSERT_TRUE(qdtest::WriteFileBytes(path, c.file));
        char block[256] = {};
        WAPtr wa(LoadImageFile(nullptr, path.c_str(), block, nullptr, 0xffff, nullptr, nullptr, FALSE));
        ASSERT_TRUE(wa);
        EXPECT_EQ(wa->m_nKind, c.kind);
        int w = wa->m_nWidth, h = wa->m_nHeight;
        ASSERT_EQ(size_t(w * h), c.topDown.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(ColorAt(wa.get(), x, h - 1 - y), c.topDown[size_t(y * w + x)]) << x << "," << y;
        if (c.dpi) {
            EXPECT_EQ(wa->GetDPI(), WAPackDPI(96, 96));
        }
    }
}
