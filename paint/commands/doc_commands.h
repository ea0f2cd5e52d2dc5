// The commands of a document: one table of command id, handler and update rule, which the
// document's message routing consults. A command without an entry is not the document's
// (the framework disables it when nobody else handles it). The handlers are free functions
// over the document-edit interface, one source file per menu group.
#pragma once

#include "doc_edit.h"

class CCmdUI;

struct DocCommand {
    UINT id;
    void (*run)(CDocEdit& doc);
    // Null: enabled whenever the command reaches the document.
    void (*update)(CDocEdit& doc, CCmdUI* ui);
};

// The entry of `id`, null when the document has no command of that id.
const DocCommand* FindDocCommand(UINT id);

// ---- Edit: undo, redo, Undo All (edit.cpp)
void EditUndo(CDocEdit& doc);
void UpdateEditUndo(CDocEdit& doc, CCmdUI* ui);
void EditRedo(CDocEdit& doc);
void UpdateEditRedo(CDocEdit& doc, CCmdUI* ui);
void UndoAll(CDocEdit& doc);
void UpdateUndoAll(CDocEdit& doc, CCmdUI* ui);

// ---- Selection: Undo Selection Changes, Invert selection (selection.cpp)
void UndoSelectionChanges(CDocEdit& doc);
void UpdateUndoSelectionChanges(CDocEdit& doc, CCmdUI* ui);
void InvertSelection(CDocEdit& doc);
void UpdateInvertSelection(CDocEdit& doc, CCmdUI* ui);

// ---- File: Save, Save As, and the commands the document swallows (file.cpp)
void FileSave(CDocEdit& doc);
void UpdateFileSave(CDocEdit& doc, CCmdUI* ui);
void FileSaveAs(CDocEdit& doc);
void Swallow(CDocEdit& doc);

// ---- Clipboard: Copy, Paste In Selection, Paste Selection (clipboard.cpp)
void EditCopy(CDocEdit& doc);
void PasteInSelection(CDocEdit& doc);
void UpdatePasteInSelection(CDocEdit& doc, CCmdUI* ui);
void PasteSelection(CDocEdit& doc);
void UpdatePasteSelection(CDocEdit& doc, CCmdUI* ui);
// ---- Adjust: Brightness/Contrast and Smart Tune with live preview (adjust.cpp)
void AdjustBrightnessContrast(CDocEdit& doc);
void AdjustSmartTune(CDocEdit& doc);
// Brightness/Contrast, Levels, Curves and Smart Tune.
void UpdateAdjust(CDocEdit& doc, CCmdUI* ui);
// The dialogs' repaint callback: every view of the document shows the rectangle anew.
int RedrawDocumentViews(const RECT* imageRect, BOOL paletteChanged, int userData, CDocEdit* document);
// The eyedroppers' colour under a screen point, red | green << 8 | blue << 16; FALSE (and
// the colour unchanged) unless the point is over an image pixel in a view of the document.
BOOL PickImageColor(COLORREF* colour, int screenX, int screenY, CDocEdit* document);
