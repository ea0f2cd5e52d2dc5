// What the image view needs of the application and the main frame: the ruler setting, the
// current tool, the status bar, the Selector Bar's selection buttons, the Move Fragment
// tool, text input, and the colour pair with the colour bar's state. The application
// installs its implementation at start-up; until then (and in tests) the defaults below
// answer.
#pragma once

#include <windows.h>

class CSelect;

class CViewServices {
public:
    virtual ~CViewServices() = default;

    // Settings of the application.
    virtual BOOL RulersShown() { return FALSE; }
    virtual int RulerUnit() { return 0; }

    // The main frame.
    virtual HWND MainWindow() { return nullptr; }
    virtual CSelect* CurrentTool() { return nullptr; }
    virtual void SetStatusText(const char* /*text*/) {}
    // Selector Bar buttons Move selection and Free selections both enabled.
    virtual BOOL SelectionButtonsEnabled() { return TRUE; }
    virtual void DropMoveFragmentTool() {}
    virtual void SelectMoveFragmentIfSelection() {}
    virtual void FinishText() {}
    // The tablet poll before a mouse event: TRUE when it switched the tool (pen turned to
    // or from its eraser end), and the event then gets default processing only.
    virtual BOOL PollTabletCursor() { return FALSE; }
    // The full-screen window's class (null: one registered for it when needed).
    virtual LPCSTR FullScreenClass() { return nullptr; }
    // Deletes the current tool, or without one commits the active view's pending paste.
    virtual void DropToolOrCommitPaste() {}
    // Colour bar: the palette thumbnail and the two swatches.
    virtual HWND ColorBarWindow() { return nullptr; }

    // Colour pair and the colour bar's state (kind last shown, palette, indexes).
    virtual void GetColors(COLORREF* paint, COLORREF* paper) { *paint = 0; *paper = 0xFFFFFF; }
    virtual void SetColors(COLORREF /*paint*/, COLORREF /*paper*/) {}
    virtual int BarKind() { return 0; }
    virtual void SetBarState(int /*kind*/, const PALETTEENTRY* /*palette*/, int /*count*/, int /*paintIndex*/,
                             int /*paperIndex*/) {}

    // The colour pair the user chose while a palette shown moved it to its nearest entries
    // (`moved`: the pair it was moved to). The chosen pair comes back when no palette is
    // shown any more and the colours are still the moved ones: undoing a change of colour
    // depth gives back the colours with the image.
    struct MovedColors {
        bool active = false;
        COLORREF chosenPaint = 0, chosenPaper = 0, movedPaint = 0, movedPaper = 0;
    };
    MovedColors m_movedColors;
};

// The services in effect (never null).
CViewServices* ViewServices();
void SetViewServices(CViewServices* services);
