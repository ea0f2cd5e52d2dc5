// hestra.dll, the capture hook library: the two named shared records that configure its
// hooks, the messages it posts to the capture program, and its six exports (stdcall, bound
// by name with GetProcAddress; the hook procedures have the system's hook-procedure form).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "hestra_res.h"

// Posted (never sent) to the window named in the records.
#define WM_CAPTURE_HOTKEY (WM_USER + 2001)    // 0xBD1: wParam 0, lParam 0
#define WM_CAPTURE_SELECTED (WM_USER + 2002)  // 0xBD2: window pick: wParam the window, lParam 0;
                                              // area: band left/top and right/bottom, 16 bits each

// Named file mappings, each over a file of the same size in the temporary folder.
#define HESTRA_HOOK_MAP "hook_map"
#define HESTRA_HOOK_FILE "hook_file"
#define HESTRA_MOUSE_MAP "mouse_hook_map"
#define HESTRA_MOUSE_FILE "mouse_hook_file"
#define HESTRA_RECORD_SIZE 512


// The keyboard hook's record ("hook_map"); the rest of the 512 bytes stays zero.
struct MyHookParams {
    int32_t alt;        // non-zero: Alt must be down
    int32_t shift;      // non-zero: Shift must be down
    int32_t ctrl;       // non-zero: Ctrl must be down
    int32_t keyIndex;   // 0 = F1 ... 11 = F12 (virtual key 0x70 + index)
    uint32_t target;    // window that receives WM_CAPTURE_HOTKEY
};

// The mouse hook's record ("mouse_hook_map"). The band is kept as drawn, anchor first and
// cursor second, unordered; all coordinates are screen coordinates.
struct MyMouseHookParams {
    uint32_t target;      // window that receives WM_CAPTURE_SELECTED
    int32_t mode;         // 0 window pick, 1 area drag
    int32_t bandDrawn;    // 1 while a rubber band is on the screen
    int32_t bandLeft;     // anchor x
    int32_t bandTop;      // anchor y
    int32_t bandRight;    // cursor x when the band was drawn
    int32_t bandBottom;   // cursor y when the band was drawn
    int32_t unused;
    int32_t anchorX;      // where the button went down
    int32_t anchorY;
    int32_t buttonDown;   // 1 after the left button went down in area mode
    uint32_t lastFramed;  // window with the pick frame, 0 for none
    uint32_t savedArrow;  // copy of the system arrow to put back, 0 when none is due
};

static_assert(offsetof(MyHookParams, alt) == 0 && offsetof(MyHookParams, shift) == 4 &&
                  offsetof(MyHookParams, ctrl) == 8 && offsetof(MyHookParams, keyIndex) == 12 &&
                  offsetof(MyHookParams, target) == 16 && sizeof(MyHookParams) == 20,
              "keyboard record layout");
static_assert(offsetof(MyMouseHookParams, target) == 0 && offsetof(MyMouseHookParams, mode) == 4 &&
                  offsetof(MyMouseHookParams, bandDrawn) == 8 && offsetof(MyMouseHookParams, bandLeft) == 12 &&
                  offsetof(MyMouseHookParams, bandTop) == 16 && offsetof(MyMouseHookParams, bandRight) == 20 &&
                  offsetof(MyMouseHookParams, bandBottom) == 24 && offsetof(MyMouseHookParams, unused) == 28 &&
                  offsetof(MyMouseHookParams, anchorX) == 32 && offsetof(MyMouseHookParams, anchorY) == 36 &&
                  offsetof(MyMouseHookParams, buttonDown) == 40 && offsetof(MyMouseHookParams, lastFramed) == 44 &&
                  offsetof(MyMouseHookParams, savedArrow) == 48 && sizeof(MyMouseHookParams) == 52,
              "mouse record layout");
static_assert(sizeof(MyMouseHookParams) <= HESTRA_RECORD_SIZE, "records fit their mappings");

// Window and cursor handles travel through the records in 32 bits (their significant width
// on every Windows).
inline uint32_t HestraHandleBits(const void* handle) { return uint32_t(reinterpret_cast<uintptr_t>(handle)); }
template <class H>
inline H HestraHandle(uint32_t bits) { return reinterpret_cast<H>(uintptr_t(bits)); }

#ifdef HESTRA_BUILD
#define HESTRA_API extern "C" __declspec(dllexport)
#else
#define HESTRA_API extern "C" __declspec(dllimport)
#endif

// Fills the keyboard record; non-zero on success.
HESTRA_API BOOL WINAPI SetMyHookParams(HWND target, BOOL alt, BOOL shift, BOOL ctrl, int keyIndex);
// Fills the mouse record for a new pick (mode 0 window, 1 area) and shows the pick cursor
// in the system's arrow slot; non-zero on success.
HESTRA_API BOOL WINAPI SetMyMouseHookParams(HWND target, int mode);
HESTRA_API LRESULT CALLBACK KeyboardProc(int code, WPARAM wParam, LPARAM lParam);
HESTRA_API LRESULT CALLBACK KeyboardProcLL(int code, WPARAM wParam, LPARAM lParam);
HESTRA_API LRESULT CALLBACK MouseProc(int code, WPARAM wParam, LPARAM lParam);
HESTRA_API LRESULT CALLBACK MouseProcLL(int code, WPARAM wParam, LPARAM lParam);

// The exports as the capture program binds them by name.
typedef BOOL(WINAPI* SetMyHookParamsFn)(HWND, BOOL, BOOL, BOOL, int);
typedef BOOL(WINAPI* SetMyMouseHookParamsFn)(HWND, int);
