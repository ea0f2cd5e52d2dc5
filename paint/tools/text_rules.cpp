// Size texts, settings ranges and the line editor of the text tool.
#include "text_rules.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace text {

// Converts sizes between text and twips, brings settings into range and edits one line held as a
// string with a caret index. No state is kept between calls. Both editing functions first pull the
// caret into 0..length, so a stale caret cannot index outside the line, and store the resulting
// position at the end.
void FormatSize(long twips, char* out, size_t outSize)
{
    if (!out || outSize == 0)
        return;
    if (twips < 0) {
        out[0] = 0;
        return;
    }
    // Rounds to the nearest half point: 194 twips gives 19 and prints 9.5, while 195 gives 20 and
    // prints 10.
    const long halfPoints = (twips + 5) / 10;
    if (halfPoints % 2 == 0)
        std::snprintf(out, outSize, "%ld", (twips + 5) / 20);
    else
        std::snprintf(out, outSize, "%.1f", double(halfPoints) * 0.5);
}

int ParseSize(const char* text)
{
    if (!text)
        return -1;
    while (*text == ' ' || *text == '\t')
        ++text;
    if (!*text)
        return -1;
    char* end = nullptr;
    const double points = std::strtod(text, &end);
    if (end == text || !std::isfinite(points))
        return -2;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end)
        return -2;
    if (points < 0)
        return 0;
    // 10.5 points become 210 twips. Huge finite input is capped before the cast, because
    // converting a double beyond the range of int is undefined.
    const double twips = points * kTwipsPerPoint;
    return twips >= double(INT_MAX) ? INT_MAX : int(twips);
}

namespace {
int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
}  // namespace

void ClampSettings(Settings* s)
{
    s->size = Clamp(s->size, 1, kMaxTwips / kTwipsPerPoint);
    s->italic = s->italic ? 1 : 0;
    s->bold = s->bold ? 1 : 0;
    s->underlined = s->underlined ? 1 : 0;
    s->shiftX = ClampShift(s->shiftX);
    s->shiftY = ClampShift(s->shiftY);
    s->smooth = Clamp(s->smooth, 0, 99);
}

void InsertChar(std::string* line, int* caret, unsigned char ch)
{
    const int n = int(line->size());
    int p = Clamp(*caret, 0, n);
    if (ch == 8) {
        if (p > 0) {
            line->erase(size_t(p - 1), 1);
            --p;
        }
    } else if (ch >= 32 && ch != 127) {
        line->insert(size_t(p), 1, char(ch));
        ++p;
    }
    *caret = p;
}

std::string FirstLine(const char* text)
{
    std::string s = text ? text : "";
    // For "ab", CR, LF, "cd" this cut leaves "ab" and the CR, which the second cut removes.
    const size_t lf = s.find('\n');
    if (lf != std::string::npos)
        s.erase(lf);
    const size_t cr = s.find('\r');
    if (cr != std::string::npos)
        s.erase(cr);
    return s;
}

EditResult EditKey(std::string* line, int* caret, unsigned key, bool shift, bool ctrl, const char* clipboard)
{
    const int n = int(line->size());
    int p = Clamp(*caret, 0, n);
    EditResult result = EditResult::none;
    switch (key) {
    case kKeyHome: p = 0; break;
    case kKeyEnd: p = n; break;
    case kKeyLeft:
        if (p > 0)
            --p;
        break;
    case kKeyRight:
        if (p < n)
            ++p;
        break;
    case kKeyInsert:
        // Shift wins when Ctrl is held too. The caret index is not advanced, so it ends up in
        // front of the inserted text.
        if (shift) {
            if (clipboard)
                line->insert(size_t(p), FirstLine(clipboard));
        } else if (ctrl && n > 0) {
            result = EditResult::copy;
        }
        break;
    case kKeyDelete:
        if (p < n)
            line->erase(size_t(p), 1);
        break;
    default: break;
    }
    *caret = p;
    return result;
}

}  // namespace text
