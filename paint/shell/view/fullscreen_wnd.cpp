/*
 * Shows one image on a black popup covering the desktop. Opening shares the image, works out the
 * centring offsets and creates the window; the arrow keys then change those offsets and repaint at
 * once. A paint with an image builds a draw context, applies the stored display mode and offsets,
 * and destroys the context again. Closing releases the image and then deletes the object, so a
 * handler must not use members after DestroyWindow.
 */
#include "fullscreen_wnd.h"

#include "qdwa.h"
#include "qdwablt.h"
#include "win/gdi.h"

CFullScreenWnd* CFullScreenWnd::Open(WA* image, const int displayMode[5], LPCSTR className)
{
    if (!image)
        return nullptr;
    auto* wnd = new CFullScreenWnd;
    wnd->m_image = win::ImageRef::Share(image);
    if (displayMode)
        memcpy(wnd->m_displayMode, displayMode, sizeof wnd->m_displayMode);
    HWND desktop = ::GetDesktopWindow();
    RECT screen{};
    ::GetWindowRect(desktop, &screen);
    // An image larger than the screen gets negative offsets and shows its middle: on a screen 1920
    // wide, width 1000 gives 460 and width 2400 gives -240.
    wnd->m_nOffsetX = (screen.right - screen.left - image->m_nWidth) / 2;
    wnd->m_nOffsetY = (screen.bottom - screen.top - image->m_nHeight) / 2;
    if (!className)
        className = AfxRegisterWndClass(0, nullptr, HBRUSH(::GetStockObject(BLACK_BRUSH)), nullptr);
    if (!wnd->CreateEx(0, className, "", WS_POPUP | WS_VISIBLE, screen.left, screen.top, screen.right - screen.left,
                       screen.bottom - screen.top, desktop, nullptr)) {
        delete wnd;
        return nullptr;
    }
    ::SetFocus(wnd->m_hWnd);
    return wnd;
}

LRESULT CFullScreenWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // The step is an integer division, so a width of 1234 moves by 123 and a side under 10 pixels
    // does not move.
    case WM_KEYDOWN: {
        WA* image = m_image.get();
        const int w = image ? image->m_nWidth : 0, h = image ? image->m_nHeight : 0;
        switch (wParam) {
        case VK_LEFT: m_nOffsetX -= w / 10; break;
        case VK_RIGHT: m_nOffsetX += w / 10; break;
        case VK_UP: m_nOffsetY -= h / 10; break;
        case VK_DOWN: m_nOffsetY += h / 10; break;
        default:
            DestroyWindow();   // deletes this object
            return 1;
        }
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        ::UpdateWindow(m_hWnd);
        break;
    }
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        DestroyWindow();
        return 1;
    case WM_PAINT:
        PaintImage();
        return 0;
    case WM_NCDESTROY:
        // Release the image before the base class handles this message, because that call ends in
        // PostNcDestroy, which deletes the object.
        m_image.reset();
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CFullScreenWnd::PaintImage()
{
    WA* image = m_image.get();
    QD_DRAWCONTEXT* context = image ? WACreateDrawContext(image, nullptr) : nullptr;
    if (context) {
        context->SetDisplayMode(m_displayMode);
        // 1:1, the image's rows from the top, moved to the offsets.
        QDXFORM xf(RECT{0, 0, image->m_nWidth, image->m_nHeight}, RECT{0, image->m_nHeight, image->m_nWidth, 0});
        if (xf.x.shift(m_nOffsetX))
            xf.y.shift(m_nOffsetY);
        context->SetTransform(xf, 1);
    }
    // Copy the update region before BeginPaint, which validates it and would leave nothing to
    // copy.
    win::GdiObject<HRGN> update(::CreateRectRgn(0, 0, 0, 0));
    ::GetUpdateRgn(m_hWnd, update, FALSE);
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // The paint blackens the client area itself, so the arrow keys can invalidate without erasing.
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(BLACK_BRUSH));
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    ::Rectangle(dc, client.left, client.top, client.right, client.bottom);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
    if (context) {
        const int saved = ::SaveDC(dc);
        ::SetViewportOrgEx(dc, 0, 0, nullptr);
        ::SetWindowOrgEx(dc, 0, 0, nullptr);
        context->Paint(dc, update, m_hWnd, 1, 0, 0);
        ::RestoreDC(dc, saved);
        context->Destroy();
    }
    ::EndPaint(m_hWnd, &ps);
}
