// What a command of the document may do to it: besides what the tool-interface site asks
// of a document (the image, pushing undo, the selection and the previous selection,
// committing the pending pastes of its views, installing a result as one step), the undo
// and redo steps, the reload of the saved file, showing a selection change and saving.
// The document implements it; commands see nothing else of the document.
#pragma once

#include "site_host.h"

class CDocEdit : public CSiteDocument {
public:
    // Undo and redo as their menu items are enabled; one redo step (FALSE when refused or
    // when memory ran out, which the document reports). UndoStep is the site's.
    virtual BOOL CanUndo() = 0;
    virtual BOOL CanRedo() = 0;
    // -1 while the live image is the newest state, else the number of undo steps taken - 1.
    virtual int UndoPosition() = 0;
    virtual BOOL RedoStep() = 0;
    // The image read again from the document's file replaces everything: the undo ring and
    // the redo image are dropped, the document is not modified, the views are fitted to it.
    // Takes over the caller's reference.
    virtual void RevertToImage(WA* image) = 0;
    // Every view restarts its selection outline and is repainted at once.
    virtual void ShowSelectionChange() = 0;
    // Save to the document's own path; ask for a name and a format first.
    virtual BOOL SaveImage() = 0;
    virtual BOOL SaveImageAs() = 0;

    // ---- the adjustments' live preview
    // Every view shows the image rectangle (image coordinates, rows from the bottom) anew
    // at once, first taking the image's palette when it changed.
    virtual void RedrawImageRect(const RECT& imageRect, BOOL paletteChanged) = 0;
    // The part of the image the views show (their union), empty when none shows any.
    virtual RECT VisibleImageRect() = 0;
    // The image pixel (rows from the bottom) under a client point of `window` when the
    // window is one of the document's views; FALSE for any other window.
    virtual BOOL ViewPointToImage(HWND window, POINT clientPoint, POINT* imagePoint) = 0;
    // ---- the Image and Effects commands
    // The tool request's three fields (FALSE, and nothing runs later, when a text does not
    // fit), then its run in place inside the selection or into an image of a new size;
    // TRUE when a result was installed.
    virtual BOOL SetToolRequest(const char* name, const char* params, const char* format) = 0;
    virtual BOOL RunToolRequest() = 0;
    virtual BOOL RunToolRequestNewSize() = 0;
    // The image object changed in place (pixels or palette): every view converts it anew,
    // repaints at once and refreshes its colour bar.
    virtual void ShowImageChanged() = 0;
};
