// The test host's site: the paint program's own tool-interface site (its record, its nine
// callback suites, the profile callbacks) with this host as its application. The host
// keeps image views (windows that show a WA and hold a selection; each is its own
// document), answers profile requests from an INI file and shows a progress box that Esc
// cancels. Tests of the tool interface and of the tool libraries run tools through it
// without the paint program's windows.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "qdapi.h"
#include "site.h"

namespace toolhost {

class ToolSite : public CSiteHost {
public:
    // iniPath: the settings file the profile callbacks use.
    explicit ToolSite(const std::string& iniPath);
    ~ToolSite() override;
    ToolSite(const ToolSite&) = delete;
    ToolSite& operator=(const ToolSite&) = delete;

    // Registers the site with the interface (QNInitSitePrivateData); its result.
    int Init();
    SitePrivateData* site() { return &record_.data; }
    HWND mainWindow() const { return main_; }

    // An image view, a child of the main window, holding its own reference on the image.
    HWND OpenView(WA* image);
    void CloseView(HWND view);
    WA* ImageOf(HWND view) const;              // no reference
    QNFRG SelectionOf(HWND view) const;        // still the view's
    int PaintsOf(HWND view) const;             // WM_PAINT messages the view handled
    void SetSelection(HWND view, QNFRG fragment);  // the view takes it over

    // WM_COMMAND of the main window (a program built on the site puts its buttons there).
    std::function<void(WPARAM, LPARAM)> onCommand;

    // Progress seen through the suite: opens, steps and the last text shown.
    bool progressEnabled = true;
    int progressOpened = 0;
    int progressSteps = 0;
    std::string progressText;

    // Callbacks' access to the one site of the process.
    static ToolSite* Current();
    struct View;
    View* FindView(HWND wnd) const;
    const std::string& iniPath() const { return ini_; }

    // ---- the site's host
    HINSTANCE Instance() override { return GetModuleHandleA(nullptr); }
    HWND MainWindow() override { return main_; }
    HWND ActiveWindow() override { return GetActiveWindow(); }
    // The view that has the focus.
    HWND ActiveImageWindow() override;
    std::string AppTitle() override;
    std::string IniPath() override { return ini_; }
    BOOL IsImageView(HWND window) override { return FindView(window) != nullptr; }
    CSiteDocument* DocumentOfView(HWND view) override;
    HWND OpenImageDocument(const char* path, WA* image) override;
    void* DrawContextOfView(HWND view) override { return drawContextOf ? drawContextOf(view) : nullptr; }
    // A test that gives views draw contexts answers for them here, and paints a view itself
    // when paintView returns true.
    std::function<void*(HWND)> drawContextOf;
    std::function<bool(HWND, HDC)> paintView;
    // Shows progress as the paint program does: -1 opens, -2 closes, else position of
    // total; nonzero from a step when the user released Esc.
    int ShowProgress(int position, int total) override;
    void SetProgressText(const char* text) override { progressText = text ? text : ""; }
    BOOL ProgressEnabled() override { return progressEnabled; }
    void SetProgressEnabled(BOOL enabled) override { progressEnabled = enabled != FALSE; }
    IOXPROGRESSPROC FileProgress() override { return nullptr; }
    int EdgeHidingDegree() override { return edge_; }
    void SetEdgeHidingDegree(int degree) override { edge_ = degree; }

private:
    SiteRecord record_;
    std::string ini_;
    int edge_ = 0;
    HWND main_ = nullptr;
    HWND progress_ = nullptr;
    std::vector<View*> views_;
    bool registered_ = false;
};

}  // namespace toolhost
