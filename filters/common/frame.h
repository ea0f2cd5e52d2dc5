// The module frame the suite's filter modules share. For now: the glue of a filter entry
// point, which runs the handler of one selector inside the one guard, so that nothing
// thrown leaves the module and every failure reaches the host as a result code.
#pragma once

#include <cstdint>

#include "win/guard.h"

namespace filterframe {

// A selector's handler: the result code of the selector.
using SelectorHandler = int32_t (*)(int16_t selector, void* context);

// handler(selector, context), or `codes` for what it threw.
int32_t RunSelector(int16_t selector, SelectorHandler handler, void* context, const win::Codes<int32_t>& codes) noexcept;

}  // namespace filterframe
