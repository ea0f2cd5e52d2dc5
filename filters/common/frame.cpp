// The guarded selector call of a filter entry point.
#include "frame.h"

namespace filterframe {

int32_t RunSelector(int16_t selector, SelectorHandler handler, void* context, const win::Codes<int32_t>& codes) noexcept
{
    return win::Guard(codes, [&] { return handler(selector, context); });
}

}  // namespace filterframe
