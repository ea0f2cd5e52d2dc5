// Zero-filled storage of the library's objects from the process heap (operator new and
// delete of WA and WAPIX).
#pragma once

#include <windows.h>

#include <new>

namespace qdwa {

inline void* AllocObject(size_t size)
{
    void* p = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

inline void FreeObject(void* p)
{
    if (p)
        HeapFree(GetProcessHeap(), 0, p);
}

}  // namespace qdwa
