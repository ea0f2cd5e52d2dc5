// The document: image replacement, undo and redo, Undo All, selection changes, the
// selection mask cache, and its side of saving and of tool requests.
#include "zenbor_doc.h"

#include <cstring>

#include "docsave.h"
#include "image_helpers.h"
#include "ioxfer32.h"
#include "mask_cache.h"
#include "shell_services.h"
#include "toolrequest.h"
#include "toolrun.h"
#include "zenbor_view.h"

// Keeps the image with its undo history, the current and previous selection, and a mask cached
// from the selection, and carries changes of these to the views. Undo, redo, Undo All and tool
// results pass a new image through SetImage, which renews the views' draw contexts, and then call
// RefreshViews to repaint. Selection commands arrange which fragment is current and which is
// previous, then call SetSelection, which commits pending pastes and rebuilds the mask. Saving and
// tool runs are handed to free functions that receive the document.
IMPLEMENT_DYNCREATE(CZenborDoc, CDocument)

BEGIN_MESSAGE_MAP(CZenborDoc, CDocument)
    ON_COMMAND(57643, OnEditUndo)
    ON_UPDATE_COMMAND_UI(57643, OnUpdateEditUndo)
    ON_COMMAND(32911, OnEditRedo)
    ON_UPDATE_COMMAND_UI(32911, OnUpdateEditRedo)
    ON_COMMAND(32789, OnUndoAll)
    ON_UPDATE_COMMAND_UI(32789, OnUpdateUndoAll)
    ON_COMMAND(32824, OnUndoSelectionChanges)
    ON_UPDATE_COMMAND_UI(32824, OnUpdateUndoSelectionChanges)
    ON_COMMAND(32919, OnInvertSelection)
    ON_UPDATE_COMMAND_UI(32919, OnUpdateInvertSelection)
    ON_COMMAND(57603, OnSaveImage)
    ON_UPDATE_COMMAND_UI(57603, OnUpdateSaveImage)
    ON_COMMAND(57604, OnSaveImageAs)
    ON_COMMAND(57602, OnNothing)
    ON_COMMAND(57606, OnNothing)
    ON_COMMAND(57607, OnNothing)
    ON_COMMAND(57609, OnNothing)
END_MESSAGE_MAP()

CZenborDoc::CZenborDoc()
{
    m_szFormat[0] = 0;
    m_szToolName[0] = m_szToolParams[0] = m_szToolFormat[0] = 0;
    m_nLoadKind = ShellServices()->NewImageKind();
    m_bModified = FALSE;
}

