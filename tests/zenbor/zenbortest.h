// Shared helpers of the engine tests: run a filter through the test host, fill an image.
#pragma once

#include <functional>
#include <vector>

#include "fakehost.h"
#include "filters.h"

namespace zenbortest {

// Runs a filter with its catalogue defaults overridden by `params` (Param1 first).
inline int RunFilter(FakeHost& h, zenbor::Filter f, const std::vector<int32_t>& params, zenbor::Rnd& rnd,
                     const zenbor::EngineResources& res = zenbor::EngineResources())
{
    int32_t p[zenbor::kParamCount] = {};
    zenbor::DefaultParams(f, p);
    for (size_t i = 0; i < params.size() && i < zenbor::kParamCount; ++i)
        p[i] = params[i];
    auto e = zenbor::MakeEngine(f, p, h.state, rnd, res);
    h.RunEngine(*e);
    return h.state.result;
}

// A packed bitmap's header (40 bytes) for w x h pixels of `bits`, with `colours` palette
// entries and `pixelBytes` of pixels after them, all zero.
inline std::vector<uint8_t> DibHeader(int w, int h, int bits, int colours, size_t pixelBytes)
{
    std::vector<uint8_t> d(40 + size_t(colours) * 4 + pixelBytes);
    d[0] = 40;
    d[4] = uint8_t(w);
    d[8] = uint8_t(h);
    d[12] = 1;
    d[14] = uint8_t(bits);
    d[32] = uint8_t(colours == 256 ? 0 : colours);
    return d;
}

// Sets every byte of the source (and the result) from fn(x, y, plane).
inline void Fill(FakeHost& h, const std::function<int(int, int, int)>& fn)
{
    for (int y = 0; y < h.height; ++y)
        for (int x = 0; x < h.width; ++x)
            for (int k = 0; k < h.planes; ++k)
                h.Src(x, y)[k] = uint8_t(fn(x, y, k));
    h.ResetResult();
}

}  // namespace zenbortest
