// What the tool-interface site, the tool runners and document saving need of the paint
// program: its windows, settings file, progress display and documents. The application
// implements CSiteHost and hands it to InitToolSite; the paint program's document is itself
// a CSiteDocument. Tests play the application through the same two classes.
#pragma once

#include <windows.h>

#include <string>

#include "ioxfer32.h"
#include "tooldesc.h"

class CSiteDocument;

class CSiteHost {
public:
    virtual ~CSiteHost() = default;

    virtual HINSTANCE Instance() = 0;
    virtual HWND MainWindow() = 0;
    // The framework thread's active window, null when none is set.
    virtual HWND ActiveWindow() = 0;
    // The window of the main frame's active MDI child, null when none is active.
    virtual HWND ActiveImageWindow() = 0;
    // The application title (string 128).
    virtual std::string AppTitle() = 0;
    // The program's settings file (the program path with ".INI").
    virtual std::string IniPath() = 0;

    // TRUE when the window's framework object is an image view (never throws).
    virtual BOOL IsImageView(HWND window) = 0;
    // The document of an image view, null for any other window.
    virtual CSiteDocument* DocumentOfView(HWND view) = 0;
    // Opens the image as a new document (adds its own reference); the window of its first
    // view, null when no document was opened.
    virtual HWND OpenImageDocument(const char* path, WA* image) = 0;
    // The view's draw context (QD_DRAWCONTEXT*), null when it has none.
    virtual void* DrawContextOfView(HWND view) = 0;

    // The progress box: -1 opens, -2 closes (its result), otherwise position of total;
    // nonzero from a step when the user cancelled. The text shown with it.
    virtual int ShowProgress(int position, int total) = 0;
    virtual void SetProgressText(const char* text) = 0;
    virtual BOOL ProgressEnabled() = 0;
    virtual void SetProgressEnabled(BOOL enabled) = 0;
    // The callback handed to the image-file library.
    virtual IOXPROGRESSPROC FileProgress() = 0;

    // Edge hiding degree: 0, 5, 10 or 20.
    virtual int EdgeHidingDegree() = 0;
    virtual void SetEdgeHidingDegree(int degree) = 0;
};

// One open document as the site and the saving code see it.
class CSiteDocument {
public:
    virtual ~CSiteDocument() = default;

    // ---- the site's document services
    virtual WA* Image() = 0;                 // no reference; null without an image
    virtual WA* NewestUndoImage() = 0;       // no reference; null with an empty ring
    virtual int ToolData() = 0;
    virtual void SetToolData(int value) = 0;
    // Takes over the caller's reference.
    virtual int PushUndo(WA* image) = 0;
    virtual BOOL UndoStep() = 0;             // FALSE when refused
    virtual QNFRG Selection() = 0;
    virtual QNFRG PreviousSelection() = 0;
    // Both take ownership of the fragment and delete nothing themselves.
    virtual void SetSelection(QNFRG fragment) = 0;
    virtual void SetPreviousSelection(QNFRG fragment) = 0;

    // ---- saving
    virtual std::string PathName() = 0;
    virtual std::string Title() = 0;
    virtual void SetPathName(const char* path) = 0;   // also adds it to the recent files
    virtual void SetTitle(const char* title) = 0;
    virtual BOOL IsModified() = 0;
    virtual void SetModified(BOOL modified) = 0;
    virtual int LoadKind() = 0;              // m_nLoadKind
    virtual char* FormatBlock() = 0;         // m_szFormat, 256 bytes
    // CommitPendingPaste in every view.
    virtual void CommitPendingPastes() = 0;
    // The first view's zoom in percent (100 / window-to-image factor), 0 without a view.
    virtual int ZoomPercent() = 0;

    // ---- tool requests (the document's m_szToolName, m_szToolParams, m_szToolFormat)
    virtual const char* ToolRequestName() { return ""; }
    virtual const char* ToolRequestParams() { return ""; }
    virtual const char* ToolRequestFormat() { return ""; }
    // Installs a tool's result, taking over the reference: the current image goes onto the
    // undo ring, the result becomes the image, every view's screen-colour imitation is
    // cleared and the view redrawn (fitted to the new size when newSize), the colour bar
    // refreshed and the document marked modified. The document implements it; this
    // default only lets go of the result.
    virtual void InstallToolResult(WA* image, BOOL newSize)
    {
        (void)newSize;
        if (image)
            image->Release();
    }
};
