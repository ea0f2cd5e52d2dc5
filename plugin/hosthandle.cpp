// Host handles and buffers of the filter interface, with the record of what is given out.
#include "hosthandle.h"

#include <cstring>
#include <map>
#include <new>

namespace pi {
namespace {

struct Ledger {
    std::map<PIHandle, unsigned long long> handles;
    std::map<void*, unsigned long long> buffers;
    // One counter numbers handles and buffers alike and never goes back, so a single value
    // separates everything made before a mark from everything made after it.
    unsigned long long serial = 0;
};
Ledger& TheLedger()
{
    static Ledger ledger;
    return ledger;
}

// Modules make handle blocks of their own when a host gives none, so a handle that this
// host did not make is checked by the memory it points at before it is read.
bool Writable(const void* p, size_t n)
{
    MEMORY_BASIC_INFORMATION mbi;
    const char* c = static_cast<const char*>(p);
    while (n > 0) {
        if (VirtualQuery(c, &mbi, sizeof mbi) != sizeof mbi || mbi.State != MEM_COMMIT)
            return false;
        const DWORD ok = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
        if (!(mbi.Protect & ok) || (mbi.Protect & (PAGE_GUARD | PAGE_NOACCESS)))
            return false;
        // A block may span several regions, each with its own protection. If 16 bytes are asked
        // for and 8 are left in this region, the loop goes on with the other 8 in the next.
        size_t left = size_t(static_cast<const char*>(mbi.BaseAddress) + mbi.RegionSize - c);
        if (left >= n)
            break;
        c += left;
        n -= left;
    }
    return true;
}

HGLOBAL DataBlock(const void* data)
{
    return data ? GlobalHandle(data) : nullptr;
}

}  // namespace

PIHandle NewHostHandle(int32_t size)
{
    if (size <= 0)
        return nullptr;
    // The data block is movable so that it can be resized, but it stays locked for the handle's
    // whole life, which keeps h->data a plain pointer. The handle block itself is fixed.
    HGLOBAL data = GlobalAlloc(GHND, SIZE_T(size));
    if (!data)
        return nullptr;
    void* p = GlobalLock(data);
    PIHandle h = p ? static_cast<PIHandle>(GlobalAlloc(GPTR, sizeof(PIHandleBlock))) : nullptr;
    if (!h) {
        if (p)
            GlobalUnlock(data);
        GlobalFree(data);
        return nullptr;
    }
    h->data = p;
    h->tag = PI_HANDLE_TAG;
    Ledger& l = TheLedger();
    // Entering the handle in the map can throw. Everything is undone then, because a handle
    // missing from the ledger would escape FreeSince.
    try {
        l.handles[h] = ++l.serial;
    } catch (...) {
        GlobalUnlock(data);
        GlobalFree(data);
        GlobalFree(h);
        return nullptr;
    }
    return h;
}

void DisposeHostHandle(PIHandle h)
{
    if (!h)
        return;
    TheLedger().handles.erase(h);
    if (HGLOBAL data = DataBlock(h->data)) {
        GlobalUnlock(data);
        GlobalFree(data);
    }
    h->tag = 0;
    GlobalFree(GlobalHandle(h));
}

bool IsValidHostHandle(PIHandle h)
{
    if (!h)
        return false;
    Ledger& l = TheLedger();
    // Handles in the ledger are known to be readable. Others must pass the memory check before
    // their tag is looked at, since the value may be any integer a module stored.
    if (l.handles.find(h) == l.handles.end() && !Writable(h, sizeof(PIHandleBlock)))
        return false;
    if (h->tag != PI_HANDLE_TAG || !h->data)
        return false;
    HGLOBAL data = DataBlock(h->data);
    return data && GlobalSize(data) != 0;
}

int32_t HostHandleSize(PIHandle h)
{
    if (!h || !h->data)
        return 0;
    HGLOBAL data = DataBlock(h->data);
    // This is the size the heap reports, which can be larger than the size asked for.
    return data ? int32_t(GlobalSize(data)) : 0;
}

PIErr SetHostHandleSize(PIHandle h, int32_t size)
{
    if (!h)
        return PI_ERR_NILHANDLE;
    if (!h->data || size <= 0)
        return PI_ERR_MEMORY;
    HGLOBAL data = DataBlock(h->data);
    if (!data)
        return PI_ERR_MEMORY;
    // Taken before the block is resized, as it marks where the new bytes begin. Growing from 16 to
    // 40 clears the last 24.
    SIZE_T old = GlobalSize(data);
    GlobalUnlock(data);
    HGLOBAL moved = GlobalReAlloc(data, SIZE_T(size), GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!moved) {
        // A failed resize leaves the old block intact, so it is locked again and the handle stays
        // usable at its old size.
        h->data = GlobalLock(data);
        return PI_ERR_MEMORY;
    }
    void* p = GlobalLock(moved);
    if (!p)
        return PI_ERR_MEMORY;
    // The new bytes are cleared here as well: not every heap honours the zero-fill flag
    // when a block grows in place.
    if (SIZE_T(size) > old)
        memset(static_cast<char*>(p) + old, 0, SIZE_T(size) - old);
    h->data = p;
    return PI_NOERR;
}

PIHandle CopyHostHandle(PIHandle h)
{
    // An invalid handle gives null, while lack of memory throws, so callers can tell having
    // nothing to copy from a failed copy.
    if (!IsValidHostHandle(h))
        return nullptr;
    int32_t size = HostHandleSize(h);
    PIHandle copy = NewHostHandle(size);
    if (!copy)
        throw std::bad_alloc();
    memcpy(copy->data, h->data, size_t(size));
    return copy;
}

void DisposeIfValid(PIHandle h)
{
    if (IsValidHostHandle(h))
        DisposeHostHandle(h);
}

PIBufferID NewBuffer(int32_t size)
{
    if (size < 0)
        return nullptr;
    // A request for 0 bytes still gets a block of one byte, so null always means failure.
    void* p = GlobalAlloc(GPTR, SIZE_T(size ? size : 1));
    if (!p)
        return nullptr;
    Ledger& l = TheLedger();
    try {
        l.buffers[p] = ++l.serial;
    } catch (...) {
        GlobalFree(p);
        return nullptr;
    }
    return p;
}

void FreeBuffer(PIBufferID id)
{
    if (!id)
        return;
    Ledger& l = TheLedger();
    auto it = l.buffers.find(id);
    // Only blocks this host gave out are freed: an unknown id is a module's mistake.
    if (it == l.buffers.end())
        return;
    l.buffers.erase(it);
    GlobalFree(id);
}

size_t LiveHandleCount()
{
    return TheLedger().handles.size();
}

size_t LiveBufferCount()
{
    return TheLedger().buffers.size();
}

AllocMark MarkAllocations()
{
    AllocMark m;
    m.handleSerial = m.bufferSerial = TheLedger().serial;
    return m;
}

void FreeSince(const AllocMark& mark, PIHandle keep1, PIHandle keep2)
{
    Ledger& l = TheLedger();
    for (auto it = l.handles.begin(); it != l.handles.end();) {
        PIHandle h = it->first;
        bool late = it->second > mark.handleSerial && h != keep1 && h != keep2;
        // The iterator moves on before the handle is disposed of, because disposal erases its map
        // entry and would leave the iterator invalid. With a mark of 5, serial 5 stays and 6 goes,
        // unless it is one of the two to keep.
        ++it;
        if (late)
            DisposeHostHandle(h);
    }
    for (auto it = l.buffers.begin(); it != l.buffers.end();) {
        void* b = it->first;
        bool late = it->second > mark.bufferSerial;
        ++it;
        if (late)
            FreeBuffer(b);
    }
}

}  // namespace pi
