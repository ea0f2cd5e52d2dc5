// Tool instances: creation (a zero-filled block and Init), deletion (Terminate, then what
// the parameter places still hold is given back), capabilities and the instance block.
#include "fragments.h"
#include "state.h"

#include <stdlib.h>

#include <algorithm>

namespace qdapi {

// Governs how long a tool instance lives and answers simple questions about it. QNCreateTool
// allocates the instance and its block, lists it globally and calls Init; QNDeleteTool calls
// Terminate and then DestroyInstance, which a failed Init uses too. The block is shared with the
// tool and holds the parameter values, so it has to outlive Terminate and the release of the
// stored handles. The small image helpers accept null and are used wherever references change
// hands.
int FormatOfKind(int kind)
{
    switch (kind) {
    case WA_KIND_BW: return QN_FORMAT_BW;
    case WA_KIND_PAL4: return QN_FORMAT_PAL4;
    case WA_KIND_PAL8: return QN_FORMAT_PAL8;
    case WA_KIND_GRAY: return QN_FORMAT_GRAY;
    // An unknown kind also lands here, so the result is a valid index into a capability table.
    default: return QN_FORMAT_TRUE;
    }
}

void AddRefImage(WA* image)
{
    if (image)
        image->AddRef();
}

void ReleaseImage(WA* image)
{
    if (image)
        image->Release();
}

// The order matters: closing the pane sends messages to the tool, which may use the block, and
// ReleaseStored reads the parameter places inside it. Both must come before free.
static void DestroyInstance(Instance* inst)
{
    FreePane(inst);
    FreeSelHandlers(inst);
    FreeRows(inst);
    ReleaseStored(inst);
    ReleaseImage(inst->sideOutput);
    inst->sideOutput = nullptr;
    DeleteFrg(inst->sideMask);
    inst->sideMask = nullptr;
    free(inst->block);
    State& g = Global();
    g.instances.erase(std::remove(g.instances.begin(), g.instances.end(), inst), g.instances.end());
    delete inst;
}

}  // namespace qdapi

using namespace qdapi;

extern "C" {

QNINST WINAPI QNCreateTool(SitePrivateData* site, const char* name)
{
    return QdapiGuard(QNINST(nullptr), [&]() -> QNINST {
        State& g = Global();
        if (!site || site != g.site) {
            Fail(QN_ERR_NOTREGISTERED, "QNCreateTool: not the registered site");
            return nullptr;
        }
        if (!name) {
            Fail(QN_ERR_PARAMVALUE, "QNCreateTool: no name");
            return nullptr;
        }
        ToolClass* tool = nullptr;
        // The search does not stop at a match, so of several tools with the same name the last
        // registered is used.
        for (auto& t : g.tools)
            if (t->name == name)
                tool = t.get();
        if (!tool) {
            Fail(QN_ERR_NOTREGISTERED, std::string("no tool is registered as ") + name);
            return nullptr;
        }
        Instance* inst = new Instance;
        inst->tool = tool;
        // At least one byte is asked for, since calloc may return null for size 0 and that would
        // look like lack of memory. Zero filling makes unset image and fragment places read as
        // null.
        inst->block = calloc(1, size_t(std::max(tool->blockSize, 1)));
        if (!inst->block) {
            delete inst;
            Fail(QN_ERR_MEMORY, "no memory for the instance block of " + tool->name);
            return nullptr;
        }
        // Listed before Init runs, because Init gets the handle and may call back into the
        // interface with it.
        g.instances.push_back(inst);
        QNINST handle = reinterpret_cast<QNINST>(inst);
        if (tool->entries.init) {
            int r = CallEntry(inst, [&] { return tool->entries.init(inst->host(), handle); });
            if (r != QN_OK) {
                // Terminate is called even after a failed Init, so a tool's Terminate must cope
                // with a block that is only partly set up.
                if (tool->entries.terminate)
                    CallEntry(inst, [&] { return tool->entries.terminate(inst->host(), handle); });
                DestroyInstance(inst);
                Fail(QN_ERR_CREATE, "the Init of " + tool->name + " failed (" + std::to_string(r) + ")");
                return nullptr;
            }
        }
        return handle;
    });
}

int WINAPI QNDeleteTool(SitePrivateData* site, QNINST tool)
{
    return QdapiGuard([&] {
        if (!site || site != Global().site)
            return Fail(QN_ERR_NOTREGISTERED, "QNDeleteTool: not the registered site");
        Instance* inst = FindInstance(tool);
        if (!inst)
            return Fail(QN_ERR_NOTREGISTERED, "QNDeleteTool: unknown tool handle");
        // The pane and rows go before Terminate, while the tool's data is still whole.
        // DestroyInstance repeats both calls, which then find nothing to do.
        FreePane(inst);
        FreeRows(inst);
        if (inst->tool->entries.terminate)
            CallEntry(inst, [&] { return inst->tool->entries.terminate(inst->host(), tool); });
        DestroyInstance(inst);
        return int(QN_OK);
    });
}

DWORD WINAPI QNGetCapsFlags(SitePrivateData* site, QNINST tool, int format)
{
    return QdapiGuard(DWORD(0xFFFFFFFF), [&]() -> DWORD {
        Instance* inst = FindInstance(tool);
        if (!KnownHandle(site) || !inst) {
            Fail(QN_ERR_NOTREGISTERED, "QNGetCapsFlags: unknown handle");
            // An error gives all bits set, which differs from the 0 of a tool without a capability
            // table.
            return 0xFFFFFFFF;
        }
        if (format < 0 || format >= QN_FORMAT_COUNT) {
            Fail(QN_ERR_PARAMINDEX, "QNGetCapsFlags: format index " + std::to_string(format));
            return 0xFFFFFFFF;
        }
        const DWORD* caps = inst->tool->descriptor->formats3;
        return caps ? caps[format] : 0;
    });
}

void* WINAPI QNGetDataAddress(QNHOST host, QNINST instance)
{
    return QdapiGuard(static_cast<void*>(nullptr), [&]() -> void* {
        Instance* inst = FindInstance(instance);
        if (!inst || !KnownHandle(host)) {
            Fail(QN_ERR_NOTREGISTERED, "QNGetDataAddress: unknown handle");
            return nullptr;
        }
        // The block belongs to the instance: the pointer is valid until the tool is deleted and
        // must not be freed by the caller.
        return inst->block;
    });
}

int WINAPI QNGetParamDimension(void* siteOrHost, QNINST tool, int id)
{
    return QdapiGuard(0, [&] {
        Instance* inst = FindInstance(tool);
        if (!inst || !KnownHandle(siteOrHost))
            return 0;
        const ToolParamDescriptor* p = inst->tool->Find(id);
        if (!p)
            return 0;
        // Counted in single numbers, not in values: a point is 2 and a rectangle 4, so a rectangle
        // parameter with count 3 gives 12. An unknown id gives 0.
        switch (p->type) {
        case QN_PT_POINT: return 2 * p->count;
        case QN_PT_RECT: return 4 * p->count;
        default: return p->count;
        }
    });
}

}  // extern "C"