// The document owns both selection fragments and the two global blocks of a pending paste, so they
// are freed here; the mask image is reference counted and only gives up this reference.
CZenborDoc::~CZenborDoc()
{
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

// GetNextView moves pos on before fn runs. Views of other classes are skipped, which is what makes
// the static_cast valid.
void CZenborDoc::ForEachView(const std::function<void(CZenborView*)>& fn)
{
    POSITION pos = GetFirstViewPosition();
    while (pos) {
        CView* v = GetNextView(pos);
        if (v && v->IsKindOf(RUNTIME_CLASS(CZenborView)))
            fn(static_cast<CZenborView*>(v));
    }
}

// A null image is ignored and leaves the document as it was. Otherwise the order matters: every
// view drops its draw context before the image is replaced, and builds a new one only when the new
// image is in place.
void CZenborDoc::SetImage(WA* image)
{
    if (!image)
        return;
    ForEachView([](CZenborView* v) { v->SetDrawContext(nullptr); });
    m_images.SetImage(image);
    ForEachView([](CZenborView* v) {
        v->CreateDrawContext();
        v->UpdateColorBar();
        v->ApplyRulerSetting();
    });
}

int CZenborDoc::PushUndo(WA* image)
{
    if (!image)
        return 0;
    m_images.PushUndo(image);
    return 1;
}

// Call after SetImage, because UpdateWindow paints at once. A changed size also refits the view
// and erases the background, since the new image may not cover what the old one did.
void CZenborDoc::RefreshViews(bool sizeChanged)
{
    ForEachView([sizeChanged](CZenborView* v) {
        v->ClearImitation();
        if (sizeChanged)
            v->FitToImage();
        v->Invalidate(sizeChanged ? TRUE : FALSE);
        v->UpdateWindow();
        v->UpdateColorBar();
    });
}

namespace {
// A missing image never matches, so going from no image to one counts as a change of size. 640 by
// 480 and 480 by 640 differ too, although their pixel counts are equal.
bool SameSize(const WA* a, const WA* b)
{
    return a && b && a->m_nWidth == b->m_nWidth && a->m_nHeight == b->m_nHeight;
}
}  // namespace

// Returns TRUE only when a step was taken. Lack of memory is reported here, so callers need not
// show a message of their own; a refusal is silent.
BOOL CZenborDoc::UndoStep()
{
    WA* install = nullptr;
    switch (m_images.Undo(&install)) {
    case DocImages::Result::Refused:
        return FALSE;
    case DocImages::Result::NoMemory:
        CMsgBox(IDS_NO_MEMORY, 1);
        return FALSE;
    case DocImages::Result::Done:
        break;
    }
    // Compared before SetImage, while Image() is still the picture being replaced; afterwards the
    // new image would be compared with itself.
    const bool sizeChanged = !SameSize(install, Image());
    SetImage(install);
    RefreshViews(sizeChanged);
    return TRUE;
}

void CZenborDoc::OnEditUndo()
{
    ForEachView([](CZenborView* v) { v->CommitPendingPaste(); });
    UndoStep();
}

void CZenborDoc::OnUpdateEditUndo(CCmdUI* ui) { ui->Enable(m_images.CanUndo()); }

void CZenborDoc::OnEditRedo()
{
    // Leaves before the pending pastes are committed, so a redo with a negative undo position does
    // not disturb a paste being placed.
    if (m_images.m_nUndoPos < 0)
        return;
    ForEachView([](CZenborView* v) { v->CommitPendingPaste(); });
    WA* install = nullptr;
    switch (m_images.Redo(&install)) {
    case DocImages::Result::Refused:
        return;
    case DocImages::Result::NoMemory:
        CMsgBox(IDS_NO_MEMORY, 1);
        return;
    case DocImages::Result::Done:
        break;
    }
    const bool sizeChanged = !SameSize(install, Image());
    SetImage(install);
    RefreshViews(sizeChanged);
}

void CZenborDoc::OnUpdateEditRedo(CCmdUI* ui) { ui->Enable(m_images.CanRedo()); }

void CZenborDoc::OnUndoAll()
{
    char path[MAX_PATH];
    lstrcpynA(path, GetPathName(), sizeof path);
    m_szFormat[0] = 0;
    char text[128] = "";
    LoadStringA(AfxGetResourceHandle(), IDS_READING_FILE, text, sizeof text);
    CShellServices* services = ShellServices();
    services->SetProgressText(text);
    WA* loaded = LoadImageFile(services->MainWindow(), path, m_szFormat, nullptr, 0xffff, services->FileProgress(),
                               nullptr, TRUE);
    services->SetProgressText("");
    // The file is read before anything is discarded: a failed load keeps the image, the undo
    // history and the modified flag.
    if (!loaded)
        return;
    m_images.ClearUndo();
    SetModifiedFlag(FALSE);
    SetImage(loaded);
    RefreshViews(true);
}

void CZenborDoc::OnUpdateUndoAll(CCmdUI* ui) { ui->Enable(IsModified() && !GetPathName().IsEmpty()); }

void CZenborDoc::RestartOutlines()
{
    ForEachView([](CZenborView* v) {
        v->RestartOutline();
        v->Invalidate(TRUE);
        v->UpdateWindow();
    });
}

// Goes back one level only: the previous selection is used up, so a second call just beeps until
// another change stores one. SetSelection does not free the fragment it replaces, hence the
// deletion of the current one here.
void CZenborDoc::OnUndoSelectionChanges()
{
    if (!m_pPrevSelection) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    LPFRG current = m_pSelection;
    LPFRG previous = m_pPrevSelection;
    m_pPrevSelection = nullptr;
    m_pSelection = nullptr;
    if (current)
        DeleteFragment(current);
    SetSelection(previous);
    RestartOutlines();
}

void CZenborDoc::OnUpdateUndoSelectionChanges(CCmdUI* ui) { ui->Enable(m_pPrevSelection != nullptr); }

void CZenborDoc::OnInvertSelection()
{
    if (!m_pSelection)
        return;
    // The inversion is made on a copy, so running out of memory leaves both selections untouched,
    // and the original can become the previous selection.
    LPFRG copy = CreateFragmentIndirect(m_pSelection);
    if (!copy) {
        CMsgBox(IDS_NO_MEMORY, 1);
        return;
    }
    SetFrgInversion(copy, !IsFrgInverted(copy));
    if (m_pPrevSelection)
        DeleteFragment(m_pPrevSelection);
    m_pPrevSelection = m_pSelection;
    SetSelection(copy);
    RestartOutlines();
}

void CZenborDoc::OnUpdateInvertSelection(CCmdUI* ui) { ui->Enable(m_pSelection != nullptr); }

// Takes over the fragment but does not free the earlier one; the caller must have deleted it or
// stored it elsewhere. Null means no selection: the mask is then released and not rebuilt.
void CZenborDoc::SetSelection(LPFRG fragment)
{
    ForEachView([](CZenborView* v) { v->CommitPendingPaste(); });
    if (!fragment)
        ShellServices()->DropMoveFragmentTool();
    m_pSelection = fragment;
    UpdateSelectionMask(fragment == nullptr);
}

// TRUE with no mask is a normal result when freeing, when the edge hiding degree is 0 or when
// there is no image. FALSE means only that building failed; the fragment and edge fields then stay
// null and 0, so they never describe a mask that does not exist.
BOOL CZenborDoc::UpdateSelectionMask(BOOL free)
{
    const int degree = ShellServices()->EdgeHidingDegree();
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
    m_pMaskFragment = m_pSelection;
    m_nMaskEdge = edge;
    return TRUE;
}

void CZenborDoc::OnCloseDocument()
{
    CDocTemplate* t = GetDocTemplate();
    // Without a template the document counts as the only one. With two documents open the count is
    // 2, so the view cleanup and the dropping of the tool are skipped.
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
        ForEachView([](CZenborView* v) {
            v->CommitPendingPaste();
            v->EraseSelectionOutline();
            v->UpdateColorBar();
        });
        ShellServices()->DropMoveFragmentTool();
    }
    // Must come last: the base class closes the frames and normally deletes this document.
    CDocument::OnCloseDocument();
}

