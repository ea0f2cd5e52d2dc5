// The image object WA and the accessor WAPIX across the five kinds.
#include <gtest/gtest.h>

#include "qdwa.h"
#include "win/image_ref.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// One row of expectations that the tests loop over: a kind, its bits per pixel and its number of
// palette entries. Truecolor has 0 entries, so palette code must cope with a count of none.
struct KindCase {
    int kind, bpp, entries;
};
const KindCase kKinds[] = {
    {WA_KIND_BW, 1, 2}, {WA_KIND_PAL4, 4, 16}, {WA_KIND_PAL8, 8, 256}, {WA_KIND_GRAY, 8, 256}, {WA_KIND_TRUE, 24, 0},
};

using WAPtr = win::ImageRef;

// A pixel value that fits the kind, different per position.
void PatternPixel(int kind, int x, int y, BYTE v[3])
{
    // The steps 7 and 13 are odd, so direct neighbours in a row or column differ even after the
    // cut to one bit: (0,0) gives 5, (1,0) gives 12, which are 1 and 0 in one bit and 5 and 12 in
    // four. A copy that is off by one column or one row therefore shows.
    int n = x * 7 + y * 13 + 5;
    switch (kind) {
    case WA_KIND_BW: v[0] = BYTE(n & 1); break;
    case WA_KIND_PAL4: v[0] = BYTE(n & 15); break;
    default: v[0] = BYTE(n); break;
    }
    // The second and third values count for truecolor alone. The other kinds get zeros because
    // GetPixel is expected to report zeros there, and the round trip compares all three.
    v[1] = BYTE(n * 3);
    v[2] = BYTE(n * 5);
    if (kind != WA_KIND_TRUE)
        v[1] = v[2] = 0;
}

// Writes the pattern through an accessor opened with 1, since one opened with 0 refuses SetPixel.
// A failed ASSERT here leaves only this function, so the calling test goes on with a partly filled
// image.
void Fill(WA* wa)
{
    WAPIX px(wa, 1);
    for (int y = 0; y < wa->m_nHeight; ++y)
        for (int x = 0; x < wa->m_nWidth; ++x) {
            BYTE v[3];
            PatternPixel(wa->m_nKind, x, y, v);
            ASSERT_TRUE(px.SetPixel(x, y, v[0], v[1], v[2]));
        }
}

}  // namespace

TEST(Qdwa, FieldsAndPaddingOfEveryKind)
{
    for (const KindCase& k : kKinds) {
        // The widths lie on both sides of byte and row boundaries. At one bit per pixel 8 fills a
        // byte, 9 starts the next, and 33 is the first width that needs a second group of four
        // bytes.
        for (int w : {1, 3, 7, 8, 9, 33}) {
            SCOPED_TRACE("kind " + std::to_string(k.kind) + " width " + std::to_string(w));
            // The cast picks the constructor that takes a byte palette. A plain nullptr would fit
            // the PALETTEENTRY overload equally well and not compile.
            WAPtr wa(new WA(k.kind, w, 5, static_cast<const BYTE*>(nullptr)));
            // The count is still 1 once the holder has the image, so the holder takes over the
            // first reference and does not add one.
            EXPECT_EQ(wa->m_nRefCount, 1);
            EXPECT_EQ(wa->m_nKind, k.kind);
            EXPECT_EQ(wa->m_nWidth, w);
            EXPECT_EQ(wa->m_nHeight, 5);
            EXPECT_EQ(wa->m_nBitsPerPixel, k.bpp);
            // Rows are rounded up to whole groups of 32 bits. Width 7 in truecolor is 168 bits,
            // (168 + 31) / 32 = 6 groups, so 24 bytes of which 3 are padding; width 33 in one bit
            // takes 8 bytes.
            EXPECT_EQ(wa->m_nBytesPerRow, (w * k.bpp + 31) / 32 * 4);
            EXPECT_EQ(wa->m_nPaletteEntries, k.entries);
            WAINFO info{};
            ASSERT_NE(wa->GetInfo(&info), 0);
            EXPECT_EQ(info.nKind, k.kind);
            EXPECT_EQ(info.nWidth, w);
            EXPECT_EQ(info.nHeight, 5);
            EXPECT_EQ(info.nBytesPerRow, wa->m_nBytesPerRow);
            EXPECT_EQ(wa->GetW(), w);
            EXPECT_EQ(wa->GetH(), 5);
            // A new image is zero everywhere, padding included.
            for (int r = 0; r < 5; ++r)
                for (int i = 0; i < wa->m_nBytesPerRow; ++i)
                    ASSERT_EQ(wa->RowBits(r)[i], 0);
        }
    }
}

