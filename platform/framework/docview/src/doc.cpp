// CDocument: path, title, modified flag, its views, the save question and saving.
#include "docview.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {
// Keeps a document's path, title, modified flag and views, and takes it through new, open, save
// and close. File Save goes from DoFileSave to DoSave, which asks for a name when needed, and on
// to OnSaveDocument, which writes through Serialize. File Close asks through SaveModified, then
// OnCloseDocument destroys the frames. With m_bAutoDelete set, removing the last view closes and
// deletes the document, so code that removes views must not use it afterwards. Texts come from the
// string resources, with a built-in table as the fallback.
struct DefaultText {
    UINT id;
    const char* text;
};
const DefaultText kTexts[] = {
    {AFX_IDS_UNTITLED, "Untitled"},
    {AFX_IDP_ASK_TO_SAVE, "Save changes to %1?"},
    {AFX_IDP_FAILED_TO_OPEN_DOC, "Failed to open document."},
    {AFX_IDP_FAILED_TO_SAVE_DOC, "Failed to save document."},
    {AFX_IDS_ALLFILTER, "All Files (*.*)"},
    {AFX_IDS_RECENT_FILE, "Recent File"},
    {AFX_IDS_IDLEMESSAGE, "Ready"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
};
}  // namespace

// A string resource wins over the built-in table, so a program can replace or translate these
// texts. An ID found in neither gives an empty string.
CString DvLoadText(UINT id)
{
    CString s;
    if (s.LoadString(id))
        return s;
    for (const DefaultText& t : kTexts)
        if (t.id == id)
            return CString(t.text);
    return CString();
}

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
    ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
    ON_COMMAND(ID_FILE_SAVE, OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    // The template lists its documents, so a document has to take itself off before it is gone.
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::Serialize(CArchive&) {}

BOOL CDocument::IsModified() { return m_bModified; }

void CDocument::SetModifiedFlag(BOOL modified) { m_bModified = modified; }

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCSTR path)
{
    CFile file;
    CFileException fe;
    // The file is opened before the old contents are dropped, so a path that cannot be opened
    // leaves the document as it was.
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &fe)) {
        ReportSaveLoadException(path, &fe, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    DeleteContents();
    SetModifiedFlag(TRUE);   // dirty while loading: a failure leaves it so
    try {
        CArchive ar(&file, CArchive::load);
        Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        // Abort closes the file without throwing, which matters inside a handler.
        file.Abort();
        DeleteContents();
        ReportSaveLoadException(path, e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        // MFC exceptions are caught by pointer, and the handler that ends them has to free them
        // with Delete.
        e->Delete();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCSTR path)
{
    CFile file;
    CFileException fe;
    if (!file.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &fe)) {
        ReportSaveLoadException(path, &fe, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    try {
        CArchive ar(&file, CArchive::store);
        Serialize(ar);
        // Both closes are explicit and inside the try block, because buffered data may be written
        // only now. An error here is then reported, and the modified flag stays set.
        ar.Close();
        file.Close();
    } catch (CException* e) {
        file.Abort();
        ReportSaveLoadException(path, e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        e->Delete();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::ReportSaveLoadException(LPCSTR, CException* e, BOOL, UINT defaultId)
{
    // A CUserException means the user has already been told or has cancelled, so no second message
    // appears.
    if (e && e->IsKindOf(RUNTIME_CLASS(CUserException)))
        return;
    char text[512] = {};
    if (e && e->GetErrorMessage(text, sizeof text))
        AfxMessageBox(text, MB_ICONEXCLAMATION);
    else
        AfxMessageBox(DvLoadText(defaultId), MB_ICONEXCLAMATION);
}

void CDocument::OnCloseDocument()
{
    // Each frame of the document goes; the last view going would delete the document
    // early, so that is held off until the frames are gone.
    BOOL autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;
    // The head is read afresh each time, since destroying one frame can take several views off the
    // list.
    while (!m_viewList.IsEmpty()) {
        CView* view = static_cast<CView*>(m_viewList.GetHead());
        CFrameWnd* frame = view->GetParentFrame();
        if (frame && frame->m_hWnd) {
            PreCloseFrame(frame);
            frame->DestroyWindow();
        } else {
            // A view without a live frame is removed by hand; otherwise it would stay at the head
            // and the loop would not end.
            RemoveView(view);
        }
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    // Nothing may touch the document's members after this point.
    if (m_bAutoDelete)
        delete this;
}

// TRUE means the caller may go on: nothing was modified, the save worked, or the user chose No.
// Cancel and a failed save both give FALSE, so the document stays open.
BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    CString name = m_strPathName;
    if (name.IsEmpty())
        name = m_strTitle;
    if (name.IsEmpty())
        name = DvLoadText(AFX_IDS_UNTITLED);
    CString prompt;
    // This points into name, which must stay unchanged until the prompt has been formatted.
    const char* arg = name;
    AfxFormatStrings(prompt, DvLoadText(AFX_IDP_ASK_TO_SAVE), &arg, 1);
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL, AFX_IDP_ASK_TO_SAVE)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return DoFileSave();
    default:
        return TRUE;
    }
}

BOOL CDocument::CanCloseFrame(CFrameWnd* frame)
{
    // Only the last frame showing the document asks.
    for (POSITION pos = GetFirstViewPosition(); pos;) {
        CView* view = GetNextView(pos);
        CFrameWnd* other = view->GetParentFrame();
        if (other && other != frame)
            return TRUE;
    }
    return SaveModified();
}

void CDocument::SetTitle(LPCSTR title)
{
    m_strTitle = title;
    UpdateFrameCounts();
}

void CDocument::SetPathName(LPCSTR path, BOOL addToMRU)
{
    char full[MAX_PATH] = {};
    if (!GetFullPathNameA(path, MAX_PATH, full, nullptr))
        lstrcpynA(full, path, MAX_PATH);
    m_strPathName = full;
    // The name starts after the last separator: for "C:\docs\a.txt" the pointer moves past the
    // colon and both backslashes and ends at "a.txt", which becomes the title.
    const char* name = full;
    for (const char* p = full; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':')
            name = p + 1;
    SetTitle(name);
    if (addToMRU)
        if (CDocApp* app = AfxGetDocApp())
            app->AddToRecentFileList(m_strPathName);
}

void CDocument::AddView(CView* view)
{
    m_viewList.AddTail(view);
    view->m_pDocument = this;
    OnChangedViewList();
}

// A view that is not in the list is ignored. If it was the last one, the document may be deleted
// before this returns.
void CDocument::RemoveView(CView* view)
{
    POSITION pos = m_viewList.Find(view);
    if (!pos)
        return;
    m_viewList.RemoveAt(pos);
    view->m_pDocument = nullptr;
    OnChangedViewList();
}

void CDocument::OnChangedViewList()
{
    if (m_viewList.IsEmpty() && m_bAutoDelete) {
        // OnCloseDocument deletes the document here, so the return must follow at once, without
        // updating frames. It clears m_bAutoDelete while it works, which keeps it from being
        // entered again.
        OnCloseDocument();
        return;
    }
    UpdateFrameCounts();
}

void CDocument::UpdateFrameCounts()
{
    // Frames of a document with several windows are numbered ("title:1", "title:2").
    std::vector<CFrameWnd*> frames;
    for (POSITION pos = GetFirstViewPosition(); pos;) {
        CView* view = GetNextView(pos);
        CFrameWnd* frame = view->GetParentFrame();
        // One frame can hold several views, as with a splitter, and must be counted once.
        if (frame && frame->m_hWnd && std::find(frames.begin(), frames.end(), frame) == frames.end())
            frames.push_back(frame);
    }
    for (size_t i = 0; i < frames.size(); ++i) {
        // Zero means no number. When the second of two windows closes, the one left goes from
        // "title:1" back to "title".
        frames[i]->m_nWindow = frames.size() > 1 ? int(i + 1) : 0;
        frames[i]->OnUpdateFrameTitle(TRUE);
    }
}

// The sender is skipped because it already shows its own change; a null sender updates all the
// views.
void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject)
{
    for (POSITION pos = GetFirstViewPosition(); pos;) {
        CView* view = GetNextView(pos);
        if (view != sender)
            view->OnUpdate(sender, hint, hintObject);
    }
}

BOOL CDocument::OnCmdMsg(UINT id, int code, void* extra, FwCmdHandlerInfo* handlerInfo)
{
    if (CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    // Commands the document does not take go to its template.
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(id, code, extra, handlerInfo);
}

// A null or empty path asks for a name, offering the current path or else the title. With replace
// FALSE the file is written but the document keeps its old path and title.
BOOL CDocument::DoSave(LPCSTR path, BOOL replace)
{
    CString newName = path ? path : "";
    if (newName.IsEmpty()) {
        CDocApp* app = AfxGetDocApp();
        newName = m_strPathName;
        if (newName.IsEmpty())
            newName = m_strTitle;
        if (!app || !app->DoPromptFileName(newName, 0, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, FALSE,
                                           m_pDocTemplate))
            return FALSE;
    }
    CWaitCursor wait;
    if (!OnSaveDocument(newName))
        return FALSE;
    if (replace)
        SetPathName(newName);
    return TRUE;
}

BOOL CDocument::DoFileSave()
{
    DWORD attrs = m_strPathName.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(m_strPathName);
    // A read-only file leads to the prompt for another name. A failed attribute query returns a
    // value with every bit set, so it is ruled out before the read-only bit is tested; a file that
    // has vanished is thus written again at its old path.
    if (m_strPathName.IsEmpty() || (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY)))
        return DoSave(nullptr);
    return DoSave(m_strPathName);
}

void CDocument::OnFileClose()
{
    if (!SaveModified())
        return;
    // The document may have deleted itself when this returns, so it has to be the last step.
    OnCloseDocument();
}

void CDocument::OnFileSave() { DoFileSave(); }

void CDocument::OnFileSaveAs() { DoSave(nullptr); }
