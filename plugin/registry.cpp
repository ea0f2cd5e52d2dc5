// The plug-in registry: records, categories, folders, the registry file, the folder scan
// and the plug-in items of a menu.
#include "registry.h"

#include <algorithm>
#include <cstring>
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

void CopyText(char* to, size_t size, const char* from)
{
    size_t n = strnlen(from, size - 1);
    memcpy(to, from, n);
    to[n] = 0;
}

// The entry of `list` that names the same folder, or null.
const std::string* SameFolder(const std::vector<std::string>& list, const std::string& folder)
{
    const std::string key = PIFolderKey(folder);
    for (const std::string& f : list)
        if (PIFolderKey(f) == key)
            return &f;
    return nullptr;
}

// Module paths name files of a file system that ignores case.
bool SamePath(const char* a, const char* b)
{
    return lstrcmpiA(a, b) == 0;
}

std::string WithSlash(const std::string& folder)
{
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        return folder + "\\";
    return folder;
}

// The module files of a folder, in the order the platform's search gives them.
struct ModuleFile {
    std::string path;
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
        files.push_back({base + fd.cFileName, fd.ftLastWriteTime});
    } while (FindNextFileA(find, &fd));
    FindClose(find);
    return files;
}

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

// A failure to keep an id ends the enumeration.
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

// Inserts a menu item before the first item whose text is greater (bytes as unsigned
// characters), after an equal one, else at the end; items without text are passed over.
bool InsertSorted(HMENU menu, UINT flags, UINT_PTR idOrPopup, int start, const char* text)
{
    const int n = GetMenuItemCount(menu);
    for (int pos = start; pos < n; ++pos) {
        char item[260];
        if (GetMenuStringA(menu, UINT(pos), item, sizeof item, MF_BYPOSITION) <= 0)
            continue;
        int cmp = strcmp(item, text);
        if (cmp > 0)
            return InsertMenuA(menu, UINT(pos), MF_BYPOSITION | flags, idOrPopup, text) != FALSE;
        if (cmp == 0)
            return InsertMenuA(menu, UINT(pos + 1), MF_BYPOSITION | flags, idOrPopup, text) != FALSE;
    }
    return AppendMenuA(menu, flags, idOrPopup, text) != FALSE;
}

}  // namespace

CPIRegistry::CPIRegistry() : m_categories(kCategoryStep)
{
    m_categories[0].references = 1;
    strcpy(m_categories[0].name, "Other");
    m_categoriesInUse = 1;
}

CPIRegistry::~CPIRegistry()
{
    if (m_loaded && m_changed)
        WriteFile();
    for (tagPIPLUGINREC& rec : m_records) {
        pi::DisposeIfValid(rec.keptParameters);
        pi::DisposeIfValid(rec.keptData);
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
    m_records.push_back(rec);
    tagPIPLUGINREC& added = m_records.back();
    added.id = m_nextId++;
    added.menuId = 0;
    added.keptParameters = added.keptData = nullptr;
    return added.id;
}

tagPIPLUGINREC* CPIRegistry::Find(DWORD id)
{
    for (tagPIPLUGINREC& rec : m_records)
        if (rec.id == id)
            return &rec;
    return nullptr;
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
    for (const tagPIPLUGINREC& rec : m_records)
        if (strcmp(rec.filterName, name) == 0)
            return int(rec.id);
    return -1;
}

bool CPIRegistry::Remove(DWORD id)
{
    for (auto it = m_records.begin(); it != m_records.end(); ++it)
        if (it->id == id) {
            Release(*it);
            m_records.erase(it);
            return true;
        }
    return false;
}

void CPIRegistry::RemoveModule(const char* path)
{
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (SamePath(it->modulePath, path)) {
            Release(*it);
            it = m_records.erase(it);
        } else {
            ++it;
        }
    }
}

PIHandle CPIRegistry::KeptParameters(DWORD id) const
{
    const tagPIPLUGINREC* rec = Find(id);
    return rec ? pi::CopyHostHandle(rec->keptParameters) : nullptr;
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
    for (size_t i = m_categories.size(); i-- > 1;)
        if (m_categories[i].references && strncmp(m_categories[i].name, name, 127) == 0) {
            ++m_categories[i].references;
            return UINT(i);
        }
    size_t slot = 0;
    for (size_t i = m_categories.size(); i-- > 1;)
        if (!m_categories[i].references) {
            slot = i;
            break;
        }
    if (!slot) {
        try {
            size_t grown = (size_t(m_categoriesInUse) + 1 + kCategoryStep - 1) / kCategoryStep * kCategoryStep;
            if (grown <= m_categories.size())
                grown = m_categories.size() + kCategoryStep;
            slot = m_categories.size();
            m_categories.resize(grown);
        } catch (...) {
            ++m_categories[0].references;
            return 0;
        }
    }
    PICategory& c = m_categories[slot];
    c = PICategory();
    c.references = 1;
    CopyText(c.name, sizeof c.name, name);
    ++m_categoriesInUse;
    return UINT(slot);
}

