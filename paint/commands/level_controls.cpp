// The multi-thumb slider, the gradient bar and the histogram window of the Levels dialog.
#include "level_controls.h"

#include <algorithm>
#include <cstring>

namespace {

const DWORD kChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;

LPCSTR ChildClass() { return AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)); }

// LineTo leaves out the end point, so callers pass an end one pixel beyond the last one they want.
// The pen is declared before the scope that selects it, so it leaves the DC before it is deleted.
void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour)
{
    win::GdiObject<HPEN> pen(::CreatePen(PS_SOLID, 1, colour));
    win::SelectScope keep(dc, pen);
    ::MoveToEx(dc, x0, y0, nullptr);
    ::LineTo(dc, x1, y1);
}

void Fill(HDC dc, const RECT& r, COLORREF colour)
{
    win::GdiObject<HBRUSH> brush(::CreateSolidBrush(colour));
    ::FillRect(dc, &r, brush);
}

// Paints the invalid area from the off-screen picture; with `focus`, the focus rectangle
// around the client area.
void PaintFromPicture(HWND wnd, HDC memory, HBITMAP picture, bool focus)
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(wnd, &ps);
    if (picture) {
        win::SelectScope keep(memory, picture);
        ::BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                 ps.rcPaint.bottom - ps.rcPaint.top, memory, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
    }
    // DrawFocusRect inverts pixels, so it must follow the copy: drawn twice without a fresh
    // picture under it, it would erase itself.
    if (focus) {
        RECT client;
        ::GetClientRect(wnd, &client);
        ::DrawFocusRect(dc, &client);
    }
    ::EndPaint(wnd, &ps);
}

// A bitmap compatible with the screen.
HBITMAP ScreenBitmap(int w, int h)
{
    win::WindowDC screen(nullptr);
    // The screen DC is used because a new memory DC holds a monochrome bitmap, and one made
    // compatible with that would be monochrome too. A zero side would also yield a monochrome
    // bitmap, hence the minimum of 1.
    return ::CreateCompatibleBitmap(screen, std::max(w, 1), std::max(h, 1));
}

}  // namespace

// ---- multi-thumb slider -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMultiThumbSlider, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_ENABLE()
END_MESSAGE_MAP()

CMultiThumbSlider::CMultiThumbSlider(const int* thumbIds, int count) : m_crBackground(::GetSysColor(COLOR_BTNFACE))
{
    if (!thumbIds || count <= 0)
        throw slider_error();
    m_thumbs.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        Thumb& t = m_thumbs[size_t(i)];
        t.id = thumbIds[i];
        t.value = 0;
        t.centre = 0;
        t.rect = RECT{0, 0, 0, 0};
        t.colour = m_crBackground;
    }
    // 8 x 8: the background with white pixels on alternate columns, a column further on
    // alternate rows.
    WORD bits[8];
    // Rows of a monochrome bitmap are padded to 16 bits, hence the WORD for only 8 pixels. 0x55
    // and 0xAA are 01010101 and 10101010, the same pattern shifted by one.
    for (int y = 0; y < 8; ++y)
        bits[y] = WORD(y % 2 ? 0xAA : 0x55);
    win::GdiObject<HBITMAP> pattern(::CreateBitmap(8, 8, 1, 1, bits));
    // A monochrome pattern brush draws 1 bits in the background colour and 0 bits in the
    // text colour of the DC it fills; BuildThumbBitmap sets the two.
    m_hatch.reset(::CreatePatternBrush(pattern));
}

// Destroys the window while the members still exist, since messages sent during destruction are
// still handled by this object.
CMultiThumbSlider::~CMultiThumbSlider()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CMultiThumbSlider::Create(const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(ChildClass(), "", kChildStyle, rect, parent, id);
}

// The order matters: the layout gives the thumbs their size and place, and Compose copies from the
// groove and all the thumb bitmaps. There is no WM_SIZE handler, so the sizes taken here hold for
// the window's life.
int CMultiThumbSlider::OnCreate(LPCREATESTRUCT)
{
    if (Default() == -1)
        return -1;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    m_nClientWidth = client.right;
    m_nClientHeight = client.bottom;
    m_layout = LayoutSlider(m_nClientWidth, m_nClientHeight);
    m_groove.reset(ScreenBitmap(m_nClientWidth, m_nClientHeight));
    m_composed.reset(ScreenBitmap(m_nClientWidth, m_nClientHeight));
    DrawGroove();
    for (Thumb& t : m_thumbs) {
        PlaceThumb(t);
        BuildThumbBitmap(t);
    }
    Compose(-1);
    return 0;
}

