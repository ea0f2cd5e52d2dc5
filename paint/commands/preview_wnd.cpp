// The before/after pane of the web preparation dialogs.
#include "preview_wnd.h"

#include <cmath>

#include "dravel_res.h"
#include "qdwablt.h"
#include "win/image_ref.h"

// Shows a part of m_pImage through m_pDisplay, a second image of the size drawn on screen. Rebuild
// works out the display and visible rectangles and resamples m_pDisplay, and Repaint then draws it
// at once, so a change of view calls the two in that order. Zooming, centring and dragging go
// through the owner's child windows when the pane is linked, and each pane applies the step to its
// own state. A drag step travels in g_dragDelta, which the moved pane sets before the others read
// it.
IMPLEMENT_DYNAMIC(CPreviewWnd, CWnd)

BEGIN_MESSAGE_MAP(CPreviewWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_SETCURSOR()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONDOWN()
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

namespace {
const DWORD kPaneStyle = WS_CHILD | WS_CLIPSIBLINGS;
// The ids start above 0 because TrackPopupMenu returns 0 when the menu is dismissed.
enum { kMenuZoomIn = 10, kMenuZoomOut = 11, kMenuActual = 12, kMenuCentre = 13 };
// The delta of the drag step being applied to the linked panes.
POINT g_dragDelta;
}  // namespace

CPreviewWnd::CPreviewWnd()
{
    m_hMenu = ::CreatePopupMenu();
    CString text;
    const struct {
        UINT id, string;
    } items[] = {{kMenuZoomIn, IDS_PREVIEW_ZOOM_IN}, {kMenuZoomOut, IDS_PREVIEW_ZOOM_OUT}, {kMenuActual, IDS_PREVIEW_ACTUAL}};
    for (const auto& i : items) {
        text.LoadString(i.string);
        ::AppendMenuA(m_hMenu, MF_STRING, i.id, text);
    }
    ::AppendMenuA(m_hMenu, MF_SEPARATOR, 0, nullptr);
    text.LoadString(IDS_PREVIEW_CENTRE);
    ::AppendMenuA(m_hMenu, MF_STRING, kMenuCentre, text);
}

CPreviewWnd::~CPreviewWnd()
{
    // The window goes first, while the members its message handlers use are still alive.
    if (m_hWnd)
        DestroyWindow();
    if (m_pImage)
        m_pImage->Release();
    if (m_pDisplay)
        m_pDisplay->Release();
    if (m_hMenu)
        ::DestroyMenu(m_hMenu);
}

BOOL CPreviewWnd::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The class has no background brush; OnEraseBkgnd fills what the image leaves free.
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    return CWnd::Create(cls, "", kPaneStyle | (style & WS_VISIBLE), rect, parent, id);
}

int CPreviewWnd::OnCreate(LPCREATESTRUCT cs)
{
    ::SetWindowLongA(m_hWnd, GWL_STYLE, LONG(kPaneStyle | (cs->style & WS_VISIBLE)));
    // Returning -1 makes the window creation fail, and with it Create.
    if (Default() == -1)
        return -1;
    m_hCursor = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_PREVIEW_HAND));
    ::GetClientRect(m_hWnd, &m_rcClient);
    // Even a pane of zero width keeps one table entry, so the table is not empty.
    m_columns.assign(size_t(std::max<LONG>(1, m_rcClient.right)), 0);
    Rebuild(true);
    Repaint();
    return 0;
}

void CPreviewWnd::OnSize(UINT, int cx, int cy)
{
    m_rcClient = RECT{0, 0, cx, cy};
    m_columns.assign(size_t(std::max(1, cx)), 0);
    Rebuild(true);
    Repaint();
}

