// A filter module as another kit builds it: compiled against its own declarations of the
// published interface (foreign_api.h), not the host's header. It inverts the image and,
// on the way, calls every callback suite of the record, keeping what they answered.
#include <windows.h>

#include <cstring>

#include "foreign_api.h"

namespace {

// Answers the host's selectors in turn: a counter is kept in the parameter handle, a buffer is
// tried out, the remaining suites are called once, and the image is inverted. The steps share this
// log, which is never cleared, so its counts add up for as long as the module stays loaded. Start
// requests the whole filter rectangle and fetches it at once; Continue relies on those rectangles
// and data pointers, then empties the requests to end the run. Most suite failures are written to
// the log and not returned, so a run can succeed while the log shows what went wrong.
fx::Log g_log;
// Static because its address is logged and compared after the run, when a local array would be
// gone.
uint8_t g_shown[2 * 6];  // a 2 x 2 RGB picture handed to displayPixels

// An empty or reversed rectangle counts as no request.
bool Asked(const fx::Rect& r)
{
    return r.left < r.right && r.top < r.bottom;
}

// The counter sits in the first four bytes of the handle. A first call creates the handle and a
// later one finds the kept handle, so the value tells how often parameters were gathered over
// several runs. A failed creation, first lock or resize ends the call with -108.
fx::Err Parameters(fx::FilterRecord* r)
{
    ++g_log.parametersCalls;
    fx::HandleProcs* hp = r->handleProcs;
    if (!r->parameters) {
        r->parameters = hp->newProc(4);
        if (!r->parameters)
            return -108;
    }
    int32_t* counter = static_cast<int32_t*>(hp->lockProc(r->parameters, 0));
    if (!counter)
        return -108;
    // Relies on a new handle being zeroed: the first call then leaves 1.
    ++*counter;
    const int32_t kept = *counter;
    // Unlocked before the resize, which may move the block. That is why the value is saved in kept
    // and the handle is locked again afterwards instead of reusing the old pointer.
    hp->unlockProc(r->parameters);
    if (hp->setSizeProc(r->parameters, 64) != 0)
        return -108;
    g_log.handleSize = hp->getSizeProc(r->parameters);
    counter = static_cast<int32_t*>(hp->lockProc(r->parameters, 0));
    g_log.handleGrowKept = counter && *counter == kept;
    hp->unlockProc(r->parameters);
    return 0;
}

fx::Err Prepare(fx::FilterRecord* r)
{
    fx::BufferProcs* bp = r->bufferProcs;
    fx::BufferID id = nullptr;
    bool ok = bp->allocateProc(1000, &id) == 0 && id;
    if (ok) {
        uint8_t* p = static_cast<uint8_t*>(bp->lockProc(id, 1));
        ok = p != nullptr;
        // Expects fresh memory to be zero and stops at the first other byte. With a null p, ok is
        // already false and nothing is read.
        for (int i = 0; ok && i < 1000; ++i)
            ok = p[i] == 0;
        if (p)
            memset(p, 0x5A, 1000);
        bp->unlockProc(id);
        bp->freeProc(id);
    }
    // Asked after the buffer is freed, so the test block does not count against the answer.
    g_log.bufferSpace = bp->spaceProc();
    g_log.bufferOk = ok && g_log.bufferSpace > 0;
    return 0;
}

fx::Err Start(fx::FilterRecord* r)
{
    ++g_log.runs;
    if (r->parameters) {
        const int32_t* counter = static_cast<const int32_t*>(r->handleProcs->lockProc(r->parameters, 0));
        g_log.parametersCounter = counter ? *counter : -1;
        r->handleProcs->unlockProc(r->parameters);
    }

    fx::PropertyProcs* pp = r->propertyProcs;
    g_log.propertyResult = pp->getPropertyProc(fx::Code("8BIM"), fx::Code("nuch"), 0, &g_log.nuch, nullptr);
    fx::Err modeResult = pp->getPropertyProc(fx::Code("8BIM"), fx::Code("mode"), 0, &g_log.mode, nullptr);
    // Only a failing second query overwrites the first result, so 0 means that both properties
    // were answered.
    if (modeResult)
        g_log.propertyResult = modeResult;
    intptr_t ignored = 0;
    g_log.otherSignatureResult = pp->getPropertyProc(fx::Code("ABCD"), fx::Code("mode"), 0, &ignored, nullptr);

    // With an empty area there are no pixels to work on, so the null pointers serve to test just
    // the call and its result.
    fx::Rect area{};
    g_log.interpolateResult = r->imageServicesProcs->interpolate2DProc(nullptr, nullptr, &area, nullptr, 0);

    fx::ColorServicesInfo info{};
    info.infoSize = sizeof info;
    info.selector = 3;  // the special colour
    info.resultSpace = 0;
    info.selectorParameter.specialColorID = 0;  // foreground
    g_log.colourResult = r->colorServices(&info);
    for (int c = 0; c < 3; ++c)
        g_log.foreground[c] = info.colorComponents[c];

    // Zeroed first, so the map carries no mat and no masks. The pixels are interleaved: 3 bytes to
    // the next column, 1 to the next plane, 6 to the next row.
    fx::PixelMap map{};
    map.version = 1;
    map.bounds = {0, 0, 2, 2};
    map.imageMode = 3;
    map.rowBytes = 6;
    map.colBytes = 3;
    map.planeBytes = 1;
    map.baseAddr = g_shown;
    const fx::VRect part = {0, 0, 2, 2};
    g_log.displayBase = g_shown;
    g_log.displayResult = r->displayPixels(&map, &part, 0, 0, nullptr);

    // The whole filter rectangle at once, fetched here through advanceState.
    r->inRect = r->outRect = r->filterRect;
    r->maskRect = fx::Rect{};
    r->inLoPlane = r->outLoPlane = 0;
    r->inHiPlane = r->outHiPlane = int16_t(r->planes - 1);
    // The requests above must be in place before this call, as it fetches what they ask for.
    g_log.advanceResult = r->advanceState();
    // Success without both data pointers is logged as 1, so the test's check for 0 also covers
    // missing tiles.
    if (g_log.advanceResult == 0 && (!r->inData || !r->outData))
        g_log.advanceResult = 1;
    return 0;
}

fx::Err Continue(fx::FilterRecord* r)
{
    ++g_log.continues;
    if (Asked(r->outRect) && r->inData && r->outData) {
        const int rows = r->outRect.bottom - r->outRect.top;
        // Planes are interleaved, so a row is one run of bytes: 7 pixels of 3 planes give 21.
        // Input and output must cover the same area and planes, as Start requests them.
        const int bytes = (r->outRect.right - r->outRect.left) * (r->outHiPlane - r->outLoPlane + 1);
        for (int y = 0; y < rows; ++y) {
            const uint8_t* in = static_cast<const uint8_t*>(r->inData) + y * r->inRowBytes;
            uint8_t* out = static_cast<uint8_t*>(r->outData) + y * r->outRowBytes;
            for (int x = 0; x < bytes; ++x)
                out[x] = uint8_t(255 - in[x]);
        }
    }
    // Empty rectangles tell the host that nothing more is wanted; left as they are, they would
    // bring another Continue call.
    r->inRect = r->outRect = r->maskRect = fx::Rect{};
    return 0;
}

}  // namespace

// Each path writes a result, and selectors 0 and 5 are answered without touching the record. A
// selector outside 0 to 5 gets -30100.
extern "C" void ForeignFilter(int16_t selector, fx::FilterRecord* record, intptr_t* data, int16_t* result)
{
    (void)data;
    switch (selector) {
    case 0: *result = 0; break;
    case 1: *result = Parameters(record); break;
    case 2: *result = Prepare(record); break;
    case 3: *result = Start(record); break;
    case 4: *result = Continue(record); break;
    case 5: *result = 0; break;
    default: *result = -30100; break;
    }
}

extern "C" void FXGetLog(fx::Log* log)
{
    *log = g_log;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
