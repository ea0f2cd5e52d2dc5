// CDocApp: the application's templates and documents, File New/Open, the recent-file list,
// closing everything at exit, and the shell's open conversation and registration.
#include "docview.h"

#include <string>

// Keeps the document templates and sends File New, File Open, recent-file picks and shell DDE
// commands to one of them. Opening a path asks the templates how well it matches and gives it to
// the best one, unless a document for it is already open. The application owns both the templates
// and the recent-file list, which LoadStdProfileSettings reads from the profile and ExitInstance
// writes back. EnableShellOpen has to run before RegisterShellFileTypes, which registers DDE
// entries only when the application atom exists. The recent-file list is a fixed row of slots,
// newest first, with empty slots at the end.
IMPLEMENT_DYNAMIC(CDocApp, CWinApp)

BEGIN_MESSAGE_MAP(CDocApp, CWinApp)
    ON_COMMAND(ID_FILE_NEW, OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
    ON_COMMAND_EX_RANGE(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, OnOpenRecentFile)
    ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FIRST, OnUpdateRecentFileMenu)
END_MESSAGE_MAP()

CDocApp* AfxGetDocApp() { return DYNAMIC_DOWNCAST(CDocApp, AfxGetApp()); }

CDocApp::CDocApp(LPCSTR appName) : CWinApp(appName) {}

CDocApp::~CDocApp()
{
    // Each template leaves the list before it is deleted, so the list never holds a pointer to a
    // dead one.
    while (!templates_.IsEmpty())
        delete static_cast<CDocTemplate*>(templates_.RemoveHead());
    delete m_pRecentFileList;
    if (m_atomApp)
        ::GlobalDeleteAtom(m_atomApp);
    if (m_atomSystemTopic)
        ::GlobalDeleteAtom(m_atomSystemTopic);
}

// Takes ownership: the destructor deletes the template, so it must come from new and be added only
// once. The order of adding matters, because File New uses the first template and equal matches in
// OpenDocumentFile go to the earlier one.
void CDocApp::AddDocTemplate(CDocTemplate* docTemplate)
{
    docTemplate->LoadTemplate();
    templates_.AddTail(docTemplate);
}

POSITION CDocApp::GetFirstDocTemplatePosition() const { return templates_.GetHeadPosition(); }

CDocTemplate* CDocApp::GetNextDocTemplate(POSITION& pos) const
{
    return static_cast<CDocTemplate*>(templates_.GetNext(pos));
}

int CDocApp::GetOpenDocumentCount() const
{
    int n = 0;
    for (POSITION pos = GetFirstDocTemplatePosition(); pos;) {
        CDocTemplate* t = GetNextDocTemplate(pos);
        // GetNextDoc is called just to move d on; the document it returns is not needed for
        // counting.
        for (POSITION d = t->GetFirstDocPosition(); d; t->GetNextDoc(d))
            ++n;
    }
    return n;
}

// Returns null for a null or empty path, and also when no template rates the path above noAttempt.
CDocument* CDocApp::OpenDocumentFile(LPCSTR path)
{
    if (!path || !*path)
        return nullptr;
    CDocTemplate* best = nullptr;
    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    for (POSITION pos = GetFirstDocTemplatePosition(); pos;) {
        CDocTemplate* t = GetNextDocTemplate(pos);
        CDocument* open = nullptr;
        CDocTemplate::Confidence match = t->MatchDocType(path, open);
        // An open document ends the search at once, even if an earlier template had already
        // matched. One without views is still returned, with no window to activate.
        if (match == CDocTemplate::yesAlreadyOpen) {
            // Already open: its window comes to the front.
            POSITION vp = open->GetFirstViewPosition();
            if (vp)
                if (CFrameWnd* frame = open->GetNextView(vp)->GetParentFrame())
                    frame->ActivateFrame();
            return open;
        }
        // The comparison relies on the Confidence values rising with the quality of the match. It
        // is strict, so of two templates with the same rating the one added first is kept.
        if (match > bestMatch) {
            bestMatch = match;
            best = t;
        }
    }
    return best ? best->OpenDocumentFile(path) : nullptr;
}

// FALSE means that closing must not go on. The first template to refuse ends the loop, and the
// later ones are not asked.
BOOL CDocApp::SaveAllModified()
{
    for (POSITION pos = GetFirstDocTemplatePosition(); pos;)
        if (!GetNextDocTemplate(pos)->SaveAllModified())
            return FALSE;
    return TRUE;
}

void CDocApp::CloseAllDocuments(BOOL endSession)
{
    for (POSITION pos = GetFirstDocTemplatePosition(); pos;)
        GetNextDocTemplate(pos)->CloseAllDocuments(endSession);
}

int CDocApp::ExitInstance()
{
    SaveStdProfileSettings();
    FreePrinterSelection();
    return CWinApp::ExitInstance();
}

