// The drag image: screen copies for a flicker-free preview, the blended preview frame,
// the drop into a copy of the image through the mask (dithered into paletted images) and
// the composed preview of a pending paste.
#include "drag_image.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "dravel_res.h"
#include "framework.h"
#include "image_helpers.h"
#include "pixel/dib_layout.h"
#include "pixel/view.h"
#include "qddth32.h"
#include "qdwa.h"
#include "qdxform.h"
#include "tool_services.h"

namespace {

// Carries a picture and its 8-bit mask across a view and finally puts them into the image. Begin
// validates both, makes private copies and takes two screen copies: m_background stays untouched,
// while m_work is where each frame is composed. Move repairs m_work from the background, draws the
// new frame there and copies only the changed area to the screen. End and DropAt write into a copy
// of the image and install it, and ComposeAt builds a separate bitmap without changing the image.
// The packed bitmaps keep their rows at fixed offsets, 40 bytes for 24-bit ones and kMaskHeader
// for the mask copy.
constexpr size_t kMaskHeader = 40 + 256 * 4;

// The layout of a packed bitmap with an info header, checked against the block's size.
bool LayoutOf(HGLOBAL block, PackedDibLayout* l)
{
    if (!block)
        return false;
    const size_t size = GlobalSize(block);
    win::GlobalLockScope lock(block);
    // The block's real size goes to the parser along with the data. Longer header versions are
    // refused, because the code here counts on exactly 40 bytes.
    return lock.data() && ParsePackedDib(lock.data(), size, l) == DibRefusal::None && l->headerSize == 40;
}

BITMAPINFOHEADER Header24(int w, int h)
{
    BITMAPINFOHEADER bih = {};
    bih.biSize = 40;
    bih.biWidth = w;
    // A positive height means that the rows run from the bottom up. BlendPreview depends on this
    // when it turns its row numbers round.
    bih.biHeight = h;
    bih.biPlanes = 1;
    bih.biBitCount = 24;
    bih.biCompression = BI_RGB;
    bih.biSizeImage = DWORD(pixel::RowBytes(pixel::kTrue, w) * size_t(h));
    return bih;
}

// A zero-filled packed 24-bit bitmap of w x h with its header written.
win::GlobalBlock New24(int w, int h)
{
    const BITMAPINFOHEADER bih = Header24(w, h);
    win::GlobalBlock block(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + size_t(bih.biSizeImage));
    if (block) {
        win::GlobalLockScope lock(block.get());
        if (!lock.data())
            return win::GlobalBlock();
        // A 24-bit bitmap needs no colour table, so its rows begin right behind the header, where
        // RowsOf24 expects them.
        memcpy(lock.data(), &bih, 40);
    }
    return block;
}

bool IsGreyRamp(const BYTE* block, const PackedDibLayout& l)
{
    if (l.bitCount != 8 || l.tableEntries != 256)
        return false;
    for (int i = 0; i < 256; ++i) {
        const BYTE* e = block + l.tableOffset + size_t(i) * l.entrySize;
        // Entry 128 must be 128, 128, 128. A reversed or shortened grey palette fails the test,
        // and the picture is then converted.
        if (e[0] != i || e[1] != i || e[2] != i)
            return false;
    }
    return true;
}

// Rows of a locked packed bitmap (the rows start at its pixel offset).
struct Rows {
    // This only points into a locked block and owns nothing, so the lock must outlive it.
    BYTE* base = nullptr;
    size_t stride = 0;
    BYTE* Row(int r) const { return base + size_t(r) * stride; }
};

Rows RowsOf24(void* block, int w)
{
    return Rows{static_cast<BYTE*>(block) + 40, pixel::RowBytes(pixel::kTrue, w)};
}

}  // namespace

// ---- screen surfaces ------------------------------------------------------------------

