// Tool request parameters: the value/format walk and the conversions of each value.
#include "toolparams.h"

#include <stdlib.h>
#include <string.h>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// The terminating 0 counts as a delimiter, so a scan for the next delimiter also stops at the end
// of the string.
bool IsDelimiter(char c) { return c == 0 || c == ' ' || c == '\t' || c == ','; }
bool IsOpening(char c) { return c == '(' || c == '[' || c == '{'; }
bool IsClosing(char c) { return c == ')' || c == ']' || c == '}'; }

// Copies [begin, end) into a 32-byte buffer; false when it does not fit.
bool CopyBounded(const char* begin, const char* end, char* out)
{
    size_t n = size_t(end - begin);
    // The terminator takes the last byte, so 31 characters is the longest text that fits; on
    // failure out is left as it was.
    if (n >= size_t(kToolValueSize))
        return false;
    memcpy(out, begin, n);
    out[n] = 0;
    return true;
}

// Reads `count` comma-separated integers; false when the list ends before.
bool ReadIntegers(const char* text, int count, int* out)
{
    const char* p = text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            // Blanks before a comma are skipped here, those after it by strtol, so "10 , 20" reads
            // as two numbers.
            while (IsBlank(*p))
                ++p;
            if (*p != ',')
                return false;
            ++p;
        }
        char* end = nullptr;
        long v = strtol(p, &end, 10);
        // strtol leaves end at its start when it finds no number, which makes an empty item as in
        // "1,,2" fail.
        if (end == p)
            return false;
        out[i] = int(v);
        p = end;
    }
    return true;
}

}  // namespace

ToolParamStep NextToolParameter(const char** text, const char** format, char* value, char* conversion)
{
    const char* t = *text;
    const char* f = *format;
    if (!t || !f || !*t || !*f)
        return TOOLPARAM_END;

    // Whatever stands before the percent sign is passed over, including the comma or blank at
    // which the previous conversion stopped.
    f = strchr(f, '%');
    if (!f) {
        *format = *format + strlen(*format);
        return TOOLPARAM_END;
    }
    const char* fEnd = f;
    while (!IsDelimiter(*fEnd))
        ++fEnd;

    while (IsBlank(*t))
        ++t;
    // The text is used up: only its cursor moves, and the format stays at the conversion that got
    // no value.
    if (!*t) {
        *text = t;
        return TOOLPARAM_END;
    }
    const char* vBegin = t;
    const char* vEnd;
    if (IsOpening(*t)) {
        // Depth counts brackets of all three kinds together, so "(1,[2,3])" gives "1,[2,3]". A
        // bracket that is never closed takes the rest of the text.
        int depth = 1;
        vBegin = ++t;
        while (*t) {
            if (IsOpening(*t))
                ++depth;
            else if (IsClosing(*t) && --depth == 0)
                break;
            ++t;
        }
        vEnd = t;
        if (*t)
            ++t;   // the closing bracket
    } else {
        while (!IsDelimiter(*t))
            ++t;
        vEnd = t;
    }
    // A blank ends a value but only a comma starts the next one: "12 px, 5" gives 12 and then 5.
    while (*t && *t != ',')
        ++t;
    if (*t == ',')
        ++t;

    *text = t;
    *format = fEnd;
    // Both cursors have moved by now, so after an oversized item the next call continues behind
    // it.
    if (!CopyBounded(vBegin, vEnd, value) || !CopyBounded(f, fEnd, conversion))
        return TOOLPARAM_TOO_LONG;
    return TOOLPARAM_VALUE;
}

int ParseToolParameters(char** text, char** format, char* value, char* conversion)
{
    // A char** does not convert to const char**, so the step works on const copies that are
    // written back afterwards.
    const char* t = *text;
    const char* f = *format;
    ToolParamStep step = NextToolParameter(&t, &f, value, conversion);
    *text = const_cast<char*>(t);
    *format = const_cast<char*>(f);
    return step == TOOLPARAM_VALUE;
}

int ConvertToolParameter(const char* value, const char* conversion, void* out)
{
    if (!value || !conversion || !out)
        return 0;
    if (!strcmp(conversion, "%d")) {
        // atoi gives 0 for a text without a number, and that still counts as converted.
        int v = atoi(value);
        memcpy(out, &v, sizeof v);
        return 1;
    }
    if (!strcmp(conversion, "%s")) {
        // A longer text is cut to 127 characters, which leaves room for the terminator in the
        // 128-byte result.
        size_t n = strnlen(value, kToolConvertedSize - 1);
        memcpy(out, value, n);
        static_cast<char*>(out)[n] = 0;
        return 1;
    }
    int numbers[4];
    if (!strcmp(conversion, "%c")) {
        if (!ReadIntegers(value, 3, numbers))
            return 0;
        // The first number goes into the low byte, as in a COLORREF: "255,128,0" gives 0x000080FF.
        // Larger numbers keep only their low 8 bits.
        unsigned colour = unsigned(numbers[0] & 0xFF) | (unsigned(numbers[1] & 0xFF) << 8) |
                          (unsigned(numbers[2] & 0xFF) << 16);
        memcpy(out, &colour, sizeof colour);
        return 1;
    }
    // A count of 0 stands for an unknown conversion and ends in the same failure as a short list.
    int count = !strcmp(conversion, "%p") ? 2 : !strcmp(conversion, "%r") ? 4 : 0;
    if (!count || !ReadIntegers(value, count, numbers))
        return 0;
    memcpy(out, numbers, sizeof(int) * size_t(count));
    return 1;
}

int SetToolRequestField(char* buffer, int size, const char* text)
{
    if (!buffer || size < 1)
        return 0;
    // A null text is stored as an empty one and succeeds if the buffer has at least one byte.
    size_t n = text ? strlen(text) : 0;
    if (n >= size_t(size)) {
        buffer[0] = 0;
        return 0;
    }
    memcpy(buffer, text ? text : "", n + 1);
    return 1;
}