TEST(Qdwa, FieldOffsetsAsReadByCallers)
{
    WAPtr wa(new WA(WA_KIND_TRUE, 2, 2, static_cast<const BYTE*>(nullptr)));
    const char* base = reinterpret_cast<const char*>(wa.get());
    // Distance in bytes from the start of the object. The offsets are fixed numbers because
    // callers read the fields by position, so adding, removing or reordering a field breaks them
    // even if everything here still compiles.
    auto at = [&](const void* field) { return static_cast<const char*>(field) - base; };
    // The count at offset 0 also means that nothing comes before it, such as the table pointer a
    // virtual function would bring.
    EXPECT_EQ(at(&wa->m_nRefCount), 0);
    EXPECT_EQ(at(&wa->m_nKind), 4);
    EXPECT_EQ(at(&wa->m_nWidth), 8);
    EXPECT_EQ(at(&wa->m_nHeight), 12);
    EXPECT_EQ(at(&wa->m_nBitsPerPixel), 16);
    EXPECT_EQ(at(&wa->m_nBytesPerRow), 20);
    EXPECT_EQ(at(&wa->m_dwDPI), 24);
    EXPECT_EQ(at(&wa->m_nPaletteEntries), 28);
}

TEST(Qdwa, BadSizesAndKindsThrowAcrossTheModule)
{
    struct Bad {
        int kind, w, h;
    } cases[] = {
        {3, 10, 10}, {0, 10, 10}, {32, 10, 10}, {WA_KIND_TRUE, 0, 10}, {WA_KIND_TRUE, 10, 0},
        {WA_KIND_TRUE, -5, 10}, {WA_KIND_TRUE, 65536, 1}, {WA_KIND_TRUE, 1, 65536},
        // Each side allowed, the block over the limit (and over 32 bits when multiplied).
        {WA_KIND_TRUE, 65535, 65535}, {WA_KIND_PAL8, 40000, 40000},
    };
    for (const Bad& b : cases) {
        SCOPED_TRACE(std::to_string(b.kind) + " " + std::to_string(b.w) + "x" + std::to_string(b.h));
        // The size check and both constructors have to agree on every case, so that a caller can
        // ask first and rely on the answer.
        EXPECT_FALSE(WASizeAllowed(b.kind, b.w, b.h));
        // When a constructor throws, the language frees the memory that new had obtained, so these
        // expressions need no delete.
        EXPECT_THROW(new WA(b.kind, b.w, b.h, static_cast<const BYTE*>(nullptr)), WAError);
        EXPECT_THROW(new WA(b.kind, b.w, b.h, static_cast<const PALETTEENTRY*>(nullptr)), std::exception);
    }
    // The limit is on the bytes of the block and not on the sides. At one bit a row of 65535
    // pixels takes 8192 bytes, about 537 million in all, while the same sides in truecolor need
    // nearly 12.9 thousand million.
    EXPECT_TRUE(WASizeAllowed(WA_KIND_BW, 65535, 65535));
}

TEST(Qdwa, DefaultPalettes)
{
    PALETTEENTRY pal[256];
    WAPtr bw(new WA(WA_KIND_BW, 4, 4, static_cast<const BYTE*>(nullptr)));
    // Asking for 256 entries is allowed for a smaller palette: the return value says how many were
    // filled, here 2, and only those may be read from pal.
    ASSERT_EQ(bw->GetPaletteEntries(0, 256, pal), 2);
    EXPECT_EQ(pal[0].peRed + pal[0].peGreen + pal[0].peBlue, 0);
    // Each channel is at most 255, so a sum of 765 is possible for pure white only, just as a sum
    // of 0 means black.
    EXPECT_EQ(pal[1].peRed + pal[1].peGreen + pal[1].peBlue, 765);
    WAPtr grey(new WA(WA_KIND_GRAY, 4, 4, static_cast<const BYTE*>(nullptr)));
    ASSERT_EQ(grey->GetPaletteEntries(0, 256, pal), 256);
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(pal[i].peRed == i && pal[i].peGreen == i && pal[i].peBlue == i) << i;
    WAPtr p4(new WA(WA_KIND_PAL4, 4, 4, static_cast<const BYTE*>(nullptr)));
    ASSERT_EQ(p4->GetPaletteEntries(0, 16, pal), 16);
    // The last default colour being white matters to the mode 0 copy test below, which expects
    // grey 255 from it.
    EXPECT_EQ(pal[15].peRed + pal[15].peGreen + pal[15].peBlue, 765);
}

