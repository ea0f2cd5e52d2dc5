// What the module frame knows of a filter's engine: it runs over the image through the
// filter record (resuming across the host's calls) and over the dialog's preview.
#pragma once

#include "core/proxy.h"
#include "core/state.h"

namespace qdf {

class FilterEngine {
public:
    explicit FilterEngine(ModuleState& m) : m_(m) {}
    virtual ~FilterEngine() = default;
    FilterEngine(const FilterEngine&) = delete;
    FilterEngine& operator=(const FilterEngine&) = delete;

    // The whole filter; returns to the host when it must wait for data (m.ResumeLater())
    // and is entered again on the next Continue.
    virtual void Run() = 0;
    // The same filter on the preview: proxy.source -> proxy.result.
    virtual void RunPreview(PreviewProxy& proxy) = 0;

    int32_t runFlag = 0;   // set by the dispatcher of the distortion module before Run

protected:
    ModuleState& m_;
};

}  // namespace qdf
