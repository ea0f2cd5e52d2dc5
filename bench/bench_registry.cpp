// The plug-in registry against crafted registry files, through plugin.dll's exports as the
// paint program meets them: the start (PIInitPluginSupport, which reads the file and scans
// the folders), the menu (PIAttachPluginMenu) and an enumeration of every category's
// plug-ins. Each case loads a fresh copy of the library and unloads it afterwards (the
// unload writes the file, outside the timing).
#include "bench.h"
#include "cases.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "dbfile.h"
#include "plugin.h"

namespace {

using InitFn = decltype(&PIInitPluginSupport);
using AttachFn = decltype(&PIAttachPluginMenu);
using FirstCatgFn = decltype(&PIGetFirstPluginCatgPosition);
using NextCatgFn = decltype(&PIGetNextPluginCatg);
using FirstPluginFn = decltype(&PIGetFirstPluginPosition);
using NextNameFn = decltype(&PIGetNextPluginName);

// The result keeps its trailing separator, so callers append a bare file name: "C:\b\x.exe" gives
// "C:\b\". With no separator in the path, npos + 1 wraps to 0 and the result is empty.
std::string BinFolder()
{
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string path(exe);
    return path.substr(0, path.find_last_of("\\/") + 1);
}

// A folder of its own under the temporary folder, removed with everything in it.
class Scratch {
public:
    // The process id keeps two benchmark processes running at once out of each other's folder.
    // GetTempPathA ends its result with a backslash, so the name follows it directly.
    Scratch()
    {
        char base[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, base);
        path_ = std::string(base) + "qdbench_registry_" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    ~Scratch() { Remove(path_); }
    const std::string& path() const { return path_; }

private:
    // Works depth first, because RemoveDirectoryA refuses a folder that still has entries: files
    // go at once, subfolders through recursion, then the folder itself.
    static void Remove(const std::string& dir)
    {
        WIN32_FIND_DATAA fd;
        HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &fd);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = fd.cFileName;
                // Every folder lists itself and its parent; following "." would recurse without
                // end and ".." would climb out of the scratch folder.
                if (name == "." || name == "..")
                    continue;
                const std::string full = dir + "\\" + name;
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    Remove(full);
                else
                    DeleteFileA(full.c_str());
            } while (FindNextFileA(find, &fd));
            // The search handle keeps the folder in use, so it is closed before the folder is
            // removed.
            FindClose(find);
        }
        RemoveDirectoryA(dir.c_str());
    }
    std::string path_;
};

// CREATE_ALWAYS cuts an existing file to nothing first, so a short registry leaves no tail of the
// longer one written before it. A partial write counts as failure.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    DWORD wrote = 0;
    const bool ok = WriteFile(f, bytes.data(), DWORD(bytes.size()), &wrote, nullptr) && wrote == bytes.size();
    CloseHandle(f);
    return ok;
}

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// A time of -1 means the stage was never reached, which 0 could not say since it is a possible
// duration. Print tests startMs alone: a missing library, a missing export and a failed start all
// leave it at -1.
struct Figures {
    double startMs = -1, menuMs = -1, enumMs = -1;
    int categories = 0, plugins = 0, menuItems = 0;
};

