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

    virtual HWND MainWindow() { return nullptr; }
    // Pane 0 of the status bar.
    virtual void SetStatusText(const char* /*text*/) {}
    // Checks or unchecks a tool's command button on the "Brush Bar".
    virtual void CheckBrushBarButton(int /*command*/, BOOL /*checked*/) {}
    // The attribute bar shows `pane` (created here from `templateId`) or nothing.
    virtual void SetAttribPane(CDialog* /*pane*/, int /*templateId*/) {}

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