int CMultiThumbSlider::IndexOf(int thumbId) const
{
    for (size_t i = 0; i < m_thumbs.size(); ++i)
        if (m_thumbs[i].id == thumbId)
            return int(i);
    return -1;
}

void CMultiThumbSlider::PlaceThumb(Thumb& t)
{
    t.centre = SliderThumbCentre(m_layout, t.value, m_nMin, m_nMax);
    // With a width of 11 and a centre of 50 the thumb spans 45 to 56, the right edge excluded, so
    // the centre falls on its middle pixel.
    t.rect.left = t.centre - m_layout.thumbWidth / 2;
    t.rect.top = m_layout.grooveY - m_layout.thumbHeight / 2 + 1;
    t.rect.right = t.rect.left + m_layout.thumbWidth;
    t.rect.bottom = t.rect.top + m_layout.thumbHeight;
}

void CMultiThumbSlider::DrawGroove()
{
    if (!m_groove)
        return;
    win::SelectScope keep(m_memDC, m_groove);
    Fill(m_memDC, RECT{0, 0, m_nClientWidth, m_nClientHeight}, m_crBackground);
    // r and b are the last pixels inside the groove; ends such as r + 1 and t - 1 make up for
    // LineTo's missing end point. Later lines win the shared corners, so white replaces shadow at
    // the bottom left and top right.
    const int l = m_layout.grooveLeft, t = m_layout.grooveY, r = m_layout.grooveRight - 1,
              b = m_layout.grooveBottom - 1;
    // Sunk four pixels deep: shadow and black along the top and left, white and light
    // along the bottom and right.
    Line(m_memDC, l, b, l, t, m_crShadow);
    Line(m_memDC, l, t, r + 1, t, m_crShadow);
    Line(m_memDC, l + 1, b - 1, l + 1, t + 1, m_crBlack);
    Line(m_memDC, l + 1, t + 1, r, t + 1, m_crBlack);
    Line(m_memDC, l, b, r + 1, b, m_crWhite);
    Line(m_memDC, r, b, r, t - 1, m_crWhite);
    Line(m_memDC, l + 1, b - 1, r, b - 1, m_crLight);
    Line(m_memDC, r - 1, b - 1, r - 1, t, m_crLight);
}

// Called again after a change of colour or enabled state, because the thumb's look is kept as a
// finished bitmap. t.colour is left alone while disabled, so enabling brings it back.
void CMultiThumbSlider::BuildThumbBitmap(Thumb& t)
{
    const int w = m_layout.thumbWidth, h = m_layout.thumbHeight;
    t.bitmap.reset(ScreenBitmap(w, h));
    win::SelectScope keep(m_memDC, t.bitmap);
    const RECT all = {0, 0, w, h};
    if (m_bEnabled) {
        Fill(m_memDC, all, t.colour);
    } else {
        const COLORREF text = ::SetTextColor(m_memDC, m_crWhite);
        const COLORREF back = ::SetBkColor(m_memDC, m_crBackground);
        ::FillRect(m_memDC, &all, m_hatch);
        ::SetTextColor(m_memDC, text);
        ::SetBkColor(m_memDC, back);
    }
    // Raised: white and light at the top and left, black and shadow at the bottom and right.
    Line(m_memDC, 0, h - 1, 0, 0, m_crWhite);
    Line(m_memDC, 0, 0, w, 0, m_crWhite);
    Line(m_memDC, 0, h - 1, w, h - 1, m_crBlack);
    Line(m_memDC, w - 1, h - 1, w - 1, -1, m_crBlack);
    Line(m_memDC, 1, h - 2, 1, 1, m_crLight);
    Line(m_memDC, 1, 1, w - 1, 1, m_crLight);
    Line(m_memDC, 1, h - 2, w - 1, h - 2, m_crShadow);
    Line(m_memDC, w - 2, h - 2, w - 2, 0, m_crShadow);
}

