// Texts of the site, the tool runners and saving: the program's string table when it has
// the string, else the built-in English text (so the code runs before the program's
// resources are linked, and in tests).
#pragma once

#include <windows.h>

#include <string>

enum : UINT {
    IDS_SITE_APP_TITLE = 128,
    IDS_SAVING_FILE = 1453,
    IDS_CONVERT_FAILED = 1459,
    IDS_SAVE_IMAGE = 1466,
    IDS_SAVE_KIND_FILE_BW = 1467,
    IDS_SAVE_KIND_FILE_PAL4 = 1468,
    IDS_SAVE_KIND_FILE_PAL8 = 1469,
    IDS_SAVE_KIND_FILE_GRAY = 1470,
    IDS_SAVE_KIND_SCREEN_PAL4 = 1471,
    IDS_SAVE_KIND_SCREEN_PAL8 = 1472,
    IDS_SAVE_KIND_SCREEN_GRAY = 1473,
    IDS_SAVE_KIND_SCREEN_TRUE = 1474,
    IDS_UNTITLED = 61443,
    IDS_SAVE_CHANGES = 61699,
};

std::string SiteText(UINT id);
// A warning box of the owner: caption "QN Vazuduv v.2.0: Warning", exclamation icon.
void SiteWarning(HWND owner, UINT id);
