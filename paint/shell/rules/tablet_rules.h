// The tablet pen's arithmetic: a packet's normal pressure as 0..255 from the ranges read
// for its cursor, and whether a cursor is the pen's eraser end.
#pragma once

#include <cstdint>

namespace tablet {

struct PressureRange {
    int tipButton = 255;   // logical number of the button that produces pressure; 255 none
    int normalMin = 0;     // the device's normal-pressure axis minimum
    int normalSpan = 0;    // axis maximum - minimum
    int pressMark = 0;     // the tip button's press mark
    int pressedSpan = 0;   // axis maximum - press mark
};

// With the tip button held the pressure is scaled from the press mark, otherwise from the
// axis minimum, to 255 at the axis maximum; below the start it is 0. An empty span (a
// device that reports no range) answers full pressure, 255.
int PressureFromValues(const PressureRange& range, uint32_t buttons, int pressure);

// A cursor whose name contains "ERASE" in any case.
bool IsEraserCursorName(const char* name);

}  // namespace tablet
