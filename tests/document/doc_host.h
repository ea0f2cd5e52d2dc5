// What the document tests add to the paint program's test host: a recording tool, pattern
// images and the tool-interface site registered with the host as the application.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "painthost.h"
#include "qdapi.h"
#include "select.h"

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

// A truecolor image whose pixel tells its place: red 2x, green 2y (y from the top), blue 128.
WA* PatternImage(int w, int h, DWORD dpi = WAPackDPI(300, 300));
// The 0x00RRGGBB colour of the pattern at (x, y), y from the top.
uint32_t PatternAt(int x, int y);

// The tool-interface site registered with this host as the application (once per test
// program, with the tool libraries of the program's folder, Qdnamed.dll among them); null
// when the registration failed. The site finds a view's document as the view's CZenborDoc.
SitePrivateData* HostSite();
// The progress text the site and the saving code last set.
std::string HostProgressText();
// From now on every progress step reports that the user cancelled (false: never).
void HostCancelProgress(bool cancel);
