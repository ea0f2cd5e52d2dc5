// A small MDI host for the painting tests: it plays the main frame and the application's
// services (colours, pen pressure, settings, current tool) until the real ones exist.
#pragma once

#include <map>
#include <string>

#include "docview.h"
#include "shell_services.h"
#include "tool_services.h"
#include "zenbor_doc.h"
#include "zenbor_view.h"

class CPaintHostServices : public CShellServices, public CToolServices {
public:
    COLORREF paint = RGB(0, 0, 0);
    COLORREF paperColour = RGB(255, 255, 255);
    int paintIndex = -1;
    int pressure = 255;
    int level = 2;
    int edge = 0;
    std::map<std::string, int> profile;   // "SECTION/KEY" -> value
    std::map<int, BOOL> buttons;          // command -> checked

    // Shell side.
    int EdgeHidingDegree() override { return edge; }
    HWND MainWindow() override;
    void GetColors(COLORREF* p, COLORREF* q) override
    {
        *p = paint;
        *q = paperColour;
    }
    // Tool side.
    void GetColorIndexes(int* p, int* q) override
    {
        *p = paintIndex;
        *q = -1;
    }
    int GetPenPressure() override { return pressure; }
    int InterfaceLevel() override { return level; }
    int GetProfileInt(const char* section, const char* key, int defaultValue) override;
    void WriteProfileInt(const char* section, const char* key, int value) override;
    void CheckBrushBarButton(int command, BOOL checked) override { buttons[command] = checked; }
    // Plays the attribute bar: the pane becomes a child window of the main frame.
    void SetAttribPane(CDialog* pane, int templateId) override;
    CDialog* pane = nullptr;
    int paneTemplate = 0;
};

CPaintHostServices& Host();
// A new document window showing `image` (the document takes the reference), with the
// view's client area cw x ch, fitted as the program fits a new image.
CZenborDoc* OpenImageWindow(WA* image, int cw, int ch);
CZenborView* ViewOf(CZenborDoc* doc);
void CloseAllWindows();
