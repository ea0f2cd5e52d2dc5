// Rules of dravel's start-up and settings that need no window: the settings rules, the
// tips file reader and the limits of the New image dialog. Plain code, no windows.h.
#pragma once

#include <cstdio>
#include <string>

// MAINWNDPOS: true when the main window starts maximized (also for a saved width or height
// that is not positive: there is no saved size then).
bool StartMaximized(bool maximized, int x, int y, int width, int height, int screenWidth, int screenHeight);
// MAINWNDPOS: a window of which no part lies on the screen (the rectangle of all monitors,
// left, top, right, bottom) is moved onto it, keeping its size; one that shows any part
// stays where it is.
void PlaceOnScreen(int* x, int* y, int width, int height, long left, long top, long right, long bottom);
// The same with the screen as any rectangle of left, top, right and bottom.
template <class Rect>
void PlaceOnScreen(int* x, int* y, int width, int height, const Rect& screen)
{
    PlaceOnScreen(x, y, width, height, screen.left, screen.top, screen.right, screen.bottom);
}
// RULER/UNIT: 0 to 3, anything else 0.
int ValidRulerUnit(int unit);
// Settings read from the file are clamped to what the program can hold, so that a damaged
// value is neither used nor written back.
// COLORS: a colour channel 0 to 255.
int ValidColourChannel(int value);
// INTERFACE/INTERFACE: -1 (no level chosen yet) to 2.
int ValidInterfaceLevel(int level);
// A yes/no key (MAXIMIZED, BUTTONS, FLATBUTTONS, RULER/SHOW): 0 stays 0, anything else is 1.
int ValidFlag(int value);
// SMOOTH_EDGE/step: one of the edge widths 0, 5, 10 and 20; anything else 0 (the selector
// bar shows the 0 button for it).
int ValidEdgeDegree(int degree);
// PLUGIN_DIR/dir: a value with a drive letter as it is, empty stays empty, anything else
// behind the program's folder (which ends in a backslash).
std::string PluginFolder(const std::string& programFolder, const std::string& setting);
// The settings file: the module path cut at its last "." with ".INI" appended.
std::string SettingsPathFor(const std::string& modulePath);

// Reads the next tip of an open tips file into `out`: lines starting with a space, tab,
// newline or ";" are skipped; the end of the file starts again at its beginning. 0 (and
// `out` emptied) when a whole pass over the file finds no tip or the file cannot be
// rewound (`rewindFailed` then set to 1).
int ReadNextTip(FILE* file, std::string& out, int* rewindFailed);
// The file's modification time as the C library's time text without trailing white space.
std::string FileTimeStamp(const char* path);

// The limits of the New image dialog: width and height 1 to 99999 (the entry taken as an
// unsigned number, so a negative one is large), the resolution 1 to 65535 (it is stored
// in 16 bits of the image).
int ClampNewImageSide(int entered);
int ClampNewImageResolution(int entered);
