// Calls into a filter module so that a fault or an exception inside it ends the call
// instead of the process.
#pragma once

#include "pifilter.h"

namespace pi {

enum class CallOutcome { Returned, Threw, Faulted };

// entry(selector, record, data, result). A structured fault the module does not handle
// itself, a C++ exception leaving it, or an abort inside it ends the call.
CallOutcome CallModuleGuarded(PIEntryProc entry, int16_t selector, void* record, intptr_t* data, int16_t* result);

}  // namespace pi
