// The curve editor window.
#include "curve_wnd.h"

#include <algorithm>
#include <cstring>

#include "dravel_res.h"
#include "level_controls.h"

// Shows and edits a 256-entry tone curve. Creation lays out the curve area and the grey bar,
// builds the curve control and draws the fixed parts into a memory bitmap; a paint copies that
// bitmap to a temporary picture, adds histogram and curve, and puts the result on the screen in
// one step. Mouse input goes to the control or, in freehand mode, into one point per column, and
// m_table takes the result when the button is released. The parent then gets a pointer to m_table
// itself, whose contents change with the next edit.
BEGIN_MESSAGE_MAP(CCurveWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

namespace {

// Moves each channel further from white by half its distance to 255, not below 0: 192 gives 192 -
// 31 = 161, and 60 gives 60 - 97, so 0.
COLORREF HistogramColour(COLORREF face)
{
    const auto darker = [](int c) { return c - (255 - c) / 2; };
    return RGB(std::max(0, darker(GetRValue(face))), std::max(0, darker(GetGValue(face))),
               std::max(0, darker(GetBValue(face))));
}

void FillSolid(HDC dc, const RECT& r, COLORREF colour)
{
    win::GdiObject<HBRUSH> brush(::CreateSolidBrush(colour));
    ::FillRect(dc, &r, brush);
}

// A frame two pixels wide around the rectangle.
void Frame(HDC dc, const RECT& r, COLORREF colour)
{
    win::GdiObject<HBRUSH> brush(::CreateSolidBrush(colour));
    // FrameRect draws one pixel wide, so a second frame one pixel further in makes two; both lie
    // inside `r`.
    RECT outer = r;
    ::FrameRect(dc, &outer, brush);
    ::InflateRect(&outer, -1, -1);
    ::FrameRect(dc, &outer, brush);
}

}  // namespace

CCurveWnd::CCurveWnd()
{
    m_crPointFill = ::GetSysColor(COLOR_BTNFACE);
    m_crHistogram = HistogramColour(m_crPointFill);
    // The identity, so that OnCreate has a valid table for the control before any SetCurve.
    for (int i = 0; i < 256; ++i)
        m_table[i] = BYTE(i);
    std::fill(std::begin(m_barTop), std::end(m_barTop), 0);
    memset(m_freehand, 0, sizeof m_freehand);
}

CCurveWnd::~CCurveWnd()
{
    // The background bitmap leaves the memory DC before either goes.
    if (m_memory && m_previousBitmap)
        ::SelectObject(*m_memory, m_previousBitmap);
    // Done here, while the handlers and members of this class still exist; in the base destructor
    // they would be gone.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CCurveWnd::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    LPCSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
    return CWnd::Create(cls, "", WS_CHILD | WS_CLIPSIBLINGS | style, rect, parent, id);
}

void CCurveWnd::OnControlChanged(const CurveArea& area, void* user)
{
    auto* self = static_cast<CCurveWnd*>(user);
    if (self && self->m_hWnd) {
        // The margin takes in the control point squares, which reach one pixel past the curve;
        // without it parts of them could stay behind.
        RECT r = {area.left - 2, area.top - 2, area.right + 3, area.bottom + 3};
        ::InvalidateRect(self->m_hWnd, &r, FALSE);
    }
}

int CCurveWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    ::GetClientRect(m_hWnd, &m_client);
    // A client area of 260 x 273 gives exactly 256 columns and 256 rows; the bottom 15 pixels
    // leave room for the bar and its frame.
    m_area = CurveArea{m_client.left + 2, m_client.top + 2, m_client.right - 2, m_client.bottom - 15};
    m_bar = RECT{m_client.left + 2, m_client.bottom - 10, m_client.right - 2, m_client.bottom - 2};
    try {
        // The area must not be wider than 256 columns: m_freehand, m_barTop and the points in
        // OnPaint have 256 entries and are indexed by column.
        m_pCurve = std::make_unique<CToneCurve>(this, m_area, OnControlChanged, this);
    } catch (const spline_err&) {
        // A layout larger than a curve (a large dialog font): the curve keeps to the
        // area's first 256 columns and its lowest 256 rows.
        m_area.right = std::min(m_area.right, m_area.left + 256);
        m_area.top = std::max(m_area.top, m_area.bottom - 256);
        try {
            m_pCurve = std::make_unique<CToneCurve>(this, m_area, OnControlChanged, this);
        } catch (const spline_err&) {
            return -1;   // no room for a curve at all; the dialog goes on without it
        }
    }
    m_pCurve->SetTable(m_table);
    // A top at the bottom of the area stands for an empty column, which OnPaint skips.
    for (int x = 0; x < 256; ++x)
        m_barTop[x] = m_area.bottom;

    HINSTANCE inst = AfxGetResourceHandle();
    m_hEndCursor = ::LoadCursor(inst, MAKEINTRESOURCE(IDC_CURSOR_CURVE_END));
    m_hPointCursor = ::LoadCursor(inst, MAKEINTRESOURCE(IDC_CURSOR_CURVE_POINT));
    m_hFreeCursor = ::LoadCursor(inst, MAKEINTRESOURCE(IDC_CURSOR_FREEHAND));
    m_hDragCursor = ::LoadCursor(inst, MAKEINTRESOURCE(IDC_CURSOR_CURVE_DRAG));

    win::WindowDC display(nullptr);
    m_memory = std::make_unique<win::MemoryDC>(display);
    // Made from the display DC: a new memory DC holds a monochrome bitmap, and a bitmap compatible
    // with it would be monochrome too.
    m_background = win::GdiObject<HBITMAP>(::CreateCompatibleBitmap(display, m_client.right, m_client.bottom));
    if (!*m_memory || !m_background)
        return -1;
    m_previousBitmap = ::SelectObject(*m_memory, m_background);

    // The grey bar: an 8-bit grey ramp, one value per column.
    const int bw = std::max<int>(1, m_bar.right - m_bar.left), bh = std::max<int>(1, m_bar.bottom - m_bar.top);
    m_greyBar = MakeGreyRampBitmap(bw, bh);
    DrawBackground();
    return 0;
}

