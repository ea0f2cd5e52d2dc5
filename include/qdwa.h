// The image library (Qdwa.dll): the reference-counted image WA, its description WAINFO
// and the pixel accessor WAPIX. Every image passed between the programs and libraries of
// the suite is a WA of this library.
#pragma once

#include <windows.h>

#include <cstddef>
#include <new>
#include <stdexcept>

#ifdef QDWA_BUILD
#define QDWA_API __declspec(dllexport)
#else
#define QDWA_API __declspec(dllimport)
#endif

// Image kinds: single bits, so a set of accepted kinds is their sum (0x1f = all five).
enum : int {
    WA_KIND_BW = 1,      // 1 bit per pixel, black and white
    WA_KIND_PAL4 = 2,    // 4-bit paletted
    WA_KIND_PAL8 = 4,    // 8-bit paletted
    WA_KIND_GRAY = 8,    // 8-bit grey (carries a grey ramp palette)
    WA_KIND_TRUE = 16,   // 24-bit, blue-green-red
    WA_KIND_ALL = 0x1f,
};

// Resolution packed in one 32-bit value: x dots per inch low, y high.
inline DWORD WAPackDPI(int x, int y) { return DWORD(x & 0xFFFF) | (DWORD(y & 0xFFFF) << 16); }
inline int WADPIX(DWORD dpi) { return int(dpi & 0xFFFF); }
inline int WADPIY(DWORD dpi) { return int(dpi >> 16); }

// Thrown by a failing constructor or row access; callers catch everything and treat it
// as "no image" / "missing row".
class WAError : public std::runtime_error {
public:
    explicit WAError(const char* what) : std::runtime_error(what) {}
};

struct WAINFO {
    int nKind;
    int nWidth;
    int nHeight;
    int nBytesPerRow;
    int nBitsPerPixel;
    int nPaletteEntries;
};

// Storage of every WA: taken before a constructor, given back after the destructor or
// after a constructor that throws (the compiler pairs them through the class).
class QDWA_API Qdwa_nd {
public:
    static void* operator new(size_t size);
    static void operator delete(void* p);
};

class QDWA_API WA : public Qdwa_nd {
public:
    // Public fields, read and written directly by the library's users, in this order.
    int m_nRefCount;
    int m_nKind;
    int m_nWidth;
    int m_nHeight;
    int m_nBitsPerPixel;
    int m_nBytesPerRow;
    DWORD m_dwDPI;          // x dots per inch low 16 bits, y high 16 bits
    int m_nPaletteEntries;

    // palette768: 256 red, 256 green, 256 blue values, or null (a default palette).
    WA(int kind, int width, int height, const BYTE* palette768);
    WA(int kind, int width, int height, const PALETTEENTRY* palette);
    WA(const WA& source);
    ~WA();
    WA& operator=(const WA&) = delete;

    void AddRef() { ++m_nRefCount; }
    // Drops one reference; the last one destroys the image and frees its storage.
    void Release();

    int GetInfo(WAINFO* info) const;
    int GetPaletteEntries(int first, int count, PALETTEENTRY* entries) const;
    int SetPaletteEntries(int first, int count, const PALETTEENTRY* entries);
    int GetW() const { return m_nWidth; }
    int GetH() const { return m_nHeight; }
    DWORD GetDPI() const { return m_dwDPI; }
    DWORD SetDPI(DWORD dpi);

    // Copies a block between two images of one kind. Mode 12 copies the block as it is;
    // mode 0 also converts between kinds where the destination's kind differs.
    static int Copy(WA* dest, POINT destOrigin, const WA* source, POINT sourceOrigin,
                    int width, int height, int mode);

    // Row bytes, rows counted bottom-up (row 0 is the lowest row of the picture).
    BYTE* RowBits(int row) const;
    const PALETTEENTRY* Palette() const { return m_pPalette; }

private:
    void Allocate(int kind, int width, int height);

    BYTE* m_pBits;
    PALETTEENTRY* m_pPalette;   // 256 entries
    size_t m_cbBits;
    DWORD m_dwFlags;
    void* m_pReserved[8];
};

// Read (mode 0) or write (mode 1) access to one image.
class QDWA_API WAPIX {
public:
    WAPIX(WA* image, int mode);
    ~WAPIX();
    WAPIX(const WAPIX&) = delete;
    WAPIX& operator=(const WAPIX&) = delete;
    static void* operator new(size_t size);
    static void operator delete(void* p);

    // Pointer to one row, rows counted bottom-up; throws WAError for a row outside.
    BYTE* GetAccessToRow(int row);
    // Kind 16: a = red, b = green, c = blue; other kinds: the index or grey level in a.
    int GetPixel(int x, int row, BYTE* a, BYTE* b, BYTE* c);
    int SetPixel(int x, int row, BYTE a, BYTE b, BYTE c);

private:
    WA* m_pImage;
    int m_nMode;
    int m_nKind;
    int m_nWidth;
    int m_nHeight;
    int m_nBytesPerRow;
    BYTE* m_pBits;
};

#if defined(__i386__)
static_assert(sizeof(WA) == 80, "WA storage is 80 bytes");
static_assert(sizeof(WAPIX) == 28, "WAPIX is 28 bytes");
static_assert(sizeof(WAINFO) == 24, "WAINFO is 24 bytes");
#endif
