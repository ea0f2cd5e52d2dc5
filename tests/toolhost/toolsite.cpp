// The test host's site: the nine callback suites, image views and the progress box.
#include "toolsite.h"

#include <stdio.h>

#include <algorithm>

namespace toolhost {

struct ToolSite::View {
    HWND wnd;
    WA* image;
    QNFRG selection;
    int userData;
    int paints;
};

namespace {

ToolSite* g_current;
const char kViewClass[] = "QdToolHostView";
const char kProgressClass[] = "QdToolHostProgress";
const char kMainClass[] = "QdToolHostMain";
const char kAppTitle[] = "Tool host";

void DeleteSelection(QNFRG fragment)
{
    if (fragment)
        DeleteFragment(fragment);
}

ToolSite* Site(SitePrivateData* site)
{
    return g_current && g_current->site() == site ? g_current : nullptr;
}

ToolSite::View* ViewOf(SitePrivateData* site, HWND wnd)
{
    ToolSite* s = Site(site);
    return s ? s->FindView(wnd) : nullptr;
}

// Entries without a service: they take their arguments and give a fixed value.
template <LONG_PTR R, class... A>
LONG_PTR WINAPI Fixed(SitePrivateData*, A...) { return R; }
using V = LONG_PTR;

template <class F>
QNSiteCallback CB(F f) { return reinterpret_cast<QNSiteCallback>(f); }

// ---- suite 1: application
int WINAPI HostGetAppName(SitePrivateData*, char* buffer, int size)
{
    if (size < 1 || !buffer)
        return 0;
    lstrcpynA(buffer, kAppTitle, size);
    return int(strlen(buffer)) + 1;
}
HINSTANCE WINAPI HostGetInstance(SitePrivateData*) { return GetModuleHandleA(nullptr); }
HWND WINAPI HostGetMainWindow(SitePrivateData* site)
{
    ToolSite* s = Site(site);
    return s ? s->mainWindow() : nullptr;
}
HWND WINAPI HostGetActiveWindow(SitePrivateData* site)
{
    HWND active = GetActiveWindow();
    return active ? active : HostGetMainWindow(site);
}
HWND WINAPI HostGetActiveImageWindow(SitePrivateData* site)
{
    ToolSite* s = Site(site);
    HWND focus = GetFocus();
    return s && s->FindView(focus) ? focus : nullptr;
}
BOOL WINAPI HostIsViewWindow(SitePrivateData* site, HWND wnd) { return ViewOf(site, wnd) != nullptr; }
int WINAPI HostEmptyText(SitePrivateData*, char* buffer, V)
{
    if (buffer)
        buffer[0] = 0;
    return 1;
}

// ---- suite 5: image windows
HWND WINAPI HostOpenImageWindow(SitePrivateData* site, WA* image, const char*, V, V, V)
{
    ToolSite* s = Site(site);
    return s && image ? s->OpenView(image) : nullptr;
}
int WINAPI HostUpdateWindow(SitePrivateData* site, HWND wnd, V)
{
    if (!ViewOf(site, wnd))
        return 0;
    InvalidateRect(wnd, nullptr, FALSE);
    UpdateWindow(wnd);
    return 1;
}
int WINAPI HostIsView(SitePrivateData* site, HWND wnd) { return ViewOf(site, wnd) ? 1 : 0; }
int WINAPI HostUpdateWindow1(SitePrivateData* site, HWND wnd)
{
    if (!ViewOf(site, wnd))
        return 0;
    InvalidateRect(wnd, nullptr, FALSE);
    return UpdateWindow(wnd);
}
void* WINAPI HostGetDrawContext(SitePrivateData*, HWND) { return nullptr; }
int WINAPI HostWindowTest(SitePrivateData*, HWND, V) { return 0; }
QNFRG WINAPI HostGetSelection(SitePrivateData* site, HWND wnd, V, V)
{
    ToolSite::View* v = ViewOf(site, wnd);
    return v ? v->selection : nullptr;
}
void WINAPI HostSetSelection(SitePrivateData* site, HWND wnd, QNFRG fragment, V)
{
    if (ToolSite* s = Site(site))
        if (s->FindView(wnd))
            s->SetSelection(wnd, fragment);
}
void WINAPI HostDeleteSelection(SitePrivateData* site, HWND wnd, V, V)
{
    if (ToolSite* s = Site(site))
        if (s->FindView(wnd))
            s->SetSelection(wnd, nullptr);
}
int WINAPI HostInvalidateRect(SitePrivateData*, HWND wnd, const RECT* rect) { return InvalidateRect(wnd, rect, FALSE); }
int WINAPI HostInvalidateRgn(SitePrivateData*, HWND wnd, HRGN rgn) { return InvalidateRgn(wnd, rgn, FALSE); }

// ---- suite 6: documents (a view is its own document here)
void* WINAPI HostGetDocument(SitePrivateData* site, HWND wnd) { return ViewOf(site, wnd); }
WA* WINAPI HostGetDocImage(SitePrivateData* site, void* doc, int which)
{
    ToolSite* s = Site(site);
    ToolSite::View* v = static_cast<ToolSite::View*>(doc);
    if (!s || !v || s->FindView(v->wnd) != v)
        return nullptr;
    return which == 0 ? v->image : nullptr;
}
int WINAPI HostGetDocUserData(SitePrivateData*, void* doc) { return doc ? static_cast<ToolSite::View*>(doc)->userData : 0; }
int WINAPI HostPushUndo(SitePrivateData*, void*, WA*, int mode) { return mode == 0 || mode == 1 ? 0 : mode - 1; }
void WINAPI HostSetDocUserData(SitePrivateData*, void* doc, int value)
{
    if (doc)
        static_cast<ToolSite::View*>(doc)->userData = value;
}
int WINAPI HostUndo(SitePrivateData*, void*) { return 1; }
int WINAPI HostGetDocPathName(SitePrivateData*, void*, char* buffer, V)
{
    if (buffer)
        buffer[0] = 0;
    return 0;
}

// ---- suite 7: messages
int WINAPI HostMessageBox(SitePrivateData*, HWND owner, const char* text, const char* caption, V, V)
{
    return MessageBoxA(owner, text, caption, MB_OK);
}
void WINAPI HostClearTwo(SitePrivateData*, int* first, int* second)
{
    if (first)
        *first = 0;
    if (second)
        *second = 0;
}

// ---- suite 9: progress and settings
int WINAPI HostProgressStart(SitePrivateData* site, const char* text)
{
    ToolSite* s = Site(site);
    if (!s)
        return 0;
    s->progressText = text ? text : "";
    s->ShowProgress(-1, 100);
    return 1;
}
int WINAPI HostProgressStep(SitePrivateData* site, V, int position, int total)
{
    ToolSite* s = Site(site);
    return s && s->ShowProgress(position, total) ? 1 : 0;
}
int WINAPI HostProgressEnd(SitePrivateData* site, V)
{
    ToolSite* s = Site(site);
    return s ? s->ShowProgress(-2, 100) : 0;
}
int WINAPI HostGetProfileInt(SitePrivateData* site, const char* section, const char* key, int def)
{
    ToolSite* s = Site(site);
    return s ? int(GetPrivateProfileIntA(section, key, def, s->iniPath().c_str())) : def;
}
int WINAPI HostGetProfileString(SitePrivateData* site, const char* section, const char* key, const char* def,
                                char* buffer, int size)
{
    ToolSite* s = Site(site);
    return s ? int(GetPrivateProfileStringA(section, key, def, buffer, DWORD(size), s->iniPath().c_str())) : 0;
}
int WINAPI HostWriteProfileInt(SitePrivateData* site, const char* section, const char* key, int value)
{
    ToolSite* s = Site(site);
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    return s ? WritePrivateProfileStringA(section, key, text, s->iniPath().c_str()) : 0;
}
int WINAPI HostWriteProfileString(SitePrivateData* site, const char* section, const char* key, const char* text)
{
    ToolSite* s = Site(site);
    return s ? WritePrivateProfileStringA(section, key, text, s->iniPath().c_str()) : 0;
}

const QNSiteCallback kSuite1[] = {
    CB(HostGetAppName), CB(HostGetInstance), CB(HostGetMainWindow), CB(HostGetActiveWindow),
    CB(Fixed<0>), CB(HostGetActiveImageWindow), CB(HostIsViewWindow), CB(Fixed<1>),
    CB(HostEmptyText), CB(Fixed<0, V, V>),
};
const QNSiteCallback kSuite2[] = {
    CB(Fixed<0, V, V, V>), CB(Fixed<0>), CB(Fixed<0, V, V>), CB(Fixed<0>),
    CB(Fixed<0, V>), CB(Fixed<0, V, V, V, V>), CB(Fixed<0, V>), CB(Fixed<0, V>),
    CB(Fixed<0, V, V, V>), CB(Fixed<0, V, V, V>), CB(Fixed<0>), CB(Fixed<0, V, V>),
    CB(Fixed<0>), CB(Fixed<0>), CB(Fixed<0>), CB(Fixed<0x00FFFFFF, V, V, V>),
};
const QNSiteCallback kSuite3[] = {
    CB(Fixed<0, V>), CB(Fixed<0, V, V, V>), CB(Fixed<0, V>), CB(Fixed<0, V>),
    CB(Fixed<0, V, V>), CB(Fixed<0, V, V, V>), CB(Fixed<-1, V>), CB(Fixed<0, V>),
    CB(Fixed<0, V>), CB(Fixed<0, V>), CB(Fixed<0, V, V>), CB(Fixed<0, V>),
    CB(Fixed<0, V, V, V>), CB(Fixed<0, V>), CB(Fixed<0, V>), CB(Fixed<0, V>),
    CB(Fixed<0, V>), CB(Fixed<0, V, V>), CB(Fixed<0, V, V>), CB(Fixed<0, V, V, V>),
    CB(Fixed<0, V, V, V>), CB(Fixed<0, V, V, V, V>), CB(Fixed<0, V, V>), CB(Fixed<0, V, V, V>),
    CB(Fixed<0, V>), CB(Fixed<0, V>), CB(Fixed<0, V>), CB(Fixed<0>),
};
const QNSiteCallback kSuite4[] = {
    CB(Fixed<0, V, V, V>), CB(Fixed<0, V, V>), CB(Fixed<0, V, V>), CB(Fixed<0, V>), CB(Fixed<0>),
};
const QNSiteCallback kSuite5[] = {
    CB(HostOpenImageWindow), CB(HostUpdateWindow), CB(HostIsView), CB(HostUpdateWindow1),
    CB(HostGetDrawContext), CB(HostWindowTest), CB(HostGetSelection), CB(HostSetSelection),
    CB(HostDeleteSelection), CB(HostInvalidateRect), CB(HostInvalidateRgn), CB(Fixed<0, V, V, V>),
    CB(Fixed<0>),
};
const QNSiteCallback kSuite6[] = {
    CB(HostGetDocument), CB(Fixed<1, V>), CB(Fixed<0, V>), CB(HostGetDocImage),
    CB(HostGetDocUserData), CB(HostPushUndo), CB(HostSetDocUserData), CB(Fixed<1, V>),
    CB(HostUndo), CB(Fixed<0, V>), CB(Fixed<0, V, V, V>), CB(HostGetDocPathName),
    CB(Fixed<0, V>), CB(Fixed<0, V, V>),
};
const QNSiteCallback kSuite7[] = {CB(HostMessageBox), CB(HostClearTwo)};
const QNSiteCallback kSuite8[] = {CB(Fixed<0>), CB(Fixed<0>), CB(Fixed<0>)};
const QNSiteCallback kSuite9[] = {
    CB(HostProgressStart), CB(HostProgressStep), CB(HostProgressEnd), CB(Fixed<0, V>),
    CB(HostGetProfileInt), CB(HostGetProfileString), CB(HostWriteProfileInt), CB(HostWriteProfileString),
};

template <size_t N>
QNSiteSuite Suite(const QNSiteCallback (&table)[N]) { return QNSiteSuite{table, 1, WORD(N)}; }

// ---- windows
void PaintView(HWND wnd, WA* image)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(wnd, &ps);
    if (image && image->m_nKind == WA_KIND_TRUE) {
        // The image's rows are bottom-up like a DIB's; only the stride may differ.
        int w = image->m_nWidth, h = image->m_nHeight;
        int stride = (w * 3 + 3) & ~3;
        std::vector<BYTE> bits(size_t(stride) * h);
        for (int y = 0; y < h; ++y)
            memcpy(&bits[size_t(y) * stride], image->RowBits(y), size_t(w) * 3);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 24;
        SetDIBitsToDevice(dc, 0, 0, DWORD(w), DWORD(h), 0, 0, 0, UINT(h), bits.data(), &bi, DIB_RGB_COLORS);
    }
    EndPaint(wnd, &ps);
}

LRESULT CALLBACK ViewProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        if (message == WM_PAINT) {
            ToolSite::View* v = g_current ? g_current->FindView(wnd) : nullptr;
            if (v)
                ++v->paints;
            PaintView(wnd, v ? v->image : nullptr);
            return 0;
        }
    } catch (...) {
        return 0;
    }
    return DefWindowProcA(wnd, message, wParam, lParam);
}

