/*
 * Implements small child-window controls whose per-window state lives in the window's extra bytes:
 * an angle, plus a drag offset or a bitmap handle depending on the class. A message enters through
 * a guarded wrapper, a procedure updates the stored words, and painting reads them back, so no C++
 * object is attached to a window. The interactive dial reports drags to its parent as scroll
 * messages, while the picture control acts like a button. A class must be registered before a
 * dialog that uses it is created, and its windows must be gone before it is unregistered; the
 * scope object at the end ties both to a lifetime.
 */
#include "frame/pickers.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/pickgeom.h"
#include "core/state.h"
#include "frame/frame_ids.h"
#include "win/gdi.h"
#include "win/guard.h"

namespace qdf {

namespace {

// Window words (32-bit values at byte offsets; the bitmap slot is pointer-sized).
constexpr int kAngleWord = 4;
// Shares offset 8 with the bitmap slot without conflict, because the dial and the picture are
// different window classes.
constexpr int kGrabWord = 8;
constexpr int kBitmapSlot = 8;

HINSTANCE g_dialModule = nullptr;

// Tries a process-wide class first and falls back to a class private to the module. extra must
// cover the highest word the procedure touches, or the window word calls fail.
BOOL RegisterPicker(LPCSTR name, WNDPROC proc, int extra, HINSTANCE module)
{
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.cbClsExtra = 30;
    wc.cbWndExtra = extra;
    wc.hInstance = module;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    wc.lpszClassName = name;
    if (RegisterClassA(&wc))
        return TRUE;
    // Another module of the process (the paint program, the other filter module) owns a
    // class of this name: the module's dialogs get its own, found first for its instance.
    wc.style &= ~UINT(CS_GLOBALCLASS);
    return RegisterClassA(&wc) != 0;
}

// UpdateWindow delivers WM_PAINT before it returns, so the picture keeps up with a drag instead of
// waiting for the message queue to empty.
void RepaintNow(HWND wnd)
{
    InvalidateRect(wnd, nullptr, TRUE);
    UpdateWindow(wnd);
}

// Draws into the square at the top left of the client area. The two triangles share the base
// points and differ in their tips, red and blue marking opposite roles of the needle.
void PaintDial(HDC dc, HWND wnd, int angle)
{
    RECT rc;
    GetClientRect(wnd, &rc);
    const Dial d = DialOf(rc.right, rc.bottom, angle);
    Ellipse(dc, 0, 0, d.side, d.side);
    win::GdiObject<HBRUSH> red(CreateSolidBrush(RGB(255, 0, 0)));
    win::GdiObject<HBRUSH> blue(CreateSolidBrush(RGB(0, 0, 255)));
    POINT redTri[3] = {{d.base1.x, d.base1.y}, {d.base2.x, d.base2.y}, {d.redTip.x, d.redTip.y}};
    POINT blueTri[3] = {{d.base1.x, d.base1.y}, {d.base2.x, d.base2.y}, {d.blueTip.x, d.blueTip.y}};
    {
        // The selection ends with this block, before the brushes declared above are destroyed; GDI
        // objects must not be deleted while selected in a device context.
        win::SelectScope sel(dc, red);
        Polygon(dc, redTri, 3);
    }
    {
        win::SelectScope sel(dc, blue);
        Polygon(dc, blueTri, 3);
    }
}

// BeginPaint validates the update region. Without the pair, Windows would keep sending WM_PAINT.
void PaintWith(HWND wnd, void (*paint)(HDC, HWND))
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(wnd, &ps);
    paint(dc, wnd);
    EndPaint(wnd, &ps);
}

// Reads the raw word, which is 0 in a new window because extra bytes start zeroed. Callers outside
// the window get it through PublicAngle instead.
int StoredAngle(HWND wnd) { return int(GetWindowLongA(wnd, kAngleWord)); }

// The dial at the stored angle.
void PaintStoredDial(HDC dc, HWND wnd)
{
    PaintDial(dc, wnd, StoredAngle(wnd));
}

// Mimics a scroll bar: the code goes in the low word, the public angle in the high word. Angle 90
// with code 5 gives 0x005A0005. The angle is read from the window, so it must be stored before
// this call.
void NotifyParent(HWND wnd, int code)
{
    const int angle = PublicAngle(StoredAngle(wnd));
    SendMessageA(GetParent(wnd), WM_HSCROLL, WPARAM((unsigned(angle) << 16) | unsigned(code)), LPARAM(wnd));
}

// Offsets are taken from the centre of the top-left square, not of the whole client area: in 60 by
// 40 the centre is (20, 20), and the point (50, 10) gives (30, -10). The casts to short keep the
// sign, since a captured mouse can report negative coordinates.
POINT FromCentre(HWND wnd, LPARAM lp)
{
    RECT rc;
    GetClientRect(wnd, &rc);
    const int s = rc.right < rc.bottom ? rc.right : rc.bottom;
    return POINT{short(LOWORD(lp)) - s / 2, short(HIWORD(lp)) - s / 2};
}

// A drag runs from button down to button up, with mouse capture as its flag. The press stores the
// pointer angle minus the dial angle, and moves subtract that offset again, so the needle does not
// jump to the pointer. With the dial at 30 and a press at 50 the offset is 20; moving to 80 sets
// the dial to 60.
LRESULT DistortionDial(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case kDialGetAngle:
        return PublicAngle(StoredAngle(wnd));
    case kDialSetAngle:
        // The parent is not notified here, so it can set the angle while handling a notification
        // without starting a loop.
        SetWindowLongA(wnd, kAngleWord, LONG(lp));
        RepaintNow(wnd);
        return 0;
    case WM_LBUTTONDOWN: {
        const POINT d = FromCentre(wnd, lp);
        // The exact centre has no direction, so the offset is 0 there and the needle then follows
        // the pointer directly.
        const int grab = d.x == 0 && d.y == 0 ? 0 : PointerAngle(d.x, d.y) - StoredAngle(wnd);
        SetWindowLongA(wnd, kGrabWord, LONG(grab));
        SetCapture(wnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (GetCapture() == wnd) {
            const POINT d = FromCentre(wnd, lp);
            const int pointer = PointerAngle(d.x, d.y);
            if (pointer != StoredAngle(wnd)) {
                SetWindowLongA(wnd, kAngleWord, LONG(pointer - int(GetWindowLongA(wnd, kGrabWord))));
                RepaintNow(wnd);
                NotifyParent(wnd, 5);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        // A release without a preceding press in this window has no capture and sends nothing.
        if (GetCapture() == wnd) {
            ReleaseCapture();
            NotifyParent(wnd, 4);
        }
        return 0;
    case WM_SETCURSOR: {
        HCURSOR cursor = LoadCursorA(g_dialModule, MAKEINTRESOURCEA(IDC_DIAL_CURSOR));
        // The arrow stands in when the module's cursor cannot be loaded. Returning TRUE stops
        // further cursor processing, which would put the class cursor back.
        SetCursor(cursor ? cursor : LoadCursorA(nullptr, IDC_ARROW));
        return TRUE;
    }
    case WM_PAINT:
        PaintWith(wnd, PaintStoredDial);
        return 0;
    default:
        return DefWindowProcA(wnd, msg, wp, lp);
    }
}

// Draws 50 strokes with random starts, each a third of the client size long along the angle. In 90
// by 60, angle 0 gives an offset of (30, 0) and angle 90 gives (0, 20). A paint takes 100 values
// from the module's generator, so the layout changes between paints and the generator's sequence
// moves on.
void PaintStrokes(HDC dc, HWND wnd)
{
    RECT rc;
    GetClientRect(wnd, &rc);
    Rectangle(dc, 0, 0, rc.right, rc.bottom);
    win::SelectScope pen(dc, GetStockObject(BLACK_PEN));
    const double a = StoredAngle(wnd) * kDegToRad;
    const int w = rc.right, h = rc.bottom;
    const int dx = int(w * std::cos(a) / 3), dy = int(w * std::sin(a) / 3);
    Rng& rng = ModuleRng();
    for (int i = 0; i < 50; ++i) {
        const int x = int(int64_t(rng.Next()) * w / 32767);
        const int y = int(int64_t(rng.Next()) * h / 32767);
        MoveToEx(dc, x, y, nullptr);
        LineTo(dc, x + dx, y + dy);
    }
}

// The art module's display-only pickers: an angle set from outside, and a picture of it.
template <void (*Paint)(HDC, HWND)>
LRESULT DisplayOnly(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case kPickerSetAngle:
        SetWindowLongA(wnd, kAngleWord, LONG(lp));
        RepaintNow(wnd);
        return 0;
    case WM_PAINT:
        PaintWith(wnd, Paint);
        return 0;
    // Mouse and keyboard input end up here, so the user cannot turn the picture.
    default:
        return DefWindowProcA(wnd, msg, wp, lp);
    }
}

HGLOBAL HeldBitmap(HWND wnd) { return reinterpret_cast<HGLOBAL>(GetWindowLongPtrA(wnd, kBitmapSlot)); }

// The control owns the block, so it is freed both on replacement and on destruction. Clearing the
// slot keeps a second call from freeing the same handle again.
void FreeHeld(HWND wnd)
{
    if (HGLOBAL old = HeldBitmap(wnd)) {
        GlobalUnlock(old);
        GlobalFree(old);
    }
    SetWindowLongPtrA(wnd, kBitmapSlot, 0);
}

// Draws in window coordinates, on the non-client edge. Left and top take one pen, right and bottom
// the other, and focus swaps the two. The last pixel is at size minus one: a 100 by 40 window uses
// 99 and 39.
void DrawFrame(HWND wnd, bool focused)
{
    win::WindowDC dc(wnd);
    RECT rc;
    GetWindowRect(wnd, &rc);
    const int w = rc.right - rc.left - 1, h = rc.bottom - rc.top - 1;
    const int width = GetSystemMetrics(SM_CYBORDER);
    win::GdiObject<HPEN> white(CreatePen(PS_SOLID, width, RGB(255, 255, 255)));
    win::GdiObject<HPEN> grey(CreatePen(PS_SOLID, width, RGB(128, 128, 128)));
    HPEN lit = focused ? white : grey, dark = focused ? grey : white;
    win::SelectScope keep(dc, lit);
    MoveToEx(dc, 0, h, nullptr);
    LineTo(dc, 0, 0);
    LineTo(dc, w, 0);
    // Changing the pen keeps the current position, so the line continues from the top right
    // corner.
    SelectObject(dc, dark);
    LineTo(dc, w, h);
    LineTo(dc, 0, h);
}

// The held bitmap turned by the stored angle into the largest square of the client area.
bool PaintRotated(HWND wnd, HDC dc)
{
    // Returns false when nothing was drawn: no bitmap, a failed lock, an empty square or no memory
    // for the copy.
    HGLOBAL held = HeldBitmap(wnd);
    const BITMAPINFOHEADER* src = held ? static_cast<const BITMAPINFOHEADER*>(GlobalLock(held)) : nullptr;
    if (!src)
        return false;
    RECT rc;
    GetClientRect(wnd, &rc);
    const int s = rc.right < rc.bottom ? rc.right : rc.bottom;
    const int bits = src->biBitCount;
    // Counts the entries the source really stores, where biClrUsed 0 means a full table;
    // tableEntries is the full size used in the copy. An 8-bit bitmap with biClrUsed 16 has 16
    // entries here and 256 there, and its pixels start right after the 16.
    const int colours = bits < 24 ? (src->biClrUsed ? int(src->biClrUsed) : 1 << bits) : 0;
    const int tableEntries = bits < 24 ? 1 << bits : 0;
    const int W = src->biWidth, H = src->biHeight < 0 ? -src->biHeight : src->biHeight;
    // Bitmap rows are padded to four bytes: 10 pixels at 24 bits are 240 bits, giving 32 bytes.
    const int srcStride = (W * bits + 31) / 32 * 4;
    const int dstStride = (s * bits + 31) / 32 * 4;
    const size_t header = sizeof(BITMAPINFOHEADER) + size_t(tableEntries) * sizeof(RGBQUAD);
    bool ok = false;
    if (s > 0 && bits >= 1) {
        std::vector<uint8_t> temp;
        // A failed allocation is absorbed here so that control still reaches GlobalUnlock and the
        // lock count stays balanced.
        try {
            temp.assign(header + size_t(dstStride) * s, 255);
        } catch (...) {
            temp.clear();
        }
        if (!temp.empty()) {
            BITMAPINFOHEADER* h = reinterpret_cast<BITMAPINFOHEADER*>(temp.data());
            *h = *src;
            // The source header may be longer than BITMAPINFOHEADER. The copy declares the plain
            // size because its colour table follows directly, while the source table is found
            // through the source's own biSize.
            h->biSize = sizeof(BITMAPINFOHEADER);
            if (tableEntries)
                std::memset(temp.data() + sizeof(BITMAPINFOHEADER), 0, size_t(tableEntries) * sizeof(RGBQUAD));
            const uint8_t* srcTable = reinterpret_cast<const uint8_t*>(src) + src->biSize;
            std::memcpy(temp.data() + sizeof(BITMAPINFOHEADER), srcTable, size_t(colours < tableEntries ? colours : tableEntries) * sizeof(RGBQUAD));
            h->biWidth = s;
            h->biHeight = s;
            h->biClrUsed = 0;
            h->biSizeImage = DWORD(dstStride * s);
            const uint8_t* srcBits = srcTable + size_t(colours) * sizeof(RGBQUAD);
            RotateIntoSquare(srcBits, W, H, srcStride, bits, temp.data() + header, s, dstStride,
                             int(GetWindowLongA(wnd, kAngleWord)));
            SetDIBitsToDevice(dc, 0, 0, DWORD(s), DWORD(s), 0, 0, 0, UINT(s), temp.data() + header,
                              reinterpret_cast<BITMAPINFO*>(temp.data()), DIB_RGB_COLORS);
            ok = true;
        }
    }
    GlobalUnlock(held);
    return ok;
}

LRESULT DibCtl(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case kPickerSetAngle:
        // Stores without repainting, unlike the other pickers; the new angle shows at the next
        // paint.
        SetWindowLongA(wnd, kAngleWord, LONG(lp));
        return 0;
    case kDibSetBitmap:
        FreeHeld(wnd);
        SetWindowLongPtrA(wnd, kBitmapSlot, LONG_PTR(lp));
        return 0;
    case WM_LBUTTONDOWN:
        // Posted rather than sent, so this handler finishes before the parent acts on the click.
        PostMessageA(GetParent(wnd), WM_COMMAND, WPARAM(GetDlgCtrlID(wnd)), LPARAM(wnd));
        return 0;
    case WM_KEYDOWN:
        if (wp == VK_RETURN || wp == VK_SPACE) {
            PostMessageA(GetParent(wnd), WM_COMMAND, WPARAM(GetDlgCtrlID(wnd)), LPARAM(wnd));
            return 0;
        }
        return DefWindowProcA(wnd, msg, wp, lp);
    case WM_SETFOCUS:
        SendMessageA(wnd, WM_QUERYNEWPALETTE, 0, 0);
        DrawFrame(wnd, true);
        return 0;
    case WM_KILLFOCUS:
        DrawFrame(wnd, false);
        return 0;
    case WM_NCPAINT:
        DrawFrame(wnd, GetFocus() == wnd);
        return 0;
    case WM_PAINT: {
        // Tested before BeginPaint, because the default procedure does its own painting cycle and
        // needs the update region intact.
        if (!HeldBitmap(wnd))
            return DefWindowProcA(wnd, msg, wp, lp);
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(wnd, &ps);
        const bool painted = PaintRotated(wnd, dc);
        EndPaint(wnd, &ps);
        if (!painted) {
            // EndPaint has left the region validated, so it is invalidated again to give the
            // default procedure something to erase.
            InvalidateRect(wnd, nullptr, TRUE);
            return DefWindowProcA(wnd, msg, wp, lp);
        }
        return 0;
    }
    case WM_DESTROY:
        FreeHeld(wnd);
        return 0;
    default:
        return DefWindowProcA(wnd, msg, wp, lp);
    }
}

// A window procedure gets no extra context, so the template creates a separate function address
// for each procedure.
template <LRESULT (*Proc)(HWND, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK Guarded(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    return win::Guard(LRESULT(0), [&] { return Proc(wnd, msg, wp, lp); });
}

}  // namespace

// Both variants use the same class name, so the flag decides the behaviour behind it. The
// interactive one needs 16 bytes for the angle and grab words; the display needs 8, enough for the
// angle at offset 4.
BOOL RegisterAngleClass(HINSTANCE module, bool interactive)
{
    if (interactive) {
        g_dialModule = module;
        return RegisterPicker(QDF_ANGLE_CLASS, Guarded<DistortionDial>, 16, module);
    }
    return RegisterPicker(QDF_ANGLE_CLASS, Guarded<DisplayOnly<PaintStoredDial>>, 8, module);
}

// Windows refuses to unregister a class while a window of it exists, so the dialog must be
// destroyed first.
void UnregisterAngleClass(HINSTANCE module)
{
    UnregisterClassA(QDF_ANGLE_CLASS, module);
}

BOOL RegisterStrAngleClass(HINSTANCE module)
{
    return RegisterPicker(QDF_STRANGLE_CLASS, Guarded<DisplayOnly<PaintStrokes>>, 8, module);
}

void UnregisterStrAngleClass(HINSTANCE module)
{
    UnregisterClassA(QDF_STRANGLE_CLASS, module);
}

BOOL RegisterDibCtlClass(HINSTANCE module)
{
    return RegisterPicker(QDF_DIBCTL_CLASS, Guarded<DibCtl>, kBitmapSlot + int(sizeof(LONG_PTR)), module);
}

void UnregisterDibCtlClass(HINSTANCE module)
{
    UnregisterClassA(QDF_DIBCTL_CLASS, module);
}

// Must be constructed before the dialog window is created and outlive it. Inside this class the
// name DistortionDial means the enumerator, not the window procedure.
PickerClassScope::PickerClassScope(Kind kind, HINSTANCE module) : kind_(kind), module_(module)
{
    switch (kind_) {
    case DistortionDial:
        RegisterAngleClass(module_, true);
        break;
    case ArtDial:
        RegisterAngleClass(module_, false);
        break;
    case StrokeField:
        RegisterStrAngleClass(module_);
        break;
    case BrushPicture:
        RegisterDibCtlClass(module_);
        break;
    }
}

PickerClassScope::~PickerClassScope()
{
    switch (kind_) {
    case DistortionDial:
    case ArtDial:
        UnregisterAngleClass(module_);
        break;
    case StrokeField:
        UnregisterStrAngleClass(module_);
        break;
    case BrushPicture:
        UnregisterDibCtlClass(module_);
        break;
    }
}

}  // namespace qdf
