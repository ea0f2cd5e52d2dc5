// The image view: paints the document's image through a draw context, zooms from 1:32 to
// 32:1, scrolls, animates the selection outline, imitates poorer screens and passes mouse
// and keyboard input to the current tool.
#pragma once

#include "qdfrg.h"
#include "qdwablt.h"
#include "quend_scroll_view.h"
#include "view_link.h"
#include "win/global_block.h"

class CSelect;
class CZenborDoc;
class CQuendChildFrm;
class CSelectionMover;
class CDragImage;
struct PrintPageMetrics;

// CQuendScrollView stays the first base; the document's link to its views follows.
class CZenborView : public CQuendScrollView, public CDocViewLink {
    DECLARE_DYNCREATE(CZenborView)
public:
    CZenborView();
    ~CZenborView() override;

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override { return CQuendScrollView::PreCreateWindow(cs); }
    BOOL OnScrollBy(CSize size, BOOL doScroll = TRUE) override;
    void OnInitialUpdate() override;
    void OnActivateView(BOOL activate, CView* activated, CView* deactivated) override;
    // Prints a page (the screen is painted by OnPaint).
    void OnDraw(CDC* dc) override;
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnBeginPrinting(CDC*, CPrintInfo*) override {}
    void OnEndPrinting(CDC* dc, CPrintInfo* info) override;
    // The page: the margins beyond the printer's own, the image fitted into what is left,
    // the print bitmap stretched onto it. `fitted` receives the image's rectangle. FALSE
    // without an image or print bitmap (the latter is reported to the user).
    BOOL PrintPage(HDC dc, const PrintPageMetrics& metrics, RECT* fitted = nullptr);
    // Left and right margins that centre the image at its printed size on the printer's page.
    void SetDefaultPrintMargins();

    CZenborDoc* GetDocument() const;
    QD_DRAWCONTEXT* GetDrawContext() const { return m_pDrawContext; }
    void SetDrawContext(QD_DRAWCONTEXT* context);
    void CreateDrawContext();
    void SetImageMapping(const RECT& windowRect, const RECT& imageRect, BOOL flag);
    void SetZoom(int num, int den, POINT scroll);
    void ShowPointerPosition(POINT point);
    void UpdateColorBar();
    // The application's colour pair becomes this one, shown on the colour bar's swatches.
    void ShowColors(COLORREF paint, COLORREF paper);
    void EraseSelectionOutline();
    void RestartOutline();
    void SetRulers(BOOL show);
    void ApplyRulerSetting();
    void SetRulerUnit(int unit);
    // Fits the view to the image's size (after undo, redo, reload or a new-size run).
    void FitToImage();
    void ClearImitation() { m_bImitateBW = m_bImitate16 = m_bImitate256 = FALSE; }
    void SetTool(CSelect* tool) { m_pTool = tool; }

    // ---- the pending paste of the clipboard commands (view_clipboard.cpp)
    BOOL HasPendingPaste() const;
    void CommitPendingPaste() override;
    // Hands the document's picture and mask over (the caller owns them) with the centre;
    // nothing while a paste is being placed.
    void TakePendingPaste(HGLOBAL* dib, HGLOBAL* mask, POINT* centre);
    // A new pending paste (an earlier one is committed first): picture and mask pass to
    // the document, the locked preview and its image rectangle to the view.
    void SetPendingPaste(HGLOBAL dib, HGLOBAL mask, BITMAPINFOHEADER* preview, POINT centre, RECT previewRect);
    void OnPasteAsNewSelection();
    void OnUpdatePasteAsNewSelection(CCmdUI* ui);
    // Image pixels per window pixel.
    double ZoomFactor() const;

    // ---- what the document asks of its views
    void DropDrawContext() override { SetDrawContext(nullptr); }
    void ShowNewImage() override;
    void ShowChangedImage(bool sizeChanged) override;
    void ReconvertImage() override;
    void ShowSelectionChange() override;
    void DocumentClosing() override;
    int ShownZoomPercent() override;
    void RedrawImageRect(const RECT& imageRect, bool paletteChanged) override;
    RECT VisibleImageRect() override;
    BOOL ImagePointAt(HWND window, POINT clientPoint, POINT* imagePoint) override;

    // Messages and commands.
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnTimer(UINT_PTR id);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnContextMenu(CWnd* wnd, CPoint point);
    // Context help over the image shows the image's information and ends the help search.
    LRESULT OnHelpHitTest(WPARAM, LPARAM);
    void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    void OnKeyUp(UINT ch, UINT repeat, UINT flags);
    void OnSetFocus(CWnd* old);
    void OnKillFocus(CWnd* next);
    void OnZoom(UINT id);
    void OnUpdateFreeZoom(CCmdUI* ui);
    void OnCorrectWindowSize();
    void OnImitate(UINT id);
    void OnUpdateImitate(CCmdUI* ui);
    void OnFullScreen();
    void OnPageSetup();
    void OnPrintPreview();
    void OnUpdateNeedsImage(CCmdUI* ui);
    // Move selection: starts the selection mover, or ends it when it runs.
    void OnMoveSelection();
    void OnUpdateMoveSelection(CCmdUI* ui);

    SIZE m_sizeZoomed = {0, 0};
    QD_DRAWCONTEXT* m_pDrawContext = nullptr;
    QDXFORM m_xformZoom;
    int m_nRButtonFlag = 0;
    RECT m_rectMargins = {0, 0, 0, 0};
    RECT m_rectMinMargins = {0, 0, 0, 0};
    win::GlobalBlock m_hPrintDIB;   // the whole image while a print job runs
    CSelectionMover* m_pMover = nullptr;
    int m_bestMode[5] = {1, 0, 16777216, 1, 1};
    BOOL m_bPlacingPaste = FALSE;
    CDragImage* m_pDragImage = nullptr;
    BITMAPINFOHEADER* m_pPreviewDIB = nullptr;
    RECT m_rectPreview = {0, 0, 0, 0};
    BOOL m_bRulers = FALSE;
    HCURSOR m_hPlaceCursor = nullptr;
    HCURSOR m_hSavedCursor = nullptr;
    SelectionOutline m_outline;
    BOOL m_bImitateBW = FALSE;
    BOOL m_bImitate16 = FALSE;
    BOOL m_bImitate256 = FALSE;
    CSelect* m_pTool = nullptr;

    // The selection outline's animation timer (not a resource id).
    enum : UINT { kOutlineTimer = 1213 };

protected:
    // The placing click, and the right click that drops the picture straight in.
    void PlacePaste(CPoint point);
    void DropPlacedPaste(CPoint point);
    void FreePreview();
    RECT PreviewWindowRect() const;
    void PaintPreview(HDC dc);
    CQuendChildFrm* RulerFrame() const;
    // m_xformZoom moved by the scroll position, given to the draw context.
    QDXFORM ScrolledMapping() const;
    void ApplyScrolledMapping();
    void UpdateScrollSizes();
    // The rulers follow the zoom and the scroll position.
    void UpdateRulerPlacement();
    DECLARE_MESSAGE_MAP()
};
