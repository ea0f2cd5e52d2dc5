// A filter module for the tests: every selector path of the host driven by a script that
// the test hands over through TFSetScript, and a log of what the module saw.
#include <windows.h>

#include <cstring>
#include <stdexcept>

#include "filterscript.h"

namespace {

// The script stays in force until TFSetScript replaces it. The band, step and flag variables below
// hold the position inside one run and are rewound in PI_SEL_START, not when a new script arrives.
TFScript g_script;
TFLog g_log;
int g_band = 0;
int g_step = 0;
bool g_repeated = false;
bool g_captured = false;

// Rounds up, so a short last band counts: 10 rows in bands of 4 give (10 + 3) / 4 = 3. Without
// bandRows the whole height is one band, and an empty filterRect gives 0, which START treats as
// nothing to do.
int BandCount(const FilterRecord* r)
{
    int rows = r->filterRect.bottom - r->filterRect.top;
    int band = g_script.bandRows > 0 ? g_script.bandRows : rows;
    return band > 0 ? (rows + band - 1) / band : 0;
}

void AskBand(FilterRecord* r, int b)
{
    int band = g_script.bandRows > 0 ? g_script.bandRows : r->filterRect.bottom - r->filterRect.top;
    PIRect rect = r->filterRect;
    rect.top = int16_t(r->filterRect.top + b * band);
    // The last band is cut at the bottom of filterRect: with 10 rows from 0 and bands of 4, band 2
    // covers rows 8 to 10, not 8 to 12.
    rect.bottom = int16_t(rect.top + band < r->filterRect.bottom ? rect.top + band : r->filterRect.bottom);
    r->inRect = r->outRect = rect;
    // An empty maskRect means no mask is wanted, so a null maskData is then not counted as missing
    // in PI_SEL_CONTINUE.
    r->maskRect = g_script.useMask ? rect : PIRect{};
    r->inLoPlane = r->outLoPlane = 0;
    // The plane range is inclusive: three planes are asked for as 0 to 2.
    r->inHiPlane = r->outHiPlane = int16_t(r->planes - 1);
}

// Empty rectangles tell the host that the module wants no further data. They are set after the
// last tile, on a cancel and when there is nothing to filter.
void AskNothing(FilterRecord* r)
{
    r->inRect = r->outRect = r->maskRect = PIRect{};
}

void AskStep(FilterRecord* r, int s)
{
    const TFStep& st = g_script.steps[s];
    r->inRect = st.inRect;
    r->outRect = st.outRect;
    r->maskRect = st.maskRect;
    r->inLoPlane = st.inLo;
    r->inHiPlane = st.inHi;
    r->outLoPlane = st.outLo;
    r->outHiPlane = st.outHi;
    // The rates are 16.16 fixed point, so a scripted 2 becomes 0x20000. AskBand leaves both rates
    // as the host set them.
    r->inputRate = st.inputRate << 16;
    r->maskRate = st.maskRate << 16;
}

void Capture(const FilterRecord* r)
{
    // Keeps the first tile of a run. The flag is set even when the data is absent or too large, so
    // a later tile never takes its place.
    if (g_captured)
        return;
    g_captured = true;
    g_log.inRowBytes = r->inRowBytes;
    g_log.maskRowBytes = r->maskRowBytes;
    int inBytes = (r->inRect.bottom - r->inRect.top) * r->inRowBytes;
    // Copies whole rows including their padding, and nothing at all when they exceed the test's
    // buffer.
    if (g_script.captureIn && r->inData && inBytes > 0 && inBytes <= g_script.captureInSize)
        memcpy(g_script.captureIn, r->inData, size_t(inBytes));
    int maskBytes = (r->maskRect.bottom - r->maskRect.top) * r->maskRowBytes;
    if (g_script.captureMask && r->maskData && maskBytes > 0 && maskBytes <= g_script.captureMaskSize)
        memcpy(g_script.captureMask, r->maskData, size_t(maskBytes));
}

// Applies the operation to the present tile: input and output of the same rectangle.
void Process(const FilterRecord* r)
{
    if (!r->inData || !r->outData)
        return;
    const int rows = r->outRect.bottom - r->outRect.top;
    const int cols = r->outRect.right - r->outRect.left;
    // The plane count comes from the output row: 10 columns in 32 bytes give 3, the division
    // dropping the 2 spare bytes. The same count steps through the input, so both must be
    // interleaved alike.
    const int planes = r->outRowBytes / (cols > 0 ? cols : 1);
    for (int y = 0; y < rows; ++y) {
        const uint8_t* in = static_cast<const uint8_t*>(r->inData) + y * r->inRowBytes;
        uint8_t* out = static_cast<uint8_t*>(r->outData) + y * r->outRowBytes;
        const uint8_t* mask = r->maskData ? static_cast<const uint8_t*>(r->maskData) + y * r->maskRowBytes : nullptr;
        if (!mask && g_script.op == TF_PASS) {
            memcpy(out, in, size_t(cols) * planes);
            continue;
        }
        for (int x = 0; x < cols; ++x) {
            // Mask values below 128 leave the output pixel as the host delivered it; from 128 on
            // the operation applies in full, without blending.
            if (mask && mask[x] < 128)
                continue;
            for (int p = 0; p < planes; ++p) {
                uint8_t v = in[x * planes + p];
                out[x * planes + p] = g_script.op == TF_INVERT ? uint8_t(255 - v) : v;
            }
        }
    }
}

void Leak(FilterRecord* r)
{
    // Each turn drops a handle and a buffer that nothing in this module frees.
    for (int i = 0; i < g_script.leak; ++i) {
        r->handleProcs->newProc(64);
        PIBufferID b = nullptr;
        r->bufferProcs->allocateProc(64, &b);
    }
}

// Moves to the next band or step; false when there is none.
bool Next(FilterRecord* r)
{
    // Scripted steps take precedence over bands and ignore repeatOutput. START has asked for step
    // 0, so three steps yield true, true, false here.
    if (g_script.stepCount > 0) {
        if (++g_step >= g_script.stepCount)
            return false;
        AskStep(r, g_step);
        return true;
    }
    // Returning true with the rectangles untouched makes the host deliver the same band again; two
    // bands then run as 0, 0, 1, 1.
    if (g_script.repeatOutput && !g_repeated) {
        g_repeated = true;
        return true;
    }
    g_repeated = false;
    if (++g_band >= BandCount(r))
        return false;
    AskBand(r, g_band);
    return true;
}

int16_t Selector(int16_t selector, FilterRecord* r)
{
    switch (selector) {
    case PI_SEL_PARAMETERS:
        // A handle already in the record is reused and its counter raised, so the value logged at
        // START shows whether the host kept it between runs.
        if (g_script.keepParameters) {
            if (!r->parameters)
                r->parameters = r->handleProcs->newProc(4);
            if (!r->parameters)
                return PI_ERR_MEMORY;
            ++*static_cast<int32_t*>(r->handleProcs->lockProc(r->parameters, 0));
        }
        if (g_script.progressInParameters) {
            r->progressProc(1, 2);
            r->progressProc(2, 2);
        }
        return g_script.parametersResult;
    case PI_SEL_PREPARE:
        if (g_script.clearAutoMask)
            r->autoMask = 0;
        return 0;
    case PI_SEL_START:
        if (g_script.display) {
            // Byte i of the map holds i * 7 + 1, so a drawn preview can be told from a blank one.
            static uint8_t pixels[4 * 18];
            for (int i = 0; i < 4 * 18; ++i)
                pixels[i] = uint8_t(i * 7 + 1);
            PIModulePixelMap map{};
            map.version = 1;
            map.bounds = {0, 0, 4, 6};
            map.imageMode = PI_MODE_RGB;
            map.rowBytes = 18;
            map.colBytes = 3;
            map.planeBytes = 1;
            map.baseAddr = pixels;
            const PIRect32 part = {1, 2, 3, 5};
            g_log.displayBase = pixels;
            g_log.displayResult = r->displayPixels(&map, &part, 7, 9,
                                                   g_script.displayContext ? g_script.displayContext
                                                                           : reinterpret_cast<void*>(0x1234));
        }
        // Must precede the first request and the advanceState loop, which both start from band 0
        // and an unused capture.
        g_band = g_step = 0;
        g_repeated = g_captured = false;
        if (g_script.emptyAtStart) {
            AskNothing(r);
            return 0;
        }
        if (g_script.stepCount > 0) {
            AskStep(r, 0);
            return 0;
        }
        if (BandCount(r) == 0) {
            AskNothing(r);
            return 0;
        }
        AskBand(r, 0);
        // The whole image is processed inside START: each advanceState fetches the rectangles that
        // AskBand or Next has set. The empty request after the loop leaves no work for
        // PI_SEL_CONTINUE.
        if (g_script.useAdvanceState) {
            for (;;) {
                if (PIErr e = r->advanceState())
                    return e;
                Capture(r);
                Process(r);
                if (!Next(r))
                    break;
            }
            AskNothing(r);
        }
        return 0;
    case PI_SEL_CONTINUE: {
        auto asked = [](const PIRect& q) { return q.left < q.right && q.top < q.bottom; };
        // Tested before Next replaces the rectangles the data belongs to. One call adds at most
        // one, however many buffers are absent.
        if ((asked(r->inRect) && !r->inData) || (asked(r->outRect) && !r->outData) ||
            (asked(r->maskRect) && !r->maskData))
            ++g_log.missingData;
        Capture(r);
        Process(r);
        // Saved because Next moves g_band on. abortProc is asked at the scripted band alone, after
        // that band has been processed.
        const int band = g_band;
        r->progressProc(band, BandCount(r));
        if (band == g_script.cancelAtBand && r->abortProc()) {
            g_log.aborted = 1;
            if (!g_script.ignoreCancel) {
                AskNothing(r);
                return PI_ERR_USERCANCEL;
            }
        }
        if (!Next(r))
            AskNothing(r);
        return 0;
    }
    case PI_SEL_FINISH:
        return 0;
    default:
        return PI_ERR_SELECTOR;
    }
}

}  // namespace

