// The document: image replacement, undo and redo steps, selection changes, the selection
// mask cache, its side of saving and of tool requests, and the routing of its commands.
#include "zenbor_doc.h"

#include <cstring>

#include "doc_commands.h"
#include "doc_services.h"
#include "docsave.h"
#include "dravel_res.h"
#include "image_helpers.h"
#include "mask_cache.h"
#include "open_gesture.h"
#include "toolrequest.h"
#include "toolrun.h"
#include "view_link.h"

// Keeps an image, its undo ring, its selection and the mask derived from that selection in step
// while commands, tools and closing change them. Commands enter through OnCmdMsg, which searches
// two tables before the framework's own routing and ends an open gesture before it runs one. A new
// image goes through SetImage, which has the views drop their draw contexts before the swap and
// make new ones after it; undo, redo, reload and tool results then add the repaint. Saving and
// tool runs are passed to free functions that receive this document.
IMPLEMENT_DYNCREATE(CZenborDoc, CDocument)

CZenborDoc::CZenborDoc()
{
    m_szFormat[0] = 0;
    m_szToolName[0] = m_szToolParams[0] = m_szToolFormat[0] = 0;
    m_nLoadKind = DocServices()->NewImageKind();
    m_bModified = FALSE;
}

CZenborDoc::~CZenborDoc()
{
    // m_pMaskFragment is not deleted here: it is only a second pointer to the selection the mask
    // was built from. The images go with m_images.
    if (m_pMaskImage)
        m_pMaskImage->Release();
    if (m_pSelection)
        DeleteFragment(m_pSelection);
    if (m_pPrevSelection)
        DeleteFragment(m_pPrevSelection);
    if (m_hPasteDIB)
        GlobalFree(m_hPasteDIB);
    if (m_hPasteMask)
        GlobalFree(m_hPasteMask);
}

BOOL CZenborDoc::OnCmdMsg(UINT id, int code, void* extra, FwCmdHandlerInfo* handlerInfo)
{
    if (const DocCommand* command = FindDocCommand(id)) {
        if (code == CN_COMMAND) {
            if (handlerInfo) {
                // Asked only whether a handler exists.
                handlerInfo->pTarget = this;
                return TRUE;
            }
            EndGestureOnImage();
            command->run(*this);
            return TRUE;
        }
        // A command without an update function falls through to the range table and then to the
        // framework.
        if (code == CN_UPDATE_COMMAND_UI && command->update) {
            command->update(*this, static_cast<CCmdUI*>(extra));
            return TRUE;
        }
    }
    if (const DocCommandRange* range = FindDocCommandRange(id)) {
        if (code == CN_COMMAND) {
            if (handlerInfo) {
                handlerInfo->pTarget = this;
                return TRUE;
            }
            EndGestureOnImage();
            range->run(*this, id);
            return TRUE;
        }
        if (code == CN_UPDATE_COMMAND_UI) {
            range->update(*this, static_cast<CCmdUI*>(extra));
            return TRUE;
        }
    }
    return CDocument::OnCmdMsg(id, code, extra, handlerInfo);
}

// A gesture kept open on this document's image ends before the image changes hands;
// a document without an image yet leaves other documents' gestures alone.
void CZenborDoc::EndGestureOnImage()
{
    if (WA* image = Image())
        AbortOpenGesture(image);
}

void CZenborDoc::ForEachView(const std::function<void(CDocViewLink*)>& fn)
{
    POSITION pos = GetFirstViewPosition();
    // GetNextView moves `pos` on before `fn` runs. Views that do not implement CDocViewLink are
    // skipped.
    while (pos) {
        if (auto* link = dynamic_cast<CDocViewLink*>(GetNextView(pos)))
            fn(link);
    }
}

void CZenborDoc::SetImage(WA* image)
{
    if (!image)
        return;
    EndGestureOnImage();
    // The swap can release the old image, so no view may still hold a draw context on it by then.
    ForEachView([](CDocViewLink* v) { v->DropDrawContext(); });
    m_images.SetImage(image);
    ForEachView([](CDocViewLink* v) { v->ShowNewImage(); });
}

int CZenborDoc::PushUndo(WA* image)
{
    if (!image)
        return 0;
    m_images.PushUndo(image);
    return 1;
}

void CZenborDoc::RefreshViews(bool sizeChanged)
{
    ForEachView([sizeChanged](CDocViewLink* v) { v->ShowChangedImage(sizeChanged); });
}

