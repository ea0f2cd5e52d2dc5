// Inner records of the tool interface: loaded libraries (the host handles), registered
// tools, tool instances, the registered site and the kept error. One process-wide state;
// every call runs on the thread of the program's windows.
#pragma once

#include "qdapi.h"
#include "win/guard.h"
#include "win/module.h"

#include <memory>
#include <string>
#include <vector>

namespace qdapi {

struct ToolClass;
struct Instance;
struct Rows;
struct Pane;

// A loaded tool library; its address is the host handle its entry points receive.
struct Library {
    std::string path;
    win::Module module;
    int error = 0;                 // kept when loading or registering failed
    std::vector<ToolClass*> tools;
};

// Entry points of a registered tool, found through the library's string table.
struct Entries {
    QNHelpProc help = nullptr;
    QNInitProc init = nullptr;
    QNInitProc terminate = nullptr;
    QNParamProc getParam = nullptr;
    QNParamProc setParam = nullptr;
    QNInitProc begin = nullptr;
    QNRowProc row = nullptr;
    QNInitProc end = nullptr;
};

struct ToolClass {
    Library* library = nullptr;
    const ToolDescriptor* descriptor = nullptr;
    std::string name;
    Entries entries;
    int blockSize = 0;
    int kinds = 0;
    const ToolParamDescriptor* Find(int id) const;
};

// A handle the default handler put into a parameter place (and so must give back).
struct StoredHandle {
    int offset;
    int type;
    void* value;
};

struct Instance {
    ToolClass* tool = nullptr;
    void* block = nullptr;
    std::vector<StoredHandle> stored;
    // Standard parameters the tool has no place for, kept by the interface: the output
    // image (-1) and the mask (-15) of a run that produces a fragment.
    WA* sideOutput = nullptr;
    QNFRG sideMask = nullptr;
    int depth = 0;                 // nesting of entry calls (Help 10 runs at the outermost)
    Rows* rows = nullptr;
    Pane* pane = nullptr;
    QNHOST host() const { return reinterpret_cast<QNHOST>(tool->library); }
};

struct ErrorState {
    int code = 0;
    std::string text;
    int frozen = 0;
};

struct State {
    SitePrivateData* site = nullptr;
    std::vector<std::unique_ptr<Library>> libraries;
    std::vector<std::unique_ptr<ToolClass>> tools;
    std::vector<Instance*> instances;
    ErrorState error;
    // At process end the loader unloads the tool libraries itself: freeing them from inside
    // this library's own detach is not safe, so libraries still held then are let go.
    ~State()
    {
        for (auto& lib : libraries)
            lib->module.release();
    }
};

State& Global();

// Handle checks: null when the handle is not one the interface gave out.
Library* FindLibrary(QNHOST host);
Instance* FindInstance(QNINST tool);
// A site or host handle the interface knows.
bool KnownHandle(const void* siteOrHost);

// Keeps an error (unless frozen) and returns its code.
int Fail(int code, const std::string& text);

// After a tool's outermost entry call: image windows whose selection paint record the tool
// changed are repainted.
void RepaintChangedSelections();

// Calls one entry of the instance; a 512 from the outermost call makes the interface ask
// the tool's Help with code 10 (the tool shows its kept message), or 11 while errors are
// frozen (it forgets it).
template <class F>
int CallEntry(Instance* inst, F call)
{
    ++inst->depth;
    int result = call();
    --inst->depth;
    if (inst->depth == 0)
        RepaintChangedSelections();
    if (result == QN_ERR_MESSAGE && inst->depth == 0 && inst->tool->entries.help) {
        // While the caller keeps its error frozen the message is forgotten unseen.
        int code = Global().error.frozen ? QN_HELP_FORGETMESSAGE : QN_HELP_SHOWMESSAGE;
        ++inst->depth;
        inst->tool->entries.help(inst->host(), code, reinterpret_cast<QNINST>(inst));
        --inst->depth;
    }
    return result;
}

// Parameter places.
const ToolParamDescriptor* FindParam(Instance* inst, int id);
void* Place(Instance* inst, const ToolParamDescriptor* p);
WA* PeekImage(Instance* inst, int id);      // the image in a registered place, no reference
QNFRG PeekFragment(Instance* inst, int id);
void ReleaseStored(Instance* inst);
int StoreOutputImage(Instance* inst, WA* image);  // takes its own reference

// Image helpers.
int FormatOfKind(int kind);
void AddRefImage(WA* image);
void ReleaseImage(WA* image);

// Site callbacks (null when the site lacks the entry).
QNSiteCallback SiteEntry(int suite, int entry);
template <class T>
T SiteProc(int suite, int entry) { return reinterpret_cast<T>(SiteEntry(suite, entry)); }

// Row hand-back and panes, freed with their instance.
void FreeRows(Instance* inst);
void FreePane(Instance* inst);
// Selection handlers of one instance (all, and the colour window, for null).
void FreeSelHandlers(Instance* inst);
// What the interface keeps per image window.
void ForgetWindows();

// The main program's folder, with a trailing backslash.
std::string ProgramFolder();

// The results of an exported function that returns a result code, for an exception: out of
// memory, an image error, anything else.
constexpr win::Codes<int> kFailureCodes{QN_ERR_MEMORY, QN_ERR_NOIMAGE, QN_ERR_CREATE};
// Keeps the error of an exception that ended an exported function.
void KeepFailure(win::Failure failure) noexcept;

}  // namespace qdapi

// Runs an exported function's body that returns a result code; nothing thrown leaves the
// library, and the failure is kept as the error.
template <class F>
int QdapiGuard(F body)
{
    return win::Guard(qdapi::kFailureCodes, body, qdapi::KeepFailure);
}
// The same for a function that returns something else: `onError` for every failure.
template <class R, class F>
R QdapiGuard(R onError, F body)
{
    return win::Guard(win::Codes<R>::Same(onError), body, qdapi::KeepFailure);
}
