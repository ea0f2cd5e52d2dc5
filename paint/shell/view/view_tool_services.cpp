// The tools' services of an image view and its document.
#include "view_tool_services.h"

#include <cstdio>

#include "quend_child_frm.h"
#include <cstdio>

#include "quend_child_frm.h"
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

// ---- free zoom, Move Fragment and the selection mover --------------------------------

CZenborView* CViewToolServices::ImageViewOfWindow(HWND window)
{
    CWnd* obj = window ? CWnd::FromHandlePermanent(window) : nullptr;
    return obj && obj->IsKindOf(RUNTIME_CLASS(CZenborView)) ? static_cast<CZenborView*>(obj) : nullptr;
}

SIZE CViewToolServices::ZoomedSize(CZenborView* view) { return view ? view->m_sizeZoomed : SIZE{0, 0}; }

int CViewToolServices::ZoomPercent(CZenborView* view) { return view ? view->ShownZoomPercent() : 100; }

double CViewToolServices::ZoomFactor(CZenborView* view) { return view ? view->ZoomFactor() : 1.0; }

void CViewToolServices::SetZoom(CZenborView* view, int num, int den, POINT anchor)
{
    if (view)
        view->SetZoom(num, den, anchor);
}

BOOL CViewToolServices::HasPendingPaste(CZenborView* view) { return view && view->HasPendingPaste(); }

void CViewToolServices::TakePendingPaste(CZenborView* view, HGLOBAL* picture, HGLOBAL* mask, POINT* centre)
{
    *picture = *mask = nullptr;
    if (view)
        view->TakePendingPaste(picture, mask, centre);
}

void CViewToolServices::CommitPendingPaste(CZenborView* view)
{
    if (view)
        view->CommitPendingPaste();
}

void CViewToolServices::SetPendingPaste(CZenborView* view, HGLOBAL picture, HGLOBAL mask, BITMAPINFOHEADER* preview,
                                        POINT centre, RECT previewRect)
{
    if (!view) {
        CToolServices::SetPendingPaste(view, picture, mask, preview, centre, previewRect);
        return;
    }
    view->SetPendingPaste(picture, mask, preview, centre, previewRect);
    RECT shown = previewRect;
    if (QD_DRAWCONTEXT* dc = view->GetDrawContext())
        if (dc->m_xform.RevXForm(&shown, QDXF_RECT))
            ::RedrawWindow(view->m_hWnd, &shown, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CViewToolServices::ReplaceSelection(CZenborView* view, LPFRG fragment)
{
    CZenborDoc* doc = DocumentOf(view);
    if (!doc) {
        CToolServices::ReplaceSelection(view, fragment);
        return;
    }
    // The outlines of the old selection go before it becomes the previous one.
    doc->ForEachView([](CDocViewLink* link) {
        if (auto* v = dynamic_cast<CZenborView*>(link)) {
            v->EraseSelectionOutline();
            FreeFrgBoundPrivateData(&v->m_outline);
            v->m_outline.pFragment = nullptr;
        }
    });
    if (doc->m_pSelection) {
        if (doc->m_pPrevSelection && doc->m_pPrevSelection != doc->m_pSelection)
            DeleteFragment(doc->m_pPrevSelection);
        doc->m_pPrevSelection = doc->m_pSelection;
    }
    doc->SetSelection(fragment);
    doc->ForEachView([](CDocViewLink* link) {
        if (auto* v = dynamic_cast<CZenborView*>(link))
            v->RestartOutline();
    });
}

void CViewToolServices::RedrawImageRect(CZenborView* view, const RECT& imageRect)
{
    if (CZenborDoc* doc = DocumentOf(view))
        doc->ForEachView([&imageRect](CDocViewLink* v) { v->RedrawImageRect(imageRect, false); });
}

void CViewToolServices::ActivateViewFrame(CZenborView* view)
{
    if (CFrameWnd* frame = view ? view->GetParentFrame() : nullptr)
        frame->ActivateFrame();
}

LPFRG CViewToolServices::PreviousSelection(CZenborView* view)
{
    CZenborDoc* doc = DocumentOf(view);
    return doc ? doc->m_pPrevSelection : nullptr;
}

void CViewToolServices::SetPreviousSelection(CZenborView* view, LPFRG fragment)
{
    if (CZenborDoc* doc = DocumentOf(view))
        doc->m_pPrevSelection = fragment;
    else
        CToolServices::SetPreviousSelection(view, fragment);
}

void CViewToolServices::SetSelection(CZenborView* view, LPFRG fragment)
{
    if (CZenborDoc* doc = DocumentOf(view))
        doc->SetSelection(fragment);
    else
        CToolServices::SetSelection(view, fragment);
}

void CViewToolServices::EraseSelectionOutline(CZenborView* view)
{
    if (!view)
        return;
    view->EraseSelectionOutline();
    FreeFrgBoundPrivateData(&view->m_outline);
    view->m_outline.pFragment = nullptr;
}

void CViewToolServices::RestartSelectionOutline(CZenborView* view)
{
    if (view)
        view->RestartOutline();
}

BOOL CViewToolServices::FormatRulerPosition(CZenborView* view, int x, int y, char* xText, char* yText, int size)
{
    CQuendChildFrm* frame = view && view->m_bRulers ? DYNAMIC_DOWNCAST(CQuendChildFrm, view->GetParentFrame()) : nullptr;
    if (!frame || size <= 0)
        return FALSE;
    CString xs, ys;
    frame->FormatPosition(x, y, nullptr, nullptr, &xs, &ys);
    snprintf(xText, size_t(size), "%s", xs.GetString());
    snprintf(yText, size_t(size), "%s", ys.GetString());
    return TRUE;
}

BOOL CViewToolServices::RunToolRequest(CZenborView* view, const char* name, const char* params, const char* format)
{
    CZenborDoc* doc = DocumentOf(view);
    if (!doc || !doc->SetToolRequest(name, params, format))
        return FALSE;
    return doc->RunToolRequest();
}

void CViewToolServices::RedrawWholeImage(CZenborView* view)
{
    QD_DRAWCONTEXT* dc = view ? view->GetDrawContext() : nullptr;
    if (!dc)
        return;
    dc->InvalidateImageRect(nullptr);
    ::InvalidateRect(view->m_hWnd, nullptr, FALSE);
    ::UpdateWindow(view->m_hWnd);
}

BOOL CViewToolServices::RunToolOnImage(const char* name, WA* image, const char* params, const char* format,
                                       LPFRG fragment)
{
    SitePrivateData* site = ToolSite();
    if (!site || !image)
        return FALSE;
    CSiteHost* host = ToolSiteHost();
    const BOOL saved = host ? host->ProgressEnabled() : FALSE;
    if (host)
        host->SetProgressEnabled(FALSE);
    const BOOL ok = ::RunToolOnImage(site, name, image, params, format, fragment);
    if (host)
        host->SetProgressEnabled(saved);
    return ok;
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