TEST(Qdwa, PlanarAndEntryPalettesAndGreyStaysARamp)
{
    // Three planes of 256 bytes: all reds, then all greens, then all blues. The planes stay 256
    // apart for small palettes too: green of entry 1 is planar[257], which is 0, whereas planes
    // packed 16 apart would give planar[17], which is 238.
    BYTE planar[768];
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i) {
        planar[i] = BYTE(255 - i);
        planar[256 + i] = BYTE(i / 2);
        planar[512 + i] = BYTE(i ^ 0x55);
        entries[i] = PALETTEENTRY{BYTE(255 - i), BYTE(i / 2), BYTE(i ^ 0x55), 0};
    }
    for (const KindCase& k : kKinds) {
        if (k.kind == WA_KIND_TRUE)
            continue;
        SCOPED_TRACE(k.kind);
        WAPtr a(new WA(k.kind, 3, 3, planar));
        WAPtr b(new WA(k.kind, 3, 3, entries));
        PALETTEENTRY pa[256] = {}, pb[256] = {};
        ASSERT_EQ(a->GetPaletteEntries(0, 256, pa), k.entries);
        ASSERT_EQ(b->GetPaletteEntries(0, 256, pb), k.entries);
        for (int i = 0; i < k.entries; ++i) {
            // A grey image ignores the palette it is given. Entry 10 was supplied with red 245 and
            // must still read 10.
            if (k.kind == WA_KIND_GRAY) {
                ASSERT_EQ(pa[i].peRed, i);
                ASSERT_EQ(pb[i].peBlue, i);
            } else {
                ASSERT_EQ(pa[i].peRed, entries[i].peRed);
                ASSERT_EQ(pa[i].peGreen, entries[i].peGreen);
                ASSERT_EQ(pa[i].peBlue, entries[i].peBlue);
                // Only red, green and blue are compared; the fourth byte holds the flags and is
                // left out.
                ASSERT_EQ(memcmp(&pa[i], &pb[i], 3), 0);
            }
        }
    }
}

TEST(Qdwa, PaletteAccessIsClampedToTheRealCount)
{
    WAPtr wa(new WA(WA_KIND_PAL4, 2, 2, static_cast<const BYTE*>(nullptr)));
    PALETTEENTRY sentinel[32];
    memset(sentinel, 0xAB, sizeof sentinel);
    struct Case {
        // The range is cut at the end only: from 10 there are 16 - 10 = 6 entries left. A negative
        // start yields nothing at all, so {-1, 4} is not trimmed to the three entries that do
        // exist.
        int first, count, expect;
    } cases[] = {{0, 16, 16}, {0, 256, 16}, {10, 100, 6}, {15, 1, 1}, {16, 1, 0}, {-1, 4, 0}, {0, 0, 0}, {0, -3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "," + std::to_string(c.count));
        PALETTEENTRY out[32];
        memset(out, 0xAB, sizeof out);
        EXPECT_EQ(wa->GetPaletteEntries(c.first, c.count, out), c.expect);
        // Nothing written past what was copied.
        EXPECT_EQ(memcmp(out + c.expect, sentinel, sizeof(PALETTEENTRY) * (32 - c.expect)), 0);
        // Writing has to report the same clamped count as reading.
        EXPECT_EQ(wa->SetPaletteEntries(c.first, c.count, sentinel), c.expect);
    }
    WAPtr tc(new WA(WA_KIND_TRUE, 2, 2, static_cast<const BYTE*>(nullptr)));
    PALETTEENTRY out[4];
    EXPECT_EQ(tc->GetPaletteEntries(0, 4, out), 0);
}

TEST(Qdwa, ReferenceCountingDestroysOnTheLastRelease)
{
    // A bare pointer, because the test drives the count itself and a holder would release the
    // image a second time.
    WA* wa = new WA(WA_KIND_TRUE, 4, 4, static_cast<const BYTE*>(nullptr));
    wa->AddRef();
    EXPECT_EQ(wa->m_nRefCount, 2);
    // This leaves one reference, so the object may still be read on the next line. After the last
    // release it may not be touched.
    wa->Release();
    EXPECT_EQ(wa->m_nRefCount, 1);
    // A holder that counts down itself and deletes, as callers in other modules do.
    if (--wa->m_nRefCount == 0)
        delete wa;
}

