// Help and control helpers shared by the option panes of the size, flip and clip tools.
#include "toolentry.h"

#include <stdio.h>

#include "qdlang.h"

#include <vector>

namespace toolentry {

// Serves option panes with control help, the message of a kept error state, and control text.
// ShowControlHelp looks for the control among the template pairs and opens the help file in
// MainProgramFolder, while KeptMessageHelp turns an error number into a string id and clears it.
std::string MainProgramFolder(QNHOST host)
{
    char path[MAX_PATH] = {};
    HWND main = QNGetMainWnd(host);
    HMODULE module = main ? reinterpret_cast<HMODULE>(GetWindowLongPtrA(main, GWLP_HINSTANCE)) : nullptr;
    DWORD n = GetModuleFileNameA(module, path, MAX_PATH);
    // A path cut off at the buffer's end counts as no folder; the help file name then goes out
    // without a path.
    if (n == 0 || n >= MAX_PATH)
        return std::string();
    std::string folder(path, n);
    size_t cut = folder.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
}

bool ShowControlHelp(QNHOST host, const HELPINFO* info, int shift, const DWORD* pairs)
{
    if (!info || info->iContextType != HELPINFO_WINDOW)
        return false;
    int id = info->iCtrlId - shift;
    bool known = false;
    std::vector<DWORD> live;
    // The pairs are copied with the shift added, because WinHelp matches them against the live
    // control's id.
    for (const DWORD* p = pairs; p[0]; p += 2) {
        live.push_back(p[0] + DWORD(shift));
        live.push_back(p[1]);
        known = known || int(p[0]) == id;
    }
    if (!known)
        return false;
    live.push_back(0);
    live.push_back(0);
    std::string file = MainProgramFolder(host) + "QNcnt.HLP";
    WinHelpA(static_cast<HWND>(info->hItemHandle), file.c_str(), HELP_WM_HELP,
             reinterpret_cast<ULONG_PTR>(live.data()));
    return true;
}

int KeptMessageHelp(QNHOST host, HMODULE module, int code, int* error, UINT firstString, int textSize,
                    const char* caption, UINT helpString)
{
    if (code == QN_HELP_SHOWMESSAGE) {
        if (error && *error) {
            std::vector<char> text(size_t(textSize) + 1, 0);
            // With firstString 768, error 2 loads string 769.
            LoadLangString(module, firstString - 1 + UINT(*error), text.data(), textSize + 1);
            *error = 0;
            // The state is already 0 here, so a further request while the box is open finds no
            // message to show.
            QNErrorMessageBox(host, nullptr, text.data(), caption, 0, 0x2010);
        }
    } else if (code == QN_HELP_FORGETMESSAGE) {
        if (error)
            *error = 0;
    } else {
        QNCallStandardHelp(host, module, helpString);
    }
    return QN_OK;
}

std::string ControlText(HWND control)
{
    char text[64] = {};
    GetWindowTextA(control, text, sizeof text);
    return text;
}

void SetControlInt(HWND control, int value)
{
    // The longest value, -2147483648, takes 12 bytes with its terminating zero.
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    SetWindowTextA(control, text);
}

}  // namespace toolentry
