/*
 * Creates a file inside a fresh folder and keeps both paths as the record of what to delete. Write
 * sets them as it goes, and a failure after the folder exists ends in Remove, which empties them.
 * Move assignment calls Remove too, before taking over the other holder's paths.
 */
#include "win/temp_file.h"

#include <windows.h>

namespace win {

TempFile& TempFile::operator=(TempFile&& o) noexcept
{
    if (this != &o) {
        Remove();
        folder_ = std::move(o.folder_);
        path_ = std::move(o.path_);
        o.folder_.clear();
        o.path_.clear();
    }
    return *this;
}

void TempFile::Remove() noexcept
{
    // The file goes first: RemoveDirectoryA fails on a folder that is not empty.
    if (!path_.empty())
        DeleteFileA(path_.c_str());
    if (!folder_.empty())
        RemoveDirectoryA(folder_.c_str());
    path_.clear();
    folder_.clear();
}

TempFile TempFile::Write(const char* name, const void* data, size_t size, const void* more, size_t moreSize)
{
    TempFile made;
    char temp[MAX_PATH], unique[MAX_PATH];
    if (!name || !*name || !GetTempPathA(MAX_PATH, temp) || !GetTempFileNameA(temp, "qdt", 0, unique))
        return made;
    // The unique name the system made becomes the folder.
    DeleteFileA(unique);
    if (!CreateDirectoryA(unique, nullptr))
        return made;
    made.folder_ = unique;
    made.path_ = made.folder_ + "\\" + name;
    HANDLE file = CreateFileA(made.path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        made.path_.clear();
        made.Remove();
        return made;
    }
    auto put = [&](const void* p, size_t n) {
        const char* at = static_cast<const char*>(p);
        while (n > 0) {
            // WriteFile counts in a DWORD, so large blocks go in 1 GiB steps: 2.5 GiB takes three.
            const DWORD step = n > 0x40000000 ? 0x40000000 : DWORD(n);
            DWORD written = 0;
            if (!WriteFile(file, at, step, &written, nullptr) || written != step)
                return false;
            at += step;
            n -= step;
        }
        return true;
    };
    const bool ok = put(data, data ? size : 0) && put(more, more ? moreSize : 0);
    // Opened without sharing, the file cannot be deleted until this handle is closed.
    CloseHandle(file);
    if (!ok)
        made.Remove();
    return made;
}

}  // namespace win
