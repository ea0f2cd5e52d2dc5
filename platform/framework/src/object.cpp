// CObject, run-time class records, the class table for loading, and the exceptions.
#include "framework.h"

#include <cstdio>
#include <cstring>
#include <vector>

// Gives objects a run-time class record linked to its base class, a table for finding classes by
// name, and exceptions that describe themselves. Type tests walk the m_pBaseClass links up from an
// object's own record, and this root record ends the chain. The AfxThrow functions create
// exceptions on the heap and throw them as pointers; ReportError shows the text that
// GetErrorMessage supplies, and file and archive faults share one lookup by cause.
const CRuntimeClass CObject::classCObject = {"CObject", int(sizeof(CObject)), 0xFFFF, nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }
void CObject::Serialize(CArchive&) {}
// 0xFFFF marks a class that cannot be serialised; the root record carries it.
BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }
BOOL CObject::IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // Records are compared by address, so a class counts as derived from itself, and two records
    // with the same name stay different.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return TRUE;
    return FALSE;
}

static std::vector<const CRuntimeClass*>& ClassTable()
{
    // Built on the first call, so a registration made during static initialisation finds it ready.
    static std::vector<const CRuntimeClass*> table;
    return table;
}

void AfxRegisterClass(const CRuntimeClass* cls)
{
    for (const CRuntimeClass* c : ClassTable())
        if (c == cls)
            return;
    ClassTable().push_back(cls);
}

const CRuntimeClass* CRuntimeClass::FromName(const char* name)
{
    // With two classes of the same name, the one registered first wins.
    for (const CRuntimeClass* c : ClassTable())
        if (strcmp(c->m_lpszClassName, name) == 0)
            return c;
    return nullptr;
}

CObject* AfxDynamicDownCast(const CRuntimeClass* cls, CObject* object)
{
    return object && object->IsKindOf(cls) ? object : nullptr;
}

IMPLEMENT_SERIAL(CObList, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_DYNAMIC(CStringList, CObject)

void CObList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The count goes first because loading uses it to know how many objects follow.
        ar.WriteCount(DWORD_PTR(GetCount()));
        for (POSITION pos = GetHeadPosition(); pos;)
            ar.WriteObject(GetNext(pos));
    } else {
        // Loaded objects are added after those the list already holds, in stored order; the list
        // is not emptied first.
        DWORD_PTR n = ar.ReadCount();
        while (n-- > 0)
            AddTail(ar.ReadObject(nullptr));
    }
}

// ---- exceptions ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

static BOOL CopyText(char* out, UINT max, const char* text)
{
    if (out && max > 0)
        lstrcpynA(out, text, int(max));
    // TRUE even when there is no buffer: it says that the class has a text, not that one was
    // copied. Longer text is cut to max - 1 characters.
    return TRUE;
}

BOOL CException::GetErrorMessage(char* text, UINT max, UINT*) const
{
    if (text && max > 0)
        *text = 0;
    return FALSE;
}

int CException::ReportError(UINT type, UINT messageId) const
{
    char text[512];
    CString shown;
    // The exception's own text is preferred, then the string messageId names, then the framework's
    // standard message. The base class returns FALSE here and so reaches the later choices.
    if (GetErrorMessage(text, sizeof text))
        shown = text;
    else if (messageId == 0 || !shown.LoadString(messageId))
        shown = AfxFrameworkText(FwText::noErrorMessage);
    return AfxMessageBox(shown, type);
}

BOOL CMemoryException::GetErrorMessage(char* text, UINT max, UINT*) const
{
    return CopyText(text, max, AfxFrameworkText(FwText::outOfMemory));
}

BOOL CNotSupportedException::GetErrorMessage(char* text, UINT max, UINT*) const
{
    return CopyText(text, max, AfxFrameworkText(FwText::notSupported));
}

