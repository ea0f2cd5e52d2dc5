// Buffer, handle, image services and property suites and the single procedures of the
// filter record.
#include "suites.h"

#include <windows.h>

#include "globals.h"
#include "host.h"
#include "hosthandle.h"
#include "win/guard.h"

namespace pi {
namespace {

// A callback's result for an exception inside it: out of memory, else a parameter error
// (an image the library refused, or anything else).
constexpr win::Codes<PIErr> kCallbackCodes{PI_ERR_MEMORY, PI_ERR_PARAM, PI_ERR_PARAM};

// ---- buffer suite ---------------------------------------------------------------------

PIErr PI_CDECL BufferAllocate(int32_t size, PIBufferID* id)
{
    // The result is stored before it is tested, so a refused allocation leaves null in *id along
    // with PI_ERR_MEMORY. An exception thrown by NewBuffer goes through kCallbackCodes instead and
    // leaves *id as it was.
    return win::Guard(kCallbackCodes, [&] {
        PIBufferID b = NewBuffer(size);
        if (id)
            *id = b;
        return b ? PIErr(PI_NOERR) : PIErr(PI_ERR_MEMORY);
    });
}
void* PI_CDECL BufferLock(PIBufferID id, uint8_t)
{
    // The id doubles as the buffer's address, so locking only hands it back. No lock is counted,
    // which is why BufferUnlock has nothing to undo.
    return id;
}
void PI_CDECL BufferUnlock(PIBufferID) {}
void PI_CDECL BufferFree(PIBufferID id)
{
    // The callback has no result to carry an error, so an exception ends here and the module is
    // told nothing.
    win::Catch([&] { FreeBuffer(id); });
}
int32_t PI_CDECL BufferSpace()
{
    MEMORYSTATUSEX ms{};
    // GlobalMemoryStatusEx fails unless the structure's size is filled in first.
    ms.dwLength = sizeof ms;
    if (!GlobalMemoryStatusEx(&ms))
        return 0;
    // The answer is signed 32-bit, so larger amounts are capped. With 8 GB (0x200000000) available
    // a plain conversion would give 0; the cap reports 0x7FFFFFFF.
    return ms.ullAvailVirtual > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(ms.ullAvailVirtual);
}

// ---- handle suite ---------------------------------------------------------------------

PIHandle PI_CDECL HandleNew(int32_t size)
{
    // The first argument is what the module gets when an exception is caught: a null handle, the
    // only failure this signature can express.
    return win::Guard(PIHandle(nullptr), [&] { return NewHostHandle(size); });
}
void PI_CDECL HandleDispose(PIHandle h)
{
    win::Catch([&] { DisposeHostHandle(h); });
}
int32_t PI_CDECL HandleGetSize(PIHandle h)
{
    return HostHandleSize(h);
}
PIErr PI_CDECL HandleSetSize(PIHandle h, int32_t size)
{
    return SetHostHandleSize(h, size);
}
void* PI_CDECL HandleLock(PIHandle h, uint8_t)
{
    // A handle points to a record that holds the block's address, so the address is read from it
    // at each lock.
    return h ? h->data : nullptr;
}
void PI_CDECL HandleUnlock(PIHandle) {}
void PI_CDECL HandleRecoverSpace(int32_t) {}

// ---- image services -------------------------------------------------------------------

PIErr PI_CDECL Interpolate(void*, void*, void*, PIFixed*, int16_t)
{
    return PI_NOERR;
}

// ---- properties -----------------------------------------------------------------------

enum class Answer { Value, ImageMode, Channels, Nothing };
// One answerable key. The value field counts only for Answer::Value; rows of the other kinds carry
// a 0 that is not read.
struct PropertyRow {
    uint32_t key;
    Answer answer;
    intptr_t value;
};
// GetProperty searches this table from the top and stops at the first matching key, so a second
// row for the same key would have no effect. A key with no row is an error, while a key marked
// Nothing succeeds without an answer.
const PropertyRow kProperties[] = {
    {PIFourCC("bndH"), Answer::Value, 655370},  {PIFourCC("bndV"), Answer::Value, 655370},
    {PIFourCC("grmj"), Answer::Value, 1048592}, {PIFourCC("rorH"), Answer::Value, 1048592},
    {PIFourCC("rorV"), Answer::Value, 1048592}, {PIFourCC("grmn"), Answer::Value, 1},
    {PIFourCC("cpyr"), Answer::Value, 0},       {PIFourCC("nupa"), Answer::Value, 0},
    {PIFourCC("rulr"), Answer::Value, 0},       {PIFourCC("wtch"), Answer::Value, 0},
    {PIFourCC("clpa"), Answer::Value, -1},      {PIFourCC("tgpa"), Answer::Value, -1},
    {PIFourCC("wkpa"), Answer::Value, -1},      {PIFourCC("mode"), Answer::ImageMode, 0},
    {PIFourCC("intp"), Answer::Value, 1},       {PIFourCC("nuch"), Answer::Channels, 0},
    {PIFourCC("capt"), Answer::Nothing, 0},     {PIFourCC("hgam"), Answer::Nothing, 0},
    {PIFourCC("iclr"), Answer::Nothing, 0},     {PIFourCC("nmch"), Answer::Nothing, 0},
    {PIFourCC("nmpa"), Answer::Nothing, 0},     {PIFourCC("path"), Answer::Nothing, 0},
    {PIFourCC("sstr"), Answer::Nothing, 0},     {PIFourCC("titl"), Answer::Nothing, 0},
    {PIFourCC("URL "), Answer::Nothing, 0},
};
// Keys that SetProperty accepts. Each of them also has a row in kProperties.
const uint32_t kSettable[] = {PIFourCC("bndH"), PIFourCC("bndV"), PIFourCC("capt"), PIFourCC("cpyr"),
                              PIFourCC("grmj"), PIFourCC("grmn"), PIFourCC("rorH"), PIFourCC("rorV"),
                              PIFourCC("URL "), PIFourCC("wtch")};

// Serves both the property suite and the getProperty entry of kProcs, so a module gets the same
// answers by either route.
PIErr PI_CDECL GetProperty(uint32_t signature, uint32_t key, int32_t, intptr_t* simple, PIHandle*)
{
    if (signature != PI_SIG_8BIM)
        return PI_ERR_PARAM;
    for (const PropertyRow& row : kProperties) {
        if (row.key != key)
            continue;
        // Tested before the check of simple, because these keys write no output and so succeed
        // even with a null pointer.
        if (row.answer == Answer::Nothing)
            return PI_NOERR;
        if (!simple)
            return PI_ERR_PARAM;
        // The host may be absent. The two answers that depend on it then fall back to 0, and the
        // fixed values are unaffected.
        CPIHost* host = PIHost();
        switch (row.answer) {
        case Answer::ImageMode:
            *simple = host ? host->record()->imageMode : 0;
            break;
        case Answer::Channels: {
            // Kinds 1, 2, 4 and 8 count as one channel and kind 16 as three. Anything else,
            // including the 0 used without a host, gives 0 channels.
            int kind = host ? host->sourceKind() : 0;
            *simple = (kind == 1 || kind == 2 || kind == 4 || kind == 8) ? 1 : kind == 16 ? 3 : 0;
            break;
        }
        // Only Answer::Value gets here, since Nothing has already returned above.
        default:
            *simple = row.value;
            break;
        }
        return PI_NOERR;
    }
    return PI_ERR_PARAM;
}

// Checks the key but does not keep the value: after a successful call GetProperty still answers
// from kProperties.
PIErr PI_CDECL SetProperty(uint32_t signature, uint32_t key, int32_t, intptr_t, PIHandle)
{
    if (signature != PI_SIG_8BIM)
        return PI_ERR_PARAM;
    for (uint32_t k : kSettable)
        if (k == key)
            return PI_NOERR;
    return PI_ERR_PARAM;
}

// ---- single procedures ----------------------------------------------------------------

uint8_t PI_CDECL AbortTest()
{
    CPIHost* host = PIHost();
    // Without a host the answer is 1, which tells the module to stop.
    return host ? uint8_t(host->cancelled() ? 1 : 0) : 1;
}

void PI_CDECL ProgressReport(int32_t done, int32_t total)
{
    win::Catch([&] {
        // A report that arrives while there is no host is dropped.
        if (CPIHost* host = PIHost())
            host->ReportProgress(done, total);
    });
}

void PI_CDECL HostProcedure(int16_t, intptr_t*) {}

PIErr PI_CDECL DisplayPixels(const PIModulePixelMap* source, const PIRect32* srcRect, int32_t dstRow,
                             int32_t dstCol, void* platformContext)
{
    return win::Guard(kCallbackCodes, [&] {
        CPIHost* host = PIHost();
        // The explicit PIErr gives both arms of the conditional the same type, and with it the
        // lambda's result. A missing host is reported as a memory error here and in
        // AdvanceStateProc.
        return host ? host->DisplayPixels(source, srcRect, dstRow, dstCol, platformContext) : PIErr(PI_ERR_MEMORY);
    });
}

PIErr PI_CDECL AdvanceStateProc()
{
    return win::Guard(kCallbackCodes, [&] {
        CPIHost* host = PIHost();
        return host ? host->AdvanceState() : PIErr(PI_ERR_MEMORY);
    });
}

PIErr PI_CDECL ColorServicesProc(PIColorServicesInfo* info)
{
    return win::Guard(kCallbackCodes, [&] {
        CPIHost* host = PIHost();
        // The argument is checked before the host is used, so ColorServices is not called with a
        // null info.
        if (!info)
            return PIErr(PI_ERR_PARAM);
        return host ? host->ColorServices(info) : PIErr(PI_ERR_PARAM);
    });
}

// Filled by position, so the order must follow the fields of HostProcs.
const HostProcs kProcs = {AbortTest,        ProgressReport,    HostProcedure, DisplayPixels,
                          AdvanceStateProc, ColorServicesProc, GetProperty};

}  // namespace

const HostProcs& Procs()
{
    // The table is a constant with static storage, so callers may keep the reference or the
    // pointers in it.
    return kProcs;
}

void FillSuites(PIBufferProcs& buffers, PIHandleProcs& handles, PIImageServicesProcs& images,
                PIPropertyProcs& properties)
{
    // In each of these tables the second number equals the count of procedures after it: five
    // here, then seven, two and two. Adding or removing a procedure means changing that number
    // too.
    buffers = {2, 5, BufferAllocate, BufferLock, BufferUnlock, BufferFree, BufferSpace};
    handles = {1, 7, HandleNew, HandleDispose, HandleGetSize, HandleSetSize, HandleLock, HandleUnlock,
               HandleRecoverSpace};
    images = {1, 2, Interpolate, Interpolate};
    properties = {1, 2, GetProperty, SetProperty};
}

}  // namespace pi
