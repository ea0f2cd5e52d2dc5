// CFile over a platform file handle, and CMemFile.
#include "framework.h"

#include <cstring>

// Reads, writes and queries files through one Win32 handle, with a second class that offers the
// same operations over a byte buffer in memory. Open fills in the handle and the full name; reads,
// writes and seeks then share the position the system keeps with that handle, and Close or Abort
// gives it back. Failed transfers and seeks are thrown as CFileException objects carrying the
// stored name, while Open and the status queries return FALSE. The memory version keeps its own
// position and buffer instead.
IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CMemFile, CFile)

CTime CTime::FromFileTime(const FILETIME& ft)
{
    // The halves are joined in a union because a FILETIME is only sure of 4-byte alignment. The
    // division drops fractions: 25,000,000 ticks past the 1970 mark give 2 seconds.
    ULARGE_INTEGER u;
    u.LowPart = ft.dwLowDateTime;
    u.HighPart = ft.dwHighDateTime;
    // 100 ns ticks since 1601 to seconds since 1970.
    return CTime(time_t((u.QuadPart - 116444736000000000ULL) / 10000000ULL));
}

CFile::CFile(const char* fileName, UINT openFlags)
{
    CFileException e;
    if (!Open(fileName, openFlags, &e))
        AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CFile::~CFile()
{
    if (m_hFile != INVALID_HANDLE_VALUE && owned_)
        ::CloseHandle(m_hFile);
}

BOOL CFile::Open(const char* fileName, UINT openFlags, CFileException* error)
{
    if (m_hFile != INVALID_HANDLE_VALUE)
        return FALSE;
    char full[MAX_PATH] = {};
    if (!GetFullPathNameA(fileName, MAX_PATH, full, nullptr))
        lstrcpynA(full, fileName, MAX_PATH);
    // Stored before the file is opened, so the name changes even when the open fails; the handle
    // stays invalid then and Open can be tried again.
    m_strFileName = full;

    DWORD access = 0;
    switch (openFlags & 3) {
    case modeRead: access = GENERIC_READ; break;
    case modeWrite: access = GENERIC_WRITE; break;
    default: access = GENERIC_READ | GENERIC_WRITE; break;
    }
    DWORD share = 0;
    switch (openFlags & 0x70) {
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    case shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: share = 0; break;   // exclusive, and the old compatibility mode
    }
    DWORD create = OPEN_EXISTING;
    // Without modeCreate the file must exist. With it, an existing file is emptied unless
    // modeNoTruncate is set too.
    if (openFlags & modeCreate)
        create = (openFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, (openFlags & modeNoInherit) ? FALSE : TRUE};
    HANDLE h = ::CreateFileA(fileName, access, share, &sa, create, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (error) {
            // Read at once, before another system call can replace the thread's last error.
            LONG os = LONG(::GetLastError());
            error->m_lOsError = os;
            error->m_cause = CFileException::OsErrorToException(os);
            lstrcpynA(error->m_strFileName, full, MAX_PATH);
        }
        return FALSE;
    }
    m_hFile = h;
    owned_ = true;
    return TRUE;
}

void CFile::Close()
{
    BOOL ok = TRUE;
    if (m_hFile != INVALID_HANDLE_VALUE && owned_)
        ok = ::CloseHandle(m_hFile);
    // Cleared before a failure is thrown, so that the destructor does not close the same handle
    // again. A handle this object does not own is just forgotten.
    m_hFile = INVALID_HANDLE_VALUE;
    if (!ok)
        CFileException::ThrowOsError(LONG(::GetLastError()), m_strFileName);
}

void CFile::Abort()
{
    // Unlike in Close, a failure here is ignored and nothing is thrown.
    if (m_hFile != INVALID_HANDLE_VALUE && owned_)
        ::CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
}

UINT CFile::Read(void* buf, UINT count)
{
    if (count == 0)
        return 0;
    DWORD got = 0;
    if (!::ReadFile(m_hFile, buf, count, &got, nullptr))
        CFileException::ThrowOsError(LONG(::GetLastError()), m_strFileName);
    // May be less than count near the end of the file, and is 0 at the end, which is not an error.
    return got;
}

void CFile::Write(const void* buf, UINT count)
{
    if (count == 0)
        return;
    DWORD done = 0;
    if (!::WriteFile(m_hFile, buf, count, &done, nullptr))
        CFileException::ThrowOsError(LONG(::GetLastError()), m_strFileName);
    // A write that succeeds but stores fewer bytes is reported as a full disk; there is no system
    // error to pass on, hence -1.
    if (done != count)
        AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    LARGE_INTEGER li, out;
    li.QuadPart = offset;
    DWORD method = from == begin ? FILE_BEGIN : from == current ? FILE_CURRENT : FILE_END;
    if (!::SetFilePointerEx(m_hFile, li, &out, method))
        CFileException::ThrowOsError(LONG(::GetLastError()), m_strFileName);
    return ULONGLONG(out.QuadPart);
}

ULONGLONG CFile::GetPosition() const
{
    LARGE_INTEGER zero{}, out{};
    if (!::SetFilePointerEx(m_hFile, zero, &out, FILE_CURRENT))
        CFileException::ThrowOsError(LONG(::GetLastError()), m_strFileName);
    return ULONGLONG(out.QuadPart);
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(m_hFile, &size))
        CFileException::ThrowOsError(LONG(::GetLastError()), m_strFileName);
    return ULONGLONG(size.QuadPart);
}

