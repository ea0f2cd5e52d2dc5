// The window class QdSfDirudaPV: the thumbnail control QD_TMB_1 with a deformation overlay
// drawn over the picture, a rubber mesh pulled by one drag (mode 0) or a grid of control
// points dragged one by one (mode 1). The paint program registers it at start-up and
// unregisters it at exit; any module of the process may create a window of it by name.
#pragma once

#include <windows.h>

#define QD_DIRUDAPV_CLASS "QdSfDirudaPV"

enum : UINT {
    DPV_SETMODE = WM_USER + 1000,   // lParam: 0 rubber mesh, 1 control-point grid
    DPV_SETDATA = WM_USER + 1001,   // lParam: the caller's data (see below)
    DPV_GETDATA = WM_USER + 1002,   // returns the data pointer
    DPV_SETGRID = WM_USER + 1003,   // lParam: columns in the low word, rows in the high word
};
// Notification codes of the WM_COMMAND sent to the parent (lParam the window): a press that
// starts a drag, and the release.
constexpr WORD DPV_DRAGSTART = 0xFFFE;
constexpr WORD DPV_DRAGEND = 0xFFFF;

// The caller's data, owned by the creator of the window:
// mode 0: int[4] drag origin x, y and drag vector x, y (client coordinates);
// mode 1: int pairs, the offset of control point (c, r) at pair c + r * columns; ints 510
// and 511 are the control's scratch, so a grid holds at most 255 points.
constexpr int DPV_MAX_POINTS = 255;

// Registers the class on QD_TMB_1 (which must be registered); FALSE otherwise.
BOOL RegisterDirudaPreviewClass();
void UnregisterDirudaPreviewClass();