// Builds the whole picture anew: groove first, then the thumbs in index order, and the one with
// index top last so that it covers its neighbours; -1 favours none. Starting from the groove wipes
// out a moved thumb's old position.
void CMultiThumbSlider::Compose(int top)
{
    if (!m_composed || !m_groove)
        return;
    win::MemoryDC source;
    win::SelectScope target(m_memDC, m_composed);
    {
        win::SelectScope groove(source, m_groove);
        ::BitBlt(m_memDC, 0, 0, m_nClientWidth, m_nClientHeight, source, 0, 0, SRCCOPY);
    }
    auto put = [&](const Thumb& t) {
        win::SelectScope thumb(source, t.bitmap);
        ::BitBlt(m_memDC, t.rect.left, t.rect.top, t.rect.right - t.rect.left, t.rect.bottom - t.rect.top, source, 0, 0,
                 SRCCOPY);
    };
    for (size_t i = 0; i < m_thumbs.size(); ++i)
        if (int(i) != top)
            put(m_thumbs[i]);
    if (top >= 0 && size_t(top) < m_thumbs.size())
        put(m_thumbs[size_t(top)]);
}

void CMultiThumbSlider::Repaint(const RECT& area)
{
    if (!m_hWnd)
        return;
    ::InvalidateRect(m_hWnd, &area, FALSE);
    ::UpdateWindow(m_hWnd);
}

void CMultiThumbSlider::OnPaint() { PaintFromPicture(m_hWnd, m_memDC, m_composed, m_bFocused != FALSE); }

// Reporting the background as erased prevents flicker; OnPaint covers the whole invalid area with
// the composed picture.
BOOL CMultiThumbSlider::OnEraseBkgnd(CDC*) { return TRUE; }

void CMultiThumbSlider::SetRange(int minimum, int maximum, BOOL redraw)
{
    m_nMin = minimum;
    m_nMax = maximum;
    for (Thumb& t : m_thumbs)
        PlaceThumb(t);
    Compose(-1);
    if (redraw && m_hWnd) {
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        ::UpdateWindow(m_hWnd);
    }
}

// Sends no notification, so a parent can call this while answering one without starting a loop. An
// unknown id is ignored.
void CMultiThumbSlider::SetThumbPos(int thumbId, int value)
{
    const int i = IndexOf(thumbId);
    if (i < 0)
        return;
    Thumb& t = m_thumbs[size_t(i)];
    // Taken before the thumb moves, so that the repaint covers the place it leaves as well as the
    // new one.
    const RECT before = t.rect;
    t.value = value;
    PlaceThumb(t);
    Compose(-1);
    RECT changed;
    ::UnionRect(&changed, &before, &t.rect);
    Repaint(changed);
}

// Before the window exists only the colour is stored, and OnCreate builds the bitmap from it. The
// 0 for an unknown id is also the value of black.
COLORREF CMultiThumbSlider::SetThumbColor(int thumbId, COLORREF colour, BOOL redraw)
{
    const int i = IndexOf(thumbId);
    if (i < 0)
        return 0;
    Thumb& t = m_thumbs[size_t(i)];
    const COLORREF previous = t.colour;
    t.colour = colour;
    if (m_hWnd) {
        BuildThumbBitmap(t);
        Compose(-1);
        if (redraw)
            Repaint(t.rect);
    }
    return previous;
}

int CMultiThumbSlider::GetThumbPos(int thumbId) const
{
    const int i = IndexOf(thumbId);
    return i < 0 ? -1 : m_thumbs[size_t(i)].value;
}

RECT CMultiThumbSlider::GetThumbRect(int thumbId) const
{
    const int i = IndexOf(thumbId);
    return i < 0 ? RECT{0, 0, 0, 0} : m_thumbs[size_t(i)].rect;
}

