// The Move Fragment tool's work on images.
#include "fragment_lift.h"

#include <algorithm>
#include <vector>

#include "image_helpers.h"
#include "pixel/view.h"

namespace {

// Lifts a selection from an image as a picture and a coverage mask, fills the place it left with
// paper, and lays a lifted picture on paper. LiftFragment makes its own copy of the selection
// limited to the image, draws its shape as grey coverage and hands everything over only when all
// steps worked. CutOutFragment and PictureOnPaper then read the mask's rows directly after this
// header size, so the mask must be an 8-bit DIB with a full table of 256 colours. PaperFor turns a
// colour into the value the image's kind stores.
constexpr size_t kMaskHeader = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);

// The rectangle cut to the image; empty when nothing is left.
QNRect ClipToImage(QNRect r, int w, int h)
{
    // The width shrinks before x is reset: x -5 and width 20 become x 0 and width 15.
    if (r.x < 0)
        r.width += r.x, r.x = 0;
    if (r.y < 0)
        r.height += r.y, r.y = 0;
    r.width = std::min(r.width, w - r.x);
    r.height = std::min(r.height, h - r.y);
    if (r.width < 0)
        r.width = 0;
    if (r.height < 0)
        r.height = 0;
    return r;
}

// Deletes its fragment on every early return; release() hands it to a new owner instead.
struct FragmentHolder {
    LPFRG f = nullptr;
    ~FragmentHolder()
    {
        if (f)
            DeleteFragment(f);
    }
    LPFRG release()
    {
        LPFRG r = f;
        f = nullptr;
        return r;
    }
};

// The coverage image smoothed over `degree` pixels inside the shape of `mask`, placed at
// (x, y); null when it cannot be made.
WA* SmoothedCoverage(LPFRG mask, int degree, int x, int y, int w, int h)
{
    WAPtr smooth(NewImageFromBits(WA_KIND_GRAY, w, h, nullptr));
    if (!smooth)
        return nullptr;
    PixelAccessPtr access(smooth.get(), 1);
    HSMOOTHEDGE state = access ? InitSmoothEdge(mask, degree) : nullptr;
    if (!state)
        return nullptr;
    for (int i = 0; i < h; ++i) {
        BYTE* row = SafeGetRow(i, access.get());
        if (!row)
            continue;
        // The edge is asked for in image coordinates, while i counts rows of the coverage image
        // itself.
        GetSmoothEdge(row, y + i, x, w, degree, state);
        frag::CoverageFromEdge(row, size_t(w));
    }
    EndSmoothEdge(state);
    return smooth.release();
}

int NearestEntry(const PALETTEENTRY* pal, int count, COLORREF c)
{
    int best = 0;
    long bestD = 0x7FFFFFFF;
    for (int i = 0; i < count; ++i) {
        const long dr = pal[i].peRed - GetRValue(c), dg = pal[i].peGreen - GetGValue(c), db = pal[i].peBlue - GetBValue(c);
        const long d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index among equally near colours. An empty
        // palette gives 0.
        if (d < bestD)
            bestD = d, best = i;
    }
    return best;
}

}  // namespace

void LiftedFragment::Clear()
{
    picture.reset();
    mask.reset();
    if (fragment)
        DeleteFragment(fragment);
    fragment = nullptr;
    rect = RECT{0, 0, 0, 0};
    width = height = 0;
}

BOOL LiftFragment(WA* image, LPFRG selection, int edgeDegree, LiftedFragment* out)
{
    // Cleared first, so a failed lift leaves nothing of an earlier one behind.
    out->Clear();
    QNRect bound{};
    if (!image || !selection || !GetFragmentBoundRect(selection, &bound))
        return FALSE;
    const int W = image->m_nWidth, H = image->m_nHeight;
    const BOOL inverted = IsFrgInverted(selection);
    FragmentHolder copy;
    if (inverted) {
        // Everything outside the shape: the whole image, the shape taken away below.
        const QNRect whole = {0, 0, W, H};
        FragmentHolder rect;
        rect.f = CreateRectFrg(&whole, FALSE);
        const FRGITEM item = {FRGOP_ADD, rect.f};
        copy.f = rect.f ? CreateComplexFrg(1, &item) : nullptr;
    } else if (bound.x < 0 || bound.y < 0 || bound.x + bound.width > W || bound.y + bound.height > H) {
        const QNRect inside = ClipToImage(bound, W, H);
        // A shape that reaches past the image is redrawn into a mask of the clipped size, so the
        // copy holds only what lies inside.
        copy.f = CreateEmptyMask(&inside);
        if (copy.f && !PutFragmentToMask(copy.f, selection, FRGMASK_BRUSH))
            return FALSE;
    } else {
        copy.f = CreateFragmentIndirect(selection);
    }
    if (!copy.f)
        return FALSE;
    QNRect lifted{};
    if (!GetFragmentBoundRect(copy.f, &lifted))
        return FALSE;
    lifted = ClipToImage(lifted, W, H);
    if (lifted.width <= 0 || lifted.height <= 0)
        return FALSE;
    RECT r;
    QNRectToRect(&r, &lifted);
    win::GlobalBlock picture(ImageToPackedDIBExact(image, &r));
    if (!picture)
        return FALSE;
    if (inverted) {
        // The inversion is switched off so that the plain shape is subtracted from the whole
        // image. It is switched back before the result is tested, so the caller's selection is the
        // same after a failure too.
        SetFrgInversion(selection, FALSE);
        const BOOL added = AddToComplexFrg(copy.f, selection, FRGOP_SUBTRACT);
        SetFrgInversion(selection, TRUE);
        if (!added)
            return FALSE;
    }
    FragmentHolder mask;
    mask.f = CreateEmptyMask(&lifted);
    if (!mask.f || !PutFragmentToMask(mask.f, copy.f, FRGMASK_SHAPE))
        return FALSE;
    WAPtr coverage(GetMaskWA(mask.f));
    if (!coverage)
        return FALSE;
    const int degree = std::min(std::max(edgeDegree, 0), 254);
    // Degree 0 keeps the hard edge, and if smoothing fails the unsmoothed coverage stays in use.
    if (degree != 0)
        if (WA* smooth = SmoothedCoverage(mask.f, degree, lifted.x, lifted.y, lifted.width, lifted.height))
            coverage.reset(smooth);
    const RECT all = {0, 0, lifted.width, lifted.height};
    win::GlobalBlock maskBits(ImageToPackedDIB(coverage.get(), &all));
    if (!maskBits)
        return FALSE;
    // The output is filled only from here on, when nothing can fail any more. The fragment now
    // belongs to it and is deleted by Clear.
    out->picture = std::move(picture);
    out->mask = std::move(maskBits);
    out->fragment = copy.release();
    out->rect = r;
    out->width = lifted.width;
    out->height = lifted.height;
    return TRUE;
}

