// The resource ids of tavrin.dll, used by tavrin.rc and by the code alike.
#pragma once

#include "toolres.h"

// ---- the "Image To Insert" pane
#define IDC_INSERT_THUMBNAIL 101
#define IDC_INSERT_PREVIEW 102
#define IDC_INSERT_INTERPOLATE 103
#define IDC_INSERT_DITHER_LABEL 104
#define IDC_INSERT_DITHERING 105

// The hook procedure's export name (the pane procedure's is IDS_TOOL_PANE_PROC).
#define IDS_INSERT_HOOK_PROC 301

// ---- texts
#define IDS_INSERT_DITHER_FIRST 400   // the 21 dithering names, in list order
#define IDS_INSERT_SCALING 1000
#define IDS_INSERT_HELP_TOPIC 20000
