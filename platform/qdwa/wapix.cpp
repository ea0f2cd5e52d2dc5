// Pixel access to one image: row pointers counted bottom-up and single pixels.
#define QDWA_BUILD
#include "qdwa.h"

#include "storage.h"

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
    const BYTE* p = m_pBits + size_t(row) * size_t(m_nBytesPerRow);
    BYTE va = 0, vb = 0, vc = 0;
    switch (m_nKind) {
    case WA_KIND_TRUE:
        p += size_t(x) * 3;
        va = p[2];
        vb = p[1];
        vc = p[0];
        break;
    case WA_KIND_BW:
        va = BYTE((p[x >> 3] >> (7 - (x & 7))) & 1);
        break;
    case WA_KIND_PAL4:
        va = BYTE((x & 1) ? p[x >> 1] & 0x0F : p[x >> 1] >> 4);
        break;
    default:
        va = p[x];
        break;
    }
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
    if (m_nMode != 1 || !m_pBits || x < 0 || x >= m_nWidth || row < 0 || row >= m_nHeight)
        return 0;
    BYTE* p = m_pBits + size_t(row) * size_t(m_nBytesPerRow);
    switch (m_nKind) {
    case WA_KIND_TRUE:
        p += size_t(x) * 3;
        p[0] = c;
        p[1] = b;
        p[2] = a;
        break;
    case WA_KIND_BW: {
        BYTE bit = BYTE(0x80 >> (x & 7));
        p[x >> 3] = BYTE((a & 1) ? p[x >> 3] | bit : p[x >> 3] & ~bit);
        break;
    }
    case WA_KIND_PAL4:
        p[x >> 1] = BYTE((x & 1) ? (p[x >> 1] & 0xF0) | (a & 0x0F) : (p[x >> 1] & 0x0F) | (a << 4));
        break;
    default:
        p[x] = a;
        break;
    }
    return 1;
}