void CPIRegistry::ReleaseCategory(UINT index)
{
    if (index == 0 || index >= m_categories.size() || !m_categories[index].references)
        return;
    if (--m_categories[index].references == 0) {
        --m_categoriesInUse;
        if (m_categoriesInUse == 1) {
            for (size_t i = 1; i < m_categories.size(); ++i)
                if (m_categories[i].popup)
                    DestroyMenu(m_categories[i].popup);
            m_categories.resize(kCategoryStep);
            for (size_t i = 1; i < m_categories.size(); ++i)
                m_categories[i] = PICategory();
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
    return m_records.empty() ? nullptr : &m_records.front();
}

const tagPIPLUGINREC* CPIRegistry::NextRecord(const tagPIPLUGINREC* at) const
{
    for (auto it = m_records.begin(); it != m_records.end(); ++it)
        if (&*it == at) {
            ++it;
            return it == m_records.end() ? nullptr : &*it;
        }
    return nullptr;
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
    m_folders = db.folders;
    if (how != pi::DbRead::Ok)
        return false;
    for (const pi::DbRecord& r : db.records) {
        tagPIPLUGINREC rec{};
        CopyText(rec.modulePath, sizeof rec.modulePath, r.modulePath.c_str());
        rec.writeTime.dwLowDateTime = r.timeLow;
        rec.writeTime.dwHighDateTime = r.timeHigh;
        rec.category = TakeCategory(r.category.c_str());
        CopyText(rec.filterName, sizeof rec.filterName, r.name.c_str());
        rec.supportedModes = r.modes;
        CopyText(rec.entryName, sizeof rec.entryName, r.entry.c_str());
        CopyText(rec.aboutName, sizeof rec.aboutName, r.about.c_str());
        memcpy(rec.caseInfo, r.caseInfo, sizeof rec.caseInfo);
        Add(rec);
    }
    return true;
}

bool CPIRegistry::WriteFile() const
{
    pi::DbContents db;
    db.folders = m_folders;
    for (const tagPIPLUGINREC& rec : m_records) {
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
    std::vector<std::string> known, seen;
    int done = 0;
    if (newFolders) {
        std::vector<std::string> added, removed, folders;
        for (const std::string& f : *newFolders) {
            // A known folder keeps the spelling its records were registered under.
            const std::string* old = SameFolder(m_folders, f);
            if (SameFolder(folders, f))
                continue;
            (old ? known : added).push_back(old ? *old : f);
            folders.push_back(old ? *old : f);
        }
        for (const std::string& f : m_folders)
            if (!SameFolder(*newFolders, f))
                removed.push_back(f);
        m_folders = folders;
        for (const std::string& f : removed) {
            ScanFolder(f, Handler::Remove, nullptr, nullptr, &done);
            m_changed = true;
        }
        size_t count = 0;
        for (const std::string& f : added)
            count += ModuleFiles(f).size();
        if (count > 0) {
            progress->SetRange(int(count));
            progress->SetStatus(IDS_ADDING_PLUGINS);
            progress->Show(true, false);
        }
        done = 0;
        for (const std::string& f : added)
            ScanFolder(f, Handler::Register, &seen, progress.get(), &done);
        progress->Show(false, false);
    } else {
        known = m_folders;
    }
    for (const std::string& f : known)
        ScanFolder(f, Handler::Check, &seen, nullptr, &done);
    if (!known.empty()) {
        for (auto it = m_records.begin(); it != m_records.end();) {
            const char* path = it->modulePath;
            if (std::none_of(seen.begin(), seen.end(), [path](const std::string& p) { return SamePath(p.c_str(), path); })) {
                Release(*it);
                it = m_records.erase(it);
                m_changed = true;
            } else {
                ++it;
            }
        }
    }
    progress.reset();
    if (m_menu) {
        RemoveMenuItems();
        BuildMenu();
    }
    SetCursor(cursor);
}

void CPIRegistry::ScanFolder(const std::string& folder, Handler handler, std::vector<std::string>* seen,
                             CPIProgressDlg* progress, int* done)
{
    for (const ModuleFile& file : ModuleFiles(folder)) {
        if (seen)
            seen->push_back(file.path);
        if (progress)
            progress->SetItemText(IDC_SCAN_MODULE, file.path.c_str());
        bool ok = true;
        switch (handler) {
        case Handler::Remove:
            RemoveModule(file.path.c_str());
            m_changed = true;
            break;
        case Handler::Register:
            ok = RegisterModule(file.path, file.time, progress);
            m_changed = true;
            break;
        case Handler::Check: {
            const tagPIPLUGINREC* rec = nullptr;
            for (const tagPIPLUGINREC& r : m_records)
                if (SamePath(file.path.c_str(), r.modulePath)) {
                    rec = &r;
                    break;
                }
            if (rec && CompareFileTime(&rec->writeTime, &file.time) == 0)
                break;
            if (rec) {
                const std::string registered = rec->modulePath;  // the record goes with the call
                RemoveModule(registered.c_str());
            }
            ok = RegisterModule(file.path, file.time, progress);
            m_changed = true;
            break;
        }
        }
        if (!ok)
            return;
        if (progress)
            progress->SetPos(++*done);
    }
}

bool CPIRegistry::RegisterModule(const std::string& path, const FILETIME& time, CPIProgressDlg* progress)
{
    // Mapped without running the module's code.
    win::Module module = pi::OpenModule(path.c_str(), pi::ModuleUse::Resources);
    if (!module.get())
        return true;
    try {
        // Describing property lists.
        std::string about;
        bool ended = false;
        for (int id : PiplIds(module.get())) {
            Resource res = FindRes(module.get(), id, "PIPL");
            if (!res.data)
                continue;
            pi::FilterDescription d;
            pi::PiplOutcome how = pi::ParsePipl(res.data, res.size, &d, &about);
            if (how == pi::PiplOutcome::Ignored)
                continue;
            if (how == pi::PiplOutcome::Damaged)
                m_errors.push_back(path + ": damaged PiPL resource " + std::to_string(id));
            if (how != pi::PiplOutcome::Filter) {
                ended = true;
                break;
            }
            tagPIPLUGINREC rec{};
            CopyText(rec.modulePath, sizeof rec.modulePath, path.c_str());
            rec.writeTime = time;
            CopyText(rec.filterName, sizeof rec.filterName, d.name.c_str());
            rec.category = TakeCategory(d.category.c_str());
            rec.supportedModes = d.modes;
            CopyText(rec.entryName, sizeof rec.entryName, d.entry.c_str());
            CopyText(rec.aboutName, sizeof rec.aboutName, about.c_str());
            memcpy(rec.caseInfo, d.caseInfo, sizeof rec.caseInfo);
            if (progress)
                progress->SetItemText(IDC_SCAN_NAME, rec.filterName);
            Add(rec);
        }
        (void)ended;
        // The older resource pairs.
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
            if (how == pi::PimiOutcome::Damaged)
                m_errors.push_back(path + ": damaged PiMI resource " + std::to_string(id));
            if (how == pi::PimiOutcome::EndModule || how == pi::PimiOutcome::Damaged)
                break;
            if (how == pi::PimiOutcome::Skip)
                continue;
            tagPIPLUGINREC rec{};
            CopyText(rec.modulePath, sizeof rec.modulePath, path.c_str());
            rec.writeTime = time;
            CopyText(rec.filterName, sizeof rec.filterName, name.c_str());
            rec.category = TakeCategory(category.c_str());
            rec.supportedModes = modes;
            snprintf(rec.entryName, sizeof rec.entryName, "ENTRYPOINT%d", id);
            if (id == 1)
                firstRegistered = true;
            if (firstRegistered)
                strcpy(rec.aboutName, "ENTRYPOINT1");
            if (progress)
                progress->SetItemText(IDC_SCAN_NAME, rec.filterName);
            Add(rec);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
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
    if (commandId == 0)
        return -1;
    for (const tagPIPLUGINREC& rec : m_records)
        if (rec.menuId == commandId)
            return int(rec.id);
    return -1;
}

void CPIRegistry::BuildMenu()
{
    if (!m_loaded || !m_menu)
        return;
    for (tagPIPLUGINREC& rec : m_records)
        rec.menuId = 0;
    m_itemsBefore = GetMenuItemCount(m_menu);
    AppendMenuA(m_menu, MF_SEPARATOR, 0, nullptr);
    for (PICategory& c : m_categories) {
        if (!c.references)
            continue;
        c.popup = CreatePopupMenu();
        if (c.popup && !InsertSorted(m_menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(c.popup),
                                     m_itemsBefore + 1, c.name)) {
            DestroyMenu(c.popup);
            c.popup = nullptr;
        }
    }
    UINT id = m_firstId;
    for (tagPIPLUGINREC& rec : m_records) {
        const PICategory* c = Category(rec.category);
        if (c && c->popup && InsertSorted(c->popup, MF_STRING, id, 0, rec.filterName))
            rec.menuId = id++;
    }
    for (PICategory& c : m_categories) {
        if (!c.popup || GetMenuItemCount(c.popup) > 0)
            continue;
        for (int pos = GetMenuItemCount(m_menu); pos-- > m_itemsBefore;)
            if (GetSubMenu(m_menu, pos) == c.popup)
                RemoveMenu(m_menu, UINT(pos), MF_BYPOSITION);
        DestroyMenu(c.popup);
        c.popup = nullptr;
    }
    if (GetMenuItemCount(m_menu) == m_itemsBefore + 1)
        RemoveMenu(m_menu, UINT(m_itemsBefore), MF_BYPOSITION);
}

void CPIRegistry::RemoveMenuItems()
{
    if (!m_menu)
        return;
    if (GetMenuItemCount(m_menu) != m_itemsBefore) {
        while (GetMenuItemCount(m_menu) > m_itemsBefore)
            if (!RemoveMenu(m_menu, UINT(m_itemsBefore), MF_BYPOSITION))
                break;
    }
    for (PICategory& c : m_categories)
        if (c.popup) {
            DestroyMenu(c.popup);
            c.popup = nullptr;
        }
    for (tagPIPLUGINREC& rec : m_records)
        rec.menuId = 0;
}
