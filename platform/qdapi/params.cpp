// Parameters: the default handler that keeps values at their registered offsets (images
// with a reference, fragments as copies), the calls through a tool's own SetParameter and
// GetParameter entries, and copies for GetParameter callers.
#include "fragments.h"
#include "state.h"

#include <string.h>

#include <algorithm>

namespace qdapi {

namespace {

// Moves parameter values between callers and the instance block, where each has a registered
// offset. Setting goes through the tool's own entry or QNDefSetParameter, then CopyValue and, for
// images and fragments, StoreHandle. The instance's stored list records which handles the default
// handler placed, so that only those are given back later. Values are passed by address, handles
// included, so an image argument points to a WA pointer. The Peek functions lend what a place
// holds, while the get calls hand out a reference or copy that the caller must release.
int TypeWidth(int type)
{
    switch (type) {
    case QN_PT_INT: case QN_PT_VALUE: case QN_PT_INT_B: case QN_PT_VALUE_B: return 4;
    case QN_PT_POINT: return 8;
    case QN_PT_RECT: return 16;
    case QN_PT_FRAGMENT: return sizeof(QNFRG);
    case QN_PT_IMAGE: return sizeof(WA*);
    default: return 0;
    }
}

// An image value must at least look like one: readable, of a known kind, referenced.
bool LooksLikeImage(const WA* image)
{
    // Null is a legal value: it clears the parameter.
    if (!image)
        return true;
    if (IsBadReadPtr(image, sizeof(int) * 2))
        return false;
    int kind = image->m_nKind;
    bool knownKind = kind == WA_KIND_BW || kind == WA_KIND_PAL4 || kind == WA_KIND_PAL8 ||
                     kind == WA_KIND_GRAY || kind == WA_KIND_TRUE;
    // The kind must be exactly one of the known ones, and a count of 0 or less marks an image that
    // is no longer held.
    return knownKind && image->m_nRefCount > 0;
}

// Copies a value of a parameter type into dest; images gain a reference, fragments are copied.
int CopyValue(void* dest, const void* value, int type)
{
    switch (type) {
    case QN_PT_IMAGE: {
        WA* image = *static_cast<WA* const*>(value);
        if (!LooksLikeImage(image))
            return QN_ERR_PARAMVALUE;
        // The new reference belongs to dest, so whoever owns dest must release it.
        AddRefImage(image);
        *static_cast<WA**>(dest) = image;
        return QN_OK;
    }
    case QN_PT_FRAGMENT: {
        QNFRG fragment = *static_cast<const QNFRG*>(value);
        QNFRG copy = CopyFrg(fragment);
        // A null fragment gives a null copy without error; only a real fragment that yields no
        // copy counts as lack of memory.
        if (fragment && !copy)
            return QN_ERR_MEMORY;
        *static_cast<QNFRG*>(dest) = copy;
        return QN_OK;
    }
    default: {
        int width = TypeWidth(type);
        // A type of unknown width is refused before anything is written.
        if (!width)
            return QN_ERR_PARAMVALUE;
        memcpy(dest, value, size_t(width));
        return QN_OK;
    }
    }
}

// Looked up by offset, since that identifies the place. The pointer goes into the list itself and
// is invalid once an entry is added or erased.
StoredHandle* FindStored(Instance* inst, int offset)
{
    for (StoredHandle& s : inst->stored)
        if (s.offset == offset)
            return &s;
    return nullptr;
}

void GiveBack(int type, void* value)
{
    if (type == QN_PT_IMAGE)
        ReleaseImage(static_cast<WA*>(value));
    else
        DeleteFrg(static_cast<QNFRG>(value));
}

// Puts a handle into a place, giving back what the default handler had put there before.
void StoreHandle(Instance* inst, const ToolParamDescriptor* p, void* handle)
{
    // Takes over the caller's reference or copy. Since that was made before the old one is
    // released, setting the same image again takes its count from 1 to 2 and back to 1, never to
    // 0.
    void** place = static_cast<void**>(Place(inst, p));
    if (StoredHandle* old = FindStored(inst, p->offset)) {
        // Both fields are copied first, because the erase invalidates the entry that old points
        // to.
        void* previous = old->value;
        int type = old->type;
        inst->stored.erase(inst->stored.begin() + (old - inst->stored.data()));
        // The old handle is given back only while the place still contains it. If the tool has put
        // something else there, just the record is dropped.
        if (*place == previous)
            GiveBack(type, previous);
    }
    *place = handle;
    // Null needs no record, as there is nothing to give back.
    if (handle)
        inst->stored.push_back({p->offset, p->type, handle});
}

// -1 and -15 of a tool without places for them: the interface keeps them for the run.
int KeepSideParameter(Instance* inst, int id, void* value)
{
    if (id == QN_PARAM_OUTIMAGE) {
        WA* image = *static_cast<WA**>(value);
        if (!LooksLikeImage(image))
            return Fail(QN_ERR_PARAMVALUE, "QNSetParameter (" + inst->tool->name + ", id -1): not a valid image");
        // Added before the release, so passing the image already kept does not destroy it.
        AddRefImage(image);
        ReleaseImage(inst->sideOutput);
        inst->sideOutput = image;
        return QN_OK;
    }
    QNFRG mask = *static_cast<QNFRG*>(value);
    QNFRG copy = CopyFrg(mask);
    // The copy is made before the old mask is deleted, so a failure leaves the previous mask in
    // force. A null mask clears it.
    if (mask && !copy)
        return Fail(QN_ERR_MEMORY, "QNSetParameter (" + inst->tool->name + ", id -15): no copy of the mask");
    DeleteFrg(inst->sideMask);
    inst->sideMask = copy;
    return QN_OK;
}

// Reads of those, and of the source image -5, which is the input for a tool without a place.
int ReadSideParameter(Instance* inst, int id, void* dest)
{
    switch (id) {
    case QN_PARAM_OUTIMAGE:
        // The reader gets its own reference, or null with QN_OK when no output image was set.
        return CopyValue(dest, &inst->sideOutput, QN_PT_IMAGE);
    case QN_PARAM_MASK: {
        int r = CopyValue(dest, &inst->sideMask, QN_PT_FRAGMENT);
        return r ? Fail(r, "QNGetParameter (" + inst->tool->name + ", id -15): no copy of the mask") : r;
    }
    default: {
        WA* input = PeekImage(inst, QN_PARAM_INIMAGE);
        return CopyValue(dest, &input, QN_PT_IMAGE);
    }
    }
}

int CheckCall(const void* handle, QNINST tool, Instance*& inst, const char* what)
{
    // inst is written even when the check fails and may then be null, so callers must test the
    // result first.
    inst = FindInstance(tool);
    if (!inst || !KnownHandle(handle))
        return Fail(QN_ERR_NOTREGISTERED, std::string(what) + ": unknown handle");
    return QN_OK;
}

// Sets p and checks registration, index and value in that order; p is null only when the id is not
// registered. Valid indexes run from 0 to count - 1.
int CheckParam(Instance* inst, int id, int index, const void* value, const ToolParamDescriptor*& p,
               const char* what)
{
    p = inst->tool->Find(id);
    std::string where = std::string(what) + " (" + inst->tool->name + ", id " + std::to_string(id) + ")";
    if (!p)
        return Fail(QN_ERR_PARAMID, where + ": not registered");
    if (index < 0 || index >= p->count)
        return Fail(QN_ERR_PARAMINDEX, where + ": index " + std::to_string(index));
    if (!value)
        return Fail(QN_ERR_PARAMVALUE, where + ": no value");
    return QN_OK;
}

}  // namespace

const ToolParamDescriptor* FindParam(Instance* inst, int id)
{
    return inst->tool->Find(id);
}

// Gives the address of the parameter's first value. It is valid as long as the block and may be
// used only when the block holds the value.
void* Place(Instance* inst, const ToolParamDescriptor* p)
{
    return static_cast<char*>(inst->block) + p->offset;
}

WA* PeekImage(Instance* inst, int id)
{
    const ToolParamDescriptor* p = FindParam(inst, id);
    // A parameter with QN_ACCESS_TOOLGET is answered by the tool's getter, so its place is not
    // read. The side output is used only if the tool did not register the output image at all.
    if (!p || p->type != QN_PT_IMAGE || (p->flags & QN_ACCESS_TOOLGET))
        return id == QN_PARAM_OUTIMAGE && !p ? inst->sideOutput : nullptr;
    return *static_cast<WA**>(Place(inst, p));
}

QNFRG PeekFragment(Instance* inst, int id)
{
    const ToolParamDescriptor* p = FindParam(inst, id);
    // No fallback here: a mask kept by the interface is read from inst->sideMask, not through this
    // function.
    if (!p || p->type != QN_PT_FRAGMENT || (p->flags & QN_ACCESS_TOOLGET))
        return nullptr;
    return *static_cast<QNFRG*>(Place(inst, p));
}

// Needs the block, so it must run before that is freed. A place that the tool has cleared or
// changed, for example in Terminate, is left alone.
void ReleaseStored(Instance* inst)
{
    for (const StoredHandle& s : inst->stored) {
        void** place = reinterpret_cast<void**>(static_cast<char*>(inst->block) + s.offset);
        if (*place == s.value) {
            GiveBack(s.type, s.value);
            *place = nullptr;
        }
    }
    inst->stored.clear();
}

// The caller keeps its own reference and must still release it; the place or the side output gets
// another.
int StoreOutputImage(Instance* inst, WA* image)
{
    const ToolParamDescriptor* p = FindParam(inst, QN_PARAM_OUTIMAGE);
    if (!p || p->type != QN_PT_IMAGE || (p->flags & QN_ACCESS_TOOLGET))
        return KeepSideParameter(inst, QN_PARAM_OUTIMAGE, &image);
    // StoreHandle takes over a reference without adding one, so it is added here.
    AddRefImage(image);
    StoreHandle(inst, p, image);
    return QN_OK;
}

}  // namespace qdapi

