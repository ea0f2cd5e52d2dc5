// Resource numbers of hestra.dll (kept apart so the resource script can include them).
#pragma once

// Cursors of the library: shown for an area drag and for a window pick.
#define HESTRA_CURSOR_AREA 104
#define HESTRA_CURSOR_WINDOW 105
