// Device contexts and GDI objects held for a scope: a window's DC, a memory DC, an object
// selected into a DC (put back on scope exit) and an owned GDI object.
#pragma once

#include <windows.h>

#include "win/owner.h"

namespace win {

// GetDC / ReleaseDC.
class WindowDC {
public:
    explicit WindowDC(HWND wnd) noexcept : wnd_(wnd), dc_(GetDC(wnd)) {}
    ~WindowDC()
    {
        if (dc_)
            ReleaseDC(wnd_, dc_);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC get() const noexcept { return dc_; }
    operator HDC() const noexcept { return dc_; }

private:
    HWND wnd_;
    HDC dc_;
};

// CreateCompatibleDC / DeleteDC.
class MemoryDC {
public:
    explicit MemoryDC(HDC compatibleWith = nullptr) noexcept : dc_(CreateCompatibleDC(compatibleWith)) {}
    ~MemoryDC()
    {
        if (dc_)
            DeleteDC(dc_);
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    HDC get() const noexcept { return dc_; }
    operator HDC() const noexcept { return dc_; }

private:
    HDC dc_;
};

// Selects an object into a DC and selects the previous one back when it goes.
class SelectScope {
public:
    SelectScope(HDC dc, HGDIOBJ object) noexcept : dc_(dc), old_(dc && object ? SelectObject(dc, object) : nullptr) {}
    ~SelectScope()
    {
        if (old_ && old_ != HGDI_ERROR)
            SelectObject(dc_, old_);
    }
    SelectScope(const SelectScope&) = delete;
    SelectScope& operator=(const SelectScope&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

struct DeleteGdiObject {
    void operator()(HGDIOBJ object) const noexcept { DeleteObject(object); }
};

// Owns a GDI object (pen, brush, font, bitmap, region, palette): DeleteObject when it
// goes. Move-only.
template <class H>
class GdiObject : public Owner<H, DeleteGdiObject> {
public:
    using Owner<H, DeleteGdiObject>::Owner;
    operator H() const noexcept { return this->get(); }
};

}  // namespace win