BOOL CDragImage::Surface::Make(HDC display, int w, int h, bool monochrome)
{
    dc = CreateCompatibleDC(display);
    if (!dc)
        return FALSE;
    // A bitmap compatible with a fresh memory DC is monochrome.
    bitmap = CreateCompatibleBitmap(monochrome ? dc : display, std::max(w, 1), std::max(h, 1));
    // The sizes are raised to at least 1, so an empty client area still gets a bitmap. When
    // creation fails, the DC made above is given back as well.
    if (!bitmap) {
        Free();
        return FALSE;
    }
    // The DC's first bitmap is kept because it has to be selected again before ours can be
    // deleted.
    old = SelectObject(dc, bitmap);
    return TRUE;
}

// The order matters: GDI does not delete a bitmap that is still selected into a DC. The handles
// are cleared afterwards, so a second call does nothing.
void CDragImage::Surface::Free()
{
    if (dc && old)
        SelectObject(dc, old);
    if (bitmap)
        DeleteObject(bitmap);
    if (dc)
        DeleteDC(dc);
    dc = nullptr, bitmap = nullptr, old = nullptr;
}

// ---- preparing the picture --------------------------------------------------------------

HGLOBAL CDragImage::PrepareTrueColorDIB(HGLOBAL picture, int kind)
{
    PackedDibLayout l;
    if (!LayoutOf(picture, &l))
        return nullptr;
    win::GlobalBlock source;   // the picture reduced to the image's kind, when it was
    HGLOBAL from = picture;
    bool reduce = false;
    {
        win::GlobalLockScope lock(picture);
        const BYTE* p = lock.as<BYTE>();
        if (!p)
            return nullptr;
        // A picture is reduced when it has more bits than the image's kind: 24 bits for an 8-bit
        // image is reduced, 4 bits is not. A grey image takes only an exact grey ramp as it is,
        // and a truecolor image never asks for a reduction.
        switch (kind) {
        case WA_KIND_BW: reduce = l.bitCount > 1; break;
        case WA_KIND_PAL4: reduce = l.bitCount > 4; break;
        case WA_KIND_PAL8: reduce = l.bitCount > 8; break;
        case WA_KIND_GRAY: reduce = !IsGreyRamp(p, l); break;
        default: break;
        }
    }
    if (reduce) {
        WAPtr image(ImageFromDIBHandle(picture, FALSE));
        if (!image)
            return nullptr;
        WA* converted = nullptr;
        ToolServices()->ConvertToKind(image.get(), kind, &converted);
        // The conversion hands back the source itself (no new reference) when it made nothing.
        WAPtr owned(converted && converted != image.get() ? converted : nullptr);
        // When the conversion made nothing new, image still owns the pixels. owned stays empty
        // then, so they are not freed twice.
        WA* use = owned ? owned.get() : image.get();
        const RECT whole = {0, 0, use->m_nWidth, use->m_nHeight};
        source.reset(ImageToPackedDIBExact(use, &whole));
        // The layout is read again because l still describes the original picture, while the code
        // below reads the reduced one.
        if (!source || !LayoutOf(source.get(), &l))
            return nullptr;
        from = source.get();
    }
    win::GlobalBlock out = New24(l.width, l.height);
    if (!out)
        return nullptr;
    {
        win::GlobalLockScope in(from);
        win::GlobalLockScope dst(out.get());
        const BYTE* p = in.as<BYTE>();
        if (!p || !dst.data())
            return nullptr;
        pixel::Rgb table[256] = {};
        for (int i = 0; i < std::min(l.tableEntries, 256); ++i) {
            const BYTE* e = p + l.tableOffset + size_t(i) * l.entrySize;
            // Colour table entries are stored blue, green, red and are turned round here.
            table[i] = pixel::Rgb{e[2], e[1], e[0]};
        }
        const int rowKind = l.bitCount == 1 ? pixel::kBW : l.bitCount == 4 ? pixel::kPal4
                            : l.bitCount == 8 ? pixel::kPal8 : l.bitCount == 24 ? pixel::kTrue : 0;
        // Other depths are not expanded. A 32-bit picture therefore ends here for a truecolor
        // image, but for a paletted one it was reduced above.
        if (!rowKind)
            return nullptr;
        const Rows rows = RowsOf24(dst.data(), l.width);
        for (int r = 0; r < l.height; ++r)
            pixel::RowToBgr(rowKind, p + l.pixelOffset + size_t(r) * l.stride, 0, l.width, table, rows.Row(r));
    }
    // The caller now owns the block. On the earlier returns its wrapper frees it.
    return out.release();
}

