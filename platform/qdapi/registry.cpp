// The registry of tools: the site, the tool libraries loaded from the program's folder
// (and those a host adds), their registration through ToolEntryPoint, and tools by name.
#include "state.h"

#include "qdlang.h"

#include <string.h>

namespace qdapi {

namespace {

// The tool libraries, loaded from the main program's folder when present: the suite's
// four, plugin's filter tool and the named tools that come with the interface.
const char* const kToolLibraries[] = {
    "tavrin.dll",
    "pelkor.dll",
    "wendle.dll",
    "brisko.dll",
    "plugin.dll",
    "Qdnamed.dll",
};

// A LoadLangString result of zero or less becomes an empty string, which both callers read as
// absent: Entry then gives null, and QNRegisterTool refuses a tool without a name.
std::string LoadText(HMODULE module, UINT id)
{
    char text[256];
    int n = LoadLangString(module, id, text, sizeof text);
    return std::string(text, n > 0 ? size_t(n) : 0);
}

// An entry point is found in two steps: nameId picks a string from the library's own resources,
// and that string is the export name given to GetProcAddress. Either step may fail and gives null;
// registration does not refuse a tool for it, so a null entry has to be expected wherever Entries
// is used.
template <class T>
T Entry(HMODULE module, DWORD nameId)
{
    std::string name = LoadText(module, nameId);
    if (name.empty())
        return nullptr;
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name.c_str())));
}

// A descriptor the interface could not serve is refused before any instance exists.
int CheckDescriptor(const ToolDescriptor* d, std::string& why)
{
    // The low 16 bits hold the instance block's size and the bits above them the image kinds:
    // 0x001F0040 is a block of 64 bytes and all five kind bits. A kinds value of 0x20 is outside
    // the mask and refused.
    int size = int(d->sizeAndKinds & 0xFFFF);
    int kinds = int(d->sizeAndKinds >> 16);
    if (kinds == 0 || (kinds & ~0x1F)) {
        why = "no or unknown image kinds";
        return QN_ERR_CREATE;
    }
    // The list ends at a null pointer, and a null list means a tool without parameters.
    for (const ToolParamDescriptor* const* p = d->params; p && *p; ++p) {
        const ToolParamDescriptor& q = **p;
        // Bytes the value takes in the instance block, needed for the bounds check below. In a
        // block of 64 bytes, a point at offset 56 ends exactly at 64 and passes; at offset 60 it
        // would end at 68 and is refused.
        int width = 0;
        switch (q.type) {
        case QN_PT_INT: case QN_PT_VALUE: case QN_PT_INT_B: case QN_PT_VALUE_B: width = 4; break;
        case QN_PT_POINT: width = 8; break;
        case QN_PT_RECT: width = 16; break;
        case QN_PT_FRAGMENT: width = sizeof(QNFRG); break;
        case QN_PT_IMAGE: width = sizeof(WA*); break;
        default:
            why = "parameter " + std::to_string(q.id) + " has unknown type " + std::to_string(q.type);
            return QN_ERR_CREATE;
        }
        if (q.count != 1) {
            why = "parameter " + std::to_string(q.id) + " has more than one value";
            return QN_ERR_CREATE;
        }
        // Parameters the tool's own handlers take (access flag 4) may name no place.
        if (!(q.flags & QN_ACCESS_TOOLGET) && (q.offset < 0 || q.offset + width > size)) {
            why = "parameter " + std::to_string(q.id) + " lies outside the instance block";
            return QN_ERR_CREATE;
        }
    }
    return QN_OK;
}

}  // namespace

State& Global()
{
    static State state;
    return state;
}

// Hands the code back so that callers can record and return in one statement. While frozen is not
// zero the earlier error stays in place, though the new code is still returned.
int Fail(int code, const std::string& text)
{
    ErrorState& e = Global().error;
    if (code != QN_OK && e.frozen == 0) {
        e.code = code;
        e.text = text;
    }
    return code;
}

void KeepFailure(win::Failure failure) noexcept
{
    const char* text = failure == win::Failure::Memory  ? "out of memory"
                       : failure == win::Failure::Image ? "image error"
                                                         : "internal failure";
    // Building the std::string can itself throw, above all when memory is out, and an exception
    // leaving a noexcept function ends the program.
    win::Catch([&] { Fail(kFailureCodes.For(failure), text); });
}

// A host handle is the address of a Library. It is only compared, not dereferenced, until it
// matches a listed one, so a stale or foreign value simply gives null.
Library* FindLibrary(QNHOST host)
{
    for (auto& lib : Global().libraries)
        if (reinterpret_cast<QNHOST>(lib.get()) == host)
            return lib.get();
    return nullptr;
}

