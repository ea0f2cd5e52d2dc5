// Image helpers of the paint program: exception-free image and accessor creation, packed
// bitmap reading and writing, spectrum and palette pictures, the message box.
#include "image_helpers.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "dib_layout.h"
#include "dravel_res.h"
#include "framework.h"

#if defined(__i386__)
static_assert(sizeof(BITMAPINFOHEADER) == 40, "packed bitmaps start with a 40-byte header");
static_assert(sizeof(RGBQUAD) == 4, "colour table entries are 4 bytes");
static_assert(sizeof(PALETTEENTRY) == 4, "palette entries are 4 bytes");
#endif

// ---- images and accessors -----------------------------------------------------------

WA* NewImageFromBits(int kind, int width, int height, const char* palette)
{
    try {
        return new WA(kind, width, height, reinterpret_cast<const BYTE*>(kind == WA_KIND_TRUE ? nullptr : palette));
    } catch (...) {
        return nullptr;   // the storage went back to the library with the failed constructor
    }
}

WA* NewImageWithPalette(int kind, int width, int height, const PALETTEENTRY* palette)
{
    try {
        return new WA(kind, width, height, kind == WA_KIND_TRUE ? static_cast<const PALETTEENTRY*>(nullptr) : palette);
    } catch (...) {
        return nullptr;
    }
}

WA* NewImageCopy(const WA* source)
{
    if (!source)
        return nullptr;
    try {
        return new WA(*source);
    } catch (...) {
        return nullptr;
    }
}

WAPIX* NewPixelAccess(WA* image, int mode)
{
    if (!image)
        return nullptr;
    void* block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(WAPIX));
    if (!block)
        return nullptr;
    try {
        return new (block) WAPIX(image, mode);
    } catch (...) {
        GlobalFree(block);
        return nullptr;
    }
}

void FreePixelAccess(WAPIX* access)
{
    if (!access)
        return;
    access->~WAPIX();
    GlobalFree(access);
}

BYTE* SafeGetRow(int row, WAPIX* access)
{
    if (!access)
        return nullptr;
    try {
        return access->GetAccessToRow(row);
    } catch (...) {
        return nullptr;
    }
}

// ---- packed bitmaps -----------------------------------------------------------------

