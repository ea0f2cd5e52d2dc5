// The filter host's zero-filled work blocks of global memory (tiles, work buffers, the
// filter record).
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "win/global_block.h"

namespace pi {

// A reusable zero-filled work block in global memory (owned through the holder).
class WorkBlock {
public:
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
        if (m_block && size <= m_capacity) {
            memset(m_block.data(), 0, size_t(size));
            return true;
        }
        Free();
        m_block = win::GlobalBlock(GPTR, SIZE_T(size ? size : 1));
        m_capacity = m_block ? size : 0;
        return bool(m_block);
    }
    void Free()
    {
        m_block.reset();
        m_capacity = 0;
    }
    uint8_t* data() const { return static_cast<uint8_t*>(m_block.data()); }

private:
    win::GlobalBlock m_block;
    int64_t m_capacity = 0;
};

}  // namespace pi