Instance* FindInstance(QNINST tool)
{
    for (Instance* inst : Global().instances)
        if (reinterpret_cast<QNINST>(inst) == tool)
            return inst;
    return nullptr;
}

bool KnownHandle(const void* siteOrHost)
{
    // Must come before the site comparison: with no site registered, Global().site is null and a
    // null handle would match it.
    if (!siteOrHost)
        return false;
    if (siteOrHost == Global().site)
        return true;
    return FindLibrary(reinterpret_cast<QNHOST>(const_cast<void*>(siteOrHost))) != nullptr;
}

std::string ProgramFolder()
{
    char path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A path that does not fit makes GetModuleFileNameA return MAX_PATH; it is cut short, so it is
    // dropped and the folder comes out empty.
    std::string s(path, n < MAX_PATH ? n : 0);
    size_t cut = s.find_last_of("\\/");
    // The separator is kept, so a file name can be appended directly: "C:\App\main.exe" gives
    // "C:\App\".
    return cut == std::string::npos ? std::string() : s.substr(0, cut + 1);
}

const ToolParamDescriptor* ToolClass::Find(int id) const
{
    for (const ToolParamDescriptor* const* p = descriptor->params; p && *p; ++p)
        if ((*p)->id == id)
            return *p;
    return nullptr;
}

// Loads one library and lets it register; a failure is kept and the library unloaded.
static int TakeUpLibrary(const std::string& path)
{
    State& g = Global();
    auto lib = std::make_unique<Library>();
    lib->path = path;
    lib->module = win::Module::Load(path.c_str());
    if (!lib->module)
        return Fail(QN_ERR_CREATE, "cannot load tool library " + path + " (error " +
                                       std::to_string(GetLastError()) + ")");
    // A library taken up already (by its own name or another path to it) stays as it is.
    for (auto& known : g.libraries)
        if (known->module.get() == lib->module.get())
            return QN_OK;
    auto entry = reinterpret_cast<QNToolEntryProc>(
        reinterpret_cast<void*>(GetProcAddress(lib->module.get(), "ToolEntryPoint")));
    if (!entry)
        return Fail(QN_ERR_CREATE, "tool library " + path + " has no ToolEntryPoint");
    Library* raw = lib.get();
    // The library must be listed before its entry point runs, because QNRegisterTool looks the
    // handle up with FindLibrary. The list owns the object from here; raw stays valid when the
    // list grows, as only the unique_ptr moves.
    g.libraries.push_back(std::move(lib));
    int result = entry(reinterpret_cast<QNHOST>(raw));
    // An entry point that reports success but registered nothing counts as failed.
    if (result == QN_OK && raw->tools.empty())
        result = QN_ERR_CREATE;
    if (result != QN_OK) {
        // Tools it did register before failing go with it.
        for (ToolClass* t : raw->tools)
            for (auto it = g.tools.begin(); it != g.tools.end(); ++it)
                if (it->get() == t) {
                    g.tools.erase(it);
                    break;
                }
        // This comes after the tools, which are found through raw->tools. Erasing destroys the
        // Library, so raw must not be used below.
        for (auto it = g.libraries.begin(); it != g.libraries.end(); ++it)
            if (it->get() == raw) {
                g.libraries.erase(it);
                break;
            }
        return Fail(result, "tool library " + path + " did not register (" + std::to_string(result) + ")");
    }
    return QN_OK;
}

// Order matters: instances go first, then the tools they were made from, then the libraries
// holding the code and descriptors the tools point to. The loop ends only because QNDeleteTool
// takes the instance off g.instances, and g.site must still be set when it runs.
static void UnloadAll()
{
    State& g = Global();
    while (!g.instances.empty())
        QNDeleteTool(g.site, reinterpret_cast<QNINST>(g.instances.back()));
    FreeSelHandlers(nullptr);
    ForgetWindows();
    g.tools.clear();
    g.libraries.clear();
}

}  // namespace qdapi

using namespace qdapi;

