// dravel's own window classes.
#include "wndclasses.h"

#include <cmath>
#include <cstdlib>

#include "app.h"
#include "dravel_res.h"
#include "mainfrm.h"
#include "qdwa.h"
#include "qdwablt.h"
#include "qdxform.h"
#include "pictures.h"
#include "select.h"
#include "win/gdi.h"
#include "win/guard.h"
#include "win/image_ref.h"

namespace {

// Registers four control classes and paints and drives them: two direction pictures, a colour
// swatch and a palette thumbnail. Their state sits in the window's extra bytes, so the offsets
// used by the procedures must fit the sizes passed at registration. Angles and colours arrive as
// WM_USER messages and are stored at offset 4. A click in the thumbnail or a choice in the colour
// dialog writes the application's paint or paper colour, updates the swatch and then tells the
// current tool. The thumbnail holds a reference to its image and owns a draw context, both
// replaced through SetThumbImage.
BOOL RegisterOne(LPCSTR name, WNDPROC proc, int extra, HCURSOR cursor)
{
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.cbClsExtra = 30;
    wc.cbWndExtra = extra;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = cursor;
    // A system colour stands in for a brush here as its index plus one.
    wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    wc.lpszClassName = name;
    return RegisterClassA(&wc) != 0;
}

// Window data slots: pointer-sized from offset 4 so the 32-bit layout keeps its offsets.
LONG_PTR GetSlot(HWND wnd, int offset) { return GetWindowLongPtrA(wnd, offset); }
void SetSlot(HWND wnd, int offset, LONG_PTR v) { SetWindowLongPtrA(wnd, offset, v); }

constexpr double kPi = 3.14159;

// WM_USER + 100 of both direction classes: the new angle, shown at once.
LRESULT SetAngle(HWND wnd, LPARAM degrees)
{
    // The angle is stored as given, not reduced to one turn; cos and sin make 450 look like 90.
    SetWindowLongA(wnd, 4, LONG(degrees));
    InvalidateRect(wnd, nullptr, TRUE);
    UpdateWindow(wnd);
    return 0;
}

// The direction dial: a circle with a red needle half pointing at the angle and a blue
// opposite half.
void PaintDial(HDC dc, const RECT& rc, double a)
{
    // The circle fills the largest square at the top left of the window.
    int s = rc.right < rc.bottom ? rc.right : rc.bottom;
    Ellipse(dc, 0, 0, s, s);
    // b is half the needle's width. For s = 100 and angle 0, r is 50 and b is 10: the base runs
    // from (50, 40) to (50, 60), the red tip is at (100, 50) and the blue one at (0, 50). As y
    // grows downwards, larger angles turn clockwise.
    double r = s / 2, b = r * 0.2, c = cos(a), n = sin(a);
    POINT base1{int(r + b * n), int(r - b * c)}, base2{int(r - b * n), int(r + b * c)};
    POINT red[3] = {base1, base2, {int(r + r * c), int(r + r * n)}};
    POINT blue[3] = {base1, base2, {int(r - r * c), int(r - r * n)}};
    // Declared before the scopes that select them, so those scopes end first and neither brush is
    // deleted while still selected.
    win::GdiObject<HBRUSH> rb(CreateSolidBrush(RGB(255, 0, 0))), bb(CreateSolidBrush(RGB(0, 0, 255)));
    {
        win::SelectScope brush(dc, rb);
        Polygon(dc, red, 3);
    }
    win::SelectScope brush(dc, bb);
    Polygon(dc, blue, 3);
}

// The stroke direction: 50 random strokes along the angle, new ones at every repaint.
void PaintStrokes(HDC dc, const RECT& rc, double a)
{
    Rectangle(dc, 0, 0, rc.right, rc.bottom);
    win::SelectScope pen(dc, GetStockObject(BLACK_PEN));
    const int w = rc.right, h = rc.bottom;
    // Strokes are a third of the window long in each direction: at width 300 and angle 0, dx is
    // 100 and dy is 0.
    int dx = int(w * cos(a) / 3), dy = int(w * sin(a) / 3);
    for (int i = 0; i < 50; ++i) {
        // 32767 is the largest value of rand in the Microsoft runtime, so start points spread over
        // the whole window. Strokes that run past the edge are clipped.
        int x = int(long(rand()) * w / 32767), y = int(long(rand()) * h / 32767);
        MoveToEx(dc, x, y, nullptr);
        LineTo(dc, x + dx, y + dy);
    }
}

// A window procedure of these classes lets no exception back into the system: any failure
// answers 0.
template <LRESULT (*Proc)(HWND, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK Guarded(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    return win::Guard<LRESULT>(0, [&] { return Proc(wnd, msg, wp, lp); });
}

// Ends the painting of a window when it goes.
class PaintScope {
public:
    explicit PaintScope(HWND wnd) : wnd_(wnd), dc_(BeginPaint(wnd, &ps_)) {}
    ~PaintScope() { EndPaint(wnd_, &ps_); }
    // A copy would call EndPaint a second time for the same painting.
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC dc() const { return dc_; }

private:
    HWND wnd_;
    // Must stay ahead of dc_: members are set up in this order, and clearing ps_ after BeginPaint
    // would wipe what EndPaint needs.
    PAINTSTRUCT ps_{};
    HDC dc_;
};

// Both direction classes: the angle in degrees at offset 4, painted by `Paint`.
template <void (*Paint)(HDC, const RECT&, double)>
LRESULT DirectionProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_USER + 100:
        return SetAngle(wnd, lp);
    case WM_PAINT: {
        PaintScope paint(wnd);
        RECT rc;
        GetClientRect(wnd, &rc);
        // The extra bytes start as zero, so a window that was never sent an angle shows 0 degrees.
        Paint(paint.dc(), rc, GetWindowLongA(wnd, 4) * kPi / 180);
        return 0;
    }
    }
    return DefWindowProcA(wnd, msg, wp, lp);
}

