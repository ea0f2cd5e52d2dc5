// Process-wide registration of a control library's window class, nested: the first start
// registers the class, every start is matched by a stop, the last stop unregisters it.
// Shared by the control libraries that programs and panes start by name.
#pragma once

#include <windows.h>

class QdClassRegistration {
public:
    // A global class of `instance` with the arrow cursor and no background brush (the
    // controls erase and paint their own client area).
    BOOL Start(const char* name, WNDPROC proc, UINT style, int wndExtra, HINSTANCE instance)
    {
        if (count_ == 0) {
            WNDCLASSEXA wc = {};
            wc.cbSize = sizeof wc;
            wc.style = CS_GLOBALCLASS | style;
            wc.lpfnWndProc = proc;
            wc.cbWndExtra = wndExtra;
            wc.hInstance = instance;
            wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
            wc.lpszClassName = name;
            if (!RegisterClassExA(&wc))
                return FALSE;
            name_ = name;
            instance_ = instance;
        }
        ++count_;
        return TRUE;
    }
    // FALSE for a stop without a start.
    BOOL Stop()
    {
        if (count_ == 0)
            return FALSE;
        if (--count_ == 0)
            UnregisterClassA(name_, instance_);
        return TRUE;
    }

private:
    int count_ = 0;
    const char* name_ = nullptr;
    HINSTANCE instance_ = nullptr;
};
