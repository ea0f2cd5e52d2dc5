// Geometry of the picker controls: the dial's circle and needle, the angles of the dial,
// and the rotated bitmap of the brush picker. Window-free, so it is tested on its own.
#pragma once

#include <cstdint>

namespace qdf {

constexpr double kDegToRad = 0.01745327777777778;  // 3.14159 / 180
constexpr double kRadToDeg = 57.29582790879778;    // 180 / 3.14159

struct IntPoint {
    int x, y;
};

// The dial in a client area: the circle inscribed in the largest square at the top-left
// (side `side`), and the needle: red triangle (base1, base2, redTip) pointing at the angle,
// blue one (base1, base2, blueTip) opposite. Angles in degrees, 0 right, 90 down.
struct Dial {
    int side;
    IntPoint base1, base2, redTip, blueTip;
};
Dial DialOf(int clientW, int clientH, int angleDegrees);

// The angle a dial reports: stored angle + 90 modulo 360, non-negative (0 up, clockwise).
int PublicAngle(int stored);
// The angle of the pointer at (dx, dy) from the centre in whole degrees (truncated); 0 at
// the centre itself.
int PointerAngle(int dx, int dy);

// The brush picker's picture: an s x s target of `bitCount` bits per pixel (rows `dstStride`
// apart, filled with 255 beforehand) takes the first byte of the source pixel that each
// target pixel maps to when the W x H source (rows `srcStride` apart) turns by `angle`.
void RotateIntoSquare(const uint8_t* src, int W, int H, int srcStride, int bitCount, uint8_t* dst, int s,
                      int dstStride, int angleDegrees);

}  // namespace qdf
