// The document tests' host application and main frame.
#include "doc_host.h"

#include <cstdio>
#include <cstdlib>

#include <windows.h>
#include <commctrl.h>

#include "image_helpers.h"
#include "qdtest.h"
#include "quend_child_frm.h"
#include "site.h"

// ---- host ---------------------------------------------------------------------------

namespace {

class CHostMainFrame : public CMDIFrameWnd {
public:
    CStatusBar m_wndStatusBar;
    int OnCreate(LPCREATESTRUCT cs)
    {
        if (CMDIFrameWnd::OnCreate(cs) == -1)
            return -1;
        static const UINT indicators[] = {ID_SEPARATOR};
        if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 1))
            return -1;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHostMainFrame, CMDIFrameWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

class CHostApp : public CDocApp {
public:
    CHostApp() : CDocApp("Document Tests") {}
};

CHostApp theApp;
CHostServices g_services;
CMultiDocTemplate* g_template = nullptr;
CHostMainFrame* g_main = nullptr;

void Start()
{
    if (g_main)
        return;
    theApp.InitModule(GetModuleHandleA(nullptr), const_cast<LPSTR>(""), SW_SHOWNORMAL);
    SetShellServices(&g_services);
    g_template = new CMultiDocTemplate(129, RUNTIME_CLASS(CZenborDoc), RUNTIME_CLASS(CChildFrame),
                                       RUNTIME_CLASS(CZenborView));
    theApp.AddDocTemplate(g_template);
    g_main = new CHostMainFrame;
    if (!g_main->LoadFrame(128, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE))
        abort();
    theApp.m_pMainWnd = g_main;
    g_main->SetWindowPos(nullptr, 0, 0, 1000, 800, SWP_NOZORDER);
    g_main->ShowWindow(SW_SHOW);
    g_main->UpdateWindow();
    qdtest::PumpUntilIdle();
}

}  // namespace

HWND CHostServices::MainWindow() { return g_main ? g_main->m_hWnd : nullptr; }

void CHostServices::SetStatusText(const char* text)
{
    status = text ? text : "";
    if (g_main)
        g_main->m_wndStatusBar.SetPaneText(0, status.c_str(), TRUE);
}

std::string StatusPaneText()
{
    char text[512] = "";
    if (g_main)
        ::SendMessageA(g_main->m_wndStatusBar.m_hWnd, SB_GETTEXTA, 0, LPARAM(text));
    return text;
}

// ---- the site's host ----------------------------------------------------------------

namespace {

CZenborView* ImageViewOf(HWND wnd)
{
    CWnd* obj = wnd ? CWnd::FromHandlePermanent(wnd) : nullptr;
    return obj && obj->IsKindOf(RUNTIME_CLASS(CZenborView)) ? static_cast<CZenborView*>(obj) : nullptr;
}

class CHostSite : public CSiteHost {
public:
    CHostSite()
    {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        ini_ = std::string(temp) + "qddoc_test_" + std::to_string(GetCurrentProcessId()) + ".ini";
        DeleteFileA(ini_.c_str());
    }
    ~CHostSite() override { DeleteFileA(ini_.c_str()); }

    HINSTANCE Instance() override { return GetModuleHandleA(nullptr); }
    HWND MainWindow() override { return g_services.MainWindow(); }
    HWND ActiveWindow() override { return ::GetActiveWindow(); }
    HWND ActiveImageWindow() override
    {
        CMDIChildWnd* child = g_main ? g_main->MDIGetActive() : nullptr;
        return child ? child->m_hWnd : nullptr;
    }
    std::string AppTitle() override
    {
        CString title;
        title.LoadString(128);
        return title.GetString();
    }
    std::string IniPath() override { return ini_; }
    BOOL IsImageView(HWND window) override { return ImageViewOf(window) != nullptr; }
    CSiteDocument* DocumentOfView(HWND view) override
    {
        CZenborView* v = ImageViewOf(view);
        return v ? v->GetDocument() : nullptr;
    }
    HWND OpenImageDocument(const char*, WA* image) override
    {
        if (!image)
            return nullptr;
        image->AddRef();
        CZenborDoc* doc = OpenImageWindow(image, 200, 200);
        CZenborView* view = doc ? ViewOf(doc) : nullptr;
        return view ? view->m_hWnd : nullptr;
    }
    void* DrawContextOfView(HWND view) override
    {
        CZenborView* v = ImageViewOf(view);
        return v ? v->GetDrawContext() : nullptr;
    }
    int ShowProgress(int position, int) override { return position == -2 ? 1 : 0; }
    void SetProgressText(const char* text) override { progress = text ? text : ""; }
    BOOL ProgressEnabled() override { return TRUE; }
    void SetProgressEnabled(BOOL) override {}
    IOXPROGRESSPROC FileProgress() override { return nullptr; }
    int EdgeHidingDegree() override { return g_services.edge; }
    void SetEdgeHidingDegree(int degree) override { g_services.edge = degree; }

    std::string progress;

private:
    std::string ini_;
};

struct SiteRegistration {
    CHostSite host;
    SiteRecord record;
    bool registered = false;
    SiteRegistration() { registered = InitToolSite(&record, &host) != 0; }
    ~SiteRegistration()
    {
        if (registered)
            FreeToolSite();
    }
};

SiteRegistration& Registration()
{
    static SiteRegistration registration;
    return registration;
}

}  // namespace

SitePrivateData* HostSite()
{
    Start();
    return Registration().registered ? ToolSite() : nullptr;
}

std::string HostProgressText() { return Registration().host.progress; }

CHostServices& Host()
{
    Start();
    return g_services;
}

WA* PatternImage(int w, int h, DWORD dpi)
{
    WA* image = NewImageFromBits(WA_KIND_TRUE, w, h, nullptr);
    image->m_dwDPI = dpi;
    for (int y = 0; y < h; ++y) {
        BYTE* row = image->RowBits(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            row[3 * x] = 128;
            row[3 * x + 1] = BYTE(2 * y);
            row[3 * x + 2] = BYTE(2 * x);
        }
    }
    return image;
}

uint32_t PatternAt(int x, int y) { return uint32_t(BYTE(2 * x)) << 16 | uint32_t(BYTE(2 * y)) << 8 | 128; }

CMultiDocTemplate* HostTemplate()
{
    Start();
    return g_template;
}

CZenborView* ViewOf(CZenborDoc* doc)
{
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
    // Frame size for a view client of cw x ch (the view has no scroll bars yet).
    RECT fr, vc;
    ::GetWindowRect(frame->m_hWnd, &fr);
    ::GetClientRect(view->m_hWnd, &vc);
    ::SetWindowPos(frame->m_hWnd, nullptr, 0, 0, (fr.right - fr.left) + cw - vc.right,
                   (fr.bottom - fr.top) + ch - vc.bottom, SWP_NOMOVE | SWP_NOZORDER);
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
    theApp.CloseAllDocuments(FALSE);
    qdtest::PumpUntilIdle();
}
