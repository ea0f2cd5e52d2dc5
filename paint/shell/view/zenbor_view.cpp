// The image view: mapping and zoom, painting, scrolling, outline animation, screen
// imitation, the colour bar and the routing of input to the current tool.
#include "zenbor_view.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <commctrl.h>

#include "drag_image.h"
#include "dravel_res.h"
#include "helpdlg.h"
#include "image_helpers.h"
#include "pictures.h"
#include "qdtmb.h"
#include "quend_child_frm.h"
#include "select.h"
#include "selection_mover.h"
#include "tool_table.h"
#include "view_geometry.h"
#include "view_services.h"
#include "win/gdi.h"
#include "zenbor_doc.h"

IMPLEMENT_DYNCREATE(CZenborView, CQuendScrollView)

BEGIN_MESSAGE_MAP(CZenborView, CQuendScrollView)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_SETCURSOR()
    ON_WM_CONTEXTMENU()
    ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_COMMAND_RANGE(ID_ZOOM_OUT_FIRST, ID_ACTUAL_SIZE, OnZoom)
    ON_UPDATE_COMMAND_UI(ID_FREE_ZOOM, OnUpdateFreeZoom)
    ON_COMMAND(ID_CORRECT_SIZE, OnCorrectWindowSize)
    ON_COMMAND_RANGE(ID_IMITATE_BW, ID_BEST_VIEW, OnImitate)
    ON_UPDATE_COMMAND_UI_RANGE(ID_IMITATE_BW, ID_BEST_VIEW, OnUpdateImitate)
    ON_COMMAND(ID_VIEW_FULL_SCREEN, OnFullScreen)
    ON_UPDATE_COMMAND_UI(ID_VIEW_FULL_SCREEN, OnUpdateNeedsImage)
    ON_COMMAND(ID_FILE_PAGE_SETUP, OnPageSetup)
    ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrint)
    ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, OnUpdateNeedsImage)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnPrintPreview)
    ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_PREVIEW, OnUpdateNeedsImage)
    ON_COMMAND(ID_PASTE_AS_NEW_SELECTION, OnPasteAsNewSelection)
    ON_COMMAND(ID_MOVE_SELECTION, OnMoveSelection)
    ON_UPDATE_COMMAND_UI(ID_MOVE_SELECTION, OnUpdateMoveSelection)
    ON_UPDATE_COMMAND_UI(ID_PASTE_AS_NEW_SELECTION, OnUpdatePasteAsNewSelection)
END_MESSAGE_MAP()

namespace {

std::string LoadText(UINT id)
{
    char buf[512];
    const int n = LoadStringA(AfxGetResourceHandle(), id, buf, sizeof buf);
    return std::string(buf, n > 0 ? size_t(n) : 0);
}

}  // namespace

CZenborView::CZenborView()
{
    m_outline = SelectionOutline{};
    m_bRulers = ViewServices()->RulersShown();
    m_pTool = ViewServices()->CurrentTool();
    SetScrollSizes(MM_TEXT, SIZE{0, 0});
}

CZenborView::~CZenborView()
{
    delete m_pMover;
    m_pMover = nullptr;
    delete m_pDragImage;
    SetDrawContext(nullptr);
    if (m_outline.pFragment || m_outline.nPhase)
        FreeFrgBoundPrivateData(&m_outline);
    FreePreview();
}

CZenborDoc* CZenborView::GetDocument() const { return static_cast<CZenborDoc*>(m_pDocument); }

CQuendChildFrm* CZenborView::RulerFrame() const
{
    return DYNAMIC_DOWNCAST(CQuendChildFrm, GetParentFrame());
}

QDXFORM CZenborView::ScrolledMapping() const
{
    QDXFORM xf = m_xformZoom;
    const CPoint pos = GetDeviceScrollPosition();
    if (xf.x.shift(-pos.x))
        xf.y.shift(-pos.y);
    return xf;
}

void CZenborView::ApplyScrolledMapping()
{
    if (m_pDrawContext)
        m_pDrawContext->SetTransform(ScrolledMapping(), 1);
}

