// The filter tool's option pane "Plug-In Filters": the installed filters by category, the
// parameter mode, the paint and paper wells with the host's colour window, the chosen
// filter's About box and the plug-in folders dialog.
#include "filtertool.h"

#include "globals.h"
#include "plugin.h"
#include "qdctl.h"
#include "qdlang.h"
#include "toolentry.h"

namespace filtertool {

namespace {

// Serves the option pane from one callback that works on the tool's instance block. Showing the
// pane stores its handles there, fills the category list, then the filter list from the chosen
// category, and displays the stored mode and colours; hiding it clears the handles. In between,
// commands change the mode, refill the filters or bring up the colour window, whose messages
// overwrite the colour that servesPaint selects. A run takes the mode and colours from the block,
// but the filter from the live list through SelectedPlugin.
const DWORD kHelpPairs[] = {kCategoryList,    4050, kFilterList,    4051, kDontSetButton, 4052,
                            kSetOnceButton,   4053, kSetAlwaysButton, 4054, kPaintWell,   4055,
                            kPaperWell,       4056, kAboutButton,   4057, kFoldersButton, 4058, 0, 0};

int Shift(const Block* b)
{
    return b->pane ? QNGetPaneIDShift(b->host, b->pane) : 0;
}

HWND Control(const Block* b, int id)
{
    // Without a pane window this yields null, which SelectedPlugin turns into 0 while the pane is
    // hidden.
    return b->paneWindow ? GetDlgItem(b->paneWindow, id + Shift(b)) : nullptr;
}

// Returns a reference, so one choice between the two colours serves both reading it for the colour
// window and storing what that window sends back.
COLORREF& ServedColour(Block* b)
{
    return b->servesPaint ? b->paint : b->paper;
}

HWND ServedWell(const Block* b)
{
    return Control(b, b->servesPaint ? kPaintWell : kPaperWell);
}

void FillFilters(Block* b)
{
    HWND list = Control(b, kFilterList);
    HWND categories = Control(b, kCategoryList);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    const LRESULT at = SendMessageA(categories, CB_GETCURSEL, 0, 0);
    // With no category chosen the list stays empty, and SelectedPlugin then reports 0.
    if (at == CB_ERR)
        return;
    // The engine's category index is kept as item data because it can differ from the list
    // position: when index 0 has no filters and is left out, index 1 can sit at position 0.
    const int category = int(SendMessageA(categories, CB_GETITEMDATA, WPARAM(at), 0));
    PIPOSITION pos = PIGetFirstPluginPosition();
    int id = 0;
    while (const char* name = PIGetNextPluginName(&pos, category, &id)) {
        // The reply is the position where the string landed, or negative on failure, so the id is
        // attached to the right item even in a list that sorts.
        const LRESULT item = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        if (item >= 0)
            SendMessageA(list, LB_SETITEMDATA, WPARAM(item), LPARAM(id));
    }
    if (SendMessageA(list, LB_GETCOUNT, 0, 0) > 0)
        SendMessageA(list, LB_SETCURSEL, 0, 0);
}

bool HasFilters(int category)
{
    PIPOSITION pos = PIGetFirstPluginPosition();
    int id = 0;
    // One step of a fresh enumeration answers the question and leaves the category loop's own
    // position untouched.
    return PIGetNextPluginName(&pos, category, &id) != nullptr;
}

// Categories without filters are left out, as the menus leave them out: "Other" is always
// a category, and chosen first while empty it would show no filter at all.
void FillCategories(Block* b)
{
    HWND categories = Control(b, kCategoryList);
    SendMessageA(categories, CB_RESETCONTENT, 0, 0);
    for (PIPOSITION pos = PIGetFirstPluginCatgPosition(); pos;) {
        int index = 0;
        const char* name = PIGetNextPluginCatg(&pos, &index);
        if (!name)
            break;
        if (!HasFilters(index))
            continue;
        const LRESULT item = SendMessageA(categories, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        if (item >= 0)
            SendMessageA(categories, CB_SETITEMDATA, WPARAM(item), LPARAM(index));
    }
    if (SendMessageA(categories, CB_GETCOUNT, 0, 0) > 0)
        SendMessageA(categories, CB_SETCURSEL, 0, 0);
}

// The host's colour window, when it is open, serves this pane with the served well's colour.
void FollowColourWindow(QNHOST host, Block* b)
{
    // A window already held in the block is not opened again; with none held and the host's window
    // closed, nothing happens here.
    if (QNIsSelColorWindowOpened(host) && !b->colourWindow)
        b->colourWindow = QNOpenSelColorWindow(host, QNGetActiveOLEFrameWnd(host), b->paneWindow, ServedColour(b));
    if (b->colourWindow) {
        SendMessageA(b->colourWindow, kColourServe, reinterpret_cast<WPARAM>(b->paneWindow), 0);
        SendMessageA(b->colourWindow, kColourChosen, 0, LPARAM(ServedColour(b)));
    }
}

void OnShown(QNHOST host, HWND pane, Block* b, LPARAM paneHandle)
{
    // Both handles are stored first, since Control and Shift need them for the controls filled
    // below.
    b->pane = reinterpret_cast<QNPANE>(paneHandle);
    b->paneWindow = pane;
    char title[64] = {};
    LoadLangString(PIModule(), kPaneTitle, title, sizeof title);
    SendMessageA(pane, kPaneCaption, 1, reinterpret_cast<LPARAM>(title));
    FillCategories(b);
    // Must follow FillCategories, whose selection decides which filters are listed.
    FillFilters(b);
    ShowParameterMode(b);
    SendMessageA(Control(b, kPaintWell), QDCTL_SETCOLOR, 0, LPARAM(b->paint));
    SendMessageA(Control(b, kPaperWell), QDCTL_SETCOLOR, 0, LPARAM(b->paper));
    FollowColourWindow(host, b);
}

void OnHidden(QNHOST host, Block* b)
{
    // The window is gone once closed: its handle is forgotten with it, so that showing
    // the pane again opens a window of its own.
    if (b->colourWindow)
        QNCloseSelColorWindow(host, b->colourWindow);
    b->colourWindow = nullptr;
    b->pane = nullptr;
    b->paneWindow = nullptr;
}

void OnWell(QNHOST host, Block* b, int id)
{
    const COLORREF colour = COLORREF(SendMessageA(Control(b, id), QDCTL_GETCOLOR, 0, 0));
    if (!b->colourWindow)
        b->colourWindow = QNOpenSelColorWindow(host, QNGetActiveOLEFrameWnd(host), b->paneWindow, colour);
    else
        QNShowSelColorWindow(host, b->paneWindow, colour);
    // From here on ServedColour and ServedWell mean the clicked well, so later colour messages
    // change that one.
    b->servesPaint = id == kPaintWell ? 1 : 0;
}

// WM_COMMAND of a pane control: 1 when the control is one of the pane's.
LRESULT OnCommand(QNHOST host, Block* b, int id, int code)
{
    switch (id) {
    case kCategoryList:
        // Without a selected category FillFilters would only empty the list, so the present
        // filters are left standing.
        if (code == CBN_SELCHANGE && SendMessageA(Control(b, kCategoryList), CB_GETCURSEL, 0, 0) != CB_ERR)
            FillFilters(b);
        return 1;
    case kFilterList:
        return 1;
    case kDontSetButton:
    case kSetOnceButton:
    case kSetAlwaysButton:
        // The button ids must follow kDontSetButton in the order of the modes: kSetOnceButton has
        // to give 1 and kSetAlwaysButton 2.
        if (code == BN_CLICKED)
            b->parameterMode = id - kDontSetButton;
        return 1;
    case kPaintWell:
    case kPaperWell:
        if (code == BN_CLICKED)
            OnWell(host, b, id);
        return 1;
    case kAboutButton:
        if (code == BN_CLICKED)
            if (const int plugin = SelectedPlugin(b))
                PIOpenPluginAboutDialog(QNGetActiveOLEFrameWnd(host), plugin);
        return 1;
    case kFoldersButton:
        if (code == BN_CLICKED) {
            PIOpenPluginDialog(QNGetActiveOLEFrameWnd(host));
            // Rebuilding both lists after the dialog moves the selection back to the first
            // category and its first filter.
            FillCategories(b);
            FillFilters(b);
        }
        return 1;
    default:
        return 0;
    }
}

}  // namespace

int SelectedPlugin(const Block* b)
{
    HWND list = Control(b, kFilterList);
    if (!list)
        return 0;
    const LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
    return at == LB_ERR ? 0 : int(SendMessageA(list, LB_GETITEMDATA, WPARAM(at), 0));
}

void ShowParameterMode(const Block* b)
{
    // Begin calls this after a run as well; with no pane shown the mode just stays in the block
    // until OnShown displays it.
    if (!b->paneWindow)
        return;
    const int shift = Shift(b);
    CheckRadioButton(b->paneWindow, kDontSetButton + shift, kSetAlwaysButton + shift,
                     kDontSetButton + shift + b->parameterMode);
}

}  // namespace filtertool

using namespace filtertool;

extern "C" LRESULT WINAPI SelectFilterProc(QNHOST host, HWND pane, QNINST instance, UINT message, WPARAM wParam,
                                           LPARAM lParam)
{
    return toolentry::PaneWithBlock<Block>(host, instance, [&](Block* b) -> LRESULT {
        switch (message) {
        case QN_PANE_SHOWN:
            OnShown(host, pane, b, lParam);
            return 1;
        case QN_PANE_HIDDEN:
            OnHidden(host, b);
            return 1;
        case QN_PANE_ACTIVE:
            // On activation the pane takes up a colour window that was opened since it was shown.
            if (wParam)
                FollowColourWindow(host, b);
            return 0;
        case kColourChosen:
        case kColourPicked:
            ServedColour(b) = COLORREF(lParam);
            SendMessageA(ServedWell(b), QDCTL_SETCOLOR, 0, lParam);
            return 1;
        case WM_COMMAND:
            // Taking the shift off turns a live id back into the template id that OnCommand
            // switches on: with a shift of 100, live id 112 becomes 12.
            return b->paneWindow ? OnCommand(host, b, int(LOWORD(wParam)) - Shift(b), int(HIWORD(wParam))) : 0;
        case WM_HELP:
            toolentry::ShowControlHelp(host, reinterpret_cast<const HELPINFO*>(lParam), Shift(b), kHelpPairs);
            return 0;
        default:
            return 0;
        }
    });
}