frag::Paper PaperFor(const WA* image, COLORREF colour, int index)
{
    frag::Paper p;
    p.red = GetRValue(colour), p.green = GetGValue(colour), p.blue = GetBValue(colour);
    if (!image)
        return p;
    const int kind = image->m_nKind;
    if (kind == WA_KIND_TRUE)
        return p;
    if (kind == WA_KIND_GRAY) {
        // A grey image takes a valid index as the grey level, otherwise the brightness of the
        // colour.
        p.index = index >= 0 && index < 256 ? index : pixel::Luma(pixel::Rgb{p.red, p.green, p.blue});
        return p;
    }
    PALETTEENTRY pal[256] = {};
    const int count = std::min(std::max(image->m_nPaletteEntries, 0), 256);
    image->GetPaletteEntries(0, count, pal);
    // A valid index wins even if its palette entry differs from the colour; the nearest entry is
    // only the fallback.
    p.index = index >= 0 && index < count ? index : NearestEntry(pal, count, colour);
    return p;
}

BOOL CutOutFragment(WA* image, const LiftedFragment& lifted, const frag::Paper& paper)
{
    if (!image || !lifted.mask)
        return FALSE;
    PixelAccessPtr access(image, 1);
    win::GlobalLockScope m(lifted.mask.get());
    if (!access || !m.data())
        return FALSE;
    const size_t stride = pixel::RowBytes(pixel::kGrey, lifted.width);
    const BYTE* rows = m.as<BYTE>() + kMaskHeader;
    for (int i = 0; i < lifted.height; ++i) {
        const int y = int(lifted.rect.top) + i;
        // Rows outside the image are passed over, so the rectangle need not fit it vertically.
        if (y < 0 || y >= image->m_nHeight)
            continue;
        if (BYTE* row = SafeGetRow(y, access.get()))
            frag::CutOutRow(image->m_nKind, row, int(lifted.rect.left), rows + size_t(i) * stride, lifted.width, paper);
    }
    return TRUE;
}

WA* PictureOnPaper(HGLOBAL picture, HGLOBAL mask, COLORREF paper, int paperIndex)
{
    WAPtr pic(ImageFromDIBHandle(picture, FALSE));
    if (!pic)
        return nullptr;
    WAPtr result(NewImageCopy(pic.get()));
    // From here on a failure returns the plain picture rather than nothing.
    if (!result)
        return pic.release();
    win::GlobalLockScope m(mask);
    const BITMAPINFOHEADER* h = m.as<BITMAPINFOHEADER>();
    const int w = pic->m_nWidth, height = pic->m_nHeight;
    // The mask must match the picture's width, cover its height and really hold that many bytes,
    // since its rows are read by pointer. The absolute value allows for the negative height of a
    // top-down DIB.
    if (!h || h->biWidth != w || std::abs(int(h->biHeight)) < height || h->biBitCount != 8 ||
        GlobalSize(mask) < kMaskHeader + pixel::RowBytes(pixel::kGrey, w) * size_t(height))
        return pic.release();
    const frag::Paper p = PaperFor(result.get(), paper, paperIndex);
    const size_t stride = pixel::RowBytes(pixel::kGrey, w);
    const BYTE* rows = m.as<BYTE>() + kMaskHeader;
    std::vector<uint8_t> weights(static_cast<size_t>(w));
    for (int y = 0; y < height; ++y) {
        BYTE* row = result->RowBits(y);
        // Paper overwrites the copied row first, then the picture is merged over it by coverage.
        // That is why the source pixels come from pic, while the copy supplies the size, kind and
        // palette.
        frag::FillPaperRow(result->m_nKind, row, w, p);
        frag::MergeRow(result->m_nKind, row, pic->RowBits(y), rows + size_t(y) * stride, w, weights.data());
    }
    return result.release();
}
