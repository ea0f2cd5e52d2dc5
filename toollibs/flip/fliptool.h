// The flip tool's instance block, its row set-up record and what its entries and pane share.
#pragma once

#include <windows.h>

#include <stddef.h>

#include "qdapi.h"
#include "wendle_res.h"
#include "toolentry.h"

namespace wendle {

// The row set-up of the geometric tools: source, output and fragment rectangles, the
// background and what a run holds.
struct RowSetup {
    QNRect working;       // the part of the source the rows come from
    QNRect fragment;      // the fragment in the source image
    QNRect output;        // the output fragment in the output image
    RECT bounds;          // the working rectangle as left, top, right, bottom
    int mode;
    int fragmentKind;     // an inverted rectangle counts as kind 0
    WAINFO info;          // of the source
    QNFRG fragmentCopy;
    QNFRG mask;           // mode 2, shapes other than rectangles and the whole image
    WA* source;           // the source image, or in mode 4 the lifted copy
    WAPIX* reader;
    QNROWS rows;
    QNINST instance;
    QNHOST host;
    DWORD* rowBuffer;     // row values, then the column tables
    int leftOffset;
    int topOffset;
    int rowLength;        // width of the row hand-back
    DWORD background;
};

struct FlipBlock {
    int horizontal;       // 0
    int vertical;         // 1
    QNFRG fragment;       // -8 and -6
    WA* input;            // -4
    int mode;             // -7
    int edge;             // -13
    int keepBackground;   // -12
    int columnOffset;
    int rowOffset;
    RowSetup setup;
    HWND pane;
};

#if defined(__i386__)
static_assert(sizeof(FlipBlock) == 184, "the flip tool's instance block is 184 bytes");
static_assert(offsetof(FlipBlock, keepBackground) == 24 && offsetof(FlipBlock, setup) == 36,
              "registered parameter places");
#endif

extern HMODULE g_module;

inline FlipBlock* Block(QNHOST host, QNINST instance) { return toolentry::BlockOf<FlipBlock>(host, instance); }

enum : UINT { kSetHorizontal = 1038, kSetVertical = 1037 };

}  // namespace wendle
