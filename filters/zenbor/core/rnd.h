// The module's pseudo-random generator: the filter modules' one 32-bit state (214013 /
// 2531011, draws of 0..32767), shared by the art module's filters and its stroke picker and
// never reseeded. Tests make their own.
#pragma once

#include "core/state.h"

namespace zenbor {

using Rnd = qdf::Rng;
inline Rnd& ModuleRnd() { return qdf::ModuleRng(); }

}  // namespace zenbor
