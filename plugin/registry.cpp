// The plug-in registry: records, categories, folders, the registry file, the folder scan
// and the plug-in items of a menu.
#include "registry.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "dbfile.h"
#include "dialogs.h"
#include "globals.h"
#include "hosthandle.h"
#include "moduleref.h"
#include "pipl.h"
#include "qdlang.h"
#include "win/guard.h"

namespace {

constexpr int kCategoryStep = 5;
// The paint program gives the plug-in items the command ids from 4000 and handles them up
// to 8000: a menu takes no more items than that (records past them stay registered and
// are found by enumeration and by name). Thousands of items would fit no screen, and the
// platform's menus grow slowly past a few thousand.
constexpr size_t kMenuItems = 4001;

void CopyText(char* to, size_t size, const char* from)
{
    size_t n = strnlen(from, size - 1);
    memcpy(to, from, n);
    to[n] = 0;
}

// Module paths name files of a file system that ignores case: one key per module.
std::string ModuleKey(const char* path)
{
    std::string key(path);
    for (char& c : key)
        if (c == '/')
            c = '\\';
    if (!key.empty())
        CharLowerBuffA(&key[0], DWORD(key.size()));
    return key;
}

// The folder part of a module path, up to and including its last separator (so that a
// drive's root stays the root), empty when none.
std::string FolderOf(const char* path)
{
    const char* slash = nullptr;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/')
            slash = p;
    return slash ? std::string(path, size_t(slash - path) + 1) : std::string();
}

// Folder names looked up once per spelling: records share their folders.
class FolderNames {
public:
    const PIFolderName& Get(const std::string& folder)
    {
        auto found = m_names.find(folder);
        if (found == m_names.end())
            found = m_names.emplace(folder, PIFolderOnDisk(folder)).first;
        return found->second;
    }
    const std::string& Key(const std::string& folder) { return Get(folder).key; }

private:
    std::map<std::string, PIFolderName> m_names;
};

std::string WithSlash(const std::string& folder)
{
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        return folder + "\\";
    return folder;
}

// The module files of a folder, in the order the platform's search gives them.
struct ModuleFile {
    std::string path;
    std::string key;   // ModuleKey(path)
    FILETIME time;
};
std::vector<ModuleFile> ModuleFiles(const std::string& folder)
{
    std::vector<ModuleFile> files;
    const std::string base = WithSlash(folder);
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((base + "*.8bf").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE)
        return files;
    do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        // The search also matches longer extensions through short names.
        const char* dot = strrchr(fd.cFileName, '.');
        if (!dot || lstrcmpiA(dot, ".8bf") != 0)
            continue;
        const std::string path = base + fd.cFileName;
        files.push_back({path, ModuleKey(path.c_str()), fd.ftLastWriteTime});
    } while (FindNextFileA(find, &fd));
    FindClose(find);
    return files;
}

