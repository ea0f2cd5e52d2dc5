// What the document, the view and the image window need of the application object and
// the main frame: settings, the current tool, the status bar, the colour bar and the
// progress display. The application installs its implementation at start-up; until then
// (and in tests) the defaults below answer.
#pragma once

#include <windows.h>

#include "ioxfer32.h"

class CSelect;
class WA;

class CShellServices {
public:
    virtual ~CShellServices() = default;

    // Settings of the application.
    virtual BOOL RulersShown() { return FALSE; }
    virtual int RulerUnit() { return 0; }
    virtual int EdgeHidingDegree() { return 0; }
    virtual int NewImageKind() { return 16; }

    // The main frame.
    virtual HWND MainWindow() { return nullptr; }
    virtual CSelect* CurrentTool() { return nullptr; }
    virtual void SetStatusText(const char* /*text*/) {}
    // Selector Bar buttons Move selection (32823) and Free selections (32830) both enabled.
    virtual BOOL SelectionButtonsEnabled() { return TRUE; }
    virtual void DropMoveFragmentTool() {}
    virtual void SelectMoveFragmentIfSelection() {}
    virtual void FinishText() {}
    // Colour bar: the palette thumbnail (control 1088) and the swatches (1089, 1090).
    virtual HWND ColorBarWindow() { return nullptr; }

    // Colour pair and the colour bar's state (kind last shown, palette, indexes).
    virtual void GetColors(COLORREF* paint, COLORREF* paper) { *paint = 0; *paper = 0xFFFFFF; }
    virtual void SetColors(COLORREF /*paint*/, COLORREF /*paper*/) {}
    virtual int BarKind() { return 0; }
    virtual void SetBarState(int /*kind*/, const PALETTEENTRY* /*palette*/, int /*count*/, int /*paintIndex*/,
                             int /*paperIndex*/) {}

    // Loads and saves report progress here.
    virtual void SetProgressText(const char* /*text*/) {}
    virtual IOXPROGRESSPROC FileProgress() { return nullptr; }
};

// The services in effect (never null).
CShellServices* ShellServices();
void SetShellServices(CShellServices* services);
