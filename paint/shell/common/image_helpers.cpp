// Image helpers of the paint program: exception-free image and accessor creation, packed
// bitmap reading and writing, spectrum and palette pictures, the message box.
#include "image_helpers.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "dravel_res.h"
#include "framework.h"
#include "pixel/dib_layout.h"
#include "pixel/view.h"
#include "win/gdi.h"
#include "win/global_block.h"
#include "win/guard.h"

#if defined(__i386__)
// Builds images for the paint program and carries them to and from packed bitmaps, with null as
// the answer to a failure. Reading goes from a handle or pointer through ParsePackedDib, whose
// layout ReadPackedDib uses to choose a kind, create the image and fill it row by row;
// WritePackedDib goes the other way into a global block. Scoped holders own images, accessors,
// locks and blocks until release() hands the result to the caller, so early returns need no
// cleanup of their own. The remaining functions make colour pictures, draw bitmaps, measure combo
// texts and show message boxes.
static_assert(sizeof(BITMAPINFOHEADER) == 40, "packed bitmaps start with a 40-byte header");
static_assert(sizeof(RGBQUAD) == 4, "colour table entries are 4 bytes");
static_assert(sizeof(PALETTEENTRY) == 4, "palette entries are 4 bytes");
#endif

// ---- images and accessors -----------------------------------------------------------

// A failed constructor has given the storage back to the library: no image, whatever the failure.
WA* NewImageFromBits(int kind, int width, int height, const char* palette)
{
    // The guard turns an exception from the constructor into the null given as its first argument.
    // The BYTE pointer selects the constructor that takes the 768 planar bytes; a palette given
    // for truecolor is dropped.
    return win::Guard<WA*>(nullptr, [&] {
        return new WA(kind, width, height, reinterpret_cast<const BYTE*>(kind == WA_KIND_TRUE ? nullptr : palette));
    });
}

WA* NewImageWithPalette(int kind, int width, int height, const PALETTEENTRY* palette)
{
    return win::Guard<WA*>(nullptr, [&] {
        return new WA(kind, width, height, kind == WA_KIND_TRUE ? static_cast<const PALETTEENTRY*>(nullptr) : palette);
    });
}

WA* NewImageCopy(const WA* source)
{
    if (!source)
        return nullptr;
    return win::Guard<WA*>(nullptr, [&] { return new WA(*source); });
}

// ---- packed bitmaps -----------------------------------------------------------------

namespace {

// Weighted brightness scaled by 100, from 0 for black to 25500 for white. It serves only to
// compare two entries, so no division is needed.
int Luminance(const BYTE* entry /* blue, green, red */) { return entry[2] * 30 + entry[1] * 59 + entry[0] * 11; }

const int kDefaultDpi = 72;

// Resolution from pixels per metre: each axis rounded, both the default when either is
// below 1.
DWORD ResolutionOf(const PackedDibLayout& l)
{
    // A 12-byte header has no resolution fields; such bitmaps get 300, not the 72 used for values
    // that are too small.
    if (l.headerSize == 12)
        return WAPackDPI(300, 300);
    // Adding 0.5 before the cut to int rounds: 2835 pixels per metre give 72.509, so 72. Values up
    // to 19 stay below 1 (19 gives 0.9826) and lead to the default, negative ones included.
    double x = l.xPelsPerMeter * 0.0254 + 0.5, y = l.yPelsPerMeter * 0.0254 + 0.5;
    if (x < 1 || y < 1)
        return WAPackDPI(kDefaultDpi, kDefaultDpi);
    return WAPackDPI(int(std::min(x, 65535.0)), int(std::min(y, 65535.0)));
}

WA* ReadPackedDib(const BYTE* block, const PackedDibLayout& l, BOOL truecolor)
{
    int kind;
    bool invertBits = false;
    BYTE planes[768] = {};
    // Entries past 256 are ignored, and those the table lacks stay black because planes starts
    // zeroed. The blue, green, red order of an entry is split into three planes: red from 0, green
    // from 256, blue from 512.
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
            // A table of white then black compares 25500 with 0 and sets the flag; equal entries
            // leave the bits as they are. A missing entry counts as black.
            invertBits = Luminance(first) > Luminance(second);
            break;
        }
        case 4:
            kind = WA_KIND_PAL4;
            break;
        case 8: {
            // Grey needs all 256 entries to equal their index. A ramp of only 255 entries fails at
            // index 255, where the planes hold 0, and is read as a palette image.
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
    // Declared after image, so on an early return the accessor is closed before the image
    // reference is given up.
    PixelAccessPtr access(NewPixelAccess(image.get(), 1));
    if (!access)
        return nullptr;
    // A row of 1, 4 or 8 bits read into truecolor goes through the table.
    pixel::Rgb table[256] = {};
    for (int i = 0; i < 256; ++i)
        table[i] = pixel::Rgb{planes[i], planes[256 + i], planes[512 + i]};
    const pixel::Rgb* expand = truecolor && l.bitCount != 24 ? table : nullptr;
    // The shorter of the two row lengths, so that a copy of this many bytes stays inside both the
    // source row and the image's row.
    const size_t copyBytes = std::min<size_t>(l.stride, size_t(image->m_nBytesPerRow));
    for (int r = 0; r < l.height; ++r) {
        BYTE* dst = SafeGetRow(r, access.get());
        if (!dst)
            return nullptr;
        ReadPackedRow(block + l.pixelOffset + size_t(r) * l.stride, l.bitCount, l.width, expand, copyBytes, invertBits,
                      dst);
    }
    return image.release();
}

}  // namespace

