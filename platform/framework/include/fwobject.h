// CObject and run-time class records: type tests, dynamic creation and serialisable classes.
#pragma once

#include <windows.h>

class CObject;
class CArchive;

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;                        // 0xFFFF: not serialisable
    CObject* (*m_pfnCreateObject)();       // null: no dynamic creation
    const CRuntimeClass* m_pBaseClass;

    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
    // A class registered for loading by name (AfxRegisterClass), null when none.
    static const CRuntimeClass* FromName(const char* name);
};

// Makes a serialisable class known to archives that read objects by class name. A program
// calls it from one table of its serialisable classes at start-up.
void AfxRegisterClass(const CRuntimeClass* cls);

class CObject {
public:
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
    virtual void Serialize(CArchive& ar);
    virtual BOOL IsSerializable() const;

    BOOL IsKindOf(const CRuntimeClass* cls) const;

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                                   \
public:                                                               \
    static const CRuntimeClass class##class_name;                     \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                 \
    DECLARE_DYNAMIC(class_name)                                       \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name)                                    \
    DECLARE_DYNCREATE(class_name)                                     \
    friend CArchive& operator>>(CArchive& ar, class_name*& obj);

#define FW_IMPLEMENT_CLASS(class_name, base_name, schema, create)     \
    const CRuntimeClass class_name::class##class_name = {             \
        #class_name, int(sizeof(class_name)), schema, create,         \
        RUNTIME_CLASS(base_name)};                                    \
    const CRuntimeClass* class_name::GetRuntimeClass() const          \
    { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_name)                      \
    FW_IMPLEMENT_CLASS(class_name, base_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_name)                    \
    CObject* class_name::CreateObject() { return new class_name; }    \
    FW_IMPLEMENT_CLASS(class_name, base_name, 0xFFFF, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_name, schema)               \
    CObject* class_name::CreateObject() { return new class_name; }    \
    FW_IMPLEMENT_CLASS(class_name, base_name, schema, class_name::CreateObject) \
    CArchive& operator>>(CArchive& ar, class_name*& obj)              \
    {                                                                 \
        obj = static_cast<class_name*>(ar.ReadObject(RUNTIME_CLASS(class_name))); \
        return ar;                                                    \
    }

// The object as `class_name*` when it is one (or derives from it), else null.
#define DYNAMIC_DOWNCAST(class_name, object) \
    static_cast<class_name*>(AfxDynamicDownCast(RUNTIME_CLASS(class_name), object))
#define STATIC_DOWNCAST(class_name, object) static_cast<class_name*>(object)

CObject* AfxDynamicDownCast(const CRuntimeClass* cls, CObject* object);

// ---- exceptions ------------------------------------------------------------------------
// The framework throws its exceptions as heap objects (`throw new CFileException(...)`);
// whoever catches one calls Delete().

class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    CException() = default;
    void Delete() { delete this; }
    // Text describing the fault; FALSE when there is none.
    virtual BOOL GetErrorMessage(char* text, UINT max, UINT* helpContext = nullptr) const;
    // Shows the description in a message box; returns the box's result.
    virtual int ReportError(UINT type = MB_OK, UINT messageId = 0) const;
};

class CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)
public:
    BOOL GetErrorMessage(char* text, UINT max, UINT* helpContext = nullptr) const override;
};

class CNotSupportedException : public CException {
    DECLARE_DYNAMIC(CNotSupportedException)
public:
    BOOL GetErrorMessage(char* text, UINT max, UINT* helpContext = nullptr) const override;
};

// Thrown after the user was already told (a failed dialog validation): reported by no one.
class CUserException : public CException {
    DECLARE_DYNAMIC(CUserException)
public:
    int ReportError(UINT, UINT) const override { return 0; }
};

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none, genericException, fileNotFound, badPath, tooManyOpenFiles, accessDenied,
        invalidFile, removeCurrentDir, directoryFull, badSeek, hardIO, sharingViolation,
        lockViolation, diskFull, endOfFile
    };
    explicit CFileException(int cause = none, LONG osError = -1, const char* fileName = nullptr);
    BOOL GetErrorMessage(char* text, UINT max, UINT* helpContext = nullptr) const override;
    static int OsErrorToException(LONG osError);
    static void ThrowOsError(LONG osError, const char* fileName = nullptr);

    int m_cause;
    LONG m_lOsError;
    char m_strFileName[MAX_PATH];
};

class CArchiveException : public CException {
    DECLARE_DYNAMIC(CArchiveException)
public:
    enum { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
    explicit CArchiveException(int cause = none, const char* fileName = nullptr);
    BOOL GetErrorMessage(char* text, UINT max, UINT* helpContext = nullptr) const override;

    int m_cause;
    char m_strFileName[MAX_PATH];
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, const char* fileName = nullptr);
[[noreturn]] void AfxThrowArchiveException(int cause, const char* fileName = nullptr);
