// A small MDI host for the paint program's window tests: it plays the main frame (with a
// status pane) and the application's services (settings, colours, current tool, pen
// pressure, attribute bar) for the document, the view, the commands and the tools; the
// tools' services of a view and its document are the view library's own. The test
// program's resources give the frame's menu and title (128) and the image window's menu
// and strings (129).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "command_services.h"
#include "doc_services.h"
#include "docview.h"
#include "view_services.h"
#include "view_tool_services.h"
#include "zenbor_doc.h"
#include "zenbor_view.h"

class CHostServices : public CViewToolServices, public CViewServices, public CDocServices, public CCommandServices {
public:
    // Settings and the current tool.
    BOOL rulers = FALSE;
    int unit = 0;
    int edge = 0;
    int pressure = 255;
    int level = 2;
    CSelect* tool = nullptr;
    std::map<std::string, int> profile;   // "SECTION/KEY" -> value
    std::map<std::string, std::string> profileText;   // "SECTION/KEY" -> text
    std::map<int, BOOL> buttons;          // "Brush Bar" command -> checked
    std::string status;
    // Colour pair, its palette indexes and the colour bar's state.
    COLORREF paint = RGB(0, 0, 0), paper = RGB(255, 255, 255);
    int paintIndex = -1, paperIndex = -1;
    HWND colorBar = nullptr;
    int barKind = 0, barCount = 0;
    // The attribute bar's pane (a child window of the main frame) and its template.
    CDialog* pane = nullptr;
    int paneTemplate = 0;

    // Every side.
    int EdgeHidingDegree() override { return edge; }
    HWND MainWindow() override;
    void GetColors(COLORREF* p, COLORREF* q) override
    {
        *p = paint;
        *q = paper;
    }
    // Shell side.
    BOOL RulersShown() override { return rulers; }
    int RulerUnit() override { return unit; }
    CSelect* CurrentTool() override { return tool; }
    void SetStatusText(const char* text) override;
    HWND ColorBarWindow() override { return colorBar; }
    void SetColors(COLORREF p, COLORREF q) override
    {
        paint = p;
        paper = q;
    }
    int BarKind() override { return barKind; }
    void SetBarState(int kind, const PALETTEENTRY* palette, int count, int pi, int qi) override
    {
        barKind = kind;
        barCount = count;
        paintIndex = pi;
        paperIndex = qi;
        for (int i = 0; palette && i < count && i < 256; ++i)
            barPalette[i] = RGBQUAD{palette[i].peBlue, palette[i].peGreen, palette[i].peRed, 0};
    }
    RGBQUAD barPalette[256] = {};
    const RGBQUAD* ColorBarPalette() override { return barCount > 0 ? barPalette : nullptr; }
    // Tool side.
    void GetColorIndexes(int* p, int* q) override
    {
        *p = paintIndex;
        *q = paperIndex;
    }
    int GetPenPressure() override { return pressure; }
    int InterfaceLevel() override { return level; }
    int GetProfileInt(const char* section, const char* key, int defaultValue) override;
    void WriteProfileInt(const char* section, const char* key, int value) override;
    void GetProfileString(const char* section, const char* key, const char* defaultValue, char* out,
                          int size) override;
    void WriteProfileString(const char* section, const char* key, const char* value) override;
    void CheckBrushBarButton(int command, BOOL checked) override { buttons[command] = checked; }
    void SetAttribPane(CDialog* newPane, int templateId) override;
    // Free zoom, Move Fragment and the selection mover: every bar's buttons in `buttons`,
    // the active image view, and a new window for a dropped picture (`opened` counts them).
    void CheckToolButton(int command, BOOL checked) override { buttons[command] = checked; }
    CZenborView* ActiveView() override;
    BOOL OpenImageWithSelection(WA* image, LPFRG selection) override;
    int opened = 0;
    // The tools' progress box and the colour picker's side of the colour pair: every
    // position asked is recorded; asking `cancelAt` answers 0 (Esc) once.
    std::vector<int> progress;
    std::string progressText;
    int cancelAt = -1000;
    void SetColorIndexes(int p, int q) override
    {
        paintIndex = p;
        paperIndex = q;
    }
    int ToolProgress(int position, int total) override;
    void SetProgressText(const char* text) override { progressText = text ? text : ""; }
    // The selection tools and the fill tool.
    std::map<int, BOOL> selectorButtons;   // "Selector Bar" command -> checked
    void CheckSelectorBarButton(int command, BOOL checked) override { selectorButtons[command] = checked; }
    void SetEdgeHidingDegree(int degree) override { edge = degree; }
};

// The host's services (the host starts on first use).
CHostServices& Host();
CMDIFrameWnd* HostFrame();
CMultiDocTemplate* HostTemplate();
// A new document window showing `image` (the document takes the reference), with the
// view's client area cw x ch, fitted as the program fits a new image.
CZenborDoc* OpenImageWindow(WA* image, int cw, int ch);
CZenborView* ViewOf(CZenborDoc* doc);
void CloseAllWindows();
// Pane 0 of the host's status bar as it shows now.
std::string StatusPaneText();
// Where image point (x, y) lies in the view's window.
POINT ViewPointOf(CZenborView* view, int x, int y);
// A left-button drag along image points in the view, as the user makes it, and the
// messages it caused carried out.
void StrokeInView(CZenborView* view, const std::vector<POINT>& imagePoints);
// A truecolor image with every byte `value` (one reference, the caller's).
WA* FilledTrueImage(int w, int h, BYTE value);
// Red, green and blue of a truecolor image pixel (rows counted upward).
COLORREF TruePixel(WA* image, int x, int y);
// Saves what the screen shows of `window` as Z:\tmp\painting-shots\<name> when that
// folder exists (to look at by hand); does nothing otherwise.
void SaveShot(HWND window, const char* name);