// Nearest colour-bar palette entry; -1 when none is near enough.
int NearestEntry(const PALETTEENTRY* pal, int count, int r, int g, int b)
{
    // The leading :: is needed: a plain name would find this five-argument function and hide the
    // global one.
    return ::NearestEntry(pal, count, r, g, b, -1);
}

void NotifyToolOfColour()
{
    // Does nothing while there is no main frame or no current tool.
    if (CMainFrame* frame = TheMainFrame())
        if (frame->m_pTool)
            frame->m_pTool->OnColorChanged();
}

// Finds the swatch as a sibling of the given window, through their common parent, and sends it the
// colour to store and show. A bar without that swatch is left alone.
void SendSwatch(HWND thumbOrSwatch, int id, COLORREF colour)
{
    HWND bar = GetParent(thumbOrSwatch);
    if (HWND swatch = GetDlgItem(bar, id))
        SendMessageA(swatch, WM_USER, 0, LPARAM(colour));
}

void PaintSwatch(HWND wnd)
{
    PaintScope paint(wnd);
    HDC dc = paint.dc();
    RECT rc;
    GetClientRect(wnd, &rc);
    COLORREF colour = COLORREF(GetWindowLongA(wnd, 4));
    // 2 normally and 3 with the focus, as set by SwatchProc; the wider edge is the focus mark.
    int bevel = short(GetWindowWord(wnd, 12));
    // A disabled swatch is filled grey, but its outline keeps the stored colour.
    COLORREF fill = IsWindowEnabled(wnd) ? colour : RGB(192, 192, 192);
    {
        win::GdiObject<HBRUSH> brush(CreateSolidBrush(fill));
        win::GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, colour));
        win::SelectScope selectBrush(dc, brush), selectPen(dc, pen);
        Rectangle(dc, bevel, bevel, rc.right - bevel, rc.bottom - bevel);
    }
    win::GdiObject<HPEN> dark(CreatePen(PS_SOLID, 1, RGB(128, 128, 128)));
    win::GdiObject<HPEN> white(CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
    // The loop selects pens without putting the old one back. This scope is declared after both
    // pens, so it ends before they are deleted.
    win::SelectScope keep(dc, GetStockObject(BLACK_PEN));
    for (int i = 0; i < bevel; ++i) {
        SelectObject(dc, dark);
        // Dark left and top edges with white bottom and right ones make the swatch look sunken.
        // LineTo leaves out its end point, so the dark line stops at the last column and the white
        // one stops just below the top right corner, which stays dark.
        MoveToEx(dc, i, rc.bottom - 1 - i, nullptr);
        LineTo(dc, i, i);
        LineTo(dc, rc.right - i, i);
        SelectObject(dc, white);
        MoveToEx(dc, i, rc.bottom - 1 - i, nullptr);
        LineTo(dc, rc.right - 1 - i, rc.bottom - 1 - i);
        LineTo(dc, rc.right - 1 - i, i);
    }
}

