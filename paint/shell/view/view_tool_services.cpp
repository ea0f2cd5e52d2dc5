// The tools' services of an image view and its document.
#include "view_tool_services.h"

#include "site.h"
#include "toolrun.h"
#include "zenbor_doc.h"
#include "zenbor_view.h"

namespace {

CZenborDoc* DocumentOf(CZenborView* view) { return view ? view->GetDocument() : nullptr; }

// The image area under a view rectangle is converted anew at the next paint.
void InvalidateImageUnder(RECT viewBox, QD_DRAWCONTEXT* dc)
{
    dc->m_xform.XForm(&viewBox, QDXF_RECT);
    dc->InvalidateImageRect(&viewBox);
}

}  // namespace

WA* CViewToolServices::Image(CZenborView* view)
{
    CZenborDoc* doc = DocumentOf(view);
    return doc ? doc->Image() : nullptr;
}

WA* CViewToolServices::NewestUndoImage(CZenborView* view)
{
    CZenborDoc* doc = DocumentOf(view);
    return doc ? doc->Images().Entry(0) : nullptr;
}

int CViewToolServices::PushUndo(CZenborView* view, WA* image)
{
    if (CZenborDoc* doc = DocumentOf(view))
        return doc->PushUndo(image);
    return CToolServices::PushUndo(view, image);
}

void CViewToolServices::SetModified(CZenborView* view)
{
    if (CZenborDoc* doc = DocumentOf(view))
        doc->SetModifiedFlag(TRUE);
}

LPFRG CViewToolServices::Selection(CZenborView* view)
{
    CZenborDoc* doc = DocumentOf(view);
    return doc ? doc->m_pSelection : nullptr;
}

WA* CViewToolServices::SelectionMask(CZenborView* view)
{
    CZenborDoc* doc = DocumentOf(view);
    return doc ? doc->m_pMaskImage : nullptr;
}

HWND CViewToolServices::ViewWindow(CZenborView* view) { return view ? view->m_hWnd : nullptr; }

const QDXFORM* CViewToolServices::ViewTransform(CZenborView* view)
{
    QD_DRAWCONTEXT* dc = view ? view->GetDrawContext() : nullptr;
    return dc ? &dc->m_xform : nullptr;
}

BOOL CViewToolServices::RedrawViewRect(CZenborView* view, const RECT& viewRect)
{
    QD_DRAWCONTEXT* dc = view ? view->GetDrawContext() : nullptr;
    if (!dc)
        return FALSE;
    InvalidateImageUnder(viewRect, dc);
    ::InvalidateRect(view->m_hWnd, &viewRect, FALSE);
    return TRUE;
}

BOOL CViewToolServices::RedrawViewRegion(CZenborView* view, HRGN viewRegion)
{
    QD_DRAWCONTEXT* dc = view ? view->GetDrawContext() : nullptr;
    if (!dc || !viewRegion)
        return FALSE;
    RECT box;
    ::GetRgnBox(viewRegion, &box);
    InvalidateImageUnder(box, dc);
    ::InvalidateRgn(view->m_hWnd, viewRegion, FALSE);
    return TRUE;
}

void CViewToolServices::ShowPointerPosition(CZenborView* view, POINT point)
{
    if (view)
        view->ShowPointerPosition(point);
}

POINT CViewToolServices::ScrollPosition(CZenborView* view)
{
    if (!view)
        return POINT{0, 0};
    const CPoint pos = view->GetDeviceScrollPosition();
    return POINT{pos.x, pos.y};
}

void CViewToolServices::InstallImage(CZenborView* view, WA* image)
{
    CZenborDoc* doc = DocumentOf(view);
    if (!doc) {
        CToolServices::InstallImage(view, image);
        return;
    }
    doc->InstallToolResult(image, FALSE);
}

void CViewToolServices::ConvertToKind(WA* source, int kind, WA** out)
{
    *out = source;
    if (!source)
        return;
    CSiteHost* host = ToolSiteHost();
    const BOOL saved = host ? host->ProgressEnabled() : FALSE;
    if (host)
        host->SetProgressEnabled(FALSE);
    switch (kind) {
    case WA_KIND_BW: ConvertImageTo1(source, out); break;
    case WA_KIND_PAL4: ConvertImageTo4p(source, out); break;
    case WA_KIND_PAL8: ConvertImageTo8p(source, out); break;
    case WA_KIND_GRAY: ConvertImageTo8g(source, out); break;
    case WA_KIND_TRUE: ConvertImageTo24(source, out); break;
    default: break;
    }
    if (host)
        host->SetProgressEnabled(saved);
}

void* CViewToolServices::CreateNamedTool(const char* name)
{
    SitePrivateData* site = ToolSite();
    return site && name ? static_cast<void*>(QNCreateTool(site, name)) : nullptr;
}

void CViewToolServices::DeleteNamedTool(void* tool)
{
    if (SitePrivateData* site = ToolSite(); site && tool)
        QNDeleteTool(site, static_cast<QNINST>(tool));
}

BOOL CViewToolServices::RunNamedToolInEllipse(void* tool, WA* image, const char* text, const char* format,
                                              const RECT& rect, int edgeDegree)
{
    return tool ? RunToolInEllipse(static_cast<QNINST>(tool), image, text, format, &rect, edgeDegree) : FALSE;
}
