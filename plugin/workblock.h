// An owned, zero-filled block of global memory (tiles, work buffers, the filter record).
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>

namespace pi {

class GlobalBlock {
public:
    GlobalBlock() = default;
    ~GlobalBlock() { Free(); }
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;

    // Makes the block `size` zero bytes; false (and no block) when it cannot be had or
    // `size` is beyond what a module can address. A block large enough is reused: tiles
    // of one run are mostly of one size, and fresh pages for each would cost more than
    // the pixels moved.
    bool Reset(int64_t size)
    {
        if (size < 0 || size > 0x7FFFFFFF) {
            Free();
            return false;
        }
        if (m_data && size <= m_capacity) {
            memset(m_data, 0, size_t(size));
            return true;
        }
        Free();
        m_data = static_cast<uint8_t*>(GlobalAlloc(GPTR, SIZE_T(size ? size : 1)));
        m_capacity = m_data ? size : 0;
        return m_data != nullptr;
    }
    void Free()
    {
        if (m_data)
            GlobalFree(m_data);
        m_data = nullptr;
        m_capacity = 0;
    }
    uint8_t* data() const { return m_data; }

private:
    uint8_t* m_data = nullptr;
    int64_t m_capacity = 0;
};

}  // namespace pi
