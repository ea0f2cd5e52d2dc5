// Views: the window that shows a document inside a frame, and the view that scrolls a
// document larger than its window.
#pragma once

#include "dvdoc.h"

class CPrintInfo;

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView() = default;
    ~CView() override;

    enum AdjustType { adjustBorder = 0, adjustOutside = 1 };

    CDocument* GetDocument() const { return m_pDocument; }
    // Window rectangle for a client rectangle; adjustOutside adds the scroll bars the view has.
    void CalcWindowRect(LPRECT clientRect, UINT adjustType = adjustBorder);
    // The frame that holds the view (an MDI child frame, or the main frame).
    CFrameWnd* GetParentFrame() const;

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, FwCmdHandlerInfo* handlerInfo) override;
    void PostNcDestroy() override;

    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnActivateView(BOOL activate, CView* activated, CView* deactivated);
    virtual void OnActivateFrame(UINT, CFrameWnd*) {}
    // With a print job of unknown length, printing stops after the first page.
    virtual void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr);
    virtual void OnDraw(CDC* dc) = 0;
    virtual BOOL OnScroll(UINT, UINT, BOOL) { return FALSE; }
    virtual BOOL OnScrollBy(CSize, BOOL) { return FALSE; }

    // ---- printing (print.cpp) ----
    // Asks for the printer (or takes the default one for a preview or direct print) and
    // makes its DC; FALSE when the user cancelled or there is no printer.
    virtual BOOL OnPreparePrinting(CPrintInfo* info);
    virtual void OnBeginPrinting(CDC*, CPrintInfo*) {}
    virtual void OnPrint(CDC* dc, CPrintInfo* info);
    virtual void OnEndPrinting(CDC*, CPrintInfo*) {}
    virtual void OnEndPrintPreview(CDC* dc, CPrintInfo* info);
    BOOL DoPreparePrinting(CPrintInfo* info);
    // The printing loop on the prepared job's DC: every page through OnPrepareDC and
    // OnPrint between StartPage and EndPage, then OnEndPrinting. FALSE when the job failed.
    BOOL RunPrintJob(CPrintInfo* info);
    // The commands: Print (ID_FILE_PRINT asks, ID_FILE_PRINT_DIRECT does not) and Print
    // Preview; a view's message map names them.
    void OnFilePrint();
    void OnFilePrintPreview();

    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnPaint();
    int OnMouseActivate(CWnd* top, UINT hit, UINT message);

    CDocument* m_pDocument = nullptr;

protected:
    LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
    friend class CDocument;
};

// A view whose document is larger than its window: sizes in device units, scroll bars
// kept right while the client size changes, line and page scrolling.
class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    static const SIZE sizeDefault;   // {0, 0}: a tenth of the total (page) or page (line)

    CScrollView() = default;

    void SetScrollSizes(int mapMode, SIZE total, const SIZE& page = sizeDefault,
                        const SIZE& line = sizeDefault);
    CPoint GetScrollPosition() const;          // logical units
    CPoint GetDeviceScrollPosition() const;    // device units
    void ScrollToPosition(POINT logical);
    CSize GetTotalSize() const { return m_totalLog; }
    void GetDeviceScrollSizes(int& mapMode, SIZE& total, SIZE& page, SIZE& line) const;
    int GetScrollLimit(int bar) const;
    void UpdateBars();

    void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;
    BOOL OnScroll(UINT code, UINT pos, BOOL doScroll = TRUE) override;
    BOOL OnScrollBy(CSize size, BOOL doScroll = TRUE) override;

    void OnSize(UINT type, int cx, int cy);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint pt);

    int m_nMapMode = 0;   // 0 until SetScrollSizes
    CSize m_totalLog;
    CSize m_totalDev;
    CSize m_pageDev;
    CSize m_lineDev;
    BOOL m_bInsideUpdate = FALSE;   // UpdateBars is not re-entered when bars come and go

protected:
    // Client size with the bars taken away, and the bars' sizes.
    BOOL GetTrueClientSize(CSize& size, CSize& barSize);
    void GetScrollBarState(CSize client, CSize& needBars, CSize& range, CPoint& move, BOOL insideClient);
    int ScrollPosOf(int bar) const;
    DECLARE_MESSAGE_MAP()
};
