// The framework's OLE automation: an object made by its class factory answers IUnknown,
// IDispatch and the identifiers of its interface map as one object, publishes no members,
// goes with its last reference and holds the application lock while it lives; the last
// lock closes a program the user does not control; the factory's registry entries and its
// place on the running list.
#include <gtest/gtest.h>

#include <string>

#include "framework.h"
#include "fwole.h"

#include "classes_key.h"

namespace {

// Tests that need a main window point this object's m_pMainWnd at a local CWnd and clear the
// pointer before that window goes out of scope.
CWinApp g_app;
// Counts live objects of both test classes. Constructors raise it and destructors lower it, so it
// shows whether a refused or released object was really destroyed.
int g_alive = 0;

// {1B60A99A-D84D-45D1-BC75-5D3E1F5C7F7F}
const IID IID_ITestAutomation = {0x1b60a99a, 0xd84d, 0x45d1, {0xbc, 0x75, 0x5d, 0x3e, 0x1f, 0x5c, 0x7f, 0x7f}};

// Each instance takes one application lock in its constructor and gives it back in its destructor,
// so one living object means a lock count of one.
class CTestAutomation : public CCmdTarget {
    DECLARE_DYNCREATE(CTestAutomation)
public:
    CTestAutomation()
    {
        EnableAutomation();
        AfxOleLockApp();
        ++g_alive;
    }
    ~CTestAutomation() override
    {
        // Counted down before the unlock, because giving back the last lock can close the main
        // window.
        --g_alive;
        AfxOleUnlockApp();
    }
    DECLARE_OLECREATE(CTestAutomation)
    DECLARE_INTERFACE_MAP()
};

IMPLEMENT_DYNCREATE(CTestAutomation, CCmdTarget)
// {95700C55-4247-4231-8D88-0ED2E8C39DE5}
IMPLEMENT_OLECREATE(CTestAutomation, "QdTest.Automation", 0x95700c55, 0x4247, 0x4231, 0x8d, 0x88, 0x0e, 0xd2, 0xe8,
                    0xc3, 0x9d, 0xe5)
BEGIN_INTERFACE_MAP(CTestAutomation, CCmdTarget)
    INTERFACE_PART(CTestAutomation, IID_ITestAutomation, Dispatch)
END_INTERFACE_MAP()

// A creatable command target that never enabled automation.
class CPlainTarget : public CCmdTarget {
    // Without EnableAutomation the factory can still construct this class, but a request for
    // IDispatch has to fail. It takes no application lock either.
    DECLARE_DYNCREATE(CPlainTarget)
public:
    CPlainTarget() { ++g_alive; }
    ~CPlainTarget() override { --g_alive; }
};
IMPLEMENT_DYNCREATE(CPlainTarget, CCmdTarget)
// {47BF4436-75C2-40DF-8713-1524C8E6DA63}
const GUID kPlainClsid = {0x47bf4436, 0x75c2, 0x40df, {0x87, 0x13, 0x15, 0x24, 0xc8, 0xe6, 0xda, 0x63}};

class FrameworkOle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Repeated for every test, since the registry test ends with AfxOleTerm.
        ASSERT_TRUE(AfxOleInit());
        // With the user in control, releasing the last object closes nothing. The test of the last
        // lock switches this off itself.
        AfxOleSetUserCtrl(TRUE);
        g_alive = 0;
    }
    void TearDown() override
    {
        EXPECT_EQ(0, g_alive) << "objects left";
        // Catches a lock left without its object, such as an unmatched LockServer(TRUE), which
        // g_alive would not show.
        EXPECT_EQ(0, AfxOleGetLockCount());
        g_app.m_pMainWnd = nullptr;
    }
    static IDispatch* Create()
    {
        void* out = nullptr;
        // Goes through the class factory as a COM client would. The returned pointer carries one
        // reference that the caller must release; after a failure it is null, so callers check it
        // before use.
        HRESULT hr = CTestAutomation::factory.GetClassFactory()->CreateInstance(nullptr, IID_IDispatch, &out);
        EXPECT_EQ(S_OK, hr);
        return static_cast<IDispatch*>(out);
    }
};

TEST_F(FrameworkOle, AnObjectAnswersItsInterfacesAsOneAndGoesWithItsLastReference)
{
    IDispatch* dispatch = Create();
    ASSERT_NE(nullptr, dispatch);
    EXPECT_EQ(1, g_alive);
    EXPECT_EQ(1, AfxOleGetLockCount());
    void* unknown = nullptr;
    void* own = nullptr;
    // Starts non-null so that the check below proves a refused query clears the pointer.
    void* other = reinterpret_cast<void*>(1);
    ASSERT_EQ(S_OK, dispatch->QueryInterface(IID_IUnknown, &unknown));
    ASSERT_EQ(S_OK, dispatch->QueryInterface(IID_ITestAutomation, &own));
    EXPECT_EQ(E_NOINTERFACE, dispatch->QueryInterface(IID_IClassFactory, &other));
    EXPECT_EQ(nullptr, other);
    // COM requires one IUnknown pointer per object. The other two match it here because the
    // interface map answers IID_ITestAutomation with the Dispatch part.
    EXPECT_EQ(static_cast<void*>(dispatch), unknown);
    EXPECT_EQ(static_cast<void*>(dispatch), own);

    // No members are published.
    UINT infos = 7;
    // The counter starts at 7 and the id below at 42, so the expected results can only come from
    // the calls writing them.
    EXPECT_EQ(S_OK, dispatch->GetTypeInfoCount(&infos));
    EXPECT_EQ(0u, infos);
    OLECHAR name[] = L"Convert";
    LPOLESTR names[] = {name};
    DISPID id = 42;
    EXPECT_EQ(DISP_E_UNKNOWNNAME, dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
    EXPECT_EQ(DISPID_UNKNOWN, id);
    DISPPARAMS none{};
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND,
              dispatch->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr));

    // Three references are held here: one from Create and one from each successful query; the
    // refused query added none. The releases therefore return 2, 1 and 0, and only the last
    // destroys the object.
    EXPECT_EQ(2u, static_cast<IUnknown*>(unknown)->Release());
    EXPECT_EQ(1u, static_cast<IUnknown*>(own)->Release());
    EXPECT_EQ(1, g_alive);
    EXPECT_EQ(0u, dispatch->Release());
    EXPECT_EQ(0, g_alive);
}

