// Host handles and buffers handed to filter modules: the handle block {data, "OTOF"} with
// its separate data block, the validity test, copies, and the record of every handle and
// buffer given out so that what a failed module leaves behind can be freed.
#pragma once

#include <windows.h>

#include "pifilter.h"

namespace pi {

// A new handle with a movable, zero-filled data block of `size` bytes; null on failure.
PIHandle NewHostHandle(int32_t size);
// Frees the data block (when present) and the handle block; null does nothing.
void DisposeHostHandle(PIHandle h);
// The block can be read and written, carries the tag, and has a non-empty data block.
bool IsValidHostHandle(PIHandle h);
int32_t HostHandleSize(PIHandle h);
// Resizes the data block, new bytes zero-filled.
PIErr SetHostHandleSize(PIHandle h, int32_t size);
// A new handle holding a copy of `h`'s data; null when `h` is not valid. Throws
// std::bad_alloc when memory runs out.
PIHandle CopyHostHandle(PIHandle h);
// Disposes `h` when it is a valid host handle.
void DisposeIfValid(PIHandle h);

// Buffers of the buffer suite: fixed, zero-filled blocks.
PIBufferID NewBuffer(int32_t size);
void FreeBuffer(PIBufferID id);

// Every handle and buffer given out and not yet freed.
size_t LiveHandleCount();
size_t LiveBufferCount();
// Marks the present moment; FreeSince then frees every handle and buffer given out after
// it, except the handles named in `keep`.
struct AllocMark {
    unsigned long long handleSerial = 0;
    unsigned long long bufferSerial = 0;
};
AllocMark MarkAllocations();
void FreeSince(const AllocMark& mark, PIHandle keep1, PIHandle keep2);

}  // namespace pi
