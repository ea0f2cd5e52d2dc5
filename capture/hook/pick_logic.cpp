/*
 * Turns raw hook values into decisions and keeps no state between calls. The label functions build
 * on one another: LabelBand puts a drawn band in order first, because LabelText and LabelOrigin
 * subtract edges unchecked and would give negative sizes for a reversed band. PackPair and the two
 * half readers form a round trip for values that fit in 16 signed bits.
 */
#include "pick_logic.h"

#include <cstdio>

namespace hestra {

bool HotKeyMatches(const HotKey& key, const Modifiers& down, unsigned virtualKey)
{
    if (key.ctrl && !down.ctrl)
        return false;
    if (key.shift && !down.shift)
        return false;
    if (key.alt && !down.alt)
        return false;
    return virtualKey == kVkF1 + unsigned(key.keyIndex);
}

bool KeystrokeIsDown(uint32_t keystrokeFlags) { return (keystrokeFlags & 0x80000000u) == 0; }

bool LowLevelMessageCounts(unsigned message)
{
    return message != 0x0101 /* WM_KEYUP */ && message != 0x0105 /* WM_SYSKEYUP */;
}

MouseEvent ClassifyMouse(unsigned message)
{
    switch (message) {
    case 0x0201:  // WM_LBUTTONDOWN
    case 0x00A1:  // WM_NCLBUTTONDOWN
        return MouseEvent::ButtonDown;
    case 0x0202:  // WM_LBUTTONUP
    case 0x00A2:  // WM_NCLBUTTONUP
        return MouseEvent::ButtonUp;
    case 0x0200:  // WM_MOUSEMOVE
    case 0x00A0:  // WM_NCMOUSEMOVE
        return MouseEvent::Move;
    default:
        return MouseEvent::Other;
    }
}

Band LabelBand(const Band& drawn)
{
    Band b = drawn;
    // The new edges are read from `drawn` because b.top is overwritten first. Top 50 and bottom 20
    // become 19 and 49, so the height stays 30.
    if (b.top > b.bottom) {
        b.top = drawn.bottom - 1;
        b.bottom = drawn.top - 1;
    }
    if (b.left > b.right) {
        b.left = drawn.right - 1;
        b.right = drawn.left - 1;
    }
    return b;
}

std::string LabelText(const Band& b)
{
    char text[32];
    std::snprintf(text, sizeof text, "%dx%d", b.right - b.left, b.bottom - b.top);
    return text;
}

void LabelOrigin(const Band& b, int textWidth, int textHeight, int* x, int* y)
{
    *x = b.left + (b.right - b.left - textWidth) / 2;
    *y = b.top + (b.bottom - b.top - textHeight) / 2;
}

// Without the mask a negative `low` would fill the upper half too.
uint32_t PackPair(int low, int high) { return (uint32_t(low) & 0xFFFFu) | ((uint32_t(high) & 0xFFFFu) << 16); }
int LowHalf(uint32_t packed) { return int(int16_t(uint16_t(packed & 0xFFFFu))); }
int HighHalf(uint32_t packed) { return int(int16_t(uint16_t(packed >> 16))); }

}  // namespace hestra
