// The callbacks of a filter plug-in run from the Effects menu: the progress box with its
// Esc cancel, and the preview pixels a filter shows through its host.
#pragma once

#include <windows.h>

#include "plugin.h"

// kind 0 opens the progress box with "Processing...", 1 shows position of total (1 when
// the user cancelled), 2 closes it; any other kind does nothing. 0 unless cancelled.
int PluginProgress(int kind, long position, long total);
// The message a run's result is told with (0: none).
UINT PluginResultMessage(int result);
// Paints a grey (mode 8) or RGB (mode 16) pixel map into the map's device context at its
// destination; any other mode paints nothing.
void PluginDisplay(const tagPIPIXELMAP* map);
