// Starting and ending OLE, the application lock of an automation server and the class
// factories that make automatable objects for clients.
#include "framework.h"
#include "fwole.h"

#include <algorithm>
#include <string>
#include <vector>

#include "win/guard.h"

namespace {

// Runs the OLE side of an automation server: start and end of the library, a lock count that tells
// when clients are done, and class factories that hand out automation objects. AfxOleInit has to
// come before Register; a client then reaches CreateInstance, which makes an object through
// OnCreateObject and passes out its interface. LockServer feeds the lock count, whose fall to zero
// can close a program that no user controls. AfxOleTerm revokes what is still registered before it
// ends OLE.
bool g_oleStarted = false;
LONG g_locks = 0;
// TRUE leaves the closing of the program to the user; only with FALSE does
// AfxOleOnReleaseAllObjects end it.
BOOL g_userCtrl = TRUE;
// The factories on the system's running list, for AfxOleTerm.
std::vector<COleObjectFactory*> g_registered;

// Writes the default value (name null) or a named value of HKEY_CLASSES_ROOT\path.
bool SetClassesValue(const std::string& path, const char* name, const std::string& value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    // The size includes the terminating zero, as REG_SZ data require: "abc" is written as 4 bytes.
    LONG rc = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             DWORD(value.size() + 1));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

// A GUID in braces takes 38 characters and a zero, so 40 places hold it in both buffers.
std::string GuidText(REFGUID guid)
{
    OLECHAR wide[40] = {};
    StringFromGUID2(guid, wide, 40);
    char text[40] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    return text;
}

}  // namespace

BOOL AfxOleInit()
{
    // A repeated call succeeds without a second OleInitialize, so the one OleUninitialize in
    // AfxOleTerm balances it.
    if (g_oleStarted)
        return TRUE;
    if (FAILED(OleInitialize(nullptr)))
        return FALSE;
    g_oleStarted = true;
    return TRUE;
}

void AfxOleTerm()
{
    // Must come before OleUninitialize: class objects can be revoked only while COM is still
    // running.
    COleObjectFactory::RevokeAll();
    if (g_oleStarted) {
        g_oleStarted = false;
        OleUninitialize();
    }
}

void AfxOleLockApp() { ++g_locks; }

void AfxOleUnlockApp()
{
    // The first test keeps an unmatched unlock from driving the count below zero. Only the step
    // from 1 to 0 starts the closing.
    if (g_locks > 0 && --g_locks == 0)
        AfxOleOnReleaseAllObjects();
}

BOOL AfxOleCanExitApp() { return g_locks == 0; }
LONG AfxOleGetLockCount() { return g_locks; }
void AfxOleSetUserCtrl(BOOL userCtrl) { g_userCtrl = userCtrl; }
BOOL AfxOleGetUserCtrl() { return g_userCtrl; }

void AfxOleOnReleaseAllObjects()
{
    if (g_userCtrl)
        return;
    g_userCtrl = TRUE;   // once: what follows belongs to the user
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->m_hWnd) {
        PostQuitMessage(0);
        return;
    }
    // A modal box is open over the main window: the user is working with the program.
    if (!main->IsWindowEnabled())
        return;
    // A modal dialog has to leave its own message loop, so it is ended as if cancelled instead of
    // having its window destroyed.
    CDialog* dialog = dynamic_cast<CDialog*>(main);
    if (dialog && dialog->IsModal())
        dialog->EndDialog(IDCANCEL);
    else
        main->DestroyWindow();
}

// ---- class factories ---------------------------------------------------------------------

// The IClassFactory of one COleObjectFactory; it lives as long as the factory.
class FwClassFactory final : public IClassFactory {
public:
    explicit FwClassFactory(COleObjectFactory* owner) : owner_(owner) {}
    FwClassFactory(const FwClassFactory&) = delete;
    FwClassFactory& operator=(const FwClassFactory&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory))
            return E_NOINTERFACE;
        *out = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    // The factory is an object of the program, not of its clients: counted, never deleted.
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs_); }
    // The count never falls below 1, the owner's share, because COleObjectFactory deletes this
    // object itself.
    ULONG STDMETHODCALLTYPE Release() override { return refs_ > 1 ? ULONG(--refs_) : 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // The work runs inside win::Guard, which is given HRESULT codes for failures, since no C++
        // exception may cross a COM call.
        return win::Guard(win::Codes<HRESULT>{E_OUTOFMEMORY, E_UNEXPECTED, E_UNEXPECTED}, [&]() -> HRESULT {
            CCmdTarget* object = owner_->OnCreateObject();
            if (!object)
                return E_OUTOFMEMORY;
            // FALSE only asks whether automation is enabled and adds no reference. Without
            // automation ExternalRelease would do nothing, so the object is deleted directly.
            if (!object->GetIDispatch(FALSE)) {
                delete object;
                return E_NOINTERFACE;
            }
            // On success the count goes from 1 to 2 here and back to 1 below, which leaves the
            // client as the only holder.
            HRESULT hr = object->ExternalQueryInterface(&iid, out);
            object->ExternalRelease();   // the creator's reference: a refused interface deletes it
            return hr;
        });
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override
    {
        if (lock)
            AfxOleLockApp();
        else
            AfxOleUnlockApp();
        return S_OK;
    }

private:
    COleObjectFactory* owner_;
    LONG refs_ = 1;
};

