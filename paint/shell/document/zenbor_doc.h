// The document of one open image: the image with its five-level undo ring and redo
// image, the selection and the previous selection, the cached selection mask, the pending
// paste, the tool request and the image file's format block. It is also the document the
// tool-interface site, the saving code and the document's commands work on (CDocEdit).
// It reaches its views only through CDocViewLink.
#pragma once

#include <functional>
#include <string>

#include "doc_edit.h"
#include "docview.h"
#include "qdfrg.h"
#include "undo_ring.h"

class CDocViewLink;

// CDocument stays the first base: the framework's virtual slots come first, in the
// framework's order, and the document's own CanCloseDocument follows them.
class CZenborDoc : public CDocument, public CDocEdit {
    DECLARE_DYNCREATE(CZenborDoc)
public:
    CZenborDoc();
    ~CZenborDoc() override;

    void Serialize(CArchive&) override {}
    BOOL IsModified() override { return m_bModified; }
    void SetModifiedFlag(BOOL modified = TRUE) override { m_bModified = modified; }
    BOOL OnNewDocument() override { return CDocument::OnNewDocument() ? TRUE : FALSE; }
    // Save As for an empty path, else Save to the document's own path.
    BOOL OnSaveDocument(LPCSTR path) override;
    void OnCloseDocument() override;
    // "Save changes to %1?" for a modified document; FALSE when the user cancels, and
    // while the question or its save is already open.
    BOOL SaveModified() override;
    // The document's commands come from its command table before its message map.
    BOOL OnCmdMsg(UINT id, int code, void* extra, FwCmdHandlerInfo* handlerInfo) override;
    // Declared before every other virtual of this class so that its slot directly follows
    // the framework's. The main frame's Close All Windows asks it.
    virtual BOOL CanCloseDocument();

    // Saving (the Save and Save As commands).
    BOOL SaveImage() override;
    BOOL SaveImageAs() override;
    // The kind question before a save; *toSave in: the image, out: what to write (a
    // converted copy with its own reference after Yes). FALSE: the user cancelled.
    BOOL ConfirmSaveKind(WA** toSave);

    // The tool request: fills the three fields (FALSE, and nothing runs later, when a text
    // does not fit its field), then runs it in place or into an image of a new size.
    BOOL SetToolRequest(const char* name, const char* params, const char* format) override;
    BOOL RunToolRequest() override;
    BOOL RunToolRequestNewSize() override;

    // Installs a new current image, taking over the caller's reference (null: nothing).
    void SetImage(WA* image);
    // Puts an image onto the undo ring, taking over the caller's reference; 1 when it was
    // taken (0 for null).
    int PushUndo(WA* image) override;
    BOOL UndoStep() override;
    // The selection becomes `fragment` (owned by the document from now on); the old one is
    // the caller's to keep as the previous selection or to delete.
    void SetSelection(LPFRG fragment) override;
    BOOL UpdateSelectionMask(BOOL free);
    BOOL AnswerSiteQuery() { return TRUE; }

    WA* Image() override { return m_images.m_pImage; }
    DocImages& Images() { return m_images; }

    // ---- the rest of what the site and the saving code ask of a document
    WA* NewestUndoImage() override { return m_images.Entry(0); }
    int ToolData() override { return m_nToolData; }
    void SetToolData(int value) override { m_nToolData = value; }
    QNFRG Selection() override { return m_pSelection; }
    QNFRG PreviousSelection() override { return m_pPrevSelection; }
    void SetPreviousSelection(QNFRG fragment) override { m_pPrevSelection = fragment; }
    std::string PathName() override { return GetPathName().GetString(); }
    std::string Title() override { return GetTitle().GetString(); }
    // The site's form adds the path to the recent files; the framework's form is kept.
    void SetPathName(const char* path) override { CDocument::SetPathName(path, TRUE); }
    void SetPathName(LPCSTR path, BOOL addToMRU) override { CDocument::SetPathName(path, addToMRU); }
    void SetTitle(LPCSTR title) override { CDocument::SetTitle(title); }
    void SetModified(BOOL modified) override { SetModifiedFlag(modified); }
    int LoadKind() override { return m_nLoadKind; }
    char* FormatBlock() override { return m_szFormat; }
    void CommitPendingPastes() override;
    int ZoomPercent() override;
    const char* ToolRequestName() override { return m_szToolName; }
    const char* ToolRequestParams() override { return m_szToolParams; }
    const char* ToolRequestFormat() override { return m_szToolFormat; }
    void InstallToolResult(WA* image, BOOL newSize) override;

    // ---- what the document's commands do to it
    BOOL CanUndo() override { return m_images.CanUndo(); }
    BOOL CanRedo() override { return m_images.CanRedo(); }
    int UndoPosition() override { return m_images.m_nUndoPos; }
    BOOL RedoStep() override;
    void RevertToImage(WA* image) override;
    void ShowSelectionChange() override;
    void RedrawImageRect(const RECT& imageRect, BOOL paletteChanged) override;
    RECT VisibleImageRect() override;
    BOOL ViewPointToImage(HWND window, POINT clientPoint, POINT* imagePoint) override;
    void ShowImageChanged() override;

    char m_szFormat[256];
    HGLOBAL m_hPasteDIB = nullptr;
    HGLOBAL m_hPasteMask = nullptr;
    POINT m_ptPaste = {0, 0};
    char m_szToolName[64];
    char m_szToolParams[80];
    char m_szToolFormat[80];
    int m_nLoadKind;
    BOOL m_bFreeWarp = FALSE;
    DocImages m_images;   // m_pImage, m_undoRing, m_nUndoPos, m_pRedoImage
    LPFRG m_pSelection = nullptr;
    LPFRG m_pPrevSelection = nullptr;
    int m_nToolData = 0;
    int m_nMaskEdge = 0;
    LPFRG m_pMaskFragment = nullptr;
    WA* m_pMaskImage = nullptr;

    // Every image view of the document.
    void ForEachView(const std::function<void(CDocViewLink*)>& fn);

protected:
    void EndGestureOnImage();
    // After an undo, redo or reload: imitation off, refitted when the size changed,
    // repainted at once, colour bar refreshed.
    void RefreshViews(bool sizeChanged);
    // An undo or redo step's copy installed and shown; "No memory" when the step could not
    // copy. FALSE when nothing was installed.
    BOOL InstallStep(DocImages::Result result, WA* install);

private:
    // The save question's box and the save dialogs run message loops: a close (of the
    // window, of all windows, of the program) that arrives for this document then, or
    // while it is being closed, is ignored rather than asking again or destroying the
    // document under the question.
    bool m_bAsking = false;
    bool m_bClosing = false;
};