TEST(Qdwa, DpiAndCopyConstructor)
{
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.kind);
        WAPtr wa(new WA(k.kind, 13, 7, static_cast<const BYTE*>(nullptr)));
        // SetDPI returns the value it replaces: 0 for a new image, then the 300 by 150 stored
        // here.
        EXPECT_EQ(wa->SetDPI(WAPackDPI(300, 150)), 0u);
        EXPECT_EQ(wa->SetDPI(WAPackDPI(72, 96)), WAPackDPI(300, 150));
        EXPECT_EQ(WADPIX(wa->GetDPI()), 72);
        EXPECT_EQ(WADPIY(wa->GetDPI()), 96);
        Fill(wa.get());
        // Entry 1 exists even in a two-colour palette, and changing it makes the palette differ
        // from the default. Otherwise a copy that merely rebuilt the default palette would pass.
        // Grey is left out since its ramp is fixed.
        if (k.kind != WA_KIND_TRUE && k.kind != WA_KIND_GRAY) {
            PALETTEENTRY e{1, 2, 3, 0};
            wa->SetPaletteEntries(1, 1, &e);
        }
        WAPtr copy(new WA(*wa));
        EXPECT_EQ(copy->m_nRefCount, 1);
        EXPECT_EQ(copy->GetDPI(), wa->GetDPI());
        EXPECT_EQ(copy->m_nPaletteEntries, wa->m_nPaletteEntries);
        for (int r = 0; r < 7; ++r)
            ASSERT_EQ(memcmp(copy->RowBits(r), wa->RowBits(r), size_t(wa->m_nBytesPerRow)), 0);
        // Equal contents at different addresses: the copy owns its own pixels, and either image
        // can be changed or destroyed without the other.
        EXPECT_NE(copy->RowBits(0), wa->RowBits(0));
        PALETTEENTRY a[256], b[256];
        int n = wa->GetPaletteEntries(0, 256, a);
        ASSERT_EQ(copy->GetPaletteEntries(0, 256, b), n);
        EXPECT_EQ(memcmp(a, b, sizeof(PALETTEENTRY) * size_t(n)), 0);
    }
}

TEST(Qdwa, AccessorPixelsRoundTripAndRowsCountBottomUp)
{
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.kind);
        WAPtr wa(new WA(k.kind, 11, 6, static_cast<const BYTE*>(nullptr)));
        Fill(wa.get());
        WAPIX rd(wa.get(), 0);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 11; ++x) {
                // The odd starting values show that GetPixel writes all three outputs, also for
                // the kinds where two of them must become 0.
                BYTE v[3], a = 0xEE, b = 0xEE, c = 0xEE;
                PatternPixel(k.kind, x, y, v);
                ASSERT_TRUE(rd.GetPixel(x, y, &a, &b, &c));
                ASSERT_EQ(a, v[0]) << x << "," << y;
                ASSERT_EQ(b, v[1]);
                ASSERT_EQ(c, v[2]);
            }
        EXPECT_EQ(rd.GetAccessToRow(0), wa->RowBits(0));
        // Row numbers follow memory order, each row m_nBytesPerRow after the one before.
        EXPECT_EQ(rd.GetAccessToRow(5), wa->RowBits(0) + 5 * wa->m_nBytesPerRow);
        // Row access throws outside 0 to 5, whereas GetPixel and SetPixel answer false. Callers
        // who loop over rows must keep to the range themselves or catch.
        EXPECT_THROW(rd.GetAccessToRow(6), WAError);
        EXPECT_THROW(rd.GetAccessToRow(-1), std::exception);
        BYTE a;
        EXPECT_FALSE(rd.GetPixel(11, 0, &a, &a, &a));
        EXPECT_FALSE(rd.GetPixel(0, -1, &a, &a, &a));
        // A read accessor does not write.
        EXPECT_FALSE(rd.SetPixel(0, 0, 1, 1, 1));
        WAPIX wr(wa.get(), 1);
        EXPECT_FALSE(wr.SetPixel(-1, 0, 1, 1, 1));
        EXPECT_FALSE(wr.SetPixel(0, 6, 1, 1, 1));
    }
}

TEST(Qdwa, TruecolorBytesAreBlueGreenRed)
{
    WAPtr wa(new WA(WA_KIND_TRUE, 2, 1, static_cast<const BYTE*>(nullptr)));
    WAPIX px(wa.get(), 1);
    px.SetPixel(1, 0, 10, 20, 30);
    const BYTE* row = px.GetAccessToRow(0);
    // Pixel 1 starts at byte 1 * 3 = 3. The arguments go in as red, green, blue and lie in memory
    // reversed.
    EXPECT_EQ(row[3], 30);
    EXPECT_EQ(row[4], 20);
    EXPECT_EQ(row[5], 10);
}

