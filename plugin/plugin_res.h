// The resource ids of plugin.dll: its dialogs, their controls and its texts, used by
// plugin.rc and by the code alike (plain definitions, so that both can include them).
#pragma once

// The filter tool's registration record: the entry points' export names and the image key
// as every tool library numbers them, the pane's template and the texts below.
#include "toolres.h"

// ---- the plug-in folders dialog
#define IDD_PLUGIN_FOLDERS 101
#define IDC_FOLDER_LIST 1002
#define IDC_FOLDER_ADD 1003
#define IDC_FOLDER_REMOVE 1004

// ---- the folder-scan progress dialog
#define IDD_PLUGIN_SCAN 104
#define IDI_PLUGIN_SCAN 103
#define IDC_SCAN_STATUS 1007
#define IDC_SCAN_NAME 1008
#define IDC_SCAN_MODULE 1009
#define IDC_SCAN_PROGRESS 1010

// ---- the filter tool's option pane (IDD_TOOL_PANE); the live ids add the pane's shift
#define IDC_FILTER_CATEGORY 101
#define IDC_FILTER_LIST 102
#define IDC_FILTER_DONT_SET 103
#define IDC_FILTER_SET_ONCE 104
#define IDC_FILTER_SET_ALWAYS 105
#define IDC_FILTER_PAINT 106
#define IDC_FILTER_PAPER 107
#define IDC_FILTER_ABOUT 108
#define IDC_FILTER_FOLDERS 110

// ---- texts
#define IDS_FILTER_PANE_PROC 250
#define IDS_FILTER_TOOL_NAME 300   // +2 menu text, +3 description, +4 progress text
#define IDS_PLUGIN_WARNING 4001
#define IDS_FOLDER_LISTED 4002
#define IDS_MODULES_UNREADABLE 4003
#define IDS_CATEGORY_OTHER 5101
#define IDS_SELECT_FOLDER 20002
#define IDS_ADDING_PLUGINS 20003
#define IDS_FILTER_ERROR_CAPTION 5000
#define IDS_FILTER_INTERNAL_ERROR 5001
#define IDS_FILTER_CANNOT_OPEN 5005
#define IDS_FILTER_NO_MEMORY 5007
#define IDS_FILTER_MODE_NOT_SUPPORTED 5010
#define IDS_FILTER_PANE_TITLE 5102
#define IDS_FILTER_FILTERING 5103
#define IDS_FILTER_INSERTING 5104
