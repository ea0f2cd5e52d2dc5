// Pixel access to one image: row pointers counted bottom-up and single pixels.
#define QDWA_BUILD
#include "qdwa.h"

#include "storage.h"

#include "pixel/view.h"

// Gives checked access to an image's rows and pixels through a bits pointer and sizes copied at
// construction, so the image's storage must stay alive while the accessor is used. A bad row makes
// GetAccessToRow throw, whereas GetPixel and SetPixel return 0.
WAPIX::WAPIX(WA* image, int mode)
{
    if (!image || (mode != 0 && mode != 1))
        throw WAError("no image or unknown access mode");
    m_pImage = image;
    m_nMode = mode;
    m_nKind = image->m_nKind;
    m_nWidth = image->m_nWidth;
    m_nHeight = image->m_nHeight;
    m_nBytesPerRow = image->m_nBytesPerRow;
    m_pBits = image->RowBits(0);
}

WAPIX::~WAPIX() = default;

void* WAPIX::operator new(size_t size)
{
    return qdwa::AllocObject(size);
}

void WAPIX::operator delete(void* p)
{
    qdwa::FreeObject(p);
}

BYTE* WAPIX::GetAccessToRow(int row)
{
    if (!m_pBits || row < 0 || row >= m_nHeight)
        throw WAError("row outside the image");
    return m_pBits + size_t(row) * size_t(m_nBytesPerRow);
}

int WAPIX::GetPixel(int x, int row, BYTE* a, BYTE* b, BYTE* c)
{
    if (!m_pBits || x < 0 || x >= m_nWidth || row < 0 || row >= m_nHeight)
        return 0;
    const uint32_t v = pixel::GetPixel(m_nKind, m_pBits + size_t(row) * size_t(m_nBytesPerRow), x);
    // The value is split from its low byte up, the order in which SetPixel packs it; each output
    // may be null.
    const BYTE va = BYTE(v), vb = BYTE(v >> 8), vc = BYTE(v >> 16);
    if (a)
        *a = va;
    if (b)
        *b = vb;
    if (c)
        *c = vc;
    return 1;
}

int WAPIX::SetPixel(int x, int row, BYTE a, BYTE b, BYTE c)
{
    // Writing single pixels needs mode 1.
    if (m_nMode != 1 || !m_pBits || x < 0 || x >= m_nWidth || row < 0 || row >= m_nHeight)
        return 0;
    // Kinds other than true colour take their value from a alone; b and c are ignored.
    pixel::SetPixel(m_nKind, m_pBits + size_t(row) * size_t(m_nBytesPerRow), x,
                    m_nKind == WA_KIND_TRUE ? uint32_t(a) | uint32_t(b) << 8 | uint32_t(c) << 16 : uint32_t(a));
    return 1;
}
