// plugin.dll's entry and its C exports. Nothing thrown inside passes these functions.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs.h"
#include "globals.h"
#include "host.h"
#include "plugin.h"
#include "registry.h"
#include "win/guard.h"

#include <commctrl.h>

namespace {

// PIExecutePlugin's result for an exception: out of memory, or a failed run.
constexpr win::Codes<int> kRunCodes{PI_RUN_NOMEMORY, PI_RUN_FAILED, PI_RUN_FAILED};

bool Ready()
{
    return PIRegistry() && PIHost() && PIRegistry()->loaded();
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        PISetModule(instance);
        PICreateSupport();
    } else if (reason == DLL_PROCESS_DETACH) {
        // The registry writes its file in both cases.
        PIDestroySupport(reserved != nullptr);
    }
    return TRUE;
}

extern "C" BOOL WINAPI PIInitPluginSupport(const tagPIINITDATA* init)
{
    return win::Guard(BOOL(FALSE), [&]() -> BOOL {
        CPIRegistry* registry = PIRegistry();
        CPIHost* host = PIHost();
        if (!registry || !host || !init)
            return FALSE;
        // Started once per process: a second start (the filter tool starts plug-in
        // support for each of its instances) would register every filter again.
        if (registry->loaded())
            return TRUE;
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_PROGRESS_CLASS};
        InitCommonControlsEx(&icc);
        if (!registry->Start(init->registryPath, init->pluginFolder))
            return FALSE;
        host->FillFixedFields();
        return TRUE;
    });
}

extern "C" int WINAPI PIExecutePlugin(HWND owner, int pluginId, int parameterMode, COLORREF background,
                                      COLORREF foreground, CAbstractReadWA_Ex* result, CAbstractWriteWA_Ex* source,
                                      int originX, int originY, CAbstractWriteWA_Ex* mask, PIPROGRESSPROC progress,
                                      PIDISPLAYPROC display, int* keptToSelection)
{
    return win::Guard(kRunCodes, [&]() -> int {
        // A failure the caller can tell from "done": it would otherwise take the untouched
        // receiver as the filtered image.
        if (!Ready())
            return PI_RUN_NOPLUGIN;
        if (!owner || !result || !source || !mask || !keptToSelection)
            return PI_RUN_NOIMAGE;
        return PIHost()->Execute(owner, DWORD(pluginId), parameterMode, background, foreground, result, source,
                                 originX, originY, mask, progress, display, keptToSelection);
    });
}

extern "C" int WINAPI PIOpenPluginAboutDialog(HWND owner, int pluginId)
{
    return win::Guard(int(2), [&]() -> int {
        // Not ready or no owner is a failure the caller can tell from "shown".
        if (!Ready())
            return 2;
        return PIHost()->About(owner, DWORD(pluginId));
    });
}

extern "C" BOOL WINAPI PIGetPluginName(int pluginId, char* buffer, UINT* size)
{
    return win::Guard(BOOL(FALSE), [&]() -> BOOL {
        CPIRegistry* registry = PIRegistry();
        tagPIPLUGINREC rec;
        if (!registry || !size || !registry->Lookup(DWORD(pluginId), &rec))
            return FALSE;
        if (!buffer) {
            *size = UINT(strlen(rec.filterName) + 1);
            return TRUE;
        }
        if (*size < 1)
            return FALSE;
        UINT n = *size < 256 ? *size : 256;
        memcpy(buffer, rec.filterName, n);
        buffer[n - 1] = 0;
        size_t len = strlen(buffer);
        if (len >= 4 && strcmp(buffer + len - 3, "...") == 0)
            buffer[len - 3] = 0;
        return TRUE;
    });
}

extern "C" BOOL WINAPI PIAttachPluginMenu(HMENU menu, UINT firstId)
{
    return win::Guard(BOOL(FALSE), [&]() -> BOOL {
        return Ready() && firstId != 0 && PIRegistry()->AttachMenu(menu, firstId);
    });
}

extern "C" void WINAPI PIDettachPluginMenu(void)
{
    win::Catch([] {
        if (Ready())
            PIRegistry()->DetachMenu();
    });
}

extern "C" int WINAPI PIGetPluginIDByMenuID(UINT commandId)
{
    return win::Guard(int(-1), [&]() -> int {
        return Ready() ? PIRegistry()->IdByMenuId(commandId) : -1;
    });
}

extern "C" BOOL WINAPI PIOpenPluginDialog(HWND owner)
{
    return win::Guard(BOOL(FALSE), [&]() -> BOOL {
        if (!Ready())
            return FALSE;
        std::vector<std::string> folders;
        if (PIRunFoldersDialog(owner, &folders) == 1)
            PIRegistry()->Rescan(&folders);
        return TRUE;
    });
}

extern "C" PIPOSITION WINAPI PIGetFirstPluginCatgPosition(void)
{
    return win::Guard(static_cast<PIPOSITION>(nullptr), [&]() -> PIPOSITION {
        if (!Ready())
            return nullptr;
        return const_cast<PICategory*>(PIRegistry()->FirstCategory());
    });
}

extern "C" const char* WINAPI PIGetNextPluginCatg(PIPOSITION* pos, int* categoryIndex)
{
    return win::Guard(static_cast<const char*>(nullptr), [&]() -> const char* {
        if (!Ready() || !pos || !*pos)
            return nullptr;
        const PICategory* at = static_cast<const PICategory*>(*pos);
        UINT index = 0;
        const PICategory* next = PIRegistry()->NextCategory(at, &index);
        if (categoryIndex)
            *categoryIndex = int(index);
        *pos = const_cast<PICategory*>(next);
        return at->name;
    });
}

// A plug-in position is the id of the record it stands at: a position kept across a change
// of the registry then names no record that is gone, and finding the next one is a lookup.
static PIPOSITION PositionOf(const tagPIPLUGINREC* rec)
{
    return rec ? reinterpret_cast<PIPOSITION>(static_cast<uintptr_t>(rec->id)) : nullptr;
}

extern "C" PIPOSITION WINAPI PIGetFirstPluginPosition(void)
{
    return win::Guard(static_cast<PIPOSITION>(nullptr), [&]() -> PIPOSITION {
        if (!Ready())
            return nullptr;
        return PositionOf(PIRegistry()->FirstRecord());
    });
}

extern "C" const char* WINAPI PIGetNextPluginName(PIPOSITION* pos, int categoryIndex, int* pluginId)
{
    return win::Guard(static_cast<const char*>(nullptr), [&]() -> const char* {
        if (!Ready() || !pos)
            return nullptr;
        CPIRegistry* registry = PIRegistry();
        const tagPIPLUGINREC* rec = nullptr;
        if (*pos && categoryIndex >= 0)
            rec = registry->NextInCategory(DWORD(reinterpret_cast<uintptr_t>(*pos)), UINT(categoryIndex));
        if (rec) {
            if (pluginId)
                *pluginId = int(rec->id);
            *pos = PositionOf(registry->NextRecord(rec));
            return rec->filterName;
        }
        if (pluginId)
            *pluginId = 0;
        *pos = nullptr;
        return nullptr;
    });
}