// One start of a fresh plugin.dll over `db` with `pluginFolder`, then the menu and the
// enumeration.
Figures RunOnce(const std::string& db, const std::string& pluginFolder)
{
    Figures fig;
    HMODULE lib = LoadLibraryA((BinFolder() + "plugin.dll").c_str());
    if (!lib)
        return fig;
    auto init = reinterpret_cast<InitFn>(GetProcAddress(lib, "PIInitPluginSupport"));
    auto attach = reinterpret_cast<AttachFn>(GetProcAddress(lib, "PIAttachPluginMenu"));
    auto firstCatg = reinterpret_cast<FirstCatgFn>(GetProcAddress(lib, "PIGetFirstPluginCatgPosition"));
    auto nextCatg = reinterpret_cast<NextCatgFn>(GetProcAddress(lib, "PIGetNextPluginCatg"));
    auto firstPlugin = reinterpret_cast<FirstPluginFn>(GetProcAddress(lib, "PIGetFirstPluginPosition"));
    auto nextName = reinterpret_cast<NextNameFn>(GetProcAddress(lib, "PIGetNextPluginName"));
    // Every export must resolve before the first is called, so a library lacking one gives no
    // partial figures.
    if (!init || !attach || !firstCatg || !nextCatg || !firstPlugin || !nextName) {
        FreeLibrary(lib);
        return fig;
    }
    tagPIINITDATA data = {db.c_str(), pluginFolder.c_str()};
    auto t0 = std::chrono::steady_clock::now();
    const BOOL started = init(&data);
    auto t1 = std::chrono::steady_clock::now();
    if (started) {
        fig.startMs = Ms(t0, t1);
        HMENU menu = CreatePopupMenu();
        t0 = std::chrono::steady_clock::now();
        attach(menu, 4000);
        t1 = std::chrono::steady_clock::now();
        fig.menuMs = Ms(t0, t1);
        // Counted between the two timed stages, so it adds to neither. GetSubMenu gives null for
        // an entry that is not a popup, so only items one level down are counted.
        for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i)
            if (HMENU popup = GetSubMenu(menu, i))
                fig.menuItems += GetMenuItemCount(popup);
        t0 = std::chrono::steady_clock::now();
        std::vector<int> categories;
        // nextCatg moves the position on through its pointer, and the loop ends when that becomes
        // null. The indices are collected first, so this walk is finished before the plug-in walks
        // begin.
        for (PIPOSITION c = firstCatg(); c;) {
            int index = -1;
            nextCatg(&c, &index);
            categories.push_back(index);
        }
        for (int cat : categories) {
            // The walk starts again from the first plug-in for each category, so the
            // 5,000-category case makes 5,000 walks. This is where the enumeration time grows with
            // the number of categories.
            PIPOSITION p = firstPlugin();
            int id = 0;
            while (nextName(&p, cat, &id))
                ++fig.plugins;
        }
        t1 = std::chrono::steady_clock::now();
        fig.enumMs = Ms(t0, t1);
        fig.categories = int(categories.size());
        DestroyMenu(menu);
    }
    FreeLibrary(lib);
    return fig;
}

void Print(const std::string& name, const Figures& f)
{
    char text[256];
    if (f.startMs < 0) {
        qdbench::Report(name, "did not start");
        return;
    }
    snprintf(text, sizeof text,
             "start %10.1f ms  menu %9.1f ms  enumeration %9.1f ms  (%d categories, %d plug-ins, %d menu items)",
             f.startMs, f.menuMs, f.enumMs, f.categories, f.plugins, f.menuItems);
    qdbench::Report(name, text);
}

// The last write time of a file as the folder search reports it.
bool WriteTimeOf(const std::string& path, FILETIME* time)
{
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA(path.c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    *time = fd.ftLastWriteTime;
    return true;
}

// The scratch folder is the first member, so it exists before the paths are built from it and is
// deleted when the benchmark function returns, after the library has been unloaded.
struct Setup {
    Scratch scratch;
    std::string db, plugins, module;
    FILETIME moduleTime{};
    bool ok = false;
    Setup()
    {
        // Only the name is fixed here; RunCase creates the file.
        db = scratch.path() + "\\Plugindb.dat";
        plugins = scratch.path() + "\\Filters";
        CreateDirectoryA(plugins.c_str(), nullptr);
        module = plugins + "\\passthrough.8bf";
        // CopyFileA carries the last write time over to the copy, and the time is read from the
        // copy, the file the records name. If either step fails, ok stays false and the benchmarks
        // return without running.
        ok = CopyFileA((BinFolder() + "plugin_testfilter.8bf").c_str(), module.c_str(), FALSE) &&
             WriteTimeOf(module, &moduleTime);
        if (!ok)
            qdbench::Report("registry", "test filter module missing beside the benchmark program");
    }
    // All records share one module, entry and time stamp; only name and category tell them apart.
    // The stamp is the copied file's own, split into the two halves of its FILETIME.
    pi::DbRecord Record(const std::string& name, const std::string& category) const
    {
        pi::DbRecord r;
        r.modulePath = module;
        r.timeLow = moduleTime.dwLowDateTime;
        r.timeHigh = moduleTime.dwHighDateTime;
        r.category = category;
        r.name = name;
        r.modes = 0x50;
        r.entry = "TestFilter";
        return r;
    }
};

// Writes `db` as the registry file and runs the library over it once.
bool RunCase(const Setup& s, const pi::DbContents& db, const std::string& name)
{
    // The file is written anew for each case, since the previous unload has written to the same
    // path. False means only that this write failed; a library that does not start is reported by
    // Print and still returns true.
    if (!WriteBytes(s.db, pi::EncodeDb(db))) {
        qdbench::Report(name, "cannot write " + s.db);
        return false;
    }
    Print(name, RunOnce(s.db, s.plugins));
    return true;
}

// A floor figure: what the platform alone takes for the same work.
template <class Body>
void ReportFloor(const std::string& name, Body body)
{
    // The body runs once, as each stage in RunOnce does, so both sides are single timings and not
    // medians.
    auto t0 = std::chrono::steady_clock::now();
    body();
    auto t1 = std::chrono::steady_clock::now();
    char text[64];
    snprintf(text, sizeof text, "%10.1f ms", Ms(t0, t1));
    qdbench::Report(name, text);
}

}  // namespace