using namespace qdapi;

extern "C" {

int WINAPI QNDefSetParameter(QNHOST host, QNINST instance, int id, int index, void* value)
{
    return QdapiGuard([&] {
        Instance* inst;
        const ToolParamDescriptor* p;
        if (int r = CheckCall(host, instance, inst, "QNDefSetParameter"))
            return r;
        if (int r = CheckParam(inst, id, index, value, p, "QNDefSetParameter"))
            return r;
        if (p->type == QN_PT_IMAGE || p->type == QN_PT_FRAGMENT) {
            void* handle = nullptr;
            // Converted into a local first: if the value is refused, the place and its present
            // handle stay untouched.
            int r = CopyValue(&handle, value, p->type);
            if (r)
                return Fail(r, "QNDefSetParameter (" + inst->tool->name + ", id " + std::to_string(id) +
                                   "): not a valid " + (p->type == QN_PT_IMAGE ? "image" : "fragment"));
            StoreHandle(inst, p, handle);
            return int(QN_OK);
        }
        memcpy(Place(inst, p), value, size_t(TypeWidth(p->type)));
        return int(QN_OK);
    });
}

int WINAPI QNDefGetParameter(QNHOST host, QNINST instance, int id, int index, void* dest)
{
    return QdapiGuard([&] {
        Instance* inst;
        const ToolParamDescriptor* p;
        if (int r = CheckCall(host, instance, inst, "QNDefGetParameter"))
            return r;
        if (int r = CheckParam(inst, id, index, dest, p, "QNDefGetParameter"))
            return r;
        // Images come back with an added reference and fragments as copies, so the result stays
        // usable after the parameter changes.
        int r = CopyValue(dest, Place(inst, p), p->type);
        return r ? Fail(r, "QNDefGetParameter (" + inst->tool->name + ", id " + std::to_string(id) + ")") : r;
    });
}

int WINAPI QNSetParameter(void* siteOrHost, QNINST tool, int id, int index, void* value)
{
    return QdapiGuard([&] {
        Instance* inst;
        if (int r = CheckCall(siteOrHost, tool, inst, "QNSetParameter"))
            return r;
        const ToolParamDescriptor* p = inst->tool->Find(id);
        // Tools without places for the output image or mask still get them handled, but only for
        // index 0 and a given value.
        if (!p && value && index == 0 && (id == QN_PARAM_OUTIMAGE || id == QN_PARAM_MASK))
            return KeepSideParameter(inst, id, value);
        if (!p) {
            // Other standard parameters a tool did not register are accepted and ignored.
            if (id < 0)
                return int(QN_OK);
            return Fail(QN_ERR_PARAMID, "QNSetParameter (" + inst->tool->name + "): id " +
                                            std::to_string(id) + " not registered");
        }
        if (!value)
            return Fail(QN_ERR_PARAMVALUE, "QNSetParameter (" + inst->tool->name + ", id " +
                                               std::to_string(id) + "): no value");
        // A tool with its own setter gets every registered id. The index reaches it unchecked,
        // because the range check sits in QNDefSetParameter.
        QNParamProc set = inst->tool->entries.setParam;
        int r = set ? CallEntry(inst, [&] { return set(inst->host(), tool, id, index, value); })
                    : QNDefSetParameter(inst->host(), tool, id, index, value);
        return r ? Fail(r, "SetParameter of " + inst->tool->name + " refused id " + std::to_string(id)) : r;
    });
}

int WINAPI QNGetParameter(void* siteOrHost, QNINST tool, int id, int index, void* dest)
{
    return QdapiGuard([&] {
        Instance* inst;
        if (int r = CheckCall(siteOrHost, tool, inst, "QNGetParameter"))
            return r;
        if (!dest)
            return Fail(QN_ERR_PARAMVALUE, "QNGetParameter (" + inst->tool->name + "): no destination");
        const ToolParamDescriptor* p = inst->tool->Find(id);
        // The source image can be read this way too, although setting it on a tool without a place
        // is ignored.
        if (!p && index == 0 && (id == QN_PARAM_OUTIMAGE || id == QN_PARAM_MASK || id == QN_PARAM_SRCIMAGE))
            return ReadSideParameter(inst, id, dest);
        // Stricter than setting: an unregistered negative id is an error here, since there is no
        // value to return.
        if (!p) {
            return Fail(QN_ERR_PARAMID, "QNGetParameter (" + inst->tool->name + "): id " +
                                            std::to_string(id) + " not registered");
        }
        QNParamProc get = inst->tool->entries.getParam;
        // Unlike the setter, the tool's getter is called only for parameters flagged
        // QN_ACCESS_TOOLGET; others are read from the block even if a getter exists.
        int r = (get && (p->flags & QN_ACCESS_TOOLGET))
                    ? CallEntry(inst, [&] { return get(inst->host(), tool, id, index, dest); })
                    : QNDefGetParameter(inst->host(), tool, id, index, dest);
        return r ? Fail(r, "GetParameter of " + inst->tool->name + " refused id " + std::to_string(id)) : r;
    });
}

// Gives a tool's own getter the same ownership rules as the default handler: images with a
// reference, fragments as copies. The last argument is not used.
int WINAPI QNCopyParameter(QNHOST host, void* dest, const void* value, int type, int)
{
    return QdapiGuard([&] {
        if (!KnownHandle(host))
            return Fail(QN_ERR_NOTREGISTERED, "QNCopyParameter: unknown handle");
        if (!dest || !value)
            return Fail(QN_ERR_PARAMVALUE, "QNCopyParameter: no value or destination");
        int r = CopyValue(dest, value, type);
        return r ? Fail(r, "QNCopyParameter: type " + std::to_string(type)) : r;
    });
}

}  // extern "C"
