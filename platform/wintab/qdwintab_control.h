// The test machine's tablet library as the tests drive it. The pen's state is reported in
// every packet the program asks for while the pen is in proximity, the way a tablet keeps
// sending packets while the pen hovers or presses.
#pragma once

#include "qdwintab.h"

extern "C" {

// What the program did with the library since the last reset.
struct QdTabletState {
    int opened;              // contexts opened
    int closed;              // contexts closed
    int queueSize;           // last queue size set
    int packetsTaken;        // packets handed out by WTPacketsGet
    int infoQueries;         // WTInfoA calls
    HWND owner;              // owner window of the last context opened
    LOGCONTEXTA lastOpened;  // the record of the last context opened
};

// No tablet, no cursors, pressure axis 0..1023, pen out of proximity, counters cleared.
void QdTabletReset();
// Whether a tablet answers (WTInfoA(0, 0, null) is nonzero).
void QdTabletSetPresent(BOOL present);
void QdTabletSetPressureAxis(LONG minimum, LONG maximum);
// Cursor `number`: its name, the physical tip button, the button map (up to 32 entries)
// and the tip button's release and press marks (marks 0, 0: the query gives nothing).
void QdTabletSetCursor(UINT number, const char* name, BYTE tipButton, const BYTE* map, int mapCount,
                       UINT releaseMark, UINT pressMark);
// The pen's packet: its cursor, buttons, position and normal pressure; the pen is then in
// proximity.
void QdTabletSetPen(UINT cursor, DWORD buttons, LONG x, LONG y, UINT pressure);
// Out of proximity the queue stays empty.
void QdTabletSetProximity(BOOL inProximity);
// Sends WT_INFOCHANGE to the owner of every open context (as a device change does).
void QdTabletSendInfoChange();
void QdTabletGetState(QdTabletState* state);
}
