// Document templates: the document string, creating a document with its frame and view,
// "already open" matching, and the documents of a multiple-document template.
#include "docview.h"

// Ties documents, frames and views together by a resource id and runtime classes. OpenDocumentFile
// is the main path: it makes the document, then a frame whose view is created through the context,
// starts or loads the document, and runs the frame's initial update last. AddDocument and
// RemoveDocument keep a document's template pointer, and in the multiple-document template also
// the list of open documents. The document string, loaded once, supplies the default name and the
// extension to match.
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                           const CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass)
{
}

CDocTemplate::~CDocTemplate() = default;

void CDocTemplate::LoadTemplate()
{
    if (m_strDocStrings.IsEmpty())
        m_strDocStrings.LoadString(m_nIDResource);
}

// Fields are separated by newlines, and index counts the ones to skip: in "Main\nDoc\n.txt" index
// 1 gives "Doc". A missing field and an empty one both return FALSE with out empty.
BOOL CDocTemplate::GetDocString(CString& out, DocStringIndex index) const
{
    out.Empty();
    const char* p = m_strDocStrings;
    for (int i = 0; i < int(index); ++i) {
        p = strchr(p, '\n');
        if (!p)
            return FALSE;
        ++p;
    }
    const char* end = strchr(p, '\n');
    out = end ? CString(p, int(end - p)) : CString(p);
    return !out.IsEmpty();
}

void CDocTemplate::AddDocument(CDocument* doc) { doc->m_pDocTemplate = this; }

void CDocTemplate::RemoveDocument(CDocument* doc) { doc->m_pDocTemplate = nullptr; }

// Looks for an open document with this full path first, then compares extensions. A template does
// not turn a path down: with no match the answer is yesAttemptForeign.
CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCSTR path, CDocument*& match)
{
    match = nullptr;
    char full[MAX_PATH] = {};
    if (!GetFullPathNameA(path, MAX_PATH, full, nullptr))
        lstrcpynA(full, path, MAX_PATH);
    for (POSITION pos = GetFirstDocPosition(); pos;) {
        CDocument* doc = GetNextDoc(pos);
        if (!doc->GetPathName().IsEmpty() && lstrcmpiA(doc->GetPathName(), full) == 0) {
            match = doc;
            return yesAlreadyOpen;
        }
    }
    CString ext;
    if (GetDocString(ext, filterExt) && !ext.IsEmpty()) {
        const char* dot = strrchr(full, '.');
        // strrchr keeps the dot, so the extension in the document string needs one as well: ".TXT"
        // matches ".txt", but not "txt".
        if (dot && lstrcmpiA(dot, ext) == 0)
            return yesAttemptNative;
    }
    return yesAttemptForeign;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    if (!m_pDocClass)
        return nullptr;
    CDocument* doc = static_cast<CDocument*>(AfxDynamicDownCast(RUNTIME_CLASS(CDocument), m_pDocClass->CreateObject()));
    if (!doc)
        return nullptr;
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other)
{
    // The context lives on this function's stack. It is read while LoadFrame creates the window
    // and the view, and must not be kept after that.
    CCreateContext context;
    context.m_pCurrentFrame = other;
    context.m_pCurrentDoc = doc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    if (!m_pFrameClass)
        return nullptr;
    CObject* obj = m_pFrameClass->CreateObject();
    CFrameWnd* frame = static_cast<CFrameWnd*>(AfxDynamicDownCast(RUNTIME_CLASS(CFrameWnd), obj));
    if (!frame) {
        delete obj;
        return nullptr;
    }
    // A frame that fails deletes itself (PostNcDestroy) once it had a window; before that
    // it is still ours.
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
        if (!frame->m_hWnd)
            delete frame;
        return nullptr;
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible)
{
    frame->InitialUpdateFrame(doc, makeVisible);
}

