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
    BOOL HasPendingPaste(CZenborView* view) override;
    void TakePendingPaste(CZenborView* view, HGLOBAL* picture, HGLOBAL* mask, POINT* centre) override;
    void CommitPendingPaste(CZenborView* view) override;
    void SetPendingPaste(CZenborView* view, HGLOBAL picture, HGLOBAL mask, BITMAPINFOHEADER* preview, POINT centre,
                         RECT previewRect) override;
    void ReplaceSelection(CZenborView* view, LPFRG fragment) override;
    void RedrawImageRect(CZenborView* view, const RECT& imageRect) override;
    void ActivateViewFrame(CZenborView* view) override;
    // The selection tools and the fill tool.
    LPFRG PreviousSelection(CZenborView* view) override;
    void SetPreviousSelection(CZenborView* view, LPFRG fragment) override;
    void SetSelection(CZenborView* view, LPFRG fragment) override;
    void EraseSelectionOutline(CZenborView* view) override;
    void RestartSelectionOutline(CZenborView* view) override;
    BOOL FormatRulerPosition(CZenborView* view, int x, int y, char* xText, char* yText, int size) override;
    BOOL RunToolRequest(CZenborView* view, const char* name, const char* params, const char* format) override;
    void RedrawWholeImage(CZenborView* view) override;
    BOOL RunToolOnImage(const char* name, WA* image, const char* params, const char* format, LPFRG fragment) override;
    void* CreateNamedTool(const char* name) override;
    void DeleteNamedTool(void* tool) override;
    BOOL RunNamedToolInEllipse(void* tool, WA* image, const char* text, const char* format, const RECT& rect,
                               int edgeDegree) override;
};