CFileException::CFileException(int cause, LONG osError, const char* fileName)
    : m_cause(cause), m_lOsError(osError)
{
    lstrcpynA(m_strFileName, fileName ? fileName : "", MAX_PATH);
}

int CFileException::OsErrorToException(LONG osError)
{
    // Several system errors share one cause, and unlisted ones become genericException;
    // ThrowOsError passes the original number along beside it.
    switch (osError) {
    case NO_ERROR: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_NAME: case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED: case ERROR_WRITE_PROTECT: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_CURRENT_DIRECTORY: return removeCurrentDir;
    case ERROR_CANNOT_MAKE: return directoryFull;
    case ERROR_SEEK: case ERROR_NEGATIVE_SEEK: return badSeek;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    default: return genericException;
    }
}

void CFileException::ThrowOsError(LONG osError, const char* fileName)
{
    // An error of 0 throws nothing, so control then returns to the caller.
    if (osError != 0)
        AfxThrowFileException(OsErrorToException(osError), osError, fileName);
}

// The text of `cause` from `texts`, with the file name for %1.
static BOOL DescribeFileFault(const FwText* texts, int count, int cause, FwText fallback,
                              const char* fileName, char* out, UINT max)
{
    // The cause is an index into the table. With the 8 archive texts, cause 7 takes the last one,
    // while 8 or -1 takes the fallback.
    FwText t = cause >= 0 && cause < count ? texts[cause] : fallback;
    CString s;
    // An empty file name is replaced by a standard text, so %1 is not left blank.
    const char* name = fileName[0] ? fileName : AfxFrameworkText(FwText::unknownFile);
    AfxFormatStrings(s, AfxFrameworkText(t), &name, 1);
    return CopyText(out, max, s);
}

BOOL CFileException::GetErrorMessage(char* text, UINT max, UINT*) const
{
    // The order must follow the numeric values of the causes, since m_cause indexes it directly; a
    // new cause needs its text at the matching place.
    static const FwText kTexts[] = {
        FwText::fileNone, FwText::fileGeneric, FwText::fileNotFound, FwText::fileBadPath,
        FwText::fileTooManyOpen, FwText::fileAccessDenied, FwText::fileInvalid,
        FwText::fileRemoveCurrentDir, FwText::fileDirectoryFull, FwText::fileBadSeek,
        FwText::fileHardIO, FwText::fileSharingViolation, FwText::fileLockViolation,
        FwText::fileDiskFull, FwText::fileEndOfFile};
    return DescribeFileFault(kTexts, int(sizeof kTexts / sizeof kTexts[0]), m_cause, FwText::fileGeneric,
                             m_strFileName, text, max);
}

CArchiveException::CArchiveException(int cause, const char* fileName) : m_cause(cause)
{
    lstrcpynA(m_strFileName, fileName ? fileName : "", MAX_PATH);
}

BOOL CArchiveException::GetErrorMessage(char* text, UINT max, UINT*) const
{
    static const FwText kTexts[] = {
        FwText::archiveNone, FwText::archiveGeneric, FwText::archiveReadOnly,
        FwText::archiveEndOfFile, FwText::archiveWriteOnly, FwText::archiveBadIndex,
        FwText::archiveBadClass, FwText::archiveBadSchema};
    return DescribeFileFault(kTexts, int(sizeof kTexts / sizeof kTexts[0]), m_cause, FwText::archiveGeneric,
                             m_strFileName, text, max);
}

// Throws a pointer to a heap object: a handler must catch a pointer and call Delete when done with
// it, as CDialog::UpdateData does.
void AfxThrowMemoryException() { throw new CMemoryException; }
void AfxThrowNotSupportedException() { throw new CNotSupportedException; }
void AfxThrowUserException() { throw new CUserException; }
void AfxThrowFileException(int cause, LONG osError, const char* fileName)
{
    throw new CFileException(cause, osError, fileName);
}
void AfxThrowArchiveException(int cause, const char* fileName)
{
    throw new CArchiveException(cause, fileName);
}
