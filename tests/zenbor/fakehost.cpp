// The engines' test host.
#include "fakehost.h"

#include <windows.h>

#include <cstring>

namespace zenbortest {
namespace {

// Serves tiles to an engine from two in-memory images and copies finished output tiles back. The
// record's callbacks are given no object, so they reach the running host through g_current, which
// the constructor and RunEngine set. An engine gets rows by changing the record's rectangles and
// advancing; that ends in Exchange, directly through AdvanceState or, for a late host, from the
// loop in RunEngine. Exchange stores the previous output tile before it fetches another, and
// RunEngine stores the last one.
FakeHost* g_current = nullptr;

bool Empty(const PIRect& r) { return r.left >= r.right || r.top >= r.bottom; }
bool Same(const PIRect& a, const PIRect& b) { return memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

FakeHost::FakeHost(int w, int h, int p) : width(w), height(h), planes(p)
{
    source.resize(size_t(w) * h * p);
    uint32_t s = 12345;
    for (uint8_t& b : source) {
        s = s * 1103515245u + 12345u;
        // Takes bits 23 to 30, since the low bits of this generator repeat quickly; the first byte
        // is 423 & 255 = 167. The fixed seed gives hosts of equal size equal images.
        b = uint8_t(s >> 23);
    }
    result = source;
    rec.planes = int16_t(p);
    rec.imageSize.h = int16_t(w);
    rec.imageSize.v = int16_t(h);
    rec.imageMode = p == 1 ? PI_MODE_GREY : PI_MODE_RGB;
    rec.maxSpace = 1 << 30;
    rec.foreColor[0] = 10;
    rec.foreColor[1] = 20;
    rec.foreColor[2] = 30;
    rec.abortProc = &FakeHost::Abort;
    rec.progressProc = &FakeHost::Progress;
    rec.hostSig = PI_HOST_SIG;
    rec.advanceState = &FakeHost::AdvanceState;
    SetFilterRect(0, 0, w, h);
    state.record = &rec;
    g_current = this;
}

FakeHost::~FakeHost()
{
    Free(in_);
    Free(out_);
    if (g_current == this)
        g_current = nullptr;
}

void FakeHost::SetFilterRect(int left, int top, int right, int bottom)
{
    rec.filterRect = qdf::MakeRect(top, left, bottom, right);
}

uint8_t FakeHost::Abort()
{
    FakeHost* h = g_current;
    // With abortAt 2 the calls see counts 0, 1, 2 and answer 0, 0, 1, then stay at 1. The count
    // runs on across engine runs.
    return h && h->abortAt >= 0 && h->abortCalls_++ >= h->abortAt ? 1 : 0;
}

void FakeHost::Progress(int32_t done, int32_t total)
{
    if (g_current)
        g_current->progress.push_back({int(done), int(total)});
}

void FakeHost::Free(Tile& t)
{
    // The guarded flag picks the release call, so it must not change while a tile is held.
    if (t.block) {
        if (guarded)
            VirtualFree(t.block, 0, MEM_RELEASE);
        else
            free(t.block);
    }
    t = Tile();
}

void FakeHost::Fetch(const PIRect& r, const std::vector<uint8_t>& from, Tile& tile, void** data, int32_t* rowBytes)
{
    Free(tile);
    if (Empty(r)) {
        *data = nullptr;
        *rowBytes = 0;
        return;
    }
    const int w = r.right - r.left, h = r.bottom - r.top;
    const size_t bytes = size_t(w) * h * planes;
    if (guarded) {
        const size_t page = 4096;
        // Whole pages plus the guard page: 5000 bytes give 8192 + 4096 = 12288.
        tile.span = (bytes + page - 1) / page * page + page;
        tile.block = VirtualAlloc(nullptr, tile.span, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        DWORD old;
        VirtualProtect(static_cast<uint8_t*>(tile.block) + tile.span - page, page, PAGE_NOACCESS, &old);
        // Data starts at 12288 - 4096 - 5000 = 3192, so its last byte is 8191 and touching the
        // next one faults.
        tile.data = static_cast<uint8_t*>(tile.block) + tile.span - page - bytes;
    } else {
        tile.block = malloc(bytes);
        tile.data = static_cast<uint8_t*>(tile.block);
    }
    for (int y = 0; y < h; ++y)
        memcpy(tile.data + size_t(y) * w * planes, from.data() + (size_t(r.top + y) * width + r.left) * planes,
               size_t(w) * planes);
    *data = tile.data;
    *rowBytes = w * planes;
}

void FakeHost::Store()
{
    if (Empty(lastOut_) || !out_.data)
        return;
    // The record may already hold the next rectangle, so the finished tile is placed by lastOut_.
    const PIRect& r = lastOut_;
    const int w = r.right - r.left;
    for (int y = r.top; y < r.bottom; ++y)
        memcpy(result.data() + (size_t(y) * width + r.left) * planes, out_.data + size_t(y - r.top) * w * planes,
               size_t(w) * planes);
}

void FakeHost::Exchange()
{
    ++advances;
    // Must precede the output fetch, which frees the old tile and may read its pixels back from
    // result.
    if (!Same(rec.outRect, lastOut_))
        Store();
    if (!Same(rec.inRect, lastIn_)) {
        lastIn_ = rec.inRect;
        Fetch(rec.inRect, source, in_, &rec.inData, &rec.inRowBytes);
    }
    if (!Same(rec.outRect, lastOut_)) {
        lastOut_ = rec.outRect;
        Fetch(rec.outRect, result, out_, &rec.outData, &rec.outRowBytes);
    }
}

int16_t FakeHost::AdvanceState()
{
    if (g_current)
        g_current->Exchange();
    return 0;
}

void FakeHost::RunEngine(zenbor::ArtFilterEngine& e)
{
    g_current = this;
    state.advance = late ? qdf::Advance::Pending : qdf::Advance::Host;
    ++continues;
    e.Run();
    while (state.ResumeLater()) {
        state.dataPending = false;
        Exchange();
        ++continues;
        e.Run();
    }
    Store();
}

Preview::Preview(int width, int height, int planes)
{
    source.resize(size_t(width) * height * planes);
    result.assign(source.size(), 0xEE);
    // These pointers go stale if either vector is resized.
    pixels.source = source.data();
    pixels.sourceRowBytes = width * planes;
    pixels.result = result.data();
    pixels.resultRowBytes = width * planes;
    pixels.width = width;
    pixels.height = height;
    pixels.planes = planes;
}

}  // namespace zenbortest