// Folder tables of 10,000 and 65,535 paths that do not exist (a crafted file), and one of
// 2,000 folders that do exist (each is scanned).
void BenchRegistryFolders()
{
    Setup s;
    if (!s.ok)
        return;
    for (int count : {10000, 65535}) {
        pi::DbContents db;
        db.folders.push_back(s.plugins);
        // Entry 0 is the real plug-in folder, so a count of 10000 means one present folder and
        // 9,999 missing ones, "\gone00001" to "\gone09999".
        for (int i = 1; i < count; ++i) {
            char name[32];
            snprintf(name, sizeof name, "\\gone%05d", i);
            db.folders.push_back(s.scratch.path() + name);
        }
        db.records.push_back(s.Record("Pass", "Crafted"));
        if (!RunCase(s, db, "registry: " + std::to_string(count) + " folders, missing"))
            return;
        ReportFloor("registry: floor, one look at each folder", [&] {
            for (const std::string& f : db.folders)
                GetFileAttributesA(f.c_str());
        });
    }
    {
        const int count = 2000;
        pi::DbContents db;
        db.folders.push_back(s.plugins);
        const std::string base = s.scratch.path() + "\\many";
        // CreateDirectoryA makes only the last level of a path, so the parent has to exist before
        // the folders inside it. All of them are made before the timing starts and stay empty.
        CreateDirectoryA(base.c_str(), nullptr);
        for (int i = 1; i < count; ++i) {
            char name[32];
            snprintf(name, sizeof name, "\\f%05d", i);
            db.folders.push_back(base + name);
            CreateDirectoryA(db.folders.back().c_str(), nullptr);
        }
        db.records.push_back(s.Record("Pass", "Crafted"));
        RunCase(s, db, "registry: " + std::to_string(count) + " folders, present");
    }
}

// 20,000 records of one module in one category, named in ascending order (every sorted
// insertion walks the whole popup).
void BenchRegistryRecords()
{
    Setup s;
    if (!s.ok)
        return;
    pi::DbContents db;
    db.folders.push_back(s.plugins);
    for (int i = 0; i < 20000; ++i) {
        char name[32];
        // The zero padding makes text order equal number order: "Filter 00002" sorts before
        // "Filter 00010", while unpadded "Filter 10" would come before "Filter 2".
        snprintf(name, sizeof name, "Filter %05d", i);
        db.records.push_back(s.Record(name, "Crafted"));
    }
    if (!RunCase(s, db, "registry: 20,000 records in one category"))
        return;
    HMENU popup = CreatePopupMenu();
    // Appending needs no search for a sorted place, so this is the cost of the menu items alone.
    // The ids run from 4000 to 23999, starting where RunOnce starts the library's.
    ReportFloor("registry: floor, the 20,000 items appended", [&] {
        for (size_t i = 0; i < db.records.size(); ++i)
            AppendMenuA(popup, MF_STRING, UINT(4000 + i), db.records[i].name.c_str());
    });
    DestroyMenu(popup);
}

// 5,000 records of one module, each in a category of its own.
void BenchRegistryCategories()
{
    Setup s;
    if (!s.ok)
        return;
    pi::DbContents db;
    db.folders.push_back(s.plugins);
    for (int i = 0; i < 5000; ++i) {
        char name[32], category[32];
        snprintf(name, sizeof name, "Filter %04d", i);
        // The category takes the record's own number, so no two records share one and each popup
        // holds a single item.
        snprintf(category, sizeof category, "Category %04d", i);
        db.records.push_back(s.Record(name, category));
    }
    if (!RunCase(s, db, "registry: 5,000 categories"))
        return;
    HMENU menu = CreatePopupMenu();
    ReportFloor("registry: floor, 5,000 popups of one item", [&] {
        for (size_t i = 0; i < db.records.size(); ++i) {
            HMENU popup = CreatePopupMenu();
            // Once attached, the popup belongs to the menu, so the item can still be added through
            // its handle and DestroyMenu on the parent frees all 5,000.
            AppendMenuA(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), db.records[i].category.c_str());
            AppendMenuA(popup, MF_STRING, UINT(4000 + i), db.records[i].name.c_str());
        }
    });
    DestroyMenu(menu);
}
