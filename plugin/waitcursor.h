// The wait cursor for a scope: the cursor shown before comes back when the scope ends.
#pragma once

#include <windows.h>

namespace pi {

class WaitCursor {
public:
    WaitCursor() : m_before(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(m_before); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR m_before;
};

}  // namespace pi
