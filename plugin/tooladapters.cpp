// The filter tool's receiver and suppliers over images of the image library.
#include "tooladapters.h"

#include <algorithm>
#include <cstring>

#include "toolrows.h"
#include "win/guard.h"

namespace {

// RGBQUAD stores blue first and PALETTEENTRY red first, so the fields are moved by name; a plain
// memory copy would swap red and blue.
PALETTEENTRY EntryOf(const RGBQUAD& q)
{
    return PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
}

// The way back, for palettes that SetImage reads from a library image.
RGBQUAD QuadOf(const PALETTEENTRY& e)
{
    return RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
}

}  // namespace

// ---- the receiver ---------------------------------------------------------------------

int CHostReadWA::SetImageCount(int)
{
    return 0;
}

int CHostReadWA::SetPartCount(int, int)
{
    return 0;
}

int CHostReadWA::SetSize(int, int, int width, int height)
{
    // Only noted here. MakeImage uses the size, kind and palette once, at the first row, so they
    // have to be set before it; later calls do not rebuild the image.
    m_image.width = width;
    m_image.height = height;
    return 0;
}

int CHostReadWA::SetKind(int, int, int kind)
{
    m_image.kind = kind;
    return 0;
}

int CHostReadWA::SetPalette(int, int, const RGBQUAD* palette, int count)
{
    if (!palette || count < 0)
        return 1;
    // Extra entries are dropped to fit the 256-entry array. A count of 0 makes MakeImage pass no
    // palette at all.
    m_paletteCount = std::min(count, 256);
    std::copy(palette, palette + m_paletteCount, m_image.palette);
    return 0;
}

int CHostReadWA::SetResolution(int, int, int dpiX, int dpiY)
{
    m_image.dpiX = dpiX;
    m_image.dpiY = dpiY;
    return 0;
}

bool CHostReadWA::MakeImage()
{
    // Each row comes through here, so an image that already exists is simply reused.
    if (m_image.image)
        return bool(m_image.access);
    // The size is checked before the constructor is asked for an image of it.
    if (!WASizeAllowed(m_image.kind, m_image.width, m_image.height))
        return false;
    // An exception while building the image becomes a plain failure, so PutRow can answer 1
    // instead of throwing.
    const win::Failure made = win::Catch([&] {
        PALETTEENTRY entries[256] = {};
        for (int i = 0; i < m_paletteCount; ++i)
            entries[i] = EntryOf(m_image.palette[i]);
        // Without a palette of its own the image gets the library's default for its kind.
        m_image.image.reset(new WA(m_image.kind, m_image.width, m_image.height, m_paletteCount ? entries : nullptr));
    });
    if (made != win::Failure::None || !m_image.image)
        return false;
    // The 1 asks for write access; SetImage, which only supplies pixels, passes 0.
    m_image.access = win::PixelAccess(m_image.image.get(), 1);
    if (!m_image.access) {
        // An image without an accessor is dropped, so image() does not present it as a result and
        // the next row tries again from the start.
        m_image.image.reset();
        return false;
    }
    m_image.bytesPerRow = int(pixel::RowBytes(m_image.kind, m_image.width));
    return true;
}

int CHostReadWA::PutRow(int, int, int row, const BYTE* bytes)
{
    if (!bytes || !MakeImage())
        return 1;
    BYTE* to = m_image.Row(row);
    if (!to)
        return 1;
    // Copies a whole row, so the caller's buffer must hold at least m_image.bytesPerRow bytes.
    memcpy(to, bytes, size_t(m_image.bytesPerRow));
    return 0;
}

int CHostReadWA::PutRowPart(int, int, int firstPixel, int row, const BYTE* bytes, int count, short firstChannel,
                                  short lastChannel)
{
    if (!bytes || !MakeImage())
        return 1;
    BYTE* to = m_image.Row(row);
    if (!to)
        return 1;
    // Pixels beyond the row's ends are not the row's: the run is cut to it.
    const int first = std::max(firstPixel, 0);
    // With firstPixel -3, count 10 and width 5 the run becomes pixels 0 to 4. The three skipped
    // pixels are passed over in the source as well, so the picture does not shift.
    const int end = std::min(firstPixel + std::max(count, 0), m_image.width);
    // A run wholly outside the row is no error; there is just nothing to copy.
    if (first >= end)
        return 0;
    const ptrdiff_t skipped = first - firstPixel;
    // These kinds have one byte per pixel, so the channel range is ignored. True colour input has
    // three bytes per pixel even if only one channel is wanted.
    if (m_image.kind == WA_KIND_PAL8 || m_image.kind == WA_KIND_GRAY)
        memcpy(to + first, bytes + skipped, size_t(end - first));
    else if (m_image.kind == WA_KIND_TRUE)
        pi::PutRgbChannels(to, first, bytes + skipped * 3, end - first, firstChannel, lastChannel);
    return 0;
}

