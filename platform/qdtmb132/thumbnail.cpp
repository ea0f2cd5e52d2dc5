// The thumbnail control QD_TMB_1: a WA fitted into the client area with a 2-pixel margin
// and its aspect kept, painted by a draw context of the blit library.
#include "qdtmb.h"

#include "qdclassreg.h"
#include "qdwablt.h"
#include "win/guard.h"

namespace {

// Registers a window class whose windows show one image each, and routes their messages through
// Handle. A window keeps two pointers in its extra bytes, the image and the draw context made for
// it; WM_CREATE zeroes them, and afterwards SetImage alone changes them, so a stored context
// implies a stored image. Refit hands the fitted rectangle to the context after a new image or
// size, and Paint lets the context draw. DllMain must have stored the module handle before
// InitThumbnailLibrary registers the class.
static_assert(QDTMB_WNDEXTRA <= QDTMB_SUPERCLASS_OFFSET, "a superclass's data follows ours");

constexpr int kImageSlot = 0;
constexpr int kContextSlot = int(sizeof(LONG_PTR));
constexpr int kMargin = 2;

HINSTANCE g_module = nullptr;
QdClassRegistration g_class;

WA* ImageOf(HWND wnd) { return reinterpret_cast<WA*>(GetWindowLongPtrA(wnd, kImageSlot)); }
QD_DRAWCONTEXT* ContextOf(HWND wnd) { return reinterpret_cast<QD_DRAWCONTEXT*>(GetWindowLongPtrA(wnd, kContextSlot)); }

// Window rectangle of the fitted picture: it fills the width or the height between the
// margins, whichever is reached first, and is centred on the other axis.
bool FitRect(HWND wnd, const WA* image, RECT* out)
{
    RECT client;
    GetClientRect(wnd, &client);
    const long long c = client.right, d = client.bottom, w = image->m_nWidth, h = image->m_nHeight;
    if (c <= 2 * kMargin || d <= 2 * kMargin || w <= 0 || h <= 0)
        return false;
    // True when filling the width would make the picture too high. A 50 x 200 image in a 100 x 100
    // client would need 200 * 96 / 50 = 384 rows where 96 are free, so the height is filled
    // instead: width 50 * 96 / 200 = 24, left (100 - 24) / 2 = 38.
    if (h * (c - 2 * kMargin) / w > d - 2 * kMargin) {
        long long width = w * (d - 2 * kMargin) / h;
        if (width < 1)
            width = 1;
        long long left = (c - width) / 2;
        *out = RECT{LONG(left), kMargin, LONG(left + width), LONG(d - kMargin)};
    } else {
        long long height = h * (c - 2 * kMargin) / w;
        // A very flat image can round to no height at all: 1000 x 1 in 96 columns gives 0, and one
        // row is kept.
        if (height < 1)
            height = 1;
        long long top = (d - height) / 2;
        *out = RECT{kMargin, LONG(top), LONG(c - kMargin), LONG(top + height)};
    }
    return true;
}

void Refit(HWND wnd)
{
    QD_DRAWCONTEXT* dc = ContextOf(wnd);
    WA* image = ImageOf(wnd);
    RECT fit;
    // Image rows count from the bottom, so the source rectangle has its top at m_nHeight and its
    // bottom at 0; unflipped, the picture would stand on its head.
    if (dc && image && FitRect(wnd, image, &fit))
        dc->SetTransform(QDXFORM(fit, RECT{0, image->m_nHeight, image->m_nWidth, 0}), 1);
}

LRESULT SetImage(HWND wnd, WA* image)
{
    // The new reference is taken before the old one is dropped, so setting the image already shown
    // cannot destroy it in between.
    if (image)
        image->AddRef();
    if (QD_DRAWCONTEXT* old = ContextOf(wnd))
        old->Destroy();
    SetWindowLongPtrA(wnd, kContextSlot, 0);
    if (WA* old = ImageOf(wnd))
        old->Release();
    SetWindowLongPtrA(wnd, kImageSlot, reinterpret_cast<LONG_PTR>(image));
    if (image) {
        if (QD_DRAWCONTEXT* dc = WACreateDrawContext(image, nullptr)) {
            SetWindowLongPtrA(wnd, kContextSlot, reinterpret_cast<LONG_PTR>(dc));
            Refit(wnd);
        }
    }
    InvalidateRect(wnd, nullptr, TRUE);
    return ContextOf(wnd) ? 1 : 0;
}

void Paint(HWND wnd)
{
    // The update region has to be fetched before BeginPaint, which validates the window and leaves
    // it empty.
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    if (update)
        GetUpdateRgn(wnd, update, FALSE);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(wnd, &ps);
    QD_DRAWCONTEXT* dc = ContextOf(wnd);
    RECT fit;
    if (hdc && dc && FitRect(wnd, ImageOf(wnd), &fit))
        dc->Paint(hdc, update, wnd, 1, 0, 0);
    EndPaint(wnd, &ps);
    if (update)
        DeleteObject(update);
}

LRESULT Handle(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE:
        SetWindowLongPtrA(wnd, kImageSlot, 0);
        SetWindowLongPtrA(wnd, kContextSlot, 0);
        return 0;
    case WM_DESTROY:
        SetImage(wnd, nullptr);
        return 0;
    case QDTMB_SETIMAGE:
        return SetImage(wnd, reinterpret_cast<WA*>(wp));
    case QDTMB_SETGAMMA:
        if (QD_DRAWCONTEXT* dc = ContextOf(wnd)) {
            // Red comes from the low word of wp, green and blue from the low and high words of lp.
            const int gamma[4] = {LOWORD(wp), LOWORD(lp), HIWORD(lp), 0};
            dc->SetGamma(gamma);
            InvalidateRect(wnd, nullptr, FALSE);
        }
        return 0;
    case WM_SIZE:
        Refit(wnd);
        return 0;
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(wnd, &client);
        FillRect(reinterpret_cast<HDC>(wp), &client, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
        return 1;
    }
    case WM_PAINT:
        Paint(wnd);
        return 0;
    case WM_LBUTTONDOWN:
        SendMessageA(GetParent(wnd), WM_COMMAND,
                     MAKEWPARAM(GetDlgCtrlID(wnd), QDTMB_CLICKED), reinterpret_cast<LPARAM>(wnd));
        return 0;
    case WM_PALETTECHANGED:
        // Painting realizes a palette and can itself cause this message; reacting to our own
        // change would repaint without end.
        if (reinterpret_cast<HWND>(wp) != wnd) {
            if (QD_DRAWCONTEXT* dc = ContextOf(wnd)) {
                dc->PaletteChanged(wnd);
                InvalidateRect(wnd, nullptr, FALSE);
            }
        }
        return 0;
    case WM_QUERYNEWPALETTE:
        return 0;
    default:
        return DefWindowProcA(wnd, msg, wp, lp);
    }
}

LRESULT CALLBACK ThumbProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // Nothing leaves a window procedure.
    return win::Guard(LRESULT(0), [&] { return Handle(wnd, msg, wp, lp); });
}

}  // namespace

extern "C" BOOL InitThumbnailLibrary()
{
    return g_class.Start(QD_TMB_CLASS, ThumbProc, CS_HREDRAW | CS_VREDRAW, QDTMB_WNDEXTRA, g_module);
}

extern "C" BOOL TermThumbnailLibrary() { return g_class.Stop(); }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
