/*
 * Supplies the print and page setup dialogs and the routine that stretches a packed bitmap onto a
 * device context. Page setup packs the view's image once, on construction, and draws from that
 * copy when the dialog asks for its sample text area. The stretching reads sizes, palette and
 * pixels from the packed block alone.
 */
#include "print_image.h"

#include "image_helpers.h"
#include "print_rules.h"
#include "zenbor_doc.h"
#include "zenbor_view.h"

CPrintImageDlg::CPrintImageDlg()
    : CPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE,
                   nullptr)
{
}

CPageSetupDlg::CPageSetupDlg(CZenborView* view)
    : CPageSetupDialog(PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS, nullptr), m_pView(view)
{
    CZenborDoc* doc = view ? view->GetDocument() : nullptr;
    WA* image = doc ? doc->Image() : nullptr;
    if (image) {
        const RECT whole{0, 0, image->m_nWidth, image->m_nHeight};
        m_hDIB.reset(ImageToPackedDIB(image, &whole));
    }
}

UINT CPageSetupDlg::OnDrawPage(CDC* dc, UINT message, LPRECT rect)
{
    // Only the sample text area is taken over; the nonzero result below tells the dialog not to
    // draw its own text there.
    if (message != WM_PSD_GREEKTEXTRECT || !rect)
        return CPageSetupDialog::OnDrawPage(dc, message, rect);
    CZenborDoc* doc = m_pView ? m_pView->GetDocument() : nullptr;
    WA* image = doc ? doc->Image() : nullptr;
    if (!image || !m_hDIB.get())
        return CPageSetupDialog::OnDrawPage(dc, message, rect);
    const printing::PageRect fitted = printing::FitRectInto(
        {0, 0, image->m_nWidth, image->m_nHeight}, {rect->left, rect->top, rect->right, rect->bottom});
    StretchPackedDIB(dc->m_hDC, m_hDIB.get(), RECT{fitted.left, fitted.top, fitted.right, fitted.bottom});
    return 1;
}

BOOL StretchPackedDIB(HDC dc, HGLOBAL dib, const RECT& target)
{
    win::GlobalLockScope lock(dib);
    auto* info = static_cast<const BITMAPINFOHEADER*>(lock.data());
    if (!info || info->biWidth <= 0 || info->biHeight == 0)
        return FALSE;
    // A zero count means a full palette below 16 bits: at 8 bits that is 256 entries or 1024
    // bytes, so after a 40-byte header the pixels start at byte 1064.
    DWORD colours = info->biClrUsed;
    if (!colours && info->biBitCount < 16)
        colours = 1u << info->biBitCount;
    const BYTE* bits = reinterpret_cast<const BYTE*>(info) + info->biSize + colours * sizeof(RGBQUAD);
    const int w = info->biWidth;
    const int h = info->biHeight < 0 ? -info->biHeight : info->biHeight;
    // Rows are padded to four bytes: 10 pixels of 24 bits are 240 bits, which take 32 bytes.
    const size_t stride = ((size_t(w) * info->biBitCount + 31) / 32) * 4;
    const size_t bytes = info->biSizeImage ? info->biSizeImage : stride * size_t(h);
    const BITMAPINFO* bmi = reinterpret_cast<const BITMAPINFO*>(info);
    const int oldMode = ::SetStretchBltMode(dc, COLORONCOLOR);
    const int tw = target.right - target.left, th = target.bottom - target.top;
    // A negative height marks rows stored from the top; these go out in one call at any size, as
    // the band arithmetic counts from the bottom. With h 1000, a band of 100 rows at srcTop 200
    // reads from source row 700.
    if (bytes <= printing::kMaxSingleStretchBytes || info->biHeight < 0) {
        ::StretchDIBits(dc, target.left, target.top, tw, th, 0, 0, w, h, bits, bmi, DIB_RGB_COLORS, SRCCOPY);
    } else {
        // Rows are stored from the bottom: a band's source starts that many rows up.
        for (const printing::PrintBand& b : printing::PlanPrintBands(h, target.top, th))
            ::StretchDIBits(dc, target.left, b.dstTop, tw, b.dstRows, 0, h - (b.srcTop + b.srcRows), w, b.srcRows,
                            bits, bmi, DIB_RGB_COLORS, SRCCOPY);
    }
    ::SetStretchBltMode(dc, oldMode);
    return TRUE;
}
