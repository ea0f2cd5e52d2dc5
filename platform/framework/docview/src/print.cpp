// Printing of views: preparing a job through the print dialog (or the default printer),
// the printing loop page by page, the print preview window, and the application's chosen
// printer.
#include "docview.h"
#include "dvprint.h"

// ---- the application's printer ----

BOOL CDocApp::GetPrinterDeviceDefaults(PRINTDLGA* pd)
{
    // The first call fetches the system's default printer and later calls reuse it until the
    // selection is freed. If there is none, nothing is stored and the next call tries again.
    if (!m_hDevNames) {
        CPrintDialog dlg(FALSE);
        if (!dlg.GetDefaults())
            return FALSE;
        // Just the names and settings are kept, so a DC that came with them is released here.
        if (dlg.m_pd.hDC)
            ::DeleteDC(dlg.m_pd.hDC);
        m_hDevMode = dlg.m_pd.hDevMode;
        m_hDevNames = dlg.m_pd.hDevNames;
    }
    if (pd) {
        // These are the application's own handles, not copies. The receiver must not free them,
        // and a dialog that replaces them must have its new ones passed to SelectPrinter.
        pd->hDevMode = m_hDevMode;
        pd->hDevNames = m_hDevNames;
    }
    return m_hDevNames != nullptr;
}

void CDocApp::SelectPrinter(HANDLE devNames, HANDLE devMode, BOOL freeOld)
{
    // FALSE is for handles that come back from a dialog, which may already have replaced the old
    // ones. With TRUE the old ones are freed, except a handle that is being set again.
    if (freeOld) {
        if (m_hDevNames && m_hDevNames != devNames)
            ::GlobalFree(m_hDevNames);
        if (m_hDevMode && m_hDevMode != devMode)
            ::GlobalFree(m_hDevMode);
    }
    m_hDevNames = HGLOBAL(devNames);
    m_hDevMode = HGLOBAL(devMode);
}

HDC CDocApp::CreatePrinterDC()
{
    // The DC returned belongs to the caller, who has to delete it; the dialog object is used here
    // without being shown.
    if (!GetPrinterDeviceDefaults(nullptr))
        return nullptr;
    CPrintDialog dlg(FALSE);
    dlg.m_pd.hDevMode = m_hDevMode;
    dlg.m_pd.hDevNames = m_hDevNames;
    return dlg.CreatePrinterDC();
}

void CDocApp::OnFilePrintSetup()
{
    CPrintDialog dlg(TRUE);
    GetPrinterDeviceDefaults(&dlg.m_pd);
    if (dlg.DoModal() == IDOK)
        SelectPrinter(dlg.m_pd.hDevNames, dlg.m_pd.hDevMode, FALSE);
}

void CDocApp::FreePrinterSelection()
{
    // Leaves both handles null, so the next request loads the default printer again.
    SelectPrinter(nullptr, nullptr, TRUE);
}

// ---- a print job ----

CPrintInfo::CPrintInfo() : m_pPD(new CPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION)) {}

// The job owns the dialog object and the printer DC inside it, so code that wraps this DC in a CDC
// has to detach it first.
CPrintInfo::~CPrintInfo()
{
    if (m_pPD && m_pPD->m_pd.hDC)
        ::DeleteDC(m_pPD->m_pd.hDC);
    delete m_pPD;
}

// The dialog's numbers count only if the user chose a page range. For a view with pages 1 to 12,
// choosing 3 to 5 gives 3 here and 5 from GetToPage; otherwise they give 1 and 12.
UINT CPrintInfo::GetFromPage() const
{
    return (m_pPD->m_pd.Flags & PD_PAGENUMS) ? m_pPD->m_pd.nFromPage : GetMinPage();
}

UINT CPrintInfo::GetToPage() const
{
    return (m_pPD->m_pd.Flags & PD_PAGENUMS) ? m_pPD->m_pd.nToPage : GetMaxPage();
}

namespace {
// The device's printable page in its pixels.
CRect PageOf(HDC dc) { return CRect(0, 0, ::GetDeviceCaps(dc, HORZRES), ::GetDeviceCaps(dc, VERTRES)); }
}  // namespace