void CZenborView::UpdateScrollSizes() { SetScrollSizes(MM_TEXT, m_sizeZoomed); }

void CZenborView::SetDrawContext(QD_DRAWCONTEXT* context)
{
    if (m_pDrawContext && m_pDrawContext != context)
        m_pDrawContext->Destroy();
    m_pDrawContext = context;
}

void CZenborView::CreateDrawContext()
{
    CZenborDoc* doc = GetDocument();
    WA* image = doc ? doc->Image() : nullptr;
    SetDrawContext(nullptr);
    if (!image)
        return;
    m_pDrawContext = WACreateDrawContext(image, nullptr);
    if (!m_pDrawContext)
        return;
    m_pDrawContext->GetDisplayMode(m_bestMode);
    SetDefaultPrintMargins();
    ApplyScrolledMapping();
}

void CZenborView::SetImageMapping(const RECT& windowRect, const RECT& imageRect, BOOL flag)
{
    if (!m_pDrawContext)
        return;
    m_pDrawContext->SetTransform(QDXFORM(windowRect, imageRect), flag);
    m_sizeZoomed = SIZE{windowRect.right - windowRect.left, windowRect.bottom - windowRect.top};
    const int imageWidth = std::abs(int(imageRect.right - imageRect.left));
    const int percent = ZoomPercent(int(m_sizeZoomed.cx), imageWidth);
    CZenborDoc* doc = GetDocument();
    if (doc)
        doc->SetTitle(TitleWithZoom(doc->GetTitle().GetString(), percent).c_str());
    // A pane with the zoom ratio edit and its spin button shows the percentage.
    HWND pane = m_pTool && m_pTool->m_pPane ? m_pTool->m_pPane->m_hWnd : nullptr;
    if (pane && ::IsWindow(pane) && ::GetDlgItem(pane, IDC_ZOOM_RATIO) && ::GetDlgItem(pane, IDC_ZOOM_RATIO_SPIN)) {
        ::SendDlgItemMessageA(pane, IDC_ZOOM_RATIO_SPIN, UDM_SETPOS, 0, MAKELPARAM(percent, 0));
        ::SetDlgItemInt(pane, IDC_ZOOM_RATIO, UINT(percent), TRUE);
    }
    m_xformZoom = m_pDrawContext->m_xform;
    if (doc && doc->m_pSelection)
        RestartOutline();
    UpdateScrollSizes();
    ApplyScrolledMapping();
    UpdateRulerPlacement();
}

void CZenborView::UpdateRulerPlacement()
{
    if (!m_bRulers)
        return;
    if (CQuendChildFrm* frame = RulerFrame()) {
        frame->SetRulerScale(double(m_xformZoom.x.Numerator()) / m_xformZoom.x.Denominator());
        const CPoint pos = GetDeviceScrollPosition();
        frame->SetRulerScroll(pos.x, pos.y);
        frame->RedrawRulers();
    }
}

void CZenborView::SetZoom(int num, int den, POINT scroll)
{
    CZenborDoc* doc = GetDocument();
    WA* image = doc ? doc->Image() : nullptr;
    if (!image || !m_pDrawContext || num <= 0 || den <= 0)
        return;
    const int w = image->m_nWidth, h = image->m_nHeight;
    if (ZoomTooBig(num, den, w, h)) {
        MessageBeep(MB_ICONEXCLAMATION);
        CMsgBox(IDS_TOO_BIG_ZOOM, 1);
        return;
    }
    const RECT window = {0, 0, int(1LL * num * w / den), int(1LL * num * h / den)};
    const RECT imageRect = {0, h, w, 0};
    int x = scroll.x, y = scroll.y;
    ZoomScrollPosition(num, den, w, h, int(m_sizeZoomed.cx), int(m_sizeZoomed.cy), &x, &y);
    SetImageMapping(window, imageRect, TRUE);
    ::SetScrollPos(m_hWnd, SB_HORZ, x, TRUE);
    ::SetScrollPos(m_hWnd, SB_VERT, y, TRUE);
    UpdateScrollSizes();
    ApplyScrolledMapping();
    UpdateRulerPlacement();
    Invalidate(TRUE);
    UpdateWindow();
}

