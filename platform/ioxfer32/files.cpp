// Files of ioxfer32: reading a whole file, writing through a temporary file that replaces
// the target only when complete, and the failure messages.
#include "internal.h"

#include "resource.h"

#include <cstdio>

// Loads string resources, reads files into memory, writes files through a buffer and shows
// failures to the user. Failed Windows calls become IoError values by way of FailureOfError, and
// ShowFailure later turns such a Failure into a message box. A SafeFileWriter takes any number of
// Write calls and then one Commit; until that Commit succeeds the target keeps its old content,
// and the destructor clears the temporary file away.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace iox {

// The linker places __ImageBase at the start of the module this code is linked into, so its
// address is that module's handle, even inside a DLL.
HINSTANCE Module() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

std::string LoadText(UINT id)
{
    char buf[1024];
    // LoadStringA returns the number of characters copied, 0 for a missing id, which gives an
    // empty string. Text beyond 1023 characters is cut.
    int n = LoadStringA(Module(), id, buf, sizeof buf);
    return std::string(buf, n > 0 ? size_t(n) : 0);
}

namespace {
// Largest file read into memory: a bigger file could not hold an image the image
// library accepts in any of the formats read here.
constexpr unsigned long long kMaxFileBytes = 0x40000000ull;

// Closes the file on every way out of ReadWholeFile, the throws included.
struct Handle {
    HANDLE h;
    ~Handle() { if (h != INVALID_HANDLE_VALUE) CloseHandle(h); }
};
}  // namespace

// Codes without a case of their own give the caller's fallback: Unreadable when reading,
// WriteFailed when writing.
Failure FailureOfError(DWORD error, Failure otherwise)
{
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return Failure::DiskFull;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return Failure::AccessDenied;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return Failure::NoMemory;
    default:
        return otherwise;
    }
}

std::vector<uint8_t> ReadWholeFile(const char* path)
{
    Handle f{CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
    if (f.h == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        // A missing file counts as Unreadable; ShowFailure looks at the path again to choose the
        // wording.
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND || e == ERROR_INVALID_NAME)
            throw IoError(Failure::Unreadable, "not found");
        throw IoError(FailureOfError(e, Failure::Unreadable), "cannot open");
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(f.h, &size))
        throw IoError(Failure::Unreadable);
    if (size.QuadPart < 0 || (unsigned long long)size.QuadPart > kMaxFileBytes)
        throw IoError(Failure::TooLarge);
    std::vector<uint8_t> data;
    try {
        data.resize(size_t(size.QuadPart));
    } catch (const std::bad_alloc&) {
        throw IoError(Failure::NoMemory);
    }
    size_t done = 0;
    while (done < data.size()) {
        // Reads at most 16 MiB per call: a 40 MiB file takes reads of 16, 16 and 8 MiB.
        DWORD chunk = DWORD(std::min<size_t>(data.size() - done, 1u << 24)), got = 0;
        if (!ReadFile(f.h, data.data() + done, chunk, &got, nullptr))
            throw IoError(FailureOfError(GetLastError(), Failure::Unreadable));
        if (got == 0)
            break;
        done += got;
    }
    // A file that ended before its reported size leaves a shorter vector, not a tail of zeros.
    data.resize(done);
    return data;
}

SafeFileWriter::SafeFileWriter(const std::string& target) : target_(target)
{
    // Replacing a file by renaming would pass over its read-only mark: refuse as the
    // system refuses to open such a file for writing.
    DWORD attr = GetFileAttributesA(target.c_str());
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        throw IoError(Failure::AccessDenied, "read-only target");
    size_t slash = target.find_last_of("\\/");
    // The temporary file goes beside the target, so that the final move stays on one volume.
    // "C:\a\b.gif" gives "C:\a\", a bare "b.gif" gives ".".
    std::string dir = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    char temp[MAX_PATH + 16];
    if (dir.size() > MAX_PATH - 14 || !GetTempFileNameA(dir.c_str(), "iox", 0, temp)) {
        throw IoError(FailureOfError(GetLastError(), Failure::WriteFailed));
    }
    temp_ = temp;
    // GetTempFileNameA, called with 0, has already created this file; it is reopened here without
    // sharing.
    file_ = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        // A constructor that throws gets no destructor call, so the file is removed here.
        DeleteFileA(temp_.c_str());
        throw IoError(FailureOfError(e, Failure::WriteFailed));
    }
    buffer_.resize(1 << 20);
}