// ---- saving --------------------------------------------------------------------------

BOOL CZenborDoc::SaveImage() { return DocSaveImage(this); }

BOOL CZenborDoc::SaveImageAs() { return DocSaveImageAs(this); }

// The leading :: is needed, because inside the class the plain name finds this member instead of
// the free function.
BOOL CZenborDoc::ConfirmSaveKind(WA** toSave) { return ::ConfirmSaveKind(this, toSave); }

BOOL CZenborDoc::OnSaveDocument(LPCSTR path) { return DocOnSaveDocument(this, path); }

BOOL CZenborDoc::SaveModified() { return DocSaveModified(this); }

BOOL CZenborDoc::CanCloseDocument() { return SaveModified(); }

void CZenborDoc::OnUpdateSaveImage(CCmdUI* ui) { ui->Enable(!GetPathName().IsEmpty()); }

void CZenborDoc::CommitPendingPastes()
{
    ForEachView([](CZenborView* v) { v->CommitPendingPaste(); });
}

// Asks the first view only; 0 means there is no suitable view or no usable factor.
int CZenborDoc::ZoomPercent()
{
    POSITION pos = GetFirstViewPosition();
    CView* v = pos ? GetNextView(pos) : nullptr;
    if (!v || !v->IsKindOf(RUNTIME_CLASS(CZenborView)))
        return 0;
    // 100 over the window-to-image factor.
    const XFFACT& x = static_cast<CZenborView*>(v)->m_xformZoom.x;
    // A factor of 1/4 gives 400 and 3/1 gives 33, as the division truncates. 100LL keeps the
    // product from overflowing an int.
    return x.Numerator() ? int(100LL * x.Denominator() / x.Numerator()) : 0;
}

// ---- tool requests -------------------------------------------------------------------

BOOL CZenborDoc::SetToolRequest(const char* name, const char* params, const char* format)
{
    // Stops at the first field that does not fit, so earlier fields may already hold the new
    // request; that is why all three are emptied on failure.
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

// The caller states through newSize whether the size changed; nothing is compared here. A null
// image changes nothing, not even the modified flag.
void CZenborDoc::InstallToolResult(WA* image, BOOL newSize)
{
    if (!image)
        return;
    // Has to precede SetImage, while Image() still returns the picture that undo should bring
    // back.
    if (WA* current = Image())
        PushUndo(current);   // the ring takes over the document's reference
    SetImage(image);
    if (!newSize)
        ForEachView([](CZenborView* v) {
            if (QD_DRAWCONTEXT* dc = v->GetDrawContext())
                dc->InvalidateImageRect(nullptr);
        });
    RefreshViews(newSize != FALSE);
    SetModifiedFlag(TRUE);
}