namespace {
bool SameSize(const WA* a, const WA* b)
{
    return a && b && a->m_nWidth == b->m_nWidth && a->m_nHeight == b->m_nHeight;
}
}  // namespace

BOOL CZenborDoc::InstallStep(DocImages::Result result, WA* install)
{
    switch (result) {
    case DocImages::Result::Refused:
        return FALSE;
    case DocImages::Result::NoMemory:
        CMsgBox(IDS_NO_MEMORY, 1);
        return FALSE;
    case DocImages::Result::Done:
        break;
    }
    // Compared before SetImage, because afterwards Image() is already the new image and the old
    // one may be gone. A missing old image counts as a size change.
    const bool sizeChanged = !SameSize(install, Image());
    SetImage(install);
    RefreshViews(sizeChanged);
    return TRUE;
}

BOOL CZenborDoc::UndoStep()
{
    // Must come before the step, since Undo may copy the current image for redo. The same call
    // inside SetImage would come after that copy was taken.
    EndGestureOnImage();
    WA* install = nullptr;
    const DocImages::Result result = m_images.Undo(&install);
    return InstallStep(result, install);
}

BOOL CZenborDoc::RedoStep()
{
    EndGestureOnImage();
    WA* install = nullptr;
    const DocImages::Result result = m_images.Redo(&install);
    return InstallStep(result, install);
}

void CZenborDoc::RevertToImage(WA* image)
{
    if (!image)
        return;
    // The reloaded image starts with an empty history, so a revert cannot be undone. The refresh
    // below reports a size change without comparing, which makes the views refit.
    m_images.ClearUndo();
    SetModifiedFlag(FALSE);
    SetImage(image);
    RefreshViews(true);
}

void CZenborDoc::ShowSelectionChange()
{
    ForEachView([](CDocViewLink* v) { v->ShowSelectionChange(); });
}

void CZenborDoc::RedrawImageRect(const RECT& imageRect, BOOL paletteChanged)
{
    ForEachView([&](CDocViewLink* v) { v->RedrawImageRect(imageRect, paletteChanged != FALSE); });
}

RECT CZenborDoc::VisibleImageRect()
{
    RECT all = {0, 0, 0, 0};
    ForEachView([&](CDocViewLink* v) {
        const RECT shown = v->VisibleImageRect();
        // The result is one enclosing rectangle, which can include parts no view shows: views on
        // columns 0 to 100 and 300 to 400 give 0 to 400.
        if (!::IsRectEmpty(&shown))
            ::UnionRect(&all, &all, &shown);
    });
    return all;
}

BOOL CZenborDoc::ViewPointToImage(HWND window, POINT clientPoint, POINT* imagePoint)
{
    BOOL found = FALSE;
    // Once a view has answered, the later ones are not asked, so they cannot overwrite
    // `imagePoint`.
    ForEachView([&](CDocViewLink* v) { found = found || v->ImagePointAt(window, clientPoint, imagePoint); });
    return found;
}

void CZenborDoc::ShowImageChanged()
{
    ForEachView([](CDocViewLink* v) { v->ReconvertImage(); });
    RefreshViews(false);
}

void CZenborDoc::SetSelection(LPFRG fragment)
{
    // Pending pastes are committed while the old selection is still in place. The old pointer is
    // then overwritten without being deleted.
    CommitPendingPastes();
    if (!fragment)
        DocServices()->DropMoveFragmentTool();
    m_pSelection = fragment;
    UpdateSelectionMask(fragment == nullptr);
}

BOOL CZenborDoc::UpdateSelectionMask(BOOL free)
{
    const int degree = DocServices()->EdgeHidingDegree();
    // The old mask goes before anything is decided, so each early return and a failed build leave
    // an empty cache, not a mask of an earlier selection. With `free` FALSE and no selection, the
    // mask covers the whole image.
    if (m_pMaskImage)
        m_pMaskImage->Release();
    m_pMaskImage = nullptr;
    m_pMaskFragment = nullptr;
    m_nMaskEdge = 0;
    if (free || degree == 0 || !Image())
        return TRUE;
    const int edge = SelectionMaskEdge(degree, m_pSelection && IsFrgInverted(m_pSelection));
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // Built anew every time: owners change a fragment in place and hand the same handle back.
    m_pMaskImage = BuildSelectionMask(m_pSelection, Image()->m_nWidth, Image()->m_nHeight, edge);
    SetCursor(old);
    if (!m_pMaskImage)
        return FALSE;
    // Recorded only after a successful build, so these two describe the mask that is actually
    // held.
    m_pMaskFragment = m_pSelection;
    m_nMaskEdge = edge;
    return TRUE;
}

