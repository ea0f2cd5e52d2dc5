// Everything a tool needs of the program, in one interface: of the application and the
// main frame the colour pair and palette indexes, the colour bar's palette, pen pressure,
// the interface level and edge hiding degree, the settings file, the status bar, the
// toolbar buttons and the attribute bar; of the image view a tool event came from, the
// image and the undo copy, pushing undo, the selection and its smoothed mask, the view's
// window and transform, and redrawing what a tool changed. Tools never see the view's or
// the document's class: a view is only the handle their events carry.
//
// The application installs its implementation at start-up (the view's half is
// CViewToolServices of the view library); until then (and in tests) the defaults below
// answer: no image, no view.
#pragma once

#include <windows.h>

#include "qdfrg.h"
#include "qdxform.h"

class CDialog;
class CZenborView;
class WA;

class CToolServices {
public:
    virtual ~CToolServices() = default;

    // ---- the application and the main frame
    virtual void GetColors(COLORREF* paint, COLORREF* paper)
    {
        *paint = 0;
        *paper = 0xFFFFFF;
    }
    // Palette indexes of the colour pair; -1 for truecolor.
    virtual void GetColorIndexes(int* paint, int* paper)
    {
        *paint = -1;
        *paper = -1;
    }
    // The colour bar's 256 colours (paletted logic modes), or null.
    virtual const RGBQUAD* ColorBarPalette() { return nullptr; }
    // 0..255 while a tablet pen presses, 255 without a tablet.
    virtual int GetPenPressure() { return 255; }
    virtual int InterfaceLevel() { return 2; }
    virtual int EdgeHidingDegree() { return 0; }

    // The program's settings file.
    virtual int GetProfileInt(const char* section, const char* key, int defaultValue);
    virtual void WriteProfileInt(const char* section, const char* key, int value);
    // A text setting into `out` (cut to `size` bytes, terminated); `defaultValue` without one.
    virtual void GetProfileString(const char* section, const char* key, const char* defaultValue, char* out,
                                  int size);
    virtual void WriteProfileString(const char* section, const char* key, const char* value);

    virtual HWND MainWindow() { return nullptr; }
    // Pane 0 of the status bar.
    virtual void SetStatusText(const char* /*text*/) {}
    // Checks or unchecks a tool's command button on the "Brush Bar".
    virtual void CheckBrushBarButton(int /*command*/, BOOL /*checked*/) {}
    // The attribute bar shows `pane` (created here from `templateId`) or nothing.
    virtual void SetAttribPane(CDialog* /*pane*/, int /*templateId*/) {}
    // The colour picker's side of the colour pair: the colours, their palette indexes
    // (-1: none) and the colour bar whose swatches show them.
    virtual void SetColors(COLORREF /*paint*/, COLORREF /*paper*/) {}
    virtual void SetColorIndexes(int /*paint*/, int /*paper*/) {}
    virtual HWND ColorBarWindow() { return nullptr; }
    // The program's one progress box: position -1 opens it with the text set last, -2
    // closes it; otherwise it shows position of total and answers 0 when the user
    // cancelled with Esc (the box is then already closed).
    virtual void SetProgressText(const char* /*text*/) {}
    virtual int ToolProgress(int /*position*/, int /*total*/) { return 1; }

    // ---- the image view of a tool event and its document
    // The document's image (no reference), null when there is none.
    virtual WA* Image(CZenborView* /*view*/) { return nullptr; }
    // The newest image of the undo ring (no reference), null when it is empty.
    virtual WA* NewestUndoImage(CZenborView* /*view*/) { return nullptr; }
    // Puts an image onto the document's undo ring, taking over the caller's reference.
    virtual int PushUndo(CZenborView* /*view*/, WA* image);
    virtual void SetModified(CZenborView* /*view*/) {}
    // The document's selection (still the document's), null for the whole image.
    virtual LPFRG Selection(CZenborView* /*view*/) { return nullptr; }
    // The document's selection mask smoothed by the edge hiding degree (no reference),
    // null when edge hiding is off or there is no selection.
    virtual WA* SelectionMask(CZenborView* /*view*/) { return nullptr; }
    virtual HWND ViewWindow(CZenborView* /*view*/) { return nullptr; }
    // The view's mapping between its window and the image, null without one.
    virtual const QDXFORM* ViewTransform(CZenborView* /*view*/) { return nullptr; }
    // The image under a rectangle or region of the view's window is converted anew at the
    // next paint and that part of the window is invalidated (not erased); FALSE when the
    // view cannot show an image.
    virtual BOOL RedrawViewRect(CZenborView* /*view*/, const RECT& /*viewRect*/) { return FALSE; }
    virtual BOOL RedrawViewRegion(CZenborView* /*view*/, HRGN /*viewRegion*/) { return FALSE; }
    // The pointer position at a point of the view's window in the status bar.
    virtual void ShowPointerPosition(CZenborView* /*view*/, POINT /*point*/) {}

    // ---- what the drag image needs besides
    // The view's scroll position in device pixels (negative while a small image is centred).
    virtual POINT ScrollPosition(CZenborView* /*view*/) { return POINT{0, 0}; }
    // The document's image goes onto the undo ring and `image` (the caller's reference
    // passes) becomes the image; every view shows it and the document is modified.
    virtual void InstallImage(CZenborView* /*view*/, WA* image);
    // `source` reduced to an image kind by the conversion tools with the progress box off:
    // *out receives the converted image (one reference, the caller's) or the source itself.
    virtual void ConvertToKind(WA* source, int /*kind*/, WA** out) { *out = source; }

