// CString operations, string resources and %1 substitution.
#include "framework.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

// Implements the text class over a std::string, s_, together with string resources and the filling
// in of %1 to %9. Left, Right, Mid and Insert cut positions to the text instead of rejecting them,
// and the searches return -1 when nothing is found. Whoever writes through a buffer must call
// ReleaseBuffer before using the text again, so that the stored length fits the contents. The
// functions that take a resource id go through LoadString, which leaves an empty text on failure.
char* CString::GetBuffer(int minLength)
{
    if (minLength > int(s_.size()))
        s_.resize(size_t(minLength));
    return &s_[0];
}

char* CString::GetBufferSetLength(int length)
{
    s_.resize(size_t(length > 0 ? length : 0));
    return &s_[0];
}

void CString::ReleaseBuffer(int newLength)
{
    // A negative length means "up to the terminator": a buffer of 6 holding "Hello" and a zero
    // shrinks to 5. The bound keeps the full size if no zero is found.
    if (newLength < 0)
        newLength = int(strnlen(s_.c_str(), s_.size()));
    s_.resize(size_t(newLength));
}

static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A negative n gives an empty string, and an n beyond the length gives the whole text.
CString CString::Left(int n) const { return CString(s_.substr(0, size_t(Clamp(n, 0, GetLength())))); }
CString CString::Right(int n) const
{
    n = Clamp(n, 0, GetLength());
    return CString(s_.substr(s_.size() - size_t(n)));
}
CString CString::Mid(int first) const { return Mid(first, GetLength()); }
CString CString::Mid(int first, int n) const
{
    // first is limited before n, whose limit depends on it. For "abcde", Mid(3, 10) becomes 3 and
    // 2, giving "de"; Mid(9, 1) becomes 5 and 0, giving an empty string.
    first = Clamp(first, 0, GetLength());
    n = Clamp(n, 0, GetLength() - first);
    return CString(s_.substr(size_t(first), size_t(n)));
}
CString CString::SpanIncluding(const char* set) const { return Left(int(strspn(s_.c_str(), set))); }
CString CString::SpanExcluding(const char* set) const { return Left(int(strcspn(s_.c_str(), set))); }

int CString::Find(char c, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    size_t p = s_.find(c, size_t(start));
    return p == std::string::npos ? -1 : int(p);
}
int CString::Find(const char* sub, int start) const
{
    // Unlike the search for a character, start may equal the length, where an empty sub still
    // matches: Find("", 3) in "abc" gives 3.
    if (start < 0 || start > GetLength() || !sub)
        return -1;
    size_t p = s_.find(sub, size_t(start));
    return p == std::string::npos ? -1 : int(p);
}
int CString::ReverseFind(char c) const
{
    size_t p = s_.rfind(c);
    return p == std::string::npos ? -1 : int(p);
}
int CString::FindOneOf(const char* set) const
{
    size_t p = s_.find_first_of(set);
    return p == std::string::npos ? -1 : int(p);
}

// The range from tab to carriage return also takes in line feed, vertical tab and form feed. The
// locale plays no part.
static bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < s_.size() && IsSpace(s_[i]))
        ++i;
    s_.erase(0, i);
    return *this;
}
CString& CString::TrimLeft(char c) { char set[2] = {c, 0}; return TrimLeft(set); }
// When the text consists only of characters from set, the search gives npos and the whole text is
// erased.
CString& CString::TrimLeft(const char* set) { s_.erase(0, s_.find_first_not_of(set) == std::string::npos ? s_.size() : s_.find_first_not_of(set)); return *this; }
CString& CString::TrimRight()
{
    while (!s_.empty() && IsSpace(s_.back()))
        s_.pop_back();
    return *this;
}
CString& CString::TrimRight(char c) { char set[2] = {c, 0}; return TrimRight(set); }
CString& CString::TrimRight(const char* set)
{
    size_t p = s_.find_last_not_of(set);
    // Keeps everything through p: "ab--" trimmed of "-" has p = 1 and is cut from position 2. With
    // no character to keep, it is cut from 0.
    s_.erase(p == std::string::npos ? 0 : p + 1);
    return *this;
}
CString& CString::MakeUpper() { if (!s_.empty()) CharUpperBuffA(&s_[0], DWORD(s_.size())); return *this; }
CString& CString::MakeLower() { if (!s_.empty()) CharLowerBuffA(&s_[0], DWORD(s_.size())); return *this; }
CString& CString::MakeReverse() { std::reverse(s_.begin(), s_.end()); return *this; }

