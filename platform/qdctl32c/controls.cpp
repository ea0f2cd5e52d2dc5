// The control class QD_CTLS32: a colour swatch, or a bitmap check button when its window
// text names an image key, a caption and a tip ("key#text#tip").
#include "qdctl.h"

#include "qdclassreg.h"
#include "win/guard.h"

#include <commctrl.h>

#include <memory>
#include <string>

namespace {

// Implements a window class that acts either as a colour swatch or as a check button, depending on
// its window text. InitControlLibrary registers the class with the module handle DllMain saved, so
// the library must be loaded and started before such a window is made. A window's state is a
// Control record whose pointer lies in the window's extra bytes from WM_NCCREATE to WM_NCDESTROY.
// ControlProc guards Handle, which reads the text through Configure, changes the record,
// invalidates the window and leaves the drawing to WM_PAINT; clicks go to the parent as
// WM_COMMAND.
HINSTANCE g_module = nullptr;
QdClassRegistration g_class;

const COLORREF kDisabledFill = RGB(192, 192, 192);

// An owned handle of one kind, freed by `Free`.
template <class Handle, class Free>
class Owned {
public:
    Owned() = default;
    ~Owned() { Reset(nullptr); }
    // Copying is ruled out because two owners would free the same handle.
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    // Frees the held handle before taking the new one, so passing the handle already held would
    // leave a dead one in place.
    void Reset(Handle h)
    {
        if (h_)
            Free()(h_);
        h_ = h;
    }
    Handle get() const { return h_; }

private:
    Handle h_ = nullptr;
};
struct DeleteGdiObject {
    void operator()(HGDIOBJ h) const { DeleteObject(h); }
};
// A tooltip is owned by its control's window and may already have been destroyed with it, so it is
// tested first.
struct DestroyWindowIfAlive {
    void operator()(HWND w) const
    {
        if (IsWindow(w))
            DestroyWindow(w);
    }
};
using Bitmap = Owned<HBITMAP, DeleteGdiObject>;
using OwnedWindow = Owned<HWND, DestroyWindowIfAlive>;

// A solid brush selected into a DC, given back on scope exit.
class SelectedBrush {
public:
    SelectedBrush(HDC dc, COLORREF c) : dc_(dc), brush_(CreateSolidBrush(c)) { old_ = SelectObject(dc, brush_); }
    ~SelectedBrush()
    {
        // The earlier brush goes back first, because a brush must not be deleted while it is
        // selected into a DC.
        SelectObject(dc_, old_);
        DeleteObject(brush_);
    }
    SelectedBrush(const SelectedBrush&) = delete;
    SelectedBrush& operator=(const SelectedBrush&) = delete;
    HBRUSH get() const { return brush_; }

private:
    HDC dc_;
    HBRUSH brush_;
    HGDIOBJ old_;
};

struct Control {
    bool button = false;       // bitmap button; otherwise a swatch
    COLORREF color = RGB(0, 0, 0);
    // The latched state, which a click flips and BM_SETCHECK sets; `pressed` is the passing one
    // while the mouse button is held.
    bool checked = false;
    bool pressed = false;      // the mouse is down on the button
    std::string caption;       // shown when the bitmap is missing
    Bitmap bitmap;
    OwnedWindow tip;
};

// Null before WM_NCCREATE has stored the record and after WM_NCDESTROY has cleared it. Handle
// passes messages in those times to the default procedure.
Control* StateOf(HWND wnd) { return reinterpret_cast<Control*>(GetWindowLongPtrA(wnd, 0)); }

// Reads "key#text#tip" from the window text: a button with its bitmap and tooltip, or a
// swatch when the text has no '#'.
void Configure(HWND wnd, Control* c)
{
    char text[512] = {};
    GetWindowTextA(wnd, text, sizeof text);
    std::string s = text;
    size_t first = s.find('#');
    c->button = first != std::string::npos;
    // Dropped before the early return, so a button whose new text has no '#' loses its picture and
    // tooltip. The colour and check state are kept.
    c->bitmap.Reset(nullptr);
    c->tip.Reset(nullptr);
    if (!c->button)
        return;
    size_t second = s.find('#', first + 1);
    std::string key = s.substr(0, first);
    // For "OK#Accept#Apply changes" the marks are at 2 and 9, so the caption is the 6 characters
    // "Accept". Without a second '#' the caption runs to the end; further ones stay in the tip.
    c->caption = s.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    std::string tip = second == std::string::npos ? std::string() : s.substr(second + 1);
    if (!key.empty()) {
        // The creating module's own image first, so a pane can bring its own pictures.
        HINSTANCE owner = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(wnd, GWLP_HINSTANCE));
        HANDLE img = owner ? LoadImageA(owner, key.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS) : nullptr;
        // Falls back to this library's own pictures. If that fails too, the bitmap stays null and
        // PaintButton draws the caption.
        if (!img)
            img = LoadImageA(g_module, key.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS);
        c->bitmap.Reset(static_cast<HBITMAP>(img));
    }
    if (!tip.empty()) {
        HWND tt = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, wnd, nullptr, g_module, nullptr);
        if (tt) {
            TOOLINFOA ti = {};
            ti.cbSize = sizeof ti;
            // The whole control window is the tool, and the tooltip subclasses it to see its mouse
            // messages, so Handle need not relay them.
            ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            ti.hwnd = wnd;
            ti.uId = reinterpret_cast<UINT_PTR>(wnd);
            // The tooltip copies the text while it handles the message, so the local string may
            // end with this block.
            ti.lpszText = const_cast<char*>(tip.c_str());
            SendMessageA(tt, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
            c->tip.Reset(tt);
        }
    }
}