void CFile::SetLength(ULONGLONG length)
{
    // SetEndOfFile cuts or extends at the current position, so the seek must come first. The
    // position is left at the new end.
    Seek(LONGLONG(length), begin);
    if (!::SetEndOfFile(m_hFile))
        CFileException::ThrowOsError(LONG(::GetLastError()), m_strFileName);
}

void CFile::Flush()
{
    if (m_hFile != INVALID_HANDLE_VALUE && !::FlushFileBuffers(m_hFile)) {
        DWORD err = ::GetLastError();
        if (err != ERROR_INVALID_HANDLE && err != ERROR_ACCESS_DENIED)   // read-only handles
            CFileException::ThrowOsError(LONG(err), m_strFileName);
    }
}

CString CFile::GetFileName() const
{
    int slash = m_strFileName.ReverseFind('\\');
    int alt = m_strFileName.ReverseFind('/');
    if (alt > slash)
        slash = alt;
    // With no separator, slash is -1 and Mid(0) keeps the whole name; for C:\a\b.txt it is 4,
    // giving b.txt.
    return m_strFileName.Mid(slash + 1);
}

CString CFile::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

static void FillStatus(CFileStatus& status, const FILETIME& created, const FILETIME& accessed,
                       const FILETIME& written, DWORD sizeHigh, DWORD sizeLow, DWORD attributes)
{
    status.m_ctime = CTime::FromFileTime(created);
    status.m_atime = CTime::FromFileTime(accessed);
    status.m_mtime = CTime::FromFileTime(written);
    status.m_size = (ULONGLONG(sizeHigh) << 32) | sizeLow;
    // Only the low 8 bits are kept: archive (0x20) survives, compressed (0x800) does not.
    status.m_attribute = BYTE(attributes);
}

BOOL CFile::GetStatus(CFileStatus& status) const
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(m_hFile, &info))
        return FALSE;
    FillStatus(status, info.ftCreationTime, info.ftLastAccessTime, info.ftLastWriteTime, info.nFileSizeHigh,
               info.nFileSizeLow, info.dwFileAttributes);
    lstrcpynA(status.m_szFullName, m_strFileName, MAX_PATH);
    return TRUE;
}

BOOL CFile::GetStatus(const char* fileName, CFileStatus& status)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExA(fileName, GetFileExInfoStandard, &data))
        return FALSE;
    FillStatus(status, data.ftCreationTime, data.ftLastAccessTime, data.ftLastWriteTime, data.nFileSizeHigh,
               data.nFileSizeLow, data.dwFileAttributes);
    if (!GetFullPathNameA(fileName, MAX_PATH, status.m_szFullName, nullptr))
        lstrcpynA(status.m_szFullName, fileName, MAX_PATH);
    return TRUE;
}

void CFile::Remove(const char* fileName)
{
    if (!::DeleteFileA(fileName))
        CFileException::ThrowOsError(LONG(::GetLastError()), fileName);
}

void CFile::Rename(const char* oldName, const char* newName)
{
    if (!::MoveFileA(oldName, newName))
        CFileException::ThrowOsError(LONG(::GetLastError()), oldName);
}

// ---- CMemFile --------------------------------------------------------------------------

CMemFile::CMemFile(UINT) { owned_ = false; }

CMemFile::CMemFile(const BYTE* data, UINT size) : data_(data, data + size) { owned_ = false; }

UINT CMemFile::Read(void* buf, UINT count)
{
    // A seek may have left the position past the end, where the unsigned subtraction would wrap.
    // With 10 bytes, position 8 and count 5, n becomes 2.
    size_t n = pos_ < data_.size() ? data_.size() - pos_ : 0;
    if (n > count)
        n = count;
    if (n)
        memcpy(buf, data_.data() + pos_, n);
    pos_ += n;
    return UINT(n);
}

void CMemFile::Write(const void* buf, UINT count)
{
    // Writing past the end grows the buffer, gap included: size 4, position 10 and 3 bytes give
    // size 13, with bytes 4 to 9 zero.
    if (pos_ + count > data_.size())
        data_.resize(pos_ + count);
    if (count)
        memcpy(data_.data() + pos_, buf, count);
    pos_ += count;
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from)
{
    LONGLONG base = from == begin ? 0 : from == current ? LONGLONG(pos_) : LONGLONG(data_.size());
    LONGLONG target = base + offset;
    // Checked before the position changes, so a failed seek leaves it alone. A target past the end
    // is accepted and does not grow the buffer.
    if (target < 0)
        AfxThrowFileException(CFileException::badSeek);
    pos_ = size_t(target);
    return ULONGLONG(pos_);
}

void CMemFile::SetLength(ULONGLONG length)
{
    data_.resize(size_t(length));
    // Unlike CFile::SetLength, this moves the position only when the cut leaves it past the end.
    if (pos_ > data_.size())
        pos_ = data_.size();
}
