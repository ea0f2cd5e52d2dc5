// Rotation of a plane by an angle in hundredths of a degree (counter-clockwise as the
// picture is seen), into the bounding size of the turned picture; the corners take a
// background value. Paletted and 1-bit planes are sampled at the nearest pixel, grey and
// colour planes bilinearly.
#pragma once

#include "plane.h"

namespace qdnamed {

void RotatedSize(int width, int height, int hundredths, int& outWidth, int& outHeight);
// `background`: one byte (index or grey) or blue, green, red.
Plane Rotate(const Plane& src, int hundredths, bool interpolate, const uint8_t* background);

}  // namespace qdnamed