// Opens the colour dialog on the stored colour and leaves everything unchanged on Cancel.
// Otherwise the choice goes to the application's paint or paper colour by control id, may be
// snapped to the bar palette, and is then stored in the window before the parent and the tool hear
// of it.
void ChooseSwatchColour(HWND wnd)
{
    // Static, so custom colours mixed in the dialog last until the program ends.
    static COLORREF custom[16];
    CHOOSECOLORA cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = GetParent(wnd);
    cc.rgbResult = COLORREF(GetWindowLongA(wnd, 4));
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT;
    if (!ChooseColorA(&cc))
        return;
    CZenborApp* app = TheApp();
    const int id = GetDlgCtrlID(wnd);
    COLORREF chosen = cc.rgbResult;
    if (app) {
        if (id == IDC_PAINT_SWATCH) {
            app->m_nPaintR = GetRValue(chosen);
            app->m_nPaintG = GetGValue(chosen);
            app->m_nPaintB = GetBValue(chosen);
        } else if (id == IDC_PAPER_SWATCH) {
            app->m_nPaperR = GetRValue(chosen);
            app->m_nPaperG = GetGValue(chosen);
            app->m_nPaperB = GetBValue(chosen);
        }
        // A count of -1 means there is no bar palette and colours stay exact. Otherwise paint and
        // paper are both matched: if 255,0,0 finds entry 5 holding 250,0,0, the index becomes 5
        // and the colour 250,0,0. An index of -1 keeps the colour as chosen.
        if (app->m_nBarPaletteCount != -1) {
            int pi = NearestEntry(app->m_barPalette, app->m_nBarPaletteCount, app->m_nPaintR, app->m_nPaintG,
                                  app->m_nPaintB);
            int qi = NearestEntry(app->m_barPalette, app->m_nBarPaletteCount, app->m_nPaperR, app->m_nPaperG,
                                  app->m_nPaperB);
            app->m_nPaintIndex = pi;
            app->m_nPaperIndex = qi;
            if (pi >= 0) {
                app->m_nPaintR = app->m_barPalette[pi].peRed;
                app->m_nPaintG = app->m_barPalette[pi].peGreen;
                app->m_nPaintB = app->m_barPalette[pi].peBlue;
            }
            if (qi >= 0) {
                app->m_nPaperR = app->m_barPalette[qi].peRed;
                app->m_nPaperG = app->m_barPalette[qi].peGreen;
                app->m_nPaperB = app->m_barPalette[qi].peBlue;
            }
        }
        // Read back because the palette match may have changed the colour.
        chosen = id == IDC_PAPER_SWATCH ? RGB(app->m_nPaperR, app->m_nPaperG, app->m_nPaperB)
                                        : RGB(app->m_nPaintR, app->m_nPaintG, app->m_nPaintB);
    }
    SetWindowLongA(wnd, 4, LONG(chosen));
    InvalidateRect(wnd, nullptr, FALSE);
    // Posted, so the parent handles it after this function has returned; the notification code in
    // the high word is 0.
    PostMessageA(GetParent(wnd), WM_COMMAND, WPARAM(id), LPARAM(wnd));
    NotifyToolOfColour();
}

