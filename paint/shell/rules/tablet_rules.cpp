/*
 * Scales pen pressure in integers from a starting point chosen by the tip button's state, and
 * recognises the eraser by cursor name alone; nothing is kept between calls.
 */
#include "tablet_rules.h"

#include <cctype>
#include <cstring>

namespace tablet {

int PressureFromValues(const PressureRange& range, uint32_t buttons, int pressure)
{
    // The range test stands before the shift, because shifting a 32-bit value by 32 or more is
    // undefined; the 255 for no button fails it.
    const bool tipHeld = range.tipButton >= 0 && range.tipButton < 32 && (buttons >> range.tipButton & 1u);
    const int from = tipHeld ? range.pressMark : range.normalMin;
    const int span = tipHeld ? range.pressedSpan : range.normalSpan;
    if (span == 0)
        return 255;
    // Pressure 600 from 100 over a span of 1000 gives 127.
    const long long p = (static_cast<long long>(pressure) - from) * 255 / span;
    return p < 0 ? 0 : int(p);
}

bool IsEraserCursorName(const char* name)
{
    if (!name)
        return false;
    char upper[257];
    size_t n = 0;
    for (; name[n] && n < 256; ++n)
        upper[n] = char(std::toupper(static_cast<unsigned char>(name[n])));
    upper[n] = '\0';
    return std::strstr(upper, "ERASE") != nullptr;
}

}  // namespace tablet