// ---- the drag ---------------------------------------------------------------------------

CDragImage::~CDragImage() { Reset(); }

// Brings the object back to its idle state from any point, including a Begin that failed halfway.
// It does not repaint: a preview that must disappear needs RestoreLastPreview first, while
// m_background still exists.
void CDragImage::Reset()
{
    // The capture is given back only if this window still holds it, so another window's capture is
    // left alone.
    if (m_hWnd && GetCapture() == m_hWnd)
        ReleaseCapture();
    m_maskCopy.reset();
    m_pictureCopy.reset();
    m_blendBuffer.reset();
    if (m_hPrevCursor || m_hCursor)
        SetCursor(m_hPrevCursor);
    m_hPrevCursor = m_hCursor = nullptr;
    m_picture.Free();
    m_mask.Free();
    m_work.Free();
    m_background.Free();
    m_rectPreview = m_rectArea = RECT{0, 0, 0, 0};
    m_pView = nullptr;
    m_hWnd = nullptr;
    m_bActive = FALSE;
}

void CDragImage::RestoreLastPreview()
{
    // A right edge of 0 is the mark for "no preview shown", here and in Move.
    if (m_rectPreview.right == 0 || !m_background.dc || !m_hWnd)
        return;
    const RECT& r = m_rectPreview;
    // The working copy is repaired along with the screen; otherwise the next frame would bring the
    // old picture back.
    if (m_work.dc)
        BitBlt(m_work.dc, r.left, r.top, r.right - r.left, r.bottom - r.top, m_background.dc, r.left, r.top, SRCCOPY);
    HDC dc = GetDC(m_hWnd);
    if (dc) {
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, m_background.dc, r.left, r.top, SRCCOPY);
        ReleaseDC(m_hWnd, dc);
    }
    m_rectPreview = RECT{0, 0, 0, 0};
}

