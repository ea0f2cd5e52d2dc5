// The clip tool's instance block and what its entries and pane share.
#pragma once

#include <windows.h>

#include <stddef.h>

#include "brisko_res.h"
#include "cliprect.h"
#include "qdapi.h"
#include "toolentry.h"

namespace brisko {

struct ClipBlock;
typedef void (*ClipRowRoutine)(ClipBlock* block, const BYTE* source, int count);

struct ClipBlock {
    WA* source;             // -5
    WA* input;              // -4
    WA* output;             // -1
    int resultSize[2];      // -17
    QNPANE pane;
    HWND paneWindow;
    QNSELHANDLER selectionHandler;
    QNRect rect;            // 0
    int paneActive;
    int terminated;
    QNROWS rows;
    DWORD* rowBuffer;
    int rowLength;
    WAPIX* reader;
    ClipRowRoutine routine;
    int sourceKind;
    int error;
};

#if defined(__i386__)
static_assert(sizeof(ClipBlock) == 84, "the clip tool's instance block is 84 bytes");
static_assert(offsetof(ClipBlock, resultSize) == 12 && offsetof(ClipBlock, rect) == 32,
              "registered parameter places");
#endif

extern HMODULE g_module;

inline ClipBlock* Block(QNHOST host, QNINST instance) { return toolentry::BlockOf<ClipBlock>(host, instance); }

// Selection states of an image window (first value of its paint record).
enum SelectionState { kOldSelection = 0, kNewSelection = 3, kNoSelection = 4 };

// The image window that shows the input, and its paint record; false without either.
bool ImageWindow(QNHOST host, ClipBlock* b, HWND* window, int** state);
// The current selection (a fragment the caller deletes), null for none.
QNFRG CurrentSelection(QNHOST host, ClipBlock* b);
// Sets the stored rectangle and the result size.
void SetRect(ClipBlock* b, const QNRect& r);
// Takes the rectangle from the current selection and updates the pane; with binding the
// selection handler follows the image window and the selection.
void Refresh(QNHOST host, QNINST instance, ClipBlock* b, bool bind);

// The process-wide status-bar source.
SharedSource& StatusSource();

}  // namespace brisko