// The processor a module file is built for (the machine field of its file header); 0 when
// the file is no module that can be read.
WORD ModuleMachine(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    WORD machine = 0;
    IMAGE_DOS_HEADER dos{};
    DWORD got = 0;
    if (ReadFile(file, &dos, sizeof dos, &got, nullptr) && got == sizeof dos && dos.e_magic == IMAGE_DOS_SIGNATURE &&
        dos.e_lfanew > 0 && SetFilePointer(file, dos.e_lfanew, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER) {
        struct {
            DWORD signature;
            IMAGE_FILE_HEADER header;
        } nt{};
        if (ReadFile(file, &nt, sizeof nt, &got, nullptr) && got == sizeof nt && nt.signature == IMAGE_NT_SIGNATURE)
            machine = nt.header.Machine;
    }
    CloseHandle(file);
    return machine;
}

constexpr WORD kHostMachine = sizeof(void*) == 8 ? IMAGE_FILE_MACHINE_AMD64 : IMAGE_FILE_MACHINE_I386;

struct Resource {
    const uint8_t* data = nullptr;
    size_t size = 0;
};
Resource FindRes(HMODULE module, int id, const char* type)
{
    Resource r;
    HRSRC res = FindResourceA(module, MAKEINTRESOURCEA(id), type);
    if (!res)
        return r;
    HGLOBAL h = LoadResource(module, res);
    r.data = h ? static_cast<const uint8_t*>(LockResource(h)) : nullptr;
    r.size = r.data ? SizeofResource(module, res) : 0;
    return r;
}

// Called by the system: no exception may leave it (the 32-bit unwinder cannot pass the
// system's frames). A list that cannot grow ends the enumeration with the ids found so far.
BOOL CALLBACK OnPiplName(HMODULE, LPCSTR, LPSTR name, LONG_PTR param)
{
    return win::Guard(BOOL(FALSE), [&] {
        if (IS_INTRESOURCE(name))
            reinterpret_cast<std::vector<int>*>(param)->push_back(int(reinterpret_cast<uintptr_t>(name)));
        return BOOL(TRUE);
    });
}

// Ids of the module's PiPL resources in the order they are read: 16000, 16, then the
// others from 1 up to 32766.
std::vector<int> PiplIds(HMODULE module)
{
    std::vector<int> found;
    EnumResourceNamesA(module, "PIPL", OnPiplName, reinterpret_cast<LONG_PTR>(&found));
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<int> order;
    for (int first : {16000, 16})
        if (std::binary_search(found.begin(), found.end(), first))
            order.push_back(first);
    for (int id : found)
        if (id >= 1 && id <= 32766 && id != 16 && id != 16000)
            order.push_back(id);
    return order;
}

bool Printable(const std::string& text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

// Everything a record holds from its module, to find one stored twice.
std::string Contents(const tagPIPLUGINREC& rec)
{
    std::string s;
    for (const char* text : {rec.filterName, rec.entryName, rec.aboutName}) {
        s += text;
        s += '\0';
    }
    s.append(reinterpret_cast<const char*>(&rec.writeTime), sizeof rec.writeTime);
    s.append(reinterpret_cast<const char*>(&rec.category), sizeof rec.category);
    s.append(reinterpret_cast<const char*>(&rec.supportedModes), sizeof rec.supportedModes);
    s.append(reinterpret_cast<const char*>(rec.caseInfo), sizeof rec.caseInfo);
    return s;
}

}  // namespace

std::vector<size_t> PIMenuOrder(const std::vector<const char*>& texts)
{
    // Sorted insertion walks from the start past items without text and puts a new item
    // before the first greater text, or right after the first equal one. A new item
    // without text therefore lands behind the other textless ones, in front of all text.
    std::vector<size_t> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    auto empty = [&](size_t i) { return !texts[i] || !texts[i][0]; };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (empty(a) || empty(b))
            return empty(a) && !empty(b);
        return strcmp(texts[a], texts[b]) < 0;
    });
    // Among equal texts each later one went right behind the first: newest first.
    for (size_t i = 0; i < order.size();) {
        size_t j = i + 1;
        if (!empty(order[i]))
            while (j < order.size() && strcmp(texts[order[i]], texts[order[j]]) == 0)
                ++j;
        std::reverse(order.begin() + long(i) + 1, order.begin() + long(j));
        i = j;
    }
    return order;
}