// A sunken frame of `width` rings: dark grey left and top, white right and bottom.
void SunkenFrame(HDC dc, const RECT& r, int width)
{
    HPEN dark = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HPEN light = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(dc, dark);
    for (int i = 0; i < width; ++i) {
        SelectObject(dc, dark);
        // LineTo leaves out its end point, so the ends are set one pixel further. In a 10 by 10
        // area ring 0 runs dark from (0,9) up to (0,0) and on to (9,0); the white line then covers
        // the two corners it shares.
        MoveToEx(dc, r.left + i, r.bottom - 1 - i, nullptr);
        LineTo(dc, r.left + i, r.top + i);
        LineTo(dc, r.right - i, r.top + i);
        SelectObject(dc, light);
        MoveToEx(dc, r.left + i, r.bottom - 1 - i, nullptr);
        LineTo(dc, r.right - 1 - i, r.bottom - 1 - i);
        LineTo(dc, r.right - 1 - i, r.top + i - 1);
    }
    // Takes the last pen out of the DC, so that both can be deleted.
    SelectObject(dc, old);
    DeleteObject(dark);
    DeleteObject(light);
}

void PaintSwatch(HWND wnd, HDC dc, const Control& c, const RECT& client)
{
    // The frame is one pixel thicker with the focus, and the fill shrinks to match: a 20 by 20
    // swatch has an inner area of 14 by 14 with the focus and 16 by 16 without.
    const int bevel = GetFocus() == wnd ? 3 : 2;
    RECT inner = client;
    InflateRect(&inner, -bevel, -bevel);
    SelectedBrush fill(dc, IsWindowEnabled(wnd) ? c.color : kDisabledFill);
    FillRect(dc, &inner, fill.get());
    SunkenFrame(dc, client, bevel);
}