    // ---- free zoom, Move Fragment and the selection mover
    // Checks or unchecks a command's button on whichever bar carries it.
    virtual void CheckToolButton(int /*command*/, BOOL /*checked*/) {}
    // The image view of the main frame's active image window, null without one.
    virtual CZenborView* ActiveView() { return nullptr; }
    // The image view whose window this is, null for any other window.
    virtual CZenborView* ImageViewOfWindow(HWND /*window*/) { return nullptr; }
    // The view's zoomed image size in window pixels, its zoom as 100 over image pixels per
    // window pixel, and its image pixels per window pixel.
    virtual SIZE ZoomedSize(CZenborView* /*view*/) { return SIZE{0, 0}; }
    virtual int ZoomPercent(CZenborView* /*view*/) { return 100; }
    virtual double ZoomFactor(CZenborView* /*view*/) { return 1.0; }
    // The view zooms to num:den with `anchor` (a point of the current zoomed image) as the
    // visible part's new upper-left corner.
    virtual void SetZoom(CZenborView* /*view*/, int /*num*/, int /*den*/, POINT /*anchor*/) {}
    // The pending paste of the view's document: whether there is one, handing it over
    // (picture and mask become the caller's), committing it, and a new one (picture and
    // mask pass to the document, the locked preview and its image rectangle to the view).
    virtual BOOL HasPendingPaste(CZenborView* /*view*/) { return FALSE; }
    virtual void TakePendingPaste(CZenborView* /*view*/, HGLOBAL* picture, HGLOBAL* mask, POINT* /*centre*/)
    {
        *picture = *mask = nullptr;
    }
    virtual void CommitPendingPaste(CZenborView* /*view*/) {}
    virtual void SetPendingPaste(CZenborView* /*view*/, HGLOBAL picture, HGLOBAL mask, BITMAPINFOHEADER* preview,
                                 POINT /*centre*/, RECT /*previewRect*/);
    // `fragment` (the caller's reference passes) becomes the document's selection; the
    // selection it replaces becomes the previous one (for undoing selection changes) and
    // every view restarts its outline.
    virtual void ReplaceSelection(CZenborView* /*view*/, LPFRG fragment);
    // Every view of the document redraws an image rectangle at once.
    virtual void RedrawImageRect(CZenborView* /*view*/, const RECT& /*imageRect*/) {}
    // The view's frame window becomes the active one.
    virtual void ActivateViewFrame(CZenborView* /*view*/) {}
    // A new untitled document of `image` (the caller keeps its reference) with `selection`
    // (the caller's reference passes) as its selection; FALSE when none opened.
    virtual BOOL OpenImageWithSelection(WA* /*image*/, LPFRG selection);

    // ---- what the selection tools and the fill tool need besides
    // Checks or unchecks a tool's command button on the "Selector Bar".
    virtual void CheckSelectorBarButton(int /*command*/, BOOL /*checked*/) {}
    // The document's previous selection (still the document's), null when there is none.
    virtual LPFRG PreviousSelection(CZenborView* /*view*/) { return nullptr; }
    // The previous-selection slot takes `fragment` as it is: what the slot held is the
    // caller's to delete first. Without a document the fragment is deleted.
    virtual void SetPreviousSelection(CZenborView* view, LPFRG fragment);
    // The document's selection becomes `fragment` (the document's from now on); the one it
    // replaces is the caller's. Without a document the fragment is deleted.
    virtual void SetSelection(CZenborView* view, LPFRG fragment);
    // The view's animated outline is taken off the window and its drawing state freed.
    virtual void EraseSelectionOutline(CZenborView* /*view*/) {}
    // The view's animated outline starts anew for the document's selection.
    virtual void RestartSelectionOutline(CZenborView* /*view*/) {}
    // A position (image pixels, rows from the top) in the ruler unit; FALSE when the view
    // shows no rulers.
    virtual BOOL FormatRulerPosition(CZenborView* /*view*/, int /*x*/, int /*y*/, char* /*xText*/, char* /*yText*/,
                                     int /*size*/)
    {
        return FALSE;
    }
    virtual void SetEdgeHidingDegree(int /*degree*/) {}
    // Fills the document's tool request and runs it on the image through the selection:
    // the image before goes onto the undo ring. FALSE when nothing ran.
    virtual BOOL RunToolRequest(CZenborView* /*view*/, const char* /*name*/, const char* /*params*/,
                                const char* /*format*/)
    {
        return FALSE;
    }
    // The whole image is converted anew and the view repainted at once.
    virtual void RedrawWholeImage(CZenborView* /*view*/) {}
    // Runs a registered fill tool on `image` inside `fragment` with the progress box off
    // (the fill pane's pattern picture). FALSE when it did not run.
    virtual BOOL RunToolOnImage(const char* /*name*/, WA* /*image*/, const char* /*params*/, const char* /*format*/,
                                LPFRG /*fragment*/)
    {
        return FALSE;
    }

    // ---- registered tools of the tool interface run inside a brush dab
    // A new instance of the registered tool `name` (deleted with DeleteNamedTool), null
    // when no such tool is registered.
    virtual void* CreateNamedTool(const char* /*name*/) { return nullptr; }
    virtual void DeleteNamedTool(void* /*tool*/) {}
    // Runs the tool on `image` in place inside the ellipse inscribed in `rect`, with the
    // parameter text read by `format` and the given edge hiding degree; TRUE when done.
    virtual BOOL RunNamedToolInEllipse(void* /*tool*/, WA* /*image*/, const char* /*text*/, const char* /*format*/,
                                       const RECT& /*rect*/, int /*edgeDegree*/)
    {
        return FALSE;
    }
};

// The services in effect (never null).
CToolServices* ToolServices();
void SetToolServices(CToolServices* services);
