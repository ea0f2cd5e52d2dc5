// Typing into a number field of a pane with the keyboard, as a user does (key presses
// through the system's input queue), and what the field has room for.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <functional>
#include <string>

#include "qdtest.h"

namespace numfield {

inline std::string Text(HWND edit)
{
    char text[64] = "";
    ::GetWindowTextA(edit, text, sizeof text);
    return text;
}

// Pixels the edit has for its text, and pixels `text` needs in the edit's font.
inline int TextRoom(HWND edit)
{
    RECT r{};
    ::SendMessageA(edit, EM_GETRECT, 0, LPARAM(&r));
    return r.right - r.left;
}

inline int TextWidth(HWND edit, const char* text)
{
    HDC dc = ::GetDC(edit);
    HGDIOBJ old = ::SelectObject(dc, HGDIOBJ(::SendMessageA(edit, WM_GETFONT, 0, 0)));
    SIZE size{};
    ::GetTextExtentPoint32A(dc, text, int(strlen(text)), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(edit, dc);
    return size.cx;
}

// The widest value the field's arrows reach, as the field shows it.
inline std::string WidestValue(HWND edit)
{
    HWND spin = nullptr;
    for (HWND w = ::GetWindow(::GetParent(edit), GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
        char cls[32] = "";
        ::GetClassNameA(w, cls, sizeof cls);
        if (_stricmp(cls, UPDOWN_CLASSA) == 0 && HWND(::SendMessageA(w, UDM_GETBUDDY, 0, 0)) == edit)
            spin = w;
    }
    if (!spin)
        return "99";
    int low = 0, high = 0;
    ::SendMessageA(spin, UDM_GETRANGE32, WPARAM(&low), LPARAM(&high));
    const std::string a = std::to_string(low), b = std::to_string(high);
    return a.size() > b.size() ? a : b;
}

// Types `typed` over the field's text and checks what the tool took, then the Up arrow,
// then the focus leaving; the field keeps what was typed throughout.
inline void TypeIntoField(HWND pane, int id, const std::string& typed, int expected, const std::function<int()>& taken,
                          bool arrows = true)
{
    HWND edit = ::GetDlgItem(pane, id);
    ASSERT_NE(edit, nullptr);
    const std::string widest = WidestValue(edit);
    EXPECT_GE(TextRoom(edit), TextWidth(edit, widest.c_str())) << "room for " << widest;
    qdtest::FocusControl(edit);
    ASSERT_EQ(::GetFocus(), edit);
    ::SendMessageA(edit, EM_SETSEL, 0, -1);
    qdtest::TypeKeys(typed);
    EXPECT_EQ(Text(edit), typed);
    EXPECT_EQ(taken(), expected);
    const int after = arrows ? expected + 1 : expected;
    if (arrows) {
        qdtest::PressKeys({VK_UP});
        EXPECT_EQ(taken(), after);
        EXPECT_EQ(Text(edit), std::to_string(after));
    }
    ::SetFocus(::GetAncestor(pane, GA_ROOT));
    qdtest::PumpUntilIdle();
    EXPECT_EQ(Text(edit), std::to_string(after));
    EXPECT_EQ(taken(), after);
}

}  // namespace numfield
