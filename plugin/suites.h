// The procedures and callback suites the filter record offers a module. Each one reaches
// the engine through PIHost() and lets no exception back into the module.
#pragma once

#include "pifilter.h"

namespace pi {

struct HostProcs {
    PIAbortProc abort;
    PIProgressProc progress;
    PIHostProc host;
    PIDisplayPixelsProc displayPixels;
    PIAdvanceStateProc advanceState;
    PIColorServicesProc colorServices;
    PIGetPropertyProc getProperty;
};
const HostProcs& Procs();
void FillSuites(PIBufferProcs& buffers, PIHandleProcs& handles, PIImageServicesProcs& images,
                PIPropertyProcs& properties);

}  // namespace pi