void CZenborView::FitToImage()
{
    CZenborDoc* doc = GetDocument();
    WA* image = doc ? doc->Image() : nullptr;
    if (!image)
        return;
    CRect client;
    GetClientRect(&client);
    int cw = client.Width(), ch = client.Height();
    FitImageToClient(image->m_nWidth, image->m_nHeight, &cw, &ch);
    SetImageMapping(RECT{0, 0, cw, ch}, RECT{0, image->m_nHeight, image->m_nWidth, 0}, TRUE);
}

void CZenborView::OnZoom(UINT id)
{
    int num = 1, den = 1;
    if (id >= ID_ZOOM_OUT_FIRST && id <= ID_ZOOM_OUT_LAST)
        den = 2 << (id - ID_ZOOM_OUT_FIRST);
    else if (id >= ID_ZOOM_IN_FIRST && id <= ID_ZOOM_IN_LAST)
        num = 2 << (id - ID_ZOOM_IN_FIRST);
    else if (id != ID_ACTUAL_SIZE)
        return;
    const CPoint pos = GetDeviceScrollPosition();
    SetZoom(num, den, POINT{pos.x, pos.y});
}

void CZenborView::OnUpdateFreeZoom(CCmdUI* ui) { ui->Enable(m_sizeZoomed.cx <= 32000 && m_sizeZoomed.cy <= 32000); }

void CZenborView::OnCorrectWindowSize()
{
    CZenborDoc* doc = GetDocument();
    WA* image = doc ? doc->Image() : nullptr;
    CFrameWnd* frame = GetParentFrame();
    if (!image || !frame)
        return;
    RECT r = {0, 0, image->m_nWidth, image->m_nHeight};
    m_xformZoom.RevXForm(&r, QDXF_RECT);
    RECT wanted = {0, 0, r.right - r.left, r.bottom - r.top};
    const DWORD style = GetStyle();
    ::AdjustWindowRectEx(&wanted, style & ~(WS_HSCROLL | WS_VSCROLL), FALSE, DWORD(::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE)));
    if (style & WS_VSCROLL)
        wanted.right += ::GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL)
        wanted.bottom += ::GetSystemMetrics(SM_CYHSCROLL);
    RECT now;
    ::GetWindowRect(m_hWnd, &now);
    const int dx = (wanted.right - wanted.left) - (now.right - now.left);
    const int dy = (wanted.bottom - wanted.top) - (now.bottom - now.top);
    RECT fr;
    ::GetWindowRect(frame->m_hWnd, &fr);
    frame->SetWindowPos(nullptr, 0, 0, fr.right - fr.left + dx, fr.bottom - fr.top + dy,
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CZenborView::OnScrollBy(CSize size, BOOL doScroll)
{
    const BOOL result = CQuendScrollView::OnScrollBy(size, doScroll);
    ApplyScrolledMapping();
    if (m_bRulers) {
        if (CQuendChildFrm* frame = RulerFrame()) {
            const CPoint pos = GetDeviceScrollPosition();
            frame->SetRulerScroll(pos.x, pos.y);
            frame->RedrawRulers();
        }
    }
    return result;
}

void CZenborView::OnInitialUpdate()
{
    if (m_pDrawContext)
        UpdateScrollSizes();
    CQuendScrollView::OnInitialUpdate();
}

void CZenborView::OnActivateView(BOOL activate, CView* activated, CView* deactivated)
{
    if (m_pTool)
        m_pTool->OnActivateView(activate, activated, deactivated, this);
    if (activate) {
        CZenborDoc* doc = GetDocument();
        if (doc && doc->m_pSelection && m_pDrawContext && HasPendingPaste())
            ViewServices()->SelectMoveFragmentIfSelection();
        if (doc && !doc->m_pSelection && m_pDrawContext && !IsMoveFragmentDragging(m_pTool))
            ViewServices()->DropMoveFragmentTool();
        UpdateColorBar();
    }
    CQuendScrollView::OnActivateView(activate, activated, deactivated);
}

// ---- painting -----------------------------------------------------------------------

void CZenborView::OnPaint()
{
    win::GdiObject<HRGN> update(CreateRectRgn(0, 0, 0, 0));
    ::GetUpdateRgn(m_hWnd, update, FALSE);
    CPaintDC paint(this);
    HDC dc = paint.m_hDC;
    CZenborDoc* doc = GetDocument();
    if (doc && doc->Image() && m_pDrawContext) {
        const int saved = SaveDC(dc);
        m_pDrawContext->Paint(dc, update, m_hWnd, 1, 1, 0);
        RestoreDC(dc, saved);
        PaintPreview(dc);
    }
}

BOOL CZenborView::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    const CPoint pos = GetDeviceScrollPosition();
    win::GdiObject<HBRUSH> hatch(CreateHatchBrush(HS_DIAGCROSS, RGB(128, 128, 128)));
    const int ox = 7 - ((pos.x % 8) + 8) % 8, oy = 7 - ((pos.y % 8) + 8) % 8;
    SetBrushOrgEx(dc->m_hDC, ox, oy, nullptr);
    FillRect(dc->m_hDC, &client, hatch);
    return TRUE;
}

