// The fixture tool library's instance block and behaviour switches, shared with the tests
// that drive it through the tool interface.
#pragma once

#include "qdapi.h"

// Parameter 0 (action) of the in-place and new-image tools.
enum FixtureAction {
    FIXTURE_NORMAL = 0,
    FIXTURE_REFUSE = 1,      // ProcessBegin keeps message 300 and returns 512
    FIXTURE_ROW_FAILS = 2,   // the second row returns 16
};

// Parameter 2 (pixel convention) of the rows the tools hand back.
enum FixtureConvention {
    FIXTURE_COLOUR = 0,      // 0x00BBGGRR: red (x % 6) * 51, green (row % 6) * 51, blue 102
    FIXTURE_INDEX = 1,       // 0x01000000 + ((x + row) & 255)
    FIXTURE_LEAVE = 2,       // 0xFFFFFFFF
    FIXTURE_PLAIN_GREY = 3,  // (x * 5 + row) & 255 without the index flag
    FIXTURE_ODD_COLUMNS = 4, // odd columns 0x01000000 + row, even ones left as they are
};

struct FixtureBlock {
    WA* input;          // -4
    WA* source;         // -5
    WA* output;         // -1
    QNFRG selection;    // -6
    int size[2];        // -17
    DWORD dpi;          // -18
    int action;         // 0 (type 0)
    DWORD value1;       // 1 (type 1)
    int convention;     // 2 (type 2)
    DWORD value4;       // 3 (type 4)
    POINT point;        // 4 (type 8)
    QNRect rect;        // 5 (type 9)
    QNFRG fragment;     // 6 (type 10)
    WA* image;          // 7 (type 11)
    int toolOwned;      // 8: kept by the tool's own Set/GetParameter (reads give it + 1000)
    int quiet;          // -9
    // Run and pane state.
    QNROWS rows;
    int rowWidth;
    DWORD* rowBuffer;
    QNRect out;
    int keptMessage;
    int runs;
    QNPANE pane;
    HWND paneWindow;
};

// Pixel a fixture tool hands back for column x (image column) of row `row`.
inline DWORD FixturePixel(int convention, int x, int row)
{
    switch (convention) {
    case FIXTURE_COLOUR: return DWORD((x % 6) * 51) | (DWORD((row % 6) * 51) << 8) | (102u << 16);
    case FIXTURE_INDEX: return 0x01000000u + DWORD((x + row) & 255);
    case FIXTURE_LEAVE: return 0xFFFFFFFFu;
    case FIXTURE_ODD_COLUMNS: return x % 2 ? 0x01000000u + DWORD(row & 255) : 0xFFFFFFFFu;
    default: return DWORD((x * 5 + row) & 255);
    }
}

// Exported by the fixture library: the calls its entries saw, separated by ';'.
typedef const char* (*FixtureLogProc)();
typedef void (*FixtureClearLogProc)();