namespace {

int Luminance(const BYTE* entry /* blue, green, red */) { return entry[2] * 30 + entry[1] * 59 + entry[0] * 11; }

// Resolution from pixels per metre: each axis rounded, both 72 when either is below 1.
DWORD ResolutionOf(const PackedDibLayout& l)
{
    if (l.headerSize == 12)
        return WAPackDPI(300, 300);
    double x = l.xPelsPerMeter * 0.0254 + 0.5, y = l.yPelsPerMeter * 0.0254 + 0.5;
    if (x < 1 || y < 1)
        return WAPackDPI(72, 72);
    return WAPackDPI(int(std::min(x, 65535.0)), int(std::min(y, 65535.0)));
}

// Expands one stored row of 1, 4 or 8 bits through the planar palette into blue, green, red.
void ExpandRow(const BYTE* src, BYTE* dst, int width, int bits, const BYTE* planes)
{
    for (int x = 0; x < width; ++x) {
        int index;
        if (bits == 8)
            index = src[x];
        else if (bits == 4)
            index = (x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4);
        else
            index = (src[x >> 3] >> (7 - (x & 7))) & 1;
        dst[3 * x] = planes[512 + index];
        dst[3 * x + 1] = planes[256 + index];
        dst[3 * x + 2] = planes[index];
    }
}

WA* ReadPackedDib(const BYTE* block, const PackedDibLayout& l, BOOL truecolor)
{
    int kind;
    bool invertBits = false;
    BYTE planes[768] = {};
    const int usable = std::min(l.tableEntries, 256);
    for (int i = 0; i < usable; ++i) {
        const BYTE* e = block + l.tableOffset + size_t(i) * l.entrySize;
        planes[i] = e[2];
        planes[256 + i] = e[1];
        planes[512 + i] = e[0];
    }
    if (truecolor) {
        if (l.bitCount != 1 && l.bitCount != 4 && l.bitCount != 8 && l.bitCount != 24)
            return nullptr;
        kind = WA_KIND_TRUE;
    } else {
        switch (l.bitCount) {
        case 1: {
            kind = WA_KIND_BW;
            // A table that lists the lighter colour first stores white as 0.
            const BYTE zero[3] = {};
            const BYTE* first = l.tableEntries >= 1 ? block + l.tableOffset : zero;
            const BYTE* second = l.tableEntries >= 2 ? block + l.tableOffset + l.entrySize : zero;
            invertBits = Luminance(first) > Luminance(second);
            break;
        }
        case 4:
            kind = WA_KIND_PAL4;
            break;
        case 8: {
            bool ramp = true;
            for (int i = 0; i < 256 && ramp; ++i)
                ramp = planes[i] == i && planes[256 + i] == i && planes[512 + i] == i;
            kind = ramp ? WA_KIND_GRAY : WA_KIND_PAL8;
            break;
        }
        case 24:
            kind = WA_KIND_TRUE;
            break;
        default:
            return nullptr;
        }
    }
    const bool withPalette = kind == WA_KIND_PAL4 || kind == WA_KIND_PAL8;
    WAPtr image(NewImageFromBits(kind, l.width, l.height, withPalette ? reinterpret_cast<const char*>(planes) : nullptr));
    if (!image)
        return nullptr;
    image->m_dwDPI = ResolutionOf(l);
    PixelAccessPtr access(NewPixelAccess(image.get(), 1));
    if (!access)
        return nullptr;
    const bool expand = truecolor && l.bitCount != 24;
    const size_t copyBytes = std::min<size_t>(l.stride, size_t(image->m_nBytesPerRow));
    for (int r = 0; r < l.height; ++r) {
        BYTE* dst = SafeGetRow(r, access.get());
        if (!dst)
            return nullptr;
        const BYTE* src = block + l.pixelOffset + size_t(r) * l.stride;
        if (expand) {
            ExpandRow(src, dst, l.width, l.bitCount, planes);
        } else if (invertBits) {
            for (size_t i = 0; i < copyBytes; ++i)
                dst[i] = BYTE(~src[i]);
        } else {
            memcpy(dst, src, copyBytes);
        }
    }
    return image.release();
}

// Locks a global block for the scope.
class GlobalLock_ {
public:
    explicit GlobalLock_(HGLOBAL h) : h_(h), p_(h ? GlobalLock(h) : nullptr) {}
    ~GlobalLock_()
    {
        if (p_)
            GlobalUnlock(h_);
    }
    GlobalLock_(const GlobalLock_&) = delete;
    GlobalLock_& operator=(const GlobalLock_&) = delete;
    BYTE* get() const { return static_cast<BYTE*>(p_); }

private:
    HGLOBAL h_;
    void* p_;
};

}  // namespace

WA* ImageFromPackedDIBSized(const void* block, size_t size, BOOL truecolor)
{
    PackedDibLayout l;
    if (size == 0 || ParsePackedDib(block, size, &l) != DibRefusal::None)
        return nullptr;
    return ReadPackedDib(static_cast<const BYTE*>(block), l, truecolor);
}

WA* ImageFromPackedDIB(const void* header, BOOL truecolor)
{
    PackedDibLayout l;
    if (ParsePackedDib(header, 0, &l) != DibRefusal::None)
        return nullptr;
    return ReadPackedDib(static_cast<const BYTE*>(header), l, truecolor);
}

WA* ImageFromDIBHandle(HGLOBAL block, BOOL truecolor)
{
    if (!block)
        return nullptr;
    const size_t size = GlobalSize(block);
    GlobalLock_ lock(block);
    if (!lock.get())
        return nullptr;
    return ImageFromPackedDIBSized(lock.get(), size, truecolor);
}

