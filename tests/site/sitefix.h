// The site tests' fixture tool library: its instance block and the actions of parameter 0.
#pragma once

#include "qdapi.h"

// Parameter 0 of the fixture tools.
enum SiteFixAction {
    SITEFIX_NORMAL = 0,
    SITEFIX_FAIL = 1,          // ProcessBegin returns SITEFIX_FAIL_STATUS
    SITEFIX_NOTHING = 2,       // the image tool returns no image
    SITEFIX_WIDER = 3,         // the image tool returns an image one column wider
    SITEFIX_OTHER_KIND = 4,    // the image tool returns an image of another kind
};
constexpr int SITEFIX_FAIL_STATUS = 77;

// Placement points the placed fragment tool reports (-23): x = 6 - 1, y = 5 - 1.
constexpr int SITEFIX_PLACE[4] = {6, 5, 1, 1};

struct SiteFixBlock {
    WA* input;          // -4
    WA* output;         // -1 (image tool)
    QNFRG selection;    // -6, and -8 of the fragment tools
    int quiet;          // -9
    int action;         // 0
    DWORD colour;       // 1 (0x00BBGGRR; grey and paletted images take the red byte)
    int placement[4];   // -23
    WA* insertImage;    // 0 of the insert tool
    WA* insertMask;     // 1 of the insert tool
    char text[128];     // 2 of the in-place tool (a string parameter)
    QNROWS rows;
    int rowWidth;
    DWORD* rowBuffer;
};
