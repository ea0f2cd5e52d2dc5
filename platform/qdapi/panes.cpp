// Option panes and hook procedures of the tools: a pane is made from the tool library's
// dialog template (in the interface language), its controls renumbered by the pane's id
// shift, and its messages passed to the tool's pane procedure.
#include "state.h"

#include "qdlang.h"

namespace qdapi {

// Shows a tool's option pane as a modeless dialog, with at most one per instance, and calls the
// tool's hook procedure. QNShowToolPane creates the window, shifts its control ids, records the
// pane in the instance and only then tells the tool. From that point PaneDialogProc passes window
// messages on; FreePane reverses the steps. The pane's address serves as the handle with which the
// tool asks for its id shift.
struct Pane {
    Instance* inst;
    HWND wnd;
    QNPaneProc proc;
    int shift;
};

namespace {

// Shared by the panes of all instances, so panes opened one after another get different id shifts.
int g_paneSerial;

// The table is a list of pointers ended by null, and a tool without panes may have no table at
// all.
const ToolUIDescriptor* FindElement(Instance* inst, int index, int kind)
{
    for (const ToolUIDescriptor* const* p = inst->tool->descriptor->panes; p && *p; ++p)
        if ((*p)->index == index && (*p)->kind == kind)
            return *p;
    return nullptr;
}

const ToolUIDescriptor* FindKind(Instance* inst, int kind)
{
    for (const ToolUIDescriptor* const* p = inst->tool->descriptor->panes; p && *p; ++p)
        if ((*p)->kind == kind)
            return *p;
    return nullptr;
}

// The descriptor holds a string id, not an address: the string is the name of a function exported
// by the tool library. Null when the string is missing or nothing is exported under it.
FARPROC ProcOf(Instance* inst, const ToolUIDescriptor* e)
{
    char name[128];
    HMODULE m = inst->tool->library->module.get();
    if (LoadLangString(m, UINT(e->procNameId), name, sizeof name) <= 0)
        return nullptr;
    return GetProcAddress(m, name);
}

// The template in the interface language when the library has one, else its own choice.
HRSRC FindTemplate(HMODULE module, int id)
{
    if (HRSRC res = FindResourceInUILanguage(module, reinterpret_cast<LPCSTR>(RT_DIALOG), MAKEINTRESOURCEA(id)))
        return res;
    return FindResourceA(module, MAKEINTRESOURCEA(id), reinterpret_cast<LPCSTR>(RT_DIALOG));
}

INT_PTR CALLBACK PaneDialogProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return win::Guard(INT_PTR(FALSE), [&]() -> INT_PTR {
        if (message == WM_INITDIALOG) {
            // The Pane pointer passed at creation is kept in the window, where later messages pick
            // it up. TRUE lets the dialog manager set the default focus.
            SetWindowLongPtrA(wnd, GWLP_USERDATA, lParam);
            return TRUE;
        }
        Pane* pane = reinterpret_cast<Pane*>(GetWindowLongPtrA(wnd, GWLP_USERDATA));
        // pane->wnd is still null while the dialog is being created, so the tool receives no
        // messages until its controls are renumbered; QN_PANE_SHOWN takes the place of
        // WM_INITDIALOG.
        if (!pane || !pane->proc || pane->wnd != wnd)
            return FALSE;
        Instance* inst = pane->inst;
        LRESULT handled = CallEntry(inst, [&] {
            return int(pane->proc(inst->host(), wnd, reinterpret_cast<QNINST>(inst), message, wParam, lParam));
        });
        return handled ? TRUE : FALSE;
    });
}

BOOL CALLBACK Renumber(HWND child, LPARAM shift)
{
    int id = GetDlgCtrlID(child);
    // Ids below 101, such as OK and Cancel, and the static id 0xFFFF stay as they are. With a
    // shift of 3000, control 105 becomes 3105.
    if (id >= 101 && id < 0xFFFF)
        SetWindowLongPtrA(child, GWLP_ID, id + shift);
    return TRUE;
}

}  // namespace

// The tool hears QN_PANE_HIDDEN while window, controls and shift are all still available. The
// record is deleted last because DestroyWindow sends further messages that reach it.
void FreePane(Instance* inst)
{
    Pane* pane = inst->pane;
    if (!pane)
        return;
    // The window may already be gone, for instance destroyed together with its parent; then only
    // the record is freed.
    if (IsWindow(pane->wnd)) {
        SendMessageA(pane->wnd, QN_PANE_HIDDEN, 0, 0);
        DestroyWindow(pane->wnd);
    }
    inst->pane = nullptr;
    delete pane;
}

}  // namespace qdapi

using namespace qdapi;

