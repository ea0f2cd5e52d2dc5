// The resource ids of pelkor.dll, used by pelkor.rc and by the code alike.
#pragma once

#include "toolres.h"

// ---- the "Size and resolution" pane
#define IDC_SIZE_GROUP 101
#define IDC_SIZE_WIDTH_LABEL 102
#define IDC_SIZE_WIDTH 103
#define IDC_SIZE_HEIGHT_LABEL 104
#define IDC_SIZE_HEIGHT 105
#define IDC_SIZE_KEEP 106
#define IDC_SIZE_UNITS_GROUP 107
#define IDC_SIZE_INCHES 108
#define IDC_SIZE_CENTIMETRES 109
#define IDC_SIZE_PIXELS 110
#define IDC_SIZE_DPI_GROUP 111
#define IDC_SIZE_SCREEN 112
#define IDC_SIZE_PRINTER 113
#define IDC_SIZE_CUSTOM 114
#define IDC_SIZE_HORZ_LABEL 115
#define IDC_SIZE_HORZ 116
#define IDC_SIZE_VERT_LABEL 117
#define IDC_SIZE_VERT 118
#define IDC_SIZE_RESET 119

// ---- texts
#define IDS_SIZE_ERROR_FIRST 601   // the kept messages of errors 1 to 4
#define IDS_SIZE_HELP_TOPIC 20000
