// The view's printing and its full-screen command: print preparation with the image as a
// packed bitmap, the page with its margins and the fitted image, the end of a job or a
// preview, Page Setup with the image in its page picture, and the default margins that
// print an image at its natural size.
#include "zenbor_view.h"

#include "dravel_res.h"
#include "fullscreen_wnd.h"
#include "image_helpers.h"
#include "print_image.h"
#include "print_rules.h"
#include "quend_child_frm.h"
#include "view_services.h"
#include "zenbor_doc.h"

void CZenborView::OnFullScreen()
{
    CZenborDoc* doc = GetDocument();
    WA* image = doc ? doc->Image() : nullptr;
    if (!image)
        return;
    int mode[5] = {1, 0, 16777216, 1, 1};
    if (m_pDrawContext)
        m_pDrawContext->GetDisplayMode(mode);
    CFullScreenWnd::Open(image, mode, ViewServices()->FullScreenClass());
}

void CZenborView::OnUpdateNeedsImage(CCmdUI* ui)
{
    CZenborDoc* doc = GetDocument();
    ui->Enable(doc && doc->Image());
}

BOOL CZenborView::OnPreparePrinting(CPrintInfo* info)
{
    CZenborDoc* doc = GetDocument();
    WA* image = doc ? doc->Image() : nullptr;
    m_hPrintDIB.reset();
    if (image) {
        const RECT whole{0, 0, image->m_nWidth, image->m_nHeight};
        m_hPrintDIB.reset(ImageToPackedDIB(image, &whole));
    }
    delete info->m_pPD;
    info->m_pPD = new CPrintImageDlg;
    if (DoPreparePrinting(info))
        return TRUE;
    m_hPrintDIB.reset();   // no job: the bitmap goes now, not at the next one
    return FALSE;
}

void CZenborView::OnDraw(CDC* dc)
{
    // The view paints the screen itself; OnDraw prints a page.
    if (!dc || !dc->IsPrinting())
        return;
    PrintPageMetrics m;
    m.dpiX = dc->GetDeviceCaps(LOGPIXELSX);
    m.dpiY = dc->GetDeviceCaps(LOGPIXELSY);
    m.pageWidth = dc->GetDeviceCaps(HORZRES);
    m.pageHeight = dc->GetDeviceCaps(VERTRES);
    PrintPage(dc->m_hDC, m);
}

BOOL CZenborView::PrintPage(HDC dc, const PrintPageMetrics& m, RECT* fitted)
{
    CZenborDoc* doc = GetDocument();
    WA* image = doc ? doc->Image() : nullptr;
    if (!image)
        return FALSE;
    const printing::PageRect printable{
        printing::MarginToDevice(m_rectMargins.left, m_rectMinMargins.left, m.dpiX),
        printing::MarginToDevice(m_rectMargins.top, m_rectMinMargins.top, m.dpiY),
        m.pageWidth - printing::MarginToDevice(m_rectMargins.right, m_rectMinMargins.right, m.dpiX),
        m.pageHeight - printing::MarginToDevice(m_rectMargins.bottom, m_rectMinMargins.bottom, m.dpiY)};
    const printing::PageRect r = printing::FitRectInto({0, 0, image->m_nWidth, image->m_nHeight}, printable);
    const RECT target{r.left, r.top, r.right, r.bottom};
    if (fitted)
        *fitted = target;
    if (!m_hPrintDIB.get()) {
        CMsgBox(IDS_NO_MEMORY, 1);
        return FALSE;
    }
    return StretchPackedDIB(dc, m_hPrintDIB.get(), target);
}

void CZenborView::OnEndPrinting(CDC*, CPrintInfo*)
{
    m_hPrintDIB.reset();
    if (CFrameWnd* frame = GetParentFrame())
        frame->ShowWindow(SW_RESTORE);
    ApplyRulerSetting();
}

void CZenborView::OnPrintPreview()
{
    CFrameWnd* frame = GetParentFrame();
    if (frame)
        frame->ShowWindow(SW_MINIMIZE);
    OnFilePrintPreview();
    // A preview that could not start (no printer) leaves the window as it was.
    if (frame && !CPrintPreviewWnd::Current())
        frame->ShowWindow(SW_RESTORE);
}

void CZenborView::OnPageSetup()
{
    CPageSetupDlg dlg(this);
    dlg.m_psd.Flags |= PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS;
    dlg.m_psd.hwndOwner = ViewServices()->MainWindow();
    dlg.m_psd.rtMargin = m_rectMargins;
    CDocApp* app = AfxGetDocApp();
    if (app && app->GetPrinterDeviceDefaults(nullptr)) {
        dlg.m_psd.hDevMode = app->m_hDevMode;
        dlg.m_psd.hDevNames = app->m_hDevNames;
    }
    if (dlg.DoModal() != IDOK)
        return;
    dlg.GetMargins(&m_rectMargins, &m_rectMinMargins);
    if (app)
        app->SelectPrinter(dlg.m_psd.hDevNames, dlg.m_psd.hDevMode, TRUE);
}

void CZenborView::SetDefaultPrintMargins()
{
    CZenborDoc* doc = GetDocument();
    WA* image = doc ? doc->Image() : nullptr;
    CDocApp* app = AfxGetDocApp();
    if (!image || !app || !app->GetPrinterDeviceDefaults(nullptr))
        return;
    HDC printer = app->CreatePrinterDC();
    if (!printer)
        return;
    const int sizeMm = ::GetDeviceCaps(printer, HORZSIZE);
    const bool known = sizeMm && ::GetDeviceCaps(printer, VERTSIZE) && ::GetDeviceCaps(printer, HORZRES) &&
                       ::GetDeviceCaps(printer, VERTRES);
    ::DeleteDC(printer);
    const DWORD dpi = image->GetDPI();
    if (!known || !WADPIX(dpi) || !WADPIY(dpi))
        return;
    m_rectMargins.left = m_rectMargins.right = printing::DefaultSideMargin(sizeMm, image->m_nWidth, WADPIX(dpi));
}
