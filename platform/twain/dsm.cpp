// The TWAIN source manager (TWAIN_32.DLL, DSM_Entry at ordinal 1): keeps the state of each
// application (manager opened or not, the condition code of its last failure, its own or
// one of a source it passed a triplet to), lists, selects, opens and
// closes the installed sources, and passes every triplet addressed to an open source on to
// that source's entry.
#include "dsm.h"
#include "win/guard.h"

#include <algorithm>
#include <cstring>

namespace {

// Calls arrive at DSM_Entry, and Entry finds the caller's record by the Id in its identity. A call
// without a destination goes to ManagerTriplet; one with a destination goes to the entry of a
// source which that application has open. The application and source lists are shared by all
// callers, and a source's ownerApp ties the two together. An application opens the manager, then a
// source, and closes them in the reverse order. Failures leave a condition code that the next
// status query reads and clears.
HMODULE g_self = nullptr;

struct Application {
    TW_UINT32 id = 0;
    HWND parent = nullptr;
    TW_UINT16 condition = TWCC_SUCCESS;
    size_t nextEnum = 0;  // position of MSG_GETNEXT
};

std::vector<Application> g_apps;
// Scan order is also the enumeration order. Replacing this list unloads the modules held in it, so
// it may change only while no source is open.
std::vector<dsm::Source> g_sources;
// Starts at 1 because 0 has a meaning of its own: an identity without a record in FindApp, and a
// closed source in ownerApp.
TW_UINT32 g_nextAppId = 1;
// Condition code for callers the manager does not know (manager not opened by them).
TW_UINT16 g_strangerCondition = TWCC_SUCCESS;

// The returned pointer points into g_apps, so opening or closing a manager afterwards can
// invalidate it.
Application* FindApp(const TW_IDENTITY* origin)
{
    if (!origin || origin->Id == 0)
        return nullptr;
    for (Application& a : g_apps)
        if (a.id == origin->Id)
            return &a;
    return nullptr;
}

bool AnySourceOpen()
{
    return std::any_of(g_sources.begin(), g_sources.end(),
                       [](const dsm::Source& s) { return s.ownerApp != 0; });
}

// Gives -1 only for an empty list. With sources A, B and C a remembered B gives 1, while a name no
// longer installed, or none, gives 0.
int DefaultIndex()
{
    if (g_sources.empty())
        return -1;
    std::string name = dsm::ReadDefaultSource();
    for (size_t i = 0; i < g_sources.size(); ++i)
        if (name == g_sources[i].identity.ProductName)
            return int(i);
    return 0;
}

// The source a caller means: by Id when given, else by product name, else the default.
int ResolveSource(const TW_IDENTITY* want)
{
    if (want && want->Id != 0) {
        for (size_t i = 0; i < g_sources.size(); ++i)
            if (g_sources[i].identity.Id == want->Id)
                return int(i);
    }
    // An Id that matched nothing falls through to here. An unknown name ends in -1 rather than the
    // default, so the caller is not given a source it did not name.
    if (want && want->ProductName[0] != '\0') {
        for (size_t i = 0; i < g_sources.size(); ++i)
            if (strncmp(g_sources[i].identity.ProductName, want->ProductName,
                        sizeof want->ProductName) == 0)
                return int(i);
        return -1;
    }
    return DefaultIndex();
}

TW_UINT16 Fail(Application* app, TW_UINT16 condition)
{
    if (app)
        app->condition = condition;
    else
        g_strangerCondition = condition;
    return TWRC_FAILURE;
}

TW_UINT16 SourceCondition(dsm::Source& s, TW_IDENTITY* origin)
{
    TW_STATUS st{};
    if (s.entry && s.entry(origin, DG_CONTROL, DAT_STATUS, MSG_GET, &st) == TWRC_SUCCESS)
        return st.ConditionCode;
    return TWCC_BUMMER;
}

TW_UINT16 OpenManager(TW_IDENTITY* origin, TW_MEMREF data)
{
    if (FindApp(origin))
        return Fail(FindApp(origin), TWCC_SEQERROR);
    if (!data)
        return Fail(nullptr, TWCC_BADVALUE);
    // A rescan would unload a source in use and could renumber the Ids its owner holds, so the old
    // list stays while any source is open.
    if (!AnySourceOpen())
        g_sources = dsm::ScanSources(g_self);
    Application app;
    app.id = g_nextAppId++;
    app.parent = *static_cast<HWND*>(data);
    origin->Id = app.id;
    g_apps.push_back(app);
    return TWRC_SUCCESS;
}

TW_UINT16 CloseManager(Application* app)
{
    bool hasSource = std::any_of(g_sources.begin(), g_sources.end(),
                                 [&](const dsm::Source& s) { return s.ownerApp == app->id; });
    // Otherwise ownerApp would name an application without a record, and the source could no
    // longer be reached or closed.
    if (hasSource)
        return Fail(app, TWCC_SEQERROR);
    g_apps.erase(std::remove_if(g_apps.begin(), g_apps.end(),
                                [&](const Application& a) { return a.id == app->id; }),
                 g_apps.end());
    return TWRC_SUCCESS;
}

TW_UINT16 OpenSource(Application* app, TW_IDENTITY* origin, TW_IDENTITY* want)
{
    int i = ResolveSource(want);
    if (i < 0)
        return Fail(app, TWCC_NODS);
    dsm::Source& s = g_sources[size_t(i)];
    // The caller learns which source it reached, also when that source is busy.
    *want = s.identity;
    if (s.ownerApp != 0)
        return Fail(app, TWCC_MAXCONNECTIONS);
    // Held locally until the source has accepted the open, so each failing return below unloads
    // the library again.
    dsm::Module module(LoadLibraryA(s.path.c_str()));
    auto entry = module ? reinterpret_cast<DSENTRYPROC>(GetProcAddress(module.get(), MAKEINTRESOURCEA(1)))
                        : nullptr;
    if (!entry)
        return Fail(app, TWCC_NODS);
    // Bound before the open is confirmed because SourceCondition calls through it. After a refusal
    // the reason is fetched first, then the entry is cleared, and the module is unloaded on
    // return.
    s.entry = entry;
    TW_IDENTITY id = s.identity;
    if (entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &id) != TWRC_SUCCESS) {
        TW_UINT16 cc = SourceCondition(s, origin);
        s.entry = nullptr;
        return Fail(app, cc);
    }
    s.module = std::move(module);
    s.ownerApp = app->id;
    return TWRC_SUCCESS;
}

