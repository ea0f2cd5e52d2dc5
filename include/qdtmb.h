// The thumbnail control library (qdtmb132.dll): the window class QD_TMB_1 shows a WA
// scaled to fit its client area with the aspect kept and reports clicks to its parent.
// Dialogs and panes of every module of the process create it by class name once the
// library is initialised; other classes may be built on it by superclassing.
#pragma once

#include <windows.h>

#ifdef QDTMB_BUILD
#define QDTMB_API
#else
#define QDTMB_API __declspec(dllimport)
#endif

#define QD_TMB_CLASS "QD_TMB_1"

enum : UINT {
    // wParam: the WA to show (0: none). The control takes a reference of its own and
    // releases it when another image is set or the window is destroyed. Returns 1 when
    // an image is shown, 0 otherwise.
    QDTMB_SETIMAGE = WM_USER + 101,
    // Monitor gamma in hundredths: red in the low word of wParam, green in the low word
    // of lParam, blue in its high word (100 or 0: none). Applies to the image shown.
    QDTMB_SETGAMMA = WM_USER + 103,
};

// Notification code of the WM_COMMAND sent to the parent when the control is clicked
// (low word of wParam the control id, lParam the control window).
constexpr WORD QDTMB_CLICKED = 1;

// Window extra bytes of QD_TMB_1: two pointer-sized slots from offset 0 (the image and its
// draw context). A superclass keeps its own data from QDTMB_SUPERCLASS_OFFSET on.
constexpr int QDTMB_WNDEXTRA = 2 * int(sizeof(LONG_PTR));
constexpr int QDTMB_SUPERCLASS_OFFSET = 16;

// Registers QD_TMB_1 as a class of the whole process; calls nest with
// TermThumbnailLibrary. TRUE on success.
extern "C" QDTMB_API BOOL InitThumbnailLibrary();
// Undoes one InitThumbnailLibrary; the last one unregisters the class.
extern "C" QDTMB_API BOOL TermThumbnailLibrary();