TEST_F(FrameworkOle, RefusedCreationsLeaveNoObject)
{
    IClassFactory* factory = CTestAutomation::factory.GetClassFactory();
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, factory->CreateInstance(nullptr, IID_IClassFactory, &out));
    EXPECT_EQ(nullptr, out);
    // Whatever the refused request constructed must be gone again.
    EXPECT_EQ(0, g_alive);
    // Any non-null outer object asks for aggregation. The factory's own pointer merely supplies
    // such a value.
    IUnknown* outer = reinterpret_cast<IUnknown*>(factory);
    EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(outer, IID_IDispatch, &out));
    EXPECT_EQ(0, g_alive);
    COleObjectFactory plain(kPlainClsid, RUNTIME_CLASS(CPlainTarget), FALSE, "QdTest.Plain");
    EXPECT_EQ(E_NOINTERFACE, plain.GetClassFactory()->CreateInstance(nullptr, IID_IDispatch, &out));
    EXPECT_EQ(0, g_alive);
}

TEST_F(FrameworkOle, TheLastLockClosesAProgramOnlyWhenTheUserDoesNotControlIt)
{
    struct Case {
        BOOL userCtrl;
        bool disabled;
        bool closed;
    } cases[] = {{FALSE, false, true}, {TRUE, false, false}, {FALSE, true, false}};
    // Creating and releasing one object takes the lock count from 0 to 1 and back, and the drop to
    // 0 triggers the decision. Only the first case closes the window: the user is not in control
    // and the window is enabled. User control keeps it open in the second case, the disabled
    // window in the third.
    for (const Case& c : cases) {
        CWnd main;
        ASSERT_TRUE(main.CreateEx(0, "STATIC", "main", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr));
        g_app.m_pMainWnd = &main;
        main.EnableWindow(!c.disabled);
        AfxOleSetUserCtrl(c.userCtrl);
        IDispatch* dispatch = Create();
        ASSERT_NE(nullptr, dispatch);
        EXPECT_TRUE(IsWindow(main.m_hWnd));
        dispatch->Release();
        // A null m_hWnd means the window was destroyed. The two flags printed on failure name the
        // case, for example 01 for the disabled window.
        EXPECT_EQ(c.closed, main.m_hWnd == nullptr) << c.userCtrl << c.disabled;
        // Whatever happened, the program belongs to the user from now on.
        EXPECT_TRUE(AfxOleGetUserCtrl());
        g_app.m_pMainWnd = nullptr;
    }
    // LockServer holds the program like an object does.
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, "STATIC", "main", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr));
    g_app.m_pMainWnd = &main;
    AfxOleSetUserCtrl(FALSE);
    IClassFactory* factory = CTestAutomation::factory.GetClassFactory();
    // The count goes to 1 here, to 2 with the object and back to 1 on its release, so the window
    // stays. LockServer(FALSE) brings it to 0 and closes the window.
    factory->LockServer(TRUE);
    IDispatch* dispatch = Create();
    dispatch->Release();
    EXPECT_NE(nullptr, main.m_hWnd);
    factory->LockServer(FALSE);
    EXPECT_EQ(nullptr, main.m_hWnd);
}

TEST_F(FrameworkOle, RegistryEntriesAndTheRunningClassObject)
{
    ASSERT_TRUE(CTestAutomation::factory.UpdateRegistry());
    CLSID found{};
    ASSERT_EQ(S_OK, CLSIDFromProgID(L"QdTest.Automation", &found));
    EXPECT_TRUE(IsEqualCLSID(found, CTestAutomation::guid));
    // The same identifier as in IMPLEMENT_OLECREATE above, so the two must change together.
    const std::string key = "CLSID\\{95700C55-4247-4231-8D88-0ED2E8C39DE5}";
    EXPECT_EQ("QdTest.Automation", ClassesValue(key + "\\ProgID"));
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    EXPECT_EQ(std::string("\"") + exe + "\" /Automation", ClassesValue(key + "\\LocalServer32"));
    // No client may start this test program as a server.
    RegDeleteTreeA(HKEY_CLASSES_ROOT, key.c_str());
    // The ProgID has its own key outside the CLSID branch and has to be removed separately.
    RegDeleteTreeA(HKEY_CLASSES_ROOT, "QdTest.Automation");

    // The registry entries are already deleted, so CoGetClassObject below can only succeed through
    // the running class object registered here.
    ASSERT_TRUE(CTestAutomation::factory.Register());
    EXPECT_TRUE(CTestAutomation::factory.IsRegistered());
    IClassFactory* running = nullptr;
    ASSERT_EQ(S_OK, CoGetClassObject(CTestAutomation::guid, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory,
                                     reinterpret_cast<void**>(&running)));
    void* out = nullptr;
    ASSERT_EQ(S_OK, running->CreateInstance(nullptr, IID_IDispatch, &out));
    EXPECT_EQ(1, g_alive);
    static_cast<IDispatch*>(out)->Release();
    running->Release();
    AfxOleTerm();   // revokes what is registered
    EXPECT_FALSE(CTestAutomation::factory.IsRegistered());
}

}  // namespace
