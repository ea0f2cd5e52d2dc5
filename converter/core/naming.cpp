// Names in a conversion run (see naming.h).
#include "naming.h"

#include <cstring>

namespace quillet {

// Reads pairs of zero-terminated strings, a description and then a pattern. It stops after `pairs`
// of them, at an empty description or where the data runs out, and a pair cut short is dropped.
std::vector<TargetFormat> ParseFormatList(const char* buffer, size_t size, int pairs)
{
    std::vector<TargetFormat> list;
    if (!buffer)
        return list;
    size_t at = 0;
    // The next string of the buffer; false at its end or at an unterminated string.
    auto next = [&](std::string& out) {
        if (at >= size)
            return false;
        const void* end = memchr(buffer + at, '\0', size - at);
        if (!end)
            return false;
        size_t n = static_cast<const char*>(end) - (buffer + at);
        out.assign(buffer + at, n);
        at += n + 1;
        return true;
    };
    for (int i = 0; i < pairs; ++i) {
        TargetFormat f;
        std::string pattern;
        if (!next(f.description) || f.description.empty() || !next(pattern))
            break;
        size_t star = pattern.find('*');
        // Four characters are a dot and three letters: "*.bmp;*.dib" gives ".bmp", and "*.jpeg"
        // gives ".jpe".
        f.extension = star == std::string::npos ? pattern.substr(0, 4) : pattern.substr(star + 1, 4);
        list.push_back(f);
    }
    return list;
}

std::string WithBackslash(const std::string& folder)
{
    if (folder.empty() || folder.back() != '\\')
        return folder + '\\';
    return folder;
}

std::string OutputPath(const std::string& folder, const std::string& source, const std::string& extension)
{
    // The colon counts as a separator, so "C:pic.bmp" yields "pic.bmp".
    size_t slash = source.find_last_of("\\/:");
    std::string name = slash == std::string::npos ? source : source.substr(slash + 1);
    // Searched in the bare name, so dots in folder names do not matter. Only the last one counts:
    // "a.b.tif" with ".PNG" becomes "a.b.PNG".
    size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    // Joined without a separator, so `folder` must already end in a backslash.
    return folder + name + extension;
}

bool SameExtension(const std::string& a, const char* b)
{
    size_t n = strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        // Folds ASCII letters only, so the result does not depend on the locale.
        if (x >= 'a' && x <= 'z')
            x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = char(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

}  // namespace quillet
