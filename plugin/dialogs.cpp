// The plug-in folders dialog and the registration progress dialog.
#include "dialogs.h"

#include <commctrl.h>
#include <shlobj.h>

#include <cstdio>

#include "globals.h"
#include "qdlang.h"
#include "registry.h"
#include "win/guard.h"

namespace {

// Runs a modal dialog for editing the plug-in folders and a modeless one showing progress. The
// folders dialog keeps its working state in the list box: filled from the registry at the start,
// changed by Add and Remove, and copied to the caller's vector only on OK. The vector's address
// travels from the dialog's start parameter to OnOk in the window property named here. The
// progress dialog disables its owner in Create, handles waiting messages in each SetPos while it
// exists, and needs Destroy to enable the owner again.
const char kListProp[] = "PISELDIRPROP";

bool BrowseWithShell(HWND owner, const char* title, std::string* path)
{
    BROWSEINFOA bi{};
    bi.hwndOwner = owner;
    bi.lpszTitle = title;
    bi.ulFlags = BIF_RETURNONLYFSDIRS;
    LPITEMIDLIST item = SHBrowseForFolderA(&bi);
    if (!item)
        return false;
    char chosen[MAX_PATH] = {};
    bool ok = SHGetPathFromIDListA(item, chosen) != FALSE;
    // The shell leaves freeing the item list to the caller, so this runs whether or not a path was
    // obtained.
    CoTaskMemFree(item);
    if (ok)
        *path = chosen;
    return ok;
}

// Never null, since PISetFolderBrowser turns null back into the shell's picker; OnAdd relies on
// that and calls it unchecked.
PIFolderBrowser g_browser = BrowseWithShell;

// A dialog template of plugin in the chosen language, else the platform's choice.
const DLGTEMPLATE* Template(HINSTANCE module, int id)
{
    HRSRC res = FindResourceInUILanguage(module, reinterpret_cast<LPCSTR>(RT_DIALOG), MAKEINTRESOURCEA(id));
    if (!res)
        res = FindResourceA(module, MAKEINTRESOURCEA(id), reinterpret_cast<LPCSTR>(RT_DIALOG));
    HGLOBAL h = res ? LoadResource(module, res) : nullptr;
    return h ? static_cast<const DLGTEMPLATE*>(LockResource(h)) : nullptr;
}

std::string String(UINT id)
{
    char text[512] = {};
    LoadLangString(PIModule(), id, text, sizeof text);
    return text;
}

// Remove is usable only while a row is selected. Deleting the selected row clears the selection,
// so the state has to be refreshed after a removal too.
void UpdateRemove(HWND dlg)
{
    EnableWindow(GetDlgItem(dlg, IDC_FOLDER_REMOVE), SendDlgItemMessageA(dlg, IDC_FOLDER_LIST, LB_GETCURSEL, 0, 0) != LB_ERR);
}

// Compares keys but stores the path as it was picked, so a listed C:\Plug also blocks c:\plug, and
// the first spelling stays in the list.
void OnAdd(HWND dlg)
{
    const std::string title = String(IDS_SELECT_FOLDER);
    std::string path;
    const bool picked = win::Guard(false, [&] { return g_browser(dlg, title.empty() ? nullptr : title.c_str(), &path); });
    if (!picked || path.empty())
        return;
    HWND list = GetDlgItem(dlg, IDC_FOLDER_LIST);
    const std::string key = PIFolderKey(path);
    const int count = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char item[MAX_PATH * 2] = {};
        // LB_GETTEXT takes no buffer size, so the length is checked first; a row of 520 bytes or
        // more would not fit with its terminator.
        if (SendMessageA(list, LB_GETTEXTLEN, i, 0) >= LRESULT(sizeof item))
            continue;
        SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item));
        if (PIFolderKey(item) == key) {
            // The path is an argument of the message's own format, never a format itself.
            const std::string format = String(IDS_FOLDER_LISTED);
            std::vector<char> text(format.size() + path.size() + 16);
            snprintf(text.data(), text.size(), format.c_str(), path.c_str());
            const std::string caption = String(IDS_PLUGIN_WARNING);
            MessageBoxA(dlg, text.data(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(path.c_str()));
}

// Appends without clearing the vector, so the caller should pass an empty one. An empty list box
// adds nothing but still ends with 1, which keeps it distinct from Cancel.
void OnOk(HWND dlg)
{
    auto* folders = static_cast<std::vector<std::string>*>(GetPropA(dlg, kListProp));
    HWND list = GetDlgItem(dlg, IDC_FOLDER_LIST);
    const int count = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
    if (folders && count > 0) {
        for (int i = 0; i < count; ++i) {
            LRESULT n = SendMessageA(list, LB_GETTEXTLEN, i, 0);
            if (n == LB_ERR)
                continue;
            // The extra byte is for the terminator LB_GETTEXT writes.
            std::string item(size_t(n) + 1, 0);
            SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&item[0]));
            // Drops that terminator and caps the path at 259 bytes, the most a MAX_PATH buffer
            // holds beside its zero.
            item.resize(size_t(n) < 259 ? size_t(n) : 259);
            folders->push_back(item);
        }
    }
    EndDialog(dlg, 1);
}

