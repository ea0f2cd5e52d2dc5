// The filter module frame shared by the two filter modules: the selector dispatch every
// filter follows, the parameter block behind the record's parameter handle (made by the
// module when the host gives none), the host detection with the module's host table and
// the host selection dialog, the module settings file and the application object.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "core/engine.h"
#include "core/proxy.h"
#include "core/state.h"
#include "framework.h"

namespace qdf {

class FilterModule;

// The module's table of known hosts: `rows` names, the last "Unknown host"; the first
// rows - 1 names have a signature.
struct HostTable {
    const char* const* names;
    const uint32_t* sigs;
    int rows;
};

enum class ModuleKind { Distortion, Art };

struct ModuleTraits {
    ModuleKind kind;
    HostTable hosts;
    int16_t cancelResult;        // the result of a cancelled dialog
    int32_t sharedBlockSize;     // bytes of the shared parameter block
    int sharedShowFlag;          // its show-dialog integer
    void (*sharedDefaults)(int32_t* block);  // values of a new shared block, or null
};

// Result of a call that failed inside the module for a reason other than memory.
constexpr int16_t kInternalError = -1;

// One filter of a module: its parameter block and its steps for each selector.
class FilterDef {
public:
    virtual ~FilterDef() = default;
    virtual int32_t BlockSize() const = 0;          // bytes
    virtual int ShowFlagIndex() const = 0;          // integer set by Parameters
    virtual int ScratchIndex() const { return -1; } // cleared before the dialog runs
    // Selector steps. The defaults are the module's shared steps.
    virtual void About(FilterModule& m, const PIAboutRecord* about);
    virtual bool AboutKeepsResult() const { return false; }
    virtual void Parameters(FilterModule& m);
    virtual void Prepare(FilterModule& m);
    virtual void Start(FilterModule& m);
    virtual void Continue(FilterModule& m);
    // Limits every value of the block to what its dialog allows.
    virtual void Clamp(int32_t* /*block*/) const {}
    virtual std::unique_ptr<FilterEngine> CreateEngine(FilterModule& m, int32_t* block) = 0;
    // The rectangle the preview is built for (distortion module: (0, 0, size, size)).
    virtual PIRect PreviewRequest(FilterModule& m, const int32_t* block) const = 0;
    // The filter's dialog; IDOK when confirmed.
    virtual INT_PTR RunDialog(FilterModule& m, PreviewProxy& proxy, FilterEngine& engine) = 0;
};

class FilterModule {
public:
    explicit FilterModule(const ModuleTraits& traits);
    FilterModule(const FilterModule&) = delete;
    FilterModule& operator=(const FilterModule&) = delete;

    // The dispatcher behind every exported entry point: stores the record, acts on the
    // selector, lets no exception out and writes the module result (16 bits) to *result.
    void Entry(FilterDef& filter, int16_t selector, void* record, int16_t* result) noexcept;

    const ModuleTraits& traits() const { return traits_; }
    FilterRecord* record() const { return state.record; }
    HWND HostWindow() const;

    // The parameter block behind the record's handle; null when there is none or it is
    // smaller than `bytes` (as far as the host's handle suite can tell).
    int32_t* Block(int32_t bytes) const;
    // Makes a zero-filled block of `bytes` behind a handle of the module's own ({data,
    // tag}), stores it in the record and returns it; null when memory runs out (result -108).
    int32_t* NewBlock(int32_t bytes);
    // The shared Parameters step: a block when there is none (with the module's
    // defaults), show-dialog flag 1.
    void SharedParameters(const FilterDef& filter);

    // Host detection of the Prepare step: asks for the host when none is chosen or the
    // host changed since, then chooses the routines for the host's row.
    void PrepareHost();
    // The row of `sig` in the host table ("Unknown host" when none matches).
    int HostRowOf(uint32_t sig) const;
    // The routines for a row of the host table (a row outside changes nothing).
    void ChooseRoutines(int hostIndex);

    // Fetches the preview for `requested` with the chosen builder (resumable).
    void BuildProxy(const PIRect& requested);
    // Runs the engine (after the dialog, or at once without one).
    void RunEngine();

    // Settings of the module's profile (the INI file beside the module).
    int ProfileInt(const char* section, const char* key, int def) const;
    void WriteProfileInt(const char* section, const char* key, int value) const;

    ModuleState state;
    std::unique_ptr<FilterEngine> engine;
    std::unique_ptr<PreviewProxy> proxy;

private:
    void Dispatch(FilterDef& filter, int16_t selector, void* record, bool* writeResult);
    const ModuleTraits& traits_;
};

// Makes the module's own parameter handle: an 8-byte {data, tag 'FOTO'} block whose data is
// a zero-filled block of `size` bytes, both fixed global memory. Null when either fails.
PIHandle AllocParamHandle(int32_t size);

// The module's application object: the settings file beside the module and the stored host
// choice read at load.
class CFilterModuleApp : public CWinApp {
public:
    explicit CFilterModuleApp(FilterModule& module) : module_(module) {}
    BOOL InitInstance() override;

private:
    FilterModule& module_;
};

// The host selection dialog (template 142): OK stores the chosen row as the host index.
class CHostSelectDlg : public CDialog {
public:
    CHostSelectDlg(FilterModule& module, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    FilterModule& module_;
};

// Help of the module's dialogs: the module's help file at `topic`, as a context-help call.
void ShowModuleHelp(HWND wnd, int topic);

}  // namespace qdf
