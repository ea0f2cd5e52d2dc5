// Installed sources of the source manager: the scan of the source folder and the
// remembered default source.
#include "dsm.h"

#include <algorithm>

namespace dsm {

namespace {

// ScanSources gathers the module files beside the manager, loads each one briefly to ask for its
// identity, and returns those that answer under a new name. The default source is kept as a
// product name in the current user's registry, not as an Id or path, because Ids are given out
// afresh by each scan. Registry failures are not reported: reading then gives an empty name, and a
// default that cannot be written is simply not remembered.
const char kDefaultKey[] = "Software\\QdSuite\\TWAIN";
const char kDefaultValue[] = "Default Source";

class RegKey {
public:
    ~RegKey()
    {
        if (h_)
            RegCloseKey(h_);
    }
    HKEY* out() { return &h_; }
    HKEY get() const { return h_; }

private:
    HKEY h_ = nullptr;
};

std::string FolderOf(HMODULE module)
{
    char path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameA(module, path, MAX_PATH);
    std::string s(path, n);
    size_t slash = s.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : s.substr(0, slash);
}

// Appends full paths of either files or folders, as the flag says; a missing folder adds nothing.
void FindFiles(const std::string& folder, const char* pattern, bool folders,
               std::vector<std::string>& out)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\" + pattern).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        bool isFolder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // Following . or .. would scan the root twice or leave it.
        if (isFolder != folders || strcmp(fd.cFileName, ".") == 0 || strcmp(fd.cFileName, "..") == 0)
            continue;
        out.push_back(folder + "\\" + fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

// Loads a module only to read its identity; a module that does not answer is skipped.
bool ReadIdentity(const std::string& path, TW_IDENTITY& id)
{
    // Unloaded again on return; the identity is a copy and outlives it.
    Module m(LoadLibraryA(path.c_str()));
    if (!m)
        return false;
    auto entry = reinterpret_cast<DSENTRYPROC>(GetProcAddress(m.get(), MAKEINTRESOURCEA(1)));
    if (!entry)
        return false;
    id = TW_IDENTITY{};
    return entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GET, &id) == TWRC_SUCCESS &&
           id.ProductName[0] != '\0';
}

}  // namespace

std::vector<Source> ScanSources(HMODULE self)
{
    std::string root = FolderOf(self) + "\\twain_32";
    std::vector<std::string> files;
    FindFiles(root, "*.ds", false, files);
    std::vector<std::string> subfolders;
    FindFiles(root, "*", true, subfolders);
    for (const std::string& sub : subfolders)
        FindFiles(sub, "*.ds", false, files);
    // Sorting fixes both the Ids and which of two equally named sources wins: the one whose path
    // sorts first.
    std::sort(files.begin(), files.end());

    std::vector<Source> sources;
    for (const std::string& f : files) {
        Source s;
        s.path = f;
        if (!ReadIdentity(f, s.identity))
            continue;
        s.identity.ProductName[sizeof s.identity.ProductName - 1] = '\0';
        bool duplicate = std::any_of(sources.begin(), sources.end(), [&](const Source& o) {
            return strcmp(o.identity.ProductName, s.identity.ProductName) == 0;
        });
        if (duplicate)
            continue;
        // Source Ids lie apart from application Ids, stable for one scan.
        s.identity.Id = 0x1000 + TW_UINT32(sources.size());
        // The count before this push is the source's index, so the third one accepted has Id
        // 0x1002.
        sources.push_back(std::move(s));
    }
    return sources;
}

std::string ReadDefaultSource()
{
    RegKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kDefaultKey, 0, KEY_READ, key.out()) != ERROR_SUCCESS)
        return std::string();
    char value[64] = {};
    // One byte is held back so the value stays terminated even if the stored string is not. A
    // longer value makes the query fail and counts as no default.
    DWORD size = sizeof value - 1;
    DWORD type = 0;
    if (RegQueryValueExA(key.get(), kDefaultValue, nullptr, &type, reinterpret_cast<BYTE*>(value),
                         &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return std::string();
    return value;
}

void WriteDefaultSource(const std::string& productName)
{
    RegKey key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kDefaultKey, 0, nullptr, 0, KEY_WRITE, nullptr,
                        key.out(), nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key.get(), kDefaultValue, 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(productName.c_str()), DWORD(productName.size() + 1));
}

}  // namespace dsm