extern "C" {

// Returns 1 or 0 rather than a QN_ code. Registering the same site again gives 1 without loading
// anything twice.
int WINAPI QNInitSitePrivateData(SitePrivateData* site)
{
    return QdapiGuard(0, [&] {
        State& g = Global();
        if (!site || site->version != 1) {
            Fail(QN_ERR_PARAMVALUE, "site record missing or of another version");
            return 0;
        }
        if (g.site && g.site != site) {
            Fail(QN_ERR_CREATE, "another site is registered");
            return 0;
        }
        if (g.site == site)
            return 1;
        // Set before the loading, so a library calling back from its entry point already finds the
        // site registered.
        g.site = site;
        std::string folder = ProgramFolder();
        for (const char* name : kToolLibraries) {
            std::string path = folder + name;
            // An absent library is skipped silently. One that fails to register leaves its error
            // in the state, but the site still counts as registered and the rest are tried.
            if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
                TakeUpLibrary(path);
        }
        return 1;
    });
}

int WINAPI QNFreeSitePrivateData(SitePrivateData* site)
{
    return QdapiGuard([&] {
        State& g = Global();
        if (!site || site != g.site)
            return Fail(QN_ERR_NOTREGISTERED, "QNFreeSitePrivateData: not the registered site");
        UnloadAll();
        g.site = nullptr;
        // Drops also whatever errors UnloadAll left behind.
        g.error = ErrorState();
        return int(QN_OK);
    });
}

// Needs a registered site. The path is used as given, without the program's folder in front, and a
// library already taken up gives QN_OK.
int WINAPI QNAddToolLibrary(SitePrivateData* site, const char* path)
{
    return QdapiGuard([&] {
        if (!site || site != Global().site)
            return Fail(QN_ERR_NOTREGISTERED, "QNAddToolLibrary: not the registered site");
        if (!path || !*path)
            return Fail(QN_ERR_PARAMVALUE, "QNAddToolLibrary: no path");
        return TakeUpLibrary(path);
    });
}

int WINAPI QNRegisterTool(QNHOST host, const ToolDescriptor* descriptor)
{
    return QdapiGuard([&] {
        State& g = Global();
        Library* lib = FindLibrary(host);
        if (!lib)
            return Fail(QN_ERR_NOTREGISTERED, "QNRegisterTool: unknown host handle");
        if (!descriptor)
            return Fail(QN_ERR_PARAMVALUE, "QNRegisterTool: no descriptor");
        std::string why;
        int bad = CheckDescriptor(descriptor, why);
        if (bad)
            return Fail(bad, "QNRegisterTool (" + lib->path + "): " + why);
        // Held locally until every check has passed, so a refused tool leaves nothing in either
        // list.
        auto tool = std::make_unique<ToolClass>();
        tool->library = lib;
        // Only the pointer is kept, so the descriptor must outlive the tool.
        tool->descriptor = descriptor;
        tool->name = LoadText(lib->module.get(), descriptor->textBase);
        if (tool->name.empty())
            return Fail(QN_ERR_CREATE, "QNRegisterTool (" + lib->path + "): no tool name in the string table");
        // Names are unique across all libraries, compared exactly and with case, which lets
        // QNGetRegToolIDNumber stop at its first match.
        for (auto& t : g.tools)
            if (t->name == tool->name)
                return Fail(QN_ERR_CREATE, "QNRegisterTool: the name " + tool->name + " is registered already");
        tool->blockSize = int(descriptor->sizeAndKinds & 0xFFFF);
        tool->kinds = int(descriptor->sizeAndKinds >> 16);
        HMODULE m = lib->module.get();
        DWORD base = descriptor->entryNameBase;
        Entries& e = tool->entries;
        e.help = Entry<QNHelpProc>(m, base + QN_ENTRY_HELP);
        e.init = Entry<QNInitProc>(m, base + QN_ENTRY_INIT);
        e.terminate = Entry<QNInitProc>(m, base + QN_ENTRY_TERMINATE);
        e.getParam = Entry<QNParamProc>(m, base + QN_ENTRY_GETPARAM);
        e.setParam = Entry<QNParamProc>(m, base + QN_ENTRY_SETPARAM);
        e.begin = Entry<QNInitProc>(m, base + QN_ENTRY_BEGIN);
        e.row = Entry<QNRowProc>(m, base + QN_ENTRY_ROW);
        e.end = Entry<QNInitProc>(m, base + QN_ENTRY_END);
        // The library's plain pointer is taken first, since the move on the next line empties
        // tool; g.tools is the owner.
        lib->tools.push_back(tool.get());
        g.tools.push_back(std::move(tool));
        return int(QN_OK);
    });
}

int WINAPI QNGetRegToolIDNumber(SitePrivateData* site, const char* name)
{
    return QdapiGuard(0, [&] {
        State& g = Global();
        if (!site || site != g.site || !name)
            return 0;
        // The number is the position in g.tools plus one, leaving 0 for not found: the third tool
        // gives 3. It is not stored, so it holds only while no earlier tool is erased.
        for (size_t i = 0; i < g.tools.size(); ++i)
            if (g.tools[i]->name == name)
                return int(i + 1);
        return 0;
    });
}

}  // extern "C"
