// A host of the filter interface in a few lines, for driving the engines without a module
// around them: source and result images (top row first, planes interleaved), tiles
// fetched and written back as the project's host does, a host that delivers at once or
// only on the next Continue call (the module's pending-data routine), and tiles that end at an unreadable page.
#pragma once

#include <cstdint>
#include <vector>

#include "artengine.h"

namespace zenbortest {

class FakeHost {
public:
    FakeHost(int width, int height, int planes);
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    int width, height, planes;
    std::vector<uint8_t> source;  // the input image
    std::vector<uint8_t> result;  // the result receiver; starts as a copy of the source
    FilterRecord rec{};
    bool late = false;     // rows come with the next Continue call
    bool guarded = false;  // every tile ends where an unreadable page begins
    int abortAt = -1;      // the abort test answers 1 from this call (counted from 0) on
    int continues = 0;     // engine Run calls
    int advances = 0;
    std::vector<std::vector<int>> progress;  // (done, total) of every report

    // The module state the engines run in: its record is rec; its advance routine calls
    // the host's advanceState, or (late) waits for the next Continue.
    qdf::ModuleState state;
    int32_t Result() const { return state.result; }

    void SetFilterRect(int left, int top, int right, int bottom);
    // Runs the engine as the host's Continue loop does, then writes the last output tile back.
    void RunEngine(zenbor::ArtFilterEngine& e);

    uint8_t* Src(int x, int y) { return source.data() + (size_t(y) * width + x) * planes; }
    uint8_t* Res(int x, int y) { return result.data() + (size_t(y) * width + x) * planes; }
    void ResetResult() { result = source; }

private:
    struct Tile {
        void* block = nullptr;
        size_t span = 0;
        uint8_t* data = nullptr;
    };
    void Exchange();
    void Fetch(const PIRect& r, const std::vector<uint8_t>& from, Tile& tile, void** data, int32_t* rowBytes);
    void Store();
    void Free(Tile& t);
    static uint8_t Abort();
    static void Progress(int32_t done, int32_t total);
    static int16_t AdvanceState();

    PIRect lastIn_{}, lastOut_{};
    Tile in_, out_;
    int abortCalls_ = 0;
};

// A preview of a crop of an image: its pixels copied out, a result buffer beside them.
struct Preview {
    Preview(int width, int height, int planes);
    std::vector<uint8_t> source, result;
    zenbor::PreviewPixels pixels;
};

}  // namespace zenbortest
