// What the tools need of the application object and the main frame: the colour pair and
// palette indexes, the colour bar's palette, pen pressure, the interface level, the
// settings file, the toolbar buttons and the attribute bar. The application installs its
// implementation at start-up; until then (and in tests) the defaults below answer.
#pragma once

#include <windows.h>

class CDialog;

class CToolServices {
public:
    virtual ~CToolServices() = default;

    virtual void GetColors(COLORREF* paint, COLORREF* paper);
    // Palette indexes of the colour pair; -1 for truecolor.
    virtual void GetColorIndexes(int* paint, int* paper)
    {
        *paint = -1;
        *paper = -1;
    }
    // The colour bar's 256 colours (paletted logic modes), or null.
    virtual const RGBQUAD* ColorBarPalette() { return nullptr; }
    // 0..255 while a tablet pen presses, 255 without a tablet.
    virtual int GetPenPressure() { return 255; }
    virtual int InterfaceLevel() { return 2; }
    virtual int EdgeHidingDegree();

    // The program's settings file.
    virtual int GetProfileInt(const char* section, const char* key, int defaultValue);
    virtual void WriteProfileInt(const char* section, const char* key, int value);

    // Checks or unchecks a tool's command button on the "Brush Bar".
    virtual void CheckBrushBarButton(int /*command*/, BOOL /*checked*/) {}
    // The attribute bar shows `pane` (created here from `templateId`) or nothing.
    virtual void SetAttribPane(CDialog* /*pane*/, int /*templateId*/) {}
};

// The services in effect (never null).
CToolServices* ToolServices();
void SetToolServices(CToolServices* services);
