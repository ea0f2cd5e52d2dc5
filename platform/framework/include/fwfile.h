// Files and archives: CFile over a platform file handle, CMemFile, and CArchive, the
// buffered binary stream that stores objects with their class records.
#pragma once

#include "fwcoll.h"
#include "fwobject.h"
#include "fwstring.h"

#include <ctime>
#include <memory>
#include <unordered_map>
#include <vector>

// A point in time as the C library's seconds since 1970.
class CTime {
public:
    CTime() = default;
    explicit CTime(time_t t) : t_(t) {}
    time_t GetTime() const { return t_; }
    bool operator==(const CTime& o) const { return t_ == o.t_; }
    bool operator!=(const CTime& o) const { return t_ != o.t_; }
    static CTime FromFileTime(const FILETIME& ft);
private:
    time_t t_ = 0;
};

struct CFileStatus {
    CTime m_ctime;
    CTime m_mtime;
    CTime m_atime;
    ULONGLONG m_size = 0;
    BYTE m_attribute = 0;
    char m_szFullName[MAX_PATH] = {};
};

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags {
        modeRead = 0x0000, modeWrite = 0x0001, modeReadWrite = 0x0002,
        shareCompat = 0x0000, shareExclusive = 0x0010, shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030, shareDenyNone = 0x0040, modeNoInherit = 0x0080,
        modeCreate = 0x1000, modeNoTruncate = 0x2000, typeText = 0x4000, typeBinary = 0x8000
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    explicit CFile(HANDLE h) : m_hFile(h), owned_(false) {}
    // Opens or throws CFileException.
    CFile(const char* fileName, UINT openFlags);
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // FALSE (and the cause in `error` when given) when the file cannot be opened.
    virtual BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr);
    virtual void Close();
    virtual void Abort();   // closes without throwing
    virtual UINT Read(void* buf, UINT count);
    virtual void Write(const void* buf, UINT count);
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG length);
    virtual void Flush();
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    void SeekToBegin() { Seek(0, begin); }

    CString GetFilePath() const { return m_strFileName; }
    CString GetFileName() const;
    CString GetFileTitle() const;
    BOOL GetStatus(CFileStatus& status) const;
    static BOOL GetStatus(const char* fileName, CFileStatus& status);
    static void Remove(const char* fileName);
    static void Rename(const char* oldName, const char* newName);

    HANDLE m_hFile = INVALID_HANDLE_VALUE;

protected:
    CString m_strFileName;
    bool owned_ = true;
};

// A file held in memory, growing as it is written.
class CMemFile : public CFile {
    DECLARE_DYNAMIC(CMemFile)
public:
    explicit CMemFile(UINT growBytes = 1024);
    CMemFile(const BYTE* data, UINT size);
    ~CMemFile() override = default;

