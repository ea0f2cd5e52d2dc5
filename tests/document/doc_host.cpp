// The document tests' additions to the test host: the site's host and pattern images.
#include "doc_host.h"

#include <windows.h>

#include "image_helpers.h"
#include "site.h"

// ---- the site's host ----------------------------------------------------------------

namespace {

// Lets the tool-interface site run against the test host: CHostSite answers the site's questions
// from the host's windows, views and settings, and a single registration object ties it to the
// site. HostSite starts that registration on first use, and the progress functions read and set
// the same CHostSite object the site calls. The pattern functions stand apart and give images
// whose pixels can be predicted from their place.
CZenborView* ImageViewOf(HWND wnd)
{
    // FromHandlePermanent finds only windows that already have an MFC object and makes no
    // temporary one, so a foreign handle ends as null.
    CWnd* obj = wnd ? CWnd::FromHandlePermanent(wnd) : nullptr;
    return obj && obj->IsKindOf(RUNTIME_CLASS(CZenborView)) ? static_cast<CZenborView*>(obj) : nullptr;
}

class CHostSite : public CSiteHost {
public:
    CHostSite()
    {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        // The process id keeps test programs that run side by side from sharing settings; a
        // leftover file of the same name is deleted before use.
        ini_ = std::string(temp) + "qddoc_test_" + std::to_string(GetCurrentProcessId()) + ".ini";
        DeleteFileA(ini_.c_str());
    }
    ~CHostSite() override { DeleteFileA(ini_.c_str()); }

    HINSTANCE Instance() override { return GetModuleHandleA(nullptr); }
    HWND MainWindow() override { return Host().MainWindow(); }
    HWND ActiveWindow() override { return ::GetActiveWindow(); }
    HWND ActiveImageWindow() override
    {
        CMDIChildWnd* child = HostFrame()->MDIGetActive();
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
        // The window takes over one reference, so this one is added for it and the caller keeps
        // its own.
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
    // A step reports the user's cancel once a test asked for it.
    int ShowProgress(int position, int) override { return position == -2 ? 1 : position >= 0 && cancel ? 1 : 0; }
    // A null text is kept as an empty string.
    void SetProgressText(const char* text) override { progress = text ? text : ""; }
    BOOL ProgressEnabled() override { return TRUE; }
    void SetProgressEnabled(BOOL) override {}
    IOXPROGRESSPROC FileProgress() override { return nullptr; }
    int EdgeHidingDegree() override { return Host().edge; }
    void SetEdgeHidingDegree(int degree) override { Host().edge = degree; }

    std::string progress;
    bool cancel = false;

private:
    std::string ini_;
};

struct SiteRegistration {
    // Declared before the record and the flag, so the host exists when the constructor registers
    // it. The destructor body unregisters before the members go, so the site never outlives its
    // host.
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
    // Built on the first call and kept until the program ends, so registration is tried once and a
    // failure stays.
    static SiteRegistration registration;
    return registration;
}

}  // namespace

SitePrivateData* HostSite()
{
    // Brings up the test host before the registration, since CHostSite answers through it.
    Host();
    return Registration().registered ? ToolSite() : nullptr;
}

std::string HostProgressText() { return Registration().host.progress; }

void HostCancelProgress(bool cancel) { Registration().host.cancel = cancel; }

WA* PatternImage(int w, int h, DWORD dpi)
{
    WA* image = NewImageFromBits(WA_KIND_TRUE, w, h, nullptr);
    image->m_dwDPI = dpi;
    for (int y = 0; y < h; ++y) {
        // Rows are stored bottom-up, so y = 0, the top, goes to row h - 1. The caller owns the
        // returned image.
        BYTE* row = image->RowBits(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            row[3 * x] = 128;
            row[3 * x + 1] = BYTE(2 * y);
            row[3 * x + 2] = BYTE(2 * x);
        }
    }
    return image;
}

// Red and green wrap at 256, so places 128 apart look alike. (3, 26) gives 0x063480.
uint32_t PatternAt(int x, int y) { return uint32_t(BYTE(2 * x)) << 16 | uint32_t(BYTE(2 * y)) << 8 | 128; }
