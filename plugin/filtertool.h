// plugin's filter tool "PlugInFilters" of the tool interface: its instance block and what
// its entry points, its option pane and its image callbacks share.
#pragma once

#include <windows.h>

#include <stddef.h>

#include <string>

#include "plugin_res.h"
#include "qdapi.h"

class CHostReadWA;
class CHostWriteWA;

namespace filtertool {

struct Block;
// Hands the result's rows of the output rectangle back to the tool interface.
using HandBackProc = int (*)(QNHOST host, QNINST instance, Block* b);

// Parameter modes of the pane's "Filter Parameters" group.
enum : int { kDontSet = 0, kSetOnce = 1, kSetAlways = 2 };

struct Block {
    WA* target;                          // -4, held by the tool interface
    WA* source;                          // -5, held by the tool interface
    QNFRG selection;                     // -6, held by the tool interface
    int quiet;                           // -9: no progress display
    QNPROGRESS progress;
    QNPANE pane;
    HWND paneWindow;
    QNHOST host;
    QNINST instance;
    COLORREF paper;                      // 0x00BBGGRR
    COLORREF paint;
    HWND colourWindow;
    int servesPaint;                     // the colour window serves the paint well (else the paper well)
    int parameterMode;
    CHostWriteWA* sourceSupplier;
    CHostReadWA* receiver;
    // Kept past the run only when the result is to be merged through it.
    CHostWriteWA* maskSupplier;
    QNRect output;
    int resultReady;
    HandBackProc handBack;
    int message;                         // 0 none, 1 cancelled, else a string id
};

#if defined(__i386__)
static_assert(sizeof(Block) == 96, "the filter tool's instance block is 96 bytes");
static_assert(offsetof(Block, source) == 4 && offsetof(Block, selection) == 8 && offsetof(Block, quiet) == 12,
              "registered parameter places");
static_assert(offsetof(Block, output) == 68 && offsetof(Block, message) == 92, "run state");
#endif

// String ids of the tool's texts.
enum : UINT {
    kErrorCaption = IDS_FILTER_ERROR_CAPTION,
    kInternalError = IDS_FILTER_INTERNAL_ERROR,
    kCannotOpen = IDS_FILTER_CANNOT_OPEN,
    kNoMemory = IDS_FILTER_NO_MEMORY,
    kModeNotSupported = IDS_FILTER_MODE_NOT_SUPPORTED,
    kPaneTitle = IDS_FILTER_PANE_TITLE,
    kFilteringText = IDS_FILTER_FILTERING,
    kInsertingText = IDS_FILTER_INSERTING,
};

// Template ids of the pane's controls (the live ids add the pane's shift).
enum : int {
    kCategoryList = IDC_FILTER_CATEGORY,
    kFilterList = IDC_FILTER_LIST,
    kDontSetButton = IDC_FILTER_DONT_SET,
    kSetOnceButton = IDC_FILTER_SET_ONCE,
    kSetAlwaysButton = IDC_FILTER_SET_ALWAYS,
    kPaintWell = IDC_FILTER_PAINT,
    kPaperWell = IDC_FILTER_PAPER,
    kAboutButton = IDC_FILTER_ABOUT,
    kFoldersButton = IDC_FILTER_FOLDERS,
};

// Messages between the pane and the host's colour window.
enum : UINT { kPaneCaption = 1255, kColourChosen = 1464, kColourPicked = 1468, kColourServe = 1466 };

// A file beside the main program: the folder of the main window's module (at most `limit`
// characters of its path) and `name`; `name` alone when that path has no backslash. False
// without a main window module (`needModule`) or when the path is not available.
bool BesideMainProgram(QNHOST host, const char* name, size_t limit, bool needModule, std::string* path);

// The plug-in of the pane's selected filter, 0 with no pane or no selection.
int SelectedPlugin(const Block* b);
// Shows the parameter mode on the pane's buttons (while the pane is shown).
void ShowParameterMode(const Block* b);

}  // namespace filtertool
