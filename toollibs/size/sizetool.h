// The size tool's instance block and the routines its entry points and option pane share.
#pragma once

#include <windows.h>

#include <stddef.h>
#include <stdint.h>

#include "pelkor_res.h"
#include "qdapi.h"
#include "toolentry.h"

namespace pelkor {

struct SizeBlock;
// Fills the row buffer for one result row; 0 or a result code.
typedef int (*RowRoutine)(SizeBlock* block, int row);

enum Units { kInches = 0, kCentimetres = 1, kPixels = 2 };
enum Choice { kScreen = 0, kPrinter = 1, kCustom = 2 };
// Which dimension the proportion rule keeps.
enum Keep { kKeepSmaller, kKeepWidth, kKeepHeight };

struct SizeBlock {
    WA* source;              // -5
    WA* input;               // -4
    WA* output;              // -1
    int resultSize[2];       // -17
    DWORD resultDpi;         // -18
    int requested[2];        // 0
    int keep;                // 1
    int horzDpi;             // 2
    int vertDpi;             // 3
    QNPANE pane;
    HWND paneWindow;
    DWORD screenDpi;
    DWORD printerDpi;
    int workWidth;
    int workHeight;
    int initialised;
    int keepWork;
    double ratio;
    int units;
    int choice;
    QNROWS rows;
    DWORD* rowBuffer;
    int rowLength;
    WAPIX* readers[2];
    RowRoutine routine;
    WAINFO info;
    int32_t* columns;
    uint8_t* fractions;
    int error;
};

#if defined(__i386__)
static_assert(sizeof(SizeBlock) == 160, "the size tool's instance block is 160 bytes");
static_assert(offsetof(SizeBlock, resultDpi) == 20 && offsetof(SizeBlock, requested) == 24 &&
                  offsetof(SizeBlock, vertDpi) == 40 && offsetof(SizeBlock, pane) == 44,
              "registered parameter places");
#endif

extern HMODULE g_module;

inline SizeBlock* Block(QNHOST host, QNINST instance) { return toolentry::BlockOf<SizeBlock>(host, instance); }

// The proportion rule: the result size from the working size.
void ApplyProportions(SizeBlock* b, Keep keep);
// Takes the input image's size and resolution (screen resolution for a missing half).
void TakeImageSize(SizeBlock* b);
// Updates the shown pane; reselect picks the resolution button that matches.
void RefreshPane(QNHOST host, SizeBlock* b, bool reselect);
void WriteSettings(QNHOST host, SizeBlock* b);

}  // namespace pelkor
