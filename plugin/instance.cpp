// CPIInstance: one registered plug-in bound for repeated runs with parameters of its own.
#include <cstring>
#include <new>

#include "globals.h"
#include "host.h"
#include "hosthandle.h"
#include "moduleref.h"
#include "plugin.h"
#include "registry.h"

namespace {

// Cuts text that does not fit and terminates what it stores: with size 4, "Blur" becomes "Blu".
// `size` must be at least 1, as 0 would wrap in `size - 1`.
void CopyText(char* to, size_t size, const char* from)
{
    size_t n = strnlen(from, size - 1);
    memcpy(to, from, n);
    to[n] = 0;
}

// Duplicates a handle for a copied instance, so that no handle has two owners.
PIHandle Duplicate(PIHandle h)
{
    // A null or invalid handle gives null rather than an error; only running out of memory throws,
    // and it is turned into the exception type this class reports.
    try {
        return pi::CopyHostHandle(h);
    } catch (const std::bad_alloc&) {
        throw piInst_err_nomemory();
    }
}

}  // namespace

// Takes its own copy of the record's texts and modes, so the instance does not depend on the
// record staying registered. Parameter mode 1 is what Execute takes as a first run.
CPIInstance::CPIInstance(unsigned long pluginId)
    : m_parameters(nullptr), m_data(0), m_parameterMode(1), m_modulePath(), m_entryName(), m_filterName(),
      m_displayName(), m_supportedModes(0), m_caseInfo()
{
    CPIRegistry* registry = PIRegistry();
    if (!registry)
        throw piInst_error();
    // A plain structure copy: the kept handles in it still belong to the registry and must not be
    // stored or freed here.
    tagPIPLUGINREC rec;
    if (!registry->Lookup(DWORD(pluginId), &rec))
        throw piInst_err_ID();
    CopyText(m_modulePath, sizeof m_modulePath, rec.modulePath);
    CopyText(m_entryName, sizeof m_entryName, rec.entryName);
    CopyText(m_filterName, sizeof m_filterName, rec.filterName);
    m_supportedModes = rec.supportedModes;
    memcpy(m_caseInfo, rec.caseInfo, sizeof m_caseInfo);
    strcpy(m_displayName, m_filterName);
    size_t n = strlen(m_displayName);
    // "Blur..." has length 7 and is cut at index 4 to "Blur"; a name that is only "..." stays
    // whole. m_filterName keeps its dots because the registry search in Execute compares the full
    // name.
    if (n >= 4 && strcmp(m_displayName + n - 3, "...") == 0)
        m_displayName[n - 3] = 0;
}

CPIInstance::CPIInstance(const CPIInstance& other)
    : m_parameters(nullptr), m_data(0), m_parameterMode(other.m_parameterMode), m_supportedModes(other.m_supportedModes)
{
    memcpy(m_modulePath, other.m_modulePath, sizeof m_modulePath);
    memcpy(m_entryName, other.m_entryName, sizeof m_entryName);
    memcpy(m_filterName, other.m_filterName, sizeof m_filterName);
    memcpy(m_displayName, other.m_displayName, sizeof m_displayName);
    memcpy(m_caseInfo, other.m_caseInfo, sizeof m_caseInfo);
    m_parameters = Duplicate(other.m_parameters);
    // The destructor does not run for an object whose constructor throws, so the first copy has to
    // be freed here when the second fails.
    try {
        m_data = reinterpret_cast<intptr_t>(Duplicate(reinterpret_cast<PIHandle>(other.m_data)));
    } catch (...) {
        pi::DisposeIfValid(m_parameters);
        throw;
    }
}

CPIInstance& CPIInstance::operator=(const CPIInstance& other)
{
    if (this == &other)
        return *this;
    // All that can throw happens in this copy, before anything of this object is freed, so a
    // failed assignment leaves it unchanged.
    CPIInstance copy(other);
    pi::DisposeIfValid(m_parameters);
    pi::DisposeIfValid(reinterpret_cast<PIHandle>(m_data));
    m_parameters = copy.m_parameters;
    m_data = copy.m_data;
    // Ownership has moved; without these nulls the destructor of `copy` would free the handles
    // just taken over.
    copy.m_parameters = nullptr;
    copy.m_data = 0;
    m_parameterMode = other.m_parameterMode;
    memcpy(m_modulePath, other.m_modulePath, sizeof m_modulePath);
    memcpy(m_entryName, other.m_entryName, sizeof m_entryName);
    memcpy(m_filterName, other.m_filterName, sizeof m_filterName);
    memcpy(m_displayName, other.m_displayName, sizeof m_displayName);
    m_supportedModes = other.m_supportedModes;
    memcpy(m_caseInfo, other.m_caseInfo, sizeof m_caseInfo);
    return *this;
}

