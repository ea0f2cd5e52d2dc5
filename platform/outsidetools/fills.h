// The fill tools' colours: solid and textured colour fills, rainbows and two-colour
// gradients over a rectangle, one row at a time.
#pragma once

#include "plane.h"

namespace qdnamed {

enum class FillKind { Colour, Rainbow, Gradient };

struct FillSpec {
    FillKind kind = FillKind::Colour;
    int mode = 0;            // colour: 0 solid, 1 fluctuated, 3 eroded, 5 fractal; others: 0 vertical, 1 horizontal, 2 radial
    Colour a{}, b{};         // colour fill: a; gradient: a to b
    int depth = 0;           // colour fill: strength of the texture, 0..100
    int size = 1;            // colour fill: texture grain in pixels
    int span = 180;          // rainbow: hue span, 0..180 (180 is the whole circle)
    int left = 0, bottom = 0, width = 1, height = 1;  // the area, rows counted from the bottom
};

// Whether a fill description's values are ones the tools accept.
bool ValidFill(const FillSpec& s);
// Colours of columns x0 .. x0 + count - 1 of row y.
void FillRow(const FillSpec& s, int y, int x0, int count, Colour* out);

}  // namespace qdnamed