TEST(Qdwa, AccessorInPlaceInAGlobalBlock)
{
    WAPtr wa(new WA(WA_KIND_PAL8, 4, 4, static_cast<const BYTE*>(nullptr)));
    // With GMEM_FIXED the handle is itself the address of the block, so the accessor can be built
    // in it without locking.
    HGLOBAL h = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(WAPIX));
    ASSERT_NE(h, nullptr);
    WAPIX* px = new (static_cast<void*>(h)) WAPIX(wa.get(), 1);
    EXPECT_TRUE(px->SetPixel(3, 3, 77, 0, 0));
    // GlobalFree knows nothing of C++ objects, so the destructor has to be called by hand, and
    // before the memory goes.
    px->~WAPIX();
    GlobalFree(h);
    EXPECT_EQ(wa->RowBits(3)[3], 77);
    WAPIX* heap = new WAPIX(wa.get(), 0);
    EXPECT_EQ(heap->GetAccessToRow(3)[3], 77);
    delete heap;
    EXPECT_THROW(WAPIX(nullptr, 0), WAError);
    EXPECT_THROW(WAPIX(wa.get(), 2), WAError);
}

TEST(Qdwa, CopyMode12IsAPlainClippedBlockCopy)
{
    // Offsets chosen to hit unaligned bit positions of the 1- and 4-bit kinds.
    struct Case {
        // The target corner d, the source corner s, and the size before clipping. With {-3, -2}
        // the source start moves along, so target (0, 0) gets source (3, 2). With {7, 4} and {11,
        // 3} the source leaves 9 columns and the target 4 rows of the 100 by 100 asked for.
        POINT d, s;
        int w, h;
    } cases[] = {
        {{0, 0}, {0, 0}, 20, 9}, {{3, 1}, {5, 2}, 9, 4}, {{1, 0}, {0, 0}, 20, 9},
        {{-3, -2}, {0, 0}, 10, 10}, {{7, 4}, {11, 3}, 100, 100}, {{8, 0}, {16, 0}, 4, 9},
    };
    for (const KindCase& k : kKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE("kind " + std::to_string(k.kind) + " d " + std::to_string(c.d.x) + "," + std::to_string(c.d.y));
            WAPtr src(new WA(k.kind, 20, 9, static_cast<const BYTE*>(nullptr)));
            WAPtr dst(new WA(k.kind, 17, 8, static_cast<const BYTE*>(nullptr)));
            Fill(src.get());
            ASSERT_NE(WA::Copy(dst.get(), c.d, src.get(), c.s, c.w, c.h, 12), 0);
            WAPIX rs(src.get(), 0), rdst(dst.get(), 0);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 17; ++x) {
                    // Works back from a target pixel to its source: with d (3, 1) and s (5, 2),
                    // target (4, 2) comes from source (6, 3).
                    int sx = x - c.d.x + c.s.x, sy = y - c.d.y + c.s.y;
                    bool inside = x >= c.d.x && y >= c.d.y && x < c.d.x + c.w && y < c.d.y + c.h &&
                                  sx >= 0 && sy >= 0 && sx < 20 && sy < 9;
                    // The expected values start at 0 because the target was new and zero, so
                    // anything written outside the clipped block is caught.
                    BYTE a = 0, b = 0, cc = 0, ea = 0, eb = 0, ec = 0;
                    rdst.GetPixel(x, y, &a, &b, &cc);
                    if (inside)
                        rs.GetPixel(sx, sy, &ea, &eb, &ec);
                    ASSERT_TRUE(a == ea && b == eb && cc == ec) << "at " << x << "," << y;
                }
        }
    }
}

TEST(Qdwa, CopyRefusals)
{
    WAPtr a(new WA(WA_KIND_TRUE, 4, 4, static_cast<const BYTE*>(nullptr)));
    WAPtr b(new WA(WA_KIND_PAL8, 4, 4, static_cast<const BYTE*>(nullptr)));
    // Copy answers 0 both for a refused call and for one where clipping leaves nothing, so a
    // caller cannot tell these apart by the result.
    POINT o{0, 0}, away{10, 10};
    EXPECT_EQ(WA::Copy(b.get(), o, a.get(), o, 4, 4, 12), 0);   // kinds differ
    EXPECT_EQ(WA::Copy(a.get(), away, a.get(), o, 4, 4, 12), 0); // clipped away
    EXPECT_EQ(WA::Copy(nullptr, o, a.get(), o, 4, 4, 12), 0);
    EXPECT_EQ(WA::Copy(a.get(), o, a.get(), o, 0, 4, 12), 0);
    EXPECT_EQ(WA::Copy(a.get(), o, a.get(), o, 4, 4, 5), 0);
}