WA* ImageFromPackedDIBSized(const void* block, size_t size, BOOL truecolor)
{
    PackedDibLayout l;
    // Size 0 is refused before parsing, because ImageFromPackedDIB passes 0 to the parser for a
    // block of unknown length.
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
    // The allocated size may exceed what the bitmap needs; it serves as the upper limit for the
    // parser. A size of 0 ends in null.
    const size_t size = GlobalSize(block);
    win::GlobalLockScope lock(block);
    if (!lock.data())
        return nullptr;
    return ImageFromPackedDIBSized(lock.data(), size, truecolor);
}

namespace {

// The two packed-bitmap writers: `exact` starts every row at the left pixel, otherwise
// 1- and 4-bit rows start at the byte that holds it.
HGLOBAL WritePackedDib(WA* image, const RECT* rect, bool exact)
{
    if (!image || !rect)
        return nullptr;
    const int kind = image->m_nKind;
    const int bits = pixel::BitsOfKind(kind);
    if (!bits)
        return nullptr;
    // Only what lies inside the image is written.
    const LONG left = std::max<LONG>(rect->left, 0), right = std::min<LONG>(rect->right, image->m_nWidth);
    const LONG top = std::max<LONG>(rect->top, 0), bottom = std::min<LONG>(rect->bottom, image->m_nHeight);
    // Right and bottom are exclusive. A rectangle wholly outside the image has crossed or equal
    // bounds after the clipping and ends here.
    if (left >= right || top >= bottom)
        return nullptr;
    const int pixelsPerByte = bits < 8 ? 8 / bits : 1;
    // Without `exact` the start moves back to a byte boundary: at 1 bit, left 13 gives column 8,
    // and at 4 bits, left 5 gives column 4. The bitmap is then wider than the rectangle by 5
    // columns or 1.
    const LONG firstColumn = exact ? left : left / pixelsPerByte * pixelsPerByte;
    const int width = int(right - firstColumn);
    const int height = int(bottom - top);
    const size_t stride = pixel::RowBytes(kind, width);
    const int entries = bits == 24 ? 0 : 1 << bits;
    // Header, colour table, rows. The table has 2, 16 or 256 entries of 4 bytes and is absent at
    // 24 bits, so an 8-bit bitmap has 40 + 1024 bytes before its pixels.
    const size_t size = 40 + 4 * size_t(entries) + stride * height;
    // The zero fill is needed: the fourth byte of each table entry, and a row for which RowBits
    // returns null, are not written below.
    win::GlobalBlock block(GMEM_DDESHARE | GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!block)
        return nullptr;
    {
        // The lock lives in an inner scope so that the block is unlocked before its handle goes to
        // the caller.
        win::GlobalLockScope lock(block.get());
        BYTE* p = lock.as<BYTE>();
        if (!p)
            return nullptr;
        BITMAPINFOHEADER bih = {};
        bih.biSize = 40;
        bih.biWidth = width;
        bih.biHeight = height;
        bih.biPlanes = 1;
        bih.biBitCount = WORD(bits);
        bih.biCompression = BI_RGB;
        bih.biSizeImage = DWORD(stride * height);
        // Dots per inch become pixels per metre in whole numbers, with 127 as half the divisor for
        // rounding: 72 gives 720127 / 254 = 2835, which ResolutionOf reads back as 72.
        bih.biXPelsPerMeter = LONG((WADPIX(image->m_dwDPI) * 10000 + 127) / 254);
        bih.biYPelsPerMeter = LONG((WADPIY(image->m_dwDPI) * 10000 + 127) / 254);
        bih.biClrUsed = DWORD(entries);
        bih.biClrImportant = DWORD(entries);
        memcpy(p, &bih, 40);
        BYTE* table = p + 40;
        if (kind == WA_KIND_GRAY) {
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
        // Byte-aligned rows are copied whole bytes at a time; exact ones are repacked.
        const size_t offset = size_t(firstColumn) * bits / 8;
        // Cut to what is left of the source row after offset. At 1 bit with first column 8 and
        // width 20, offset is 1 and (20 + 7) / 8 = 3 bytes are wanted.
        const size_t bytes = std::min((size_t(width) * bits + 7) / 8, size_t(image->m_nBytesPerRow) - offset);
        for (int r = 0; r < height; ++r) {
            const BYTE* src = image->RowBits(int(top) + r);
            if (!src)
                continue;
            if (exact)
                pixel::CopyRun(kind, pixels + size_t(r) * stride, 0, src, firstColumn, width);
            else
                memcpy(pixels + size_t(r) * stride, src + offset, bytes);
        }
    }
    return block.release();
}

}  // namespace

HGLOBAL ImageToPackedDIB(WA* image, const RECT* rect) { return WritePackedDib(image, rect, false); }

HGLOBAL ImageToPackedDIBExact(WA* image, const RECT* rect) { return WritePackedDib(image, rect, true); }

HGLOBAL CopyPackedDIB(HGLOBAL block)
{
    if (!block)
        return nullptr;
    const size_t available = GlobalSize(block);
    win::GlobalLockScope src(block);
    PackedDibLayout l;
    if (!src.data() || ParsePackedDib(src.data(), available, &l) != DibRefusal::None || l.headerSize != 40)
        return nullptr;
    // Sized by the parsed totalSize, not by GlobalSize, so spare bytes at the end of the source
    // block are left behind.
    win::GlobalBlock copy(GMEM_MOVEABLE | GMEM_ZEROINIT, l.totalSize);
    if (!copy)
        return nullptr;
    {
        win::GlobalLockScope dst(copy.get());
        if (!dst.data())
            return nullptr;
        memcpy(dst.data(), src.data(), l.totalSize);
    }
    return copy.release();
}

// ---- colour pictures ----------------------------------------------------------------

WA* CreateSpectrumImage(int width, int height)
{
    WAPtr image(NewImageWithPalette(WA_KIND_TRUE, width, height, nullptr));
    if (!image)
        return nullptr;
    PaintSpectrum(win::ViewOf(image.get()));
    return image.release();
}

WA* CreatePaletteImage(WA* image, int width, int height)
{
    if (!image || width <= 0 || height <= 0)
        return nullptr;
    if (image->m_nKind == WA_KIND_TRUE)
        return CreateSpectrumImage(width, height);
    // Kept within 1 to 256, so that pal can't overflow and the grid has at least one colour.
    const int n = std::min(std::max(image->m_nPaletteEntries, 1), 256);
    PALETTEENTRY pal[256] = {};
    image->GetPaletteEntries(0, n, pal);
    // The picture has the kind and colours of the source image, so its cells can show the palette
    // entries themselves.
    WAPtr out(NewImageWithPalette(image->m_nKind, width, height, pal));
    if (!out)
        return nullptr;
    PaintPaletteGrid(win::ViewOf(out.get()), n);
    return out.release();
}

void DrawBitmap(HDC dc, int x, int y, int w, int h, HBITMAP bitmap, int srcX, int srcY)
{
    // The scopes end in reverse order, so the bitmap is deselected before the memory context goes.
    // GDI allows a bitmap in only one context at a time: the caller must not have it selected
    // elsewhere.
    win::MemoryDC mem(dc);
    win::SelectScope select(mem, bitmap);
    BitBlt(dc, x, y, w, h, mem, srcX, srcY, SRCCOPY);
}

int GetComboDropWidth(CComboBox* combo, int extraWidth)
{
    const int count = combo ? combo->GetCount() : 0;
    if (count <= 0)
        return 200;
    win::WindowDC dc(nullptr);
    if (!dc)
        return 200;
    win::SelectScope font(dc, GetStockObject(SYSTEM_FONT));
    int widest = 0;
    for (int i = 0; i < count; ++i) {
        const int len = combo->GetLBTextLen(i);
        if (len < 0)
            continue;
        // The extra byte takes the terminating zero that GetLBText writes. The reported length can
        // exceed the real one, so the string is then cut at its first zero.
        std::string text(size_t(len) + 1, '\0');
        combo->GetLBText(i, &text[0]);
        text.resize(strlen(text.c_str()));
        text += "  ";
        RECT r = {0, 0, 0, 0};
        // DT_CALCRECT draws nothing; it only extends r to the size of the text.
        DrawTextA(dc, text.c_str(), int(text.size()), &r, DT_CALCRECT);
        widest = std::max(widest, int(r.right - r.left));
    }
    // A widest text of 120 with extraWidth 16 gives 146.
    return widest + extraWidth + 10;
}

// ---- message box --------------------------------------------------------------------

namespace {

std::string LoadText(UINT id, bool* found)
{
    char buf[1024];
    // Longer strings are cut to 1023 characters. When nothing is loaded, the length 0 below keeps
    // the unset buffer from being read.
    const int n = LoadStringA(AfxGetResourceHandle(), id, buf, sizeof buf);
    *found = n > 0;
    return std::string(buf, n > 0 ? size_t(n) : 0);
}

}  // namespace

CMsgBox::CMsgBox(UINT textId, int kind)
{
    bool found = false;
    std::string text = LoadText(textId, &found);
    // Two fallbacks follow, first the general string from the table and then a literal, so the box
    // has a text even without resources.
    if (!found)
        text = LoadText(IDS_UNKNOWN_ERROR, &found);
    if (!found)
        text = "Unknown ERROR!";
    std::string caption;
    UINT style;
    // The result in `found` is not looked at from here on: a missing caption string just leaves
    // the caption empty.
    switch (kind) {
    case 0: caption = LoadText(IDS_CAPTION_INFO, &found), style = MB_OK | MB_ICONINFORMATION; break;
    case 1: caption = LoadText(IDS_CAPTION_WARNING, &found), style = MB_OK | MB_ICONEXCLAMATION; break;
    case 2: caption = LoadText(IDS_CAPTION_ERROR, &found), style = MB_OK | MB_ICONHAND; break;
    default: style = UINT(kind); break;
    }
    CWnd* main = AfxGetMainWnd();
    MessageBoxA(main ? main->GetSafeHwnd() : nullptr, text.c_str(), caption.c_str(), style);
}

WA* WithDefaultResolution(WA* image)
{
    // One axis of 0 resets both, so 300 by 0 becomes 72 by 72. Null passes straight through.
    if (image && (WADPIX(image->m_dwDPI) == 0 || WADPIY(image->m_dwDPI) == 0))
        image->SetDPI(WAPackDPI(kDefaultDpi, kDefaultDpi));
    return image;
}
