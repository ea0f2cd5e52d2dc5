// The control library (Qdctl32c.dll): the window class QD_CTLS32, a colour swatch or a
// bitmap check button. A control whose window text has the form "key#text#tip" is a
// bitmap button: it shows the bitmap resource named key (looked up in the module that
// created the window, then in the library), or the text when there is none, and the tip
// as its tooltip; a click toggles its check state. Any other control is a colour swatch.
// Both send WM_COMMAND with BN_CLICKED to their parent when clicked or when the space bar
// is pressed on them; both look disabled while the window is disabled.
#pragma once

#include <windows.h>

#ifdef QDCTL_BUILD
#define QDCTL_API
#else
#define QDCTL_API __declspec(dllimport)
#endif

#define QD_CTLS32_CLASS "QD_CTLS32"

enum : UINT {
    // Swatch: the colour becomes lParam (COLORREF); returns 0.
    QDCTL_SETCOLOR = WM_USER,
    // Swatch: returns the colour.
    QDCTL_GETCOLOR = WM_USER + 1,
};
// Buttons answer BM_GETCHECK, BM_SETCHECK and BM_CLICK.

// Registers QD_CTLS32 as a class of the whole process (ordinal 1); calls nest with
// TermControlLibrary. TRUE on success.
extern "C" QDCTL_API BOOL InitControlLibrary();
// Undoes one InitControlLibrary (ordinal 2); the last one unregisters the class.
extern "C" QDCTL_API BOOL TermControlLibrary();