int CHostReadWA::GetRowPointer(int, int, int row, BYTE** rowBytes)
{
    // Unlike PutRow this does not create the image, so it fails until a first row has been
    // received.
    if (!rowBytes || !m_image.image)
        return 1;
    BYTE* at = m_image.Row(row);
    if (!at)
        return 1;
    *rowBytes = at;
    return 0;
}

// ---- the suppliers --------------------------------------------------------------------

int CHostWriteWA::SetImage(WA* image)
{
    if (!image)
        return 1;
    // Reference and accessor are built in locals and moved into the members only after every check
    // has passed. A failed call therefore leaves the previously served image in place.
    win::ImageRef held = win::ImageRef::Share(image);
    win::PixelAccess access(image, 0);
    WAINFO info{};
    if (!access || !image->GetInfo(&info))
        return 1;
    // The accessor is replaced first, while the reference to the old image is still held.
    m_image.access = std::move(access);
    m_image.image = std::move(held);
    m_image.kind = info.nKind;
    m_image.width = info.nWidth;
    m_image.height = info.nHeight;
    m_image.bytesPerRow = info.nBytesPerRow;
    const DWORD dpi = image->GetDPI();
    m_image.dpiX = WADPIX(dpi);
    m_image.dpiY = WADPIY(dpi);
    // Clears what an earlier image left, so an image without a palette is served with zero
    // entries.
    std::fill(m_image.palette, m_image.palette + 256, RGBQUAD{});
    if (const PALETTEENTRY* p = m_image.kind != WA_KIND_TRUE ? image->Palette() : nullptr)
        for (int i = 0; i < PaletteEntries(); ++i)
            m_image.palette[i] = QuadOf(p[i]);
    return 0;
}

int CHostWriteWA::PaletteEntries() const
{
    // One entry per value a pixel can take: 8 bits give 256, which just fills the palette array.
    // True colour has none.
    return m_image.kind == WA_KIND_TRUE ? 0 : 1 << WABitsOfKind(m_image.kind);
}

int CHostWriteWA::GetImageCount(int* count)
{
    if (!Served() || !count)
        return 1;
    *count = 1;
    return 0;
}

int CHostWriteWA::GetPartCount(int, int* count)
{
    if (!Served() || !count)
        return 1;
    *count = 1;
    return 0;
}

int CHostWriteWA::GetSize(int, int, int* width, int* height)
{
    if (!Served() || !width || !height)
        return 1;
    *width = m_image.width;
    *height = m_image.height;
    return 0;
}

int CHostWriteWA::GetKind(int, int, int* kind)
{
    if (!Served() || !kind)
        return 1;
    *kind = m_image.kind;
    return 0;
}

int CHostWriteWA::GetPalette(int, int, RGBQUAD* palette)
{
    if (!Served() || !palette)
        return 1;
    // The caller's array must have room for PaletteEntries() items. For true colour nothing is
    // copied and the call still succeeds.
    std::copy(m_image.palette, m_image.palette + PaletteEntries(), palette);
    return 0;
}

int CHostWriteWA::GetResolution(int, int, int* dpiX, int* dpiY)
{
    if (!Served() || !dpiX || !dpiY)
        return 1;
    *dpiX = m_image.dpiX;
    *dpiY = m_image.dpiY;
    return 0;
}

int CHostWriteWA::CopyRow(int, int, int row, BYTE* bytes)
{
    // One null check covers three failures: no image served, no buffer given, and a row outside
    // the image.
    BYTE* from = Served() && bytes ? m_image.Row(row) : nullptr;
    if (!from)
        return 1;
    memcpy(bytes, from, size_t(m_image.bytesPerRow));
    return 0;
}

int CHostWriteWA::GetRowPointer(int, int, int row, BYTE** rowBytes)
{
    // Gives the address inside the image rather than a copy, so it is tied to the accessor this
    // adapter holds.
    BYTE* at = Served() && rowBytes ? m_image.Row(row) : nullptr;
    if (!at)
        return 1;
    *rowBytes = at;
    return 0;
}