void CPreviewWnd::Repaint()
{
    if (m_hWnd)
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

bool CPreviewWnd::WholeImageVisible() const
{
    return m_pImage && m_rcVisible.left == 0 && m_rcVisible.top == 0 && m_rcVisible.right == m_pImage->GetW() &&
           m_rcVisible.bottom == m_pImage->GetH();
}

// Brings the derived state in line with the image, factor, fit mode and client size. Without an
// image or a window it does nothing; a factor or mode set earlier is taken up by the next call.
// With keepVisible the visible rectangle is resized only if its width changed or a new display
// image was made.
void CPreviewWnd::Rebuild(bool keepVisible)
{
    if (!m_pImage || !m_hWnd)
        return;
    const int W = m_pImage->GetW(), H = m_pImage->GetH();
    const int oldWidth = m_display.visibleWidth;
    m_display = web::DisplayFor(m_bFit != FALSE, m_dFactor, m_rcClient.right, m_rcClient.bottom, W, H);
    const int dw = m_display.rect.Width(), dh = m_display.rect.Height();
    if (dw <= 0 || dh <= 0)
        return;
    bool made = false;
    // The display image is reused while its size and kind still fit, and replaced otherwise.
    if (m_pDisplay && (m_pDisplay->GetW() != dw || m_pDisplay->GetH() != dh || m_pDisplay->m_nKind != m_pImage->m_nKind)) {
        m_pDisplay->Release();
        m_pDisplay = nullptr;
    }
    if (!m_pDisplay) {
        try {
            m_pDisplay = new WA(m_pImage->m_nKind, dw, dh, m_pImage->Palette());
        } catch (...) {
            m_pDisplay = nullptr;
            return;  // the pane stays blank
        }
        made = true;
    } else if (pixel::IsPaletted(m_pImage->m_nKind)) {
        // A reused display image may still carry the palette of earlier contents.
        m_pDisplay->SetPaletteEntries(0, 256, m_pImage->Palette());
    }
    if (!keepVisible || made || oldWidth != m_display.visibleWidth)
        web::ResizeVisible(m_rcVisible, m_display.visibleWidth, m_display.visibleHeight, W, H);
    else
        web::PanVisible(m_rcVisible, 0, 0, W, H);
    // BuildColumnTable is asked for dw entries, so the table must hold that many first; here it
    // only grows.
    if (int(m_columns.size()) < dw)
        m_columns.resize(size_t(dw));
    web::BuildColumnTable(dw, m_rcVisible.Width(), m_columns.data());
    web::SampleDisplay(win::ViewOf(m_pImage), m_rcVisible, m_columns.data(), win::ViewOf(m_pDisplay));
}

BOOL CPreviewWnd::OnEraseBkgnd(CDC* dc)
{
    HDC hdc = dc ? dc->m_hDC : nullptr;
    if (!hdc)
        return TRUE;
    // Only the area outside the image is filled. OnPaint covers the rest, so the image does not
    // flash through the background colour on each redraw. Without a display image the whole pane
    // is filled.
    HRGN all = ::CreateRectRgn(0, 0, m_rcClient.right, m_rcClient.bottom);
    if (m_pDisplay) {
        const web::Rect& r = m_display.rect;
        HRGN shown = ::CreateRectRgn(r.left, r.top, r.right, r.bottom);
        ::CombineRgn(all, all, shown, RGN_DIFF);
        ::DeleteObject(shown);
    }
    ::FillRgn(hdc, all, ::GetSysColorBrush(COLOR_BTNFACE));
    ::DeleteObject(all);
    return TRUE;
}

void CPreviewWnd::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (m_pDisplay) {
        QdDrawContextPtr context(WACreateDrawContext(m_pDisplay, nullptr));
        if (context) {
            const web::Rect& r = m_display.rect;
            const int w = r.Width(), h = r.Height();
            // Rows of the display image count upwards.
            context->SetTransform(QDXFORM(XFFACT(r.left, r.left + w, 0, w), XFFACT(r.top, r.top + h, h, 0)), 1);
            context->Paint(dc, nullptr, m_hWnd, 1, 0, 0);
        }
        DrawOverlay(dc);
    }
    ::EndPaint(m_hWnd, &ps);
}