void CZenborView::OnSize(UINT type, int cx, int cy)
{
    UpdateScrollSizes();
    CQuendScrollView::OnSize(type, cx, cy);
    ApplyScrolledMapping();
}

int CZenborView::OnCreate(LPCREATESTRUCT cs)
{
    if (CQuendScrollView::OnCreate(cs) == -1)
        return -1;
    if (!m_pDrawContext)
        CreateDrawContext();
    SetTimer(kOutlineTimer, 100);
    return 0;
}

void CZenborView::OnDestroy()
{
    CQuendScrollView::OnDestroy();
    KillTimer(kOutlineTimer);
}

// ---- selection outline --------------------------------------------------------------

void CZenborView::RestartOutline()
{
    CZenborDoc* doc = GetDocument();
    WA* image = doc ? doc->Image() : nullptr;
    if (!doc || !image || !m_pDrawContext)
        return;
    m_outline.xform = m_pDrawContext->m_xform;
    m_outline.rcImage = RECT{0, 0, image->m_nWidth, image->m_nHeight};
    m_outline.pFragment = doc->m_pSelection;
    m_outline.nStyle = 4;
    m_outline.nReserved = 0;
    ChangeFrgBound(&m_outline, 0, 0, 0, m_hWnd);
}

void CZenborView::EraseSelectionOutline()
{
    if (!m_outline.pFragment)
        return;
    win::WindowDC dc(m_hWnd);
    DeleteFrgBound(&m_outline, dc, 0, m_hWnd);
}

void CZenborView::OnTimer(UINT_PTR id)
{
    CZenborDoc* doc = GetDocument();
    if (id == kOutlineTimer && ::GetFocus() == m_hWnd && doc && doc->m_pSelection && m_pDrawContext &&
        ViewServices()->SelectionButtonsEnabled()) {
        m_outline.xform = ScrolledMapping();
        m_outline.pFragment = doc->m_pSelection;
        m_outline.nPhase += m_pPreviewDIB ? -1 : 1;
        ChangeFrgBound(&m_outline, 0, 0, 0, m_hWnd);
        win::WindowDC dc(m_hWnd);
        PaintFrgBound(&m_outline, dc, nullptr, m_hWnd);
    }
    Default();
}

// ---- pointer position, colour bar, rulers -------------------------------------------