LRESULT SwatchProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE:
        SetWindowWord(wnd, 12, 2);
        return 0;
    case WM_SETFOCUS:
        SetWindowWord(wnd, 12, 3);
        InvalidateRect(wnd, nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS:
        SetWindowWord(wnd, 12, 2);
        InvalidateRect(wnd, nullptr, FALSE);
        return 0;
    case WM_ENABLE:
        InvalidateRect(wnd, nullptr, FALSE);
        break;
    case WM_USER:
        SetWindowLongA(wnd, 4, LONG(lp));
        InvalidateRect(wnd, nullptr, FALSE);
        return 0;
    case WM_USER + 1:
        // The step through DWORD keeps a value with its top bit set from being sign-extended in a
        // 64-bit result.
        return LRESULT(DWORD(GetWindowLongA(wnd, 4)));
    case WM_PAINT:
        PaintSwatch(wnd);
        return 0;
    case WM_LBUTTONDOWN:
        ChooseSwatchColour(wnd);
        return 0;
    case WM_KEYDOWN:
        if (wp == VK_SPACE) {
            ChooseSwatchColour(wnd);
            return 0;
        }
        break;
    }
    return DefWindowProcA(wnd, msg, wp, lp);
}

// ---- palette thumbnail: image at 4, draw context at 8 (pointer-sized slots) ----
constexpr int kThumbImage = 4;
// The context follows the image pointer: offset 8 with 4-byte pointers, 12 with 8-byte ones.
constexpr int kThumbContext = 4 + int(sizeof(LONG_PTR));

WA* ThumbImage(HWND wnd) { return reinterpret_cast<WA*>(GetSlot(wnd, kThumbImage)); }
QD_DRAWCONTEXT* ThumbContext(HWND wnd) { return reinterpret_cast<QD_DRAWCONTEXT*>(GetSlot(wnd, kThumbContext)); }

// Fits a w by h image into a c by d window, keeping its proportions and a 2-pixel edge for border
// and focus ring. In a 104 by 54 window a 200 by 200 image is limited by height: the margin is
// (104 - 50) / 2 = 27 and the picture spans x 27 to 77, y 2 to 52. A 400 by 100 image is limited
// by width and gets a top margin of 14. Both image sides must be above 0, as they are divisors.
QDXFORM ThumbFit(int c, int d, int w, int h)
{
    RECT win;
    if (LONGLONG(h) * (c - 4) / w > d - 4) {
        int margin = int((c - LONGLONG(w) * (d - 4) / h) / 2);
        win = RECT{margin, 2, c - margin, d - 2};
    } else {
        int margin = int((d - LONGLONG(h) * (c - 4) / w) / 2);
        win = RECT{2, margin, c - 2, d - margin};
    }
    // Top and bottom are swapped because image rows run bottom-up: the window's top edge maps to
    // row h.
    RECT img{0, h, w, 0};
    return QDXFORM(win, img);
}

// Takes the colour under the mouse as paint or, with the right button, paper. Kind 16 pixels carry
// the colour itself, kind 8 a grey level, and other kinds an index into the image's palette.
void PickColour(HWND wnd, LPARAM lp, bool paint)
{
    WA* image = ThumbImage(wnd);
    CZenborApp* app = TheApp();
    if (!image || !app)
        return;
    RECT rc;
    GetClientRect(wnd, &rc);
    // The casts to short keep negative coordinates negative.
    POINT p{short(LOWORD(lp)), short(HIWORD(lp))};
    POINT at = ThumbPointToImage(rc.right, rc.bottom, image->m_nWidth, image->m_nHeight, p);
    const pixel::ImageView view = win::ViewOf(image);
    if (view.empty())
        return;
    const uint32_t value = pixel::GetPixel(view, at.x, at.y);
    // Red is in the low byte: 0x332211 gives r 0x11, g 0x22 and b 0x33. For kinds other than 16
    // the low byte is the index.
    BYTE r = BYTE(value), g = BYTE(value >> 8), b = BYTE(value >> 16);
    int index = -1;
    if (image->m_nKind != 16) {
        index = r;
        if (image->m_nKind == 8) {
            // Here the index is also the grey level: 128 gives 128,128,128.
            g = b = r;
        } else {
            const PALETTEENTRY& e = image->Palette()[index & 255];
            r = e.peRed;
            g = e.peGreen;
            b = e.peBlue;
        }
    }
    if (paint) {
        app->m_nPaintR = r, app->m_nPaintG = g, app->m_nPaintB = b;
        if (image->m_nKind != 16)
            app->m_nPaintIndex = index;
        SendSwatch(wnd, IDC_PAINT_SWATCH, RGB(r, g, b));
    } else {
        app->m_nPaperR = r, app->m_nPaperG = g, app->m_nPaperB = b;
        if (image->m_nKind != 16)
            app->m_nPaperIndex = index;
        SendSwatch(wnd, IDC_PAPER_SWATCH, RGB(r, g, b));
    }
    NotifyToolOfColour();
}

