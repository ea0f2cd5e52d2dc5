// The paint program's window tests' host application and main frame.
#include "painthost.h"

#include <cstdlib>
#include <cstring>

#include <windows.h>
#include <commctrl.h>

#include "image_helpers.h"
#include "qdtest.h"
#include "tool_my.h"
#include "qdtmb.h"
#include "quend_child_frm.h"

namespace {

// Runs a real MDI application inside the test program so that window code can be tried against
// live frames, documents and views. The accessors for the services, frame and template, and the
// opening of an image window, start it on first use; later calls find the same frame and services.
// One services object stands behind the document, view, command and tool interfaces, so a value
// set through one is seen by the others. The drawing and closing helpers pump messages until idle
// before returning, so a test can check the result at once.
class CHostMainFrame : public CMDIFrameWnd {
public:
    CStatusBar m_wndStatusBar;
    int OnCreate(LPCREATESTRUCT cs)
    {
        if (CMDIFrameWnd::OnCreate(cs) == -1)
            return -1;
        // The one separator pane is pane 0, which SetStatusText writes and StatusPaneText reads
        // back.
        static const UINT indicators[] = {ID_SEPARATOR};
        if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 1))
            return -1;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

// OnCreate is reached through this entry, not by virtual dispatch; without it the frame would come
// up with no status bar.
BEGIN_MESSAGE_MAP(CHostMainFrame, CMDIFrameWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

// Named at start from the test program's title string, so its message boxes carry it.
class CHostApp : public CDocApp {
public:
    CHostApp() : CDocApp(nullptr) {}
};

CHostApp theApp;
CHostServices g_services;
CMultiDocTemplate* g_template = nullptr;
CHostMainFrame* g_main = nullptr;

void Start()
{
    // g_main doubles as the started flag. It is set before LoadFrame, so a call that comes back
    // here while the frame is being created returns at once instead of building a second one.
    if (g_main)
        return;
    HINSTANCE module = GetModuleHandleA(nullptr);
    char title[128] = "";
    LoadStringA(module, 128, title, sizeof title);
    // The name must outlive this function, so the local buffer is copied to the heap.
    if (!theApp.m_pszAppName)
        theApp.m_pszAppName = _strdup(title);
    theApp.InitModule(module, const_cast<LPSTR>(""), SW_SHOWNORMAL);
    // The services are registered before the template and frame exist, so code that runs during
    // window creation already finds them.
    SetDocServices(&g_services);
    SetViewServices(&g_services);
    SetCommandServices(&g_services);
    SetToolServices(&g_services);
    InitThumbnailLibrary();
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

// Returns 1 to go on and 0 to cancel. With cancelAt 50, the positions 40, 50, 50 answer 1, 0, 1,
// because the match resets cancelAt; all three are recorded.
int CHostServices::ToolProgress(int position, int /*total*/)
{
    progress.push_back(position);
    if (position == cancelAt) {
        cancelAt = -1000;
        return 0;
    }
    return 1;
}

void CHostServices::SetStatusText(const char* text)
{
    status = text ? text : "";
    if (g_main)
        g_main->m_wndStatusBar.SetPaneText(0, status.c_str(), TRUE);
}

int CHostServices::GetProfileInt(const char* section, const char* key, int defaultValue)
{
    auto it = profile.find(std::string(section) + "/" + key);
    return it == profile.end() ? defaultValue : it->second;
}

void CHostServices::WriteProfileInt(const char* section, const char* key, int value)
{
    profile[std::string(section) + "/" + key] = value;
}

// Copies at most size - 1 characters and ends them with a zero: "abcdef" with size 4 gives "abc".
// Text and integer settings live in separate maps, so a value written as an integer is not found
// here.
void CHostServices::GetProfileString(const char* section, const char* key, const char* defaultValue, char* out,
                                     int size)
{
    auto it = profileText.find(std::string(section) + "/" + key);
    lstrcpynA(out, it == profileText.end() ? (defaultValue ? defaultValue : "") : it->second.c_str(), size);
}

void CHostServices::WriteProfileString(const char* section, const char* key, const char* value)
{
    profileText[std::string(section) + "/" + key] = value ? value : "";
}

// Destroys the window of the previous pane but does not delete its object. A null pane just clears
// the bar, and before the host has started the pane is only remembered, without a window.
void CHostServices::SetAttribPane(CDialog* newPane, int templateId)
{
    if (pane && pane->m_hWnd)
        pane->DestroyWindow();
    pane = newPane;
    paneTemplate = templateId;
    if (pane && g_main) {
        pane->Create(UINT(templateId), g_main);
        pane->ShowWindow(SW_SHOW);
    }
}

CHostServices& Host()
{
    Start();
    return g_services;
}

CMDIFrameWnd* HostFrame()
{
    Start();
    return g_main;
}

CMultiDocTemplate* HostTemplate()
{
    Start();
    return g_template;
}

// Asks the control itself rather than the stored status string, so text put there by other code is
// seen too. Gives an empty string when the host is not running and does not start it.
std::string StatusPaneText()
{
    char text[512] = "";
    if (g_main)
        ::SendMessageA(g_main->m_wndStatusBar.m_hWnd, SB_GETTEXTA, 0, LPARAM(text));
    return text;
}

CZenborView* ViewOf(CZenborDoc* doc)
{
    POSITION pos = doc->GetFirstViewPosition();
    return pos ? static_cast<CZenborView*>(doc->GetNextView(pos)) : nullptr;
}

// The frame grows by the difference between the wanted and the present client size: a frame 200
// wide with a client of 180 and cw 300 becomes 200 + 300 - 180 = 320 wide.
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
    // The image goes in only after the resize has been carried out, so FitToImage works with the
    // final client area.
    doc->SetImage(image);
    view->FitToImage();
    view->Invalidate(TRUE);
    qdtest::PumpUntilIdle();
    return doc;
}

CZenborView* CHostServices::ActiveView()
{
    CMDIFrameWnd* frame = HostFrame();
    CMDIChildWnd* child = frame ? frame->MDIGetActive() : nullptr;
    CView* view = child ? child->GetActiveView() : nullptr;
    // The class check guards the cast: an active child may hold another kind of view, which counts
    // as none.
    return view && view->IsKindOf(RUNTIME_CLASS(CZenborView)) ? static_cast<CZenborView*>(view) : nullptr;
}

// Takes over the selection whatever the outcome: it is deleted on failure and handed to the
// document on success.
BOOL CHostServices::OpenImageWithSelection(WA* image, LPFRG selection)
{
    if (!image) {
        if (selection)
            DeleteFragment(selection);
        return FALSE;
    }
    RECT client = {0, 0, 300, 300};
    // The document takes one reference, so this one is added for it and the caller keeps its own.
    image->AddRef();
    CZenborDoc* doc = OpenImageWindow(image, client.right, client.bottom);
    if (!doc) {
        if (selection)
            DeleteFragment(selection);
        return FALSE;
    }
    ++opened;
    if (selection)
        doc->SetSelection(selection);
    if (CZenborView* view = ViewOf(doc))
        view->RestartOutline();
    return TRUE;
}

void CloseAllWindows()
{
    if (!g_main)
        return;
    theApp.CloseAllDocuments(FALSE);
    qdtest::PumpUntilIdle();
}

void SaveShot(HWND window, const char* name)
{
    if (!window || ::GetFileAttributesA("Z:\\tmp\\painting-shots") == INVALID_FILE_ATTRIBUTES)
        return;
    qdtest::PumpUntilIdle();
    RECT r;
    ::GetWindowRect(window, &r);
    HDC screen = ::GetDC(nullptr);
    // Copied from the screen, so windows lying over this one appear in the picture.
    const qdtest::Pixels px = qdtest::CaptureDC(screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
    ::ReleaseDC(nullptr, screen);
    if (!px.empty())
        qdtest::SaveBmp(px, std::string("Z:\\tmp\\painting-shots\\") + name);
}

WA* FilledTrueImage(int w, int h, BYTE value)
{
    WA* image = NewImageFromBits(WA_KIND_TRUE, w, h, nullptr);
    // Fills whole rows, padding included. A failed allocation skips the loop and returns null.
    for (int y = 0; image && y < h; ++y)
        memset(image->RowBits(y), value, size_t(image->m_nBytesPerRow));
    return image;
}

COLORREF TruePixel(WA* image, int x, int y)
{
    // Three bytes a pixel in the order blue, green, red: for x = 2 they are bytes 6, 7 and 8, with
    // red in byte 8.
    const BYTE* p = image->RowBits(y) + x * 3;
    return RGB(p[2], p[1], p[0]);
}

POINT ViewPointOf(CZenborView* view, int x, int y)
{
    POINT v;
    ImagePointToView(POINT{x, y}, &v, view);
    return v;
}

void StrokeInView(CZenborView* view, const std::vector<POINT>& imagePoints)
{
    if (imagePoints.empty())
        return;
    std::vector<POINT> path;
    // The first point is where the button goes down, so the path starts at the second. All points
    // are converted before the drag begins, so a view that scrolls during it does not shift the
    // later ones.
    for (size_t i = 1; i < imagePoints.size(); ++i)
        path.push_back(ViewPointOf(view, imagePoints[i].x, imagePoints[i].y));
    qdtest::Drag(view->m_hWnd, ViewPointOf(view, imagePoints[0].x, imagePoints[0].y), path);
    qdtest::PumpUntilIdle();
}