void PaintButton(HWND wnd, HDC dc, const Control& c, const RECT& client)
{
    // A checked button looks sunken with or without the mouse on it; holding it down changes just
    // the face colour below.
    const bool down = c.checked || c.pressed;
    const bool enabled = IsWindowEnabled(wnd) != FALSE;
    FillRect(dc, &client, GetSysColorBrush(c.checked && !c.pressed ? COLOR_3DLIGHT : COLOR_BTNFACE));
    RECT edge = client;
    DrawEdge(dc, &edge, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    const int shift = down ? 1 : 0;
    if (c.bitmap.get()) {
        BITMAP bm = {};
        GetObjectA(c.bitmap.get(), sizeof bm, &bm);
        // Centres the picture and moves it one pixel when down: a 16 pixel bitmap in a 32 pixel
        // button starts at 8, or at 9 while sunken.
        int x = (client.right - bm.bmWidth) / 2 + shift, y = (client.bottom - bm.bmHeight) / 2 + shift;
        DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(c.bitmap.get()), 0, x, y, bm.bmWidth,
                   bm.bmHeight, DST_BITMAP | (enabled ? DSS_NORMAL : DSS_DISABLED));
    } else {
        RECT r = client;
        OffsetRect(&r, shift, shift);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        DrawTextA(dc, c.caption.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SelectObject(dc, oldFont);
    }
    if (GetFocus() == wnd) {
        RECT f = client;
        InflateRect(&f, -3, -3);
        DrawFocusRect(dc, &f);
    }
}

// The state flips before the parent is told, so a parent that asks with BM_GETCHECK gets the new
// value. The send is synchronous and the parent may destroy the control in it, so the record must
// not be used afterwards.
void Clicked(HWND wnd, Control* c)
{
    if (c->button)
        c->checked = !c->checked;
    InvalidateRect(wnd, nullptr, FALSE);
    SendMessageA(GetParent(wnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(wnd), BN_CLICKED),
                 reinterpret_cast<LPARAM>(wnd));
}

bool Inside(HWND wnd, LPARAM lp)
{
    RECT client;
    GetClientRect(wnd, &client);
    // The casts keep the sign, since captured mouse messages can carry negative positions.
    POINT p = {short(LOWORD(lp)), short(HIWORD(lp))};
    return PtInRect(&client, p) != FALSE;
}

LRESULT Handle(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    Control* c = StateOf(wnd);
    switch (msg) {
    case WM_NCCREATE: {
        auto state = std::make_unique<Control>();
        // From here the window owns the record, and WM_NCDESTROY deletes it.
        SetWindowLongPtrA(wnd, 0, reinterpret_cast<LONG_PTR>(state.release()));
        return DefWindowProcA(wnd, msg, wp, lp);
    }
    case WM_NCDESTROY:
        // Cleared before the delete, so a later message finds null instead of a freed record.
        SetWindowLongPtrA(wnd, 0, 0);
        delete c;
        return DefWindowProcA(wnd, msg, wp, lp);
    default:
        break;
    }
    if (!c)
        return DefWindowProcA(wnd, msg, wp, lp);
    switch (msg) {
    case WM_CREATE:
        Configure(wnd, c);
        return 0;
    case WM_SETTEXT: {
        // The default procedure stores the text first, because Configure reads it back from the
        // window.
        LRESULT r = DefWindowProcA(wnd, msg, wp, lp);
        Configure(wnd, c);
        InvalidateRect(wnd, nullptr, FALSE);
        return r;
    }
    case WM_DESTROY:
        // The tooltip goes while its control still exists; the record itself lives on until
        // WM_NCDESTROY.
        c->tip.Reset(nullptr);
        return 0;
    case QDCTL_SETCOLOR:
        c->color = COLORREF(lp);
        InvalidateRect(wnd, nullptr, FALSE);
        return 0;
    case QDCTL_GETCOLOR:
        return LRESULT(c->color);
    case BM_GETCHECK:
        return c->checked ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        // Sets the state without telling the parent, unlike a click. Any value other than
        // BST_CHECKED counts as unchecked.
        c->checked = wp == BST_CHECKED;
        InvalidateRect(wnd, nullptr, FALSE);
        return 0;
    case BM_CLICK:
        if (IsWindowEnabled(wnd))
            Clicked(wnd, c);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the paint covers the whole client area
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(wnd, &ps);
        RECT client;
        GetClientRect(wnd, &client);
        if (c->button)
            PaintButton(wnd, dc, *c, client);
        else
            PaintSwatch(wnd, dc, *c, client);
        EndPaint(wnd, &ps);
        return 0;
    }
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(wnd, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_BUTTON;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick presses arrives as a double click;
    // handled as a press, it is not lost.
    case WM_LBUTTONDBLCLK:
        SetFocus(wnd);
        SetCapture(wnd);
        c->pressed = true;
        InvalidateRect(wnd, nullptr, FALSE);
        return 0;
    case WM_MOUSEMOVE:
        // While captured, the button follows the pointer: it rises when the pointer leaves and
        // sinks again on return, and repaints just on such a change.
        if (GetCapture() == wnd && c->pressed != Inside(wnd, lp)) {
            c->pressed = !c->pressed;
            InvalidateRect(wnd, nullptr, FALSE);
        }
        return 0;
    case WM_LBUTTONUP: {
        // Read before the capture is released. The flag is then cleared first, because
        // ReleaseCapture sends WM_CAPTURECHANGED at once, which would otherwise repaint for it.
        bool wasDown = c->pressed || GetCapture() == wnd;
        c->pressed = false;
        if (GetCapture() == wnd)
            ReleaseCapture();
        // A release outside the control cancels the click and merely repaints it as raised.
        if (wasDown && Inside(wnd, lp))
            Clicked(wnd, c);
        else
            InvalidateRect(wnd, nullptr, FALSE);
        return 0;
    }
    // When another window takes the capture, the press ends without a click.
    case WM_CAPTURECHANGED:
        if (c->pressed) {
            c->pressed = false;
            InvalidateRect(wnd, nullptr, FALSE);
        }
        return 0;
    case WM_KEYDOWN:
        if (wp == VK_SPACE) {
            Clicked(wnd, c);
            return 0;
        }
        return DefWindowProcA(wnd, msg, wp, lp);
    default:
        return DefWindowProcA(wnd, msg, wp, lp);
    }
}

LRESULT CALLBACK ControlProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // Nothing leaves a window procedure.
    return win::Guard(LRESULT(msg == WM_NCCREATE ? FALSE : 0), [&] { return Handle(wnd, msg, wp, lp); });
}

}  // namespace

extern "C" BOOL InitControlLibrary()
{
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);  // the buttons' tooltips
    // The extra bytes hold exactly the record's pointer, which StateOf reads at offset 0.
    // CS_HREDRAW and CS_VREDRAW repaint the whole control on a size change, as its frame and
    // centred picture need.
    return g_class.Start(QD_CTLS32_CLASS, ControlProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, sizeof(LONG_PTR),
                         g_module);
}

extern "C" BOOL TermControlLibrary() { return g_class.Stop(); }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        // Kept for registering the class, for the fallback pictures and for creating tooltips.
        g_module = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
