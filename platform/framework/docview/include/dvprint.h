// Printing of views: the state of one print job or preview, and the preview window.
#pragma once

#include "dvview.h"

// One print job (or print preview): the print dialog in use, the page range and the page
// being printed, and the page's drawing rectangle in printer pixels.
class CPrintInfo {
public:
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    void SetMinPage(UINT page) { m_pPD->m_pd.nMinPage = WORD(page); }
    void SetMaxPage(UINT page) { m_pPD->m_pd.nMaxPage = WORD(page); }
    UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
    UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
    UINT GetFromPage() const;
    UINT GetToPage() const;

    CPrintDialog* m_pPD;           // owned; a view may replace it with its own in OnPreparePrinting
    BOOL m_bDirect = FALSE;        // print without asking
    BOOL m_bPreview = FALSE;
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 1;
    CRect m_rectDraw;
    void* m_lpUserData = nullptr;
};

// The print preview: a window over the main frame's client area that shows the view's
// pages as the printer would print them, with Print and Close buttons. The view's
// OnEndPrinting runs when it closes.
class CPrintPreviewWnd : public CWnd {
    DECLARE_DYNAMIC(CPrintPreviewWnd)
public:
    // Starts the preview of `view` with a prepared print info (ownership passes); FALSE
    // when the window cannot be made (the print info is then deleted after OnEndPrinting).
    static BOOL Start(CView* view, CPrintInfo* info);
    // The preview being shown, null when none.
    static CPrintPreviewWnd* Current();
    // Ends the preview (as its Close button does).
    void Close();
    // Draws the current page into `dc` inside `pageRect` (window pixels).
    void DrawPage(HDC dc, const RECT& pageRect);
    // Where the page is shown in the client area.
    CRect PageRect() const;

    CView* m_pView = nullptr;
    CPrintInfo* m_pInfo = nullptr;
    HDC m_hPrinterDC = nullptr;

    void OnPaint();
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnSize(UINT, int, int);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    void PostNcDestroy() override;

    enum : UINT { kPrintButton = 0xE10A, kCloseButton = 0xE10B };

protected:
    CPrintPreviewWnd() = default;
    ~CPrintPreviewWnd() override;
    HWND print_ = nullptr;
    HWND close_ = nullptr;
    DECLARE_MESSAGE_MAP()
};