extern "C" void TestFilter(int16_t selector, void* record, intptr_t* data, int16_t* result)
{
    // Logged before any scripted fault, throw or failure, so those calls show up too. The order
    // list stops at 64 entries while the counters go on.
    if (selector >= 0 && selector <= 5) {
        ++g_log.calls[selector];
        if (g_log.orderCount < 64)
            g_log.order[g_log.orderCount++] = selector;
    }
    FilterRecord* r = static_cast<FilterRecord*>(record);
    if (selector == PI_SEL_START) {
        memcpy(g_log.recordAtStart, r, sizeof(FilterRecord));
        // A handle is a pointer to a pointer, hence the double dereference; -1 stands for no
        // parameters.
        g_log.counterAtStart = r->parameters ? *static_cast<int32_t*>(*reinterpret_cast<void**>(r->parameters)) : -1;
    }
    if (selector == g_script.faultSelector) {
        Leak(r);
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    // Thrown outside the try block below, so it reaches the host, whereas exceptions from Selector
    // become PI_ERR_MEMORY.
    if (selector == g_script.throwSelector) {
        Leak(r);
        throw std::runtime_error("module failure");
    }
    if (selector == g_script.failSelector) {
        *result = g_script.failResult;
        return;
    }
    try {
        *result = Selector(selector, r);
    } catch (...) {
        *result = PI_ERR_MEMORY;
    }
    (void)data;
}

extern "C" void TestAbout(int16_t selector, void* record, intptr_t*, int16_t* result)
{
    ++g_log.aboutCalls;
    const PIAboutRecord* about = static_cast<const PIAboutRecord*>(record);
    g_log.aboutWindow = about && about->platformData ? about->platformData->hwnd : 0;
    *result = selector == PI_SEL_ABOUT ? 0 : PI_ERR_SELECTOR;
}

// Call it between runs: it clears the log as well. A null script restores the defaults, and the
// capture buffers named in a script must outlive the run.
extern "C" void TFSetScript(const TFScript* script)
{
    g_script = script ? *script : TFScript();
    memset(&g_log, 0, sizeof g_log);
    g_log.counterAtStart = -1;
}

extern "C" void TFGetLog(TFLog* log)
{
    *log = g_log;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
