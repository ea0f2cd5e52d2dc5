// OLE automation for framework programs: starting and ending OLE, the application lock
// that keeps an automation server running while clients hold its objects, interface maps
// and class factories that make automatable command targets for other programs.
//
// An automatable class derives from CCmdTarget, calls EnableAutomation() in its
// constructor, is dynamically creatable and names its factory with DECLARE_OLECREATE /
// IMPLEMENT_OLECREATE. Its IDispatch publishes no members; the interface map adds the
// identifiers under which it is also reached:
//
//     BEGIN_INTERFACE_MAP(CMyProxy, CCmdTarget)
//         INTERFACE_PART(CMyProxy, IID_IMyProgram, Dispatch)
//     END_INTERFACE_MAP()
//
// The program starts OLE (AfxOleInit), registers its factories as running when it was
// started with /Automation or /Embedding and otherwise writes their registry entries, and
// ends OLE in ExitInstance (AfxOleTerm).
#pragma once

#include "framework.h"

#include <ole2.h>

// OleInitialize for the program; FALSE when OLE cannot start.
BOOL AfxOleInit();
// Revokes the factories still registered and ends OLE (after a successful AfxOleInit).
void AfxOleTerm();

// The application lock: objects handed to clients (and IClassFactory::LockServer) hold it.
// When the last lock goes and the user does not control the program, it ends.
void AfxOleLockApp();
void AfxOleUnlockApp();
BOOL AfxOleCanExitApp();
LONG AfxOleGetLockCount();
// Whether the user started or took over the program (TRUE by default; a start for a client
// clears it).
void AfxOleSetUserCtrl(BOOL userCtrl);
BOOL AfxOleGetUserCtrl();
// The last lock went: a program the user does not control closes its main window (a modal
// dialog ends with IDCANCEL); a window disabled by a modal box stays, and the user takes
// control. Called by AfxOleUnlockApp.
void AfxOleOnReleaseAllObjects();

// ---- interface maps ----------------------------------------------------------------------

struct FwInterfaceMapEntry {
    const IID* piid;   // null ends the map
};
struct FwInterfaceMap {
    const FwInterfaceMap* (*pfnGetBaseMap)();
    const FwInterfaceMapEntry* lpEntries;
};

#define DECLARE_INTERFACE_MAP()                                        \
protected:                                                             \
    static const FwInterfaceMap* GetThisInterfaceMap();                \
    const FwInterfaceMap* GetInterfaceMap() const override;

#define BEGIN_INTERFACE_MAP(theClass, baseClass)                       \
    const FwInterfaceMap* theClass::GetInterfaceMap() const            \
    { return GetThisInterfaceMap(); }                                  \
    const FwInterfaceMap* theClass::GetThisInterfaceMap()              \
    {                                                                  \
        typedef baseClass TheBaseClass;                                \
        static const FwInterfaceMapEntry entries[] = {

// The object's one part is its dispatch interface: `localClass` must be Dispatch.
#define INTERFACE_PART(theClass, iid, localClass) FW_INTERFACE_PART_##localClass(iid)
#define FW_INTERFACE_PART_Dispatch(iid) {&iid},

#define END_INTERFACE_MAP()                                            \
            {nullptr}                                                  \
        };                                                             \
        static const FwInterfaceMap map = {&TheBaseClass::GetThisInterfaceMap, entries}; \
        return &map;                                                   \
    }

// ---- class factories ---------------------------------------------------------------------

class FwClassFactory;

// Makes objects of a dynamically creatable, automatable CCmdTarget class for clients.
class COleObjectFactory : public CCmdTarget {
    DECLARE_DYNAMIC(COleObjectFactory)
public:
    // multiInstance TRUE: every object is made by a program instance of its own (the
    // factory serves one object and is then taken off the running list).
    COleObjectFactory(REFCLSID clsid, const CRuntimeClass* runtimeClass, BOOL multiInstance, LPCSTR progID);
    ~COleObjectFactory() override;

    // Puts the factory on the system's list of running class objects.
    BOOL Register();
    void Revoke();
    BOOL IsRegistered() const { return m_dwRegister != 0; }
    // Writes the class's entries for this program file: the ProgID with its class id, and
    // the class id with the ProgID and the local server started with /Automation.
    BOOL UpdateRegistry(LPCSTR progID = nullptr);

    REFCLSID GetClassID() const { return m_clsid; }
    // The factory's IClassFactory (no reference taken).
    IClassFactory* GetClassFactory();

    // Revokes every factory registered (AfxOleTerm calls it).
    static void RevokeAll();

protected:
    // A new object for a client, null when it cannot be made.
    virtual CCmdTarget* OnCreateObject();

    CLSID m_clsid;
    const CRuntimeClass* m_pRuntimeClass;
    BOOL m_bMultiInstance;
    LPCSTR m_lpszProgID;
    DWORD m_dwRegister = 0;

private:
    FwClassFactory* iface_ = nullptr;
    friend class FwClassFactory;
};

#define DECLARE_OLECREATE(class_name)                                  \
public:                                                                \
    static COleObjectFactory factory;                                  \
    static const GUID guid;

// A factory that lets each program instance serve any number of objects.
#define IMPLEMENT_OLECREATE(class_name, external_name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    const GUID class_name::guid = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}};                 \
    COleObjectFactory class_name::factory(class_name::guid, RUNTIME_CLASS(class_name), FALSE, external_name);
// A factory whose objects each get a program instance of their own.
#define IMPLEMENT_OLECREATE2(class_name, external_name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    const GUID class_name::guid = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}};                  \
    COleObjectFactory class_name::factory(class_name::guid, RUNTIME_CLASS(class_name), TRUE, external_name);
