// The full-screen window: a borderless popup over the whole desktop that shows an image at
// 1:1 on black. The arrow keys move the image by a tenth of its size; any other key or a
// click closes the window, which then deletes itself.
#pragma once

#include "docview.h"
#include "win/image_ref.h"

class WA;

class CFullScreenWnd : public CWnd {
public:
    // Opens the window for `image` (it keeps a reference of its own until it is destroyed,
    // so the image outlives a document that closes underneath it), centred on the desktop,
    // with the display mode of the view's draw context. Null when no window could be made.
    static CFullScreenWnd* Open(WA* image, const int displayMode[5], LPCSTR className);

    WA* Image() const { return m_image.get(); }

    win::ImageRef m_image;
    int m_nOffsetX = 0;   // screen position of the image's left edge
    int m_nOffsetY = 0;   // and of its top edge
    int m_displayMode[5] = {1, 0, 16777216, 1, 1};

protected:
    CFullScreenWnd() = default;
    ~CFullScreenWnd() override = default;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override { delete this; }
    void PaintImage();
};