PIFolderName PIFolderOnDisk(const std::string& folder)
{
    PIFolderName name;
    name.path = folder;
    char full[MAX_PATH * 2] = {};
    const DWORD n = folder.empty() ? 0 : GetFullPathNameA(folder.c_str(), sizeof full, full, nullptr);
    if (n > 0 && n < sizeof full) {
        const DWORD attributes = GetFileAttributesA(full);
        name.exists = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    if (name.exists) {
        name.path = full;
        // Short (8.3) names of the folder or its parents written out (they carry a "~").
        char longer[MAX_PATH * 2] = {};
        const DWORD m = strchr(full, '~') ? GetLongPathNameA(full, longer, sizeof longer) : 0;
        if (m > 0 && m < sizeof longer)
            name.path = longer;
        while (name.path.size() > 3 && (name.path.back() == '\\' || name.path.back() == '/'))
            name.path.pop_back();
    }
    name.key = PIFolderKey(name.path);
    return name;
}

CPIRegistry::CPIRegistry() : m_categories(kCategoryStep)
{
    m_categories[0].references = 1;
    strcpy(m_categories[0].name, "Other");
    m_categoriesInUse = 1;
    for (UINT i = 1; i < kCategoryStep; ++i)
        m_freeCategories.insert(i);
}

CPIRegistry::~CPIRegistry()
{
    if (m_loaded && m_changed)
        WriteFile();
    for (auto& entry : m_records) {
        pi::DisposeIfValid(entry.second.keptParameters);
        pi::DisposeIfValid(entry.second.keptData);
    }
    if (m_menu && IsMenu(m_menu))
        RemoveMenuItems();
    for (PICategory& c : m_categories)
        if (c.popup)
            DestroyMenu(c.popup);
}

// ---- records ------------------------------------------------------------------------------

void CPIRegistry::Release(tagPIPLUGINREC& rec)
{
    ReleaseCategory(rec.category);
    pi::DisposeIfValid(rec.keptParameters);
    pi::DisposeIfValid(rec.keptData);
    rec.keptParameters = rec.keptData = nullptr;
}

DWORD CPIRegistry::Add(const tagPIPLUGINREC& rec)
{
    const DWORD id = m_nextId;
    const std::string module = ModuleKey(rec.modulePath);
    // Index entries first: a failure leaves no record behind.
    auto byModule = m_byModule.emplace(module, id).first;
    try {
        m_byCategory.emplace(rec.category, id);
        try {
            tagPIPLUGINREC& added = m_records.emplace_hint(m_records.end(), id, rec)->second;
            added.id = id;
            added.menuId = 0;
            added.keptParameters = added.keptData = nullptr;
        } catch (...) {
            m_byCategory.erase({rec.category, id});
            throw;
        }
    } catch (...) {
        m_byModule.erase(byModule);
        throw;
    }
    ++m_nextId;
    return id;
}

DWORD CPIRegistry::AddUnder(tagPIPLUGINREC rec, const char* category)
{
    rec.category = TakeCategory(category);
    try {
        return Add(rec);
    } catch (...) {
        ReleaseCategory(rec.category);
        throw;
    }
}

CPIRegistry::Records::iterator CPIRegistry::Erase(Records::iterator it)
{
    tagPIPLUGINREC& rec = it->second;
    m_byModule.erase({ModuleKey(rec.modulePath), rec.id});
    m_byCategory.erase({rec.category, rec.id});
    Release(rec);
    return m_records.erase(it);
}

tagPIPLUGINREC* CPIRegistry::Find(DWORD id)
{
    auto it = m_records.find(id);
    return it == m_records.end() ? nullptr : &it->second;
}

const tagPIPLUGINREC* CPIRegistry::Find(DWORD id) const
{
    return const_cast<CPIRegistry*>(this)->Find(id);
}

bool CPIRegistry::Lookup(DWORD id, tagPIPLUGINREC* out) const
{
    const tagPIPLUGINREC* rec = Find(id);
    if (!rec)
        return false;
    if (out)
        *out = *rec;
    return true;
}

int CPIRegistry::FindIdByName(const char* name) const
{
    if (!name)
        return -1;
    for (const auto& entry : m_records)
        if (strcmp(entry.second.filterName, name) == 0)
            return int(entry.first);
    return -1;
}

bool CPIRegistry::Remove(DWORD id)
{
    auto it = m_records.find(id);
    if (it == m_records.end())
        return false;
    Erase(it);
    return true;
}

void CPIRegistry::RemoveModule(const char* path)
{
    RemoveModuleKey(ModuleKey(path));
}

void CPIRegistry::RemoveModuleKey(const std::string& key)
{
    for (;;) {
        auto at = m_byModule.lower_bound({key, 0});
        if (at == m_byModule.end() || at->first != key)
            return;
        Erase(m_records.find(at->second));
    }
}

PIHandle CPIRegistry::KeptParameters(DWORD id) const
{
    const tagPIPLUGINREC* rec = Find(id);
    return rec ? pi::CopyHostHandle(rec->keptParameters) : nullptr;
}

bool CPIRegistry::KeepsParameters(DWORD id) const
{
    const tagPIPLUGINREC* rec = Find(id);
    return rec && pi::IsValidHostHandle(rec->keptParameters);
}

PIHandle CPIRegistry::KeptData(DWORD id) const
{
    const tagPIPLUGINREC* rec = Find(id);
    return rec ? pi::CopyHostHandle(rec->keptData) : nullptr;
}

void CPIRegistry::Keep(PIHandle tagPIPLUGINREC::*slot, DWORD id, PIHandle h)
{
    tagPIPLUGINREC* rec = Find(id);
    if (!rec)
        return;
    PIHandle copy = pi::CopyHostHandle(h);
    pi::DisposeIfValid(rec->*slot);
    rec->*slot = copy;
}

void CPIRegistry::SetKeptParameters(DWORD id, PIHandle h)
{
    Keep(&tagPIPLUGINREC::keptParameters, id, h);
}

void CPIRegistry::SetKeptData(DWORD id, PIHandle h)
{
    Keep(&tagPIPLUGINREC::keptData, id, h);
}

// ---- categories ----------------------------------------------------------------------------

UINT CPIRegistry::TakeCategory(const char* name)
{
    if (!name || !name[0]) {
        ++m_categories[0].references;
        return 0;
    }
    const std::string key(name, strnlen(name, sizeof m_categories[0].name - 1));
    auto found = m_categoryByName.find(key);
    if (found != m_categoryByName.end()) {
        ++m_categories[found->second].references;
        return found->second;
    }
    // Entry 0 is searched too: a filter whose category is literally "Other" joins it.
    if (key == m_categories[0].name) {
        ++m_categories[0].references;
        return 0;
    }
    try {
        UINT slot;
        if (m_freeCategories.empty()) {
            // Grown in steps of five; the first new entry is used, the others wait.
            const size_t old = m_categories.size();
            size_t grown = (size_t(m_categoriesInUse) + 1 + kCategoryStep - 1) / kCategoryStep * kCategoryStep;
            if (grown <= old)
                grown = old + kCategoryStep;
            m_categories.resize(grown);
            for (size_t i = old + 1; i < grown; ++i)
                m_freeCategories.insert(UINT(i));
            slot = UINT(old);
        } else {
            // The free entry nearest the end.
            slot = *m_freeCategories.rbegin();
        }
        m_categoryByName.emplace(key, slot);
        m_freeCategories.erase(slot);
        PICategory& c = m_categories[slot];
        c = PICategory();
        c.references = 1;
        CopyText(c.name, sizeof c.name, key.c_str());
        ++m_categoriesInUse;
        return slot;
    } catch (const std::bad_alloc&) {
        ++m_categories[0].references;
        return 0;
    }
}

void CPIRegistry::ReleaseCategory(UINT index)
{
    if (index == 0 || index >= m_categories.size() || !m_categories[index].references)
        return;
    if (--m_categories[index].references != 0)
        return;
    --m_categoriesInUse;
    m_categoryByName.erase(m_categories[index].name);
    m_freeCategories.insert(index);
    if (m_categoriesInUse == 1) {
        for (size_t i = 1; i < m_categories.size(); ++i)
            if (m_categories[i].popup)
                DestroyMenu(m_categories[i].popup);
        m_categories.resize(kCategoryStep);
        m_freeCategories.clear();
        for (size_t i = 1; i < m_categories.size(); ++i) {
            m_categories[i] = PICategory();
            m_freeCategories.insert(UINT(i));
        }
    }
}

const PICategory* CPIRegistry::Category(UINT index) const
{
    return index < m_categories.size() ? &m_categories[index] : nullptr;
}

const PICategory* CPIRegistry::FirstCategory() const
{
    for (const PICategory& c : m_categories)
        if (c.references)
            return &c;
    return nullptr;
}

const PICategory* CPIRegistry::NextCategory(const PICategory* at, UINT* index) const
{
    if (!at || at < m_categories.data() || at >= m_categories.data() + m_categories.size())
        return nullptr;
    size_t i = size_t(at - m_categories.data());
    if (index)
        *index = UINT(i);
    for (++i; i < m_categories.size(); ++i)
        if (m_categories[i].references)
            return &m_categories[i];
    return nullptr;
}

const tagPIPLUGINREC* CPIRegistry::FirstRecord() const
{
    return m_records.empty() ? nullptr : &m_records.begin()->second;
}

const tagPIPLUGINREC* CPIRegistry::NextRecord(const tagPIPLUGINREC* at) const
{
    if (!at)
        return nullptr;
    auto it = m_records.find(at->id);
    if (it == m_records.end() || &it->second != at)
        return nullptr;
    ++it;
    return it == m_records.end() ? nullptr : &it->second;
}

const tagPIPLUGINREC* CPIRegistry::NextInCategory(DWORD fromId, UINT category) const
{
    auto at = m_byCategory.lower_bound({category, fromId});
    if (at == m_byCategory.end() || at->first != category)
        return nullptr;
    return Find(at->second);
}

// ---- start and the registry file -----------------------------------------------------------------

bool CPIRegistry::Start(const char* registryPath, const char* pluginFolder)
{
    if (!registryPath || !registryPath[0])
        return false;
    CopyText(m_registryPath, sizeof m_registryPath, registryPath);
    CopyText(m_pluginFolder, sizeof m_pluginFolder, pluginFolder ? pluginFolder : "");
    char other[128] = {};
    if (LoadLangString(PIModule(), IDS_CATEGORY_OTHER, other, sizeof other) > 0)
        CopyText(m_categories[0].name, sizeof m_categories[0].name, other);
    if (!ReadFile())
        m_changed = true;
    if (m_pluginFolder[0]) {
        std::vector<std::string> list;
        bool present = false;
        for (const std::string& f : m_folders)
            present = present || f == m_pluginFolder;
        if (!present)
            list.push_back(m_pluginFolder);
        list.insert(list.end(), m_folders.begin(), m_folders.end());
        Rescan(&list);
    } else {
        Rescan(nullptr);
    }
    m_loaded = true;
    return true;
}

bool CPIRegistry::ReadFile()
{
    HANDLE file = CreateFileA(m_registryPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::vector<uint8_t> bytes;
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart <= 64 * 1024 * 1024;
    if (ok) {
        bytes.resize(size_t(size.QuadPart));
        DWORD got = 0;
        ok = bytes.empty() || (::ReadFile(file, bytes.data(), DWORD(bytes.size()), &got, nullptr) && got == bytes.size());
    }
    CloseHandle(file);
    if (!ok)
        return false;
    pi::DbContents db;
    pi::DbRead how = pi::DecodeDb(bytes.data(), bytes.size(), &db);
    if (how == pi::DbRead::Refused || how == pi::DbRead::DamagedFolders)
        return false;
    // Folders and records are taken as they stand; the rescan that follows the start drops
    // what names nothing and reads again what does not agree with the modules.
    m_folders = db.folders;
    if (how != pi::DbRead::Ok)
        return false;
    for (const pi::DbRecord& r : db.records) {
        // Control characters are in no module's text: such a record is damaged, and the
        // check reads its module again.
        if (!Printable(r.modulePath) || !Printable(r.category) || !Printable(r.name) || !Printable(r.entry) ||
            !Printable(r.about)) {
            m_changed = true;
            continue;
        }
        tagPIPLUGINREC rec{};
        CopyText(rec.modulePath, sizeof rec.modulePath, r.modulePath.c_str());
        rec.writeTime.dwLowDateTime = r.timeLow;
        rec.writeTime.dwHighDateTime = r.timeHigh;
        CopyText(rec.filterName, sizeof rec.filterName, r.name.c_str());
        rec.supportedModes = r.modes;
        CopyText(rec.entryName, sizeof rec.entryName, r.entry.c_str());
        CopyText(rec.aboutName, sizeof rec.aboutName, r.about.c_str());
        memcpy(rec.caseInfo, r.caseInfo, sizeof rec.caseInfo);
        AddUnder(rec, r.category.c_str());
    }
    return true;
}

bool CPIRegistry::WriteFile() const
{
    pi::DbContents db;
    db.folders = m_folders;
    for (const auto& entry : m_records) {
        const tagPIPLUGINREC& rec = entry.second;
        pi::DbRecord r;
        r.modulePath = rec.modulePath;
        r.timeLow = rec.writeTime.dwLowDateTime;
        r.timeHigh = rec.writeTime.dwHighDateTime;
        const PICategory* c = Category(rec.category);
        r.category = c ? c->name : "";
        r.name = rec.filterName;
        r.modes = rec.supportedModes;
        r.entry = rec.entryName;
        r.about = rec.aboutName;
        r.id = rec.id;
        memcpy(r.caseInfo, rec.caseInfo, sizeof r.caseInfo);
        db.records.push_back(r);
    }
    const std::vector<uint8_t> bytes = pi::EncodeDb(db);
    // The old file is replaced only by a complete new one.
    const std::string temp = std::string(m_registryPath) + ".tmp";
    HANDLE file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD wrote = 0;
    bool ok = ::WriteFile(file, bytes.data(), DWORD(bytes.size()), &wrote, nullptr) && wrote == bytes.size();
    ok = CloseHandle(file) && ok;
    if (ok)
        ok = MoveFileExA(temp.c_str(), m_registryPath, MOVEFILE_REPLACE_EXISTING) != FALSE;
    if (!ok)
        DeleteFileA(temp.c_str());
    return ok;
}

// ---- scanning ---------------------------------------------------------------------------------

void CPIRegistry::Rescan(const std::vector<std::string>* newFolders)
{
    HCURSOR cursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    std::unique_ptr<CPIProgressDlg> progress(new CPIProgressDlg(PIModule()));
    FolderNames names;

    // The folders of the list, each once however it is written; one that exists now is
    // scanned under its full long spelling (which the folder search also understands). A
    // folder already in the list is known and keeps the spelling it had there. A folder that
    // is not there now (a drive unplugged) stays listed as the user set it: its modules'
    // records go while it is gone and come back by the check when it is there again.
    std::map<std::string, std::string> before;
    for (const std::string& f : m_folders)
        before.emplace(names.Key(f), names.Get(f).path);
    std::set<std::string> listed, onDisk;
    std::vector<std::string> folders, known, added;
    for (const std::string& f : newFolders ? *newFolders : m_folders) {
        const PIFolderName& name = names.Get(f);
        if (name.path.empty() || !listed.insert(name.key).second)
            continue;
        auto was = before.find(name.key);
        const std::string& spelling = was != before.end() ? was->second : name.path;
        folders.push_back(spelling);
        if (!name.exists)
            continue;
        onDisk.insert(name.key);
        (was != before.end() ? known : added).push_back(spelling);
    }
    // A folder left out, or not there now, takes the records of its modules along.
    EraseRecordsIf([&](const tagPIPLUGINREC& rec) { return !onDisk.count(names.Key(FolderOf(rec.modulePath))); });
    if (folders != m_folders)
        m_changed = true;
    m_folders = std::move(folders);

    std::vector<std::vector<ModuleFile>> addedFiles, knownFiles;
    std::set<std::string> present;   // every module file of the folders
    size_t toRegister = 0;
    for (const std::string& f : added) {
        addedFiles.push_back(ModuleFiles(f));
        toRegister += addedFiles.back().size();
    }
    for (const std::string& f : known)
        knownFiles.push_back(ModuleFiles(f));
    for (const auto* list : {&addedFiles, &knownFiles})
        for (const auto& files : *list)
            for (const ModuleFile& file : files)
                present.insert(file.key);
    const std::set<std::string> suspects = SuspectModules(present);

    // The modules collected by the passes: a folder whose handler fails ends there.
    std::set<std::string> collected;
    int done = 0;
    if (toRegister > 0) {
        progress->SetRange(int(toRegister));
        progress->SetStatus(IDS_ADDING_PLUGINS);
        progress->Show(true, false);
    }
    for (const auto& files : addedFiles) {
        for (const ModuleFile& file : files) {
            collected.insert(file.key);
            progress->SetItemText(IDC_SCAN_MODULE, file.path.c_str());
            RemoveModuleKey(file.key);
            m_changed = true;
            if (!RegisterModule(file.path, file.time, progress.get()))
                break;
            progress->SetPos(++done);
        }
    }
    progress->Show(false, false);

    // A known module's records must say what its resources say (the file's write time
    // included): a record damaged in the registry file is read again from its module.
    std::vector<ModuleFilter> filters;
    for (const auto& files : knownFiles) {
        for (const ModuleFile& file : files) {
            collected.insert(file.key);
            const ModuleRead how = ReadModule(file.path, file.time, nullptr, &filters);
            if (how == ModuleRead::NoMemory)
                break;
            if (!suspects.count(file.key) && Agrees(file.key, filters))
                continue;
            RemoveModuleKey(file.key);
            m_changed = true;
            if (!AddModule(filters))
                break;
        }
    }
    // Records of modules the passes did not meet go; so do records outside every folder of
    // the list, which no later rescan would look at (a damaged folder count leaves them).
    EraseRecordsIf([&](const tagPIPLUGINREC& rec) {
        return (!known.empty() && !collected.count(ModuleKey(rec.modulePath))) ||
               !onDisk.count(names.Key(FolderOf(rec.modulePath)));
    });
    progress.reset();
    if (m_menu) {
        RemoveMenuItems();
        BuildMenu();
    }
    SetCursor(cursor);
    WarnUnreadable();
}

void CPIRegistry::EraseRecordsIf(const std::function<bool(const tagPIPLUGINREC&)>& drop)
{
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (drop(it->second)) {
            it = Erase(it);
            m_changed = true;
        } else {
            ++it;
        }
    }
}

std::set<std::string> CPIRegistry::SuspectModules(const std::set<std::string>& files) const
{
    // A module's records are registered together, so in registration order they form one
    // run. A run of a path that names no module file is a damaged (or deleted) record; a
    // module in two runs has a record in the wrong place. Either way the record may be
    // missing from the module beside it, so the runs around a broken one are read again.
    struct Run {
        std::string key;
        bool unknown;
    };
    std::vector<Run> runs;
    std::map<std::string, int> runsOf;
    std::set<std::string> suspects, contents;
    for (const auto& entry : m_records) {
        std::string key = ModuleKey(entry.second.modulePath);
        if (runs.empty() || runs.back().key != key) {
            ++runsOf[key];
            const bool unknown = !files.count(key);
            runs.push_back({std::move(key), unknown});
            contents.clear();
        }
        if (!contents.insert(Contents(entry.second)).second)
            suspects.insert(runs.back().key);   // the same record twice
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        if (!runs[i].unknown && runsOf[runs[i].key] < 2)
            continue;
        for (size_t j = i > 0 ? i - 1 : 0; j <= i + 1 && j < runs.size(); ++j)
            if (!runs[j].unknown)
                suspects.insert(runs[j].key);
    }
    return suspects;
}

CPIRegistry::ModuleRead CPIRegistry::ReadModule(const std::string& path, const FILETIME& time,
                                                CPIProgressDlg* progress, std::vector<ModuleFilter>* filters)
{
    filters->clear();
    // A module built for the other processor width cannot run in this host: it gets no
    // records, so no menu item that could only fail.
    const WORD machine = ModuleMachine(path);
    if (machine != 0 && machine != kHostMachine) {
        m_errors.push_back(path + ": built for another processor");
        return ModuleRead::Read;
    }
    // Mapped without running the module's code.
    win::Module module = pi::OpenModule(path.c_str(), pi::ModuleUse::Resources);
    if (!module.get()) {
        m_errors.push_back(path + ": not a module that can be read");
        m_unreadable.push_back(path);
        return ModuleRead::Damaged;
    }
    bool damaged = false;
    auto filter = [&](const char* name, const char* category) -> tagPIPLUGINREC& {
        filters->push_back(ModuleFilter{tagPIPLUGINREC{}, category});
        tagPIPLUGINREC& rec = filters->back().rec;
        CopyText(rec.modulePath, sizeof rec.modulePath, path.c_str());
        rec.writeTime = time;
        CopyText(rec.filterName, sizeof rec.filterName, name);
        if (progress)
            progress->SetItemText(IDC_SCAN_NAME, rec.filterName);
        return rec;
    };
    try {
        // Describing property lists. A damaged one costs its own filter at most.
        std::string about;
        for (int id : PiplIds(module.get())) {
            Resource res = FindRes(module.get(), id, "PIPL");
            if (!res.data)
                continue;
            pi::FilterDescription d;
            pi::PiplOutcome how = pi::ParsePipl(res.data, res.size, &d, &about);
            if (how == pi::PiplOutcome::Damaged || how == pi::PiplOutcome::DamagedFilter) {
                m_errors.push_back(path + ": damaged PiPL resource " + std::to_string(id));
                damaged = true;
            }
            if (how == pi::PiplOutcome::EndModule)
                break;
            if (how != pi::PiplOutcome::Filter && how != pi::PiplOutcome::DamagedFilter)
                continue;
            tagPIPLUGINREC& rec = filter(d.name.c_str(), d.category.c_str());
            rec.supportedModes = d.modes;
            CopyText(rec.entryName, sizeof rec.entryName, d.entry.c_str());
            CopyText(rec.aboutName, sizeof rec.aboutName, about.c_str());
            memcpy(rec.caseInfo, d.caseInfo, sizeof rec.caseInfo);
        }
        // The older resource pairs; a damaged pair is passed over.
        bool firstRegistered = false;
        for (int id = 1; id <= 32766; ++id) {
            Resource bfm = FindRes(module.get(), id, "_8BFM");
            Resource pimi = FindRes(module.get(), id, "PIMI");
            if (!pimi.data)
                break;
            std::string name, category;
            if (!pi::ParseOld8bfm(bfm.data, bfm.size, &name))
                continue;
            uint16_t modes = 0;
            pi::PimiOutcome how = pi::ParsePimi(pimi.data, pimi.size, PI_HOST_SIG, &category, &modes);
            if (how == pi::PimiOutcome::Damaged) {
                m_errors.push_back(path + ": damaged PiMI resource " + std::to_string(id));
                damaged = true;
                continue;
            }
            if (how == pi::PimiOutcome::EndModule)
                break;
            if (how == pi::PimiOutcome::Skip)
                continue;
            tagPIPLUGINREC& rec = filter(name.c_str(), category.c_str());
            rec.supportedModes = modes;
            snprintf(rec.entryName, sizeof rec.entryName, "ENTRYPOINT%d", id);
            if (id == 1)
                firstRegistered = true;
            if (firstRegistered)
                strcpy(rec.aboutName, "ENTRYPOINT1");
        }
    } catch (const std::bad_alloc&) {
        return ModuleRead::NoMemory;
    }
    if (!damaged || !filters->empty())
        return ModuleRead::Read;
    m_unreadable.push_back(path);
    return ModuleRead::Damaged;
}

bool CPIRegistry::RegisterModule(const std::string& path, const FILETIME& time, CPIProgressDlg* progress)
{
    std::vector<ModuleFilter> filters;
    const ModuleRead how = ReadModule(path, time, progress, &filters);
    return how != ModuleRead::NoMemory && AddModule(filters);
}

bool CPIRegistry::AddModule(const std::vector<ModuleFilter>& filters)
{
    try {
        for (const ModuleFilter& f : filters)
            AddUnder(f.rec, f.category.c_str());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CPIRegistry::Agrees(const std::string& key, const std::vector<ModuleFilter>& filters) const
{
    size_t i = 0;
    for (auto at = m_byModule.lower_bound({key, 0}); at != m_byModule.end() && at->first == key; ++at, ++i) {
        if (i >= filters.size())
            return false;
        const tagPIPLUGINREC& held = *Find(at->second);
        const tagPIPLUGINREC& read = filters[i].rec;
        // The category the read one would take: "Other" for none, cut as the table cuts it.
        const std::string& cat = filters[i].category;
        const std::string category = cat.empty() ? std::string(m_categories[0].name)
                                                 : cat.substr(0, sizeof m_categories[0].name - 1);
        const PICategory* c = Category(held.category);
        if (strcmp(held.filterName, read.filterName) != 0 || strcmp(held.entryName, read.entryName) != 0 ||
            strcmp(held.aboutName, read.aboutName) != 0 || held.supportedModes != read.supportedModes ||
            memcmp(held.caseInfo, read.caseInfo, sizeof held.caseInfo) != 0 ||
            CompareFileTime(&held.writeTime, &read.writeTime) != 0 || !c || category != c->name)
            return false;
    }
    return i == filters.size();
}

void CPIRegistry::WarnUnreadable()
{
    if (m_unreadable.empty())
        return;
    std::string list;
    for (const std::string& path : m_unreadable)
        list += (list.empty() ? "" : "\n") + path;
    m_unreadable.clear();
    PIWarnUnreadableModules(list);
}

// ---- menus ----------------------------------------------------------------------------------

bool CPIRegistry::AttachMenu(HMENU menu, UINT firstId)
{
    if (!m_loaded || firstId == 0 || !menu)
        return false;
    if (!m_menu)
        m_itemsBefore = GetMenuItemCount(menu);
    m_menu = menu;
    m_firstId = firstId;
    BuildMenu();
    return true;
}

void CPIRegistry::DetachMenu()
{
    if (!m_menu)
        return;
    RemoveMenuItems();
    m_menu = nullptr;
}

int CPIRegistry::IdByMenuId(UINT commandId) const
{
    if (commandId == 0 || commandId < m_firstId || commandId - m_firstId >= m_menuRecords.size())
        return -1;
    const DWORD id = m_menuRecords[commandId - m_firstId];
    const tagPIPLUGINREC* rec = id ? Find(id) : nullptr;
    return rec && rec->menuId == commandId ? int(id) : -1;
}

void CPIRegistry::BuildMenu()
{
    if (!m_loaded || !m_menu)
        return;
    for (auto& entry : m_records)
        entry.second.menuId = 0;
    m_menuRecords.clear();
    m_itemsBefore = GetMenuItemCount(m_menu);
    AppendMenuA(m_menu, MF_SEPARATOR, 0, nullptr);

    // The records that take part: the first ones in registration order.
    DWORD last = 0;
    size_t taking = 0;
    for (auto it = m_records.begin(); it != m_records.end() && taking < kMenuItems; ++it, ++taking)
        last = it->first;

    // A popup for every category of those records, in the place sorted insertion after
    // the separator gives it; appending them in that order is the same and does not walk
    // the menu for each one.
    std::vector<UINT> used;
    std::vector<const char*> names;
    for (UINT i = 0; i < m_categories.size(); ++i) {
        auto first = m_byCategory.lower_bound({i, 0});
        if (!m_categories[i].references || first == m_byCategory.end() || first->first != i || first->second > last)
            continue;
        used.push_back(i);
        names.push_back(m_categories[i].name);
    }
    for (size_t k : PIMenuOrder(names)) {
        PICategory& c = m_categories[used[k]];
        c.popup = CreatePopupMenu();
        if (c.popup && !AppendMenuA(m_menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(c.popup), c.name)) {
            DestroyMenu(c.popup);
            c.popup = nullptr;
        }
    }

    // Command ids follow registration order; within a popup the items stand in sorted
    // insertion order. (An item the menu refuses keeps no id; the id is not reused.)
    UINT id = m_firstId;
    for (auto it = m_records.begin(); it != m_records.end() && it->first <= last; ++it) {
        const PICategory* c = Category(it->second.category);
        if (!c || !c->popup)
            continue;
        it->second.menuId = id++;
        m_menuRecords.push_back(it->first);
    }
    for (UINT category : used) {
        HMENU popup = m_categories[category].popup;
        if (!popup)
            continue;
        std::vector<tagPIPLUGINREC*> recs;
        std::vector<const char*> texts;
        for (auto at = m_byCategory.lower_bound({category, 0});
             at != m_byCategory.end() && at->first == category && at->second <= last; ++at) {
            recs.push_back(Find(at->second));
            texts.push_back(recs.back()->filterName);
        }
        for (size_t k : PIMenuOrder(texts)) {
            tagPIPLUGINREC* rec = recs[k];
            if (!AppendMenuA(popup, MF_STRING, rec->menuId, rec->filterName)) {
                m_menuRecords[rec->menuId - m_firstId] = 0;
                rec->menuId = 0;
            }
        }
    }

    // Popups that ended up empty go, and the separator when nothing follows it.
    for (int pos = GetMenuItemCount(m_menu); pos-- > m_itemsBefore + 1;) {
        HMENU popup = GetSubMenu(m_menu, pos);
        if (popup && GetMenuItemCount(popup) == 0) {
            RemoveMenu(m_menu, UINT(pos), MF_BYPOSITION);
            for (PICategory& c : m_categories)
                if (c.popup == popup)
                    c.popup = nullptr;
            DestroyMenu(popup);
        }
    }
    if (GetMenuItemCount(m_menu) == m_itemsBefore + 1)
        RemoveMenu(m_menu, UINT(m_itemsBefore), MF_BYPOSITION);
}

void CPIRegistry::RemoveMenuItems()
{
    if (!m_menu)
        return;
    // From the end: each removal then moves nothing.
    for (int pos = GetMenuItemCount(m_menu); pos-- > m_itemsBefore;)
        if (!RemoveMenu(m_menu, UINT(pos), MF_BYPOSITION))
            break;
    for (PICategory& c : m_categories)
        if (c.popup) {
            DestroyMenu(c.popup);
            c.popup = nullptr;
        }
    for (auto& entry : m_records)
        entry.second.menuId = 0;
    m_menuRecords.clear();
}
