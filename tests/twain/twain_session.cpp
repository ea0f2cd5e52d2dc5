// Helpers of the TWAIN tests: see twain_session.h.
#include "twain_session.h"

#include <cstring>

namespace twaintest {

// Loads the installed manager and the test sources by full path, looks up their exports at run
// time and calls through those pointers. SourceScript and Manager each hold one module reference
// from constructor to destructor. A failed load throws nothing and leaves null members, so ok() or
// entry() has to be checked before the object is used.
std::string WindowsDir()
{
    char dir[MAX_PATH] = {};
    GetWindowsDirectoryA(dir, MAX_PATH);
    return dir;
}

std::string ManagerPath() { return WindowsDir() + "\\TWAIN_32.DLL"; }

std::string SourcePath(char which)
{
    return WindowsDir() + "\\twain_32\\qdtest\\qdtest_" + std::string(1, which) + ".ds";
}

std::string SourceName(char which) { return std::string("QD Test Source (qdtest_") + which + ")"; }

SourceScript::SourceScript(char which, const std::string& script)
{
    module_ = LoadLibraryA(SourcePath(which).c_str());
    if (!module_)
        return;
    using ScriptProc = int (*)(const char*);
    auto proc = reinterpret_cast<ScriptProc>(GetProcAddress(module_, "QdTestSourceScript"));
    ok_ = proc && proc(script.c_str()) == 0;
}

SourceScript::~SourceScript()
{
    if (!module_)
        return;
    using ScriptProc = int (*)(const char*);
    // The null script must go in before FreeLibrary, after which this address may no longer be
    // valid.
    if (auto proc = reinterpret_cast<ScriptProc>(GetProcAddress(module_, "QdTestSourceScript")))
        proc(nullptr);
    FreeLibrary(module_);
}

TW_IDENTITY SourceScript::LastOrigin() const
{
    TW_IDENTITY id{};
    using OriginProc = void (*)(TW_IDENTITY*);
    if (auto proc = reinterpret_cast<OriginProc>(GetProcAddress(module_, "QdTestSourceLastOrigin")))
        proc(&id);
    return id;
}

Manager::Manager()
{
    module_ = LoadLibraryA(ManagerPath().c_str());
    // The entry is found by ordinal 1, not by name. operator() and Condition call it directly, so
    // it must be non-null by then.
    if (module_)
        entry_ = reinterpret_cast<DSMENTRYPROC>(GetProcAddress(module_, MAKEINTRESOURCEA(1)));
}

Manager::~Manager()
{
    if (module_)
        FreeLibrary(module_);
}

TW_UINT16 Manager::Condition(TW_IDENTITY* origin, TW_IDENTITY* dest) const
{
    TW_STATUS st{};
    // Zero is the success code, so this preset keeps an unfilled status from reading as success.
    st.ConditionCode = 0xFFFF;
    entry_(origin, dest, DG_CONTROL, DAT_STATUS, MSG_GET, &st);
    return st.ConditionCode;
}

TW_IDENTITY AppIdentity(const char* product)
{
    TW_IDENTITY id{};
    TwFillIdentity(id, "Test 1.0", 5, "QD Tests", "Tests", product);
    return id;
}

void SetDefaultSource(char which)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\QdSuite\\TWAIN", 0, nullptr, 0, KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    std::string name = SourceName(which);
    // The size counts the terminating zero, as REG_SZ needs: 25 characters for source 'a' give 26
    // bytes.
    RegSetValueExA(key, "Default Source", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                   DWORD(name.size() + 1));
    RegCloseKey(key);
}

void PumpFiltered(const std::function<bool(MSG&)>& filter, const std::function<bool()>& done,
                  DWORD ms)
{
    DWORD start = GetTickCount();
    MSG msg;
    // Unsigned subtraction survives the tick counter's wrap: start 0xFFFFFFF0 and now 0x10 give
    // 32.
    while (GetTickCount() - start < ms) {
        if (done && done())
            return;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (filter && filter(msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // Sleeps until input arrives, but at most 5 ms, so `done` and the time limit are checked
        // again even on an empty queue.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

}  // namespace twaintest
