// The insert tool's instance block and what its entries, pane and preview share.
#pragma once

#include <windows.h>

#include <stddef.h>

#include "compose.h"
#include "qdapi.h"
#include "qddth32.h"
#include "tavrin_res.h"
#include "toolentry.h"

namespace tavrin {

// The overlay laid over the window that shows the target.
struct Preview {
    HWND window;       // the window that shows it, null for none
    WA* image;         // references on what it shows
    WA* mask;
    RECT rect;         // image coordinates
    int toolActive;    // set by hook 1224, cleared by 1225
    int check;         // the pane's preview switch (on after Init)
    int overlay;       // id in the window's draw context, 0 for none
};

// What the dithering list was filled for.
struct DitherList {
    int filled;
    int hadTarget;
    int targetKind;
};

// A run, from a successful ProcessBegin to ProcessEnd.
struct Run {
    QNROWS rows;
    uint32_t* row32;       // the processed row
    int rowWidth;
    WAPIX* target;
    WAPIX* fragment0;      // the current source row ...
    WAPIX* mask0;
    WAPIX* fragment1;      // ... and the next one, when interpolating
    WAPIX* mask1;
    uint8_t* ditherIn;
    uint8_t* ditherOut;
    QDDITHERER* ditherer;
    QDHISTOGRAM* histogram;
    QDHISTTABLE* table;
    int32_t* columns;      // one per target-rectangle column
    uint8_t* fractions;
};

struct InsertBlock {
    WA* source;            // -5
    WA* target;            // -4
    WA* fragmentImage;     // 0
    WA* mask;              // 1
    QNFRG fragment;        // -6, the placement rectangle
    QNFRG placed;          // -8, the placed mask made by ProcessBegin
    int noPreview;         // -16
    int quiet;             // -9
    QNPANE paneHandle;
    HWND pane;
    int paneShift;         // live control id minus template id
    Preview preview;
    DitherList list;
    Run run;
    int interpolateSetting;
    ColourTables tables;
    Composer composer;
    int dithered;
    int interpolate;       // of the run
    int ditheringType;
    QNRect targetRect;
    QNRect outputRect;
    int fragmentWidth;
    int fragmentHeight;
};

// The registered block size: the record's 2264 bytes, or more where pointers are wider.
constexpr size_t kBlockSize = sizeof(InsertBlock) < 2264 ? 2264 : sizeof(InsertBlock);

#if defined(__i386__)
static_assert(sizeof(InsertBlock) <= 2264, "the insert tool's instance block fits its 2264 bytes");
static_assert(offsetof(InsertBlock, fragment) == 16 && offsetof(InsertBlock, placed) == 20 &&
                  offsetof(InsertBlock, noPreview) == 24 && offsetof(InsertBlock, quiet) == 28,
              "registered parameter places");
#endif

extern HMODULE g_module;

inline InsertBlock* Block(QNHOST host, QNINST instance) { return toolentry::BlockOf<InsertBlock>(host, instance); }

// The inputs of a run or a preview: a fragment image that describes itself, an 8-bit grey
// mask at least as large, a rectangle fragment with a positive bounding rectangle.
// forPreview also asks that the preview is not suppressed.
bool InputsValid(const InsertBlock* b, bool forPreview, QNRect* rect);

// The pane and preview (insertpane.cpp).
void UpdatePreview(QNHOST host, InsertBlock* b);
void ReleasePreview(QNHOST host, InsertBlock* b);
void RefreshThumbnail(QNHOST host, InsertBlock* b);
void FillDitheringList(InsertBlock* b);
// Sets the pane's preview switch and whether it can be used.
void ShowPreviewCheck(InsertBlock* b);

}  // namespace tavrin
