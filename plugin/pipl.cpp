// PiPL and _8BFM/PiMI parsing.
#include "pipl.h"

#include <cstring>

namespace pi {
namespace {

uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t U16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
// A four-character code as a module stores it: a little-endian 32-bit value.
constexpr uint32_t Code(const char (&s)[5])
{
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}
// Text up to the first NUL, within `size` bytes and at most `limit` characters.
std::string Text(const uint8_t* p, size_t size, size_t limit)
{
    size_t n = 0;
    while (n < size && n < limit && p[n])
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

}  // namespace

PiplOutcome ParsePipl(const uint8_t* data, size_t size, FilterDescription* out, std::string* aboutEntry,
                      EntryKeys entries)
{
    if (!data || size < 2)
        return PiplOutcome::Damaged;
    if (U16(data) != 1)
        return PiplOutcome::Ignored;
    if (size < 10)
        return PiplOutcome::Damaged;
    if (U32(data + 2) != 0)
        return PiplOutcome::EndModule;
    const uint32_t count = U32(data + 6);
    *out = FilterDescription();
    // Entry names of this resource: the last one of the key this build runs, and the
    // first one met (the module's About entry when it is the module's first).
    std::string entry32, entry64, first32, first64;
    // A property running past the resource ends it: what was read before counts when it
    // names a filter and its entry, else the resource describes nothing.
    bool damaged = false;
    size_t at = 10;
    for (uint32_t i = 0; i < count; ++i) {
        if (size - at < 16) {
            damaged = true;
            break;
        }
        const uint32_t vendor = U32(data + at), key = U32(data + at + 4), length = U32(data + at + 12);
        const uint8_t* p = data + at + 16;
        if (length > size - at - 16) {
            damaged = true;
            break;
        }
        // The length leaves out the padding of the data to 4 bytes; the last property may
        // end the resource without it.
        const size_t padded = (size_t(length) + 3) & ~size_t(3);
        at = padded > size - at - 16 ? size : at + 16 + padded;
        if (vendor != Code("8BIM"))
            continue;
        const size_t n = length < 260 ? length : 260;
        if (key == Code("kind")) {
            char kind[4] = {};
            for (size_t k = 0; k < 4 && k < n; ++k)
                kind[k] = char(p[k] >= 'a' && p[k] <= 'z' ? p[k] - 32 : p[k]);
            if (n < 4 || memcmp(kind, "MFB8", 4) != 0)
                return PiplOutcome::EndModule;
        } else if (key == Code("name")) {
            out->name = n > 1 ? Text(p + 1, n - 1, 127) : std::string();
        } else if (key == Code("catg")) {
            out->category = n > 1 ? Text(p + 1, n - 1, 127) : std::string();
        } else if (key == Code("mode")) {
            if (n >= 2)
                out->modes = U16(p);
        } else if (key == Code("wx86")) {
            entry32 = Text(p, n, 259);
            if (first32.empty())
                first32 = entry32;
        } else if (key == Code("8664") && entries == EntryKeys::Also8664) {
            entry64 = Text(p, n, 259);
            if (first64.empty())
                first64 = entry64;
        } else if (key == Code("fici")) {
            if (n >= 28)
                for (int k = 0; k < 7; ++k)
                    out->caseInfo[k] = U32(p + 4 * k);
        }
    }
    // A 64-bit module names its entry under '8664'; 'wx86' is the 32-bit one.
    const bool native = !entry64.empty();
    out->entry = native ? entry64 : entry32;
    const std::string& first = native ? first64 : first32;
    if (damaged && (out->name.empty() || out->entry.empty()))
        return PiplOutcome::Damaged;
    if (aboutEntry->empty())
        *aboutEntry = first;
    return damaged ? PiplOutcome::DamagedFilter : PiplOutcome::Filter;
}

bool ParseOld8bfm(const uint8_t* data, size_t size, std::string* name)
{
    if (!data || size < 2 || U16(data) != 3)
        return false;
    *name = Text(data + 2, size - 2, 255);
    return true;
}

PimiOutcome ParsePimi(const uint8_t* data, size_t size, uint32_t hostSig, std::string* category, uint16_t* modes)
{
    if (!data || size < 2)
        return PimiOutcome::Damaged;
    if (U16(data) != 3)
        return PimiOutcome::EndModule;
    size_t end = 2;
    while (end < size && data[end])
        ++end;
    if (end >= size || size - end - 1 < 16)
        return PimiOutcome::Damaged;
    *category = Text(data + 2, end - 2, 127);
    const uint8_t* f = data + end + 1;
    const uint16_t a = U16(f), b = U16(f + 2), d = U16(f + 6), e = U16(f + 8);
    const uint32_t host = U32(f + 12);
    if (a != 4 || b != 0 || d != 16 || e > 1)
        return PimiOutcome::Skip;
    if (host != Code("    ") && host != hostSig)
        return PimiOutcome::Skip;
    *modes = U16(f + 10);
    return PimiOutcome::Usable;
}

}  // namespace pi
