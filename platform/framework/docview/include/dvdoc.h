// Documents and document templates: a document holds a file's data and its views; a
// template knows the document, frame and view classes and the resources of one file type.
#pragma once

#include "framework.h"
#include "dvids.h"

class CDocument;
class CDocTemplate;
class CView;
class CFrameWnd;

// What a frame and its views are created with.
struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;

    // ---- the document's own virtual operations, in this order ----
    void Serialize(CArchive& ar) override;
    virtual BOOL IsModified();
    virtual void SetModifiedFlag(BOOL modified = TRUE);
    virtual BOOL OnNewDocument();
    virtual BOOL OnSaveDocument(LPCSTR path);
    virtual void OnCloseDocument();
    // Asks "Save changes to %1?" for a modified document; FALSE when the user cancels.
    virtual BOOL SaveModified();
    virtual BOOL OnOpenDocument(LPCSTR path);
    virtual void DeleteContents() {}
    virtual void SetTitle(LPCSTR title);
    virtual void SetPathName(LPCSTR path, BOOL addToMRU = TRUE);
    // Whether closing `frame` may go ahead (asks to save when it is the last frame).
    virtual BOOL CanCloseFrame(CFrameWnd* frame);
    virtual void PreCloseFrame(CFrameWnd*) {}
    virtual void OnChangedViewList();
    virtual void ReportSaveLoadException(LPCSTR path, CException* e, BOOL saving, UINT defaultId);
    BOOL OnCmdMsg(UINT id, int code, void* extra, FwCmdHandlerInfo* handlerInfo) override;

    const CString& GetTitle() const { return m_strTitle; }
    const CString& GetPathName() const { return m_strPathName; }
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    // ---- views ----
    void AddView(CView* view);
    void RemoveView(CView* view);
    POSITION GetFirstViewPosition() const { return m_viewList.GetHeadPosition(); }
    CView* GetNextView(POSITION& pos) const { return static_cast<CView*>(m_viewList.GetNext(pos)); }
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);
    void UpdateFrameCounts();

    // ---- saving ----
    // Saves under `path` (null or empty: asks for one); `replace` gives the document the new path.
    virtual BOOL DoSave(LPCSTR path, BOOL replace = TRUE);
    BOOL DoFileSave();
    void OnFileClose();
    void OnFileSave();
    void OnFileSaveAs();

    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    CPtrList m_viewList;
    BOOL m_bModified = FALSE;
    BOOL m_bAutoDelete = TRUE;    // deleted when its last view goes
    BOOL m_bEmbedded = FALSE;

    DECLARE_MESSAGE_MAP()
};

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    // Fields of the template's document string (fields separated by '\n').
    enum DocStringIndex {
        windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName
    };
    enum Confidence { noAttempt, maybeAttemptForeign, maybeAttemptNative, yesAttemptForeign,
                      yesAttemptNative, yesAlreadyOpen };

    CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                 const CRuntimeClass* viewClass);
    ~CDocTemplate() override;

    // Loads the document string (and, for multiple-document templates, the shared menu and
    // accelerators) of the resource id.
    virtual void LoadTemplate();
    virtual BOOL GetDocString(CString& out, DocStringIndex index) const;

    virtual POSITION GetFirstDocPosition() const = 0;
    virtual CDocument* GetNextDoc(POSITION& pos) const = 0;
    virtual void AddDocument(CDocument* doc);
    virtual void RemoveDocument(CDocument* doc);

    // Whether `path` is this template's and already open (`match` gets the document).
    virtual Confidence MatchDocType(LPCSTR path, CDocument*& match);
    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
    virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible = TRUE);
    virtual BOOL SaveAllModified();
    // Closes every document (without asking).
    virtual void CloseAllDocuments(BOOL endSession);
    // A document for `path`, or a new untitled one for null.
    virtual CDocument* OpenDocumentFile(LPCSTR path, BOOL makeVisible = TRUE) = 0;
    virtual void SetDefaultTitle(CDocument* doc) = 0;

    UINT m_nIDResource;
    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;
    CString m_strDocStrings;
};

// Any number of documents, each in its own MDI child frame; all share one menu.
class CMultiDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CMultiDocTemplate)
public:
    CMultiDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                      const CRuntimeClass* viewClass);
    ~CMultiDocTemplate() override;

    void LoadTemplate() override;
    POSITION GetFirstDocPosition() const override { return m_docList.GetHeadPosition(); }
    CDocument* GetNextDoc(POSITION& pos) const override { return static_cast<CDocument*>(m_docList.GetNext(pos)); }
    void AddDocument(CDocument* doc) override;
    void RemoveDocument(CDocument* doc) override;
    CDocument* OpenDocumentFile(LPCSTR path, BOOL makeVisible = TRUE) override;
    void SetDefaultTitle(CDocument* doc) override;

    HMENU m_hMenuShared = nullptr;
    HACCEL m_hAccelTable = nullptr;
    CPtrList m_docList;
    UINT m_nUntitledCount = 0;
};

// The layer's texts: the string resource when the program has one, else the English text.
CString DvLoadText(UINT id);
