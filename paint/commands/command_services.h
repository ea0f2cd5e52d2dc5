// What the document's commands need of the application: its main window, the edge hiding
// degree a result is merged through the selection with, and the progress display of file
// loads. The application installs its implementation at start-up; until then (and in
// tests) the defaults below answer.
#pragma once

#include <windows.h>

#include "ioxfer32.h"

class CCommandServices {
public:
    virtual ~CCommandServices() = default;

    virtual HWND MainWindow() { return nullptr; }
    virtual int EdgeHidingDegree() { return 0; }
    virtual void SetProgressText(const char* /*text*/) {}
    virtual IOXPROGRESSPROC FileProgress() { return nullptr; }

    // The Image and Effects commands: the main frame finishes text input first; the colour
    // pair (paint and paper) and the paint colour's palette index (-1: none).
    virtual void FinishText() {}
    virtual void GetColors(COLORREF* paint, COLORREF* paper) { *paint = 0; *paper = 0xFFFFFF; }
    virtual void GetColorIndexes(int* paint, int* paper) { *paint = *paper = -1; }
};

// The services in effect (never null).
CCommandServices* CommandServices();
void SetCommandServices(CCommandServices* services);