void CZenborView::ShowPointerPosition(POINT point)
{
    CZenborDoc* doc = GetDocument();
    WA* image = doc ? doc->Image() : nullptr;
    if (!m_pDrawContext || !image)
        return;
    POINT p = point;
    m_pDrawContext->m_xform.XForm(&p, QDXF_POINT);
    const int r = image->m_nHeight - p.y - 1;
    char text[512] = "";
    if (p.x >= 0 && p.x < image->m_nWidth && r >= 0 && r < image->m_nHeight) {
        CQuendChildFrm* frame = m_bRulers ? RulerFrame() : nullptr;
        if (!frame) {
            snprintf(text, sizeof text, LoadText(IDS_POINTER_PIXELS).c_str(), p.x, r);
        } else {
            CString xs, ys;
            frame->FormatPosition(p.x, r, nullptr, nullptr, &xs, &ys);
            static const UINT ids[4] = {IDS_POINTER_CM, IDS_POINTER_INCHES, IDS_POINTER_PIXELS_RULER, IDS_POINTER_POINTS};
            const int unit = frame->RulerUnit();
            if (unit >= 0 && unit <= 3)
                snprintf(text, sizeof text, LoadText(ids[unit]).c_str(), xs.GetString(), ys.GetString());
        }
    }
    ViewServices()->SetStatusText(text);
}

void CZenborView::UpdateColorBar()
{
    CZenborDoc* doc = GetDocument();
    WA* image = doc ? doc->Image() : nullptr;
    if (!image)
        return;
    CViewServices* services = ViewServices();
    const int kind = image->m_nKind;
    if (kind == services->BarKind() && (kind == WA_KIND_TRUE || kind == WA_KIND_GRAY))
        return;
    HWND bar = services->ColorBarWindow();
    HWND thumb = bar ? ::GetDlgItem(bar, IDC_COLOR_THUMB) : nullptr;
    RECT size = {0, 0, 1, 1};
    if (thumb)
        ::GetClientRect(thumb, &size);
    WAPtr picture(CreatePaletteImage(image, std::max<LONG>(size.right, 1), std::max<LONG>(size.bottom, 1)));
    if (!picture)
        return;
    if (thumb)
        ::SendMessageA(thumb, QDTMB_SETIMAGE, WPARAM(picture.get()), 0);
    CViewServices::MovedColors& moved = services->m_movedColors;
    COLORREF paint, paper;
    services->GetColors(&paint, &paper);
    const bool stillMoved = moved.active && paint == moved.movedPaint && paper == moved.movedPaper;
    if (picture->m_nKind == WA_KIND_TRUE) {
        services->SetBarState(WA_KIND_TRUE, nullptr, -1, -1, -1);
        if (stillMoved)
            ShowColors(moved.chosenPaint, moved.chosenPaper);
        moved.active = false;
        return;
    }
    // Moved from the pair the user chose, not from one an earlier palette moved.
    if (stillMoved) {
        paint = moved.chosenPaint;
        paper = moved.chosenPaper;
    }
    PALETTEENTRY pal[256] = {};
    const int count = std::min(picture->m_nPaletteEntries, 256);
    picture->GetPaletteEntries(0, count, pal);
    const int paintIndex = NearestEntry(pal, count, GetRValue(paint), GetGValue(paint), GetBValue(paint), 0);
    const int paperIndex = NearestEntry(pal, count, GetRValue(paper), GetGValue(paper), GetBValue(paper), 0);
    const COLORREF newPaint = RGB(pal[paintIndex].peRed, pal[paintIndex].peGreen, pal[paintIndex].peBlue);
    const COLORREF newPaper = RGB(pal[paperIndex].peRed, pal[paperIndex].peGreen, pal[paperIndex].peBlue);
    services->SetBarState(picture->m_nKind, pal, count, paintIndex, paperIndex);
    moved.active = newPaint != paint || newPaper != paper;
    moved.chosenPaint = paint;
    moved.chosenPaper = paper;
    moved.movedPaint = newPaint;
    moved.movedPaper = newPaper;
    ShowColors(newPaint, newPaper);
}

void CZenborView::ShowColors(COLORREF paint, COLORREF paper)
{
    CViewServices* services = ViewServices();
    services->SetColors(paint, paper);
    HWND bar = services->ColorBarWindow();
    if (!bar)
        return;
    if (HWND swatch = ::GetDlgItem(bar, IDC_PAINT_SWATCH))
        ::SendMessageA(swatch, WM_USER, 0, LPARAM(paint));
    if (HWND swatch = ::GetDlgItem(bar, IDC_PAPER_SWATCH))
        ::SendMessageA(swatch, WM_USER, 0, LPARAM(paper));
}