BOOL CDragImage::Begin(CZenborView* view, HGLOBAL picture, HGLOBAL mask, double zoom, BOOL blend)
{
    // Moving on to another view: the old one gets its screen back first.
    if (m_bActive && m_pView && m_background.dc && m_rectPreview.right) {
        RestoreLastPreview();
        m_rectArea = RECT{0, 0, 0, 0};
    }
    Reset();
    CToolServices* services = ToolServices();
    HWND wnd = view ? services->ViewWindow(view) : nullptr;
    WA* image = view ? services->Image(view) : nullptr;
    PackedDibLayout pl, ml;
    // These checks come before any member is set, so a refusal leaves the object idle after the
    // Reset above.
    if (!wnd || !image || !picture || !mask || zoom <= 0 || !LayoutOf(picture, &pl) || !LayoutOf(mask, &ml))
        return FALSE;
    // The mask must be an 8-bit coverage map of the picture's own size.
    if (ml.bitCount != 8 || ml.width != pl.width || ml.height != pl.height)
        return FALSE;
    m_nPicW = pl.width;
    m_nPicH = pl.height;
    m_dZoom = zoom;
    m_pView = view;
    m_hWnd = wnd;
    m_nScreenW = drag::ScreenExtent(m_nPicW, zoom);
    m_nScreenH = drag::ScreenExtent(m_nPicH, zoom);
    m_bBlendAllowed = image->m_nKind == WA_KIND_TRUE || image->m_nKind == WA_KIND_GRAY;
    m_pfnMerge = drag::Blend24;

    RECT client;
    GetClientRect(wnd, &client);
    const POINT scroll = services->ScrollPosition(view);
    // The image's rectangle in client coordinates. An extent of 400 x 300 scrolled by (50,20)
    // gives -50, -20, 350, 280; a client area of 200 x 200 then leaves 0, 0, 200, 200 for the
    // preview.
    const RECT area = {-scroll.x, -scroll.y, drag::ScreenExtent(image->m_nWidth, zoom) - scroll.x,
                       drag::ScreenExtent(image->m_nHeight, zoom) - scroll.y};
    IntersectRect(&m_rectArea, &area, &client);

    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (!display) {
        Reset();
        return FALSE;
    }
    const int cw = client.right, ch = client.bottom;
    // The first surface that cannot be made stops the chain, and Reset frees those that were.
    const bool made = m_work.Make(display, cw, ch, false) && m_background.Make(display, cw, ch, false) &&
                      m_picture.Make(display, m_nScreenW, m_nScreenH, false);
    // The mask is optional: without it the picture is put with SRCCOPY.
    if (made)
        m_mask.Make(display, m_nScreenW, m_nScreenH, true);
    DeleteDC(display);
    if (!made) {
        Reset();
        return FALSE;
    }
    // The screen is read before the first preview is drawn, so both copies start without the
    // picture.
    if (HDC dc = GetDC(wnd)) {
        BitBlt(m_work.dc, 0, 0, cw, ch, dc, 0, 0, SRCCOPY);
        BitBlt(m_background.dc, 0, 0, cw, ch, dc, 0, 0, SRCCOPY);
        ReleaseDC(wnd, dc);
    }

    // The mask copy: header, grey palette, rows, all halved to weights 0..128.
    const size_t maskStride = pixel::RowBytes(pixel::kGrey, m_nPicW);
    // The copy has a fixed layout of a 40-byte header, 256 entries of 4 bytes and the rows, so the
    // rows begin at byte 1064.
    m_maskCopy = win::GlobalBlock(GMEM_MOVEABLE | GMEM_ZEROINIT, kMaskHeader + maskStride * size_t(m_nPicH));
    if (!m_maskCopy) {
        Reset();
        return FALSE;
    }
    {
        win::GlobalLockScope src(mask);
        win::GlobalLockScope dst(m_maskCopy.get());
        BYTE* d = dst.as<BYTE>();
        const BYTE* s = src.as<BYTE>();
        if (!d || !s) {
            Reset();
            return FALSE;
        }
        memcpy(d, s, 40);
        // The source may declare a shorter table; the copy has all 256 entries and must say so.
        reinterpret_cast<BITMAPINFOHEADER*>(d)->biClrUsed = 256;
        for (int i = 0; i < 256; ++i)
            d[40 + 4 * i] = d[41 + 4 * i] = d[42 + 4 * i] = drag::HalfWeight(BYTE(i));
        // Only the rows are copied from the source's own pixel offset, which differs from
        // kMaskHeader when its table is shorter.
        memcpy(d + kMaskHeader, s + ml.pixelOffset, maskStride * size_t(m_nPicH));
        drag::HalveWeights(d + kMaskHeader, maskStride * size_t(m_nPicH));
    }
    // The picture is brought to the image's kind first, so the preview already shows the colours
    // that kind allows.
    m_pictureCopy.reset(PrepareTrueColorDIB(picture, image->m_nKind));
    if (!m_pictureCopy) {
        Reset();
        return FALSE;
    }

    // This mode leaves out rows and columns when shrinking instead of mixing them, so no new
    // colours arise.
    SetStretchBltMode(m_picture.dc, COLORONCOLOR);
    {
        win::GlobalLockScope pic(m_pictureCopy.get());
        win::GlobalLockScope msk(m_maskCopy.get());
        if (pic.data() && msk.data()) {
            if (m_mask.dc) {
                // Every nonzero weight becomes white in the monochrome mask.
                std::vector<BYTE> info(kMaskHeader);
                memcpy(info.data(), msk.data(), 40);
                for (int i = 1; i < 256; ++i)
                    info[40 + 4 * i] = info[41 + 4 * i] = info[42 + 4 * i] = 255;
                SetStretchBltMode(m_mask.dc, COLORONCOLOR);
                StretchDIBits(m_mask.dc, 0, 0, m_nScreenW, m_nScreenH, 0, 0, m_nPicW, m_nPicH,
                              msk.as<BYTE>() + kMaskHeader, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS,
                              SRCCOPY);
            }
            StretchDIBits(m_picture.dc, 0, 0, m_nScreenW, m_nScreenH, 0, 0, m_nPicW, m_nPicH,
                          pic.as<BYTE>() + 40, pic.as<BITMAPINFO>(), DIB_RGB_COLORS, SRCCOPY);
            if (m_mask.dc) {
                // The picture becomes black outside its shape, and the mask is then inverted to
                // black inside and white outside. Move can thus use AND and OR: inside, a screen
                // value of 200 becomes 0 and then the picture's 90; outside, 200 stays 200.
                BitBlt(m_picture.dc, 0, 0, m_nScreenW, m_nScreenH, m_mask.dc, 0, 0, SRCAND);
                PatBlt(m_mask.dc, 0, 0, m_nScreenW, m_nScreenH, DSTINVERT);
            }
        }
    }
    // With this buffer kept, Move blends every frame. Without it only a frame with no preview
    // before it is blended.
    if (blend && m_bBlendAllowed)
        m_blendBuffer = New24(m_nPicW, m_nPicH);

    m_rectPreview = RECT{0, 0, 0, 0};
    m_hCursor = LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_CURSOR_PLACE));
    // The previous cursor is remembered for Reset, and the arrow stands in when the resource
    // cannot be loaded.
    m_hPrevCursor = SetCursor(m_hCursor ? m_hCursor : LoadCursor(nullptr, IDC_ARROW));
    SetCapture(wnd);
    // Set last, because Move, DropAt and ComposeAt take it as the sign that all surfaces and
    // copies exist.
    m_bActive = TRUE;
    return TRUE;
}

