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
    void* CreateNamedTool(const char* name) override;
    void DeleteNamedTool(void* tool) override;
    BOOL RunNamedToolInEllipse(void* tool, WA* image, const char* text, const char* format, const RECT& rect,
                               int edgeDegree) override;
};
