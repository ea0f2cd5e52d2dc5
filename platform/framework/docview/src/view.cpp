// CView: the window of a document inside its frame: painting through OnDraw, activation,
// command routing to the document, and its place in the document's view list.
#include "docview.h"

// Ties a window to a document for its lifetime: OnCreate joins the document given in the creation
// context, and PostNcDestroy leaves it and deletes the view. In between, painting runs OnPrepareDC
// and then OnDraw, a mouse click makes the view its frame's active one, and commands that the
// view's own map leaves unhandled go to the document.
IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_MOUSEACTIVATE()
    ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

CFrameWnd* CView::GetParentFrame() const { return DvParentFrameOf(this); }

BOOL CView::PreCreateWindow(CREATESTRUCTA& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = DvWindowClass(COLOR_WINDOW);
    cs.style |= WS_CLIPSIBLINGS;
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // The cast is unchecked, so the creation parameter must be null or a CCreateContext. Without a
    // document the window is still created.
    auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
    if (context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    CFrameWnd* frame = GetParentFrame();
    // Clears the frame's active view while this object still exists, because PostNcDestroy deletes
    // it later.
    if (frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

void CView::PostNcDestroy()
{
    // The view leaves its document when its window is gone; the last view closing takes
    // the document with it.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    // Views must be allocated with new, and nothing may touch the object after this.
    delete this;
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void CView::OnPrepareDC(CDC*, CPrintInfo* info)
{
    // When the maximum is 0xFFFF, printing continues for page 1 and stops at page 2; any other
    // maximum leaves the flag alone.
    if (info && info->GetMaxPage() == 0xFFFF)
        info->m_bContinuePrinting = info->m_nCurPage == 1;
}

int CView::OnMouseActivate(CWnd* top, UINT hit, UINT message)
{
    int result = CWnd::OnMouseActivate(top, hit, message);
    if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT)
        return result;
    if (CFrameWnd* frame = GetParentFrame())
        if (frame->GetActiveView() != this)
            frame->SetActiveView(this);
    return result;
}

BOOL CView::OnCmdMsg(UINT id, int code, void* extra, FwCmdHandlerInfo* handlerInfo)
{
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(id, code, extra, handlerInfo);
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

void CView::OnActivateView(BOOL activate, CView* activated, CView*)
{
    if (activate && activated == this && m_hWnd && ::GetFocus() != m_hWnd)
        ::SetFocus(m_hWnd);
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM)
{
    OnInitialUpdate();
    return 0;
}

void CView::CalcWindowRect(LPRECT clientRect, UINT adjustType)
{
    CWnd::CalcWindowRect(clientRect, adjustType);
    // Widens the rectangle for scroll bars: with WS_VSCROLL and a 17-pixel bar, right grows by 17.
    if (adjustType == adjustOutside) {
        DWORD style = GetStyle();
        if (style & WS_VSCROLL)
            clientRect->right += ::GetSystemMetrics(SM_CXVSCROLL);
        if (style & WS_HSCROLL)
            clientRect->bottom += ::GetSystemMetrics(SM_CYHSCROLL);
    }
}