SafeFileWriter::~SafeFileWriter()
{
    if (file_ != INVALID_HANDLE_VALUE)
        CloseHandle(file_);
    if (!temp_.empty())
        DeleteFileA(temp_.c_str());
}

bool SafeFileWriter::Flush()
{
    size_t done = 0;
    while (done < used_) {
        DWORD wrote = 0;
        if (!WriteFile(file_, buffer_.data() + done, DWORD(used_ - done), &wrote, nullptr) || wrote == 0) {
            lastError_ = GetLastError();
            // lastError_ must not stay 0 after a failure, because Write and Commit test it to
            // refuse further work.
            if (lastError_ == 0)
                lastError_ = ERROR_DISK_FULL;
            return false;
        }
        done += wrote;
    }
    used_ = 0;
    return true;
}

bool SafeFileWriter::Write(const void* data, size_t size)
{
    if (lastError_)
        return false;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (size) {
        // With 1048000 of the 1048576 bytes used, a 1000-byte write copies 576, flushes, then
        // stores the other 424.
        size_t n = std::min(size, buffer_.size() - used_);
        memcpy(buffer_.data() + used_, p, n);
        used_ += n;
        p += n;
        size -= n;
        // Flushing as soon as the buffer is full leaves room for the next pass, so n is never 0.
        if (used_ == buffer_.size() && !Flush())
            return false;
    }
    return true;
}

void SafeFileWriter::Commit()
{
    if (lastError_ || !Flush())
        throw IoError(FailureOfError(lastError_, Failure::WriteFailed));
    // The handle was opened without sharing, so it must be closed before the file can be moved.
    if (!CloseHandle(file_)) {
        file_ = INVALID_HANDLE_VALUE;
        throw IoError(FailureOfError(GetLastError(), Failure::WriteFailed));
    }
    file_ = INVALID_HANDLE_VALUE;
    if (!MoveFileExA(temp_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw IoError(FailureOfError(GetLastError(), Failure::WriteFailed));
    // An empty name tells the destructor that nothing is left to delete; after a throw above, the
    // name remains and the file is removed.
    temp_.clear();
}

void ShowFailure(HWND owner, Failure failure, const char* path)
{
    UINT id;
    switch (failure) {
    case Failure::Unreadable: {
        DWORD attr = GetFileAttributesA(path);
        id = attr == INVALID_FILE_ATTRIBUTES ? IDS_NOT_FOUND : IDS_UNREADABLE;
        break;
    }
    case Failure::Corrupt: id = IDS_CORRUPT; break;
    case Failure::Unsupported: id = IDS_UNSUPPORTED; break;
    case Failure::TooLarge: id = IDS_TOO_LARGE; break;
    case Failure::NoMemory: id = IDS_NO_MEMORY; break;
    case Failure::DiskFull: id = IDS_DISK_FULL; break;
    case Failure::AccessDenied: id = IDS_ACCESS_DENIED; break;
    case Failure::KindNotSavable: id = IDS_KIND_NOT_SAVABLE; break;
    // A cancel was the user's own choice, so no box appears.
    case Failure::Cancelled: return;
    default: id = IDS_WRITE_FAILED; break;
    }
    // The path is an argument of our own text, never part of the format.
    std::string format = LoadText(id);
    std::vector<char> text(format.size() + strlen(path ? path : "") + 16);
    snprintf(text.data(), text.size(), format.c_str(), path ? path : "");
    MessageBoxA(owner, text.data(), LoadText(IDS_CAPTION).c_str(), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}

}  // namespace iox