TEST(Qdwa, CopyWithinOneImageOverlapping)
{
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.kind);
        WAPtr wa(new WA(k.kind, 16, 8, static_cast<const BYTE*>(nullptr)));
        Fill(wa.get());
        // The expected pixels must come from a copy taken beforehand, as the source area is
        // overwritten by the call itself.
        WAPtr before(new WA(*wa));
        // Shifting down and right by one is the hard direction: a plain top-down copy would write
        // row 1 from row 0 and then use the changed row 1 as the source of row 2.
        ASSERT_NE(WA::Copy(wa.get(), POINT{1, 1}, wa.get(), POINT{0, 0}, 15, 7, 12), 0);
        WAPIX r(wa.get(), 0), o(before.get(), 0);
        for (int y = 1; y < 8; ++y)
            for (int x = 1; x < 16; ++x) {
                BYTE a, b, c, ea, eb, ec;
                r.GetPixel(x, y, &a, &b, &c);
                o.GetPixel(x - 1, y - 1, &ea, &eb, &ec);
                ASSERT_TRUE(a == ea && b == eb && c == ec) << x << "," << y;
            }
    }
}

TEST(Qdwa, CopyMode0ConvertsBetweenKinds)
{
    // A truecolor source of exact palette colours lands on their indices, grey gets the
    // luminance, and the way back restores the colours.
    WAPtr src(new WA(WA_KIND_TRUE, 16, 1, static_cast<const BYTE*>(nullptr)));
    WAPtr pal(new WA(WA_KIND_PAL4, 16, 1, static_cast<const BYTE*>(nullptr)));
    PALETTEENTRY p[16];
    ASSERT_EQ(pal->GetPaletteEntries(0, 16, p), 16);
    {
        WAPIX w(src.get(), 1);
        // The colours are laid out backwards so that index and position differ: pixel 0 has colour
        // 15. A conversion that returned the position in place of the colour's index would fail.
        for (int i = 0; i < 16; ++i)
            w.SetPixel(i, 0, p[15 - i].peRed, p[15 - i].peGreen, p[15 - i].peBlue);
    }
    ASSERT_NE(WA::Copy(pal.get(), POINT{0, 0}, src.get(), POINT{0, 0}, 16, 1, 0), 0);
    WAPIX rp(pal.get(), 0);
    for (int i = 0; i < 16; ++i) {
        BYTE a, b, c;
        rp.GetPixel(i, 0, &a, &b, &c);
        EXPECT_EQ(a, 15 - i) << i;
    }
    WAPtr back(new WA(WA_KIND_TRUE, 16, 1, static_cast<const BYTE*>(nullptr)));
    ASSERT_NE(WA::Copy(back.get(), POINT{0, 0}, pal.get(), POINT{0, 0}, 16, 1, 0), 0);
    // 48 is the whole row, 16 pixels of 3 bytes, which needs no padding.
    EXPECT_EQ(memcmp(back->RowBits(0), src->RowBits(0), 48), 0);
    WAPtr grey(new WA(WA_KIND_GRAY, 16, 1, static_cast<const BYTE*>(nullptr)));
    ASSERT_NE(WA::Copy(grey.get(), POINT{0, 0}, src.get(), POINT{0, 0}, 16, 1, 0), 0);
    EXPECT_EQ(grey->RowBits(0)[0], 255);  // white
    EXPECT_EQ(grey->RowBits(0)[15], 0);   // black
    WAPtr bw(new WA(WA_KIND_BW, 16, 1, static_cast<const BYTE*>(nullptr)));
    ASSERT_NE(WA::Copy(bw.get(), POINT{0, 0}, grey.get(), POINT{0, 0}, 16, 1, 0), 0);
    // The leftmost pixel is the top bit of byte 0, and pixel 15 is the lowest bit of byte 1.
    EXPECT_EQ(bw->RowBits(0)[0] >> 7, 1);
    EXPECT_EQ(bw->RowBits(0)[1] & 1, 0);
}
