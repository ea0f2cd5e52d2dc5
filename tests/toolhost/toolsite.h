// The test host's site: plays the paint program's side of the tool interface. It fills a
// SitePrivateData with the nine callback suites, keeps image views (windows that show a
// WA and hold a selection), answers profile requests from an INI file and shows a progress
// box that Esc cancels. Tests of the tool interface and of the tool libraries run tools
// through it before the paint program can.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "qdapi.h"

namespace toolhost {

class ToolSite {
public:
    // iniPath: the settings file the profile callbacks use.
    explicit ToolSite(const std::string& iniPath);
    ~ToolSite();
    ToolSite(const ToolSite&) = delete;
    ToolSite& operator=(const ToolSite&) = delete;

    // Registers the site with the interface (QNInitSitePrivateData); its result.
    int Init();
    SitePrivateData* site() { return &record_; }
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
    // Shows progress as the paint program does: -1 opens, -2 closes, else position of
    // total; true when the user released Esc.
    bool ShowProgress(int position, int total);
    const std::string& iniPath() const { return ini_; }

private:
    SitePrivateData record_;
    QNSiteSuite suites_[QN_SITE_SUITES];
    QNSiteSuiteEx suite2_, suite3_;
    std::string ini_;
    HWND main_ = nullptr;
    HWND progress_ = nullptr;
    std::vector<View*> views_;
    bool registered_ = false;
};

// Reads up to 17 pending messages off the queue without dispatching them; true when one
// is the release of Esc.
bool CheckEscapeKey();

}  // namespace toolhost