void CMultiThumbSlider::EndDrag(bool notify)
{
    if (m_nDragged < 0)
        return;
    const Thumb& t = m_thumbs[size_t(m_nDragged)];
    // The drag state is cleared before the capture changes hands, so a message arriving during the
    // switch finds no drag.
    m_nDragged = -1;
    const HWND previous = m_hPrevCapture;
    m_hPrevCapture = nullptr;
    if (previous && ::IsWindow(previous))
        ::SetCapture(previous);
    else if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    if (notify) {
        // The message is posted, so its data must outlive this call: it sits in a member, not in a
        // local. The next notification overwrites it, and a parent that is behind reads the newest
        // value.
        m_notify = SliderNotify{t.id, t.value, this};
        ::PostMessageA(::GetParent(m_hWnd), WM_SLIDER_NOTIFY, kSliderDragEnd, LPARAM(&m_notify));
    }
}

void CMultiThumbSlider::OnLButtonDown(UINT, CPoint pt)
{
    if (::GetFocus() != m_hWnd)
        ::SetFocus(m_hWnd);
    if (!m_bEnabled) {
        EndDrag(false);
        return;
    }
    if (m_nDragged >= 0)
        return;
    const POINT at = {pt.x, pt.y};
    for (size_t i = 0; i < m_thumbs.size(); ++i) {
        if (::PtInRect(&m_thumbs[i].rect, at)) {
            m_nDragged = int(i);
            m_hPrevCapture = ::SetCapture(m_hWnd);
            // Dragging works with differences from the last position, so the thumb does not jump
            // to put its centre under the pointer.
            m_nLastX = int(pt.x);
            return;
        }
    }
}

void CMultiThumbSlider::OnMouseMove(UINT, CPoint pt)
{
    if (m_nDragged < 0)
        return;
    if (!m_bEnabled) {
        EndDrag(false);
        return;
    }
    Thumb& t = m_thumbs[size_t(m_nDragged)];
    const RECT before = t.rect;
    // With the centre at 60 and the pointer going from 62 to 70, the centre moves to 68. The clamp
    // keeps it on the groove, while m_nLastX follows the pointer even beyond the end.
    t.centre = std::clamp(t.centre + int(pt.x - m_nLastX), m_layout.grooveLeft, m_layout.grooveRight);
    m_nLastX = int(pt.x);
    // The value follows from the centre, and the centre is not placed again from the value:
    // PlaceThumb would make the thumb jump between the positions of whole values.
    t.value = SliderValueAt(m_layout, t.centre, m_nMin, m_nMax);
    t.rect.left = t.centre - m_layout.thumbWidth / 2;
    t.rect.right = t.rect.left + m_layout.thumbWidth;
    Compose(m_nDragged);
    RECT changed;
    ::UnionRect(&changed, &before, &t.rect);
    Repaint(changed);
    m_notify = SliderNotify{t.id, t.value, this};
    ::PostMessageA(::GetParent(m_hWnd), WM_SLIDER_NOTIFY, kSliderDragging, LPARAM(&m_notify));
}

void CMultiThumbSlider::OnLButtonUp(UINT, CPoint) { EndDrag(true); }

