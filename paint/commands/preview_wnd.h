// The before/after pane of the web preparation dialogs: a part of an image shown at a
// zoom factor (image pixels per screen pixel), panned by dragging, zoomed by the dialog's
// buttons or the pane's context menu, all linked panes of a dialog together; a colour is
// picked from it and the transparent colour or the selection is shown as a checkerboard.
#pragma once

#include <vector>

#include "framework.h"
#include "qdfrg.h"
#include "qdwa.h"
#include "web_prep.h"

class CPreviewWnd : public CWnd {
    DECLARE_DYNAMIC(CPreviewWnd)
public:
    CPreviewWnd();
    ~CPreviewWnd() override;

    // A child pane over `rect` of the dialog (style: child, clip-siblings, and the visible
    // bit when given).
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // A null image empties the pane. resetView: factor 1, centred.
    void SetImage(WA* image, BOOL resetView);
    void SetFitMode(BOOL fit);
    BOOL SetOwner(CWnd* dialog, BOOL linked);
    // The held image's pixels changed in place.
    void Refresh();
    void ZoomIn();
    void ZoomOut();
    void ActualSize();
    void CenterInFrame();
    // The pixel under a screen point: 0x00BBGGRR for truecolor, the index otherwise.
    BOOL PickColor(POINT screen, int* out);
    void SetTransparency(BOOL on, int index, COLORREF colour, LPFRG fragment);

    double Factor() const { return m_dFactor; }
    const web::Rect& Visible() const { return m_rcVisible; }
    const web::Display& DisplayArea() const { return m_display; }

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);
    void OnMouseMove(UINT flags, CPoint pt);
    void OnLButtonUp(UINT flags, CPoint pt);
    void OnRButtonDown(UINT flags, CPoint pt);
    BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()

private:
    typedef void (CPreviewWnd::*Operation)();
    void ForLinked(Operation op);
    void DoZoomIn();
    void DoZoomOut();
    void DoActualSize();
    void DoCenter();
    void BeginDrag();
    void DragTo(CPoint pt);
    void EndDrag();
    // Display rectangle, visible rectangle, column table and display image anew.
    void Rebuild(bool keepVisible);
    void Repaint();
    void DrawOverlay(HDC dc);
    bool WholeImageVisible() const;

    WA* m_pImage = nullptr;
    WA* m_pDisplay = nullptr;
    RECT m_rcClient{};
    web::Rect m_rcVisible;
    web::Display m_display;
    double m_dFactor = 1.0;
    CWnd* m_pOwner = nullptr;
    BOOL m_bLinked = FALSE;
    BOOL m_bContextMenu = TRUE;
    HWND m_hPrevCapture = nullptr;
    HMENU m_hMenu = nullptr;
    BOOL m_bFit = TRUE;
    std::vector<int> m_columns;
    POINT m_ptLast{-1, -1};
    BOOL m_bOverlay = FALSE;
    int m_nTransIndex = -1;
    COLORREF m_crTrans = 0x00FF0000;
    HCURSOR m_hCursor = nullptr;
    LPFRG m_pFragment = nullptr;
    // The overlay's state while a drag hides it.
    BOOL m_bSavedOverlay = FALSE;
    LPFRG m_pSavedFragment = nullptr;
    bool m_bDragging = false;
};