void CCurveWnd::DrawBackground()
{
    HDC dc = *m_memory;
    FillSolid(dc, m_client, ::GetSysColor(COLOR_BTNFACE));
    Frame(dc, RECT{m_area.left - 1, m_area.top - 1, m_area.right + 2, m_area.bottom + 2}, m_crFrame);
    // Frame draws inwards, so the rectangle is two pixels larger on each side and the frame ends
    // where the bar begins.
    Frame(dc, RECT{m_bar.left - 2, m_bar.top - 2, m_bar.right + 2, m_bar.bottom + 2}, m_crFrame);
    // The dotted grid: quarters of the area.
    win::GdiObject<HBITMAP> pattern(::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(IDB_CURVE_GRID)));
    win::GdiObject<HBRUSH> grid(pattern ? ::CreatePatternBrush(pattern) : ::CreateSolidBrush(RGB(128, 128, 128)));
    {
        ::SetBrushOrgEx(dc, 0, 0, nullptr);
        win::SelectScope brush(dc, grid);
        const int w = Columns(), h = Rows();
        // The quarters are whole pixels: 250 columns put the lines at 62, 124 and 186, and the
        // last quarter takes the remainder.
        for (int k = 1; k <= 3; ++k) {
            ::PatBlt(dc, m_area.left + k * (w / 4), m_area.top, 1, h + 1, PATCOPY);
            ::PatBlt(dc, m_area.left, m_area.top + k * (h / 4), w, 1, PATCOPY);
        }
    }
    if (m_greyBar) {
        win::MemoryDC bar(dc);
        win::SelectScope select(bar, m_greyBar);
        ::BitBlt(dc, m_bar.left, m_bar.top, m_bar.right - m_bar.left, m_bar.bottom - m_bar.top, bar, 0, 0, SRCCOPY);
    }
}

