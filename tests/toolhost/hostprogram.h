// Driving the test host program qdtoolhost of another process from a test.
#pragma once

#include <windows.h>

#include <string>

#include "qdtest.h"

namespace toolhost {

// Presses the program's Run button and waits for the line that reports the run's result
// ("Result <code> <error>"); "" when none comes.
inline std::string PressRun(HWND main)
{
    SendMessageA(qdtest::ChildWindow(main, "&Run", "Button"), BM_CLICK, 0, 0);
    HWND result = nullptr;
    qdtest::PumpUntil([&] { return (result = qdtest::ChildWindow(main, "Result ")) != nullptr; });
    char text[256] = {};
    if (result)
        GetWindowTextA(result, text, sizeof text);
    return text;
}

}  // namespace toolhost