void CDragImage::UpdateScreen(const RECT& r)
{
    if (IsRectEmpty(&r))
        return;
    if (HDC dc = GetDC(m_hWnd)) {
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, m_work.dc, r.left, r.top, SRCCOPY);
        ReleaseDC(m_hWnd, dc);
    }
}

void CDragImage::Move(int x, int y)
{
    if (!m_bActive)
        return;
    const drag::Frame f = drag::FrameAt(x, y, m_nScreenW, m_nScreenH, m_rectArea.left, m_rectArea.top,
                                        m_rectArea.right, m_rectArea.bottom);
    // The picture has left the visible image. Its preview is removed, and the next frame counts as
    // a first one again.
    if (f.empty()) {
        RestoreLastPreview();
        return;
    }
    const bool hadPreview = m_rectPreview.right != 0;
    const RECT last = m_rectPreview;
    // The old frame is erased in the working copy only. The screen keeps it until the new frame is
    // ready, which avoids flicker.
    if (hadPreview)
        BitBlt(m_work.dc, last.left, last.top, last.right - last.left, last.bottom - last.top, m_background.dc,
               last.left, last.top, SRCCOPY);
    bool blended = false;
    // Blending costs more than the two block copies below, so a drag without the lasting buffer
    // uses it for the first frame alone.
    if (m_bBlendAllowed && (m_blendBuffer || !hadPreview)) {
        // The first frame is blended on truecolor and grey images even without the buffer.
        const bool temporary = !m_blendBuffer;
        if (temporary)
            m_blendBuffer = New24(m_nPicW, m_nPicH);
        if (m_blendBuffer) {
            BlendPreview(f);
            blended = true;
        }
        if (temporary)
            m_blendBuffer.reset();
    }
    const int fw = f.right - f.left, fh = f.bottom - f.top;
    if (!blended) {
        if (m_mask.dc) {
            // The AND cuts a black hole in the picture's shape, and the OR fills it. The order
            // cannot be swapped.
            BitBlt(m_work.dc, f.left, f.top, fw, fh, m_mask.dc, f.srcLeft, f.srcTop, SRCAND);
            BitBlt(m_work.dc, f.left, f.top, fw, fh, m_picture.dc, f.srcLeft, f.srcTop, SRCPAINT);
        } else {
            BitBlt(m_work.dc, f.left, f.top, fw, fh, m_picture.dc, f.srcLeft, f.srcTop, SRCCOPY);
        }
    }
    const RECT dest = {f.left, f.top, f.right, f.bottom};
    RECT both;
    // Overlapping frames are shown in one copy of their union: columns 0 to 50 and 10 to 60 are
    // updated as 0 to 60. Frames that lie apart are copied separately, which spares the area
    // between them.
    if (hadPreview && IntersectRect(&both, &dest, &last)) {
        UnionRect(&both, &dest, &last);
        UpdateScreen(both);
    } else {
        if (hadPreview)
            UpdateScreen(last);
        UpdateScreen(dest);
    }
    m_rectPreview = dest;
}

