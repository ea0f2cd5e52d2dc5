// Texts of the site, the tool runners and saving: the program's string table when it has
// the string, else the built-in English text (so the code runs before the program's
// resources are linked, and in tests).
#pragma once

#include <windows.h>

#include <string>

#include "dravel_res.h"

std::string SiteText(UINT id);
// A warning box of the owner: caption "QN Vazuduv v.2.0: Warning", exclamation icon.
void SiteWarning(HWND owner, UINT id);