void CMultiThumbSlider::OnSetFocus(CWnd*)
{
    m_bFocused = TRUE;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CMultiThumbSlider::OnKillFocus(CWnd*)
{
    m_bFocused = FALSE;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// The disabled look is part of the thumb bitmaps, so repainting alone would not show the change;
// each is rebuilt first.
void CMultiThumbSlider::OnEnable(BOOL enable)
{
    m_bEnabled = enable ? TRUE : FALSE;
    for (Thumb& t : m_thumbs)
        BuildThumbBitmap(t);
    Compose(-1);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// ---- gradient bar ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CGradientBar, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CGradientBar::CGradientBar() = default;

CGradientBar::~CGradientBar()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CGradientBar::Create(const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(ChildClass(), "", kChildStyle, rect, parent, id);
}

int CGradientBar::OnCreate(LPCREATESTRUCT)
{
    if (Default() == -1)
        return -1;
    Build();
    return 0;
}

win::GdiObject<HBITMAP> MakeGreyRampBitmap(int width, int height)
{
    if (width <= 0 || height <= 0)
        return win::GdiObject<HBITMAP>();
    // BITMAPINFO declares a single colour entry, so this struct has the same header followed by
    // room for all 256.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info = {};
    info.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 8, BI_RGB, 0, 0, 0, 256, 256};
    for (int i = 0; i < 256; ++i)
        info.colours[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    // DIB rows are padded to a multiple of 4 bytes: a width of 257 needs 260, while 256 stays as
    // it is.
    const size_t stride = (size_t(width) + 3) & ~size_t(3);
    std::vector<uint8_t> bits(stride * size_t(height));
    GradientRows(bits.data(), width, height, stride);
    win::WindowDC screen(nullptr);
    return win::GdiObject<HBITMAP>(::CreateDIBitmap(screen, &info.header, CBM_INIT, bits.data(),
                                                    reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS));
}

void CGradientBar::Build()
{
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    const int w = client.right, h = client.bottom;
    m_ramp = MakeGreyRampBitmap(w, h);
    if (!m_ramp)
        return;
    win::SelectScope keep(m_memDC, m_ramp);
    win::SelectScope pen(m_memDC, ::GetStockObject(BLACK_PEN));
    // The hollow brush keeps Rectangle from filling over the ramp, leaving only the black frame.
    win::SelectScope brush(m_memDC, ::GetStockObject(HOLLOW_BRUSH));
    ::Rectangle(m_memDC, 0, 0, w, h);
}

void CGradientBar::OnSize(UINT, int, int)
{
    Build();
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CGradientBar::OnPaint() { PaintFromPicture(m_hWnd, m_memDC, m_ramp, false); }

BOOL CGradientBar::OnEraseBkgnd(CDC*) { return TRUE; }

// ---- histogram ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CHistogramWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CHistogramWnd::CHistogramWnd() : m_crBackground(::GetSysColor(COLOR_BTNFACE)) {}

CHistogramWnd::~CHistogramWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CHistogramWnd::Create(const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(ChildClass(), "", kChildStyle, rect, parent, id);
}

int CHistogramWnd::OnCreate(LPCREATESTRUCT)
{
    if (Default() == -1)
        return -1;
    ::GetClientRect(m_hWnd, &m_client);
    m_plot = m_client;
    ::InflateRect(&m_plot, -2, -2);
    // One entry per plot column, starting at the bottom edge, which draws no bar. The two-pixel
    // inset can make a very narrow plot's width negative, hence the lower limit of 0.
    m_tops.assign(size_t(std::max<LONG>(0, m_plot.right - m_plot.left)), int(m_plot.bottom));
    m_picture.reset(ScreenBitmap(m_client.right, m_client.bottom));
    Draw();
    return 0;
}

void CHistogramWnd::Draw()
{
    if (!m_picture)
        return;
    win::SelectScope keep(m_memDC, m_picture);
    Fill(m_memDC, m_client, m_crBackground);
    win::GdiObject<HBRUSH> frame(::CreateSolidBrush(m_crBar));
    RECT inner = m_client;
    ::FrameRect(m_memDC, &m_client, frame);
    ::InflateRect(&inner, -1, -1);
    ::FrameRect(m_memDC, &inner, frame);
    win::GdiObject<HPEN> pen(::CreatePen(PS_SOLID, 1, m_crBar));
    win::SelectScope use(m_memDC, pen);
    // Each line starts on the inner frame's row, which has the same colour, and leaves out its end
    // point. With a client height of 100 the plot bottom is 98: a top of 40 paints rows 98 to 41,
    // and a top of 98 nothing.
    for (size_t i = 0; i < m_tops.size(); ++i) {
        const int x = m_plot.left + int(i);
        ::MoveToEx(m_memDC, x, m_plot.bottom, nullptr);
        ::LineTo(m_memDC, x, m_tops[i]);
    }
}

void CHistogramWnd::SetData(const int counts[256])
{
    if (!counts)
        return;
    m_bDataSet = TRUE;
    // The counts themselves are not kept, only the column tops made from them, and those columns
    // exist from OnCreate on; so call this after Create.
    if (!m_tops.empty())
        HistogramColumnTops(counts, m_plot.top, m_plot.bottom, int(m_tops.size()), m_tops.data());
    Draw();
    if (m_hWnd) {
        ::InvalidateRect(m_hWnd, &m_plot, TRUE);
        ::UpdateWindow(m_hWnd);
    }
}

void CHistogramWnd::OnPaint() { PaintFromPicture(m_hWnd, m_memDC, m_picture, false); }

BOOL CHistogramWnd::OnEraseBkgnd(CDC*) { return TRUE; }