void CZenborView::SetRulers(BOOL show)
{
    m_bRulers = show;
    CQuendChildFrm* frame = RulerFrame();
    if (!frame)
        return;
    CZenborDoc* doc = GetDocument();
    WA* image = doc ? doc->Image() : nullptr;
    if (show && image) {
        const CPoint pos = GetDeviceScrollPosition();
        frame->SetRulerParams(image->m_nWidth, image->m_nHeight, image->m_dwDPI, ViewServices()->RulerUnit(),
                              double(m_xformZoom.x.Numerator()) / m_xformZoom.x.Denominator(), pos.x, pos.y);
        frame->RedrawRulers();
    }
    frame->ShowRulers(show);
    if (show)
        frame->RedrawRulers();
}

void CZenborView::ApplyRulerSetting() { SetRulers(ViewServices()->RulersShown()); }

void CZenborView::SetRulerUnit(int unit)
{
    if (CQuendChildFrm* frame = RulerFrame()) {
        frame->SetRulerUnit(unit);
        frame->RedrawRulers();
    }
}

// ---- what the document asks of its views --------------------------------------------

void CZenborView::ShowNewImage()
{
    CreateDrawContext();
    UpdateColorBar();
    ApplyRulerSetting();
}

void CZenborView::ShowChangedImage(bool sizeChanged)
{
    ClearImitation();
    if (sizeChanged)
        FitToImage();
    Invalidate(sizeChanged ? TRUE : FALSE);
    UpdateWindow();
    UpdateColorBar();
}

void CZenborView::ReconvertImage()
{
    if (m_pDrawContext)
        m_pDrawContext->InvalidateImageRect(nullptr);
}

void CZenborView::ShowSelectionChange()
{
    RestartOutline();
    Invalidate(TRUE);
    UpdateWindow();
}

void CZenborView::DocumentClosing()
{
    CommitPendingPaste();
    EraseSelectionOutline();
    UpdateColorBar();
}

int CZenborView::ShownZoomPercent()
{
    // 100 over the window-to-image factor.
    const XFFACT& x = m_xformZoom.x;
    return x.Numerator() ? int(100LL * x.Denominator() / x.Numerator()) : 0;
}

