// The engines of the seventeen filters and the one place that makes them.
#pragma once

#include <cstdint>
#include <memory>

#include "catalogue.h"
#include "artengine.h"
#include "rnd.h"
#include "texture.h"

namespace zenbor {

// What the frame loads from the module's resources for an engine.
struct EngineResources {
    const TextureTile* tile = nullptr;     // the texture filters' tile (missing: the run fails with -108)
    const uint8_t* brushShape = nullptr;   // the 32 by 32 shape of a bitmap brush (types 25003..25009)
};

// The engine of a filter over a copy of its parameters, each limited to its range.
std::unique_ptr<ArtFilterEngine> MakeEngine(Filter f, const int32_t params[kParamCount], qdf::ModuleState& host, Rnd& rnd,
                                            const EngineResources& res = EngineResources());

// The brush engine's choice of host requests: the whole filter rectangle at once when its
// input and output tiles together take at most half of the host's free memory (maxSpace),
// else one request per dab. Both give the same image; one request keeps a large image
// from costing a host round trip per dab.
bool BrushUsesWholeRect(const FilterRecord& r);

}  // namespace zenbor
