// The application's document services: templates, File New/Open, the recent-file list,
// closing every document, and the shell's open conversation and file-type registration.
// A program with documents derives its application from CDocApp.
#pragma once

#include "dvdoc.h"
#include "dvframe.h"

#include <vector>

// The most recently used files, kept in the settings ("File1" ... in the section).
class CRecentFileList {
public:
    CRecentFileList(UINT start, LPCSTR section, LPCSTR entryFormat, int size, int maxDisplayLength = 64);
    int GetSize() const { return size_; }
    const CString& operator[](int i) const { return names_[size_t(i)]; }
    void Add(LPCSTR path);
    void Remove(int index);
    void ReadList();
    void WriteList();
    // Puts the entries into the menu in place of the item `ui` stands for (the first
    // recent-file command); an empty list shows the item disabled.
    void UpdateMenu(CCmdUI* ui);
    CString GetDisplayName(int index) const;

    UINT m_nStart;
    CString m_strSectionName;
    CString m_strEntryFormat;
    CString m_strOriginal;   // text of the placeholder item

private:
    int size_;
    int maxDisplay_;
    std::vector<CString> names_;
};

class CDocApp : public CWinApp {
    DECLARE_DYNAMIC(CDocApp)
public:
    explicit CDocApp(LPCSTR appName = nullptr);
    ~CDocApp() override;

    void AddDocTemplate(CDocTemplate* docTemplate);   // owned by the application from now on
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    int GetOpenDocumentCount() const;

    CDocument* OpenDocumentFile(LPCSTR path) override;
    BOOL SaveAllModified() override;
    void CloseAllDocuments(BOOL endSession);
    int ExitInstance() override;

    // The recent-file list of `maxMRU` entries (read now, written at exit).
    void LoadStdProfileSettings(UINT maxMRU = 4);
    void SaveStdProfileSettings();
    virtual void AddToRecentFileList(LPCSTR path);
    CRecentFileList* m_pRecentFileList = nullptr;

    // The shell opens documents in the running program through its open conversation
    // (application name: the program's name, topic "system", command [open("path")]).
    void EnableShellOpen();
    // Registers each template's document type with the shell: type id and name, the open
    // command with the conversation, the print commands.
    void RegisterShellFileTypes(BOOL compat = FALSE);
    // Carries out one command of the open conversation; FALSE for one not understood.
    virtual BOOL OnDDECommand(LPCSTR command);
    ATOM m_atomApp = 0;
    ATOM m_atomSystemTopic = 0;

    // The printer the program prints on: the default printer until one is chosen.
    HGLOBAL m_hDevMode = nullptr;
    HGLOBAL m_hDevNames = nullptr;
    // Fills the dialog record's device handles with the chosen (or default) printer's;
    // FALSE when there is no printer.
    BOOL GetPrinterDeviceDefaults(PRINTDLGA* pd);
    // Takes the device handles as the chosen printer (freeing the old ones when asked).
    void SelectPrinter(HANDLE devNames, HANDLE devMode, BOOL freeOld = TRUE);
    // A DC of the chosen printer, owned by the caller; null without one.
    HDC CreatePrinterDC();
    void FreePrinterSelection();
    void OnFilePrintSetup();

    void OnFileNew();
    void OnFileOpen();
    BOOL OnOpenRecentFile(UINT id);
    void OnUpdateRecentFileMenu(CCmdUI* ui);
    void OnAppExit();

    // Asks for a file name (open or save) with the templates' filters.
    virtual BOOL DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL openFileDialog,
                                  CDocTemplate* docTemplate);

protected:
    CPtrList templates_;
    DECLARE_MESSAGE_MAP()
};

// The application as a CDocApp (null when the program has none).
CDocApp* AfxGetDocApp();
