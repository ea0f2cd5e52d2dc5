// The decisions of the hook library without windows: hot-key matching, which key and mouse
// messages count, the rubber band's size label, and the 16-bit halves the picked area
// travels in. The hook procedures and the capture program both use these.
#pragma once

#include <cstdint>
#include <string>

namespace hestra {

// Modifier keys as the key-state query reports them.
struct Modifiers {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
};

// The hot key of the keyboard record: required modifiers and F1 + keyIndex.
struct HotKey {
    bool alt = false;
    bool shift = false;
    bool ctrl = false;
    int keyIndex = 0;
};

// The virtual key of F1 + index.
constexpr unsigned kVkF1 = 0x70;

// A modifier that is not required is not looked at, so extra modifiers still match.
bool HotKeyMatches(const HotKey& key, const Modifiers& down, unsigned virtualKey);
// The keyboard hook of the 9x family counts key-down transitions only (bit 31 of the
// keystroke flags clear); the low-level hook counts every message but the two key-ups.
bool KeystrokeIsDown(uint32_t keystrokeFlags);
bool LowLevelMessageCounts(unsigned message);

enum class MouseEvent { ButtonDown, ButtonUp, Move, Other };
// Client and non-client left button and move messages.
MouseEvent ClassifyMouse(unsigned message);

// A rectangle as drawn or as shown.
struct Band {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const Band& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const Band& o) const { return !(*this == o); }
};

// The band the size label describes: put in order, and a pair that was reversed moves one
// pixel up or left, (bottom - 1, top - 1) and (right - 1, left - 1).
Band LabelBand(const Band& drawn);
// "WxH" of the label band.
std::string LabelText(const Band& labelBand);
// Top-left of a label of the given size centred in the label band (integer halves).
void LabelOrigin(const Band& labelBand, int textWidth, int textHeight, int* x, int* y);

// Two coordinates in one 32-bit message parameter: `low` in bits 0-15, `high` in 16-31.
uint32_t PackPair(int low, int high);
// The halves read back as signed numbers, so that a screen left of or above the primary
// one gives its negative coordinates.
int LowHalf(uint32_t packed);
int HighHalf(uint32_t packed);

}  // namespace hestra