    BOOL Open(const char*, UINT, CFileException* = nullptr) override { return FALSE; }
    void Close() override { data_.clear(); pos_ = 0; }
    void Abort() override { Close(); }
    UINT Read(void* buf, UINT count) override;
    void Write(const void* buf, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override { return pos_; }
    ULONGLONG GetLength() const override { return data_.size(); }
    void SetLength(ULONGLONG length) override;
    void Flush() override {}

    const std::vector<BYTE>& Data() const { return data_; }

private:
    std::vector<BYTE> data_;
    size_t pos_ = 0;
};

// Buffered binary stream over a CFile. Integers are stored little-endian; a string as a
// length (a byte below 255; else 255 and a 16-bit length below 65534; else 255, 65535 and
// a 32-bit length) and its characters; objects with class tags (0xFFFF and a class record
// for a new class, 0x8000 | index for a class seen before, the index alone for an object
// stored before).
class CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2 };

    CArchive(CFile* file, UINT mode, int bufSize = 4096, void* buf = nullptr);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (mode_ & load) != 0; }
    BOOL IsStoring() const { return (mode_ & load) == 0; }
    CFile* GetFile() const { return file_; }
    UINT GetObjectSchema() { UINT s = schema_; schema_ = UINT(-1); return s; }
    void SetObjectSchema(UINT schema) { schema_ = schema; }

    void Flush();
    void Close();    // flushes a storing archive
    void Abort();    // drops unwritten data

    UINT Read(void* buf, UINT count);          // as many as there are
    void Write(const void* buf, UINT count);
    // Exactly `count` bytes or CArchiveException(endOfFile).
    void ReadExact(void* buf, UINT count);

    void WriteObject(const CObject* obj);
    // The next object, created from its class record; `requested` (may be null) is the
    // class it must derive from. Unknown classes, bad indexes and schema mismatches throw.
    // A back-reference gives an object read earlier once more: it stays with whoever took
    // it first, and the caller must not free it a second time.
    CObject* ReadObject(const CRuntimeClass* requested);
    // The next object, which must be stored here for the first time (a back-reference
    // throws badIndex). The caller owns it, and no later read of this archive hands it out
    // again: a back-reference to it throws badIndex as well.
    std::unique_ptr<CObject> ReadNewObject(const CRuntimeClass* requested);
    void WriteCount(DWORD_PTR count);
    DWORD_PTR ReadCount();
    void WriteString(const char* s);
    BOOL ReadString(CString& s);    // one text line, without its end

    CArchive& operator<<(BYTE v) { Write(&v, 1); return *this; }
    CArchive& operator<<(char v) { Write(&v, 1); return *this; }
    CArchive& operator<<(WORD v) { Write(&v, 2); return *this; }
    CArchive& operator<<(short v) { Write(&v, 2); return *this; }
    CArchive& operator<<(int v) { LONG l = v; Write(&l, 4); return *this; }
    CArchive& operator<<(UINT v) { DWORD d = v; Write(&d, 4); return *this; }
    CArchive& operator<<(LONG v) { Write(&v, 4); return *this; }
    CArchive& operator<<(DWORD v) { Write(&v, 4); return *this; }
    CArchive& operator<<(LONGLONG v) { Write(&v, 8); return *this; }
    CArchive& operator<<(ULONGLONG v) { Write(&v, 8); return *this; }
    CArchive& operator<<(float v) { Write(&v, 4); return *this; }
    CArchive& operator<<(double v) { Write(&v, 8); return *this; }
    CArchive& operator<<(const CString& s);
    CArchive& operator<<(const CObject* obj) { WriteObject(obj); return *this; }

    CArchive& operator>>(BYTE& v) { ReadExact(&v, 1); return *this; }
    CArchive& operator>>(char& v) { ReadExact(&v, 1); return *this; }
    CArchive& operator>>(WORD& v) { ReadExact(&v, 2); return *this; }
    CArchive& operator>>(short& v) { ReadExact(&v, 2); return *this; }
    CArchive& operator>>(int& v) { LONG l; ReadExact(&l, 4); v = l; return *this; }
    CArchive& operator>>(UINT& v) { DWORD d; ReadExact(&d, 4); v = d; return *this; }
    CArchive& operator>>(LONG& v) { ReadExact(&v, 4); return *this; }
    CArchive& operator>>(DWORD& v) { ReadExact(&v, 4); return *this; }
    CArchive& operator>>(LONGLONG& v) { ReadExact(&v, 8); return *this; }
    CArchive& operator>>(ULONGLONG& v) { ReadExact(&v, 8); return *this; }
    CArchive& operator>>(float& v) { ReadExact(&v, 4); return *this; }
    CArchive& operator>>(double& v) { ReadExact(&v, 8); return *this; }
    CArchive& operator>>(CString& s);
    CArchive& operator>>(CObject*& obj) { obj = ReadObject(nullptr); return *this; }

private:
    void FillBuffer(UINT needed);
    [[noreturn]] void Fail(int cause);
    CObject* ReadObjectTagged(const CRuntimeClass* requested, bool newOnly);

    CFile* file_;
    UINT mode_;
    UINT schema_ = UINT(-1);
    std::vector<BYTE> buf_;
    size_t cur_ = 0;     // next byte to read or write
    size_t lim_ = 0;     // end of valid bytes (load)
    bool closed_ = false;
    // Index sequence shared by classes and objects; 0 stands for null.
    std::unordered_map<const void*, DWORD> stored_;   // class records and objects
    DWORD nextIndex_ = 1;
    // An index read so far: a class record, an object that may be referred to again, or an
    // object that cannot be (handed to an owner, or dropped when it failed to load).
    struct Loaded {
        enum Kind { classRecord, object, closed } kind;
        const CRuntimeClass* cls;
        CObject* obj;
    };
    std::vector<Loaded> loaded_;
};
