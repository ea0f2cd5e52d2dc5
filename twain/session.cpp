// lumbro's exports and its connection to the source manager and the source: opening,
// selecting, enabling and tearing down, the message filter and the error boxes.
#define LUMBRO_BUILD
#include "lumbro.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lumbro_res.h"
#include "session.h"
#include "win/guard.h"

namespace lumbro {

namespace {

// Connects an application to a TWAIN source through the source manager and keeps the whole
// connection in one module-wide session. InitTWAIN records the parent window and application
// identity, and must run before AcquireTWAIN, which opens the manager, opens the source and
// enables it. From then on the application's messages go through ProcessTWAINMessage, where the
// source's signals start the transfers or the teardown. Each of the manager-open, source-open and
// source-enabled flags is set only after its call succeeds and cleared only after the matching
// close succeeds, so Teardown can tell what is left to undo.
HINSTANCE g_instance = nullptr;
Session g_session;

// A missing string gives an empty text, and one longer than 511 characters is cut to fit the
// buffer.
std::string LoadText(UINT id)
{
    char text[512] = {};
    int n = LoadStringA(g_instance, id, text, sizeof text);
    return std::string(text, size_t(n > 0 ? n : 0));
}

// 0 tells ShowStatus to show no box; unlisted codes get a general text instead, so they are still
// reported.
UINT StringOfCondition(TW_UINT16 cc)
{
    switch (cc) {
    case TWCC_SUCCESS: return IDS_UNKNOWN_STATUS;
    case TWCC_BUMMER: return IDS_BUMMER;
    case TWCC_LOWMEMORY: return IDS_LOW_MEMORY;
    case TWCC_NODS: return IDS_NO_SOURCE;
    case TWCC_MAXCONNECTIONS: return IDS_IN_USE;
    case TWCC_OPERATIONERROR: return 0;  // the source told the user itself
    case TWCC_BADCAP: return IDS_BAD_CAP;
    case TWCC_BADPROTOCOL: return IDS_BAD_PROTOCOL;
    case TWCC_BADVALUE: return IDS_BAD_VALUE;
    case TWCC_SEQERROR: return IDS_SEQUENCE;
    default: return IDS_UNKNOWN_CODE;
    }
}

void ShowBox(HWND owner, const std::string& text)
{
    MessageBoxA(owner, text.c_str(), LoadText(IDS_CAPTION).c_str(), MB_OK);
}

// The null destination addresses the manager itself rather than a source. The entry must be set,
// so callers check it or the open flag first.
TW_UINT16 CallManager(TW_UINT16 dat, TW_UINT16 msg, void* data)
{
    return g_session.entry(&g_session.app, nullptr, DG_CONTROL, dat, msg, data);
}

// The entry points into the module, so both go together. A null entry is also how ShowStatus
// recognises that no manager is loaded.
void FreeManager()
{
    g_session.managerModule.reset();
    g_session.entry = nullptr;
}

// Loads the manager from the Windows folder by the full path checked there (a bare name
// would let the search order pick another copy) and opens it.
bool OpenManager(HWND owner)
{
    Session& s = g_session;
    if (s.managerOpen)
        return true;
    char dir[MAX_PATH] = {};
    // With too small a buffer the call returns the size it needs, so n of MAX_PATH or more means
    // that dir holds no usable path; 0 means failure. Both are refused below.
    UINT n = GetWindowsDirectoryA(dir, MAX_PATH);
    std::string path = std::string(dir, n < MAX_PATH ? n : 0) + "\\" + LoadText(IDS_MANAGER_FILE);
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (n > 0 && n < MAX_PATH && attributes != INVALID_FILE_ATTRIBUTES &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        win::Module module = win::Module::Load(path.c_str());
        // Handle values below 32 are the old library-loading error codes, so they count as failure
        // along with null.
        if (reinterpret_cast<UINT_PTR>(module.get()) >= 32) {
            s.managerModule = std::move(module);
            s.entry = reinterpret_cast<DSMENTRYPROC>(s.managerModule.Proc(MAKEINTRESOURCEA(1)));
        }
        // The manager takes the parent window by address, and it assigns the application's Id
        // during this call.
        if (s.entry && CallManager(DAT_PARENT, MSG_OPENDSM, &s.parent) == TWRC_SUCCESS) {
            s.managerOpen = true;
            return true;
        }
    }
    // The status must be asked for before FreeManager, while the entry can still be called.
    ShowStatus(owner);
    FreeManager();
    return false;
}

void CloseManager(HWND owner)
{
    Session& s = g_session;
    if (!s.managerOpen)
        return;
    // On failure the flag and the module both stay, so a later call can try the close again.
    if (CallManager(DAT_PARENT, MSG_CLOSEDSM, &s.parent) != TWRC_SUCCESS) {
        ShowText(owner, IDS_CLOSING_DSM);
        return;
    }
    s.managerOpen = false;
    FreeManager();
}

bool OpenSource(HWND owner)
{
    Session& s = g_session;
    if (CallManager(DAT_IDENTITY, MSG_OPENDS, &s.source) != TWRC_SUCCESS) {
        // Asked for straight after the failed call, because the condition code describes the
        // latest operation.
        ShowStatus(owner);
        return false;
    }
    s.sourceOpen = true;
    return true;
}

void CloseSource(HWND owner)
{
    Session& s = g_session;
    if (!s.sourceOpen)
        return;
    if (CallManager(DAT_IDENTITY, MSG_CLOSEDS, &s.source) != TWRC_SUCCESS) {
        ShowText(owner, IDS_CLOSING_DS);
        return;
    }
    s.sourceOpen = false;
    // The session stays busy through disabling and is released only here, once the source has
    // really closed.
    s.busy = false;
}

bool EnableSource(HWND owner)
{
    Session& s = g_session;
    // Set before the call, so IsTWAINMenuGray already answers TRUE while the source is being
    // enabled. If enabling fails, AcquireTWAIN's CloseSource clears it.
    s.busy = true;
    TW_USERINTERFACE ui{};
    ui.ShowUI = 1;
    ui.ModalUI = 0;
    ui.hParent = s.parent;
    if (CallSource(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) {
        ShowText(owner, IDS_ENABLING_DS);
        return false;
    }
    s.sourceEnabled = true;
    // The source may change ModalUI during the call, so it is read back afterwards.
    s.modalUi = ui.ModalUI != 0;
    return true;
}

void DisableSource(HWND owner)
{
    Session& s = g_session;
    TW_USERINTERFACE ui{};
    ui.hParent = s.parent;
    if (CallSource(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui) != TWRC_SUCCESS) {
        ShowText(owner, IDS_DISABLING_DS);
        return;
    }
    s.sourceEnabled = false;
}

}  // namespace

Session& State() { return g_session; }
HINSTANCE Instance() { return g_instance; }

TW_UINT16 CallSource(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data)
{
    return g_session.entry(&g_session.app, &g_session.source, dg, dat, msg, data);
}

void ShowText(HWND owner, UINT stringId) { ShowBox(owner, LoadText(stringId)); }

void ShowStatus(HWND owner)
{
    Session& s = g_session;
    if (!s.entry) {
        ShowText(owner, IDS_NO_MANAGER);
        return;
    }
    TW_STATUS status{};
    if (CallManager(DAT_STATUS, MSG_GET, &status) != TWRC_SUCCESS) {
        ShowText(owner, IDS_NO_STATUS);
        return;
    }
    UINT id = StringOfCondition(status.ConditionCode);
    if (id == 0)
        return;
    std::string text = LoadText(id);
    if (id == IDS_IN_USE) {
        // The stored text names the source through "%s".
        char name[sizeof s.source.ProductName + 1] = {};
        // The array is one byte longer than the field and zeroed, so the name is terminated even
        // when it fills the field.
        memcpy(name, s.source.ProductName, sizeof s.source.ProductName);
        std::vector<char> out(text.size() + sizeof name + 1);
        snprintf(out.data(), out.size(), text.c_str(), name);
        text = out.data();
    }
    ShowBox(owner, text);
}

// Undoes the steps of AcquireTWAIN in reverse, as TWAIN requires. Steps whose flag is clear are
// skipped, so a repeated call does nothing once all is closed.
void Teardown(HWND owner)
{
    Session& s = g_session;
    if (s.sourceEnabled)
        DisableSource(owner);
    if (s.sourceOpen)
        CloseSource(owner);
    CloseManager(owner);
}

}  // namespace lumbro

using namespace lumbro;

// TRUE means that the message belonged to the source and the application must not dispatch it.
// Without an open source the answer is FALSE at once, so a message loop can call this for each
// message.
BOOL ProcessTWAINMessage(MSG* message, HWND receiver)
{
    return win::Guard(BOOL(FALSE), [&]() -> BOOL {
        Session& s = State();
        if (!message || !s.managerOpen || !s.sourceOpen)
            return FALSE;
        TW_EVENT event{};
        event.pEvent = message;
        // Preset so that neither case below runs unless the source reports a signal.
        event.TWMessage = MSG_NULL;
        TW_UINT16 rc = CallSource(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
        switch (event.TWMessage) {
        case MSG_XFERREADY:
            // A ready signal that arrives while transfers are running must not start a second,
            // nested run.
            if (!s.transferring)
                RunTransfers(receiver);
            break;
        case MSG_CLOSEDSREQ:
            if (s.transferring)
                s.closeRequested = true;  // torn down once the transfers have ended
            else
                Teardown(receiver);
            break;
        }
        return rc == TWRC_DSEVENT;
    });
}

void InitTWAIN(HWND parent)
{
    win::Catch([&] {
        Session& s = State();
        s.parent = parent;
        s.app.Id = 0;
        TwFillIdentity(s.app, "CORVANE 3.0", 5, "Quend Software", "Corvane", "Corvane 3.0");
    });
}

void TerminateTWAIN()
{
    win::Catch([] { Teardown(State().parent); });
}

// A result of 1 means only that the source is enabled; the images arrive later, through
// ProcessTWAINMessage.
int AcquireTWAIN(HWND, BOOL nativeTransfer, BOOL forceTruecolor)
{
    return win::Guard(0, [&]() -> int {
        Session& s = State();
        // One connection at a time: an acquisition already running is left alone.
        if (s.sourceOpen)
            return 0;
        if (!OpenManager(s.parent))
            return 0;
        // Cleared so that the manager opens its default source.
        s.source.Id = 0;
        memset(s.source.ProductName, 0, sizeof s.source.ProductName);
        s.nativeTransfer = nativeTransfer != FALSE;
        s.forceTruecolor = forceTruecolor != FALSE;
        s.closeRequested = false;
        if (OpenSource(s.parent) && EnableSource(s.parent))
            return 1;
        // Enabling has not succeeded here, so there is nothing to disable. CloseSource returns at
        // once if the source never opened.
        CloseSource(s.parent);
        CloseManager(s.parent);
        return 0;
    });
}

int SelectTWAINSource()
{
    return win::Guard(0, [&]() -> int {
        Session& s = State();
        if (s.sourceOpen)
            return 0;  // the manager stays as the running acquisition needs it
        if (!OpenManager(s.parent))
            return s.managerOpen;
        TW_IDENTITY chosen{};
        // Fills in the current default, so that the selection dialog can start on it.
        CallManager(DAT_IDENTITY, MSG_GETDEFAULT, &chosen);
        TW_UINT16 rc = CallManager(DAT_IDENTITY, MSG_USERSELECT, &chosen);
        int result = 0;
        if (rc == TWRC_SUCCESS) {
            // AcquireTWAIN blanks the Id and name again, so the choice reaches it through the
            // manager's default, which a successful MSG_USERSELECT updates.
            s.source = chosen;
            result = 1;
        } else if (rc != TWRC_CANCEL) {
            ShowText(s.parent, IDS_ACCESSING_DS);
        }
        CloseManager(s.parent);
        return result;
    });
}

BOOL IsTWAINMenuGray()
{
    return win::Guard(BOOL(FALSE), [] { return State().busy ? TRUE : FALSE; });
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        // LoadText needs this handle to find the module's own string table.
        lumbro::g_instance = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
