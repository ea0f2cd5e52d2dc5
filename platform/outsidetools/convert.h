// Colour-depth conversion of planes, reduced and dithered through QDDTH32 where the
// target is paletted.
#pragma once

#include "plane.h"

namespace qdnamed {

// The plane in the form of `targetKind` (1, 2, 4, 8 or 16) with that kind's palette.
// `sourceKind` tells how to read it. Throws std::bad_alloc when the reduction fails.
Plane ConvertPlane(const Plane& src, int sourceKind, int targetKind);

}  // namespace qdnamed
