// lumbro.dll, the suite's TWAIN acquisition library: its exports (ordinals 1 to 6, C calling
// convention so that import libraries made from the .def match on i686) and the
// messages that deliver acquired images to the window named in the calls.
#pragma once

#include <windows.h>

#ifdef LUMBRO_BUILD
#define LUMBRO_API extern "C" __declspec(dllexport)
#else
#define LUMBRO_API extern "C" __declspec(dllimport)
#endif

// wParam: a packed device-independent bitmap (HGLOBAL) that the receiver owns from then on,
// 0 for a cancelled or failed transfer; lParam 0.
#define WM_TWAIN_DIB (WM_USER + 280)
// wParam: a WA* whose single reference passes to the receiver, 0 for a cancelled transfer;
// lParam: the image kind by pixel type (1, 2, 4, 8 or 16), 0 with no image.
#define WM_TWAIN_IMAGE (WM_USER + 281)

// 1: hands a queued message to an enabled source; nonzero when the source consumed it.
// Transfers and the teardown the source asks for run inside this call.
LUMBRO_API BOOL ProcessTWAINMessage(MSG* message, HWND receiver);
// 2: fills the application identity and remembers the parent window; opens nothing.
LUMBRO_API void InitTWAIN(HWND parent);
// 3: disables and closes an open source and closes the source manager.
LUMBRO_API void TerminateTWAIN();
// 4: opens the manager and the default source and enables it with its own interface;
// nonzero only when the source was opened and enabled.
LUMBRO_API int AcquireTWAIN(HWND unused, BOOL nativeTransfer, BOOL forceTruecolor);
// 5: the source manager's selection dialog.
LUMBRO_API int SelectTWAINSource();
// 6: nonzero while a source is enabled (acquisition busy).
LUMBRO_API BOOL IsTWAINMenuGray();
