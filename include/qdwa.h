// The image library (Qdwa.dll): the reference-counted image WA, its description WAINFO
// and the pixel accessor WAPIX. Every image passed between the programs and libraries of
// the suite is a WA of this library.
#pragma once

#include <windows.h>

#include <cstddef>
#include <new>
#include <stdexcept>

// The library's .def file pins its exports, so building it needs no export attribute.
#ifdef QDWA_BUILD
#define QDWA_API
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

// The largest image the library makes: each side at most WA_MAX_SIDE pixels and the
// pixel block at most WA_MAX_BYTES bytes (checked before anything is allocated). Loaders
// use WASizeAllowed to refuse a file as too large before they decode it.
constexpr int WA_MAX_SIDE = 65535;
constexpr unsigned long long WA_MAX_BYTES = 0x40000000ull;  // 1 GiB

// Bits per pixel of a kind, 0 for a value that is no kind.
inline int WABitsOfKind(int kind)
{
    switch (kind) {
    case WA_KIND_BW: return 1;
    case WA_KIND_PAL4: return 4;
    case WA_KIND_PAL8: return 8;
    case WA_KIND_GRAY: return 8;
    case WA_KIND_TRUE: return 24;
    default: return 0;
    }
}
// Bytes per row of an image: rows padded to four bytes.
inline unsigned long long WABytesPerRow(int kind, int width)
{
    return ((unsigned long long)width * WABitsOfKind(kind) + 31) / 32 * 4;
}
inline bool WASizeAllowed(int kind, int width, int height)
{
    return WABitsOfKind(kind) != 0 && width > 0 && height > 0 && width <= WA_MAX_SIDE &&
           height <= WA_MAX_SIDE && WABytesPerRow(kind, width) * (unsigned long long)height <= WA_MAX_BYTES;
}

// Thrown by a failing constructor or row access; callers catch everything and treat it
// as "no image" / "missing row".
class WAError : public std::runtime_error {
public:
    explicit WAError(const char* what) : std::runtime_error(what) {}
};
// Thrown when the pixels or palette of an image cannot be allocated.
class WANoMemory : public WAError {
public:
    explicit WANoMemory(const char* what) : WAError(what) {}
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

    // Copies a block (origins and rows counted bottom-up), clipped to both images. Mode 12
    // copies between images of one kind as it is; mode 0 also converts between kinds (the
    // destination's nearest palette colour, or the luminance for grey). Nonzero when at
    // least one pixel was copied; 0 for bad arguments or kinds that differ in mode 12.
    static int Copy(WA* dest, POINT destOrigin, const WA* source, POINT sourceOrigin,
                    int width, int height, int mode);

    // Row bytes, rows counted bottom-up (row 0 is the lowest row of the picture); null
    // for a row outside the image.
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
    // In place, e.g. inside a zero-filled global memory block the caller owns (the class's
    // own operator new would otherwise hide the standard placement form).
    static void* operator new(size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}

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
