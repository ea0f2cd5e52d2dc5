// What the document asks of each of its image views. The view implements it; the document
// reaches its views only through it, so that it never depends on the view's class.
#pragma once

#include <windows.h>

class CDocViewLink {
public:
    virtual ~CDocViewLink() = default;

    // Before the document's image is replaced: the draw context of the old image goes.
    virtual void DropDrawContext() = 0;
    // After: a draw context of the new image, the colour bar and the rulers set up again.
    virtual void ShowNewImage() = 0;
    // After an undo, redo, reload or tool run: the screen imitation off, the view fitted to
    // the image when its size changed, repainted at once (erased when the size changed)
    // and the colour bar refreshed.
    virtual void ShowChangedImage(bool sizeChanged) = 0;
    // The draw context converts the whole image anew at the next paint.
    virtual void ReconvertImage() = 0;
    // After a selection change: the animated outline restarted for the document's
    // selection, the view erased and repainted at once.
    virtual void ShowSelectionChange() = 0;
    virtual void CommitPendingPaste() = 0;
    // The last document of its template closes: the pending paste committed, the selection
    // outline erased, the colour bar refreshed.
    virtual void DocumentClosing() = 0;
    // The zoom in percent (100 over the window-to-image factor), 0 without one.
    virtual int ShownZoomPercent() = 0;
    // An adjustment's preview changed the image rectangle (image coordinates, rows from
    // the bottom): converted anew and repainted at once, with a draw context of the new
    // palette first when the palette changed.
    virtual void RedrawImageRect(const RECT& imageRect, bool paletteChanged) = 0;
    // The part of the image the view's client area shows, empty when none.
    virtual RECT VisibleImageRect() = 0;
    // The image pixel under a client point when `window` is this view; FALSE otherwise.
    virtual BOOL ImagePointAt(HWND window, POINT clientPoint, POINT* imagePoint) = 0;
};