// Draws straight to the device context and leaves m_pDisplay unchanged, so hiding the overlay
// takes no more than a repaint. Each display pixel is tested: the transparent colour against the
// display image's own pixel, the fragment against the image point under it.
void CPreviewWnd::DrawOverlay(HDC dc)
{
    if ((!m_bOverlay && !m_pFragment) || !m_pDisplay || !m_pImage)
        return;
    const pixel::ImageView d = win::ViewOf(m_pDisplay);
    const web::Rect& r = m_display.rect;
    const int W = m_pImage->GetW(), H = m_pImage->GetH();
    for (int i = 0; i < d.height; ++i) {
        const uint8_t* row = d.TopRow(i);
        for (int j = 0; j < d.width; ++j) {
            bool match = m_bOverlay &&
                         web::MatchesTransparent(d.kind, pixel::GetPixel(d.kind, row, j), m_nTransIndex, m_crTrans);
            if (!match && m_pFragment) {
                int x = 0, y = 0;
                match = web::ImagePointAt(m_display, m_rcVisible, m_dFactor, W, H, r.left + j, r.top + i, x, y) &&
                        PointInFragment(m_pFragment, POINT{x, y});
            }
            // Pixels with an even sum of row and column are white, the others black: (0,0) is
            // white, (0,1) black, (1,1) white.
            if (match)
                ::SetPixel(dc, r.left + j, r.top + i, ((i + j) & 1) ? RGB(0, 0, 0) : RGB(255, 255, 255));
        }
    }
}

BOOL CPreviewWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    if (m_hCursor) {
        ::SetCursor(m_hCursor);
        return TRUE;
    }
    return BOOL(Default());
}

// The pane holds a reference to the image, not a copy. A later image of the same kind and size has
// its pixels copied into the held one, so other holders of that object see them too; an image of
// another kind or size replaces it. Null releases both images.
void CPreviewWnd::SetImage(WA* image, BOOL resetView)
{
    if (!image) {
        if (m_pImage)
            m_pImage->Release();
        if (m_pDisplay)
            m_pDisplay->Release();
        m_pImage = m_pDisplay = nullptr;
        Repaint();
        return;
    }
    // Without a display image Rebuild has to make a new one, which also makes it size the visible
    // rectangle again.
    if (m_pDisplay) {
        m_pDisplay->Release();
        m_pDisplay = nullptr;
    }
    const bool held = m_pImage != nullptr;
    if (held) {
        if (image == m_pImage) {
            // the same image: nothing to take over
        } else if (image->m_nKind == m_pImage->m_nKind && image->GetW() == m_pImage->GetW() &&
                   image->GetH() == m_pImage->GetH()) {
            WA::Copy(m_pImage, POINT{0, 0}, image, POINT{0, 0}, image->GetW(), image->GetH(), 12);
            if (pixel::IsPaletted(image->m_nKind))
                m_pImage->SetPaletteEntries(0, 256, image->Palette());
        } else {
            m_pImage->Release();
            // The new image gets its reference before the pointer is stored, to match the Release
            // in the destructor.
            image->AddRef();
            m_pImage = image;
        }
    } else {
        image->AddRef();
        m_pImage = image;
    }
    if (resetView || !held) {
        m_dFactor = 1.0;
        m_rcVisible = web::Rect{0, 0, 0, 0};
        // The first Rebuild gives the emptied visible rectangle its size, CentreVisible then
        // places it, and the second Rebuild samples the part it now covers.
        Rebuild(false);
        web::CentreVisible(m_rcVisible, m_pImage->GetW(), m_pImage->GetH());
        Rebuild(true);
    } else {
        Rebuild(true);
    }
    Repaint();
}

void CPreviewWnd::SetFitMode(BOOL fit)
{
    m_bFit = fit;
    Rebuild(false);
    Repaint();
}

BOOL CPreviewWnd::SetOwner(CWnd* dialog, BOOL linked)
{
    if (!dialog)
        return FALSE;
    // The pane does not own the dialog; the pointer serves to find the linked panes.
    m_pOwner = dialog;
    m_bLinked = linked;
    return TRUE;
}

void CPreviewWnd::Refresh()
{
    Rebuild(true);
    Repaint();
}

namespace {
// Every pane among a window's children, depth first.
template <class F>
void ForEachPreviewChild(HWND parent, F&& f)
{
    for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        ForEachPreviewChild(c, f);
        // FromHandlePermanent finds only windows that already have a C++ object and creates no
        // temporary ones, so the cast after the class check is valid.
        CWnd* w = CWnd::FromHandlePermanent(c);
        if (w && w->IsKindOf(RUNTIME_CLASS(CPreviewWnd)))
            f(static_cast<CPreviewWnd*>(w));
    }
}
}  // namespace