// Both the Id and the owner must match, which keeps one application from using a source opened by
// another. Closed sources have owner 0 and so do not match.
dsm::Source* OpenSourceOf(Application* app, const TW_IDENTITY* dest)
{
    if (!dest)
        return nullptr;
    for (dsm::Source& s : g_sources)
        if (s.identity.Id == dest->Id && s.ownerApp == app->id)
            return &s;
    return nullptr;
}

TW_UINT16 CloseSource(Application* app, TW_IDENTITY* origin, TW_IDENTITY* dest)
{
    dsm::Source* s = OpenSourceOf(app, dest);
    if (!s)
        return Fail(app, TWCC_SEQERROR);
    // A refusal leaves the source loaded and owned, so the application can try to close it again.
    if (s->entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, dest) != TWRC_SUCCESS)
        return Fail(app, SourceCondition(*s, origin));
    s->entry = nullptr;
    s->module.reset();
    s->ownerApp = 0;
    return TWRC_SUCCESS;
}

TW_UINT16 UserSelect(Application* app, TW_IDENTITY* io)
{
    if (g_sources.empty())
        return Fail(app, TWCC_NODS);
    int initial = ResolveSource(io);
    if (initial < 0)
        initial = DefaultIndex();
    int chosen = dsm::RunSelectDialog(g_self, app->parent, g_sources, initial);
    // Cancelling leaves both the caller's identity and the remembered default as they were.
    if (chosen == -1)
        return TWRC_CANCEL;
    if (chosen < 0)
        return Fail(app, TWCC_LOWMEMORY);
    *io = g_sources[size_t(chosen)].identity;
    dsm::WriteDefaultSource(io->ProductName);
    return TWRC_SUCCESS;
}