void CDragImage::BlendPreview(const drag::Frame& f)
{
    // The source rectangle in picture pixels.
    int sl = f.srcLeft, st = f.srcTop, sr = f.srcRight, sb = f.srcBottom;
    if (m_dZoom != 1.0) {
        sl = int(sl * m_dZoom), st = int(st * m_dZoom);
        sr = std::min(m_nPicW, int(sr * m_dZoom)), sb = std::min(m_nPicH, int(sb * m_dZoom));
    }
    const int sw = sr - sl, sh = sb - st;
    // Truncation can leave nothing to draw: at a factor of 0.25, columns 1 and 3 both become 0.
    if (sw <= 0 || sh <= 0)
        return;
    const int fw = f.right - f.left, fh = f.bottom - f.top;
    Surface under;
    if (!under.Make(m_work.dc, m_nPicW, m_nPicH, false))
        return;
    SetStretchBltMode(under.dc, COLORONCOLOR);
    // The pixels come from the untouched background, not from m_work, so earlier frames are not
    // blended in again. Only the frame's part of this picture-sized bitmap is filled.
    StretchBlt(under.dc, sl, st, sw, sh, m_background.dc, f.left, f.top, fw, fh, SRCCOPY);
    win::GlobalLockScope buf(m_blendBuffer.get());
    win::GlobalLockScope pic(m_pictureCopy.get());
    win::GlobalLockScope msk(m_maskCopy.get());
    if (!buf.data() || !pic.data() || !msk.data()) {
        under.Free();
        return;
    }
    BITMAPINFO* info = buf.as<BITMAPINFO>();
    SelectObject(under.dc, under.old);   // GetDIBits wants the bitmap out of any DC
    GetDIBits(under.dc, under.bitmap, 0, UINT(m_nPicH), buf.as<BYTE>() + 40, info, DIB_RGB_COLORS);
    // Selected back in, so that Free finds the surface in the state it expects.
    SelectObject(under.dc, under.bitmap);
    const Rows b = RowsOf24(buf.data(), m_nPicW), p = RowsOf24(pic.data(), m_nPicW);
    const size_t maskStride = pixel::RowBytes(pixel::kGrey, m_nPicW);
    const BYTE* maskRows = msk.as<BYTE>() + kMaskHeader;
    // Bitmap rows run bottom-up: the frame's top source row is row H - sb .. H - st - 1.
    for (int r = m_nPicH - sb; r < m_nPicH - st; ++r)
        m_pfnMerge(b.Row(r), p.Row(r), maskRows + size_t(r) * maskStride, sl, sl, sw);
    SetStretchBltMode(m_work.dc, COLORONCOLOR);
    // The source position also counts from the bottom. With a picture 100 rows high and a frame of
    // rows 10 to 40, rows 60 to 89 were blended above and the copy starts at row 60.
    StretchDIBits(m_work.dc, f.left, f.top, fw, fh, sl, m_nPicH - sb, sw, sh, buf.as<BYTE>() + 40, info,
                  DIB_RGB_COLORS, SRCCOPY);
    under.Free();
}

void CDragImage::End(int x, int y, BOOL drop, RECT* imageRect, RECT* sourceRect)
{
    // The preview is brought to the release point first, so it stands where the picture will be
    // dropped.
    Move(x, y);
    HCURSOR kept = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // Both rectangles are emptied first, so a caller whose drop never starts does not read old
    // values.
    if (imageRect)
        *imageRect = RECT{0, 0, 0, 0};
    if (sourceRect)
        *sourceRect = RECT{0, 0, 0, 0};
    BOOL dropped = FALSE;
    const QDXFORM* xf = m_bActive ? ToolServices()->ViewTransform(m_pView) : nullptr;
    if (drop && xf) {
        POINT c = {x, y};
        // Converts the point in place from view to image coordinates, which DropIntoImage expects.
        xf->XForm(&c, QDXF_POINT);
        dropped = DropIntoImage(c, imageRect, sourceRect);
    }
    // The background dates from before the drop, so it is put back only when nothing was dropped;
    // afterwards it would hide the new pixels.
    if (!dropped)
        RestoreLastPreview();
    SetCursor(kept);
    // This comes last: it frees the surfaces that RestoreLastPreview reads and sets the cursor
    // from before the drag.
    Reset();
}

