// CDragImage: a picture with an 8-bit coverage mask dragged over one image view with a
// flicker-free preview, merged into the view's image on request (one undo step), or
// composed over the image area under it into a new bitmap without touching the image.
// The paste commands of the view and the Move Fragment tool use it; one object serves one
// drag.
#pragma once

#include <windows.h>

#include "drag_rows.h"
#include "win/global_block.h"

class CZenborView;

class CDragImage {
public:
    CDragImage() = default;
    ~CDragImage();
    CDragImage(const CDragImage&) = delete;
    CDragImage& operator=(const CDragImage&) = delete;

    // Captures the mouse to the view and prepares the preview of the picture (a packed
    // bitmap of 1, 4, 8 or 24 bits) through the mask (a packed 8-bit bitmap of the same
    // size). Both stay the caller's. `zoom`: image pixels per screen pixel. FALSE, showing
    // nothing, for a missing or damaged argument or when the screen copies cannot be had.
    BOOL Begin(CZenborView* view, HGLOBAL picture, HGLOBAL mask, double zoom, BOOL blend);
    // Shows the picture centred at the client point.
    void Move(int x, int y);
    // The last preview at the point, then the drop into the image when asked (imageRect
    // and sourceRect, when given, receive the image rectangle written and the part of the
    // picture it came from), then Reset.
    void End(int x, int y, BOOL drop, RECT* imageRect, RECT* sourceRect);
    // The drop with the picture centred at an image point, without a preview (a pending
    // paste committed where its preview showed it), then Reset. FALSE when nothing was
    // written.
    BOOL DropAt(POINT imageCentre);
    // The image area under the picture centred at the client point with the picture
    // merged in: a locked packed 24-bit bitmap the caller frees (GlobalHandle, unlock,
    // free), and that area in image coordinates. Null while inactive or when memory is short.
    BITMAPINFOHEADER* ComposeAt(int x, int y, RECT* imageRect);
    // Ends the drag: capture released, copies and screen bitmaps freed, cursor restored.
    void Reset();

    BOOL IsActive() const { return m_bActive; }
    int ScreenWidth() const { return m_nScreenW; }
    int ScreenHeight() const { return m_nScreenH; }

    // The picture in 24 bits with the colours an image of `kind` can hold: reduced to the
    // kind first when it has more bits than the kind allows. Null when it cannot be made.
    static HGLOBAL PrepareTrueColorDIB(HGLOBAL picture, int kind);

private:
    // A memory device context with a bitmap selected into it.
    struct Surface {
        HDC dc = nullptr;
        HBITMAP bitmap = nullptr;
        HGDIOBJ old = nullptr;
        BOOL Make(HDC display, int w, int h, bool monochrome);
        void Free();
    };
    BOOL DropIntoImage(POINT centre, RECT* imageRect, RECT* sourceRect);
    void BlendPreview(const drag::Frame& f);
    void RestoreLastPreview();
    void UpdateScreen(const RECT& from);

    BOOL m_bActive = FALSE;
    double m_dZoom = 1.0;
    int m_nScreenW = 0, m_nScreenH = 0;
    CZenborView* m_pView = nullptr;
    HWND m_hWnd = nullptr;
    RECT m_rectPreview = {0, 0, 0, 0};
    RECT m_rectArea = {0, 0, 0, 0};
    HCURSOR m_hCursor = nullptr;
    HCURSOR m_hPrevCursor = nullptr;
    Surface m_picture, m_mask, m_work, m_background;
    win::GlobalBlock m_maskCopy;      // 8-bit, weights 0..128
    win::GlobalBlock m_pictureCopy;   // 24-bit in the image's colours
    BOOL m_bBlendAllowed = FALSE;
    drag::RowFn m_pfnMerge = drag::Blend24;
    win::GlobalBlock m_blendBuffer;   // 24-bit of the picture's size while previews blend
    int m_nPicW = 0, m_nPicH = 0;
};
