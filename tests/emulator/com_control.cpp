// A class object registered for other processes (a local server) and looked up again in
// the same process. Exit code 0: the lookup found the registered object.
#include <windows.h>
#include <ole2.h>

#include <cstdio>

namespace {

// {6B0E8A51-3F0C-4C4B-9E7C-2A1D5F3B9C11}: this control's own class.
const CLSID kClass = {0x6b0e8a51, 0x3f0c, 0x4c4b, {0x9e, 0x7c, 0x2a, 0x1d, 0x5f, 0x3b, 0x9c, 0x11}};

// The object lives on main's stack, so the reference count is kept only for COM's sake: reaching
// zero deletes nothing. It has to outlive its registration, which is why main revokes the class
// object before returning.
class Factory : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *out = static_cast<IClassFactory*>(this);
            // The caller gets a reference of its own and must release it, as main does with the
            // pointer it looks up.
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
    ULONG STDMETHODCALLTYPE Release() override { return InterlockedDecrement(&refs_); }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, void** out) override
    {
        *out = nullptr;
        // No object is ever made. This code serves as the factory's signature: main takes it as
        // proof that the call reached this method.
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    // Starts at one for main's own hold on the stack object.
    LONG refs_ = 1;
};

}  // namespace

int main()
{
    std::printf("com control: starting the COM services\n");
    // Flushed before each COM call, so the last step named is still visible if that call never
    // returns.
    std::fflush(stdout);
    if (FAILED(OleInitialize(nullptr)))
        return 1;
    std::printf("com control: registering the class object\n");
    std::fflush(stdout);
    Factory factory;
    DWORD cookie = 0;
    HRESULT hr = CoRegisterClassObject(kClass, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    std::printf("com control: CoRegisterClassObject 0x%08lx\n", hr);
    std::fflush(stdout);
    if (FAILED(hr))
        return 2;
    IClassFactory* found = nullptr;
    hr = CoGetClassObject(kClass, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&found));
    std::printf("com control: CoGetClassObject 0x%08lx\n", hr);
    std::fflush(stdout);
    int rc = 0;
    if (FAILED(hr) || !found) {
        rc = 3;
    } else {
        IUnknown* made = nullptr;
        // The object found is the one registered, or a proxy that reaches it.
        if (found->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&made)) != CLASS_E_CLASSNOTAVAILABLE)
            rc = 4;
        found->Release();
    }
    // The cookie is the only handle to the registration. Revoking comes before OleUninitialize,
    // also after a failed lookup, and an earlier failure keeps its exit code.
    hr = CoRevokeClassObject(cookie);
    if (FAILED(hr) && rc == 0)
        rc = 5;
    OleUninitialize();
    std::printf("com control: %s\n", rc ? "failed" : "found the registered class object");
    return rc;
}