// The walk over the owner's children reaches this pane as well, so the linked case needs no
// separate call on it.
void CPreviewWnd::ForLinked(Operation op)
{
    if (m_bLinked && m_pOwner && m_pOwner->m_hWnd)
        ForEachPreviewChild(m_pOwner->m_hWnd, [op](CPreviewWnd* p) { (p->*op)(); });
    else
        (this->*op)();
}

void CPreviewWnd::ZoomIn() { ForLinked(&CPreviewWnd::DoZoomIn); }
void CPreviewWnd::ZoomOut() { ForLinked(&CPreviewWnd::DoZoomOut); }
void CPreviewWnd::ActualSize() { ForLinked(&CPreviewWnd::DoActualSize); }
void CPreviewWnd::CenterInFrame() { ForLinked(&CPreviewWnd::DoCenter); }

void CPreviewWnd::DoZoomIn()
{
    // At most 32 screen pixels per image pixel.
    if (!m_pImage || 2.0 / m_dFactor > 32.0)
        return;
    // The factor counts image pixels per screen pixel, so halving it enlarges. From 1/16 the step
    // to 1/32 is still allowed, since 2 x 16 is 32; from 1/32 the test gives 64 and the pane stays
    // as it is.
    m_dFactor /= 2;
    Rebuild(true);
    Repaint();
}

void CPreviewWnd::DoZoomOut()
{
    if (!m_pImage || (m_bFit && WholeImageVisible()))
        return;
    // The display is tried at the doubled factor before m_dFactor changes, so a refused step, with
    // a side under 6 pixels, leaves the view untouched.
    web::Display d = web::DisplayFor(m_bFit != FALSE, m_dFactor * 2, m_rcClient.right, m_rcClient.bottom,
                                     m_pImage->GetW(), m_pImage->GetH());
    if (d.rect.Width() < 6 || d.rect.Height() < 6)
        return;
    m_dFactor *= 2;
    Rebuild(true);
    Repaint();
}

void CPreviewWnd::DoActualSize()
{
    if (!m_pImage)
        return;
    m_dFactor = 1.0;
    Rebuild(true);
    Repaint();
}

void CPreviewWnd::DoCenter()
{
    if (!m_pImage || WholeImageVisible())
        return;
    web::CentreVisible(m_rcVisible, m_pImage->GetW(), m_pImage->GetH());
    Rebuild(true);
    Repaint();
}

void CPreviewWnd::OnRButtonDown(UINT, CPoint pt)
{
    if (!m_bContextMenu || !::PtInRect(&m_rcClient, POINT{pt.x, pt.y}))
        return;
    POINT screen{pt.x, pt.y};
    ::ClientToScreen(m_hWnd, &screen);
    // TPM_RETURNCMD hands back the chosen id instead of sending WM_COMMAND. The choice then runs
    // through the public methods, so linked panes follow.
    int cmd = int(::TrackPopupMenu(m_hMenu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr));
    switch (cmd) {
    case kMenuZoomIn: ZoomIn(); break;
    case kMenuZoomOut: ZoomOut(); break;
    case kMenuActual: ActualSize(); break;
    case kMenuCentre: CenterInFrame(); break;
    default: break;
    }
}

// Hides the overlay for the length of the drag, because DrawOverlay would otherwise test every
// display pixel again at each step. EndDrag puts the saved state back.
void CPreviewWnd::BeginDrag()
{
    m_bSavedOverlay = m_bOverlay;
    m_pSavedFragment = m_pFragment;
    if (m_bOverlay || m_pFragment) {
        m_bOverlay = FALSE;
        m_pFragment = nullptr;
        Repaint();
    }
    m_bDragging = true;
}

void CPreviewWnd::DragTo(CPoint)
{
    if (!m_pImage)
        return;
    // The step comes from g_dragDelta, not from the point passed in, so linked panes get the same
    // pan.
    web::PanVisible(m_rcVisible, g_dragDelta.x, g_dragDelta.y, m_pImage->GetW(), m_pImage->GetH());
    Rebuild(true);
    Repaint();
}