CPIInstance::~CPIInstance()
{
    pi::DisposeIfValid(m_parameters);
    pi::DisposeIfValid(reinterpret_cast<PIHandle>(m_data));
}

const char* CPIInstance::GetPluginName() const
{
    return m_displayName;
}

void CPIInstance::Execute(HWND owner, unsigned long background, unsigned long foreground, CAbstractReadWA_Ex* result,
                          CAbstractWriteWA_Ex* source, POINT origin, CAbstractWriteWA_Ex* mask,
                          PIPROGRESSPROC progress, PIDISPLAYPROC display, RECT* changedArea, int* keptToSelection)
{
    // Kept in a local until the method ends, since `entry` points into the module's code during
    // the run.
    win::Module module = pi::OpenModule(m_modulePath, pi::ModuleUse::Run);
    if (!module.get())
        throw piInst_err_loadDll();
    CPIHost* host = PIHost();
    if (!host)
        throw piInst_err_host();
    PIEntryProc entry = reinterpret_cast<PIEntryProc>(GetProcAddress(module.get(), m_entryName));
    if (!entry)
        throw piInst_err_getproc();
    if (!result || !source)
        throw piInst_err_hostparams();

    CPIRegistry* registry = PIRegistry();
    // Read before the run, because RunSelectors gets a pointer to the mode and may change it.
    const bool firstRun = m_parameterMode == 1;
    int id = -1;
    if (firstRun && registry) {
        if ((m_parameters && !pi::IsValidHostHandle(m_parameters)) ||
            (m_data && !pi::IsValidHostHandle(reinterpret_cast<PIHandle>(m_data))))
            throw piInst_err_params();
        // Searched by name on the spot, since a module registered again gets new ids. Among
        // filters of equal name the lowest id wins; -1 leaves the instance's own handles in use.
        id = registry->FindIdByName(m_filterName);
        if (id >= 0) {
            PIHandle params = nullptr, data = nullptr;
            // Both copies are made before the old handles go. If the second one throws, `params`
            // is freed and the instance still has what it had.
            try {
                params = registry->KeptParameters(DWORD(id));
                data = registry->KeptData(DWORD(id));
            } catch (const std::bad_alloc&) {
                pi::DisposeIfValid(params);
                throw piInst_err_nomemory();
            }
            // The registry's copies replace the instance's handles even when they are null, so a
            // filter with nothing kept starts without parameters.
            pi::DisposeIfValid(m_parameters);
            pi::DisposeIfValid(reinterpret_cast<PIHandle>(m_data));
            m_parameters = params;
            m_data = reinterpret_cast<intptr_t>(data);
        }
    }

    host->TakeArguments(owner, background, foreground, result, source, origin.x, origin.y, mask, progress, display,
                        keptToSelection);
    CPIHost::InstanceRun run;
    run.entry = entry;
    run.supportedModes = m_supportedModes;
    run.caseInfo = m_caseInfo;
    // Addresses of the members, so what the run changes through them stays in the instance for its
    // next Execute.
    run.parameterMode = &m_parameterMode;
    run.parameters = &m_parameters;
    run.data = &m_data;
    run.changedArea = changedArea;
    int rc = host->RunSelectors(run);
    // Cancelling and failing both leave here, before the registry is updated, so only a completed
    // run changes what it keeps.
    if (rc == PI_RUN_CANCELLED)
        throw piInst_cancel();
    if (rc != PI_RUN_DONE)
        throw piInst_err_execute();
    // The registry stores copies, and the instance goes on owning its handles. A null handle is
    // skipped, which leaves the earlier kept value in place.
    if (firstRun && registry && id >= 0) {
        try {
            if (m_parameters)
                registry->SetKeptParameters(DWORD(id), m_parameters);
            if (m_data)
                registry->SetKeptData(DWORD(id), reinterpret_cast<PIHandle>(m_data));
        } catch (const std::bad_alloc&) {
            throw piInst_err_nomemory();
        }
    }
}
