// CArchive: buffered reading and writing, strings, counts and objects with class records.
#include "framework.h"

#include <cstring>

namespace {
// Moves data between a file and one buffer, and builds strings, counts and object graphs on top of
// that. When storing, cur_ counts the bytes waiting in the buffer; when loading, the unread bytes
// lie between cur_ and lim_. WriteObject and ReadObjectTagged number classes and objects in one
// common sequence, so both sides must register them in the same order. A storing archive has to be
// closed or destroyed before its file, since the last bytes may still be in the buffer.
constexpr WORD kNullTag = 0;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;
// Announces that the index follows as a DWORD, used for indexes of 0x7FFF and up, which a WORD tag
// cannot hold beside the class bit.
constexpr WORD kBigObjectTag = 0x7FFF;
constexpr DWORD kBigClassTag = 0x80000000;
// Keeps indexes clear of the top bit, which kBigClassTag uses to mark a class.
constexpr DWORD kMaxMapCount = 0x3FFFFFFE;
}  // namespace

// Sizes below 128 are raised, so the buffer is never empty and the loop in Write can always make
// progress.
CArchive::CArchive(CFile* file, UINT mode, int bufSize, void*)
    : file_(file), mode_(mode), buf_(size_t(bufSize < 128 ? 128 : bufSize))
{
}

CArchive::~CArchive()
{
    // A storing archive left open writes what it holds; failures cannot be reported here.
    if (!closed_ && IsStoring() && !(mode_ & bNoFlushOnDelete)) {
        // An exception that left a destructor would end the program. Call Close first when a
        // failed write must be noticed.
        try {
            Flush();
        } catch (CException* e) {
            e->Delete();
        }
    }
}

void CArchive::Fail(int cause)
{
    AfxThrowArchiveException(cause, file_ ? file_->GetFilePath().GetString() : nullptr);
}

void CArchive::Flush()
{
    // Has no effect while loading.
    if (IsStoring()) {
        if (cur_ > 0)
            file_->Write(buf_.data(), UINT(cur_));
        cur_ = 0;
        file_->Flush();
    }
}

void CArchive::Close()
{
    if (closed_)
        return;
    Flush();
    closed_ = true;
}

// Drops waiting bytes without writing them. With closed_ set, neither Close nor the destructor
// flushes afterwards.
void CArchive::Abort()
{
    cur_ = lim_ = 0;
    closed_ = true;
}

void CArchive::FillBuffer(UINT needed)
{
    // Keep the unread rest, then read up to a full buffer.
    size_t rest = lim_ - cur_;
    memmove(buf_.data(), buf_.data() + cur_, rest);
    cur_ = 0;
    lim_ = rest;
    if (buf_.size() < needed)
        buf_.resize(needed);
    // A read may return fewer bytes than asked for, so it repeats until enough are there. At the
    // end of the file it stops short without an error, and the caller has to check lim_.
    while (lim_ < needed) {
        UINT got = file_->Read(buf_.data() + lim_, UINT(buf_.size() - lim_));
        if (got == 0)
            break;
        lim_ += got;
    }
}

// Returns fewer bytes than asked for at the end of the file; ReadExact turns that into an
// exception.
UINT CArchive::Read(void* out, UINT count)
{
    if (!IsLoading())
        Fail(CArchiveException::writeOnly);
    BYTE* p = static_cast<BYTE*>(out);
    UINT done = 0;
    while (done < count) {
        if (cur_ == lim_) {
            FillBuffer(1);
            if (cur_ == lim_)
                break;
        }
        size_t n = lim_ - cur_;
        if (n > count - done)
            n = count - done;
        memcpy(p + done, buf_.data() + cur_, n);
        cur_ += n;
        done += UINT(n);
    }
    return done;
}

void CArchive::ReadExact(void* out, UINT count)
{
    if (Read(out, count) != count)
        Fail(CArchiveException::endOfFile);
}

void CArchive::Write(const void* in, UINT count)
{
    if (!IsStoring())
        Fail(CArchiveException::readOnly);
    const BYTE* p = static_cast<const BYTE*>(in);
    while (count > 0) {
        // The buffer is written out when it is full and more bytes follow. 300 bytes into an empty
        // buffer of 128 cause two file writes and leave 44 waiting.
        if (cur_ == buf_.size()) {
            file_->Write(buf_.data(), UINT(cur_));
            cur_ = 0;
        }
        size_t n = buf_.size() - cur_;
        if (n > count)
            n = count;
        memcpy(buf_.data() + cur_, p, n);
        cur_ += n;
        p += n;
        count -= UINT(n);
    }
}