// Can be called again: the old list is dropped and a new one read. With maxMRU zero there is no
// list, and the other recent-file methods take the null pointer to mean the feature is off.
void CDocApp::LoadStdProfileSettings(UINT maxMRU)
{
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    if (maxMRU == 0)
        return;
    // Each entry needs a command ID inside the range the message map handles. If that range held
    // 16 IDs, a request for 20 entries would be cut to 16.
    if (maxMRU > ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST + 1)
        maxMRU = ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST + 1;
    m_pRecentFileList = new CRecentFileList(ID_FILE_MRU_FIRST, "Recent File List", "File%d", int(maxMRU));
    m_pRecentFileList->ReadList();
}

void CDocApp::SaveStdProfileSettings()
{
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
}

void CDocApp::AddToRecentFileList(LPCSTR path)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(path);
}

// A null path asks the first template for a new, empty document. Without templates the command
// does nothing.
void CDocApp::OnFileNew()
{
    POSITION pos = GetFirstDocTemplatePosition();
    if (pos)
        GetNextDocTemplate(pos)->OpenDocumentFile(nullptr);
}

BOOL CDocApp::DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL openFileDialog,
                               CDocTemplate* docTemplate)
{
    // "Name (*.ext)|*.ext|" for each template (or only the given one), then all files.
    CString filter;
    CString defExt;
    for (POSITION pos = GetFirstDocTemplatePosition(); pos;) {
        CDocTemplate* t = GetNextDocTemplate(pos);
        if (docTemplate && t != docTemplate)
            continue;
        CString name, ext;
        // A template lacking either string adds nothing to the filter. With the name "Text" and
        // the extension ".txt" the piece added is "Text|*.txt|".
        if (t->GetDocString(name, CDocTemplate::filterName) && t->GetDocString(ext, CDocTemplate::filterExt)) {
            filter += name + "|*" + ext + "|";
            // The first extension found becomes the default one; Mid(1) drops its dot, so ".txt"
            // gives "txt".
            if (defExt.IsEmpty())
                defExt = ext.Mid(1);
        }
    }
    filter += DvLoadText(AFX_IDS_ALLFILTER) + "|*.*||";
    CFileDialog dlg(openFileDialog, defExt.IsEmpty() ? nullptr : defExt.GetString(), fileName,
                    flags | OFN_PATHMUSTEXIST | (openFileDialog ? OFN_FILEMUSTEXIST : 0), filter, m_pMainWnd);
    // The dialog structure keeps only a pointer to this text, so the string has to live until
    // DoModal returns.
    CString title;
    if (titleId && title.LoadString(titleId))
        dlg.m_ofn.lpstrTitle = title;
    if (dlg.DoModal() != IDOK)
        return FALSE;
    // The caller's name is replaced only after OK; on cancel it keeps what was passed in.
    fileName = dlg.GetPathName();
    return TRUE;
}

void CDocApp::OnFileOpen()
{
    CString name;
    if (DoPromptFileName(name, 0, OFN_HIDEREADONLY, TRUE, nullptr))
        OpenDocumentFile(name);
}

// Returning FALSE lets the command go on to other handlers; this happens when there is no list, or
// the slot is out of range or empty.
BOOL CDocApp::OnOpenRecentFile(UINT id)
{
    if (!m_pRecentFileList)
        return FALSE;
    int index = int(id - ID_FILE_MRU_FIRST);
    if (index < 0 || index >= m_pRecentFileList->GetSize() || (*m_pRecentFileList)[index].IsEmpty())
        return FALSE;
    // A copy is needed because opening a document can add its path to the list again, which moves
    // the entries while the path is still in use.
    CString path = (*m_pRecentFileList)[index];
    // A file that no longer opens leaves the list.
    if (!OpenDocumentFile(path))
        m_pRecentFileList->Remove(index);
    return TRUE;
}

void CDocApp::OnUpdateRecentFileMenu(CCmdUI* ui)
{
    if (m_pRecentFileList)
        m_pRecentFileList->UpdateMenu(ui);
    else
        ui->Enable(FALSE);
}

void CDocApp::OnAppExit()
{
    // WM_CLOSE sends the exit through the main window's own close handling instead of ending the
    // program directly.
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

// ---- the shell ---------------------------------------------------------------------------

void CDocApp::EnableShellOpen()
{
    // Global atoms are counted, and the destructor releases each one once, so a second call must
    // not add them again.
    if (m_atomApp)
        return;
    m_atomApp = ::GlobalAddAtomA(m_pszExeName ? m_pszExeName : "");
    m_atomSystemTopic = ::GlobalAddAtomA("system");
}

namespace {
// Creates the key if needed and sets its unnamed default value. The length passed includes the
// terminating zero, as REG_SZ data requires.
BOOL SetClassValue(const std::string& key, const std::string& value)
{
    HKEY h = nullptr;
    if (::RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                          &h, nullptr) != ERROR_SUCCESS)
        return FALSE;
    LONG rc = ::RegSetValueExA(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                               DWORD(value.size() + 1));
    ::RegCloseKey(h);
    return rc == ERROR_SUCCESS;
}
}  // namespace

