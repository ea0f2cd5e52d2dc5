// What the document's commands need of the application: its main window, the edge hiding
// degree a result is merged through the selection with, and the progress display of file
// loads. The application installs its implementation at start-up; until then (and in
// tests) the defaults below answer.
#pragma once

#include <windows.h>

#include "ioxfer32.h"
#include "qdfrg.h"

class CCommandServices {
public:
    virtual ~CCommandServices() = default;

    virtual HWND MainWindow() { return nullptr; }
    virtual int EdgeHidingDegree() { return 0; }
    virtual void SetProgressText(const char* /*text*/) {}
    virtual IOXPROGRESSPROC FileProgress() { return nullptr; }
    // Ends the text being typed with the text tool, before a command changes the image.
    virtual void FinishText() {}

    // ---- the clipboard's private formats and the fragment of the last Copy
    // The numbers of "QN_LPFRG" (the marker) and "QN_MASK8G" (the mask); 0 when the
    // registration failed. These defaults register them at the first call.
    virtual UINT FragmentFormat();
    virtual UINT MaskFormat();
    // The fragment kept by the last Copy of a selection (still the services'), or null.
    virtual LPFRG ClipboardFragment() { return m_pKept; }
    // Deletes the kept fragment and keeps `fragment` (null: none) from now on.
    virtual void KeepClipboardFragment(LPFRG fragment);
    // Adds the marker to the clipboard (opened for the main window, not emptied).
    virtual void PutFragmentMarker();
    // The Image and Effects commands: the colour pair (paint and paper) and the paint colour's
    // palette index (-1: none).
    virtual void GetColors(COLORREF* paint, COLORREF* paper) { *paint = 0; *paper = 0xFFFFFF; }
    virtual void GetColorIndexes(int* paint, int* paper) { *paint = *paper = -1; }
    // The main frame's flat-buttons setting (0 or 1), which the preparation dialogs use.
    virtual int FlatButtons() { return 0; }

protected:
    LPFRG m_pKept = nullptr;
};

// The kept fragment belongs to what the clipboard holds: the marker is there, it was put by
// this program (its main window owns the clipboard, so a marker left by another copy of the
// program does not count) and a fragment is kept.
BOOL ClipboardFragmentIsOurs();

// The services in effect (never null).
CCommandServices* CommandServices();
void SetCommandServices(CCommandServices* services);
