// The resource ids of brisko.dll, used by brisko.rc and by the code alike.
#pragma once

#include "toolres.h"

// ---- the "Clipping To Rectangle" pane
#define IDC_CLIP_X 101
#define IDC_CLIP_Y 102
#define IDC_CLIP_CX 103
#define IDC_CLIP_CY 104
#define IDC_CLIP_GROUP 105
#define IDC_CLIP_OLD 106
#define IDC_CLIP_NEW 107

// ---- texts
#define IDS_CLIP_ERROR_FIRST 768   // the kept messages of errors 1 to 3
#define IDS_CLIP_HELP_TOPIC 8192