// Registers each template that has a file type ID. With the ID "App.Doc" and the extension ".txt",
// the open command goes under App.Doc and the key .txt gets the value "App.Doc", which is how the
// shell gets from a file to its command.
void CDocApp::RegisterShellFileTypes(BOOL compat)
{
    char module[MAX_PATH] = {};
    ::GetModuleFileNameA(m_hInstance ? m_hInstance : ::GetModuleHandleA(nullptr), module, MAX_PATH);
    // The program's path is quoted and the document's path is a separate quoted argument,
    // so neither can be taken for more arguments.
    std::string exe = std::string("\"") + module + "\"";
    for (POSITION pos = GetFirstDocTemplatePosition(); pos;) {
        CDocTemplate* t = GetNextDocTemplate(pos);
        CString id, name, ext;
        if (!t->GetDocString(id, CDocTemplate::regFileTypeId) || id.IsEmpty())
            continue;
        t->GetDocString(name, CDocTemplate::regFileTypeName);
        std::string type = id.GetString();
        SetClassValue(type, name.GetString());
        SetClassValue(type + "\\DefaultIcon", std::string(module) + ",0");
        SetClassValue(type + "\\shell\\open\\command", exe + " \"%1\"");
        // The ddeexec text has the form that OnDDECommand parses, and the topic is the same word
        // that EnableShellOpen made an atom of.
        if (m_atomApp) {
            SetClassValue(type + "\\shell\\open\\ddeexec", "[open(\"%1\")]");
            SetClassValue(type + "\\shell\\open\\ddeexec\\application", m_pszExeName ? m_pszExeName : "");
            SetClassValue(type + "\\shell\\open\\ddeexec\\topic", "system");
        }
        if (compat) {
            SetClassValue(type + "\\shell\\print\\command", exe + " /p \"%1\"");
            SetClassValue(type + "\\shell\\printto\\command", exe + " /pt \"%1\" \"%2\" \"%3\" \"%4\"");
        }
        // The extension needs its dot and at least one more character, because it is used as the
        // key name as it stands.
        if (t->GetDocString(ext, CDocTemplate::filterExt) && ext.GetLength() > 1 && ext[0] == '.')
            SetClassValue(ext.GetString(), type);
    }
}

BOOL CDocApp::OnDDECommand(LPCSTR command)
{
    // Commands of the form [open("path")], one or more in a row.
    std::string text = command ? command : "";
    // For [open("a.txt")] the part between the brackets is open("a.txt"), the verb ends at the
    // parenthesis, and the path is what lies between the two quotes. A bad command or a failed
    // open returns FALSE at once, but documents opened by earlier commands in the text stay open.
    size_t at = 0;
    BOOL any = FALSE;
    while ((at = text.find('[', at)) != std::string::npos) {
        size_t close = text.find(']', at);
        if (close == std::string::npos)
            return FALSE;
        std::string one = text.substr(at + 1, close - at - 1);
        at = close + 1;
        size_t paren = one.find('(');
        std::string verb = paren == std::string::npos ? one : one.substr(0, paren);
        if (lstrcmpiA(verb.c_str(), "open") != 0)
            return FALSE;
        size_t q1 = one.find('"', paren);
        // Without the test a missing first quote would make q1 + 1 wrap to zero and start the
        // search again from the beginning.
        size_t q2 = q1 == std::string::npos ? q1 : one.find('"', q1 + 1);
        if (q2 == std::string::npos)
            return FALSE;
        std::string path = one.substr(q1 + 1, q2 - q1 - 1);
        if (m_pMainWnd && m_pMainWnd->m_hWnd && m_pMainWnd->IsIconic())
            m_pMainWnd->ShowWindow(SW_RESTORE);
        if (!OpenDocumentFile(path.c_str()))
            return FALSE;
        any = TRUE;
    }
    // Text without a bracketed command gives FALSE, so it does not count as handled.
    return any;
}

// ---- the recent-file list ----------------------------------------------------------------

CRecentFileList::CRecentFileList(UINT start, LPCSTR section, LPCSTR entryFormat, int size, int maxDisplayLength)
    : m_nStart(start), m_strSectionName(section), m_strEntryFormat(entryFormat), size_(size),
      maxDisplay_(maxDisplayLength), names_(size_t(size))
{
}