// Takes a centre already in image coordinates, so no view transform is needed. The drag is over
// afterwards even when the drop failed.
BOOL CDragImage::DropAt(POINT imageCentre)
{
    const BOOL dropped = m_bActive ? DropIntoImage(imageCentre, nullptr, nullptr) : FALSE;
    Reset();
    return dropped;
}

BOOL CDragImage::DropIntoImage(POINT c, RECT* imageRect, RECT* sourceRect)
{
    CToolServices* services = ToolServices();
    WA* image = services->Image(m_pView);
    if (!image || !m_pictureCopy || !m_maskCopy)
        return FALSE;
    // The picture is placed by its centre in image pixels, at its own size: a zoomed-out
    // view's screen size never cuts it.
    const drag::Placement pl = drag::PlaceAtCentre(c.x, c.y, m_nPicW, m_nPicH, image->m_nWidth, image->m_nHeight);
    // A picture lying wholly outside the image changes nothing. One 40 wide centred on column 10
    // would begin at -10, so it is cut to columns 0 to 30 and read from its own column 10.
    if (pl.empty())
        return FALSE;
    const int kind = image->m_nKind;
    const drag::RowFn rowFn = drag::RowFunctionOfKind(kind);
    if (!rowFn)
        return FALSE;
    // All writing goes into this copy. A failure further down frees it and leaves the view's image
    // as it was.
    WAPtr copy(NewImageCopy(image));
    if (!copy) {
        CMsgBox(IDS_NO_MEMORY, 1);
        return FALSE;
    }
    if (imageRect)
        *imageRect = RECT{pl.left, pl.top, pl.right, pl.bottom};
    // The same size as the image rectangle, moved to the part of the picture that is used: columns
    // 10 to 40 in the example above.
    if (sourceRect)
        *sourceRect = RECT{pl.sx, pl.sy, pl.right - pl.left + pl.sx, pl.bottom - pl.top + pl.sy};
    const int n = pl.right - pl.left;
    win::GlobalLockScope pic(m_pictureCopy.get());
    win::GlobalLockScope msk(m_maskCopy.get());
    if (!pic.data() || !msk.data()) {
        CMsgBox(IDS_NO_MEMORY, 1);
        return FALSE;
    }
    const Rows p = RowsOf24(pic.data(), m_nPicW);
    const Rows m = {msk.as<BYTE>() + kMaskHeader, pixel::RowBytes(pixel::kGrey, m_nPicW)};
    if (kind == WA_KIND_TRUE) {
        for (int r = pl.top; r < pl.bottom; ++r) {
            const int pr = pl.sy + (r - pl.top);
            // The row function gets separate start columns for the image and the picture; the mask
            // is read at the picture's column.
            rowFn(copy->RowBits(r), p.Row(pr), m.Row(pr), pl.left, pl.sx, n);
        }
    } else {
        // The picture's rows become palette indexes of the copy first.
        const int colours = kind == WA_KIND_BW ? 2 : kind == WA_KIND_PAL4 ? 16 : 256;
        std::vector<BYTE> palBlock(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * 256);
        auto* pal = reinterpret_cast<LOGPALETTE*>(palBlock.data());
        pal->palVersion = 0x300;
        pal->palNumEntries = WORD(colours);
        // The dithering aims at the palette of the image itself, so the indexes it gives can be
        // written without translation.
        copy->GetPaletteEntries(0, colours, pal->palPalEntry);
        std::vector<BYTE> indexes(size_t(m_nPicW) + 8), packed(pixel::RowBytes(kind, m_nPicW) + 4);
        QDHISTOGRAM* hist = CreateColorHistogram();
        QDHISTTABLE* table = hist ? GetHistogramTable(hist) : nullptr;
        QDDITHERER* dither = table ? CreateDitherer(QDDTH_INPUT_BGR, colours, kind == WA_KIND_BW ? 0 : 7,
                                                    table->dwTableId, pal, nullptr, nullptr, nullptr, m_nPicW - 1,
                                                    nullptr)
                                   : nullptr;
        // Each object was made only if the one before it succeeded, so just those that exist are
        // freed, the table before its histogram.
        if (!dither) {
            if (table)
                FreeHistogramTable(hist);
            if (hist)
                DeleteColorHistogram(hist);
            CMsgBox(IDS_NO_MEMORY, 1);
            return FALSE;
        }
        const int bits = pixel::BitsOfKind(kind);
        for (int r = pl.top; r < pl.bottom; ++r) {
            const int pr = pl.sy + (r - pl.top);
            // The whole picture row is dithered, even when only n of its columns fall inside the
            // image.
            DitherRow(p.Row(pr), indexes.data(), dither);
            const BYTE* row = indexes.data();
            if (bits < 8) {
                // Below 8 bits several pixels share a byte. The indexes are packed at column pl.sx
                // again, so the row function can use the same source column for every depth.
                drag::PackIndexes(bits, indexes.data() + pl.sx, n, packed.data(), pl.sx);
                row = packed.data();
            }
            rowFn(copy->RowBits(r), row, m.Row(pr), pl.left, pl.sx, n);
        }
        DeleteDitherer(dither);
        FreeHistogramTable(hist);
        DeleteColorHistogram(hist);
    }
    // Only a finished copy reaches the view, and release hands over its ownership.
    services->InstallImage(m_pView, copy.release());
    return TRUE;
}

