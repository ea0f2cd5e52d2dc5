// CString: the framework's 8-bit text string (the suite is an ANSI program).
#pragma once

#include <windows.h>

#include <cstdarg>
#include <string>

// Holds 8-bit text in one std::string member and gives it an int-based, pointer-friendly
// interface. Null pointers count as empty text in the inline constructors, assignments,
// concatenations and comparisons, so callers need no check there. The length is stored, so a NUL
// can sit inside the text: GetLength and str() cover all the bytes, while readers of the plain
// pointer stop at the first NUL.
class CString {
public:
    CString() = default;
    CString(const char* s) : s_(s ? s : "") {}
    // Copies exactly n bytes without looking for a NUL, so s must have n readable bytes.
    // ("abcdef", 3) gives "abc"; a null s or an n of 0 or less gives an empty string.
    CString(const char* s, int n) : s_(s ? s : "", s && n > 0 ? size_t(n) : 0) {}
    CString(char c, int repeat = 1) : s_(size_t(repeat > 0 ? repeat : 0), c) {}
    CString(const std::string& s) : s_(s) {}

    int GetLength() const { return int(s_.size()); }
    BOOL IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); }
    char GetAt(int i) const { return s_[size_t(i)]; }
    // The index is not checked: it must lie from 0 to GetLength() - 1, as a negative one turns
    // into a huge size_t.
    void SetAt(int i, char c) { s_[size_t(i)] = c; }
    char operator[](int i) const { return s_[size_t(i)]; }
    // The pointer belongs to this string and goes stale once the string is changed or destroyed.
    operator const char*() const { return s_.c_str(); }
    const char* GetString() const { return s_.c_str(); }
    const std::string& str() const { return s_; }

    // Direct writing into the string; ReleaseBuffer(-1) takes the length up to the first NUL.
    char* GetBuffer(int minLength);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    CString& operator=(const char* s) { s_ = s ? s : ""; return *this; }
    // A NUL counts as a character here: after s = '\0' the length is 1 and IsEmpty() is FALSE.
    CString& operator=(char c) { s_.assign(1, c); return *this; }
    CString& operator+=(const CString& s) { s_ += s.s_; return *this; }
    CString& operator+=(const char* s) { if (s) s_ += s; return *this; }
    CString& operator+=(char c) { s_ += c; return *this; }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
    friend CString operator+(const CString& a, const char* b) { return CString(a.s_ + (b ? b : "")); }
    friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.s_); }
    friend CString operator+(const CString& a, char b) { return CString(a.s_ + b); }
    friend CString operator+(char a, const CString& b) { return CString(std::string(1, a) + b.s_); }

    int Compare(const char* s) const { return strcmp(s_.c_str(), s ? s : ""); }
    // Follows the user's locale, as Collate does, whereas Compare goes by byte value and puts "B"
    // (66) before "a" (97).
    int CompareNoCase(const char* s) const { return lstrcmpiA(s_.c_str(), s ? s : ""); }
    int Collate(const char* s) const { return lstrcmpA(s_.c_str(), s ? s : ""); }
    friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
    // Stops at the first NUL, unlike the comparison of two CStrings: CString("a\0b", 3) equals "a"
    // but not CString("a").
    friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
    friend bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return a.s_ != b.s_; }
    friend bool operator!=(const CString& a, const char* b) { return a.Compare(b) != 0; }
    friend bool operator!=(const char* a, const CString& b) { return b.Compare(a) != 0; }
    friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }
    friend bool operator>(const CString& a, const CString& b) { return a.s_ > b.s_; }

    CString Left(int n) const;
    CString Right(int n) const;
    CString Mid(int first) const;
    CString Mid(int first, int n) const;
    CString SpanIncluding(const char* set) const;
    CString SpanExcluding(const char* set) const;

    // Positions are 0-based; -1 when not found.
    int Find(char c, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char c) const;
    int FindOneOf(const char* set) const;

    CString& Trim() { TrimRight(); return TrimLeft(); }
    CString& TrimLeft();
    CString& TrimLeft(char c);
    CString& TrimLeft(const char* set);
    CString& TrimRight();
    CString& TrimRight(char c);
    CString& TrimRight(const char* set);
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    int Insert(int index, const char* s);
    int Insert(int index, char c);
    int Delete(int index, int count = 1);
    int Replace(const char* oldText, const char* newText);
    int Replace(char oldChar, char newChar);
    int Remove(char c);

    // Variable arguments get no implicit conversion, so pass GetString() for a %s, not the CString
    // itself.
    void Format(const char* fmt, ...);
    void FormatV(const char* fmt, va_list args);
    void Format(UINT formatId, ...);
    // Text of a string resource of the module's resource handle; FALSE when there is none.
    BOOL LoadString(UINT id);

private:
    // Owns its bytes, so the implicit copy operations of CString make independent copies.
    std::string s_;
};

// %1 ... %9 in `format` replaced by the texts given.
void AfxFormatStrings(CString& out, const char* format, const char* const* args, int count);
void AfxFormatString1(CString& out, UINT formatId, const char* arg1);
void AfxFormatString2(CString& out, UINT formatId, const char* arg1, const char* arg2);
