// A small MDI host for the document tests: it plays the main frame and the application's
// services (status pane, current tool, ruler setting, the tool-interface site's host)
// until the real ones exist.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "docview.h"
#include "qdapi.h"
#include "select.h"
#include "shell_services.h"
#include "zenbor_doc.h"
#include "zenbor_view.h"

// A tool that records what the view hands it.
class CRecordingTool : public CSelect {
public:
    struct Event {
        std::string what;
        int x, y;
    };
    std::vector<Event> events;
    BOOL outside = FALSE;
    BOOL AllowsOutsidePoints() override { return outside; }
    void OnLButtonDown(UINT, int x, int y, CZenborView*) override { events.push_back({"down", x, y}); }
    void OnLButtonUp(UINT, int x, int y, int*, CZenborView*) override { events.push_back({"up", x, y}); }
    void OnMouseMove(UINT, int x, int y, CZenborView*) override { events.push_back({"move", x, y}); }
    void OnKeyDown(UINT key, UINT, UINT, CZenborView*) override { events.push_back({"key", int(key), 0}); }
};

class CHostServices : public CShellServices {
public:
    BOOL rulers = FALSE;
    int unit = 0;
    int edge = 0;
    CSelect* tool = nullptr;
    std::string status;
    BOOL RulersShown() override { return rulers; }
    int RulerUnit() override { return unit; }
    int EdgeHidingDegree() override { return edge; }
    CSelect* CurrentTool() override { return tool; }
    void SetStatusText(const char* text) override;
    // Colour bar and colour pair.
    HWND colorBar = nullptr;
    COLORREF paint = RGB(0, 0, 0), paper = RGB(255, 255, 255);
    int barKind = 0, barCount = 0, paintIndex = -2, paperIndex = -2;
    HWND ColorBarWindow() override { return colorBar; }
    void GetColors(COLORREF* a, COLORREF* b) override
    {
        *a = paint;
        *b = paper;
    }
    void SetColors(COLORREF a, COLORREF b) override
    {
        paint = a;
        paper = b;
    }
    int BarKind() override { return barKind; }
    void SetBarState(int kind, const PALETTEENTRY*, int count, int pi, int qi) override
    {
        barKind = kind;
        barCount = count;
        paintIndex = pi;
        paperIndex = qi;
    }
    HWND MainWindow() override;
};

CHostServices& Host();
// A truecolor image whose pixel tells its place: red 2x, green 2y (y from the top), blue 128.
WA* PatternImage(int w, int h, DWORD dpi = WAPackDPI(300, 300));
// The 0x00RRGGBB colour of the pattern at (x, y), y from the top.
uint32_t PatternAt(int x, int y);
CMultiDocTemplate* HostTemplate();
// A new document window showing `image` (the document takes the reference), with the
// view's client area cw x ch, fitted as the program fits a new image.
CZenborDoc* OpenImageWindow(WA* image, int cw, int ch);
CZenborView* ViewOf(CZenborDoc* doc);
void CloseAllWindows();
// Pane 0 of the host's status bar as it shows now.
std::string StatusPaneText();

// The tool-interface site registered with this host as the application (once per test
// program, with the tool libraries of the program's folder, Qdnamed.dll among them); null
// when the registration failed. The site finds a view's document as the view's CZenborDoc.
SitePrivateData* HostSite();
// The progress text the site and the saving code last set.
std::string HostProgressText();
