// The plug-in registry: the plug-in folders, one record per registered filter with the
// handles kept for it between runs, the categories of the menus, the registry file
// Plugindb.dat, the scan of the folders for module files, and the plug-in items attached
// to a menu.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pifilter.h"

struct tagPIPLUGINREC {
    char modulePath[260];
    FILETIME writeTime;
    UINT category;
    char filterName[256];
    WORD supportedModes;
    char entryName[260];
    char aboutName[260];
    DWORD id;
    DWORD menuId;
    DWORD caseInfo[7];
    PIHandle keptParameters;
    PIHandle keptData;
};

struct PICategory {
    int references = 0;
    HMENU popup = nullptr;
    char name[128] = {};
};

class CPIProgressDlg;

// The order in which the menus' sorted insertion leaves items inserted one after another:
// positions into `texts`, first item first.
// Items without text come first in insertion order; the others by their bytes as unsigned
// characters, and among equal texts the first inserted, then the later ones newest first.
std::vector<size_t> PIMenuOrder(const std::vector<const char*>& texts);

// A folder as the file system knows it: `path` is its full long path without a trailing
// backslash (a drive's root keeps its own), `key` that path lower-cased, so that every
// spelling of one folder gives one key; `exists` when it is a folder there (otherwise both
// are made from the text alone).
struct PIFolderName {
    std::string path;
    std::string key;
    bool exists = false;
};
PIFolderName PIFolderOnDisk(const std::string& folder);

class CPIRegistry {
public:
    CPIRegistry();
    // Writes the file when loaded and changed, disposes the kept handles, destroys the menus.
    ~CPIRegistry();
    CPIRegistry(const CPIRegistry&) = delete;
    CPIRegistry& operator=(const CPIRegistry&) = delete;

    // ---- records ----
    // Appends a record under the next id (kept handles empty, no menu); the id.
    DWORD Add(const tagPIPLUGINREC& rec);
    bool Lookup(DWORD id, tagPIPLUGINREC* out) const;
    // Id of the first record with exactly that filter name, or -1.
    int FindIdByName(const char* name) const;
    bool Remove(DWORD id);
    void RemoveModule(const char* path);
    size_t size() const { return m_records.size(); }
    // Copies of the kept handles (null when none or not valid); may throw std::bad_alloc.
    PIHandle KeptParameters(DWORD id) const;
    PIHandle KeptData(DWORD id) const;
    // A valid parameter handle is kept for the plug-in (it has run successfully with one).
    bool KeepsParameters(DWORD id) const;
    // Disposes the previous kept handle and keeps a copy of `h` (null when not valid).
    void SetKeptParameters(DWORD id, PIHandle h);
    void SetKeptData(DWORD id, PIHandle h);

    // ---- categories ----
    // A reference on the category of that name (entry 0 "Other" for none); its index.
    UINT TakeCategory(const char* name);
    void ReleaseCategory(UINT index);
    const PICategory* Category(UINT index) const;
    size_t CategoryCapacity() const { return m_categories.size(); }
    // Enumeration of the categories in use (positions are entries; null at the end).
    const PICategory* FirstCategory() const;
    const PICategory* NextCategory(const PICategory* at, UINT* index) const;
    // Enumeration of the records in registration order (null at the end).
    const tagPIPLUGINREC* FirstRecord() const;
    const tagPIPLUGINREC* NextRecord(const tagPIPLUGINREC* at) const;
    // The first record of `category` whose id is `fromId` or later (ids grow with
    // registration), null when none.
    const tagPIPLUGINREC* NextInCategory(DWORD fromId, UINT category) const;

    // ---- start, folders, file ----
    bool Start(const char* registryPath, const char* pluginFolder);
    bool loaded() const { return m_loaded; }
    bool changed() const { return m_changed; }
    const std::vector<std::string>& folders() const { return m_folders; }
    // Brings the records up to date with the folders: with a new list, folders left out
    // lose their records and new ones are registered (with the progress dialog); every
    // module of the known folders is checked. A folder that is not there keeps its place in
    // the list, without records until it is back; spellings of one folder count as one.
    void Rescan(const std::vector<std::string>* newFolders);
    // Writes the registry file now (a temporary file that then replaces the old one).
    bool WriteFile() const;
    // Modules that could not be read, with the reason.
    const std::vector<std::string>& errors() const { return m_errors; }

    // ---- menus ----
    bool AttachMenu(HMENU menu, UINT firstId);
    void DetachMenu();
    int IdByMenuId(UINT commandId) const;
    HMENU menu() const { return m_menu; }

private:
    using Records = std::map<DWORD, tagPIPLUGINREC>;
    tagPIPLUGINREC* Find(DWORD id);
    const tagPIPLUGINREC* Find(DWORD id) const;
    void Release(tagPIPLUGINREC& rec);
    // Adds the record under a reference on the category of that name.
    DWORD AddUnder(tagPIPLUGINREC rec, const char* category);
    // Removes a record with its index entries, category reference and kept handles.
    Records::iterator Erase(Records::iterator it);
    void RemoveModuleKey(const std::string& key);
    void EraseRecordsIf(const std::function<bool(const tagPIPLUGINREC&)>& drop);
    void Keep(PIHandle tagPIPLUGINREC::*slot, DWORD id, PIHandle h);
    bool ReadFile();
    // Modules whose records do not agree with the folders' files: split into several runs,
    // beside a record whose module is not among `files`, or holding one record twice.
    std::set<std::string> SuspectModules(const std::set<std::string>& files) const;
    // A module's filters as its describing resources give them, each with its category's
    // name. Damaged: no filter, and a resource or the file itself was found damaged (the
    // module is then named to the user after the scan).
    struct ModuleFilter {
        tagPIPLUGINREC rec;
        std::string category;
    };
    enum class ModuleRead { Read, Damaged, NoMemory };
    ModuleRead ReadModule(const std::string& path, const FILETIME& time, CPIProgressDlg* progress,
                          std::vector<ModuleFilter>* filters);
    bool RegisterModule(const std::string& path, const FILETIME& time, CPIProgressDlg* progress);
    // Adds the filters read; false when memory ran out.
    bool AddModule(const std::vector<ModuleFilter>& filters);
    // The module's records (by its key) hold exactly the filters read, in their order.
    bool Agrees(const std::string& key, const std::vector<ModuleFilter>& filters) const;
    // Names the damaged modules of the scan to the user, once, and forgets them.
    void WarnUnreadable();
    void BuildMenu();
    void RemoveMenuItems();

    // Records by id: ids grow with registration, so this is registration order.
    Records m_records;
    DWORD m_nextId = 1;
    // Lookups that keep the scans, menus and enumerations from searching the whole list:
    // records by module (the lower-cased module path) and by category.
    std::set<std::pair<std::string, DWORD>> m_byModule;
    std::set<std::pair<UINT, DWORD>> m_byCategory;
    std::vector<PICategory> m_categories;
    int m_categoriesInUse = 0;
    std::map<std::string, UINT> m_categoryByName;   // entries in use from 1 on
    std::set<UINT> m_freeCategories;
    HMENU m_menu = nullptr;
    UINT m_firstId = 0;
    int m_itemsBefore = 0;
    std::vector<DWORD> m_menuRecords;   // record id by command id - first id (0: none)
    bool m_loaded = false;
    bool m_changed = false;
    std::vector<std::string> m_folders;
    char m_registryPath[260] = {};
    char m_pluginFolder[260] = {};
    std::vector<std::string> m_errors;
    std::vector<std::string> m_unreadable;   // damaged modules of the scan, without a filter
};