// On success the info holds a printer DC and the first page number. On failure the caller drops
// the job, and the info's destructor releases what was made.
BOOL CView::DoPreparePrinting(CPrintInfo* info)
{
    CDocApp* app = AfxGetDocApp();
    if (!app || !info || !info->m_pPD)
        return FALSE;
    PRINTDLGA& pd = info->m_pPD->m_pd;
    // Preview and direct printing show no dialog, so they depend on a known printer.
    if (info->m_bPreview || info->m_bDirect) {
        if (!app->GetPrinterDeviceDefaults(&pd)) {
            AfxMessageBox(AfxFrameworkText(FwText::noPrinter), MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
    } else {
        // The result is ignored because the user can still choose a printer in the dialog.
        app->GetPrinterDeviceDefaults(&pd);
        pd.Flags |= PD_RETURNDC;
        pd.Flags &= ~DWORD(PD_PRINTSETUP);
        const INT_PTR answer = info->m_pPD->DoModal();
        // The dialog may have made new handles for the chosen printer.
        if (pd.hDevNames != app->m_hDevNames || pd.hDevMode != app->m_hDevMode)
            app->SelectPrinter(pd.hDevNames, pd.hDevMode, FALSE);
        // Checked after the handles are recorded, because the dialog may have replaced them even
        // if the user cancelled.
        if (answer != IDOK)
            return FALSE;
    }
    // Preview and direct printing come here without a DC, as no dialog has supplied one.
    if (!pd.hDC)
        info->m_pPD->CreatePrinterDC();
    if (!pd.hDC) {
        AfxMessageBox(AfxFrameworkText(FwText::printJobFailed), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    info->m_nCurPage = info->GetFromPage();
    return TRUE;
}

BOOL CView::OnPreparePrinting(CPrintInfo* info) { return DoPreparePrinting(info); }

void CView::OnPrint(CDC* dc, CPrintInfo*) { OnDraw(dc); }

void CView::OnFilePrint()
{
    CPrintInfo info;
    // One handler serves both print commands, and the message being processed tells which was
    // used.
    const MSG* msg = GetCurrentMessage();
    if (msg && msg->message == WM_COMMAND && LOWORD(msg->wParam) == ID_FILE_PRINT_DIRECT)
        info.m_bDirect = TRUE;
    if (!OnPreparePrinting(&info))
        return;
    RunPrintJob(&info);
}

// Runs the whole job on the DC that info owns. OnBeginPrinting comes before the page range is
// read, so the view can still set its page count there. OnEndPrinting follows on every path, even
// when the document could not be started.
BOOL CView::RunPrintJob(CPrintInfo* info)
{
    HDC hdc = info->m_pPD->m_pd.hDC;
    CDC dc;
    dc.Attach(hdc);
    dc.m_bPrinting = TRUE;
    OnBeginPrinting(&dc, info);
    CString title = m_pDocument ? m_pDocument->GetTitle() : CString();
    DOCINFOA doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = title.GetString();
    BOOL ok = ::StartDocA(hdc, &doc) > 0;
    if (!ok) {
        AfxMessageBox(AfxFrameworkText(FwText::printJobFailed), MB_OK | MB_ICONEXCLAMATION);
    } else {
        const UINT last = info->GetToPage();
        for (UINT page = info->GetFromPage(); page <= last && info->m_bContinuePrinting; ++page) {
            info->m_nCurPage = page;
            OnPrepareDC(&dc, info);
            // OnPrepareDC may end the job by clearing the flag, for a view that finds its last
            // page while printing. Testing it before StartPage avoids a blank page at the end.
            if (!info->m_bContinuePrinting)
                break;
            if (::StartPage(hdc) <= 0) {
                ok = FALSE;
                break;
            }
            // Keeps changes made while drawing one page from reaching the next. What OnPrepareDC
            // sets comes before the save and so survives the restore.
            const int saved = ::SaveDC(hdc);
            info->m_rectDraw = PageOf(hdc);
            OnPrint(&dc, info);
            ::RestoreDC(hdc, saved);
            if (::EndPage(hdc) <= 0) {
                ok = FALSE;
                break;
            }
            // Caps the job at page 65535, the largest number the dialog's 16-bit page fields can
            // hold.
            if (page == 0xFFFF)
                break;
        }
        // Stopping through m_bContinuePrinting still counts as success and the pages are printed;
        // a failed StartPage or EndPage discards the job.
        if (ok)
            ::EndDoc(hdc);
        else
            ::AbortDoc(hdc);
    }
    OnEndPrinting(&dc, info);
    // The DC goes back to info, whose destructor deletes it.
    dc.Detach();
    return ok;
}

void CView::OnFilePrintPreview()
{
    // On the heap because the preview window outlives this call. Start takes it over, and deletes
    // it itself if it fails.
    auto* info = new CPrintInfo;
    info->m_bPreview = TRUE;
    if (!OnPreparePrinting(info)) {
        delete info;
        return;
    }
    CDC dc;
    dc.Attach(info->m_pPD->m_pd.hDC);
    dc.m_bPrinting = TRUE;
    // Matched by OnEndPrintPreview, which is called when the preview closes or when its window
    // cannot be made.
    OnBeginPrinting(&dc, info);
    dc.Detach();
    CPrintPreviewWnd::Start(this, info);
}

void CView::OnEndPrintPreview(CDC* dc, CPrintInfo* info) { OnEndPrinting(dc, info); }

// ---- the preview window ----

IMPLEMENT_DYNAMIC(CPrintPreviewWnd, CWnd)

BEGIN_MESSAGE_MAP(CPrintPreviewWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

namespace {
// At most one preview is open at a time, and Start closes an earlier one. It is set before the
// window is created, so Current already works during creation.
CPrintPreviewWnd* g_preview = nullptr;
const int kBarHeight = 36;
}  // namespace

CPrintPreviewWnd* CPrintPreviewWnd::Current() { return g_preview; }

BOOL CPrintPreviewWnd::Start(CView* view, CPrintInfo* info)
{
    if (g_preview)
        g_preview->Close();
    auto* wnd = new CPrintPreviewWnd;
    wnd->m_pView = view;
    wnd->m_pInfo = info;
    wnd->m_hPrinterDC = info->m_pPD->m_pd.hDC;
    HWND owner = FwHwnd(AfxGetMainWnd());
    CRect rect(0, 0, 800, 600);
    if (owner)
        ::GetWindowRect(owner, &rect);
    LPCSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
    g_preview = wnd;
    if (!wnd->CreateEx(0, cls, "Print Preview", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE,
                       rect.left, rect.top, rect.Width(), rect.Height(), owner, nullptr)) {
        g_preview = nullptr;
        wnd->m_pInfo = nullptr;
        // Ends the job as Close would: the view gets its end call while the DC is still alive, and
        // info is deleted after that.
        CDC dc;
        dc.Attach(info->m_pPD->m_pd.hDC);
        dc.m_bPrinting = TRUE;
        view->OnEndPrintPreview(&dc, info);
        dc.Detach();
        delete info;
        delete wnd;
        return FALSE;
    }
    const HINSTANCE inst = AfxGetInstanceHandle();
    wnd->print_ = ::CreateWindowExA(0, "BUTTON", "&Print...", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 8, 6, 90, 24,
                                    wnd->m_hWnd, HMENU(UINT_PTR(kPrintButton)), inst, nullptr);
    wnd->close_ = ::CreateWindowExA(0, "BUTTON", "&Close", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 106, 6, 90, 24,
                                    wnd->m_hWnd, HMENU(UINT_PTR(kCloseButton)), inst, nullptr);
    ::SendMessageA(wnd->print_, WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), 0);
    ::SendMessageA(wnd->close_, WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), 0);
    ::SetFocus(wnd->m_hWnd);
    return TRUE;
}

CPrintPreviewWnd::~CPrintPreviewWnd()
{
    if (g_preview == this)
        g_preview = nullptr;
}

CRect CPrintPreviewWnd::PageRect() const
{
    // In a client area of 800 by 600, the button bar and margins leave 768 by 532. A printable
    // page of 8 by 10.5 inches would be 1008 high at full width, so the height is set to 532 and
    // the width becomes 405. Centring puts the left edge at 16 + 181 = 197.
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    client.top += kBarHeight;
    client.DeflateRect(16, 16);
    if (!m_hPrinterDC || client.Width() <= 0 || client.Height() <= 0)
        return CRect(client.left, client.top, client.left, client.top);
    // The page's shape in inches, fitted into the area below the buttons.
    const double w = double(::GetDeviceCaps(m_hPrinterDC, HORZRES)) / ::GetDeviceCaps(m_hPrinterDC, LOGPIXELSX);
    const double h = double(::GetDeviceCaps(m_hPrinterDC, VERTRES)) / ::GetDeviceCaps(m_hPrinterDC, LOGPIXELSY);
    int pw = client.Width(), ph = int(pw * h / w);
    if (ph > client.Height()) {
        ph = client.Height();
        pw = int(ph * w / h);
    }
    const int left = client.left + (client.Width() - pw) / 2;
    const int top = client.top + (client.Height() - ph) / 2;
    return CRect(left, top, left + pw, top + ph);
}

void CPrintPreviewWnd::DrawPage(HDC hdc, const RECT& page)
{
    if (!m_pView || !m_pInfo || !m_hPrinterDC)
        return;
    const int saved = ::SaveDC(hdc);
    CDC dc;
    dc.Attach(hdc);
    dc.m_hAttribDC = m_hPrinterDC;   // the view measures the printer's page
    dc.m_bPrinting = TRUE;
    // The printer's pixel size becomes the window extent, so the view draws in printer pixels and
    // the result shrinks into the page rectangle: with 4800 pixels across 405, x = 2400 lands
    // about 202 from the left edge. Clipping is set before the mapping mode, while page is still
    // read in screen pixels.
    const CRect printer = PageOf(m_hPrinterDC);
    ::IntersectClipRect(hdc, page.left, page.top, page.right, page.bottom);
    ::SetMapMode(hdc, MM_ANISOTROPIC);
    ::SetWindowExtEx(hdc, printer.Width(), printer.Height(), nullptr);
    ::SetViewportExtEx(hdc, page.right - page.left, page.bottom - page.top, nullptr);
    ::SetViewportOrgEx(hdc, page.left, page.top, nullptr);
    // Each paint shows the first page of the range. The flag is set again because OnPrepareDC may
    // have cleared it during the previous paint.
    m_pInfo->m_nCurPage = m_pInfo->GetFromPage();
    m_pInfo->m_bContinuePrinting = TRUE;
    m_pView->OnPrepareDC(&dc, m_pInfo);
    m_pInfo->m_rectDraw = printer;
    m_pView->OnPrint(&dc, m_pInfo);
    // The printer DC was just borrowed and belongs to m_pInfo, so it is taken out before the
    // detach.
    dc.m_hAttribDC = hdc;
    dc.Detach();
    ::RestoreDC(hdc, saved);
}

void CPrintPreviewWnd::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    ::FillRect(hdc, &client, HBRUSH(::GetStockObject(GRAY_BRUSH)));
    const CRect page = PageRect();
    if (!page.IsRectEmpty()) {
        CRect shadow = page;
        shadow.OffsetRect(4, 4);
        ::FillRect(hdc, &shadow, HBRUSH(::GetStockObject(BLACK_BRUSH)));
        ::FillRect(hdc, &page, HBRUSH(::GetStockObject(WHITE_BRUSH)));
        DrawPage(hdc, page);
    }
    ::EndPaint(m_hWnd, &ps);
}

// The page is scaled and centred to fit, so a new size moves everything and the whole window is
// repainted.
void CPrintPreviewWnd::OnSize(UINT, int, int) { ::InvalidateRect(m_hWnd, nullptr, TRUE); }

void CPrintPreviewWnd::OnKeyDown(UINT ch, UINT, UINT)
{
    if (ch == VK_ESCAPE)
        Close();
}

BOOL CPrintPreviewWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (id == kCloseButton || id == IDCANCEL) {
        Close();
        return TRUE;
    }
    if (id == kPrintButton) {
        // Read before Close, which destroys the window and with it this object; no member may be
        // touched afterwards.
        HWND view = m_pView ? m_pView->m_hWnd : nullptr;
        Close();
        // The view may have gone during Close. The command is posted, not sent, so that printing
        // starts after this handler has returned.
        if (view && ::IsWindow(view))
            ::PostMessageA(view, WM_COMMAND, ID_FILE_PRINT, 0);
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

// The view's end call needs the DC, so it comes before m_pInfo is deleted. Clearing m_pInfo makes
// a second pass skip that call. DestroyWindow comes last because PostNcDestroy deletes the object.
void CPrintPreviewWnd::Close()
{
    if (m_pInfo && m_pView) {
        CDC dc;
        dc.Attach(m_hPrinterDC);
        dc.m_bPrinting = TRUE;
        m_pView->OnEndPrintPreview(&dc, m_pInfo);
        dc.Detach();
    }
    delete m_pInfo;   // deletes the printer's DC
    m_pInfo = nullptr;
    m_hPrinterDC = nullptr;
    if (g_preview == this)
        g_preview = nullptr;
    if (m_hWnd)
        DestroyWindow();
}

void CPrintPreviewWnd::PostNcDestroy()
{
    // True when the window was destroyed without Close, for example with the system menu or
    // together with its owner. The handle is cleared first so that Close ends the job without
    // trying to destroy the window again.
    if (m_pInfo) {
        m_hWnd = nullptr;
        Close();
    }
    delete this;
}
