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
    // Ends the text being typed with the text tool (the web commands start with it).
    virtual void FinishText() {}
    // The main frame's flat-buttons setting (0 or 1), which the preparation dialogs use.
    virtual int FlatButtons() { return 0; }
};

// The services in effect (never null).
CCommandServices* CommandServices();
void SetCommandServices(CCommandServices* services);
