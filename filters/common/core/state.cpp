#include "core/state.h"

namespace qdf {

int16_t ModuleState::AdvanceState()
{
    if (advance == Advance::Host) {
        dataPending = false;
        if (record && record->advanceState) {
            result = record->advanceState();
            return int16_t(result);
        }
    }
    // The host answers the requests on its next call.
    result = 0;
    dataPending = true;
    return 1;
}

Rng& ModuleRng()
{
    static Rng rng;
    return rng;
}

}  // namespace qdf