// The active window or, when that is a child window, its first ancestor that is not one.
HWND ActiveTopLevel()
{
    // Sees only windows of the calling thread; with none active the result is null and callers go
    // on without an owner.
    HWND wnd = GetActiveWindow();
    while (wnd && (GetWindowLongPtrA(wnd, GWL_STYLE) & WS_CHILD))
        wnd = GetParent(wnd);
    return wnd;
}

// Leaves every message to the default dialog handling, so Esc or a button does not close the
// progress dialog; the code that opened it does.
INT_PTR CALLBACK QuietProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

}  // namespace

std::string PIFolderKey(const std::string& folder)
{
    char full[MAX_PATH * 2] = {};
    DWORD n = GetFullPathNameA(folder.c_str(), sizeof full, full, nullptr);
    // A result of zero means failure and one at or above the buffer size means the path did not
    // fit; both fall back to the folder as given, which is why slashes are still converted below.
    std::string s = (n > 0 && n < sizeof full) ? std::string(full, n) : folder;
    for (char& c : s)
        if (c == '/')
            c = '\\';
    while (s.size() > 3 && s.back() == '\\')
        s.pop_back();
    if (!s.empty())
        CharLowerBuffA(&s[0], DWORD(s.size()));
    return s;
}

void PIWarnUnreadableModules(const std::string& paths)
{
    HWND owner = ActiveTopLevel();
    // The paths are an argument of the message's own format, never a format themselves.
    const std::string format = String(IDS_MODULES_UNREADABLE);
    std::vector<char> text(format.size() + paths.size() + 16);
    snprintf(text.data(), text.size(), format.c_str(), paths.c_str());
    const std::string caption = String(IDS_PLUGIN_WARNING);
    MessageBoxA(owner, text.data(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void PISetFolderBrowser(PIFolderBrowser browser)
{
    g_browser = browser ? browser : BrowseWithShell;
}

INT_PTR CALLBACK PIFoldersDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return win::Guard(INT_PTR(FALSE), [&]() -> INT_PTR {
        switch (msg) {
        case WM_INITDIALOG:
            // The property lets OnOk find the vector later without a global; a null pointer makes
            // OnOk skip the copying.
            SetPropA(dlg, kListProp, reinterpret_cast<HANDLE>(lParam));
            if (CPIRegistry* registry = PIRegistry())
                for (const std::string& f : registry->folders())
                    SendDlgItemMessageA(dlg, IDC_FOLDER_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
            UpdateRemove(dlg);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
            case IDC_FOLDER_LIST:
                UpdateRemove(dlg);
                return TRUE;
            case IDOK:
                OnOk(dlg);
                return TRUE;
            case IDCANCEL:
                EndDialog(dlg, 2);
                return TRUE;
            case IDC_FOLDER_ADD:
                OnAdd(dlg);
                return TRUE;
            case IDC_FOLDER_REMOVE: {
                LRESULT sel = SendDlgItemMessageA(dlg, IDC_FOLDER_LIST, LB_GETCURSEL, 0, 0);
                if (sel != LB_ERR)
                    SendDlgItemMessageA(dlg, IDC_FOLDER_LIST, LB_DELETESTRING, WPARAM(sel), 0);
                UpdateRemove(dlg);
                return TRUE;
            }
            }
            return FALSE;
        case WM_DESTROY:
            // A window has to remove the properties it added before it is gone. This drops only
            // the entry, as the vector belongs to the caller.
            RemovePropA(dlg, kListProp);
            return FALSE;
        }
        return FALSE;
    });
}

INT_PTR PIRunFoldersDialog(HWND owner, std::vector<std::string>* list)
{
    const DLGTEMPLATE* t = Template(PIModule(), IDD_PLUGIN_FOLDERS);
    if (!t)
        return -1;
    // Made as a Unicode window so that its template's texts keep every character, whatever
    // the ANSI code page.
    return DialogBoxIndirectParamW(PIModule(), t, owner, PIFoldersDlgProc, reinterpret_cast<LPARAM>(list));
}

// ---- progress dialog ----------------------------------------------------------------------

CPIProgressDlg::CPIProgressDlg(HINSTANCE instance, int templateId) : m_instance(instance), m_templateId(templateId) {}

// Enables the owner again if the dialog is still up. Inside a destructor the virtual call runs
// this class's Destroy, not an override in a derived class.
CPIProgressDlg::~CPIProgressDlg()
{
    if (m_created)
        Destroy();
}

void CPIProgressDlg::SetPos(int done)
{
    if (!m_created)
        return;
    // A dialog created hidden appears with the first position reported; clearing the flag makes
    // this happen once.
    if (m_hidden) {
        m_hidden = false;
        ShowWindow(m_wnd, SW_SHOW);
        UpdateWindow(m_wnd);
        SetFocus(m_wnd);
    }
    // Three of eight steps give 300 / 8 = 37 percent. A step count of zero or less shows 0 instead
    // of dividing.
    SendDlgItemMessageA(m_wnd, IDC_SCAN_PROGRESS, PBM_SETPOS, WPARAM(m_steps > 0 ? done * 100 / m_steps : 0), 0);
    PumpMessages();
}

// The bar shows a percentage (SetPos), so its range stays 0..100 whatever the steps.
void CPIProgressDlg::SetRange(int steps)
{
    // Kept even without a window, so a later SetPos scales by it.
    m_steps = steps;
    if (m_wnd) {
        SendDlgItemMessageA(m_wnd, IDC_SCAN_PROGRESS, PBM_SETRANGE32, 0, 100);
        SendDlgItemMessageA(m_wnd, IDC_SCAN_PROGRESS, PBM_SETPOS, 0, 0);
    }
}

void CPIProgressDlg::SetText(const char* text)
{
    if (m_wnd)
        SetDlgItemTextA(m_wnd, IDC_SCAN_STATUS, text);
}

BOOL CPIProgressDlg::Create()
{
    // A second window would overwrite the handle and the saved owner state of the first.
    if (m_created || m_wnd)
        return FALSE;
    HWND owner = ActiveTopLevel();
    const DLGTEMPLATE* t = Template(m_instance, m_templateId);
    m_wnd = t ? CreateDialogIndirectParamW(m_instance, t, owner, QuietProc, 0) : nullptr;
    if (!m_wnd)
        return FALSE;
    // The owner takes no input while the modules are read.
    m_owner = owner;
    // EnableWindow returns nonzero if the window was already disabled, so the flag is set only
    // when this call did it, and Destroy leaves an owner disabled by others alone.
    m_ownerDisabled = owner && !EnableWindow(owner, FALSE);
    SetDlgItemTextA(m_wnd, IDC_SCAN_NAME, "");
    SetDlgItemTextA(m_wnd, IDC_SCAN_MODULE, "");
    SendDlgItemMessageA(m_wnd, IDC_SCAN_PROGRESS, PBM_SETRANGE32, 0, 100);
    SendDlgItemMessageA(m_wnd, IDC_SCAN_PROGRESS, PBM_SETSTEP, 1, 0);
    // Moves the bar from 0 to 1 before any step is reported; SetRange and SetPos overwrite it.
    SendDlgItemMessageA(m_wnd, IDC_SCAN_PROGRESS, PBM_STEPIT, 0, 0);
    // Shows a status that was chosen before the window existed.
    if (m_status != -1)
        SetStatus(m_status);
    RECT o{}, d{};
    if (owner)
        GetWindowRect(owner, &o);
    else
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &o, 0);
    GetWindowRect(m_wnd, &d);
    const int w = d.right - d.left, h = d.bottom - d.top;
    // Centres over the owner, or over the work area without one: an owner from 100 to 900 and a
    // dialog 300 wide give 100 + 400 - 150 = 350.
    SetWindowPos(m_wnd, nullptr, o.left + (o.right - o.left) / 2 - w / 2, o.top + (o.bottom - o.top) / 2 - h / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!m_hidden) {
        ShowWindow(m_wnd, SW_SHOW);
        UpdateWindow(m_wnd);
    }
    SetFocus(m_wnd);
    m_cursorBefore = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    m_created = true;
    return TRUE;
}

void CPIProgressDlg::Destroy()
{
    m_created = false;
    SetCursor(m_cursorBefore);
    // The owner must be enabled before the dialog is destroyed, or Windows may activate some other
    // window in its place.
    if (m_ownerDisabled)
        EnableWindow(m_owner, TRUE);
    m_ownerDisabled = false;
    if (m_wnd)
        DestroyWindow(m_wnd);
    m_wnd = nullptr;
}

void CPIProgressDlg::PumpMessages()
{
    // Every window of the thread gets its pending messages, so the windows behind the dialog
    // repaint and take what was posted to them (the owner is disabled, so no input reaches
    // it). A quit is put back for the program's own loop, which ends on it.
    MSG msg;
    // The limit keeps a steady stream of messages from stalling the work, and m_wnd is tested each
    // round because a dispatched message may lead to Destroy.
    for (int i = 0; i < 16 && m_wnd && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            break;
        }
        if (!IsDialogMessageA(m_wnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

void CPIProgressDlg::Show(bool show, bool hidden)
{
    // Stored first because Create reads it. On a dialog already visible it hides nothing; it only
    // makes the next SetPos show and focus the window again.
    m_hidden = hidden;
    if (show && !m_created)
        Create();
    else if (!show && m_created)
        Destroy();
}

void CPIProgressDlg::SetStatus(int stringId)
{
    // Remembered without a window, and across Destroy, so the next Create shows it; -1 stands for
    // no status and leaves the current text.
    m_status = stringId;
    if (m_wnd && stringId != -1)
        SetText(String(UINT(stringId)).c_str());
}

void CPIProgressDlg::SetItemText(int control, const char* text)
{
    if (m_wnd)
        SetDlgItemTextA(m_wnd, control, text);
}