// Puts the path first and closes the gap it left. With slots A, B, C, adding C gives C, A, B,
// while adding D gives D, A, B and drops C. The list must have at least one slot.
void CRecentFileList::Add(LPCSTR path)
{
    char full[MAX_PATH] = {};
    if (!::GetFullPathNameA(path, MAX_PATH, full, nullptr))
        lstrcpynA(full, path, MAX_PATH);
    // A path not found is treated as if it were in the last slot, so the shift below overwrites
    // the oldest entry.
    int found = size_ - 1;
    for (int i = 0; i < size_; ++i)
        if (names_[size_t(i)].CompareNoCase(full) == 0) {
            found = i;
            break;
        }
    for (int i = found; i > 0; --i)
        names_[size_t(i)] = names_[size_t(i - 1)];
    names_[0] = full;
}

// Moves the later entries down so that no empty slot lies between filled ones; UpdateMenu stops at
// the first empty slot. Removing index 0 from A, B, C leaves B, C and an empty slot.
void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= size_)
        return;
    for (int i = index; i < size_ - 1; ++i)
        names_[size_t(i)] = names_[size_t(i + 1)];
    names_[size_t(size_ - 1)].Empty();
}

void CRecentFileList::ReadList()
{
    CWinApp* app = AfxGetApp();
    for (int i = 0; i < size_; ++i) {
        CString entry;
        // Profile entries count from one, so slot 0 is stored as "File1" under the format the
        // application passes.
        entry.Format(m_strEntryFormat, i + 1);
        names_[size_t(i)] = app->GetProfileString(m_strSectionName, entry, "");
    }
}

void CRecentFileList::WriteList()
{
    CWinApp* app = AfxGetApp();
    for (int i = 0; i < size_; ++i) {
        CString entry;
        entry.Format(m_strEntryFormat, i + 1);
        // A null value deletes the profile entry, so a removed file does not come back at the next
        // start.
        app->WriteProfileString(m_strSectionName, entry,
                                names_[size_t(i)].IsEmpty() ? nullptr : names_[size_t(i)].GetString());
    }
}

CString CRecentFileList::GetDisplayName(int index) const
{
    CString name = names_[size_t(index)];
    if (name.GetLength() > maxDisplay_) {
        int slash = name.ReverseFind('\\');
        CString file = slash >= 0 ? name.Mid(slash + 1) : name;
        // The 4 is the length of "...\". With a limit of 30,
        // "C:\projects\reports\annual\summary.txt" has 38 characters and a file name of 11, so 15
        // are kept and the result is "C:\projects\rep...\summary.txt", exactly 30 long.
        int keep = maxDisplay_ - file.GetLength() - 4;
        // At least three characters are kept, enough for "C:\", so a long file name can push the
        // result over the limit.
        name = (keep > 3 ? name.Left(keep) : CString(name.Left(3))) + "...\\" + file;
    }
    // A single ampersand would mark a shortcut letter in the menu. Doubling comes after the
    // shortening, so the added characters do not count towards the limit.
    name.Replace("&", "&&");
    return name;
}

void CRecentFileList::UpdateMenu(CCmdUI* ui)
{
    CMenu* menu = ui->m_pMenu;
    if (!menu)
        return;
    // The placeholder's text must be read before the items are deleted, since it is put back
    // whenever the list is empty.
    if (m_strOriginal.IsEmpty())
        menu->GetMenuString(ui->m_nID, m_strOriginal, MF_BYCOMMAND);
    if (m_strOriginal.IsEmpty())
        m_strOriginal = DvLoadText(AFX_IDS_RECENT_FILE);
    // Clears the entries of the previous update, or the placeholder, so that repeated updates do
    // not pile up items.
    for (int i = 0; i < size_; ++i)
        menu->DeleteMenu(m_nStart + UINT(i), MF_BYCOMMAND);
    int count = 0;
    for (int i = 0; i < size_; ++i) {
        if (names_[size_t(i)].IsEmpty())
            break;
        CString text;
        text.Format("&%d %s", i + 1, GetDisplayName(i).GetString());
        menu->InsertMenu(ui->m_nIndex + UINT(i), MF_BYPOSITION | MF_STRING, m_nStart + UINT(i), text);
        ++count;
    }
    if (count == 0) {
        menu->InsertMenu(ui->m_nIndex, MF_BYPOSITION | MF_STRING, m_nStart, m_strOriginal);
        ui->m_nIndexMax = UINT(menu->GetMenuItemCount());
        ui->Enable(FALSE);
        return;
    }
    // The menu walk goes on after the entries just put in.
    ui->m_nIndex += UINT(count - 1);
    // The number of items has changed, and the walk needs the new count as its end.
    ui->m_nIndexMax = UINT(menu->GetMenuItemCount());
    ui->m_bEnableChanged = TRUE;
}