// OnPaint covers the whole client area from a finished picture, so erasing first would only
// flicker.
BOOL CCurveWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CCurveWnd::OnPaint()
{
    PAINTSTRUCT ps;
    // Called even when there is nothing to draw, because it validates the update region; otherwise
    // WM_PAINT would keep coming.
    HDC screen = ::BeginPaint(m_hWnd, &ps);
    if (m_memory && m_pCurve) {
        const int cw = m_client.right, ch = m_client.bottom;
        win::MemoryDC compose(screen);
        win::GdiObject<HBITMAP> picture(::CreateCompatibleBitmap(screen, cw, ch));
        win::SelectScope selectPicture(compose, picture);
        ::BitBlt(compose, 0, 0, cw, ch, *m_memory, 0, 0, SRCCOPY);
        const int w = Columns();
        if (m_bHistogram) {
            win::GdiObject<HPEN> pen(::CreatePen(PS_SOLID, 1, m_crHistogram));
            win::SelectScope selectPen(compose, pen);
            for (int x = 0; x < w; ++x) {
                // LineTo leaves out its end point, hence the - 1 below, which brings the bar up to
                // its top row.
                if (m_barTop[x] >= m_area.bottom - 1)
                    continue;
                ::MoveToEx(compose, m_area.left + x, m_area.bottom - 1, nullptr);
                ::LineTo(compose, m_area.left + x, m_barTop[x] - 1);
            }
        }
        win::GdiObject<HPEN> pen(::CreatePen(PS_SOLID, 1, m_crPen));
        win::SelectScope selectPen(compose, pen);
        if (m_bFreehand) {
            ::Polyline(compose, m_freehand, w);
        } else {
            POINT points[256];
            const CurvePoint* p = m_pCurve->Points();
            for (int x = 0; x < w; ++x)
                points[x] = POINT{p[x].x, p[x].y};
            ::Polyline(compose, points, w);
            win::GdiObject<HBRUSH> fill(::CreateSolidBrush(m_crPointFill));
            win::SelectScope selectFill(compose, fill);
            // Rectangle leaves out its right and bottom edges, so each mark is a 3 x 3 square
            // centred on the curve point.
            for (int x = 0; x < w; ++x)
                if (m_pCurve->IsControlPoint(x))
                    ::Rectangle(compose, points[x].x - 1, points[x].y - 1, points[x].x + 2, points[x].y + 2);
        }
        ::BitBlt(screen, 0, 0, cw, ch, compose, 0, 0, SRCCOPY);
    }
    ::EndPaint(m_hWnd, &ps);
}

// Converts no points and repaints nothing. Call SetCurve afterwards to fill the points of the new
// mode; the freehand points are all zero until then.
void CCurveWnd::SetFreehand(BOOL freehand)
{
    m_bFreehand = freehand;
    m_nStartColumn = m_nLastColumn = -1;
}

