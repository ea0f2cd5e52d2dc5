// The painting tests' MDI host.
#include "paint_host.h"

#include <cstdlib>

#include "helpdlg.h"
#include "qdtmb.h"
#include "qdtest.h"
#include "quend_child_frm.h"

// The option panes' help-aware base, reduced to a plain dialog: the help machinery belongs
// to the program, not to what these tests check.
IMPLEMENT_DYNAMIC(CHelpDialog, CDialog)
BEGIN_MESSAGE_MAP(CHelpDialog, CDialog)
END_MESSAGE_MAP()

namespace {

class CHostApp : public CDocApp {
public:
    CHostApp() : CDocApp("Painting Tests") {}
};

// The framework expects a single application object, built during static initialisation, before
// Start() uses it.
CHostApp theApp;
CPaintHostServices g_services;
CMultiDocTemplate* g_template = nullptr;
CMDIFrameWnd* g_main = nullptr;

void Start()
{
    // Host() and OpenImageWindow() both come through here, so only the first call builds the
    // frame; later tests share it.
    if (g_main)
        return;
    theApp.InitModule(GetModuleHandleA(nullptr), const_cast<LPSTR>(""), SW_SHOWNORMAL);
    // One object serves both interfaces, so a field a test sets through Host() is what either side
    // reads.
    SetShellServices(&g_services);
    SetToolServices(&g_services);
    InitThumbnailLibrary();
    g_template = new CMultiDocTemplate(129, RUNTIME_CLASS(CZenborDoc), RUNTIME_CLASS(CChildFrame),
                                       RUNTIME_CLASS(CZenborView));
    theApp.AddDocTemplate(g_template);
    g_main = new CMDIFrameWnd;
    if (!g_main->LoadFrame(128, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE))
        abort();
    theApp.m_pMainWnd = g_main;
    g_main->SetWindowPos(nullptr, 0, 0, 900, 700, SWP_NOZORDER);
    g_main->ShowWindow(SW_SHOW);
    g_main->UpdateWindow();
    qdtest::PumpUntilIdle();
}

}  // namespace

HWND CPaintHostServices::MainWindow()
{
    return g_main ? g_main->m_hWnd : nullptr;
}

void CPaintHostServices::SetAttribPane(CDialog* newPane, int templateId)
{
    // Only the old pane's window is destroyed, not the object, so a pane must outlive its turn
    // here or be replaced first. Passing null just removes the current one.
    if (pane && pane->m_hWnd)
        pane->DestroyWindow();
    pane = newPane;
    paneTemplate = templateId;
    if (pane && g_main) {
        pane->Create(UINT(templateId), g_main);
        pane->ShowWindow(SW_SHOW);
    }
}

int CPaintHostServices::GetProfileInt(const char* section, const char* key, int defaultValue)
{
    // find() rather than operator[], so reading a missing setting does not add it to the map that
    // tests inspect.
    auto it = profile.find(std::string(section) + "/" + key);
    return it == profile.end() ? defaultValue : it->second;
}

void CPaintHostServices::WriteProfileInt(const char* section, const char* key, int value)
{
    profile[std::string(section) + "/" + key] = value;
}

CPaintHostServices& Host()
{
    Start();
    return g_services;
}

CZenborView* ViewOf(CZenborDoc* doc)
{
    // Takes the first view only; null when the document has none.
    POSITION pos = doc->GetFirstViewPosition();
    return pos ? static_cast<CZenborView*>(doc->GetNextView(pos)) : nullptr;
}

CZenborDoc* OpenImageWindow(WA* image, int cw, int ch)
{
    Start();
    CZenborDoc* doc = static_cast<CZenborDoc*>(g_template->OpenDocumentFile(nullptr));
    if (!doc)
        return nullptr;
    CZenborView* view = ViewOf(doc);
    CFrameWnd* frame = view->GetParentFrame();
    frame->ShowWindow(SW_SHOWNORMAL);
    // SetWindowPos takes the outer size, so the frame changes by the difference between wanted and
    // present client size: a 400 wide frame with a 380 wide view becomes 320 for cw = 300.
    RECT fr, vc;
    ::GetWindowRect(frame->m_hWnd, &fr);
    ::GetClientRect(view->m_hWnd, &vc);
    ::SetWindowPos(frame->m_hWnd, nullptr, 0, 0, (fr.right - fr.left) + cw - vc.right,
                   (fr.bottom - fr.top) + ch - vc.bottom, SWP_NOMOVE | SWP_NOZORDER);
    // Lets the resize settle first, since FitToImage() should meet the final client area.
    qdtest::PumpUntilIdle();
    doc->SetImage(image);
    view->FitToImage();
    view->Invalidate(TRUE);
    qdtest::PumpUntilIdle();
    return doc;
}

void CloseAllWindows()
{
    if (!g_main)
        return;
    // Closes the documents without asking to save modified ones; the main frame stays for the next
    // test.
    theApp.CloseAllDocuments(FALSE);
    qdtest::PumpUntilIdle();
}