LRESULT ThumbProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE:
        SetSlot(wnd, kThumbImage, 0);
        SetSlot(wnd, kThumbContext, 0);
        return 0;
    case WM_DESTROY:
        // Gives back the image reference and destroys the draw context while the slots can still
        // be read.
        SetThumbImage(wnd, nullptr);
        return 0;
    case WM_USER + 101:
        SetThumbImage(wnd, reinterpret_cast<WA*>(wp));
        return 0;
    case WM_USER + 102: {
        WA* image = ThumbImage(wnd);
        // The caller gets a reference of its own and has to release it.
        if (image)
            image->AddRef();
        return LRESULT(image);
    }
    case WM_USER + 103:
        if (QD_DRAWCONTEXT* dc = ThumbContext(wnd)) {
            // Gamma is kept by the draw context, so it has no effect before an image is set and is
            // lost with the context when SetThumbImage replaces it.
            const int values[4] = {LOWORD(wp), LOWORD(lp), HIWORD(lp), 0};
            dc->SetGamma(values);
            InvalidateRect(wnd, nullptr, FALSE);
        }
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        RECT rc;
        GetClientRect(wnd, &rc);
        // The outer rectangle less the inner one leaves a 2-pixel frame, so a focus change redraws
        // the ring and not the picture.
        win::GdiObject<HRGN> outer(CreateRectRgn(0, 0, rc.right, rc.bottom)),
            inner(CreateRectRgn(2, 2, rc.right - 2, rc.bottom - 2));
        CombineRgn(outer, outer, inner, RGN_DIFF);
        InvalidateRgn(wnd, outer, TRUE);
        return 0;
    }
    case WM_ERASEBKGND: {
        RECT rc;
        GetClientRect(wnd, &rc);
        FillRect(HDC(wp), &rc, HBRUSH(GetStockObject(LTGRAY_BRUSH)));
        return 1;
    }
    case WM_PAINT: {
        win::GdiObject<HRGN> update(CreateRectRgn(0, 0, 0, 0));
        // Must be read before BeginPaint, which validates the window and leaves the update region
        // empty.
        GetUpdateRgn(wnd, update, FALSE);
        PaintScope paint(wnd);
        HDC dc = paint.dc();
        if (ThumbImage(wnd) && ThumbContext(wnd))
            ThumbContext(wnd)->Paint(dc, update, wnd, 1, 0, 0);
        RECT rc;
        GetClientRect(wnd, &rc);
        if (GetWindowLongA(wnd, GWL_STYLE) & WS_BORDER)
            FrameRect(dc, &rc, HBRUSH(GetStockObject(BLACK_BRUSH)));
        if (GetFocus() == wnd) {
            // The focus ring lies one pixel in, inside the black border.
            RECT in{1, 1, rc.right - 1, rc.bottom - 1};
            FrameRect(dc, &in, HBRUSH(GetStockObject(WHITE_BRUSH)));
        }
        return 0;
    }
    case WM_MOUSEACTIVATE:
        SetFocus(wnd);
        return MA_ACTIVATE;
    case WM_LBUTTONDOWN:
        PickColour(wnd, lp, true);
        return 0;
    case WM_RBUTTONDOWN:
        PickColour(wnd, lp, false);
        return 0;
    case WM_DROPFILES:
        return SendMessageA(GetParent(wnd), msg, wp, lp);
    case WM_PALETTECHANGED:
        // A palette change made by this window itself is skipped, since repainting for it could
        // set off another one.
        if (HWND(wp) != wnd && ThumbContext(wnd)) {
            ThumbContext(wnd)->PaletteChanged(wnd);
            InvalidateRect(wnd, nullptr, FALSE);
        }
        return 0;
    case WM_GETDLGCODE:
    case WM_QUERYNEWPALETTE:
        return 0;
    }
    return DefWindowProcA(wnd, msg, wp, lp);
}

}  // namespace

