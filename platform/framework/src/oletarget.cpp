// The automation side of CCmdTarget: the object's IDispatch, its reference count and the
// interface map walk. The dispatch interface publishes no members. Nothing here calls the
// OLE libraries, so programs without automation link it without them.
#include "framework.h"
#include "fwole.h"

#include "win/guard.h"

// The IDispatch of one command target; its reference count is the object's.
class FwAutomation final : public IDispatch {
public:
    explicit FwAutomation(CCmdTarget* owner) : owner_(owner) {}
    FwAutomation(const FwAutomation&) = delete;
    FwAutomation& operator=(const FwAutomation&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        // Delegating to the owner gives both classes one set of supported interfaces and one
        // count.
        return owner_->ExternalQueryInterface(&iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return owner_->ExternalAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return owner_->ExternalRelease(); }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (!info)
            return E_POINTER;
        *info = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) override
    {
        if (!ids)
            return E_POINTER;
        // The ids are filled in although the call fails, so a caller that reads them finds
        // DISPID_UNKNOWN and no stale values.
        for (UINT i = 0; i < count; ++i)
            ids[i] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }

    // Starts at 1 for whoever creates the target; that reference is given back through
    // ExternalRelease.
    LONG refs = 1;

private:
    CCmdTarget* owner_;
};

CCmdTarget::~CCmdTarget() { delete automation_; }

const FwInterfaceMap* CCmdTarget::GetThisInterfaceMap()
{
    // The end of the map chain: a list with only its terminator, a null piid, and a map without a
    // base. The walk in ExternalQueryInterface stops on these two nulls.
    static const FwInterfaceMapEntry entries[] = {{nullptr}};
    static const FwInterfaceMap map = {nullptr, entries};
    return &map;
}

const FwInterfaceMap* CCmdTarget::GetInterfaceMap() const { return GetThisInterfaceMap(); }

void CCmdTarget::EnableAutomation()
{
    // A second call keeps the existing object, and with it the reference count and the pointers
    // that clients hold.
    if (!automation_)
        automation_ = new FwAutomation(this);
}

// Returns null when automation was not enabled. With FALSE the pointer is only lent and must not
// be released.
IDispatch* CCmdTarget::GetIDispatch(BOOL addRef)
{
    if (automation_ && addRef)
        ExternalAddRef();
    return automation_;
}

ULONG CCmdTarget::ExternalAddRef() { return automation_ ? ULONG(++automation_->refs) : 0; }

ULONG CCmdTarget::ExternalRelease()
{
    // A count already at 0 means the final release has begun; a release made during destruction
    // must not start it again.
    if (!automation_ || automation_->refs <= 0)
        return 0;
    // Kept in a local, because OnFinalRelease may delete this object and automation_ with it
    // before the return.
    const LONG left = --automation_->refs;
    // A client's Release: nothing may be thrown back into the OLE libraries.
    if (left == 0)
        win::Catch([this] { OnFinalRelease(); });
    return ULONG(left);
}

HRESULT CCmdTarget::ExternalQueryInterface(const IID* iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!automation_ || !iid)
        return E_NOINTERFACE;
    bool known = IsEqualIID(*iid, IID_IUnknown) || IsEqualIID(*iid, IID_IDispatch);
    // Goes from the most derived map to the base maps until one lists the iid. Whichever entry
    // matches, the client receives the same IDispatch pointer.
    for (const FwInterfaceMap* map = GetInterfaceMap(); map && !known;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const FwInterfaceMapEntry* e = map->lpEntries; e->piid && !known; ++e)
            known = IsEqualIID(*iid, *e->piid);
    if (!known)
        return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(automation_);
    ExternalAddRef();
    return S_OK;
}

// Requires a target made with new, as the class factory's are; one held in another way needs its
// own override.
void CCmdTarget::OnFinalRelease() { delete this; }
