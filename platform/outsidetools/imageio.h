// Between images of the image library and unpacked planes.
#pragma once

#include "plane.h"

#include <qdwa.h>

namespace qdnamed {

// The image's pixels: indices (kinds 1, 2, 4) with its palette, grey levels (kind 8) or
// blue-green-red (kind 16). Throws WAError when a row cannot be read.
Plane PlaneFromImage(WA* image);
// A new image of the kind (one reference, the caller's) with the plane's pixels and palette
// and the resolution given; throws on failure.
WA* ImageFromPlane(const Plane& plane, int kind, DWORD dpi);

}  // namespace qdnamed
