// Resource ids the module frame uses; each module's resource script provides them (the
// shared templates come from res/frame.rc2).
#pragma once

#define IDD_HOST_SELECT 142
#define IDC_HOST_COMBO 1014
#define IDD_FILTER_ABOUT 140
#define IDC_ABOUT_ICON 1001
#define IDC_ABOUT_TEXT 1002
#define IDI_MODULE 141
#define IDI_MODULE_SMALL 147

#define IDS_HOST_CHANGED 16
#define IDS_MODULE_CAPTION 17
#define IDS_CANT_REPLACE_PREVIEW 18
#define IDS_PREVIEW_UNAVAILABLE 57345

// The distortion module's preview dialogs.
#define IDC_DIST_PREVIEW 1006
#define IDC_DIST_PREVIEW_CHECK 1015
#define IDC_DIALOG_HELP 9
// The art module's parameter dialogs.
#define IDC_ART_PREVIEW 10006
#define IDC_ART_PREVIEW_CHECK 1000

// Cursors: the dial's pointer (distortion module), the art preview's hand and grip.
#define IDC_DIAL_CURSOR 145
#define IDC_PAN_CURSOR 130
#define IDC_PANNING_CURSOR 131
