// The image object WA: storage, construction, reference counting, palette, resolution and
// block copies between images.
#define QDWA_BUILD
#include "qdwa.h"

#include "storage.h"

#include "nearest.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Builds and owns an image's storage: zeroed pixel rows and a palette block of 256 entries,
// however few the kind uses. The constructors go through Allocate, which sets the sizes and a
// reference count of 1 for the creator, and then fill the palette; Release deletes the object with
// its last reference. Copy clips a block against both images, then either moves raw runs between
// equal kinds or converts row by row through colours to the destination's kind.
int EntriesOfKind(int kind)
{
    switch (kind) {
    case WA_KIND_BW: return 2;
    case WA_KIND_PAL4: return 16;
    case WA_KIND_PAL8:
    case WA_KIND_GRAY: return 256;
    default: return 0;
    }
}

void GreyRamp(PALETTEENTRY* pal)
{
    for (int i = 0; i < 256; ++i)
        pal[i] = PALETTEENTRY{BYTE(i), BYTE(i), BYTE(i), 0};
}

// Palettes of an image made without one: black and white; the sixteen standard display
// colours; a 6 x 6 x 6 colour cube followed by a grey ramp; grey.
void DefaultPalette(int kind, PALETTEENTRY* pal)
{
    static const BYTE k16[16][3] = {
        {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128},
        {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},
        {255, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    switch (kind) {
    case WA_KIND_BW:
        pal[0] = PALETTEENTRY{0, 0, 0, 0};
        pal[1] = PALETTEENTRY{255, 255, 255, 0};
        break;
    case WA_KIND_PAL4:
        for (int i = 0; i < 16; ++i)
            pal[i] = PALETTEENTRY{k16[i][0], k16[i][1], k16[i][2], 0};
        break;
    case WA_KIND_PAL8:
        // The index is red * 36 + green * 6 + blue with levels 0..5 in steps of 51. Entry 123 is
        // 3, 2, 3 and so becomes 153, 102, 153.
        for (int i = 0; i < 216; ++i)
            pal[i] = PALETTEENTRY{BYTE(i / 36 * 51), BYTE(i / 6 % 6 * 51), BYTE(i % 6 * 51), 0};
        for (int i = 216; i < 256; ++i) {
            // Forty greys from 0 at entry 216 to 255 at entry 255; the integer division makes
            // entry 217 a 6.
            BYTE v = BYTE((i - 216) * 255 / 39);
            pal[i] = PALETTEENTRY{v, v, v, 0};
        }
        break;
    case WA_KIND_GRAY:
        GreyRamp(pal);
        break;
    }
}

}  // namespace

void* Qdwa_nd::operator new(size_t size)
{
    return qdwa::AllocObject(size);
}

void Qdwa_nd::operator delete(void* p)
{
    qdwa::FreeObject(p);
}

// Sets every size from the kind and throws when the image cannot be made. The pointers are cleared
// first, so a failure leaves none of them undefined.
void WA::Allocate(int kind, int width, int height)
{
    m_pBits = nullptr;
    m_pPalette = nullptr;
    m_cbBits = 0;
    m_dwFlags = 0;
    memset(m_pReserved, 0, sizeof m_pReserved);
    if (!WASizeAllowed(kind, width, height))
        throw WAError(WABitsOfKind(kind) ? "image size outside the library's limits" : "unknown image kind");
    m_nRefCount = 1;
    m_nKind = kind;
    m_nWidth = width;
    m_nHeight = height;
    m_nBitsPerPixel = WABitsOfKind(kind);
    m_nBytesPerRow = int(WABytesPerRow(kind, width));
    m_dwDPI = 0;
    m_nPaletteEntries = EntriesOfKind(kind);
    m_cbBits = size_t(m_nBytesPerRow) * size_t(height);
    m_pBits = static_cast<BYTE*>(calloc(m_cbBits, 1));
    m_pPalette = static_cast<PALETTEENTRY*>(calloc(256, sizeof(PALETTEENTRY)));
    // A constructor that throws gets no destructor call, so whichever of the two blocks was
    // obtained must be freed here.
    if (!m_pBits || !m_pPalette) {
        free(m_pBits);
        free(m_pPalette);
        m_pBits = nullptr;
        m_pPalette = nullptr;
        throw WANoMemory("not enough memory for the image");
    }
}

WA::WA(int kind, int width, int height, const BYTE* palette768)
{
    Allocate(kind, width, height);
    // The 768 bytes are three planes: entry 5 takes red from byte 5, green from 261 and blue from
    // 517. Grey images ignore a supplied palette and keep their ramp, and a kind without palette
    // entries copies nothing.
    if (palette768 && kind != WA_KIND_GRAY) {
        for (int i = 0; i < m_nPaletteEntries; ++i)
            m_pPalette[i] = PALETTEENTRY{palette768[i], palette768[256 + i], palette768[512 + i], 0};
    } else {
        DefaultPalette(kind, m_pPalette);
    }
}

WA::WA(int kind, int width, int height, const PALETTEENTRY* palette)
{
    Allocate(kind, width, height);
    if (palette && kind != WA_KIND_GRAY) {
        for (int i = 0; i < m_nPaletteEntries; ++i)
            m_pPalette[i] = PALETTEENTRY{palette[i].peRed, palette[i].peGreen, palette[i].peBlue, 0};
    } else {
        DefaultPalette(kind, m_pPalette);
    }
}

WA::WA(const WA& source) : Qdwa_nd()
{
    // The copy starts with its own count of 1; resolution, pixels and the whole palette block are
    // taken over, while the flags and reserved fields stay at Allocate's zeros.
    Allocate(source.m_nKind, source.m_nWidth, source.m_nHeight);
    m_dwDPI = source.m_dwDPI;
    memcpy(m_pBits, source.m_pBits, m_cbBits);
    memcpy(m_pPalette, source.m_pPalette, 256 * sizeof(PALETTEENTRY));
}

WA::~WA()
{
    free(m_pBits);
    free(m_pPalette);
}

void WA::Release()
{
    // A count already at zero or below belongs to an image released once too often:
    // leave it rather than free the storage twice.
    if (m_nRefCount-- == 1)
        delete this;
}

int WA::GetInfo(WAINFO* info) const
{
    if (!info)
        return 0;
    info->nKind = m_nKind;
    info->nWidth = m_nWidth;
    info->nHeight = m_nHeight;
    info->nBytesPerRow = m_nBytesPerRow;
    info->nBitsPerPixel = m_nBitsPerPixel;
    info->nPaletteEntries = m_nPaletteEntries;
    return 1;
}

int WA::GetPaletteEntries(int first, int count, PALETTEENTRY* entries) const
{
    if (!entries || first < 0 || count <= 0 || first >= m_nPaletteEntries)
        return 0;
    // Cuts the run at the palette's end; the subtraction cannot overflow, as first + count could.
    // With 16 entries, first 10 and count 20 give 6, which is also the result.
    if (count > m_nPaletteEntries - first)
        count = m_nPaletteEntries - first;
    memcpy(entries, m_pPalette + first, size_t(count) * sizeof(PALETTEENTRY));
    return count;
}

int WA::SetPaletteEntries(int first, int count, const PALETTEENTRY* entries)
{
    // Kinds with no palette entries fail here for any first, so a true-colour image reports 0.
    if (!entries || first < 0 || count <= 0 || first >= m_nPaletteEntries)
        return 0;
    if (count > m_nPaletteEntries - first)
        count = m_nPaletteEntries - first;
    memcpy(m_pPalette + first, entries, size_t(count) * sizeof(PALETTEENTRY));
    return count;
}

DWORD WA::SetDPI(DWORD dpi)
{
    DWORD old = m_dwDPI;
    m_dwDPI = dpi;
    return old;
}

BYTE* WA::RowBits(int row) const
{
    if (row < 0 || row >= m_nHeight || !m_pBits)
        return nullptr;
    return m_pBits + size_t(row) * size_t(m_nBytesPerRow);
}

// Mode 12: the block as it is, between images of one kind. Mode 0: the same between
// images of one kind; between kinds each pixel becomes the destination's nearest colour
// (grey images take the luminance). The block is clipped to both images; the result is
// nonzero when at least one pixel was copied.
int WA::Copy(WA* dest, POINT destOrigin, const WA* source, POINT sourceOrigin, int width,
             int height, int mode)
{
    if (!dest || !source || width <= 0 || height <= 0 || (mode != 0 && mode != 12))
        return 0;
    if (mode == 12 && dest->m_nKind != source->m_nKind)
        return 0;
    long long sx = sourceOrigin.x, sy = sourceOrigin.y, dx = destOrigin.x, dy = destOrigin.y;
    long long w = width, h = height;
    // Moves a negative start to 0 and shifts the other image's start by the same amount, so pixels
    // stay paired: a = -3, b = 5, len = 10 become 0, 8 and 7. Each axis needs both calls, one per
    // image.
    auto clipLow = [&](long long& a, long long& b, long long& len) {
        if (a < 0) { b -= a; len += a; a = 0; }
    };
    clipLow(sx, dx, w);
    clipLow(dx, sx, w);
    clipLow(sy, dy, h);
    clipLow(dy, sy, h);
    // A start beyond the right or top edge makes the remainder zero or negative, which the next
    // test turns into a result of 0.
    w = std::min(w, std::min<long long>(source->m_nWidth - sx, dest->m_nWidth - dx));
    h = std::min(h, std::min<long long>(source->m_nHeight - sy, dest->m_nHeight - dy));
    if (w <= 0 || h <= 0)
        return 0;

    // Copying within one image: take the block out first so overlapping parts stay right.
    std::vector<BYTE> block;
    const BYTE* srcBase = source->m_pBits;
    size_t srcStride = size_t(source->m_nBytesPerRow);
    if (dest == source) {
        block.assign(source->m_pBits + size_t(sy) * srcStride,
                     source->m_pBits + size_t(sy + h) * srcStride);
        // The block begins at row sy, so the base is shifted back to let the loops below index it
        // by image row like the original storage.
        srcBase = block.data() - size_t(sy) * srcStride;
    }

    if (dest->m_nKind == source->m_nKind) {
        for (long long r = 0; r < h; ++r)
            pixel::CopyRun(source->m_nKind, dest->m_pBits + size_t(dy + r) * size_t(dest->m_nBytesPerRow), ptrdiff_t(dx),
                           srcBase + size_t(sy + r) * srcStride, ptrdiff_t(sx), int(w));
        return 1;
    }

    qdwa::Rgb srcPal[256], dstPal[256];
    for (int i = 0; i < 256; ++i) {
        srcPal[i] = qdwa::Rgb{source->m_pPalette[i].peRed, source->m_pPalette[i].peGreen,
                              source->m_pPalette[i].peBlue};
        dstPal[i] = qdwa::Rgb{dest->m_pPalette[i].peRed, dest->m_pPalette[i].peGreen,
                              dest->m_pPalette[i].peBlue};
    }
    std::unique_ptr<qdwa::NearestIndex> nearest;
    // Grey and true-colour destinations get no mapper. The search stops at the entries the kind
    // really has, so an index always fits the destination's pixels.
    if (dest->m_nKind != WA_KIND_GRAY && dest->m_nKind != WA_KIND_TRUE)
        nearest.reset(new qdwa::NearestIndex(dstPal, dest->m_nPaletteEntries));
    // One row of colours is reused for the whole block, and the mapper's remembered answers carry
    // over from row to row.
    std::vector<qdwa::Rgb> line(static_cast<size_t>(w));
    for (long long r = 0; r < h; ++r) {
        pixel::RowToRgb(source->m_nKind, srcBase + size_t(sy + r) * srcStride, ptrdiff_t(sx), int(w), srcPal,
                        line.data());
        pixel::RgbToRow(dest->m_nKind, line.data(), int(w), dest->m_pBits + size_t(dy + r) * size_t(dest->m_nBytesPerRow),
                        ptrdiff_t(dx), [&](pixel::Rgb c) { return (*nearest)(c); });
    }
    return 1;
}