void CZenborDoc::OnCloseDocument()
{
    if (m_bAsking || m_bClosing)
        return;
    m_bClosing = true;
    EndGestureOnImage();
    CDocTemplate* t = GetDocTemplate();
    // The count includes this document, so 1 means it is the last of its template. A document
    // without a template is treated as the last too.
    bool only = true;
    if (t) {
        POSITION pos = t->GetFirstDocPosition();
        int count = 0;
        while (pos) {
            t->GetNextDoc(pos);
            ++count;
        }
        only = count <= 1;
    }
    if (only) {
        ForEachView([](CDocViewLink* v) { v->DocumentClosing(); });
        DocServices()->DropMoveFragmentTool();
    }
    // Read beforehand because the base call destroys an auto-deleting document; after it, members
    // may be touched only when `deletes` is false.
    const BOOL deletes = m_bAutoDelete;
    CDocument::OnCloseDocument();
    if (!deletes)
        m_bClosing = false;
}

// ---- saving --------------------------------------------------------------------------

BOOL CZenborDoc::SaveImage() { return DocSaveImage(this); }

BOOL CZenborDoc::SaveImageAs() { return DocSaveImageAs(this); }

BOOL CZenborDoc::ConfirmSaveKind(WA** toSave) { return ::ConfirmSaveKind(this, toSave); }

BOOL CZenborDoc::OnSaveDocument(LPCSTR path) { return DocOnSaveDocument(this, path); }

BOOL CZenborDoc::SaveModified()
{
    if (m_bAsking || m_bClosing)
        return FALSE;
    // The destructor clears the flag on every way out, so a cancelled or failed save does not
    // block later closes.
    struct Asking {
        bool& flag;
        explicit Asking(bool& f) : flag(f) { flag = true; }
        ~Asking() { flag = false; }
    } asking(m_bAsking);
    return DocSaveModified(this);
}

BOOL CZenborDoc::CanCloseDocument() { return SaveModified(); }

void CZenborDoc::CommitPendingPastes()
{
    ForEachView([](CDocViewLink* v) { v->CommitPendingPaste(); });
}

int CZenborDoc::ZoomPercent()
{
    // Only the first view is asked, and the answer is 0 when there is none or it is not an image
    // view.
    POSITION pos = GetFirstViewPosition();
    auto* first = pos ? dynamic_cast<CDocViewLink*>(GetNextView(pos)) : nullptr;
    return first ? first->ShownZoomPercent() : 0;
}

// ---- tool requests -------------------------------------------------------------------

BOOL CZenborDoc::SetToolRequest(const char* name, const char* params, const char* format)
{
    // The chain stops at the first text that does not fit, leaving later fields with the previous
    // request's text, which is why all three are blanked below.
    const BOOL ok = SetToolRequestField(m_szToolName, sizeof m_szToolName, name) &&
                    SetToolRequestField(m_szToolParams, sizeof m_szToolParams, params) &&
                    SetToolRequestField(m_szToolFormat, sizeof m_szToolFormat, format);
    // A request cut short is never run: an empty name finds no tool.
    if (!ok)
        m_szToolName[0] = m_szToolParams[0] = m_szToolFormat[0] = 0;
    return ok;
}

BOOL CZenborDoc::RunToolRequest() { return DocRunToolRequest(this); }

BOOL CZenborDoc::RunToolRequestNewSize() { return DocRunToolRequestNewSize(this); }

void CZenborDoc::InstallToolResult(WA* image, BOOL newSize)
{
    if (!image)
        return;
    // Pushed before SetImage: the ring then owns the old image, and the swap leaves it alive for
    // undo. In the other order SetImage would release it first.
    if (WA* current = Image())
        PushUndo(current);   // the ring takes over the document's reference
    SetImage(image);
    if (!newSize)
        ForEachView([](CDocViewLink* v) { v->ReconvertImage(); });
    RefreshViews(newSize != FALSE);
    SetModifiedFlag(TRUE);
}
