// The tools' services of an image view and its document, answered by the view and the
// document: the half of CToolServices that needs them. The application's implementation
// of the tools' services (and the test hosts') derive from it.
#pragma once

#include "tool_services.h"

class CViewToolServices : public CToolServices {
public:
    WA* Image(CZenborView* view) override;
    WA* NewestUndoImage(CZenborView* view) override;
    int PushUndo(CZenborView* view, WA* image) override;
    void SetModified(CZenborView* view) override;
    LPFRG Selection(CZenborView* view) override;
    WA* SelectionMask(CZenborView* view) override;
    HWND ViewWindow(CZenborView* view) override;
    const QDXFORM* ViewTransform(CZenborView* view) override;
    BOOL RedrawViewRect(CZenborView* view, const RECT& viewRect) override;
    BOOL RedrawViewRegion(CZenborView* view, HRGN viewRegion) override;
    void ShowPointerPosition(CZenborView* view, POINT point) override;
    POINT ScrollPosition(CZenborView* view) override;
    void InstallImage(CZenborView* view, WA* image) override;
    void ConvertToKind(WA* source, int kind, WA** out) override;

    // ---- free zoom, Move Fragment and the selection mover
    CZenborView* ImageViewOfWindow(HWND window) override;
    SIZE ZoomedSize(CZenborView* view) override;
    int ZoomPercent(CZenborView* view) override;
    double ZoomFactor(CZenborView* view) override;
    void SetZoom(CZenborView* view, int num, int den, POINT anchor) override;
    BOOL FormatRulerPosition(CZenborView* view, int x, int y, char* xText, char* yText, size_t size) override;
    BOOL HasPendingPaste(CZenborView* view) override;
    void TakePendingPaste(CZenborView* view, HGLOBAL* picture, HGLOBAL* mask, POINT* centre) override;
    void CommitPendingPaste(CZenborView* view) override;
    void SetPendingPaste(CZenborView* view, HGLOBAL picture, HGLOBAL mask, BITMAPINFOHEADER* preview, POINT centre,
                         RECT previewRect) override;
    void ReplaceSelection(CZenborView* view, LPFRG fragment) override;
    void RedrawImageRect(CZenborView* view, const RECT& imageRect) override;
    void ActivateViewFrame(CZenborView* view) override;
};