void CCurveWnd::SetPenColor(COLORREF colour)
{
    m_crPen = colour;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CCurveWnd::NotifyParent()
{
    // Sent, not posted: the parent reads m_table during the call, before another edit can change
    // it.
    if (HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr)
        ::SendMessageA(parent, kCurveChanged, 0, LPARAM(m_table));
}

void CCurveWnd::SetCurve(const BYTE* table, BOOL updateNow)
{
    if (!table || !m_pCurve)
        return;
    memcpy(m_table, table, sizeof m_table);
    const int w = Columns(), h = Rows();
    if (m_bFreehand) {
        for (int i = 0; i < w; ++i) {
            // Spreads the inputs over the columns so that both ends are met: with 128 columns,
            // column 64 shows input 128 and column 127 input 255.
            const int input = w > 1 ? (i * 255) / (w - 1) : 0;
            m_freehand[i] = POINT{m_area.left + i, m_area.bottom - (h * m_table[input]) / 255};
        }
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    } else {
        m_pCurve->SetTable(m_table);
        // The control fits its own points to the table, so its result is read back and the parent
        // gets the curve that is drawn.
        memcpy(m_table, m_pCurve->Table(), sizeof m_table);
    }
    if (updateNow)
        ::UpdateWindow(m_hWnd);
    NotifyParent();
}

void CCurveWnd::ShowHistogram(BOOL show, const int* counts)
{
    m_bHistogram = show;
    // No counts: no bars.
    static const int kNone[256] = {};
    HistogramColumnTops(counts ? counts : kNone, m_area.top, m_area.bottom, Columns(), m_barTop);
    if (m_hWnd) {
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        ::UpdateWindow(m_hWnd);
    }
}

void CCurveWnd::PostPosition(CPoint pt)
{
    HWND parent = ::GetParent(m_hWnd);
    if (!parent)
        return;
    const int w = Columns(), h = Rows();
    LPARAM where = -1;
    // The bottom row stands for output 0, so it belongs to the range and the top row does not. In
    // a 256 x 256 area, 128 columns in and 64 rows up give input 127 and output 63.
    if (pt.x >= m_area.left && pt.x < m_area.right && pt.y > m_area.top && pt.y <= m_area.bottom) {
        const int input = ((pt.x - m_area.left) * 255) / w, output = ((m_area.bottom - pt.y) * 255) / h;
        where = LPARAM(output << 16 | input);
    }
    ::PostMessageA(parent, kCurvePosition, 0, where);
}

BOOL CCurveWnd::OnSetCursor(CWnd* wnd, UINT hit, UINT message)
{
    if (hit == HTCLIENT && m_pCurve) {
        HCURSOR cursor = nullptr;
        if (m_bFreehand) {
            cursor = m_hFreeCursor;
        } else {
            POINT pt;
            ::GetCursorPos(&pt);
            ::ScreenToClient(m_hWnd, &pt);
            const int kind = m_pCurve->HitKind(CurvePoint{pt.x, pt.y});
            cursor = kind == 1 ? m_hEndCursor : kind == 2 ? m_hPointCursor : nullptr;
        }
        // Away from the points, or when a cursor failed to load, the base class sets the cursor.
        if (cursor) {
            ::SetCursor(cursor);
            return TRUE;
        }
    }
    return CWnd::OnSetCursor(wnd, hit, message);
}

void CCurveWnd::OnLButtonDown(UINT flags, CPoint pt)
{
    if (!m_pCurve)
        return;
    if (m_bFreehand) {
        if (pt.x < m_area.left || pt.x >= m_area.right)
            return;
        // The press only marks the column; drawing starts when the mouse reaches another one.
        m_nStartColumn = m_nLastColumn = pt.x - m_area.left;
        ::SetCapture(m_hWnd);
        return;
    }
    if (m_pCurve->ButtonDown(flags, pt.x, pt.y)) {
        ::SetCapture(m_hWnd);
        HCURSOR drag = m_hDragCursor ? m_hDragCursor : ::LoadCursor(nullptr, IDC_SIZEALL);
        // No WM_SETCURSOR comes while the mouse is captured, so this cursor stays until the button
        // is released.
        m_hSavedCursor = ::SetCursor(drag);
    }
}

void CCurveWnd::OnMouseMove(UINT flags, CPoint pt)
{
    PostPosition(pt);
    if (!m_pCurve || !(flags & MK_LBUTTON))
        return;
    if (m_bFreehand) {
        if (m_nStartColumn < 0)
            return;
        const int d = pt.x - m_area.left;
        if (d < 0 || d >= Columns() || d == m_nStartColumn)
            return;
        const int y = std::clamp(int(pt.y), m_area.top + 1, m_area.bottom);
        // A fast move skips columns, so all from the last to the present one get the new height:
        // from 10 to 14 it sets five points and leaves no gap.
        for (int x = std::min(m_nLastColumn, d); x <= std::max(m_nLastColumn, d); ++x)
            m_freehand[x] = POINT{m_area.left + x, y};
        m_nLastColumn = d;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return;
    }
    if (m_pCurve->Dragging())
        m_pCurve->MouseMove(flags, pt.x, pt.y);
}

void CCurveWnd::OnLButtonUp(UINT flags, CPoint pt)
{
    if (!m_pCurve)
        return;
    if (m_bFreehand) {
        if (m_nStartColumn < 0)
            return;
        ::ReleaseCapture();
        const int start = m_nStartColumn;
        m_nStartColumn = -1;
        if (pt.x - m_area.left == start) {
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
            return;
        }
        const int w = Columns(), h = Rows();
        // Turns a point's height back into a value: 100 rows up in an area of 200 rows gives 127.
        const auto level = [&](int column) {
            return BYTE(std::clamp(int((m_area.bottom - m_freehand[column].y) * 255) / h, 0, 255));
        };
        // Finds the column for each input: with 128 columns, input 100 reads column 50. Input 255
        // would give column w, one past the last, so it is set separately.
        for (int i = 0; i < 255; ++i)
            m_table[i] = level(std::min(w - 1, (i * w) / 255));
        m_table[0] = level(0);
        m_table[255] = level(w - 1);
        NotifyParent();
        return;
    }
    if (!m_pCurve->Dragging())
        return;
    m_pCurve->ButtonUp(flags, pt.x, pt.y);
    ::ReleaseCapture();
    if (m_hSavedCursor)
        ::SetCursor(m_hSavedCursor);
    m_hSavedCursor = nullptr;
    // The table is taken over only here, after ButtonUp has ended the drag; until then m_table
    // holds the curve from before it.
    memcpy(m_table, m_pCurve->Table(), sizeof m_table);
    NotifyParent();
}
