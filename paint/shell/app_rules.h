// Rules of dravel's start-up that need no window: the settings rules, the hand-over of a
// file to a running copy (the dropped-files block and the search for the copy's window),
// the tips file reader and the escape-key scan of the progress box.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

// MAINWNDPOS: TRUE when the main window starts maximized (also for a saved width or height
// that is not positive: there is no saved size then).
BOOL StartMaximized(BOOL maximized, int x, int y, int width, int height, int screenWidth, int screenHeight);
// MAINWNDPOS: a window of which no part lies on the screen (the rectangle of all monitors)
// is moved onto it, keeping its size; one that shows any part stays where it is.
void PlaceOnScreen(int* x, int* y, int width, int height, const RECT& screen);
// RULER/UNIT: 0 to 3, anything else 0.
int ValidRulerUnit(int unit);
// Settings read from the file are clamped to what the program can hold, so that a damaged
// value is neither used nor written back.
// COLORS: a colour channel 0 to 255.
int ValidColourChannel(int value);
// INTERFACE/INTERFACE: -1 (no level chosen yet) to 2.
int ValidInterfaceLevel(int level);
// A yes/no key (MAXIMIZED, BUTTONS, FLATBUTTONS, RULER/SHOW): 0 stays 0, anything else is 1.
BOOL ValidFlag(int value);
// PLUGIN_DIR/dir: a value with a drive letter as it is, empty stays empty, anything else
// behind the program's folder (which ends in a backslash).
std::string PluginFolder(const std::string& programFolder, const std::string& setting);
// The program's folder (module path up to and including its last backslash).
std::string ProgramFolder(HINSTANCE module = nullptr);
// The settings file: the module path cut at its last "." with ".INI" appended.
std::string SettingsPathFor(const std::string& modulePath);

// A dropped-files block for one path: 20-byte header (list offset 20, point 0,0,
// non-client 0, wide 0), the path, and the closing empty name. Sized to the path.
// Null when the path is empty or no memory can be had.
HGLOBAL MakeDropFiles(const char* path);
// The first top-level window whose title begins with `prefix` (containing it is not
// enough), null when none.
HWND FindInstanceWindow(const char* prefix);

// Reads the next tip of an open tips file into `out`: lines starting with a space, tab,
// newline or ";" are skipped; the end of the file starts again at its beginning. FALSE
// (and `out` emptied) when a whole pass over the file finds no tip or the file cannot be
// rewound (`rewindFailed` then set).
BOOL ReadNextTip(FILE* file, std::string& out, BOOL* rewindFailed);
// The file's modification time as the C library's time text without trailing white space.
std::string FileTimeStamp(const char* path);

// Starts the program file `exe` (a full path, shown normally) with `args`: the file is
// named as the application, so a space in its folder cannot make another program start.
// FALSE when it cannot start; `processId` receives the new process's id.
BOOL StartProgramFile(const std::string& exe, const std::string& args, DWORD* processId = nullptr);

// Removes up to 17 pending messages of this thread (without dispatching them) and reports
// whether one of them was the release of Esc.
BOOL CheckEscapeKey();