// Maps a client point to an image pixel by the same fit that paints the thumbnail. In a 104 by 54
// window showing a 200 by 200 image, the point (52, 27) gives (100, 100), and a click at x 10,
// left of the picture, ends in column 0. With a window or image too small to fit, the point is
// only clamped. An image side of 0 gives -1, so test for an empty image before reading a pixel.
POINT ThumbPointToImage(int clientW, int clientH, int imageW, int imageH, POINT client)
{
    POINT p = client;
    if (imageW > 0 && imageH > 0 && clientW > 4 && clientH > 4) {
        QDXFORM fit = ThumbFit(clientW, clientH, imageW, imageH);
        fit.XForm(&p, QDXF_POINT);
    }
    // The transform gives bottom-up rows already; keep the point inside the image.
    if (p.x < 0) p.x = 0;
    if (p.x >= imageW) p.x = imageW - 1;
    if (p.y < 0) p.y = 0;
    if (p.y >= imageH) p.y = imageH - 1;
    return p;
}

void SetThumbImage(HWND thumb, WA* image)
{
    // The new reference is taken before the old one is released, so setting the same image again
    // cannot free it in between.
    if (image)
        image->AddRef();
    if (WA* old = ThumbImage(thumb))
        old->Release();
    if (QD_DRAWCONTEXT* old = ThumbContext(thumb))
        old->Destroy();
    // Stays 0 when the image is null, has no size or gets no context; WM_PAINT then draws just the
    // background and frames.
    SetSlot(thumb, kThumbContext, 0);
    SetSlot(thumb, kThumbImage, LONG_PTR(image));
    if (image && image->m_nWidth > 0 && image->m_nHeight > 0) {
        if (QD_DRAWCONTEXT* dc = WACreateDrawContext(image, nullptr)) {
            RECT rc;
            GetClientRect(thumb, &rc);
            // The fit uses the client size of this moment.
            dc->SetTransform(ThumbFit(rc.right, rc.bottom, image->m_nWidth, image->m_nHeight), 0);
            SetSlot(thumb, kThumbContext, LONG_PTR(dc));
        }
    }
    // Erasing too clears what an earlier image of another shape left in the margins.
    InvalidateRect(thumb, nullptr, TRUE);
}

BOOL RegisterAngleClass()
{
    // Eight extra bytes hold the 4-byte angle at offset 4.
    return RegisterOne(QD_ANGLE_CLASS, Guarded<DirectionProc<PaintDial>>, 8, LoadCursor(nullptr, IDC_ARROW));
}
BOOL RegisterStrAngleClass()
{
    return RegisterOne(QD_STRANGLE_CLASS, Guarded<DirectionProc<PaintStrokes>>, 8, LoadCursor(nullptr, IDC_ARROW));
}
BOOL RegisterColorSwatchClass()
{
    // Sixteen bytes cover the colour at offset 4 and the bevel word at offset 12.
    if (RegisterOne(QD_SWATCH_CLASS, Guarded<SwatchProc>, 16, LoadCursor(nullptr, IDC_ARROW)))
        return TRUE;
    MessageBoxA(GetDesktopWindow(), "Can't", "", MB_OK);
    return FALSE;
}
BOOL RegisterPaletteThumbClass()
{
    // Room for the two pointers after the first 4 bytes: 12 bytes in a 32-bit build, 20 in a
    // 64-bit one.
    return RegisterOne(QD_PALTHUMB_CLASS, Guarded<ThumbProc>, 4 + 2 * int(sizeof(LONG_PTR)),
                       LoadCursorA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDC_CURSOR_PICK)));
}
// Windows refuses to unregister a class that still has windows, so those must be destroyed first;
// this holds for the three functions below as well.
void UnregisterAngleClass() { UnregisterClassA(QD_ANGLE_CLASS, AfxGetInstanceHandle()); }
void UnregisterStrAngleClass() { UnregisterClassA(QD_STRANGLE_CLASS, AfxGetInstanceHandle()); }
void UnregisterColorSwatchClass() { UnregisterClassA(QD_SWATCH_CLASS, AfxGetInstanceHandle()); }
void UnregisterPaletteThumbClass() { UnregisterClassA(QD_PALTHUMB_CLASS, AfxGetInstanceHandle()); }