extern "C" {

HWND WINAPI QNShowToolPane(SitePrivateData* site, QNINST tool, int index, HWND parent)
{
    return QdapiGuard(HWND(nullptr), [&]() -> HWND {
        Instance* inst = FindInstance(tool);
        if (!site || site != Global().site || !inst) {
            Fail(QN_ERR_NOTREGISTERED, "QNShowToolPane: unknown handle");
            return nullptr;
        }
        // Done before the lookup, so a failed call leaves the instance without a pane.
        FreePane(inst);
        const ToolUIDescriptor* e = FindElement(inst, index, QN_PANE_DIALOG);
        if (!e) {
            Fail(QN_ERR_PARAMINDEX, inst->tool->name + " has no option pane " + std::to_string(index));
            return nullptr;
        }
        HMODULE module = inst->tool->library->module.get();
        QNPaneProc proc = reinterpret_cast<QNPaneProc>(reinterpret_cast<void*>(ProcOf(inst, e)));
        HRSRC res = FindTemplate(module, e->templateId);
        HGLOBAL data = res ? LoadResource(module, res) : nullptr;
        const DLGTEMPLATE* dialog = data ? static_cast<const DLGTEMPLATE*>(LockResource(data)) : nullptr;
        if (!proc || !dialog) {
            Fail(QN_ERR_CREATE, inst->tool->name + ": no pane procedure or template");
            return nullptr;
        }
        // The shift runs from 1000 to 20000: serial 0 gives 1000, 19 gives 20000 and 20 starts
        // again at 1000.
        Pane* pane = new Pane{inst, nullptr, proc, 1000 * (1 + g_paneSerial++ % 20)};
        HWND wnd = CreateDialogIndirectParamA(module, dialog, parent, PaneDialogProc, reinterpret_cast<LPARAM>(pane));
        if (!wnd) {
            // The instance does not know the pane yet, so FreePane would not find it.
            delete pane;
            Fail(QN_ERR_CREATE, inst->tool->name + ": the pane window cannot be made");
            return nullptr;
        }
        // Has to precede QN_PANE_SHOWN, as the tool then addresses its controls by the shifted
        // ids.
        EnumChildWindows(wnd, Renumber, pane->shift);
        pane->wnd = wnd;
        // Set before the message, so that QNGetPaneIDShift already finds the pane when the tool
        // calls it from there.
        inst->pane = pane;
        SendMessageA(wnd, QN_PANE_SHOWN, 0, reinterpret_cast<LPARAM>(pane));
        // Shows the pane without taking activation from the current window.
        ShowWindow(wnd, SW_SHOWNA);
        return wnd;
    });
}

int WINAPI QNHideToolPane(SitePrivateData* site, QNINST tool)
{
    return QdapiGuard([&] {
        Instance* inst = FindInstance(tool);
        if (!site || site != Global().site || !inst)
            return Fail(QN_ERR_NOTREGISTERED, "QNHideToolPane: unknown handle");
        // Hiding destroys the window; showing again builds a new one with another shift. Without a
        // pane the call still succeeds.
        FreePane(inst);
        return int(QN_OK);
    });
}

int WINAPI QNSetToolPaneActive(SitePrivateData* site, QNINST tool, int active)
{
    return QdapiGuard([&] {
        Instance* inst = FindInstance(tool);
        if (!site || site != Global().site || !inst)
            return Fail(QN_ERR_NOTREGISTERED, "QNSetToolPaneActive: unknown handle");
        if (!inst->pane)
            return Fail(QN_ERR_PARAMINDEX, inst->tool->name + ": no pane is shown");
        SendMessageA(inst->pane->wnd, QN_PANE_ACTIVE, WPARAM(active), 0);
        return int(QN_OK);
    });
}

int WINAPI QNCallToolHook(SitePrivateData* site, QNINST tool, QNHOOKMSG* message, LRESULT* result)
{
    return QdapiGuard(0, [&] {
        Instance* inst = FindInstance(tool);
        if (!site || site != Global().site || !inst || !message || !result)
            return 0;
        // The first hook entry is used whatever its index. The result is set to 0 beforehand, so
        // it is defined when there is no hook or the hook leaves it alone.
        const ToolUIDescriptor* e = FindKind(inst, QN_PANE_HOOK);
        QNHookProc hook = e ? reinterpret_cast<QNHookProc>(reinterpret_cast<void*>(ProcOf(inst, e))) : nullptr;
        *result = 0;
        if (!hook)
            return 0;
        return CallEntry(inst, [&] { return hook(inst->host(), message, tool, result); });
    });
}

int WINAPI QNGetPaneIDShift(QNHOST host, QNPANE pane)
{
    return QdapiGuard(0, [&] {
        if (!KnownHandle(host) || !pane)
            return 0;
        // The handle is only compared with the known panes and never dereferenced, so one for a
        // closed pane that matches no open pane gives 0.
        for (Instance* inst : Global().instances)
            if (reinterpret_cast<QNPANE>(inst->pane) == pane)
                return inst->pane->shift;
        return 0;
    });
}

// The end of a hook's chain: reports the message as not handled, with result 0.
int WINAPI QNDefQNHookProc(QNHOST, QNHOOKMSG*, LRESULT* result)
{
    if (result)
        *result = 0;
    return 0;
}

}  // extern "C"
