// What dravel does with other programs and windows around its start: the program's own
// folder, the hand-over of a file to a running copy (the dropped-files block and the search
// for the copy's window) and starting the programs beside it.
#pragma once

#include <windows.h>

#include <string>

// The program's folder (module path up to and including its last backslash).
std::string ProgramFolder(HINSTANCE module = nullptr);

// A dropped-files block for one path: 20-byte header (list offset 20, point 0,0,
// non-client 0, wide 0), the path, and the closing empty name. Sized to the path.
// Null when the path is empty or no memory can be had.
HGLOBAL MakeDropFiles(const char* path);
// The first top-level window whose title begins with `prefix` (containing it is not
// enough), null when none.
HWND FindInstanceWindow(const char* prefix);
// Hands `path` to the running copy whose main window is `running`: a dropped-files block
// sent with WM_DROPFILES. Windows copies the block into the receiving process; where the
// system passes the message's handle on as it stands (Wine), the block is written into the
// receiver's memory instead and its address sent, so the receiver never reads a handle of
// ours. FALSE when nothing could be sent.
BOOL HandOverFile(HWND running, const char* path);

// Starts the program file `exe` (a full path, shown normally) with `args`: the file is
// named as the application, so a space in its folder cannot make another program start.
// FALSE when it cannot start; `processId` receives the new process's id.
BOOL StartProgramFile(const std::string& exe, const std::string& args, DWORD* processId = nullptr);