HGLOBAL ImageToPackedDIB(WA* image, const RECT* rect)
{
    if (!image || !rect)
        return nullptr;
    int bits;
    switch (image->m_nKind) {
    case WA_KIND_BW: bits = 1; break;
    case WA_KIND_PAL4: bits = 4; break;
    case WA_KIND_PAL8:
    case WA_KIND_GRAY: bits = 8; break;
    case WA_KIND_TRUE: bits = 24; break;
    default: return nullptr;
    }
    // Only what lies inside the image is written.
    const LONG left = std::max<LONG>(rect->left, 0), right = std::min<LONG>(rect->right, image->m_nWidth);
    const LONG top = std::max<LONG>(rect->top, 0), bottom = std::min<LONG>(rect->bottom, image->m_nHeight);
    if (left >= right || top >= bottom)
        return nullptr;
    const int pixelsPerByte = bits < 8 ? 8 / bits : 1;
    const LONG alignedLeft = left / pixelsPerByte * pixelsPerByte;
    const int width = int(right - alignedLeft);
    const int height = int(bottom - top);
    const size_t stride = (size_t(width) * bits + 31) / 32 * 4;
    const int entries = bits == 24 ? 0 : 1 << bits;
    const size_t size = 40 + 4 * size_t(entries) + stride * height;
    HGLOBAL block = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!block)
        return nullptr;
    {
        GlobalLock_ lock(block);
        BYTE* p = lock.get();
        if (!p) {
            GlobalFree(block);
            return nullptr;
        }
        BITMAPINFOHEADER bih = {};
        bih.biSize = 40;
        bih.biWidth = width;
        bih.biHeight = height;
        bih.biPlanes = 1;
        bih.biBitCount = WORD(bits);
        bih.biCompression = BI_RGB;
        bih.biSizeImage = DWORD(stride * height);
        bih.biXPelsPerMeter = LONG((WADPIX(image->m_dwDPI) * 10000 + 127) / 254);
        bih.biYPelsPerMeter = LONG((WADPIY(image->m_dwDPI) * 10000 + 127) / 254);
        bih.biClrUsed = DWORD(entries);
        bih.biClrImportant = DWORD(entries);
        memcpy(p, &bih, 40);
        BYTE* table = p + 40;
        if (image->m_nKind == WA_KIND_GRAY) {
            for (int i = 0; i < 256; ++i)
                table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = BYTE(i);
        } else if (entries) {
            PALETTEENTRY pal[256] = {};
            image->GetPaletteEntries(0, entries, pal);
            for (int i = 0; i < entries; ++i) {
                table[4 * i] = pal[i].peBlue;
                table[4 * i + 1] = pal[i].peGreen;
                table[4 * i + 2] = pal[i].peRed;
            }
        }
        BYTE* pixels = table + 4 * entries;
        const size_t offset = size_t(alignedLeft) * bits / 8;
        const size_t rowBytes = std::min(stride, size_t(image->m_nBytesPerRow) - offset);
        for (int r = 0; r < height; ++r) {
            const BYTE* src = image->RowBits(int(top) + r);
            if (src)
                memcpy(pixels + size_t(r) * stride, src + offset, std::min(rowBytes, (size_t(width) * bits + 7) / 8));
        }
    }
    return block;
}

HGLOBAL CopyPackedDIB(HGLOBAL block)
{
    if (!block)
        return nullptr;
    const size_t available = GlobalSize(block);
    GlobalLock_ src(block);
    PackedDibLayout l;
    if (!src.get() || ParsePackedDib(src.get(), available, &l) != DibRefusal::None || l.headerSize != 40)
        return nullptr;
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, l.totalSize);
    if (!copy)
        return nullptr;
    {
        GlobalLock_ dst(copy);
        if (!dst.get()) {
            GlobalFree(copy);
            return nullptr;
        }
        memcpy(dst.get(), src.get(), l.totalSize);
    }
    return copy;
}

// ---- colour pictures ----------------------------------------------------------------

void SpectrumHSVToRGB(unsigned hue, int saturation, int value, WORD* red, WORD* green, WORD* blue)
{
    if (saturation == 0) {
        *red = *green = *blue = WORD(value);
        return;
    }
    if (hue == 1536)
        hue = 0;
    if (hue > 1536)
        return;
    const int sector = int(hue / 256), f = int(hue % 256), w = value / 4;
    const WORD v = WORD(value);
    const WORD p = WORD(((256 - saturation) * w >> 8) * 4);
    const WORD q = WORD(((256 - (f * saturation >> 8)) * w >> 8) * 4);
    const WORD t = WORD(((256 - ((255 - f) * saturation >> 8)) * w >> 8) * 4);
    switch (sector) {
    case 0: *red = v, *green = t, *blue = p; break;
    case 1: *red = q, *green = v, *blue = p; break;
    case 2: *red = p, *green = v, *blue = t; break;
    case 3: *red = p, *green = q, *blue = v; break;
    case 4: *red = t, *green = p, *blue = v; break;
    default: *red = v, *green = p, *blue = q; break;
    }
}