void CZenborView::RedrawImageRect(const RECT& imageRect, bool paletteChanged)
{
    if (paletteChanged) {
        CreateDrawContext();
        UpdateColorBar();
    }
    if (!m_pDrawContext || !m_hWnd)
        return;
    m_pDrawContext->InvalidateImageRect(&imageRect);
    RECT window = imageRect;
    if (m_pDrawContext->m_xform.RevXForm(&window, QDXF_RECT))
        ::RedrawWindow(m_hWnd, &window, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

RECT CZenborView::VisibleImageRect()
{
    CZenborDoc* doc = GetDocument();
    WA* image = doc ? doc->Image() : nullptr;
    RECT shown = {0, 0, 0, 0};
    if (!m_pDrawContext || !m_hWnd || !image)
        return shown;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    if (!m_pDrawContext->m_xform.XForm(&client, QDXF_RECT))
        return shown;
    // One pixel more on every side: the mapping rounds edges to the nearest image edge.
    ::InflateRect(&client, 1, 1);
    const RECT whole = {0, 0, image->m_nWidth, image->m_nHeight};
    ::IntersectRect(&shown, &client, &whole);
    return shown;
}

BOOL CZenborView::ImagePointAt(HWND window, POINT clientPoint, POINT* imagePoint)
{
    if (!window || window != m_hWnd || !m_pDrawContext || !imagePoint)
        return FALSE;
    POINT p = clientPoint;
    if (!m_pDrawContext->m_xform.XForm(&p, QDXF_POINT))
        return FALSE;
    *imagePoint = p;
    return TRUE;
}

// ---- input --------------------------------------------------------------------------

void CZenborView::OnMouseMove(UINT flags, CPoint point)
{
    if (m_bRulers)
        if (CQuendChildFrm* frame = RulerFrame())
            frame->ShowCursorMarkers(point.x, point.y);
    if (ViewServices()->PollTabletCursor()) {
        Default();
        return;
    }
    if (m_pDragImage && m_bPlacingPaste) {
        if (!(flags & (MK_LBUTTON | MK_RBUTTON)))
            m_pDragImage->Move(point.x, point.y);
        return;
    }
    if (m_pMover) {
        m_pMover->OnMouseMove(flags, point.x, point.y);
    } else if (m_pTool) {
        POINT p = point;
        CZenborDoc* doc = GetDocument();
        WA* image = doc ? doc->Image() : nullptr;
        if (!m_pTool->AllowsOutsidePoints() && image && m_pDrawContext) {
            POINT ip = point;
            m_pDrawContext->m_xform.XForm(&ip, QDXF_POINT);
            int x = ip.x, y = ip.y;
            if (ClampToImage(image->m_nWidth, image->m_nHeight, &x, &y)) {
                ip = POINT{x, y};
                m_pDrawContext->m_xform.RevXForm(&ip, QDXF_POINT);
                p = ip;
            }
        }
        m_pTool->OnMouseMove(flags, p.x, p.y, this);
    } else {
        ShowPointerPosition(point);
    }
    Default();
}

void CZenborView::OnLButtonDown(UINT flags, CPoint point)
{
    if (ViewServices()->PollTabletCursor()) {
        Default();
        return;
    }
    if (m_pDragImage && m_bPlacingPaste) {
        PlacePaste(point);
        return;
    }
    CRect client;
    GetClientRect(&client);
    const bool inside = point.x >= 0 && point.x < client.Width() && point.y >= 0 && point.y < client.Height();
    if (m_pMover) {
        if (inside)
            m_pMover->OnLButtonDown(flags, point.x, point.y);
        else
            OnLButtonUp(flags, point);
        Default();
        return;
    }
    if (m_pTool && point.x >= 0 && point.x < client.Width() && point.y >= 0 && point.y < client.Height())
        m_pTool->OnLButtonDown(flags, point.x, point.y, this);
    Default();
}

void CZenborView::OnLButtonUp(UINT flags, CPoint point)
{
    if (ViewServices()->PollTabletCursor()) {
        Default();
        return;
    }
    if (m_pMover) {
        CommitPendingPaste();
        CSelectionMover* mover = m_pMover;
        m_pMover = nullptr;
        mover->OnLButtonUp(flags, point.x, point.y);
        delete mover;
    } else if (m_pTool && !m_bPlacingPaste)
        m_pTool->OnLButtonUp(flags, point.x, point.y, reinterpret_cast<int*>(&flags), this);
    Default();
}

void CZenborView::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (ViewServices()->PollTabletCursor()) {
        Default();
        return;
    }
    if (m_pTool)
        m_pTool->OnLButtonDblClk(flags, point.x, point.y, this);
    Default();
}

void CZenborView::OnRButtonDown(UINT, CPoint point)
{
    if (m_pDragImage) {
        DropPlacedPaste(point);
        return;
    }
    Default();
}

void CZenborView::OnRButtonUp(UINT flags, CPoint point)
{
    if (m_pTool)
        m_pTool->OnRButtonUp(flags, point.x, point.y, &m_nRButtonFlag, this);
    Default();
}

BOOL CZenborView::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (m_bPlacingPaste && m_hPlaceCursor) {
        SetCursor(m_hPlaceCursor);
        return TRUE;
    }
    if (hitTest == HTCLIENT && m_pMover && m_pMover->OnSetCursor(wnd, hitTest, message))
        return TRUE;
    if (hitTest == HTCLIENT && m_pTool) {
        m_pTool->OnSetCursor(wnd, HTCLIENT, message);
        return TRUE;
    }
    return BOOL(Default());
}

LRESULT CZenborView::OnHelpHitTest(WPARAM, LPARAM)
{
    SendMessage(WM_COMMAND, ID_IMAGE_INFO);
    return -1;
}

