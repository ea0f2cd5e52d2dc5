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

// ---- Web: Prepare JPEG, GIF and PNG, the HTML image map (web.cpp)
void WebPrepareJpeg(CDocEdit& doc);
void WebPrepareGif(CDocEdit& doc);
void WebPreparePng(CDocEdit& doc);
void WebHtmlMap(CDocEdit& doc);
void UpdateWebHtmlMap(CDocEdit& doc, CCmdUI* ui);
