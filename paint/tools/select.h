// The tool interface of the paint program: the current tool object, owned by the main
// frame, receives the image view's mouse, keyboard, cursor, focus and activation events
// through these virtual operations (slot order fixed: other modules' tools rely on it).
#pragma once

#include "framework.h"

class CView;
class CZenborView;
class CHelpDialog;

class CSelect : public CObject {
    DECLARE_DYNAMIC(CSelect)
public:
    CSelect();
    ~CSelect() override;                                    // slot 1
    // slot 2: CObject::Serialize, not overridden by any tool

    virtual BOOL AllowsOutsidePoints();                     // slot 3
    virtual void OnLButtonDown(UINT flags, int x, int y, CZenborView* view);
    virtual void OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view);
    virtual void OnRButtonUp(UINT flags, int x, int y, int* viewFlag, CZenborView* view);
    virtual void OnMouseMove(UINT flags, int x, int y, CZenborView* view);
    virtual void OnDrag(int x, int y, CZenborView* view);
    virtual void DrawTracker(const RECT* rect, CZenborView* view);
    virtual void OnLButtonDblClk(UINT flags, int x, int y, CZenborView* view);
    virtual void OnContextMenu(CWnd* window, int x, int y, CZenborView* view);
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags, CZenborView* view);
    virtual void OnKeyUp(UINT key, UINT repeat, UINT flags, CZenborView* view);
    virtual BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    virtual void OnActivateView(BOOL activate, CView* activated, CView* deactivated, CZenborView* view);
    virtual void OnSetFocus(CWnd* oldWindow, CZenborView* view);
    virtual void OnKillFocus(CWnd* newWindow, CZenborView* view);
    virtual void OnColorChanged();                          // slot 18

    HCURSOR m_hCursor = nullptr;
    int m_bTracking = 0;
    POINT m_ptStart = {0, 0};
    POINT m_ptCurrent = {0, 0};
    int m_bTrackerDrawn = 0;
    int m_bSelecting = 0;
    CHelpDialog* m_pPane = nullptr;
    int m_nLogicMode = 0;
    int m_bInverted = 0;

    // Ends whatever gesture is open on `image` (null: on any image); commands that replace
    // or release a document's image call it first (the document does for its own).
    static void AbortOpenGesture(const void* image);

protected:
    // This tool's gesture stays open on `image` between messages: until CloseGesture,
    // whatever replaces or releases the image calls `abort` on this tool first (which
    // must close the tool's accessors). The destructor closes it.
    void OpenGesture(const void* image, void (*abort)(CSelect* tool));
    void CloseGesture();
    bool IsGestureOpen() const;

private:
    void (*m_pfnAbortGesture)(CSelect*) = nullptr;
};
