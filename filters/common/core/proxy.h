// The dialogs' preview: the pixels of a small picture of the image fetched through the
// filter record before a dialog opens (unfiltered and filtered copies), how they are
// fetched for each kind of host, and the pixel map handed to the host's display procedure.
#pragma once

#include <cstdint>

#include "core/state.h"

namespace qdf {

struct PreviewProxy {
    PreviewProxy() = default;
    ~PreviewProxy();
    PreviewProxy(const PreviewProxy&) = delete;
    PreviewProxy& operator=(const PreviewProxy&) = delete;

    PIDisplayPixelsProc displayPixels = nullptr;
    int32_t planes = 0;
    int32_t width = 0, height = 0;       // the preview's size in pixels
    uint8_t* source = nullptr;           // unfiltered pixels
    uint8_t* result = nullptr;           // filtered pixels
    uint8_t* mask = nullptr;             // one byte per pixel, or null
    int32_t sourceRowBytes = 0, resultRowBytes = 0;
    int32_t ownsBuffers = 0;             // source and result were allocated here
    int32_t ownsResult = 0;              // result is an allocation of its own
    int32_t useMask = 1;                 // the pixel map gets a mask
    int32_t reserved = 1;
    int32_t maskRowBytes = 0;
    PIModulePixelMap pixelMap{};
    PIPixelMask pixelMask{};
    int32_t nextRow = 0;                 // first preview row still to fetch
    int32_t showResult = 1;              // paint the filtered (1) or unfiltered (0) pixels

    uint8_t* SourceRow(int y) const { return source + intptr_t(y) * sourceRowBytes; }
    uint8_t* ResultRow(int y) const { return result + intptr_t(y) * resultRowBytes; }
    // The result starts as a copy of the source (nothing filtered yet).
    void CopySourceToResult();
};

// Fetches the preview's pixels for the requested rectangle with the builder chosen for the
// host (m.builder). The distortion module asks for (0, 0, size, size), a picture of at most
// size x size pixels of the whole filter rectangle; the art module for a crop of the image.
// Returns 0 when the preview is complete; otherwise the call must end: m.ResumeLater() says
// whether the host delivers the next rows on its next call (build again then) or the build
// failed with m.result.
int16_t BuildPreview(ModuleState& m, PreviewProxy& proxy, const PIRect& requested);

// The pixel map of the proxy before each paint (the art module's proxy reads its mask and
// transparency plane from the record's buffers).
void SetUpPixelMap(PreviewProxy& proxy, const FilterRecord& r, bool artModule);

}  // namespace qdf