LRESULT CALLBACK MainProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        if (message == WM_COMMAND && g_current && g_current->onCommand) {
            g_current->onCommand(wParam, lParam);
            return 0;
        }
        if (message == WM_CLOSE) {
            PostQuitMessage(0);
            return 0;
        }
    } catch (...) {
        return 0;
    }
    return DefWindowProcA(wnd, message, wParam, lParam);
}

void RegisterClasses()
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = ViewProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kViewClass;
    RegisterClassA(&wc);
    wc.lpfnWndProc = MainProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kMainClass;
    RegisterClassA(&wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kProgressClass;
    RegisterClassA(&wc);
}

}  // namespace

bool CheckEscapeKey()
{
    bool escape = false;
    MSG msg;
    for (int i = 0; i < 17 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
        if (msg.message == WM_KEYUP && msg.wParam == VK_ESCAPE)
            escape = true;
    return escape;
}

ToolSite::ToolSite(const std::string& iniPath) : record_(), ini_(iniPath)
{
    g_current = this;
    RegisterClasses();
    main_ = CreateWindowA(kMainClass, kAppTitle, WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                          GetModuleHandleA(nullptr), nullptr);
    record_.version = 1;
    suites_[0] = Suite(kSuite1);
    suite2_ = QNSiteSuiteEx{kSuite2, 1, WORD(sizeof kSuite2 / sizeof kSuite2[0]), 0};
    suite3_ = QNSiteSuiteEx{kSuite3, 1, WORD(sizeof kSuite3 / sizeof kSuite3[0]), 0};
    suites_[3] = Suite(kSuite4);
    suites_[4] = Suite(kSuite5);
    suites_[5] = Suite(kSuite6);
    suites_[6] = Suite(kSuite7);
    suites_[7] = Suite(kSuite8);
    suites_[8] = Suite(kSuite9);
    for (int i = 0; i < QN_SITE_SUITES; ++i)
        record_.suites[i] = &suites_[i];
    record_.suites[1] = reinterpret_cast<const QNSiteSuite*>(&suite2_);
    record_.suites[2] = reinterpret_cast<const QNSiteSuite*>(&suite3_);
}

ToolSite::~ToolSite()
{
    if (registered_)
        QNFreeSitePrivateData(&record_);
    while (!views_.empty())
        CloseView(views_.back()->wnd);
    ShowProgress(-2, 100);
    if (main_)
        DestroyWindow(main_);
    if (g_current == this)
        g_current = nullptr;
}

ToolSite* ToolSite::Current() { return g_current; }

int ToolSite::Init()
{
    int r = QNInitSitePrivateData(&record_);
    registered_ = r != 0;
    return r;
}

HWND ToolSite::OpenView(WA* image)
{
    HWND wnd = CreateWindowA(kViewClass, "", WS_CHILD | WS_VISIBLE, 0, 0, image->m_nWidth, image->m_nHeight,
                             main_, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!wnd)
        return nullptr;
    image->AddRef();
    views_.push_back(new View{wnd, image, nullptr, 0, 0});
    return wnd;
}

void ToolSite::CloseView(HWND view)
{
    View* v = FindView(view);
    if (!v)
        return;
    views_.erase(std::find(views_.begin(), views_.end(), v));
    DeleteSelection(v->selection);
    v->image->Release();
    DestroyWindow(v->wnd);
    delete v;
}

ToolSite::View* ToolSite::FindView(HWND wnd) const
{
    for (View* v : views_)
        if (v->wnd == wnd && wnd)
            return v;
    return nullptr;
}

WA* ToolSite::ImageOf(HWND view) const
{
    View* v = FindView(view);
    return v ? v->image : nullptr;
}

int ToolSite::PaintsOf(HWND view) const
{
    View* v = FindView(view);
    return v ? v->paints : 0;
}

QNFRG ToolSite::SelectionOf(HWND view) const
{
    View* v = FindView(view);
    return v ? v->selection : nullptr;
}

void ToolSite::SetSelection(HWND view, QNFRG fragment)
{
    View* v = FindView(view);
    if (!v) {
        DeleteSelection(fragment);
        return;
    }
    if (v->selection != fragment)
        DeleteSelection(v->selection);
    v->selection = fragment;
}

bool ToolSite::ShowProgress(int position, int total)
{
    if (position == -1) {
        ++progressOpened;
        if (progressEnabled && !progress_)
            progress_ = CreateWindowA(kProgressClass, progressText.c_str(), WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                      100, 100, 300, 80, main_, nullptr, GetModuleHandleA(nullptr), nullptr);
        return false;
    }
    if (position == -2) {
        if (progress_)
            DestroyWindow(progress_);
        progress_ = nullptr;
        return true;
    }
    ++progressSteps;
    if (progress_ && total > 0) {
        char title[300];
        snprintf(title, sizeof title, "%s %d%%", progressText.c_str(), int(position * 100LL / total));
        SetWindowTextA(progress_, title);
    }
    return CheckEscapeKey();
}

}  // namespace toolhost
