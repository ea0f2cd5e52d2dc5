// The resource ids of plugin.dll: its dialogs, their controls and its texts, used by
// plugin.rc and by the code alike (plain definitions, so that both can include them).
#pragma once

// ---- the plug-in folders dialog
#define IDD_PLUGIN_FOLDERS 101
#define IDC_FOLDER_LIST 1002
#define IDC_FOLDER_ADD 1003
#define IDC_FOLDER_REMOVE 1004

// ---- the folder-scan progress dialog
#define IDD_PLUGIN_SCAN 104
#define IDC_SCAN_STATUS 1007
#define IDC_SCAN_NAME 1008
#define IDC_SCAN_MODULE 1009
#define IDC_SCAN_PROGRESS 1010

// ---- texts
#define IDS_PLUGIN_WARNING 4001
#define IDS_FOLDER_LISTED 4002
#define IDS_CATEGORY_OTHER 5101
#define IDS_SELECT_FOLDER 20002
#define IDS_ADDING_PLUGINS 20003