CArchive& CArchive::operator<<(const CString& s)
{
    // The length takes the shortest form: 254 is one byte, 255 is 0xFF and a WORD, and 65534
    // already needs 0xFF, 0xFFFF and a DWORD, because 0xFFFE is kept free as a marker.
    DWORD len = DWORD(s.GetLength());
    if (len < 255) {
        *this << BYTE(len);
    } else if (len < 0xFFFE) {
        *this << BYTE(0xFF) << WORD(len);
    } else {
        *this << BYTE(0xFF) << WORD(0xFFFF) << len;
    }
    Write(s.GetString(), len);
    return *this;
}

CArchive& CArchive::operator>>(CString& s)
{
    BYTE b;
    *this >> b;
    DWORD len = b;
    if (b == 0xFF) {
        WORD w;
        *this >> w;
        len = w;
        if (w == 0xFFFE)   // marks a wide-character string: not written by this program
            Fail(CArchiveException::genericException);
        if (w == 0xFFFF)
            *this >> len;
    }
    // Never trust a length before the bytes are there: read in pieces.
    std::string text;
    char chunk[4096];
    // A length of 10000 is read as 4096, 4096 and 1808. A false length thus fails at the end of
    // the file without a huge allocation first, and s keeps its old text.
    while (len > 0) {
        UINT n = len < sizeof chunk ? UINT(len) : UINT(sizeof chunk);
        ReadExact(chunk, n);
        text.append(chunk, n);
        len -= n;
    }
    s = CString(text);
    return *this;
}

void CArchive::WriteCount(DWORD_PTR count)
{
    // 65535 itself takes the long form, since 0xFFFF as a WORD announces the DWORD.
    if (count < 0xFFFF) {
        *this << WORD(count);
    } else {
        *this << WORD(0xFFFF) << DWORD(count);
    }
}

DWORD_PTR CArchive::ReadCount()
{
    WORD w;
    *this >> w;
    if (w != 0xFFFF)
        return w;
    DWORD d;
    *this >> d;
    return d;
}

void CArchive::WriteString(const char* s)
{
    // Adds neither a newline nor a closing zero; ReadString needs a newline from the caller to
    // find the end of the line.
    Write(s, UINT(strlen(s)));
}

BOOL CArchive::ReadString(CString& s)
{
    std::string line;
    char c;
    bool any = false;
    // Returns TRUE for an empty line and for a last line without a newline, and FALSE only when no
    // byte was left. Carriage returns are dropped wherever they stand.
    while (Read(&c, 1) == 1) {
        any = true;
        if (c == '\n')
            break;
        if (c != '\r')
            line += c;
    }
    s = CString(line);
    return any;
}

// Writes an object in full once and as an index after that. With a new class at index 1 and its
// object at 2, a second object of the class starts with 0x8001 and gets index 3, and a repeat of
// the first is just 0x0002. Identity is the address, so stored objects must stay alive while the
// archive is in use.
void CArchive::WriteObject(const CObject* obj)
{
    if (!obj) {
        *this << kNullTag;
        return;
    }
    auto seen = stored_.find(obj);
    if (seen != stored_.end()) {
        if (seen->second < kBigObjectTag) {
            *this << WORD(seen->second);
        } else {
            *this << kBigObjectTag << seen->second;
        }
        return;
    }
    const CRuntimeClass* cls = obj->GetRuntimeClass();
    // A schema of 0xFFFF marks a class that does not support serialization.
    if (cls->m_wSchema == 0xFFFF)
        AfxThrowNotSupportedException();
    auto known = stored_.find(cls);
    if (known != stored_.end()) {
        if (known->second < kBigObjectTag) {
            *this << WORD(kClassTag | known->second);
        } else {
            *this << kBigObjectTag << DWORD(kBigClassTag | known->second);
        }
    } else {
        WORD nameLen = WORD(strlen(cls->m_lpszClassName));
        *this << kNewClassTag << WORD(cls->m_wSchema) << nameLen;
        Write(cls->m_lpszClassName, nameLen);
        if (nextIndex_ >= kMaxMapCount)
            Fail(CArchiveException::badIndex);
        stored_[cls] = nextIndex_++;
    }
    if (nextIndex_ >= kMaxMapCount)
        Fail(CArchiveException::badIndex);
    // Registered before Serialize, so an object that refers back to itself is written as an index
    // and does not recurse without end.
    stored_[obj] = nextIndex_++;
    const_cast<CObject*>(obj)->Serialize(*this);
}