void CPreviewWnd::EndDrag()
{
    // A pane that took no part in the drag must not overwrite its overlay with stale saved values.
    if (!m_bDragging)
        return;
    m_bDragging = false;
    m_ptLast = POINT{-1, -1};
    m_bOverlay = m_bSavedOverlay;
    m_pFragment = m_pSavedFragment;
    if (m_bOverlay || m_pFragment)
        Repaint();
}

void CPreviewWnd::OnMouseMove(UINT flags, CPoint pt)
{
    if (m_bFit || !(flags & MK_LBUTTON) || !m_pImage)
        return;
    if (!::PtInRect(&m_rcClient, POINT{pt.x, pt.y}))
        return;
    // A last point of (-1,-1) means no drag is under way. The first move with the button down
    // starts one without panning. Accepted points lie inside the client area, with coordinates of
    // 0 or more, so they cannot be taken for this marker.
    if (m_ptLast.x == -1 && m_ptLast.y == -1) {
        m_hPrevCapture = ::SetCapture(m_hWnd);
        ForLinked(&CPreviewWnd::BeginDrag);
    } else {
        // The delta is the last point minus the new one: a move from x 100 to 110 gives -10.
        g_dragDelta = POINT{m_ptLast.x - pt.x, m_ptLast.y - pt.y};
        if (m_bLinked && m_pOwner && m_pOwner->m_hWnd)
            ForEachPreviewChild(m_pOwner->m_hWnd, [&](CPreviewWnd* p) { p->DragTo(pt); });
        else
            DragTo(pt);
    }
    m_ptLast = POINT{pt.x, pt.y};
}

void CPreviewWnd::OnLButtonUp(UINT, CPoint)
{
    // A click without movement started no drag and took no capture, so there is nothing to give
    // back.
    if (m_ptLast.x == -1 && m_ptLast.y == -1)
        return;
    ForLinked(&CPreviewWnd::EndDrag);
    m_ptLast = POINT{-1, -1};
    if (m_hPrevCapture)
        ::SetCapture(m_hPrevCapture);
    else
        ::ReleaseCapture();
    m_hPrevCapture = nullptr;
}

BOOL CPreviewWnd::PickColor(POINT screen, int* out)
{
    if (!m_pImage || !out)
        return FALSE;
    POINT p = screen;
    ::ScreenToClient(m_hWnd, &p);
    int x = 0, y = 0;
    // The colour is read from the held image, not from the resampled display. A point that maps to
    // no image pixel leaves *out unchanged.
    if (!web::ImagePointAt(m_display, m_rcVisible, m_dFactor, m_pImage->GetW(), m_pImage->GetH(), p.x, p.y, x, y))
        return FALSE;
    pixel::ImageView v = win::ViewOf(m_pImage);
    if (v.empty())
        return FALSE;
    *out = int(pixel::GetPixel(v, x, y));
    return TRUE;
}

// The fragment is shown whether or not the colour overlay is on. The pane keeps the pointer
// without deleting the fragment, so it must stay valid until it is replaced here. Switching off
// keeps the last colour but resets the index to -1.
void CPreviewWnd::SetTransparency(BOOL on, int index, COLORREF colour, LPFRG fragment)
{
    m_pFragment = fragment;
    m_bOverlay = on;
    if (on)
        m_crTrans = colour;
    m_nTransIndex = on ? index : -1;
    Repaint();
}

BOOL CPreviewWnd::OnHelpInfo(HELPINFO* info)
{
    if (info->iContextType != HELPINFO_WINDOW)
        return FALSE;
    // WinHelp expects pairs of control id and help context id, ended by a pair of zeros.
    static DWORD ids[4];
    ids[0] = DWORD(::GetDlgCtrlID(m_hWnd));
    ids[1] = ::GetWindowContextHelpId(m_hWnd);
    ids[2] = ids[3] = 0;
    AfxWinHelp(m_hWnd, AfxGetApp() ? AfxGetApp()->m_pszHelpFilePath : nullptr, HELP_WM_HELP, ULONG_PTR(ids));
    return TRUE;
}