// Returns a 24-bit bitmap of the covered image area with the picture blended in. The drag stays
// active, so this may be repeated at other points.
BITMAPINFOHEADER* CDragImage::ComposeAt(int x, int y, RECT* imageRect)
{
    if (!m_bActive)
        return nullptr;
    CToolServices* services = ToolServices();
    WA* image = services->Image(m_pView);
    const QDXFORM* xf = services->ViewTransform(m_pView);
    if (!image || !xf || !m_pictureCopy || !m_maskCopy)
        return nullptr;
    POINT c = {x, y};
    xf->XForm(&c, QDXF_POINT);
    const drag::Placement pl = drag::PlaceAtCentre(c.x, c.y, m_nPicW, m_nPicH, image->m_nWidth, image->m_nHeight);
    if (pl.empty())
        return nullptr;
    const RECT area = {pl.left, pl.top, pl.right, pl.bottom};
    win::GlobalBlock under(ImageToPackedDIBExact(image, &area));
    if (!under)
        return nullptr;
    // The image area goes through the same expansion as the picture, so both are 24-bit rows when
    // they are blended.
    win::GlobalBlock result(PrepareTrueColorDIB(under.get(), image->m_nKind));
    under.reset();
    if (!result)
        return nullptr;
    const int w = pl.right - pl.left;
    {
        win::GlobalLockScope res(result.get());
        win::GlobalLockScope pic(m_pictureCopy.get());
        win::GlobalLockScope msk(m_maskCopy.get());
        if (!res.data() || !pic.data() || !msk.data())
            return nullptr;
        // The result is only w pixels wide, so its row length differs from that of the full
        // picture.
        const Rows out = RowsOf24(res.data(), w), p = RowsOf24(pic.data(), m_nPicW);
        const Rows m = {msk.as<BYTE>() + kMaskHeader, pixel::RowBytes(pixel::kGrey, m_nPicW)};
        // The result starts at the cut area: column 0 of row i meets column pl.sx of picture row
        // pl.sy + i.
        for (int i = 0; i < pl.bottom - pl.top; ++i)
            drag::Blend24(out.Row(i), p.Row(pl.sy + i), m.Row(pl.sy + i), 0, pl.sx, w);
    }
    if (imageRect)
        *imageRect = area;
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(result.get()));
    if (!header)
        return nullptr;
    // The block is given up only once it is locked; before that, a return still frees it. The
    // caller receives a locked global block and has to unlock and free it through its handle.
    result.release();
    return header;
}