int CString::Insert(int index, const char* s)
{
    s_.insert(size_t(Clamp(index, 0, GetLength())), s ? s : "");
    return GetLength();
}
int CString::Insert(int index, char c)
{
    s_.insert(size_t(Clamp(index, 0, GetLength())), 1, c);
    return GetLength();
}
int CString::Delete(int index, int count)
{
    // An index outside the text or a count below 1 changes nothing; a count past the end is cut to
    // what is left.
    if (index >= 0 && index < GetLength() && count > 0)
        s_.erase(size_t(index), size_t(std::min(count, GetLength() - index)));
    return GetLength();
}
int CString::Replace(const char* oldText, const char* newText)
{
    if (!oldText || !*oldText)
        return 0;
    std::string with = newText ? newText : "";
    size_t n = strlen(oldText), pos = 0;
    int count = 0;
    while ((pos = s_.find(oldText, pos)) != std::string::npos) {
        s_.replace(pos, n, with);
        // Continues behind the inserted text, so replacing "a" by "aa" ends instead of finding its
        // own result again.
        pos += with.size();
        ++count;
    }
    return count;
}
int CString::Replace(char oldChar, char newChar)
{
    int count = 0;
    for (char& c : s_)
        if (c == oldChar) { c = newChar; ++count; }
    return count;
}
int CString::Remove(char c)
{
    size_t before = s_.size();
    s_.erase(std::remove(s_.begin(), s_.end(), c), s_.end());
    return int(before - s_.size());
}

void CString::FormatV(const char* fmt, va_list args)
{
    // The arguments are read twice, first to measure and then to write, and a va_list cannot be
    // reused after vsnprintf, so the first pass gets a copy.
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n < 0) {
        s_.clear();
        return;
    }
    // One extra place takes the terminator and is cut off afterwards. s_ stays untouched until the
    // swap, so an argument may point into this very string.
    std::string out(size_t(n) + 1, '\0');
    vsnprintf(&out[0], out.size(), fmt, args);
    out.resize(size_t(n));
    s_.swap(out);
}
void CString::Format(const char* fmt, ...)
{
    va_list a;
    va_start(a, fmt);
    FormatV(fmt, a);
    va_end(a);
}
void CString::Format(UINT formatId, ...)
{
    CString fmt;
    fmt.LoadString(formatId);
    va_list a;
    va_start(a, formatId);
    FormatV(fmt, a);
    va_end(a);
}

BOOL CString::LoadString(UINT id)
{
    // A string resource is stored counted in blocks of 16; read the length first so long
    // strings are never cut.
    HINSTANCE inst = AfxGetResourceHandle();
    // Block names start at 1: id 100 lies in block (100 >> 4) + 1 = 7, at place 100 & 15 = 4.
    HRSRC res = FindResourceA(inst, MAKEINTRESOURCEA((id >> 4) + 1), MAKEINTRESOURCEA(6));
    if (!res) {
        s_.clear();
        return FALSE;
    }
    const WCHAR* p = static_cast<const WCHAR*>(LockResource(LoadResource(inst, res)));
    if (!p) {
        s_.clear();
        return FALSE;
    }
    // Each string is a length word followed by that many characters without a zero. Skipping one
    // of length 3 moves p by 4, an empty one by 1.
    for (UINT i = 0; i < (id & 15); ++i)
        p += 1 + *p;
    int len = *p;
    // An unused place in a block has length 0, so an empty string counts as not found.
    if (len == 0) {
        s_.clear();
        return FALSE;
    }
    // Asks for the size first, since in a multibyte code page the byte count can exceed len.
    int bytes = WideCharToMultiByte(CP_ACP, 0, p + 1, len, nullptr, 0, nullptr, nullptr);
    s_.assign(size_t(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, p + 1, len, &s_[0], bytes, nullptr, nullptr);
    return TRUE;
}

void AfxFormatStrings(CString& out, const char* format, const char* const* args, int count)
{
    std::string r;
    // One pass into a separate string: a "%2" inside an inserted argument is not replaced again,
    // and an argument may point into out. A null format gives an empty text.
    for (const char* p = format; p && *p; ++p) {
        if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
            int i = p[1] - '1';
            // A placeholder without an argument disappears: with count 2, "%3" adds nothing. A "%"
            // not followed by 1 to 9 is copied as it is.
            if (i < count && args[i])
                r += args[i];
            ++p;
        } else {
            r += *p;
        }
    }
    out = CString(r);
}

void AfxFormatString1(CString& out, UINT formatId, const char* arg1)
{
    CString fmt;
    fmt.LoadString(formatId);
    AfxFormatStrings(out, fmt, &arg1, 1);
}

void AfxFormatString2(CString& out, UINT formatId, const char* arg1, const char* arg2)
{
    CString fmt;
    fmt.LoadString(formatId);
    const char* args[2] = {arg1, arg2};
    AfxFormatStrings(out, fmt, args, 2);
}