// A repeated reference returns the same pointer again, so the caller must not delete every result
// blindly.
CObject* CArchive::ReadObject(const CRuntimeClass* requested)
{
    return ReadObjectTagged(requested, false);
}

// Refuses references to earlier objects, so the returned pointer has a single owner.
std::unique_ptr<CObject> CArchive::ReadNewObject(const CRuntimeClass* requested)
{
    return std::unique_ptr<CObject>(ReadObjectTagged(requested, true));
}

CObject* CArchive::ReadObjectTagged(const CRuntimeClass* requested, bool newOnly)
{
    if (!IsLoading())
        Fail(CArchiveException::writeOnly);
    // loaded_[0] stands for the null index so that positions equal archive indexes.
    if (loaded_.empty())
        loaded_.push_back({Loaded::closed, nullptr, nullptr});

    WORD tag;
    *this >> tag;
    DWORD index;
    bool isClass;
    if (tag == kBigObjectTag) {
        DWORD big;
        *this >> big;
        isClass = (big & kBigClassTag) != 0;
        index = big & ~kBigClassTag;
    } else {
        isClass = (tag & kClassTag) != 0;
        index = tag & ~kClassTag;
    }
    if (tag == kNullTag)
        return nullptr;

    const CRuntimeClass* cls = nullptr;
    UINT schema = 0;
    if (tag == kNewClassTag) {
        WORD wSchema, nameLen;
        *this >> wSchema >> nameLen;
        // The limit leaves room for the closing zero in name.
        if (nameLen == 0 || nameLen >= 64)
            Fail(CArchiveException::badClass);
        char name[64];
        ReadExact(name, nameLen);
        name[nameLen] = 0;
        // The requested class is tried first, so it is found without a lookup by name.
        if (requested && strcmp(requested->m_lpszClassName, name) == 0)
            cls = requested;
        else
            cls = CRuntimeClass::FromName(name);
        if (!cls || !cls->m_pfnCreateObject)
            Fail(CArchiveException::badClass);
        if (cls->m_wSchema != wSchema)
            Fail(CArchiveException::badSchema);
        schema = wSchema;
        loaded_.push_back({Loaded::classRecord, cls, nullptr});
    } else if (isClass) {
        // The index comes from the file: it must lie in range and name a class record, not an
        // object.
        if (index == 0 || index >= loaded_.size() || loaded_[index].kind != Loaded::classRecord)
            Fail(CArchiveException::badIndex);
        cls = loaded_[index].cls;
        schema = cls->m_wSchema;
    } else {
        // A reference to an object read earlier.
        if (newOnly || index == 0 || index >= loaded_.size() || loaded_[index].kind != Loaded::object)
            Fail(CArchiveException::badIndex);
        CObject* obj = loaded_[index].obj;
        if (requested && !obj->IsKindOf(requested))
            Fail(CArchiveException::badClass);
        return obj;
    }
    if (requested && !cls->IsDerivedFrom(requested))
        Fail(CArchiveException::badClass);

    CObject* obj = cls->CreateObject();
    if (!obj)
        AfxThrowMemoryException();
    // Takes its index before Serialize, as in WriteObject, so nested objects get matching numbers
    // and can refer back to this one.
    loaded_.push_back({Loaded::object, cls, obj});
    size_t slot = loaded_.size() - 1;
    // Reading a nested object replaces this value, so Serialize should fetch it before it reads
    // other objects.
    schema_ = schema;
    try {
        obj->Serialize(*this);
    } catch (...) {
        // The slot is closed so that a later index cannot reach the deleted object. It is found by
        // number because nested reads may have moved the vector's storage.
        loaded_[slot] = {Loaded::closed, nullptr, nullptr};
        delete obj;
        throw;
    }
    // The caller is now the sole owner and may delete the object at any time, so later references
    // to it must fail.
    if (newOnly)
        loaded_[slot] = {Loaded::closed, nullptr, nullptr};
    return obj;
}
