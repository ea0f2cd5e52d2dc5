// The plug-in folders dialog and the registration progress dialog, from plugin's resources
// in the language QDLANGSP.INI chooses.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "plugin_res.h"

// Folders compare as normalised full paths without regard to case.
std::string PIFolderKey(const std::string& folder);

// The warning that no filter could be read from the modules named (one path a line), over
// the active window.
void PIWarnUnreadableModules(const std::string& paths);

INT_PTR CALLBACK PIFoldersDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
// The folders dialog over `owner`; on OK `list` holds the folders of the list box. 1 OK,
// 2 Cancel, -1 when it cannot be shown.
INT_PTR PIRunFoldersDialog(HWND owner, std::vector<std::string>* list);

// The folder picker behind "Add...": (owner, title, path out) -> a folder was picked.
// Tests put their own in.
using PIFolderBrowser = bool (*)(HWND owner, const char* title, std::string* path);
void PISetFolderBrowser(PIFolderBrowser browser);

class CPIProgressDlg {
public:
    explicit CPIProgressDlg(HINSTANCE instance, int templateId = IDD_PLUGIN_SCAN);
    virtual ~CPIProgressDlg();
    CPIProgressDlg(const CPIProgressDlg&) = delete;
    CPIProgressDlg& operator=(const CPIProgressDlg&) = delete;

    virtual void SetPos(int done);
    virtual void SetRange(int steps);
    virtual void SetText(const char* text);
    virtual BOOL Create();
    virtual void Destroy();
    // Passes at most 16 pending messages of the thread on (the dialog's keys to the dialog);
    // a quit stays for the program's loop.
    virtual void PumpMessages();

    void Show(bool show, bool hidden);
    void SetStatus(int stringId);
    void SetItemText(int control, const char* text);
    HWND hwnd() const { return m_wnd; }

private:
    HINSTANCE m_instance;
    int m_templateId;
    int m_steps = 100;
    int m_status = -1;
    bool m_hidden = false;
    bool m_created = false;
    HWND m_wnd = nullptr;
    HCURSOR m_cursorBefore = nullptr;
    HWND m_owner = nullptr;
    bool m_ownerDisabled = false;
};