WA* CreateSpectrumImage(int width, int height)
{
    WAPtr image(NewImageWithPalette(WA_KIND_TRUE, width, height, nullptr));
    if (!image)
        return nullptr;
    PixelAccessPtr access(NewPixelAccess(image.get(), 1));
    if (!access)
        return nullptr;
    const int half = width / 2;
    for (int i = 0; i < height; ++i) {
        BYTE* row = SafeGetRow(i, access.get());
        if (!row)
            return nullptr;
        const unsigned hue = unsigned(1536LL * i / height);
        for (int x = 0; x < width; ++x) {
            int s, v;
            if (x < half) {
                s = 255;
                v = int(512LL * x / width);
            } else {
                v = 255;
                s = 255 + int(-511LL * (x - half) / width);
            }
            WORD r = 0, g = 0, b = 0;
            SpectrumHSVToRGB(hue, s, v, &r, &g, &b);
            row[3 * x] = BYTE(b);
            row[3 * x + 1] = BYTE(g);
            row[3 * x + 2] = BYTE(r);
        }
    }
    return image.release();
}

WA* CreatePaletteImage(WA* image, int width, int height)
{
    if (!image || width <= 0 || height <= 0)
        return nullptr;
    if (image->m_nKind == WA_KIND_TRUE)
        return CreateSpectrumImage(width, height);
    const int n = std::min(std::max(image->m_nPaletteEntries, 1), 256);
    PALETTEENTRY pal[256] = {};
    image->GetPaletteEntries(0, n, pal);
    WAPtr out(NewImageWithPalette(image->m_nKind, width, height, pal));
    if (!out)
        return nullptr;
    PixelAccessPtr access(NewPixelAccess(out.get(), 1));
    if (!access)
        return nullptr;
    // Bands of cells read left to right, top to bottom; counts other than 2, 16 and 256
    // use the nearest larger grid.
    int bands, cells;
    if (n <= 2)
        bands = 2, cells = 1;
    else if (n <= 16)
        bands = 6, cells = 3;
    else
        bands = 22, cells = 12;
    try {
        for (int y = 0; y < height; ++y) {
            const int row = height - 1 - y;
            const int band = cells * (bands * y / height);
            for (int x = 0; x < width; ++x) {
                const int index = std::min(band + cells * x / width, n - 1);
                access->SetPixel(x, row, BYTE(index), 0, 0);
            }
        }
    } catch (...) {
        return nullptr;
    }
    return out.release();
}

int GetComboDropWidth(CComboBox* combo, int extraWidth)
{
    const int count = combo ? combo->GetCount() : 0;
    if (count <= 0)
        return 200;
    HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (!dc)
        return 200;
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    int widest = 0;
    for (int i = 0; i < count; ++i) {
        const int len = combo->GetLBTextLen(i);
        if (len < 0)
            continue;
        std::string text(size_t(len) + 1, '\0');
        combo->GetLBText(i, &text[0]);
        text.resize(strlen(text.c_str()));
        text += "  ";
        RECT r = {0, 0, 0, 0};
        DrawTextA(dc, text.c_str(), int(text.size()), &r, DT_CALCRECT);
        widest = std::max(widest, int(r.right - r.left));
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return widest + extraWidth + 10;
}

// ---- message box --------------------------------------------------------------------

namespace {

std::string LoadText(UINT id, bool* found)
{
    char buf[1024];
    const int n = LoadStringA(AfxGetResourceHandle(), id, buf, sizeof buf);
    *found = n > 0;
    return std::string(buf, n > 0 ? size_t(n) : 0);
}

}  // namespace

CMsgBox::CMsgBox(UINT textId, int kind)
{
    bool found = false;
    std::string text = LoadText(textId, &found);
    if (!found)
        text = LoadText(IDS_UNKNOWN_ERROR, &found);
    if (!found)
        text = "Unknown ERROR!";
    std::string caption;
    UINT style;
    switch (kind) {
    case 0: caption = LoadText(IDS_CAPTION_INFO, &found), style = MB_OK | MB_ICONINFORMATION; break;
    case 1: caption = LoadText(IDS_CAPTION_WARNING, &found), style = MB_OK | MB_ICONEXCLAMATION; break;
    case 2: caption = LoadText(IDS_CAPTION_ERROR, &found), style = MB_OK | MB_ICONHAND; break;
    default: style = UINT(kind); break;
    }
    CWnd* main = AfxGetMainWnd();
    MessageBoxA(main ? main->GetSafeHwnd() : nullptr, text.c_str(), caption.c_str(), style);
}