void CZenborView::OnContextMenu(CWnd* wnd, CPoint point)
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->ActivateFrame();
    if (m_pMover) {
        CSelectionMover* mover = m_pMover;
        m_pMover = nullptr;
        mover->OnContextMenu(wnd, point.x, point.y);
        delete mover;
        return;
    }
    if (m_pTool) {
        m_pTool->OnContextMenu(wnd, point.x, point.y, this);
        return;
    }
    CZenborDoc* doc = GetDocument();
    if (!doc || !doc->Image())
        return;
    HMENU menu = LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_IMAGE_POPUP));
    if (!menu)
        return;
    TrackPopupMenu(GetSubMenu(menu, 0), TPM_RIGHTBUTTON, point.x, point.y, 0, ViewServices()->MainWindow(), nullptr);
    DestroyMenu(menu);
}

void CZenborView::OnKeyDown(UINT ch, UINT repeat, UINT flags)
{
    if (m_pTool)
        m_pTool->OnKeyDown(ch, repeat, flags, this);
    else
        Default();
}

void CZenborView::OnKeyUp(UINT ch, UINT repeat, UINT flags)
{
    if (m_pTool)
        m_pTool->OnKeyUp(ch, repeat, flags, this);
    else
        Default();
}

void CZenborView::OnSetFocus(CWnd* old)
{
    Default();
    if (m_pTool)
        m_pTool->OnSetFocus(old, this);
}

void CZenborView::OnKillFocus(CWnd* next)
{
    Default();
    if (m_pTool)
        m_pTool->OnKillFocus(next, this);
}

// ---- screen imitation ---------------------------------------------------------------

void CZenborView::OnImitate(UINT id)
{
    if (!m_pDrawContext)
        return;
    BOOL* flags[3] = {&m_bImitateBW, &m_bImitate16, &m_bImitate256};
    const int* modes[3] = {QDDM_BLACK_WHITE, QDDM_16_COLORS, QDDM_256_COLORS};
    const int which = int(id - ID_IMITATE_BW);
    if (which < 3 && *flags[which])
        return;
    CommitPendingPaste();
    ViewServices()->FinishText();
    m_pDrawContext->SetDisplayMode(which < 3 ? modes[which] : m_bestMode);
    for (int i = 0; i < 3; ++i)
        *flags[i] = i == which;
    Invalidate(TRUE);
    UpdateWindow();
}

void CZenborView::OnUpdateImitate(CCmdUI* ui)
{
    const int which = int(ui->m_nID - ID_IMITATE_BW);
    if (which == 3) {
        ui->Enable(m_bImitateBW || m_bImitate16 || m_bImitate256);
        return;
    }
    const BOOL on = which == 0 ? m_bImitateBW : which == 1 ? m_bImitate16 : m_bImitate256;
    if (on) {
        ui->SetCheck(1);
        return;
    }
    ui->SetCheck(0);
    win::WindowDC screen(nullptr);
    const int depth = GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL);
    CZenborDoc* doc = GetDocument();
    const int kind = doc && doc->Image() ? doc->Image()->m_nKind : 0;
    static const int minDepth[3] = {1, 4, 8};
    static const int kinds[3] = {WA_KIND_PAL4 | WA_KIND_PAL8 | WA_KIND_GRAY | WA_KIND_TRUE,
                                 WA_KIND_PAL8 | WA_KIND_GRAY | WA_KIND_TRUE, WA_KIND_TRUE};
    ui->Enable(depth > minDepth[which] && (kind & kinds[which]) != 0);
}

// ---- the selection mover ------------------------------------------------------------

void CZenborView::OnMoveSelection()
{
    if (m_pMover) {
        delete m_pMover;
        m_pMover = nullptr;
        return;
    }
    CZenborDoc* doc = GetDocument();
    if (doc && doc->m_pSelection)
        m_pMover = new CSelectionMover(this);
}

void CZenborView::OnUpdateMoveSelection(CCmdUI* ui)
{
    CZenborDoc* doc = GetDocument();
    ui->Enable(doc && doc->m_pSelection);
}
