// Resource and control identifiers of the batch converter quillet.
#pragma once

// ---- strings ----
#define IDS_JPEG_NOT_TRUECOLOR 13
#define IDS_FILTER_ADAPTIVE 7     // 7..12: the PNG filters in list order
#define IDS_OLE_INIT_FAILED 100
#define IDS_PALETTE_STANDARD256 101
#define IDS_PALETTE_STANDARD16 102
#define IDS_PALETTE_WEB 103
#define IDS_READING_FILE 104
#define IDS_PALETTE_OPTIMIZED 105
#define IDS_OPEN_FILTER 106
#define IDS_SELECT_ITEMS_FIRST 107
#define IDS_OPTIMIZING_FILE 108
#define IDS_WRITING_FILE 109
#define IDS_HINT_ADD 110
#define IDS_HINT_CONVERT 111
#define IDS_FILE_EXISTS 112
#define IDS_GIF_TRUECOLOR 113
#define IDS_SELECT_FOLDER 114
#define IDS_SAVE_FAILED 115
#define IDS_NO_READABLE_FILE 116

// ---- icon, cursors, accelerators ----
#define IDI_QUILLET 128
#define IDC_CURSOR_FIRST 131        // twelve cursors 131..142
#define IDC_CURSOR_LAST 142
#define IDR_ACCELERATORS 146

// ---- dialogs ----
#define IDD_TRANS_COLOR 101
#define IDD_QUILLET 102
#define IDD_PALETTE_OPTIONS 129
#define IDD_OVERWRITE 143
#define IDD_GIF_OPTIONS 144
#define IDD_PNG_OPTIONS 145

// ---- main dialog ----
#define IDC_PALETTE_OPTIONS 1001
#define IDC_TARGET 1002
#define IDC_ADD_TO_LIST 1003
#define IDC_DELETE_FROM_LIST 1004
#define IDC_STATUS 1012
#define IDC_FILES 1015
#define ID_SELECT_ALL 1016

// ---- palette options ----
#define IDC_MAX_COLORS 1007
#define IDC_PALETTE_TYPE 1008
#define IDC_DITHER 1009
#define IDC_PALETTE_TYPE_LABEL 1011

// ---- GIF options ----
#define IDC_GIF89A 100
#define IDC_GIF_INTERLACED 101
#define IDC_GIF_TRANSPARENCY 1000

// ---- PNG options ----
#define IDC_PNG_INTERLACED 1000
#define IDC_PNG_TRANSPARENCY 1001
#define IDC_PNG_FILTER 1003

// ---- transparent colour picker ----
#define IDC_SWATCH_FIRST 1003       // 48 swatches 1003..1050
#define IDC_SWATCH_LAST 1050
#define IDC_PICKER_SCROLL 1051
#define IDC_PICKER_INDEX 1052

// ---- overwrite query ----
#define IDC_OVERWRITE_TEXT 1013
#define IDC_OVERWRITE_ALL 3
#define IDC_OVERWRITE_NO 7

// The application's title (the framework's message boxes and the settings key).
#define IDS_APP_TITLE 0xE000
