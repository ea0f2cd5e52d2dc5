// The resource ids of wendle.dll, used by wendle.rc and by the code alike.
#pragma once

#include "toolres.h"

// ---- the "Flipping Area" pane
#define IDC_FLIP_HORIZONTAL 101
#define IDC_FLIP_VERTICAL 102
#define IDC_FLIP_GROUP 200

// ---- texts
#define IDS_FLIP_SECTION 400       // the settings section and the pane's title
#define IDS_FLIP_HELP_TOPIC 20000