// Stops at the first document that refuses; the ones after it are not asked.
BOOL CDocTemplate::SaveAllModified()
{
    for (POSITION pos = GetFirstDocPosition(); pos;) {
        CDocument* doc = GetNextDoc(pos);
        if (!doc->SaveModified())
            return FALSE;
    }
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    POSITION pos = GetFirstDocPosition();
    while (pos) {
        CDocument* doc = GetNextDoc(pos);   // advanced before the document goes away
        doc->OnCloseDocument();
    }
}

// ---- CMultiDocTemplate -----------------------------------------------------------------

CMultiDocTemplate::CMultiDocTemplate(UINT resourceId, const CRuntimeClass* docClass,
                                     const CRuntimeClass* frameClass, const CRuntimeClass* viewClass)
    : CDocTemplate(resourceId, docClass, frameClass, viewClass)
{
    // In a constructor this resolves to CMultiDocTemplate's own LoadTemplate, so an override in a
    // derived class does not run here.
    LoadTemplate();
}

CMultiDocTemplate::~CMultiDocTemplate()
{
    // Documents still open are closed without asking; their frames go with them.
    while (!m_docList.IsEmpty()) {
        CDocument* doc = static_cast<CDocument*>(m_docList.GetHead());
        doc->OnCloseDocument();
        // Without this the loop would not end. The pointer is only compared, as the document may
        // be gone.
        if (!m_docList.IsEmpty() && m_docList.GetHead() == doc)
            m_docList.RemoveHead();   // a document that does not delete itself
    }
    if (m_hMenuShared)
        DestroyMenu(m_hMenuShared);
}

void CMultiDocTemplate::LoadTemplate()
{
    CDocTemplate::LoadTemplate();
    HINSTANCE inst = AfxGetResourceHandle();
    if (!m_hMenuShared)
        m_hMenuShared = LoadMenuA(inst, MAKEINTRESOURCEA(m_nIDResource));
    if (!m_hAccelTable)
        m_hAccelTable = LoadAcceleratorsA(inst, MAKEINTRESOURCEA(m_nIDResource));
}

void CMultiDocTemplate::AddDocument(CDocument* doc)
{
    CDocTemplate::AddDocument(doc);
    m_docList.AddTail(doc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* doc)
{
    CDocTemplate::RemoveDocument(doc);
    if (POSITION pos = m_docList.Find(doc))
        m_docList.RemoveAt(pos);
}

// The count is raised before use and not given back: with it at 2 and the name "Doc" the title is
// "Doc3", even if the document then fails to start.
void CMultiDocTemplate::SetDefaultTitle(CDocument* doc)
{
    CString name;
    if (!GetDocString(name, docName) || name.IsEmpty())
        name = DvLoadText(AFX_IDS_UNTITLED);
    CString title;
    title.Format("%s%u", name.GetString(), ++m_nUntitledCount);
    doc->SetTitle(title);
}

CDocument* CMultiDocTemplate::OpenDocumentFile(LPCSTR path, BOOL makeVisible)
{
    CDocument* doc = CreateNewDocument();
    if (!doc) {
        AfxMessageBox(DvLoadText(AFX_IDP_FAILED_TO_OPEN_DOC));
        return nullptr;
    }
    BOOL autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = FALSE;   // a failing frame must not take the document with it
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
        AfxMessageBox(DvLoadText(AFX_IDP_FAILED_TO_OPEN_DOC));
        // The auto-delete flag was off while the frame failed, so the document is still ours to
        // delete.
        delete doc;
        return nullptr;
    }
    if (!path) {
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument()) {
            frame->DestroyWindow();
            return nullptr;
        }
    } else {
        CWaitCursor wait;
        if (!doc->OnOpenDocument(path)) {
            frame->DestroyWindow();
            return nullptr;
        }
        // Set only after a good load, since MatchDocType takes a document's path to mean that the
        // file is open.
        doc->SetPathName(path);
    }
    // Comes last so that views get their first update with the document already filled.
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}