// Triplets addressed to the manager itself.
TW_UINT16 ManagerTriplet(Application* app, TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat,
                         TW_UINT16 msg, TW_MEMREF data)
{
    if (dg != DG_CONTROL)
        return Fail(app, TWCC_BADPROTOCOL);
    // Handled before the check for a known application, since a caller whose open failed has no
    // record and still needs the reason.
    if (dat == DAT_STATUS && msg == MSG_GET) {
        if (!data)
            return Fail(app, TWCC_BADVALUE);
        // A reference, so the reset below clears the stored code: a second query in a row gives
        // TWCC_SUCCESS.
        TW_UINT16& cc = app ? app->condition : g_strangerCondition;
        auto* st = static_cast<TW_STATUS*>(data);
        st->ConditionCode = cc;
        st->Reserved = 0;
        cc = TWCC_SUCCESS;
        return TWRC_SUCCESS;
    }
    if (dat == DAT_PARENT && msg == MSG_OPENDSM)
        return OpenManager(origin, data);
    if (!app)
        return Fail(nullptr, TWCC_SEQERROR);  // the manager is not open for this caller
    if (dat == DAT_PARENT && msg == MSG_CLOSEDSM)
        return CloseManager(app);
    if (dat != DAT_IDENTITY)
        return Fail(app, TWCC_BADPROTOCOL);
    auto* id = static_cast<TW_IDENTITY*>(data);
    if (!id)
        return Fail(app, TWCC_BADVALUE);
    switch (msg) {
    case MSG_GETDEFAULT: {
        int i = DefaultIndex();
        if (i < 0)
            return Fail(app, TWCC_NODS);
        *id = g_sources[size_t(i)].identity;
        return TWRC_SUCCESS;
    }
    case MSG_GETFIRST:
        // Rewinds and then continues as MSG_GETNEXT. With two sources the calls give index 0,
        // index 1, then TWRC_ENDOFLIST, which records no condition.
        app->nextEnum = 0;
        [[fallthrough]];
    case MSG_GETNEXT:
        if (app->nextEnum >= g_sources.size())
            return TWRC_ENDOFLIST;
        *id = g_sources[app->nextEnum++].identity;
        return TWRC_SUCCESS;
    case MSG_USERSELECT:
        return UserSelect(app, id);
    case MSG_OPENDS:
        return OpenSource(app, origin, id);
    case MSG_CLOSEDS:
        return CloseSource(app, origin, id);
    default:
        return Fail(app, TWCC_BADPROTOCOL);
    }
}

TW_UINT16 Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat,
                TW_UINT16 msg, TW_MEMREF data)
{
    if (!origin)
        return Fail(nullptr, TWCC_BADVALUE);
    Application* app = FindApp(origin);
    if (!dest)
        return ManagerTriplet(app, origin, dg, dat, msg, data);
    if (!app)
        return Fail(nullptr, TWCC_SEQERROR);
    dsm::Source* s = OpenSourceOf(app, dest);
    if (!s)
        return Fail(app, TWCC_BADDEST);
    const TW_UINT16 rc = s->entry(origin, dg, dat, msg, data);
    // The manager's own status then tells why: an application that asks the manager
    // (no destination) learns the condition of the source's failure.
    if (rc == TWRC_FAILURE && !(dg == DG_CONTROL && dat == DAT_STATUS))
        app->condition = SourceCondition(*s, origin);
    return rc;
}

}  // namespace

extern "C" TW_UINT16 TW_CALLINGCONV DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg,
                                              TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    TW_UINT16 rc = TWRC_FAILURE;
    if (win::Catch([&] { rc = Entry(origin, dest, dg, dat, msg, data); }) != win::Failure::None)
        rc = Fail(FindApp(origin), TWCC_LOWMEMORY);
    return rc;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_self = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