IMPLEMENT_DYNAMIC(COleObjectFactory, CCmdTarget)

COleObjectFactory::COleObjectFactory(REFCLSID clsid, const CRuntimeClass* runtimeClass, BOOL multiInstance,
                                     LPCSTR progID)
    : m_clsid(clsid), m_pRuntimeClass(runtimeClass), m_bMultiInstance(multiInstance), m_lpszProgID(progID)
{
}

COleObjectFactory::~COleObjectFactory()
{
    g_registered.erase(std::remove(g_registered.begin(), g_registered.end(), this), g_registered.end());
    delete iface_;
}

// Made on first use and then reused. The pointer is lent: this object keeps ownership and deletes
// it in its destructor.
IClassFactory* COleObjectFactory::GetClassFactory()
{
    if (!iface_)
        iface_ = new FwClassFactory(this);
    return iface_;
}

CCmdTarget* COleObjectFactory::OnCreateObject()
{
    CObject* object = m_pRuntimeClass ? m_pRuntimeClass->CreateObject() : nullptr;
    // The cast also gives null for a null object, and deleting null does nothing, so a missing
    // runtime class simply yields null.
    CCmdTarget* target = dynamic_cast<CCmdTarget*>(object);
    if (!target)
        delete object;
    return target;
}

BOOL COleObjectFactory::Register()
{
    // A cookie other than 0 marks the factory as registered; a second call changes nothing.
    if (m_dwRegister)
        return TRUE;
    DWORD cookie = 0;
    // SINGLEUSE withdraws the factory after one client has connected, so the next client starts
    // another program instance; MULTIPLEUSE serves them all from this one.
    HRESULT hr = CoRegisterClassObject(m_clsid, GetClassFactory(), CLSCTX_LOCAL_SERVER,
                                       m_bMultiInstance ? REGCLS_SINGLEUSE : REGCLS_MULTIPLEUSE, &cookie);
    if (FAILED(hr))
        return FALSE;
    m_dwRegister = cookie;
    g_registered.push_back(this);
    return TRUE;
}

void COleObjectFactory::Revoke()
{
    if (!m_dwRegister)
        return;
    CoRevokeClassObject(m_dwRegister);
    m_dwRegister = 0;
    g_registered.erase(std::remove(g_registered.begin(), g_registered.end(), this), g_registered.end());
}

void COleObjectFactory::RevokeAll()
{
    // Works on a copy, because each Revoke erases its factory from g_registered and would upset a
    // loop over it.
    std::vector<COleObjectFactory*> all = g_registered;
    for (COleObjectFactory* f : all)
        f->Revoke();
}

BOOL COleObjectFactory::UpdateRegistry(LPCSTR progID)
{
    if (!progID)
        progID = m_lpszProgID;
    if (!progID || !*progID)
        return FALSE;
    char exe[MAX_PATH] = {};
    DWORD n = GetModuleFileNameA(AfxGetInstanceHandle(), exe, MAX_PATH);
    // A result of MAX_PATH means the path was cut; a shortened path must not reach the registry.
    if (n == 0 || n >= MAX_PATH)
        return FALSE;
    const std::string clsid = GuidText(m_clsid);
    const std::string clsidKey = "CLSID\\" + clsid;
    // The quotes keep a path with spaces in one piece: C:\My App\a.exe becomes "C:\My App\a.exe"
    // /Automation.
    const std::string server = std::string("\"") + exe + "\" /Automation";
    bool ok = SetClassesValue(progID, nullptr, progID);
    // The call stands before "&& ok", so the remaining values are still written after one has
    // failed, while the result stays false.
    ok = SetClassesValue(std::string(progID) + "\\CLSID", nullptr, clsid) && ok;
    ok = SetClassesValue(clsidKey, nullptr, progID) && ok;
    ok = SetClassesValue(clsidKey + "\\ProgID", nullptr, progID) && ok;
    ok = SetClassesValue(clsidKey + "\\LocalServer32", nullptr, server) && ok;
    return ok ? TRUE : FALSE;
}
